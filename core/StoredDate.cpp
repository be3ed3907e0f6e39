#include "core/StoredDate.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The form the programs store, 'YYYY-MM-DD' (or with '/'), read without the
// pattern below; false when text has any other form.
bool readPlainDate(const QString &text, QDate *date)
{
    if (text.size() != 10)
        return false;
    const QChar sep = text[4];
    if ((sep != QLatin1Char('-') && sep != QLatin1Char('/')) || text[7] != sep)
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    *date = QDate(parts[0], parts[1], parts[2]);
    return true;
}

} // namespace

QDate ReadStoredDate(const QString &text)
{
    if (QDate plain; readPlainDate(text, &plain))
        return plain;
    // ASCII digits only: \d would also take full-width and other digits.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})"
        "(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.[0-9]{1,3})?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    if (m.hasCaptured(5)) {
        const int h = m.captured(5).toInt();
        const int min = m.captured(6).toInt();
        const int s = m.hasCaptured(7) ? m.captured(7).toInt() : 0;
        if (h > 23 || min > 59 || s > 59)
            return {};
    }
    // QDate refuses a month or day that does not exist.
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QDate ReadStoredDate(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    switch (stored.metaType().id()) {
    case QMetaType::QDate:
        return stored.toDate();
    case QMetaType::QDateTime:
        return stored.toDateTime().date();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ReadStoredDate(stored.toString());
    default:
        return {}; // a number is no date
    }
}
