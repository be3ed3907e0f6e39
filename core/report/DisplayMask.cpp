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

} // namespace

DisplayMask::DisplayMask(const QString &mask) : m_empty(mask.isEmpty())
{
    if (m_empty)
        return;
    const QStringList secs = sections(mask);
    m_sectionCount = int(qMin<qsizetype>(secs.size(), 3));
    for (int s = 0; s < m_sectionCount; ++s) {
        const QString &section = secs.at(s);
        Section &out = m_sections[size_t(s)];
        out.present = !section.isEmpty();
        // The digit pattern: from the first to the last placeholder outside quotes.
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
        if (first < 0) {
            out.prefix = literal(section);
            continue;
        }
        out.literalOnly = false;
        out.prefix = literal(section.left(first));
        out.suffix = literal(section.mid(last + 1));
        const QString pattern = section.mid(first, last - first + 1);
        const int dot = int(pattern.indexOf(QLatin1Char('.')));
        const QString intPart = dot < 0 ? pattern : pattern.left(dot);
        const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
        out.thousands = intPart.contains(QLatin1Char(','));
        out.minInt = int(intPart.count(QLatin1Char('0')));
        out.minFrac = int(fracPart.count(QLatin1Char('0')));
        out.maxFrac = out.minFrac + int(fracPart.count(QLatin1Char('#')));
    }
}

QString DisplayMask::Section::format(double value) const
{
    if (literalOnly)
        return prefix;
    const double scale = std::pow(10.0, maxFrac);
    // Half away from zero; the small nudge keeps 2.675 * 100 from landing below.
    const double scaled = std::floor(std::fabs(value) * scale + 0.5 + 1e-9);
    const double intValue = std::floor(scaled / scale);
    const long long fracValue = (long long)(scaled - intValue * scale);

    // Whole numbers below 10^15 are exact as integers and print alike.
    QString digits = intValue == 0 ? QString()
                     : intValue < 1e15 ? QString::number((long long)intValue)
                                       : QString::number(intValue, 'f', 0);
    while (digits.size() < minInt)
        digits.prepend(QLatin1Char('0'));
    if (thousands) {
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
    }
    QString frac = maxFrac > 0 ? QString::number(fracValue).rightJustified(maxFrac, QLatin1Char('0')) : QString();
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString number = prefix;
    number += digits;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    return number + suffix;
}

QString DisplayMask::format(double value) const
{
    if (value < 0 && m_sectionCount >= 2 && m_sections[1].present)
        return m_sections[1].format(-value);
    if (value == 0 && m_sectionCount >= 3 && m_sections[2].present)
        return m_sections[2].format(0);
    QString text = m_sections[0].format(value);
    if (value < 0) {
        // A negative value that rounds to nothing visible prints without a sign.
        bool allZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                allZero = false;
        if (!allZero)
            text.prepend(QLatin1Char('-'));
    }
    return text;
}

namespace {

// A text of plain digits (an optional leading '-', at most 15 digits) read
// as its number without the general reader; false for any other text.
bool readPlainInteger(const QString &text, double *value)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text.at(0) == QLatin1Char('-') ? 1 : 0;
    if (n == i || n - i > 15)
        return false;
    long long v = 0;
    for (qsizetype k = i; k < n; ++k) {
        const char16_t c = text.at(k).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *value = double(i ? -v : v);
    return true;
}

} // namespace

QString DisplayMask::apply(const QString &text) const
{
    if (m_empty)
        return text;
    double plain = 0;
    if (readPlainInteger(text, &plain))
        return format(plain);
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // QString::toDouble is locale independent
    if (!ok || !std::isfinite(v))
        return text;
    return format(v);
}

QString FormatMask(const QString &mask, double value) { return DisplayMask(mask).format(value); }

QString ApplyDisplayMask(const QString &mask, const QString &text) { return DisplayMask(mask).apply(text); }
