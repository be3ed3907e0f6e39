/*
 * A modal dialog for choosing how the registered-patient list is printed: by reading or by number,
 * and for all receipt types or one of them. The constructor builds the shared radio groups and the
 * type combo, and the getters read them back into the options that the list report receives. Print
 * opens at most one report preview at a time. The dialog centres itself over the menu's working
 * panel each time it is shown.
 */
#include "daily/ui/FormKanjaPrintSel.h"
#include "core/ui/ButtonKeys.h"
#include "daily/ui/RepKanjaList.h"

#include "core/ui/FormMenu.h"
#include "core/ui/PrintSelGroups.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmKanjaPrintSel *frmKanjaPrintSel = nullptr;

// The global pointer tracks the newest dialog; the destructor clears it only while it still points
// at this one.
TfrmKanjaPrintSel::TfrmKanjaPrintSel(QWidget *parent) : QDialog(parent)
{
    // Enter prints, whichever button has the focus.
    KeepEnterKey(this);
    frmKanjaPrintSel = this;
    setWindowTitle(QStringLiteral("患者印刷の選択"));
    auto *layout = new QVBoxLayout(this);

    const TPrintSelGroups groups = AddPrintSelGroups(this, layout);
    rbFurigana = groups.rbFurigana;
    rbNo = groups.rbNo;
    rbAll = groups.rbAll;
    rbType = groups.rbType;
    TypeComboBox = groups.cmbType;
    TypeComboBox->setToolTip(QStringLiteral("保険種別"));
    groups.typeLayout->addWidget(TypeComboBox);

    auto *buttons = new QHBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("　印　刷"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // Starts as by reading and all types, with no type chosen; rbAllClick disables the combo so
    // the unchecked type mode cannot be edited.
    rbFurigana->setChecked(true);
    TypeComboBox->setCurrentIndex(-1);
    rbAll->setChecked(true);
    rbAllClick();
    connect(rbAll, &QRadioButton::clicked, this, &TfrmKanjaPrintSel::rbAllClick);
    connect(rbType, &QRadioButton::clicked, this, &TfrmKanjaPrintSel::rbTypeClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmKanjaPrintSel::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmKanjaPrintSel::~TfrmKanjaPrintSel()
{
    if (frmKanjaPrintSel == this)
        frmKanjaPrintSel = nullptr;
}

void TfrmKanjaPrintSel::Execute(QWidget *owner)
{
    // Lives on the stack, so it is destroyed when exec returns.
    TfrmKanjaPrintSel dlg(owner);
    dlg.exec();
}

// 1 for by number, 0 for by reading.
int TfrmKanjaPrintSel::PrintOrder() const { return rbNo->isChecked() ? 1 : 0; }
int TfrmKanjaPrintSel::TypeMode() const { return rbType->isChecked() ? 1 : 0; }
// -1 while no type has ever been chosen; rbTypeClick makes that 0 once the type mode is taken.
int TfrmKanjaPrintSel::ReceiptType() const { return TypeComboBox->currentIndex(); }

void TfrmKanjaPrintSel::rbAllClick()
{
    TypeComboBox->setEnabled(false);
}

void TfrmKanjaPrintSel::rbTypeClick()
{
    if (TypeComboBox->currentIndex() < 0)
        TypeComboBox->setCurrentIndex(0);
    TypeComboBox->setEnabled(true);
}

void TfrmKanjaPrintSel::btnPrintClick()
{
    // While a list report still exists, Print does nothing, so a second preview never opens over
    // the first.
    if (rptKanjaList)
        return;
    auto *rep = new TrptKanjaList(Options(), this);
    rep->Preview();
    // The report frees itself when its preview closes.
}

void TfrmKanjaPrintSel::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Over the menu's working area.
    if (frmMenu) {
        const QWidget *panel = frmMenu->SubMenuPanel();
        const QPoint origin = panel->mapToGlobal(QPoint(0, 0));
        // Centres on the panel. For example, a panel at global x 100 and 800 wide with a dialog
        // 300 wide gives x = 100 + (800 - 300) / 2 = 350.
        move(origin.x() + (panel->width() - width()) / 2, origin.y() + (panel->height() - height()) / 2);
    }
}

void TfrmKanjaPrintSel::keyPressEvent(QKeyEvent *e)
{
    // Keys that PrintSelKey does not handle go to the dialog's own handling.
    if (!PrintSelKey(e, btnPrint, btnClose))
        QDialog::keyPressEvent(e);
}
