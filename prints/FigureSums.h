#pragma once
#include <QtGlobal>

#include <limits>

// Sums, differences and multiples of figures read from the database. The
// programs and restore keep each stored figure within what its entry
// field takes, so these never reach the limits of 64 bits; a file changed
// by other means may hold anything, and then the result stops at the
// largest (or smallest) figure instead of wrapping round to one of the
// other sign.
namespace FigureSums {

inline qint64 limitOf(bool positive)
{
    return positive ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 add(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? limitOf(b > 0) : r;
}

inline qint64 sub(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_sub_overflow(a, b, &r) ? limitOf(b < 0) : r;
}

inline qint64 mul(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? limitOf((a < 0) == (b < 0)) : r;
}

} // namespace FigureSums
