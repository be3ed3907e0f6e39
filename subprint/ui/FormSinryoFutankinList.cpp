#include "subprint/ui/FormSinryoFutankinList.h"

#include "core/Messages.h"
#include "core/ui/Common.h"
#include "subprint/ui/RepSinryoFutankinList.h"

#include <QComboBox>

namespace Sub {

TfrmSinryoFutankinList *frmSinryoFutankinList = nullptr;

TFutankinWindowRules TfrmSinryoFutankinList::SubRules()
{
    TFutankinWindowRules r;
    r.Views = SinryoFutankin::ViewRules::Sub;
    r.ReadOnly = true;
    r.DefaultView = SinryoFutankin::ViewIryoHi;
    r.ViewOnClick = false;
    return r;
}

TfrmSinryoFutankinList::TfrmSinryoFutankinList(QWidget *parent) : ::TfrmSinryoFutankinList(SubRules(), parent)
{
    frmSinryoFutankinList = this;
}

TfrmSinryoFutankinList::~TfrmSinryoFutankinList()
{
    if (frmSinryoFutankinList == this)
        frmSinryoFutankinList = nullptr;
}

void TfrmSinryoFutankinList::Execute(QWidget *)
{
    if (!RaiseIfOpen(frmSinryoFutankinList))
        OpenChildWindow(new TfrmSinryoFutankinList);
}

void TfrmSinryoFutankinList::btnPrintClick()
{
    if (Month() == 0) {
        Messages::error(QStringLiteral("請求年月が不正です。"));
        return;
    }
    // A closed list frees itself later: every print starts a fresh one.
    delete rptSinryoFutankinList;
    (new TrptSinryoFutankinList(this))->PreviewGrid(Rows(), cmbHoken->currentIndex(), Month());
}

} // namespace Sub
