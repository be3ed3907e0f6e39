#pragma once
#include <QString>
#include <QtGlobal>

// A number with leading zeros to at least digits digits ("0000" fields):
// ZeroPad(7, 2) is "07". A longer number is never cut (ZeroPad(123, 2) is
// "123"), and a negative one keeps its sign in front of the zeros, outside
// the digit count (ZeroPad(-5, 3) is "-005").
QString ZeroPad(qint64 value, int digits);
