#include "daily/SeikyuPanelModel.h"

#include "daily/Futankin.h"
#include "daily/SinryoCalc.h"

void TSeikyuPanelModel::Bind(TSeikyu *seikyu, const int *outpatientShare)
{
    m_seikyu = seikyu ? seikyu : &m_own;
    m_share = outpatientShare ? outpatientShare : &m_ownShare;
}

void TSeikyuPanelModel::Clear()
{
    m_seikyu->MedicalCost = 0;
    m_seikyu->DrugCopay = 0;
    m_seikyu->Copay = 0;
    m_seikyu->ManualCopay = 0;
    m_seikyu->FullSelfPay = 0;
    m_seikyu->WelfareNumber.clear();
}

void TSeikyuPanelModel::SetCopay(long double yen)
{
    m_seikyu->Copay = SinryoCalc::RoundTo10Yen(yen);
}

StepResult TSeikyuPanelModel::DrugCopayExit(const QString &text)
{
    const std::optional<int> yen = Futankin::TypedAmount(text);
    if (!yen)
        return StepResult::refused(Futankin::AmountRefusal());
    m_seikyu->DrugCopay = *yen;
    return StepResult::done();
}

bool TSeikyuPanelModel::CopayReturn(const QString &text)
{
    // A text the field cannot hold is refused when the field is left.
    const std::optional<int> yen = Futankin::TypedAmount(text);
    if (!yen || *yen == m_seikyu->Copay)
        return false;
    m_seikyu->ManualCopay = 1;
    return true;
}

StepResult TSeikyuPanelModel::CopayExit(const QString &text)
{
    const std::optional<int> yen = Futankin::TypedAmount(text);
    if (!yen)
        return StepResult::refused(Futankin::AmountRefusal());
    SetCopay(*yen);
    return StepResult::done();
}

void TSeikyuPanelModel::AutoCopayChanged(bool checked, bool billingArea)
{
    if (!checked) {
        m_seikyu->ManualCopay = 1;
        return;
    }
    m_seikyu->ManualCopay = 0;
    if (billingArea)
        m_seikyu->Copay = SinryoCalc::ExpectedCopay(m_seikyu->MedicalCost, *m_share);
}

TSeikyuPanelModel::TWelfareField TSeikyuPanelModel::LoadWelfare(int law1, const QString &jukyu1,
                                                                 int law2, const QString &jukyu2)
{
    TWelfareField f;
    f.Text = Futankin::WelfareNumberShown(m_seikyu->WelfareNumber);
    f.Enabled = Futankin::WelfareEditable(law1, law2, f.Text);
    if (!f.Enabled)
        return f;
    const QString fromKouhi = Futankin::WelfareNumberFromKouhi(law1, jukyu1, law2, jukyu2);
    if (f.Text.isEmpty()) {
        m_seikyu->WelfareNumber = fromKouhi;
        f.Text = fromKouhi;
        f.Filled = true;
    }
    return f;
}

TSeikyuPanelModel::TWelfareField TSeikyuPanelModel::WelfareAfterCalendar(int law1, int law2) const
{
    TWelfareField f;
    f.Text = Futankin::WelfareNumberShown(m_seikyu->WelfareNumber);
    f.Enabled = Futankin::WelfareEditable(law1, law2, f.Text);
    return f;
}
