/*
 * Checks that a table's columns show whole inside its window. GridFitProblem looks for a sideways
 * scroll bar and compares each sample's text width from GridTextWidth with its column's width.
 * ShowAtScreenSize sizes and shows a window as the menu would open it. WindowGridFitProblem runs
 * the two in order and adds the last column's right edge; problems come back as text, empty when
 * there are none.
 */
#include "testsupport/ui/GridFit.h"
#include "core/ui/GridHelpers.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableWidget>

namespace TestSupport {

QString GridFitProblem(const QTableWidget *grid, const QList<QPair<int, QString>> &samples)
{
    QStringList problems;
    // Pending layout events are processed first, so the scroll range and the column widths are
    // current.
    QApplication::processEvents();
    // A maximum above 0 means the columns are wider than the viewport.
    if (grid->horizontalScrollBar()->maximum() > 0)
        problems << QStringLiteral("sideways scroll bar (%1 px more than the grid's %2)")
                        .arg(grid->horizontalScrollBar()->maximum())
                        .arg(grid->viewport()->width());
    for (const auto &[c, text] : samples) {
        const int need = GridTextWidth(grid, text);
        if (grid->columnWidth(c) < need)
            problems << QStringLiteral("column %1 is %2 px for \"%3\" (%4 px)")
                            .arg(c)
                            .arg(grid->columnWidth(c))
                            .arg(text)
                            .arg(need);
    }
    return problems.join(QStringLiteral("; "));
}

bool ShowAtScreenSize(QWidget *window, QString *why)
{
    // The menu's working area at 1024 x 768 less a child window's frame.
    const QSize area(1016, 700);
    // The size it was designed with, else its layout's, as the menu opens it.
    const QSize designed = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    // A designed size of 800 x 500 with a minimum of 900 x 400, for example, is shown at 900 x
    // 500.
    const QSize size = designed.expandedTo(window->minimumSizeHint());
    if (size.width() > area.width() || size.height() > area.height()) {
        if (why)
            *why = QStringLiteral("%1 x %2 does not fit in %3 x %4")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(area.width())
                       .arg(area.height());
        return false;
    }
    window->resize(size);
    window->show();
    QApplication::processEvents();
    return true;
}

QString WindowGridFitProblem(QWidget *window, const QTableWidget *grid, const QList<QPair<int, QString>> &samples,
                             int lastColumn)
{
    QString why;
    if (!ShowAtScreenSize(window, &why))
        return why;
    why = GridFitProblem(grid, samples);
    // The right edge in viewport coordinates: a column at 900 that is 150 wide ends at 1050,
    // beyond a 1000 px viewport.
    const int right = grid->columnViewportPosition(lastColumn) + grid->columnWidth(lastColumn);
    if (right > grid->viewport()->width())
        why += QStringLiteral(" column %1 ends at %2 beyond %3").arg(lastColumn).arg(right).arg(grid->viewport()->width());
    return why;
}

} // namespace TestSupport
