/*
 * Cell, row and column-width helpers for QTableWidget grids. New items come from the grid's item
 * prototype, so rows added here copy its settings. Widths are measured with the grid's and
 * header's fonts and style metrics, and columns are only ever widened.
 */
#include "core/ui/GridHelpers.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

// A clone of the prototype, so each new cell starts with the prototype's settings.
QTableWidgetItem *newItem(const QTableWidget *grid)
{
    if (const QTableWidgetItem *proto = grid->itemPrototype())
        return proto->clone();
    return new QTableWidgetItem;
}

// Replaces every item of the row, including any already present.
void fillEmptyRow(QTableWidget *grid, int row)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(row, c, newItem(grid));
}

} // namespace

QString GridCell(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

void SetGridCell(QTableWidget *grid, int row, int col, const QString &text)
{
    // Cells out of range are ignored rather than growing the table.
    if (row < 0 || row >= grid->rowCount() || col < 0 || col >= grid->columnCount())
        return;
    QTableWidgetItem *item = grid->item(row, col);
    if (!item) {
        item = newItem(grid);
        grid->setItem(row, col, item);
    }
    item->setText(text);
}

void GridDeleteRow(QTableWidget *grid, int r)
{
    if (r >= 0 && r < grid->rowCount())
        grid->removeRow(r);
}

void GridInsertRow(QTableWidget *grid, int r)
{
    // An r equal to the row count appends the row at the end.
    if (r < 0 || r > grid->rowCount())
        return;
    grid->insertRow(r);
    fillEmptyRow(grid, r);
}

int GridFindText(const QTableWidget *grid, int c, const QString &text)
{
    // A cell without an item compares as empty text, so searching for an empty string finds the
    // first such cell.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (GridCell(grid, r, c).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

int GridFindInsertRow(const QTableWidget *grid, int c, int number)
{
    // With column values 3, 5 and 8 above an empty last row, number 5 gives row 2 (the 8) and
    // number 9 gives row 3. An empty table gives -1.
    for (int r = 0; r < grid->rowCount(); ++r) {
        bool ok = false;
        const int value = GridCell(grid, r, c).trimmed().toInt(&ok);
        if (ok && value > number)
            return r;
    }
    return grid->rowCount() - 1;
}

void GridClearRows(QTableWidget *grid, int firstRow)
{
    if (firstRow < 0)
        firstRow = 0;
    // With 10 rows and firstRow 4, the table ends with 5 rows: rows 0 to 3 are untouched and row 4
    // is refilled with empty items. A shorter table grows to that size.
    grid->setRowCount(firstRow + 1);
    fillEmptyRow(grid, firstRow);
}

QString GridSampleDate() { return QStringLiteral("2026/12/28"); }
QString GridSampleAmount() { return QStringLiteral("9,999,999"); }
QString GridSampleWide(int characters) { return QString(characters, QChar(0x5DDD)); } // 川
QString GridSampleDigits(int digits) { return QString(digits, QLatin1Char('8')); }

int GridTextWidth(const QTableWidget *grid, const QString &text)
{
    // The item delegate keeps a margin of the focus frame's width and one
    // pixel at both sides; a few pixels more for the grid line.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // With a focus margin of 2 and text 60 pixels wide: 60 + 2 * 3 + 4 = 70.
    return grid->fontMetrics().horizontalAdvance(text) + 2 * margin + 4;
}

int GridHeaderWidth(const QTableWidget *grid, int c)
{
    const QHeaderView *header = grid->horizontalHeader();
    // A hidden header or an empty caption asks for no width.
    if (header->isHidden())
        return 0;
    const QTableWidgetItem *item = grid->horizontalHeaderItem(c);
    const QString caption = item ? item->text() : QString();
    if (caption.isEmpty())
        return 0;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(caption) + 2 * margin + 4;
}

void FitGridColumn(QTableWidget *grid, int c, const QString &longest)
{
    const int need = std::max(GridTextWidth(grid, longest), GridHeaderWidth(grid, c));
    // Widening only: a designed width larger than needed stays.
    if (grid->columnWidth(c) < need)
        grid->setColumnWidth(c, need);
}

void FitGridColumnToCells(QTableWidget *grid, int c)
{
    QString widest;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString text = GridCell(grid, r, c);
        // Cells are compared by pixel width, not by character count; on a tie the first cell wins.
        if (GridTextWidth(grid, text) > GridTextWidth(grid, widest))
            widest = text;
    }
    FitGridColumn(grid, c, widest);
}

int GridColumnsWidth(const QTableWidget *grid)
{
    int width = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            width += grid->columnWidth(c);
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->width();
    // A vertical scroll bar's width is reserved whether or not one is shown, plus the frame on
    // both sides and 2 pixels.
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    return width + scrollBar + 2 * grid->frameWidth() + 2;
}

void KeepGridColumnsInView(QTableWidget *grid)
{
    grid->setMinimumWidth(GridColumnsWidth(grid));
}

void SetGridColumns(QTableWidget *grid, const QList<int> &widths, const QStringList &samples)
{
    for (int c = 0; c < widths.size(); ++c) {
        // Columns past the end of widths keep their state.
        grid->setColumnHidden(c, widths.at(c) == 0);
        if (widths.at(c) == 0)
            continue;
        grid->setColumnWidth(c, widths.at(c));
        // A missing sample reads as an empty string, so the column is fitted to its caption alone.
        FitGridColumn(grid, c, samples.value(c));
    }
    KeepGridColumnsInView(grid);
}
