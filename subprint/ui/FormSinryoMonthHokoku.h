#pragma once
#include "prints/ui/MonthHokokuFrame.h"

namespace Sub {

// 月次報告書 of the print program: the main program's six report buttons,
// of which the insurer report and the national-insurance category summary
// work here, both in their newer layouts. Esc does not close it.
class TfrmSinryoMonthHokoku : public TMonthHokokuFrame {
    Q_OBJECT
public:
    explicit TfrmSinryoMonthHokoku(QWidget *parent = nullptr);
    ~TfrmSinryoMonthHokoku() override;

    // Opens the window from the menu (owner: the menu window).
    static void Execute(QWidget *owner);

    void BitBtn2Click();
    void BitBtn4Click();

private:
    // The chosen month, 0 (after the message) when none is chosen.
    int ChosenMonth();
};

extern TfrmSinryoMonthHokoku *frmSinryoMonthHokoku;

} // namespace Sub
