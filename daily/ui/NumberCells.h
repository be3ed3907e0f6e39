#pragma once
#include <QTableWidget>

// A number typed one character per cell (payer and recipient numbers): the
// cursor starts on the first cell, a kept key fills the current cell and
// moves right, BackSpace blanks it and moves left. Which characters are
// kept is the numeric key filter's choice.
class TNumberCells : public QTableWidget {
    Q_OBJECT
public:
    TNumberCells(int cellCount, QWidget *parent = nullptr);

    int cellCount() const { return columnCount(); }
    // The cells in order, a blank for an empty cell.
    QString cells() const;
    // Pads text with blanks to the cells and shows one character per cell;
    // characters beyond the cells (such as the "$") are not shown.
    void setCells(const QString &text);

signals:
    // The grid lost the focus (the number is then taken over).
    void left();
    // The grid was clicked.
    void clickedCells();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setCell(int col, const QString &ch);
};
