#pragma once
#include "core/Step.h"
#include "daily/Seikyu.h"

#include <QString>

// The billing panel's rules over the month summary of the shown patient:
// a typed copay is rounded to 10 yen, Enter with a changed copay makes it
// typed by hand, the automatic box recomputes it, and the welfare number
// defaults from a public expense under law 12. It works on the treatment
// model's TSeikyu and outpatient share once bound, on its own until then.
class TSeikyuPanelModel {
public:
    void Bind(TSeikyu *seikyu, const int *outpatientShare);
    TSeikyu &Seikyu() { return *m_seikyu; }
    const TSeikyu &Seikyu() const { return *m_seikyu; }
    int OutpatientShare() const { return *m_share; }

    // No patient: every amount 0, both flags cleared, no welfare number.
    void Clear();

    void SetMedicalCost(int yen) { m_seikyu->MedicalCost = yen; }
    void SetDrugCopay(int yen) { m_seikyu->DrugCopay = yen; }
    // Stores the copay rounded to 10 yen.
    void SetCopay(long double yen);
    void SetManualCopay(int flag) { m_seikyu->ManualCopay = flag == 1 ? 1 : 0; }
    void SetFullSelfPay(int flag) { m_seikyu->FullSelfPay = flag == 1 ? 1 : 0; }

    // Leaving the drug copay field: the typed amount (empty is 0). A text
    // that is no amount the field holds is refused and nothing changes.
    StepResult DrugCopayExit(const QString &text);
    // Enter in the copay field: a typed amount other than the copay makes
    // it typed by hand. True when that happened.
    bool CopayReturn(const QString &text);
    // Leaving the copay field: the typed amount, rounded to 10 yen. The
    // manual flag is left as it is. Refused as DrugCopayExit.
    StepResult CopayExit(const QString &text);
    // The automatic box changed. Checked clears the manual flag and, while
    // the billing area has the focus, recomputes the copay from the cost;
    // unchecked makes the copay manual.
    void AutoCopayChanged(bool checked, bool billingArea);
    void FullSelfPayChanged(bool checked) { m_seikyu->FullSelfPay = checked ? 1 : 0; }

    // What the welfare number field shows and whether it takes input.
    struct TWelfareField {
        QString Text;
        bool Enabled = false;
        bool Filled = false; // taken from the public expenses: the month summary must be written
    };
    // On a patient load: the stored number, or, when there is none, the
    // recipient number of a public expense under law 12.
    TWelfareField LoadWelfare(int law1, const QString &jukyu1, int law2, const QString &jukyu2);
    // After a month change: the stored number only.
    TWelfareField WelfareAfterCalendar(int law1, int law2) const;
    // Leaving the field: the trimmed text.
    void WelfareExit(const QString &text) { m_seikyu->WelfareNumber = text.trimmed(); }

private:
    TSeikyu m_own;
    int m_ownShare = 0;
    TSeikyu *m_seikyu = &m_own;
    const int *m_share = &m_ownShare;
};
