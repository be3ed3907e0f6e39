#pragma once
#include <QString>

// The month summary of the shown patient: what the row of T_月次診療 for
// (PatientID, YearMonth) holds of treatment entry's own data.
struct TSeikyu {
    int PatientID = -1;
    int YearMonth = 0;
    int TreatmentDays = 0; // 保険診療日数
    int MedicalCost = 0;   // 保険請求点, in yen
    int DrugCopay = 0;     // 保険薬剤一部負担金額
    int Copay = 0;         // 保険一部負担金額
    QString WelfareNumber; // 生保受給者番号, at most 7 characters
    int ManualCopay = 0;   // 保険一部負担金額修正: the copay was typed by hand
    int FullSelfPay = 0;   // 全額自己負担
};
