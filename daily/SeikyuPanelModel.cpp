#include "daily/SeikyuPanelModel.h"

#include "daily/Futankin.h"
#include "daily/SinryoCalc.h"

void TSeikyuPanelModel::Clear()
{
    MedicalCost = 0;
    DrugCopay = 0;
    Copay = 0;
    ManualCopay = 0;
    FullSelfPay = 0;
    WelfareNumber.clear();
}

void TSeikyuPanelModel::SetCopay(long double yen)
{
    Copay = SinryoCalc::RoundTo10Yen(yen);
}

void TSeikyuPanelModel::DrugCopayExit(const QString &text)
{
    DrugCopay = Futankin::AmountOf(text);
}

bool TSeikyuPanelModel::CopayReturn(const QString &text)
{
    if (Futankin::AmountOf(text) == Copay)
        return false;
    ManualCopay = 1;
    return true;
}

void TSeikyuPanelModel::CopayExit(const QString &text)
{
    SetCopay(Futankin::AmountOf(text));
}

void TSeikyuPanelModel::AutoCopayChanged(bool checked, bool billingArea)
{
    if (!checked) {
        ManualCopay = 1;
        return;
    }
    ManualCopay = 0;
    if (billingArea)
        Copay = SinryoCalc::ExpectedCopay(MedicalCost, OutpatientShare);
}

TSeikyuPanelModel::TWelfareField TSeikyuPanelModel::LoadWelfare(int law1, const QString &jukyu1,
                                                                 int law2, const QString &jukyu2)
{
    TWelfareField f;
    f.Text = Futankin::WelfareNumberShown(WelfareNumber);
    f.Enabled = Futankin::WelfareEditable(law1, law2, f.Text);
    if (!f.Enabled)
        return f;
    const QString fromKouhi = Futankin::WelfareNumberFromKouhi(law1, jukyu1, law2, jukyu2);
    if (f.Text.isEmpty()) {
        WelfareNumber = fromKouhi;
        f.Text = fromKouhi;
        f.Filled = true;
    }
    return f;
}

TSeikyuPanelModel::TWelfareField TSeikyuPanelModel::WelfareAfterCalendar(int law1, int law2) const
{
    TWelfareField f;
    f.Text = Futankin::WelfareNumberShown(WelfareNumber);
    f.Enabled = Futankin::WelfareEditable(law1, law2, f.Text);
    return f;
}
