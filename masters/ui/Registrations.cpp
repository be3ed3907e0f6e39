/*
 * Four registration windows built on TfrmRegistration. Each one passes its table and style to the
 * base, then binds the base's Grid and Fields to its own named members in field order. Each window
 * supplies its own list report through CreateReport. The law-number window rebuilds the law-number
 * cache when it closes. The attribute window adds a combo box that stays in step with its
 * attribute code field. The insurer window adds a button that fills in missing insurers and shows
 * how many were added.
 */
#include "masters/ui/Registrations.h"

#include "core/HoubetuBango.h"
#include "core/Messages.h"
#include "core/CodeTables.h"
#include "masters/RegistrationTables.h"
#include "masters/ui/RepRegistration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------

TfrmHobetuBango::TfrmHobetuBango(QWidget *parent) : TfrmRegistration(HobetuTable(), Style::Common, parent)
{
    setObjectName(QStringLiteral("frmHobetuBango"));
    GridHobetu = Grid;
    EditHobetuNo = Fields.at(0);
    EditHobetuName = Fields.at(1);
}

TListReport *TfrmHobetuBango::CreateReport()
{
    return new TrptHobetuMei(this);
}

void TfrmHobetuBango::closeEvent(QCloseEvent *event)
{
    // Treatment entry and the monthly reports see the new names at once.
    RebuildHoubetuBango();
    // The base handler runs after the rebuild, so the cache is rebuilt whichever way the window is
    // closed.
    TfrmRegistration::closeEvent(event);
}

// ---------------------------------------------------------------------

TfrmIjiToroku::TfrmIjiToroku(QWidget *parent) : TfrmRegistration(IjiTable(), Style::Common, parent)
{
    setObjectName(QStringLiteral("frmIjiToroku"));
    GridList = Grid;
    EditIjiName = Fields.at(0);
    EditIjiZokusei = Fields.at(1);
    EditIjiPCode = Fields.at(2);
    btnAdd->setToolTip(QStringLiteral("カーソルの下へ挿入します"));
    btnEdit->setToolTip(QStringLiteral("カーソル位置のデータを編集します"));
    btnPrint->setText(QStringLiteral("印刷(&P)"));
    btnClose->setText(QStringLiteral("閉じる(&C)"));

    cmbIjiZokusei = new QComboBox(pnlEdit);
    cmbIjiZokusei->setObjectName(QStringLiteral("cmbIjiZokusei"));
    // Each entry shows as "code|name" and holds the code as its data. The activated handler copies
    // back only the first character of that text.
    for (const TComboType &entry : IjiZokuseiList)
        cmbIjiZokusei->addItem(QStringLiteral("%1|%2").arg(entry.Code).arg(entry.Name), entry.Code);
    // The combo starts with no selection until the code field names an entry.
    cmbIjiZokusei->setCurrentIndex(-1);
    m_fieldGrid->addWidget(cmbIjiZokusei, 1, 2);
    // A choice puts its code into the code field; the code field selects its entry.
    connect(cmbIjiZokusei, &QComboBox::activated, this,
            [this](int index) { EditIjiZokusei->setText(cmbIjiZokusei->itemText(index).left(1)); });
    // Typing a code moves the combo to the matching entry.
    connect(EditIjiZokusei, &QLineEdit::textChanged, this, &TfrmIjiToroku::SyncAttributeCombo);
    // This call gives the new combo the enabled state of the current mode. A virtual call made
    // while the base was being built does not reach this override.
    ModeChanged(InputMode());
}

void TfrmIjiToroku::SyncAttributeCombo()
{
    // When IjiAttributeChoice finds no entry for the text, the combo keeps its current selection.
    if (const std::optional<int> choice = IjiAttributeChoice(EditIjiZokusei->text()))
        cmbIjiZokusei->setCurrentIndex(*choice);
}

TListReport *TfrmIjiToroku::CreateReport()
{
    return new TrptIjiToroku(this);
}

void TfrmIjiToroku::ModeChanged(bool input)
{
    // The check covers any call that comes before the constructor has created the combo.
    if (cmbIjiZokusei)
        cmbIjiZokusei->setEnabled(input);
}

// ---------------------------------------------------------------------

TfrmSinryoKubun::TfrmSinryoKubun(QWidget *parent) : TfrmRegistration(SinryoKubunTable(), Style::Class, parent)
{
    setObjectName(QStringLiteral("frmSinryoKubun"));
    GridSinryoKubun = Grid;
    MemoNo = Fields.at(0);
    MemoNo->setAlignment(Qt::AlignRight);
    EditSinryoKubun = Fields.at(1);
    // btnIns is a second name for the base's add button, not a new button.
    btnIns = btnAdd;
}

TListReport *TfrmSinryoKubun::CreateReport()
{
    return new TrptSinryoKubunMei(this);
}

// ---------------------------------------------------------------------

TfrmMasterSichoson::TfrmMasterSichoson(QWidget *parent) : TfrmRegistration(SichosonTable(), Style::Common, parent)
{
    setObjectName(QStringLiteral("frmMasterSichoson"));
    GridList = Grid;
    EditHokensyaNo = Fields.at(0);
    EditHokensyaName = Fields.at(1);
    btnRetry = new QPushButton(QStringLiteral("保険者の再取得"), this);
    lblAddCount = new QLabel(this);
    lblAddCount->setObjectName(QStringLiteral("lblAddCount"));
    // The button and the count label go into the base's button row at positions 3 and 4.
    m_buttons->insertWidget(3, btnRetry);
    m_buttons->insertWidget(4, lblAddCount);
    connect(btnRetry, &QPushButton::clicked, this, &TfrmMasterSichoson::btnRetryClick);
    ModeChanged(InputMode());
}

void TfrmMasterSichoson::btnRetryClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // A negative result means the call failed, with the message in error.
    const int added = AddMissingInsurers(Table().Db(), &error);
    // A failure shows a count of 0.
    lblAddCount->setText(AddedInsurersText(qMax(added, 0)));
    // The list is reloaded so that added insurers appear in the grid.
    LoadList();
    // The cursor is restored before any error box opens, so the message is not shown under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (added < 0)
        Messages::error(error);
}

TListReport *TfrmMasterSichoson::CreateReport()
{
    return new TrptSichosonMaster(this);
}

void TfrmMasterSichoson::ModeChanged(bool input)
{
    if (btnRetry)
        btnRetry->setEnabled(!input);
}
