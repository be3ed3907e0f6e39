#pragma once
#include "daily/SinryoRow.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// The arithmetic of treatment entry that needs neither a window nor a
// database: values of item rows, rounding of money, code folding, the
// copayment and the treatment days of a page.
namespace SinryoCalc {

// What a value may reach so that the receipt can print it: points in the
// 7-digit points boxes (so that the month's cost in yen, points x 10, keeps
// to 8 digits), a row's count and quantity as the item grid shows them.
constexpr qint64 MaxPoints = 9999999;
constexpr int MaxCount = 99; // the count editor takes two digits
constexpr qint64 MaxQuantity4 = 99999900; // 9999.99

// A typed count: empty (or "-") is 0; else an integer 0..MaxCount. Empty
// when the text is no such count.
std::optional<int> TypedCount(const QString &text);
// A typed quantity x 10000: empty is 0; else a decimal 0..9999.99. Empty
// when the text is no such quantity ("1e5", "-3").
std::optional<qint64> TypedQuantity(const QString &text);
// Refusals of the two.
QString CountRefusal();
QString QuantityRefusal();
// A value whose points the receipt cannot hold.
QString PointsRefusal();

// A number as a table holds it: NULL is 0; a text must read wholly as a
// number (blanks around allowed). Empty when it is no number.
std::optional<double> StoredNumber(const QVariant &value);
// The refusal of an item whose 点数・薬価 is no number.
QString PriceRefusal(const QString &name);

// Grid text as an integer; def when the text is no integer.
int CellInt(const QString &text, int def, bool *ok = nullptr);
// Grid text as a 64-bit integer, for the code of a master item (a
// database may hold codes beyond 32 bits); def when the text is no integer.
qint64 CellId(const QString &text, qint64 def, bool *ok = nullptr);
// Grid text as a fixed-point number with four decimals (value x 10000),
// rounded half away from zero at the fifth decimal; empty when the text is
// not a decimal number.
std::optional<qint64> CellDecimal(const QString &text);

// Value of one row by calculation kind; quantity and price are fixed-point
// values x 10000. Kinds 1, 2: price rounded up to a whole point; kinds 3, 4:
// price / 10 x quantity, not rounded; others 0.
double RowValue(int kind, qint64 quantity4, qint64 price4);

// Points of a closed block: Trunc(block + 0.4999) in extended precision,
// at least 1.
int BlockPoints(double block);

// Whole part of a value, held inside the integer range.
int TruncToInt(long double value);

// Yen rounded to a multiple of 10, halves away from zero.
int RoundTo10Yen(long double yen);

// Receipt code under which a day's points are stored.
int FoldSinryoCode(int code);

// Copay computed from the month's points: points x share (tenths) yen,
// rounded to 10 yen.
int AutoCopay(qint64 monthPoints, int share);
// Copay expected for a stored medical cost (yen): the cost / 10 rounded
// half to even, times the share, rounded to 10 yen.
int ExpectedCopay(qint64 medicalCost, int share);

// Treatment days that the rows count: the counts of rows outside set
// examinations whose item counts treatment days.
int TreatmentDaysOfRow(const TSinryoRow &row);
int CountTreatmentDays(const QVector<TSinryoRow> &rows);
// Treatment days held between 0 and the days of the month.
int ClampTreatmentDays(int days, int monthDays);

} // namespace SinryoCalc
