#include "subprint/ui/FormSinryoFutankinList.h"

#include "core/Messages.h"
#include "core/ui/Common.h"
#include "subprint/ui/RepSinryoFutankinList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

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
    // The list only reads: the correction buttons stand as in the main
    // program's window but take no click.
    for (QPushButton *b : {btnKoujyoCal, btnEdit}) {
        b->setVisible(true);
        b->setEnabled(false);
    }
    // "(ESC)" beside the close button, which Esc presses.
    lblEsc = new QLabel(QStringLiteral("(ESC)"), this);
    for (QHBoxLayout *row : findChildren<QHBoxLayout *>())
        if (const int at = row->indexOf(btnClose); at >= 0) {
            row->insertWidget(at, lblEsc);
            break;
        }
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
