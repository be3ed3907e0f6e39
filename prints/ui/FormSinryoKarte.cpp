#include "prints/ui/FormSinryoKarte.h"

#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/ui/Common.h"
#include "prints/SinryoKarte.h"
#include "prints/ui/RepSinryoKarte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSinryoKarte *frmSinryoKarte = nullptr;

TfrmSinryoKarte::TfrmSinryoKarte(QWidget *parent) : QWidget(parent)
{
    frmSinryoKarte = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("診療記録印刷"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
    cmbReceptType = new QComboBox(typeBox);
    for (const TComboType &t : HokenTypeList)
        cmbReceptType->addItem(t.Name);
    cmbReceptType->setMaxVisibleItems(15);
    typeLayout->addWidget(rbAll);
    typeLayout->addWidget(rbType);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("保険種別"), typeBox));
    typeRow->addWidget(cmbReceptType, 1);
    typeLayout->addLayout(typeRow);
    layout->addWidget(typeBox);

    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("診療年月"), this));
    cmbYYMM = new QComboBox(this);
    monthRow->addWidget(cmbYYMM, 1);
    layout->addLayout(monthRow);

    auto *buttons = new QHBoxLayout;
    btnPrintMeisai = new QPushButton(QStringLiteral("印　刷"), this);
    btnPrintMeisai->setToolTip(QStringLiteral("(ENTER)"));
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnClose->setToolTip(QStringLiteral("(ESC)"));
    buttons->addStretch();
    buttons->addWidget(btnPrintMeisai);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // FormCreate: by reading, every type; the months, the newest first.
    rbFurigana->setChecked(true);
    rbAll->setChecked(true);
    cmbReceptType->setCurrentIndex(0);
    rbAllClick();
    QString error;
    for (int month : TSinryoKarte::Months(TDM1::DBIryo(), &error))
        cmbYYMM->addItem(WarekiNengetuBun(month), month);
    if (cmbYYMM->count() > 0)
        cmbYYMM->setCurrentIndex(0);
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
    const int type = rbType->isChecked() ? qMax(0, cmbReceptType->currentIndex()) : -1;
    // One listing at a time: a new run replaces the one shown.
    if (rptSinryoKarte && rptSinryoKarte->IsPrinting())
        return;
    if (!rptSinryoKarte)
        new TrptSinryoKarte(this);
    rptSinryoKarte->PreviewMonth(month, GetPrintOrder(), -1, type);
}

void TfrmSinryoKarte::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    btnPrintMeisai->setFocus();
}

void TfrmSinryoKarte::closeEvent(QCloseEvent *e)
{
    // The listing and its preview go with the window that started them.
    if (rptSinryoKarte && rptSinryoKarte->parent() == this) {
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
    if (e->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        btnPrintMeisai->click();
        return;
    }
    QWidget::keyPressEvent(e);
}
