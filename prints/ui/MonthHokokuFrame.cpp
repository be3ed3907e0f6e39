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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("月次報告書"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("診療年月"), this));
    cmbYYMM = new QComboBox(this);
    layout->addWidget(cmbYYMM);
    m_grid = new QGridLayout;
    layout->addLayout(m_grid);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("(ESC)"), this));
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

QPushButton *TMonthHokokuFrame::AddReportButton(const QString &caption, int row, int col)
{
    auto *b = new QPushButton(caption, this);
    b->setMinimumHeight(36);
    m_grid->addWidget(b, row, col);
    return b;
}

void TMonthHokokuFrame::FillMonths(QString (*text)(int))
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = FillMonthCombo(cmbYYMM, text);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Messages::error(error);
}
