/*
 * Sets up the print program's monthly report window on the shared TMonthHokokuFrame: of its report
 * buttons, four are disabled and only BitBtn2 and BitBtn4 are connected. Months are listed with
 * the WarekiNengetu text. Both working buttons first get the month from ChosenMonth and, only when
 * it is not 0, pass a new report owned by this window to RunReport.
 */
#include "subprint/ui/FormSinryoMonthHokoku.h"

#include "core/Gengou.h"
#include "core/ui/Common.h"
#include "core/Messages.h"
#include "subprint/ui/RepSinryoHokenSya2.h"
#include "subprint/ui/RepSinryoKubunKokuho2.h"

#include <QComboBox>
#include <QPushButton>

namespace Sub {

TfrmSinryoMonthHokoku *frmSinryoMonthHokoku = nullptr;

TfrmSinryoMonthHokoku::TfrmSinryoMonthHokoku(QWidget *parent) : TMonthHokokuFrame(parent)
{
    frmSinryoMonthHokoku = this;
    // These buttons stay visible but take no click.
    for (QPushButton *b : {btnSichoSon, BitBtn1, btnSinryoHousyu, BitBtn3})
        b->setEnabled(false);
    FillMonths(WarekiNengetu);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn4Click);
}

TfrmSinryoMonthHokoku::~TfrmSinryoMonthHokoku()
{
    if (frmSinryoMonthHokoku == this)
        frmSinryoMonthHokoku = nullptr;
}

void TfrmSinryoMonthHokoku::Execute(QWidget *)
{
    // A child window of the menu, which hides its panels while it is open.
    if (!RaiseIfOpen(frmSinryoMonthHokoku))
        OpenChildWindow(new TfrmSinryoMonthHokoku);
}

int TfrmSinryoMonthHokoku::ChosenMonth()
{
    bool ok = false;
    // With no entry chosen, or data that is not a number, ok stays false; a value of 0 or below is
    // refused as well.
    const int month = cmbYYMM->currentIndex() < 0 ? 0 : cmbYYMM->currentData().toInt(&ok);
    if (!ok || month <= 0) {
        Messages::error(QStringLiteral("請求年月が正常に取得できませんでした。"));
        return 0;
    }
    return month;
}

void TfrmSinryoMonthHokoku::BitBtn2Click()
{
    // A return of 0 means the message has already been shown and no report is made.
    if (const int month = ChosenMonth())
        RunReport(new TrptSinryoHokenSya2(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn4Click()
{
    if (const int month = ChosenMonth())
        RunReport(new TrptSinryoKubunKokuho2(this), month);
}

} // namespace Sub
