#pragma once
#include <QColor>
#include <QDate>
#include <QString>

// Japanese public holidays by the rules of the holiday law (from 1948 on):
// fixed days, the Monday holidays, the equinox days, substitute holidays,
// the days between two holidays and the one-off days.

// The holiday's name, "振替休日" or "国民の休日"; empty on other days.
QString HolidayName(const QDate &date);
bool IsHoliday(const QDate &date);

// Colours of the calendars: holidays teal, Sundays red, Saturdays blue.
// Invalid for an ordinary weekday (the calendar's own text colour).
QColor CalendarDayColor(const QDate &date);
