#include "core/ui/GridHelpers.h"

#include <QTableWidget>

namespace {

QTableWidgetItem *newItem(const QTableWidget *grid)
{
    if (const QTableWidgetItem *proto = grid->itemPrototype())
        return proto->clone();
    return new QTableWidgetItem;
}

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
    if (r < 0 || r > grid->rowCount())
        return;
    grid->insertRow(r);
    fillEmptyRow(grid, r);
}

int GridFindText(const QTableWidget *grid, int c, const QString &text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (GridCell(grid, r, c).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

int GridFindInsertRow(const QTableWidget *grid, int c, int number)
{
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
    grid->setRowCount(firstRow + 1);
    fillEmptyRow(grid, firstRow);
}
