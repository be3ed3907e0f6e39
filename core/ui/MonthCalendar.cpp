/*
 * Keeps a QCalendarWidget to the days of its shown month. ShowMonthDaysOnly gives the palette's
 * disabled text and base the active base colour, so cells drawn in the disabled colours vanish
 * into the ground. It then puts an event filter on the day table's viewport. The filter eats mouse
 * events over cells that IsNeighbourDayCell marks. That test reads the day number from the table's
 * model and decides by the week row alone.
 */
#include "core/ui/MonthCalendar.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QTableView>

namespace {

QTableView *dayTable(const QCalendarWidget *calendar)
{
    // The calendar's day grid is its QTableView child; callers treat a null result as "nothing to
    // do".
    return calendar->findChild<QTableView *>();
}

// Swallows the mouse on the blank cells.
class NeighbourDayClicks : public QObject {
public:
    // Parented to the calendar, so the filter is deleted along with it.
    NeighbourDayClicks(QCalendarWidget *calendar) : QObject(calendar), m_calendar(calendar) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        // Moves are eaten as well as clicks, so a drag that starts on a blank cell never selects
        // it either.
        case QEvent::MouseMove: {
            const QTableView *table = dayTable(m_calendar);
            const QModelIndex index =
                table ? table->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()) : QModelIndex();
            // Events outside any cell, or on a day of the shown month, pass through unchanged.
            return index.isValid() && IsNeighbourDayCell(m_calendar, index.row(), index.column());
        }
        default:
            return false;
        }
    }

private:
    QCalendarWidget *m_calendar;
};

} // namespace

bool IsNeighbourDayCell(const QCalendarWidget *calendar, int row, int column)
{
    const QTableView *table = dayTable(calendar);
    if (!table)
        return false;
    // Turns the table row into a week index counted from 0; with the weekday header shown, row 1
    // is week 0.
    const int week = row - (calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1);
    bool isDay = false;
    // Header cells hold weekday names, which fail toInt, so isDay stays false for them.
    const int day = table->model()->index(row, column).data(Qt::DisplayRole).toInt(&isDay);
    // Weeks 2 and 3 always hold days of the month itself. For example, day 30 in week 0 belongs to
    // the month before, and day 3 in week 4 or 5 to the month after.
    if (week < 0 || !isDay)
        return false;
    // The first two weeks shown start at most one week before the 1st; the
    // last two end at most two weeks after the month's last day.
    return (week <= 1 && day > 14) || (week >= 4 && day < 15);
}

void ShowMonthDaysOnly(QCalendarWidget *calendar)
{
    QPalette pal = calendar->palette();
    // The disabled text takes the base colour, so disabled day numbers draw invisibly on their
    // ground.
    pal.setColor(QPalette::Disabled, QPalette::Text, pal.color(QPalette::Active, QPalette::Base));
    // The disabled ground matches the active one, so the blank cells show no shading either.
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Base));
    calendar->setPalette(pal);
    // Mouse events reach the table's viewport, not the table itself, so the filter goes there.
    if (QTableView *table = dayTable(calendar))
        table->viewport()->installEventFilter(new NeighbourDayClicks(calendar));
}
