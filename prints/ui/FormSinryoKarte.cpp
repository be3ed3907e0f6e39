/*
 * Builds the window that chooses the month, the patient order and the receipt types for the
 * medical-record listing, then passes those choices to the listing's PreviewMonth. The constructor
 * lays out the selection groups, sets the defaults and fills the months before it connects any
 * signal. The global frmSinryoKarte points at the open window and is cleared by its destructor, so
 * Execute raises that window instead of opening a second one. While a listing parented here is
 * printing, the window refuses to close; an idle one is deleted with it.
 */
#include "prints/ui/FormSinryoKarte.h"

#include "core/ui/ButtonKeys.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/ui/Common.h"
#include "core/ui/PrintSelGroups.h"
#include "prints/SinryoKarte.h"
#include "prints/ui/MonthCombo.h"
#include "prints/ui/RepSinryoKarte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSinryoKarte *frmSinryoKarte = nullptr;

TfrmSinryoKarte::TfrmSinryoKarte(QWidget *parent) : QWidget(parent)
{
    // Enter prints, whichever button has the focus.
    KeepEnterKey(this);
    // Set first so that Execute finds this window; the destructor clears the global only while it
    // still points here.
    frmSinryoKarte = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("診療記録印刷"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);

    const TPrintSelGroups groups = AddPrintSelGroups(this, layout);
    rbFurigana = groups.rbFurigana;
    rbNo = groups.rbNo;
    rbAll = groups.rbAll;
    rbType = groups.rbType;
    cmbReceptType = groups.cmbType;
    cmbReceptType->setMaxVisibleItems(15);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("保険種別"), this));
    typeRow->addWidget(cmbReceptType, 1);
    groups.typeLayout->addLayout(typeRow);

    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("診療年月"), this));
    cmbYYMM = new QComboBox(this);
    monthRow->addWidget(cmbYYMM, 1);
    layout->addLayout(monthRow);

    AddPrintCloseButtons(this, layout, &btnPrintMeisai, &btnClose);

    // FormCreate: by reading, every type; the months, the newest first.
    rbFurigana->setChecked(true);
    rbAll->setChecked(true);
    cmbReceptType->setCurrentIndex(0);
    // Called directly because the connections come later; with every type checked it disables the
    // type combo.
    rbAllClick();
    const QString error = FillMonthCombo(cmbYYMM);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Messages::error(error);

    connect(rbAll, &QRadioButton::clicked, this, &TfrmSinryoKarte::rbAllClick);
    connect(rbType, &QRadioButton::clicked, this, &TfrmSinryoKarte::rbAllClick);
    connect(btnPrintMeisai, &QPushButton::clicked, this, &TfrmSinryoKarte::btnPrintMeisaiClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmSinryoKarte::~TfrmSinryoKarte()
{
    if (frmSinryoKarte == this)
        frmSinryoKarte = nullptr;
}

void TfrmSinryoKarte::Execute(QWidget *)
{
    if (frmSinryoKarte) {
        frmSinryoKarte->show();
        frmSinryoKarte->raise();
        frmSinryoKarte->activateWindow();
        return;
    }
    OpenChildWindow(new TfrmSinryoKarte);
}

int TfrmSinryoKarte::GetPrintOrder() const { return rbNo->isChecked() ? 1 : 2; }

void TfrmSinryoKarte::rbAllClick()
{
    // The type combo is enabled only while one type is chosen, and it is given its first entry
    // when none is selected.
    if (rbAll->isChecked()) {
        cmbReceptType->setEnabled(false);
        return;
    }
    if (cmbReceptType->currentIndex() < 0)
        cmbReceptType->setCurrentIndex(0);
    cmbReceptType->setEnabled(true);
}

void TfrmSinryoKarte::btnPrintMeisaiClick()
{
    if (cmbYYMM->currentIndex() < 0) {
        Messages::warning(QStringLiteral("処理年月を指定してください。"));
        return;
    }
    const int month = cmbYYMM->currentData().toInt();
    // With every type checked, -1 is passed; with one type chosen, an unset combo counts as its
    // first entry, so index -1 becomes 0.
    const int type = rbType->isChecked() ? qMax(0, cmbReceptType->currentIndex()) : -1;
    // One listing at a time: a new run replaces the one shown.
    if (rptSinryoKarte && rptSinryoKarte->IsPrinting())
        return;
    // The report is parented to this window, which is what closeEvent checks before it deletes the
    // report.
    if (!rptSinryoKarte)
        new TrptSinryoKarte(this);
    rptSinryoKarte->PreviewMonth(month, GetPrintOrder(), -1, type);
}

void TfrmSinryoKarte::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The print button gets the focus at every show, so Enter prints at once.
    btnPrintMeisai->setFocus();
}

void TfrmSinryoKarte::closeEvent(QCloseEvent *e)
{
    // The listing and its preview go with the window that started them.
    if (rptSinryoKarte && rptSinryoKarte->parent() == this) {
        // While the listing is still printing, the close is ignored and the window stays open.
        if (rptSinryoKarte->IsPrinting()) {
            e->ignore();
            return;
        }
        delete rptSinryoKarte;
    }
    QWidget::closeEvent(e);
}

void TfrmSinryoKarte::keyPressEvent(QKeyEvent *e)
{
    if (!PrintSelKey(e, btnPrintMeisai, btnClose))
        QWidget::keyPressEvent(e);
}
