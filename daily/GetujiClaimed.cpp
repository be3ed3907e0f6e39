#include "daily/GetujiClaimed.h"

QString GetujiClaimedSql(const QString &getuji)
{
    // The points test comes first: a record with points never looks at the
    // rows, so the month's usual records cost one comparison.
    return QStringLiteral("(IFNULL(%1.保険請求点,0)+0<>0 OR EXISTS (SELECT 1 FROM T_月次診療点数"
                          " WHERE T_月次診療点数.患者ID=%1.患者ID AND T_月次診療点数.診療年月=%1.診療年月))")
        .arg(getuji);
}
