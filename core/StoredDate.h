#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

// The one reader of dates as the tables hold them. Accepted, with blanks
// around the whole allowed:
//   yyyy-m-d or yyyy/m/d (month and day with one or two digits, the same
//   separator twice), optionally followed by a blank or "T" and a time
//   h:mm, h:mm:ss or h:mm:ss.fff;
//   a QDate or QDateTime value as the driver may give it.
// Anything else is no date (an invalid QDate): a date that does not exist,
// a year of other than four digits, or a date followed by any other text.
QDate ReadStoredDate(const QString &text);
QDate ReadStoredDate(const QVariant &stored);
