#pragma once

class QCalendarWidget;

// A calendar that shows only the days of its month: the cells of the
// neighbouring months stay blank and take no click (a click there would
// turn the calendar to that month). The blank cells are drawn in the
// disabled text colour, which becomes the background's; so that the month
// still reads while the calendar is disabled, the caller gives every day
// of the month a text format with its own colour.
void ShowMonthDaysOnly(QCalendarWidget *calendar);

// True when the cell of the calendar's table at row (0 = the weekday
// names when shown) and column holds a day of a neighbouring month.
bool IsNeighbourDayCell(const QCalendarWidget *calendar, int row, int column);
