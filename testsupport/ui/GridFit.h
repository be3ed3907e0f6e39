#pragma once
#include <QList>
#include <QPair>
#include <QString>

class QTableWidget;
class QWidget;

namespace TestSupport {

// The longest expected values of a grid's columns (column, text).
using GridSamples = QList<QPair<int, QString>>;

// What keeps a grid from showing its columns whole at its present size:
// a sideways scroll bar, or a column narrower than the text of its longest
// expected value (column, text). Empty when nothing does.
QString GridFitProblem(const QTableWidget *grid, const QList<QPair<int, QString>> &samples);

// Lays a window out at its own size (as a child window takes it in the
// menu's working area at 1024 x 768: never larger than 1016 x 700) and
// shows it; false when it would need more than that.
bool ShowAtScreenSize(QWidget *window, QString *why = nullptr);

// Shows window at its size (ShowAtScreenSize), then GridFitProblem, and
// whether the grid's last column ends inside what the grid shows.
QString WindowGridFitProblem(QWidget *window, const QTableWidget *grid, const QList<QPair<int, QString>> &samples,
                             int lastColumn);

} // namespace TestSupport
