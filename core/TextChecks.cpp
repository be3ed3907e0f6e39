#include "core/TextChecks.h"

qsizetype ControlCharacterAt(const QString &text, bool lineBreaks)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (lineBreaks && (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')))
            continue;
        if (ch.category() == QChar::Other_Control)
            return i;
    }
    return -1;
}

QString WithoutControlCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (ch.category() != QChar::Other_Control)
            out.append(ch);
    return out;
}

QString OneLineText(const QString &text)
{
    if (!HasControlCharacters(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n'))
            out.append(QLatin1Char(' '));
        else if (ch.category() != QChar::Other_Control)
            out.append(ch);
    }
    return out;
}

QString ControlCharacterName(QChar c)
{
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}
