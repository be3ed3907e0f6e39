#include "core/report/DisplayMask.h"

#include <QStringList>

#include <cmath>

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString &mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Literal text with quotes removed.
QString literal(const QString &s)
{
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatSection(const QString &section, double value)
{
    // Find the digit pattern: from the first to the last placeholder outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return literal(section);
    const QString prefix = literal(section.left(first));
    const QString suffix = literal(section.mid(last + 1));
    const QString pattern = section.mid(first, last - first + 1);

    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));

    const double scale = std::pow(10.0, maxFrac);
    // Half away from zero; the small nudge keeps 2.675 * 100 from landing below.
    const double scaled = std::floor(std::fabs(value) * scale + 0.5 + 1e-9);
    const double intValue = std::floor(scaled / scale);
    const long long fracValue = (long long)(scaled - intValue * scale);

    QString digits = intValue == 0 ? QString() : QString::number(intValue, 'f', 0);
    while (digits.size() < minInt)
        digits.prepend(QLatin1Char('0'));
    if (thousands) {
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    QString frac = maxFrac > 0 ? QString::number(fracValue).rightJustified(maxFrac, QLatin1Char('0')) : QString();
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString number = digits;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    return prefix + number + suffix;
}

} // namespace

QString FormatMask(const QString &mask, double value)
{
    const QStringList secs = sections(mask);
    if (value < 0 && secs.size() >= 2 && !secs.at(1).isEmpty())
        return formatSection(secs.at(1), -value);
    if (value == 0 && secs.size() >= 3 && !secs.at(2).isEmpty())
        return formatSection(secs.at(2), 0);
    QString text = formatSection(secs.at(0), value);
    // A negative value that rounds to nothing visible prints without a sign.
    bool allZero = true;
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    if (value < 0 && !allZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString ApplyDisplayMask(const QString &mask, const QString &text)
{
    if (mask.isEmpty())
        return text;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // QString::toDouble is locale independent
    if (!ok || !std::isfinite(v))
        return text;
    return FormatMask(mask, v);
}
