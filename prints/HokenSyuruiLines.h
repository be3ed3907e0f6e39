#pragma once
#include <QHash>
#include <QSqlDatabase>
#include <QString>

// 総括表: the month's points and counts per receipt row and the month's
// totals, for national insurance (types 2, 4, 7, 8) and social insurance
// (types 0, 1, 3, 5, 6) side by side. Patient-months paid in full by the
// patient are counted; types 9 and 10 belong to neither side.

struct THokenSyuruiSide {
    struct Sums {
        qint64 Tensu = 0;  // 点数合計
        qint64 Kaisu = 0;  // 回数合計
    };
    QHash<int, Sums> Codes;  // per Ｐコード
    qint64 Count = 0;        // patient-months
    qint64 SeikyuYen = 0;    // sum of 保険請求点 (yen)
    qint64 Itibu = 0;        // sum of 保険一部負担金額
    qint64 Yakuzai = 0;      // sum of 保険薬剤一部負担金額
    qint64 Days = 0;         // sum of 保険診療日数
};

struct THokenSyuruiCell {
    QString Kihon, Tensu, Kaisu;
    bool operator==(const THokenSyuruiCell &) const = default;
};

namespace HokenSyurui {

constexpr int Rows = 54;

// Reads both sides of a month; false with the error when a query failed.
bool Build(const QSqlDatabase &db, int yearMonth, THokenSyuruiSide *kokuho, THokenSyuruiSide *syaho,
           QString *error);

// The row label of the left column: the receipt label without its first
// three characters on rows 0..34, the total labels on 36..40, else empty.
QString RowLabel(int row);

// The three texts of a side's cell on a row: per receipt row the base
// points (for the rows printing their unit price), points and count with
// 0 left empty; on rows 36..40 the totals in 回数 ("12 人", "1,235 点").
THokenSyuruiCell Cell(const THokenSyuruiSide &side, int row);

} // namespace HokenSyurui
