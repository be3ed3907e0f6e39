#include "prints/ui/MonthHokoku.h"

#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/ui/Common.h"
#include "prints/SinryoKarte.h"
#include "prints/ui/MonthCombo.h"
#include "prints/ui/HokenSyaReport.h"
#include "prints/ui/HokenSyuruiReport.h"
#include "prints/ui/KubunKokuhoReport.h"
#include "prints/ui/KubunSyahoReport.h"
#include "prints/ui/SichosonReport.h"
#include "prints/ui/SyahoHousyuReport.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TfrmSinryoMonthHokoku *frmSinryoMonthHokoku = nullptr;

TfrmSinryoMonthHokoku::TfrmSinryoMonthHokoku(QWidget *parent) : QWidget(parent)
{
    frmSinryoMonthHokoku = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("月次報告書"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("診療年月"), this));
    cmbYYMM = new QComboBox(this);
    layout->addWidget(cmbYYMM);

    auto *grid = new QGridLayout;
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
    auto *escLabel = new QLabel(QStringLiteral("(ESC)"), this);
    bottom->addWidget(escLabel);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    const QString error = FillMonthCombo(cmbYYMM);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Messages::error(error);

    connect(btnSichoSon, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::btnSichoSonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn2Click);
    connect(btnSinryoHousyu, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::btnSinryoHousyuClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn4Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmSinryoMonthHokoku::~TfrmSinryoMonthHokoku()
{
    if (frmSinryoMonthHokoku == this)
        frmSinryoMonthHokoku = nullptr;
}

void TfrmSinryoMonthHokoku::Execute(QWidget *)
{
    if (frmSinryoMonthHokoku) {
        frmSinryoMonthHokoku->show();
        frmSinryoMonthHokoku->raise();
        frmSinryoMonthHokoku->activateWindow();
        return;
    }
    OpenChildWindow(new TfrmSinryoMonthHokoku);
}

bool TfrmSinryoMonthHokoku::IsVersion2(int yearMonth)
{
    return (GetKaiteiFlags(yearMonth) & 1) != 0;
}

int TfrmSinryoMonthHokoku::ChosenMonth()
{
    if (cmbYYMM->currentIndex() < 0) {
        Messages::warning(QStringLiteral("処理年月を指定してください。"));
        return 0;
    }
    return cmbYYMM->currentData().toInt();
}

void TfrmSinryoMonthHokoku::RunReport(TrptMonthLines *report, int yearMonth)
{
    const QPointer<TrptMonthLines> rep(report);
    try {
        report->PreviewMonth(yearMonth);
    } catch (const std::exception &e) {
        delete rep.data();
        Messages::error(QString::fromStdString(e.what()));
    }
}

void TfrmSinryoMonthHokoku::btnSichoSonClick()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    if (IsVersion2(month))
        RunReport(new TrptSinryoSichoson2(this), month);
    else
        RunReport(new TrptSinryoSichoson(this), month);
}

void TfrmSinryoMonthHokoku::btnSinryoHousyuClick()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    if (IsVersion2(month))
        RunReport(new TrptSinryoSyahoHousyu2(this), month);
    else
        RunReport(new TrptSinryoSyahoHousyu(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn3Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    if (IsVersion2(month))
        RunReport(new TrptSinryoKubunSyaho2(this), month);
    else
        RunReport(new TrptSinryoKubunSyaho(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn4Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    if (IsVersion2(month))
        RunReport(new TrptSinryoKubunKokuho2(this), month);
    else
        RunReport(new TrptSinryoKubunKokuho(this), month);
}

// A one-page report of a month: built and previewed; a report whose build
// failed is dropped with its error shown.
template <class Report>
static void runPageReport(Report *report, int yearMonth)
{
    const QPointer<Report> rep(report);
    try {
        report->PreviewMonth(yearMonth);
    } catch (const std::exception &e) {
        delete rep.data();
        Messages::error(QString::fromStdString(e.what()));
    }
}

void TfrmSinryoMonthHokoku::BitBtn1Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    runPageReport(new TrptSinryoHokenSyurui(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn2Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    if (IsVersion2(month))
        runPageReport(new TrptSinryoHokenSya2(this), month);
    else
        runPageReport(new TrptSinryoHokenSya(this), month);
}

void TfrmSinryoMonthHokoku::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    QWidget::keyPressEvent(e);
}
