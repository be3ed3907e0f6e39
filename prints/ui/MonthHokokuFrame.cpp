/*
 * Builds the shared frame of the monthly report windows: a month combo, a three-by-two grid of
 * report buttons and a close row. FillMonths fills the combo through FillMonthCombo with the wait
 * cursor shown and reports any error it returns.
 */
#include "prints/ui/MonthHokokuFrame.h"

#include "prints/ui/MonthCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMonthHokokuFrame::TMonthHokokuFrame(QWidget *parent) : QWidget(parent)
{
    // The window frees itself when closed, so a caller must not keep its pointer past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("月次報告書"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("診療年月"), this));
    cmbYYMM = new QComboBox(this);
    layout->addWidget(cmbYYMM);
    auto *grid = new QGridLayout;
    // Each call makes one tall button and places it in the grid at the given row and column.
    auto button = [this, grid](const QString &caption, int row, int col) {
        auto *b = new QPushButton(caption, this);
        b->setMinimumHeight(36);
        grid->addWidget(b, row, col);
        return b;
    };
    btnSichoSon = button(QStringLiteral("市町村別報告書"), 0, 0);
    BitBtn1 = button(QStringLiteral("保険種類別報告書"), 0, 1);
    BitBtn2 = button(QStringLiteral("保険者別報告書"), 1, 0);
    btnSinryoHousyu = button(QStringLiteral("診療報酬報告書"), 1, 1);
    BitBtn3 = button(QStringLiteral("診療区分別総括(社保)"), 2, 0);
    BitBtn4 = button(QStringLiteral("診療区分別総括(国保)"), 2, 1);
    layout->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("(ESC)"), this));
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    // Only the close button is connected here; the subclass connects the report buttons it runs.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TMonthHokokuFrame::FillMonths(QString (*text)(int))
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = FillMonthCombo(cmbYYMM, text);
    // The cursor is restored before the message, so the error does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Messages::error(error);
}
