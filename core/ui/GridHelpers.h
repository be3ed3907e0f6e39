#pragma once
#include <QList>
#include <QStringList>

class QTableWidget;

// Row routines of the entry and list grids (QTableWidget). Rows are the
// table's own rows: the column captions live in the table's header, not in
// a row, so the first data row is row 0. Cells move with everything they
// hold (text and data). Rows these routines create hold empty items (from
// the table's item prototype when it has one), so item(r, c) is never null
// there.

// Text of a cell; empty for a cell without an item or outside the table.
QString GridCell(const QTableWidget *grid, int row, int col);
// Sets the text of a cell, creating its item when needed.
void SetGridCell(QTableWidget *grid, int row, int col, const QString &text);

// Removes row r; the rows below move up. Nothing for a row outside the table.
void GridDeleteRow(QTableWidget *grid, int r);
// Inserts an empty row at r (0 to the row count); the rows from r move down.
void GridInsertRow(QTableWidget *grid, int r);
// The first row whose cell in column c equals text regardless of letter
// case; -1 when there is none.
int GridFindText(const QTableWidget *grid, int c, const QString &text);
// The row before which a row with the given number belongs in a column
// sorted by number: the first row whose cell, read as an integer, is
// greater; cells that are no integers are passed over. The last row (the
// empty row kept below the data) when there is none.
int GridFindInsertRow(const QTableWidget *grid, int c, int number);
// Empties rows firstRow onwards and keeps one empty row there: the table
// then has firstRow + 1 rows.
void GridClearRows(QTableWidget *grid, int firstRow);
// The same with the row count the old grid routine took (it has no effect).
inline void GridClearRows(QTableWidget *grid, int /*count*/, int firstRow) { GridClearRows(grid, firstRow); }

// Column widths. A column of a list shows its longest expected value whole
// (dates "yyyy/mm/dd", amounts up to 9,999,999, names to their field
// width) and its header, and the grid takes the width of its columns, so
// that no sideways scroll bar appears at its window's size.

// Longest expected values, for FitGridColumn.
QString GridSampleDate();                 // a date yyyy/mm/dd
QString GridSampleAmount();               // 9,999,999
QString GridSampleWide(int characters);   // a text of full-width characters
QString GridSampleDigits(int digits);     // a number of that many digits

// The width a cell needs to show text whole in the grid's font, its
// margins included.
int GridTextWidth(const QTableWidget *grid, const QString &text);
// The width the header needs to show the column's caption whole.
int GridHeaderWidth(const QTableWidget *grid, int c);
// Widens column c, never narrows it, to show longest and its caption.
void FitGridColumn(QTableWidget *grid, int c, const QString &longest);
// The same for the widest text the column holds now (fixed texts).
void FitGridColumnToCells(QTableWidget *grid, int c);
// The width the grid needs to show every visible column beside a vertical
// scroll bar, its frame included.
int GridColumnsWidth(const QTableWidget *grid);
// Keeps the grid at least that wide (its window grows with it).
void KeepGridColumnsInView(QTableWidget *grid);
// Gives columns 0, 1, ... their designed widths (0 hides the column), each
// widened to show its longest expected value (samples, in the same order;
// none: its caption) and its caption, then keeps the grid that wide.
void SetGridColumns(QTableWidget *grid, const QList<int> &widths, const QStringList &samples);
