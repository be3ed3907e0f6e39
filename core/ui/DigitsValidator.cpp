/*
 * Checks numeric text one character at a time: ASCII digits are counted, characters in extra pass
 * uncounted, and any other character refuses the text.
 */
#include "core/ui/DigitsValidator.h"

#include <QLineEdit>

TDigitsValidator::TDigitsValidator(int maxDigits, const QString &extra, QObject *parent)
    : QValidator(parent), m_maxDigits(maxDigits), m_extra(extra)
{
}

QValidator::State TDigitsValidator::validate(QString &input, int &) const
{
    int digits = 0;
    for (QChar ch : std::as_const(input)) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            ++digits;
        else if (!m_extra.contains(ch))
            return Invalid;
    }
    // With maxDigits 3 and extra ",", "1,234" holds four digits and is Invalid, while "1,23" is
    // Acceptable.
    return digits <= m_maxDigits ? Acceptable : Invalid;
}

void InstallDigitsValidator(QLineEdit *field, int maxDigits, const QString &extra)
{
    field->setMaxLength(32767);
    field->setValidator(new TDigitsValidator(maxDigits, extra, field));
}
