#pragma once
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// A number with leading zeros to at least digits digits ("0000" fields):
// ZeroPad(7, 2) is "07". A longer number is never cut (ZeroPad(123, 2) is
// "123"), and a negative one keeps its sign in front of the zeros, outside
// the digit count (ZeroPad(-5, 3) is "-005").
QString ZeroPad(qint64 value, int digits);

// A number as a cell or field shows it: plain fixed notation with the
// fewest digits that read back as the same value, never an exponent
// (100000 is "100000", 12.3 is "12.3", 0.00005 is "0.00005").
QString PlainNumber(double value);
// A text of 1 to maxDigits ASCII digits and nothing else as its value;
// empty for any other text (a sign, a blank, a point, full-width digits).
std::optional<qint64> DigitsValue(const QString &text, int maxDigits);

// A stored value as a field shows it: empty for NULL, a floating-point
// value as PlainNumber, anything else as its text.
QString ValueText(const QVariant &value);
