/*
 * Keeps the SQL and C++ forms of the amount to claim the same: drug copay plus copay less the
 * deduction, with an empty amount counting 0 and no lower bound on the result.
 */
#include "prints/SeikyuGaku.h"

namespace SeikyuGaku {

QString Sql(const QString &alias)
{
    return QStringLiteral("(COALESCE(%1.保険薬剤一部負担金額, 0) + COALESCE(%1.保険一部負担金額, 0)"
                          " - COALESCE(%1.控除金額, 0))")
        .arg(alias);
}

qint64 Amount(const QVariant &stored) { return stored.isNull() ? 0 : stored.toLongLong(); }

qint64 Yen(qint64 yakuzai, qint64 itibu, qint64 kojo) { return yakuzai + itibu - kojo; }

qint64 Yen(const QVariant &yakuzai, const QVariant &itibu, const QVariant &kojo)
{
    return Yen(Amount(yakuzai), Amount(itibu), Amount(kojo));
}

} // namespace SeikyuGaku
