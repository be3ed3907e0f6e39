#pragma once
#include "prints/ui/MonthHokokuFrame.h"

// 月次報告書: the month's summary reports, one button each. A child window
// of the main menu.
class TfrmSinryoMonthHokoku : public TMonthHokokuFrame {
    Q_OBJECT
public:
    explicit TfrmSinryoMonthHokoku(QWidget *parent = nullptr);
    ~TfrmSinryoMonthHokoku() override;

    // Opens the window from the menu.
    static void Execute(QWidget *owner);

    void btnSichoSonClick();
    void btnSinryoHousyuClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();

    // The report of the month's version: false for months before October
    // 2002 (the classes before the revision), true from it.
    static bool IsVersion2(int yearMonth);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The chosen month, 0 (after the message) when none is chosen.
    int ChosenMonth();
};

extern TfrmSinryoMonthHokoku *frmSinryoMonthHokoku;
