#include "daily/ui/FormKanjaPrintSel.h"
#include "daily/ui/RepKanjaList.h"

#include "core/CodeTables.h"
#include "core/ui/FormMenu.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmKanjaPrintSel *frmKanjaPrintSel = nullptr;

TfrmKanjaPrintSel::TfrmKanjaPrintSel(QWidget *parent) : QDialog(parent)
{
    frmKanjaPrintSel = this;
    setWindowTitle(QStringLiteral("患者印刷の選択"));
    auto *layout = new QVBoxLayout(this);

    auto *orderBox = new QGroupBox(QStringLiteral("印刷順番を選択してください"), this);
    auto *orderLayout = new QVBoxLayout(orderBox);
    rbFurigana = new QRadioButton(QStringLiteral("ﾌﾘｶﾞﾅ順で印刷する"), orderBox);
    rbNo = new QRadioButton(QStringLiteral("患者番号順で印刷する"), orderBox);
    orderLayout->addWidget(rbFurigana);
    orderLayout->addWidget(rbNo);
    layout->addWidget(orderBox);

    auto *typeBox = new QGroupBox(QStringLiteral("保険種別を選択してください"), this);
    auto *typeLayout = new QVBoxLayout(typeBox);
    rbAll = new QRadioButton(QStringLiteral("すべてを印刷する"), typeBox);
    rbType = new QRadioButton(QStringLiteral("種別を選択して印刷する"), typeBox);
    TypeComboBox = new QComboBox(typeBox);
    TypeComboBox->setToolTip(QStringLiteral("保険種別"));
    for (const TComboType &t : HokenTypeList)
        TypeComboBox->addItem(t.Name);
    typeLayout->addWidget(rbAll);
    typeLayout->addWidget(rbType);
    typeLayout->addWidget(TypeComboBox);
    layout->addWidget(typeBox);

    auto *buttons = new QHBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("　印　刷"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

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
    TfrmKanjaPrintSel dlg(owner);
    dlg.exec();
}

int TfrmKanjaPrintSel::PrintOrder() const { return rbNo->isChecked() ? 1 : 0; }
int TfrmKanjaPrintSel::TypeMode() const { return rbType->isChecked() ? 1 : 0; }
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
        move(origin.x() + (panel->width() - width()) / 2, origin.y() + (panel->height() - height()) / 2);
    }
}

void TfrmKanjaPrintSel::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        btnPrint->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
