#include "core/NumberText.h"

#include <QLocale>

#include <cmath>

QString ZeroPad(qint64 value, int digits)
{
    // QString::arg counts the sign in the width (-05 for three); the digits
    // are padded alone. Unsigned, so that the smallest qint64 has a magnitude.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString text = QString::number(magnitude).rightJustified(digits, u'0');
    return value < 0 ? u'-' + text : text;
}

QString PlainNumber(double value)
{
    if (!std::isfinite(value))
        return QString();
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString ValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return PlainNumber(value.toDouble());
    default:
        return value.toString();
    }
}

std::optional<qint64> DigitsValue(const QString &text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits || maxDigits > 18)
        return std::nullopt;
    qint64 v = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (ch.unicode() - '0');
    }
    return v;
}
