/*
 * Builds the print-choice window for the master lists. One radio group picks the points master,
 * the presets or the set examinations; a combo picks the group code; a second radio group picks
 * name or code order. The combo is enabled only while the points master is chosen. PrintBtnClick
 * builds the matching report and previews it. frmMasterListSel points at the live window and is
 * cleared by that window's destructor.
 */
#include "masters/ui/FormMasterListSel.h"

#include "masters/MasterPrintList.h"
#include "masters/ui/RepMasterList.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmMasterListSel *frmMasterListSel = nullptr;

TfrmMasterListSel::TfrmMasterListSel(QWidget *parent) : QWidget(parent)
{
    frmMasterListSel = this;
    setWindowTitle(QStringLiteral("マスタ登録印刷"));
    auto *layout = new QVBoxLayout(this);

    auto *which = new QGroupBox(this);
    auto *whichLayout = new QHBoxLayout(which);
    rbMaster = new QRadioButton(QStringLiteral("点数マスタ"), which);
    rbYakusoku = new QRadioButton(QStringLiteral("約束処方"), which);
    rbSetKensa = new QRadioButton(QStringLiteral("セット検査"), which);
    for (QRadioButton *b : {rbMaster, rbYakusoku, rbSetKensa}) {
        whichLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, &TfrmMasterListSel::MasterSelClick);
    }
    layout->addWidget(which);

    auto *joken = new QHBoxLayout;
    joken->addWidget(new QLabel(QStringLiteral("印刷条件"), this));
    JokenComboBox = new QComboBox(this);
    for (const TMasterListGroup &g : MasterListGroups())
        JokenComboBox->addItem(g.Text(), g.Code);
    joken->addWidget(JokenComboBox, 1);
    layout->addLayout(joken);

    auto *order = new QGroupBox(this);
    auto *orderLayout = new QVBoxLayout(order);
    rbName = new QRadioButton(QStringLiteral("名称順で印刷する。"), order);
    rbCode = new QRadioButton(QStringLiteral("コード順で印刷する。"), order);
    orderLayout->addWidget(rbName);
    orderLayout->addWidget(rbCode);
    layout->addWidget(order);

    auto *buttons = new QHBoxLayout;
    PrintBtn = new QPushButton(QStringLiteral("印刷"), this);
    CloseBtn = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    buttons->addWidget(PrintBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);

    connect(PrintBtn, &QPushButton::clicked, this, &TfrmMasterListSel::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // setChecked emits no clicked signal, so MasterSelClick is called directly to set the combo's
    // enabled state for the default choice.
    JokenComboBox->setCurrentIndex(0);
    rbMaster->setChecked(true);
    rbName->setChecked(true);
    MasterSelClick();
}

TfrmMasterListSel::~TfrmMasterListSel()
{
    // The pointer is cleared only while it still points here, so a newer window's pointer is never
    // wiped.
    if (frmMasterListSel == this)
        frmMasterListSel = nullptr;
}

int TfrmMasterListSel::GroupCode() const
{
    // Each combo item stores its group's Code as data, which is read back here as an int.
    return JokenComboBox->currentData().toInt();
}

int TfrmMasterListSel::PrintOrder() const
{
    return rbName->isChecked() ? 0 : 1;
}

void TfrmMasterListSel::MasterSelClick()
{
    JokenComboBox->setEnabled(rbMaster->isChecked());
}

void TfrmMasterListSel::PrintBtnClick()
{
    // One list at a time: the report frees itself when its preview closes.
    if (rptYakuzaiList || rptMasterYakusoku || rptMasterSetKensa)
        return;
    TListReport *rep = nullptr;
    // The points master is printed by group code, while the presets and set examinations are
    // printed by order. rbYakusoku falls into the last branch.
    if (rbMaster->isChecked())
        rep = new TrptYakuzaiList(GroupCode());
    else if (rbSetKensa->isChecked())
        rep = new TrptMasterSetKensa(PrintOrder());
    else
        rep = new TrptMasterYakusoku(PrintOrder());
    rep->Preview();
}

void TfrmMasterListSel::keyPressEvent(QKeyEvent *e)
{
    // Escape closes the window, and every other key goes to QWidget.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
