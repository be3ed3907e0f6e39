/*
 * Reads a month's points and counts per Ｐコード and the month's totals for the national side and the
 * social side, then formats them for the summary sheet. Build fills both sides through readSide.
 * RowLabel and Cell are then asked row by row: receipt rows by their place in SinryoCodeList, and
 * rows 36 to 40 for the totals.
 */
#include "prints/HokenSyuruiLines.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/report/DisplayMask.h"
#include "daily/GetujiClaimed.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

const QString kNational = QStringLiteral("T_患者.レセプト様式 IN (2, 4, 7, 8)");
const QString kSocial = QStringLiteral("T_患者.レセプト様式 IN (0, 1, 3, 5, 6)");

// Only the totals query adds the GetujiClaimedSql filter, and neither query leaves out full
// payments. The side is reset first, so a failure never mixes in earlier figures.
bool readSide(const QSqlDatabase &db, int yearMonth, const QString &types, THokenSyuruiSide *side, QString *error)
{
    *side = THokenSyuruiSide();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT T_月次診療点数.Ｐコード, Sum(T_月次診療点数.点数), Sum(T_月次診療点数.回数) "
                             "FROM T_月次診療点数 INNER JOIN T_患者 ON T_月次診療点数.患者ID = T_患者.患者ID "
                             "WHERE T_月次診療点数.診療年月 = ? AND ")
              + types + QStringLiteral(" GROUP BY T_月次診療点数.Ｐコード"));
    q.addBindValue(yearMonth);
    if (!q.exec()) {
        *error = DatabaseErrorText(q.lastError());
        return false;
    }
    while (q.next()) {
        THokenSyuruiSide::Sums s;
        s.Tensu = q.value(1).toLongLong();
        s.Kaisu = q.value(2).toLongLong();
        // A null code reads as 0; GROUP BY returns each code once.
        side->Codes.insert(q.value(0).toInt(), s);
    }
    if (!RowsEnded(q, error))
        return false;
    QSqlQuery sum(db);
    sum.setForwardOnly(true);
    sum.prepare(QStringLiteral("SELECT Count(T_月次診療.患者ID), Sum(T_月次診療.保険請求点), "
                               "Sum(T_月次診療.保険一部負担金額), Sum(T_月次診療.保険薬剤一部負担金額), "
                               "Sum(T_月次診療.保険診療日数) "
                               "FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID "
                               "WHERE T_月次診療.診療年月 = ? AND ")
                + GetujiClaimedSql() + QStringLiteral(" AND ") + types);
    sum.addBindValue(yearMonth);
    if (!sum.exec()) {
        *error = DatabaseErrorText(sum.lastError());
        return false;
    }
    // An aggregate query returns one row even with no matches, and its NULL sums read as 0.
    if (sum.next()) {
        side->Count = sum.value(0).toLongLong();
        side->SeikyuYen = sum.value(1).toLongLong();
        side->Itibu = sum.value(2).toLongLong();
        side->Yakuzai = sum.value(3).toLongLong();
        side->Days = sum.value(4).toLongLong();
    }
    return true;
}

// Used for receipt cells; total uses "#,##0" instead, so a zero total still prints a digit.
QString masked(qint64 v)
{
    return FormatMask(QStringLiteral("#,###"), double(v));
}

QString total(double v, const QString &unit)
{
    return FormatMask(QStringLiteral("#,##0"), v) + unit;
}

} // namespace

namespace HokenSyurui {

bool Build(const QSqlDatabase &db, int yearMonth, THokenSyuruiSide *kokuho, THokenSyuruiSide *syaho,
           QString *error)
{
    // The national side is read first; if it fails, the social side is not read.
    return readSide(db, yearMonth, kNational, kokuho, error) && readSide(db, yearMonth, kSocial, syaho, error);
}

QString RowLabel(int row)
{
    // Rows inside SinryoCodeList are checked first, so the list would take rows 36 to 40 if it
    // were that long; other rows up to 53 are blank.
    if (row >= 0 && row < int(SinryoCodeList.size()))
        return SinryoCodeList[size_t(row)].Label.mid(3);
    static const QStringList totals = {QStringLiteral("合計人数"), QStringLiteral("合計点数"),
                                       QStringLiteral("一部負担金"), QStringLiteral("薬剤一部負担金"),
                                       QStringLiteral("実日数")};
    if (row >= 36 && row <= 40)
        return totals[row - 36];
    return QString();
}

THokenSyuruiCell Cell(const THokenSyuruiSide &side, int row)
{
    THokenSyuruiCell c;
    if (row >= 0 && row < int(SinryoCodeList.size())) {
        const int code = SinryoCodeList[size_t(row)].Code;
        const auto it = side.Codes.constFind(code);
        // A code with no rows leaves all three texts empty.
        if (it == side.Codes.constEnd())
            return c;
        c.Tensu = masked(it->Tensu);
        c.Kaisu = masked(it->Kaisu);
        const int index = GetSinryoIndex(code);
        // Base points appear only where the list entry found by code is marked "×". They come from
        // integer division, so 1000 points over 3 times gives 333; a zero count is skipped.
        if (index >= 0 && SinryoCodeList[size_t(index)].Mark == QStringLiteral("×") && it->Kaisu != 0)
            c.Kihon = masked(it->Tensu / it->Kaisu);
        return c;
    }
    switch (row) {
    case 36: c.Kaisu = total(double(side.Count), QStringLiteral(" 人")); break;
    // SeikyuYen is divided by 10 to print points: 12340 gives 1,234 点.
    case 37: c.Kaisu = total(double(side.SeikyuYen) / 10.0, QStringLiteral(" 点")); break;
    case 38: c.Kaisu = total(double(side.Itibu), QStringLiteral(" 円")); break;
    case 39: c.Kaisu = total(double(side.Yakuzai), QStringLiteral(" 円")); break;
    case 40: c.Kaisu = total(double(side.Days), QStringLiteral(" 日")); break;
    default: break;
    }
    return c;
}

} // namespace HokenSyurui
