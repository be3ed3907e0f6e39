#pragma once
#include "prints/ui/FormSinryoFutankinList.h"

class QLabel;

namespace Sub {

// The print program's copayment list: the main program's window, only
// reading (控除額再計算 and 修正開始 are shown, disabled). Views 1 to 3 need
// their amount above 0; the view is kept in
// FutanListMode when the window closes (view 1 when none is kept). The
// list prints page by page in the page preview.
class TfrmSinryoFutankinList : public ::TfrmSinryoFutankinList {
    Q_OBJECT
public:
    explicit TfrmSinryoFutankinList(QWidget *parent = nullptr);
    ~TfrmSinryoFutankinList() override;

    // Opens the window from the menu.
    static void Execute(QWidget *owner);

    void btnPrintClick() override;

    static TFutankinWindowRules SubRules();

    QLabel *lblEsc;
};

extern TfrmSinryoFutankinList *frmSinryoFutankinList;

} // namespace Sub
