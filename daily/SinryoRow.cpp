#include "daily/SinryoRow.h"

#include "core/CodeTables.h"
#include "daily/SinryoCalc.h"

QString SinryoColumnSample(int col)
{
    switch (col) {
    case ColNo:
    case ColKaisu:
        return QStringLiteral("99");
    case ColKubun:
        return LongestName(SinryoCodeList);
    case ColName:
        // The name editor takes 34 half-width characters.
        return QString(34, QChar(0xFF71));
    case ColSuryo:
        return QStringLiteral("9999.99");
    case ColTani:
        return QStringLiteral("カプセル");
    case ColTensu:
        return QStringLiteral("9,999,999");
    default:
        return QString();
    }
}

qint64 StoredQuantity(const TSinryoRow &row)
{
    const bool hidden = row[ColSuryo].trimmed() == QLatin1String("-");
    return SinryoCalc::CellDecimal(hidden ? row[ColHeldSuryo] : row[ColSuryo]).value_or(0);
}
