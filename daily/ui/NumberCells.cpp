/*
 * A one-row table of 20-pixel cells that takes one character per cell. Each printable key goes
 * through CheckNumKey; a character that comes back non-null fills the current cell, and the cursor
 * moves right but never past the last cell. cells() and setCells turn the cells into, and back
 * from, a string of exactly cellCount characters. The widget emits left on focus out and
 * clickedCells on a mouse press.
 */
#include "daily/ui/NumberCells.h"

#include "core/ui/KeyFilters.h"

#include <QHeaderView>
#include <QKeyEvent>

TNumberCells::TNumberCells(int cellCount, QWidget *parent) : QTableWidget(1, cellCount, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setDefaultSectionSize(22);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    // With 8 cells and a 1-pixel frame the widget is 8*20+2 = 162 by 24 pixels.
    setFixedSize(cellCount * 20 + 2 * frameWidth(), 22 + 2 * frameWidth());
    // Every cell starts as a blank item, so setCell later only changes its text.
    for (int c = 0; c < cellCount; ++c)
        setCell(c, QStringLiteral(" "));
}

void TNumberCells::setCell(int col, const QString &ch)
{
    QTableWidgetItem *it = item(0, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(Qt::AlignCenter);
        setItem(0, col, it);
    }
    it->setText(ch);
}

QString TNumberCells::cells() const
{
    QString out;
    for (int c = 0; c < columnCount(); ++c) {
        const QTableWidgetItem *it = item(0, c);
        const QString t = it ? it->text() : QString();
        // A missing or empty cell gives a blank and longer text gives only its first character, so
        // the result always has columnCount characters.
        out += t.isEmpty() ? QStringLiteral(" ") : t.left(1);
    }
    return out;
}

void TNumberCells::setCells(const QString &text)
{
    // The true argument truncates: "123" over 8 cells becomes "123" and five blanks, and longer
    // text is cut at the last cell.
    const QString padded = text.leftJustified(columnCount(), QLatin1Char(' '), true);
    for (int c = 0; c < columnCount(); ++c)
        setCell(c, padded.mid(c, 1));
}

void TNumberCells::keyPressEvent(QKeyEvent *event)
{
    // With no current cell (-1), column 0 is used.
    const int col = std::max(0, currentColumn());
    if (event->key() == Qt::Key_Backspace) {
        setCell(col, QStringLiteral(" "));
        // BackSpace on the first cell blanks it and stays there.
        setCurrentCell(0, std::max(0, col - 1));
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        QChar ch = text.at(0);
        CheckNumKey(ch);
        // A character the filter nulls is dropped and the cursor stays where it is.
        if (!ch.isNull()) {
            setCell(col, QString(ch));
            setCurrentCell(0, std::min(columnCount() - 1, col + 1));
        }
        return; // every typed character ends here
    }
    // Other keys, such as the arrows, get the table's own handling; Tab is not used to move
    // between cells.
    QTableWidget::keyPressEvent(event);
}

void TNumberCells::focusInEvent(QFocusEvent *event)
{
    QTableWidget::focusInEvent(event);
    // The base class runs first; then every focus-in puts the cursor back on the first cell.
    setCurrentCell(0, 0);
}

void TNumberCells::focusOutEvent(QFocusEvent *event)
{
    QTableWidget::focusOutEvent(event);
    emit left();
}

void TNumberCells::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
    emit clickedCells();
}
