#include "core/NumberText.h"

QString ZeroPad(qint64 value, int digits)
{
    // QString::arg counts the sign in the width (-05 for three); the digits
    // are padded alone. Unsigned, so that the smallest qint64 has a magnitude.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString text = QString::number(magnitude).rightJustified(digits, u'0');
    return value < 0 ? u'-' + text : text;
}
