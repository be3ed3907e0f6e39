#pragma once
#include <QString>

// The money of a patient's month as the billing panel edits it, with the
// panel's rules: a typed copay is rounded to 10 yen, Enter with a changed
// copay makes it typed by hand, the automatic box recomputes it, and the
// welfare number defaults from a public expense under law 12.
// Plain values: the treatment window copies them to and from its month
// summary.
class TSeikyuPanelModel {
public:
    qint64 MedicalCost = 0;  // yen: the month's points x 10
    int DrugCopay = 0;       // yen
    int Copay = 0;           // yen, a multiple of 10
    int ManualCopay = 0;     // 1 = typed by hand, not recomputed
    int FullSelfPay = 0;     // 1 = the patient pays everything himself
    int OutpatientShare = 0; // tenths
    QString WelfareNumber;   // at most 7 characters

    // No patient: every amount 0, both flags cleared, no welfare number.
    void Clear();

    void SetMedicalCost(qint64 yen) { MedicalCost = yen; }
    void SetDrugCopay(int yen) { DrugCopay = yen; }
    // Stores the copay rounded to 10 yen.
    void SetCopay(long double yen);
    void SetManualCopay(int flag) { ManualCopay = flag == 1 ? 1 : 0; }
    void SetFullSelfPay(int flag) { FullSelfPay = flag == 1 ? 1 : 0; }

    // Leaving the drug copay field: the typed amount (0 when unreadable).
    void DrugCopayExit(const QString &text);
    // Enter in the copay field: a typed amount other than the copay makes
    // it typed by hand. True when that happened.
    bool CopayReturn(const QString &text);
    // Leaving the copay field: the typed amount, rounded to 10 yen. The
    // manual flag is left as it is.
    void CopayExit(const QString &text);
    // The automatic box changed. Checked clears the manual flag and, while
    // the billing area has the focus, recomputes the copay from the cost;
    // unchecked makes the copay manual.
    void AutoCopayChanged(bool checked, bool billingArea);
    void FullSelfPayChanged(bool checked) { FullSelfPay = checked ? 1 : 0; }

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
    void WelfareExit(const QString &text) { WelfareNumber = text.trimmed(); }
};
