#include "core/StoredDate.h"

#include <QDateTime>
#include <QRegularExpression>

QDate ReadStoredDate(const QString &text)
{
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
