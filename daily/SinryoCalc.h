#pragma once
#include "daily/SinryoRow.h"

#include <QString>
#include <QVector>
#include <optional>

// The arithmetic of treatment entry that needs neither a window nor a
// database: values of item rows, rounding of money, code folding, the
// copayment and the treatment days of a page.
namespace SinryoCalc {

// Grid text as an integer; def when the text is no integer.
int CellInt(const QString &text, int def, bool *ok = nullptr);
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
