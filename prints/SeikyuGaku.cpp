#include "prints/SeikyuGaku.h"

namespace SeikyuGaku {

QString Sql(const QString &alias)
{
    return QStringLiteral("(COALESCE(%1.保険薬剤一部負担金額, 0) + COALESCE(%1.保険一部負担金額, 0)"
                          " - COALESCE(%1.控除金額, 0))")
        .arg(alias);
}

qint64 Yen(const QVariant &yakuzai, const QVariant &itibu, const QVariant &kojo)
{
    const auto yen = [](const QVariant &v) { return v.isNull() ? 0 : v.toLongLong(); };
    return yen(yakuzai) + yen(itibu) - yen(kojo);
}

} // namespace SeikyuGaku
