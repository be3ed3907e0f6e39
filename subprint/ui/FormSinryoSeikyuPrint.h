#pragma once
#include "prints/ui/FormSinryoSeikyuPrint.h"

namespace Sub {

// The print program's bill and payment-receipt window: every patient month
// of the month and type is listed and printed, zero bills included, and
// nothing is marked issued. Months from April 2006 print the 2006 form on
// A4 (B5 is refused); earlier months the main program's A4 and B5 forms.
// The paper and the date choice are kept in SeikyuPaperSize and
// SeikyuDatePrint when the window closes.
class TfrmSinryoSeikyuPrint : public ::TfrmSinryoSeikyuPrint {
    Q_OBJECT
public:
    explicit TfrmSinryoSeikyuPrint(QWidget *parent = nullptr);
    ~TfrmSinryoSeikyuPrint() override;

    // Opens the window from the menu.
    static void Execute(QWidget *owner);

    void btnPrintClick() override;

    // The rules of this program's window.
    static TSeikyuPrintRules SubRules();
};

extern TfrmSinryoSeikyuPrint *frmSinryoSeikyuPrint;

} // namespace Sub
