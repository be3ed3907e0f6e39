#pragma once
#include "prints/ReceiptRules.h"

// The receipt of the print program, under the rules from April 2008 (the
// late-elderly insurers, the month's public payer and recipient numbers,
// the bed count). The same form and engine as the main receipt; what
// differs is answered here.

// Receipt groups of the print program: 1 social (types 0, 1, 3, 5, 6, 9),
// 2 national (2, 4, 7, 8); 0 for any other type (10).
int InsuranceGroup2008(int receiptType);
// The local subsidy of a social receipt (types 0, 1, 3, 5, 6): its law
// 90, 91 or 92 when 公費①法別番号 is one of them; else 0.
int LocalSubsidyLaw2008(const TReceiptData &data);
// A late-stage elderly insurer: the insurer number begins with 39.
bool IsKoukiHokensya(const QString &insurerNo);
// The age code of the third header box by 年齢種別 and 保険者外来負担割合;
// empty when the pair has none.
QString AgeCode2008(int month, int ageKind, int rate, bool kouki);
// A stored number in its boxes, right-aligned: the text before any "$",
// trimmed and cut to the box count.
QStringList RightAlignedBoxes(const QString &stored, int boxCount);

class TReceiptRules2008 : public TReceiptRules {
public:
    // The clinic's bed count, printed as "（n床）" when above 0.
    void SetBedCount(int beds) { m_beds = beds; }

    std::array<QString, 3> HeaderBoxes(const TReceiptData &data) const override;
    QString RatioText(const TReceiptData &data) const override;
    QStringList NumberBoxes(const QString &stored, int boxCount) const override;
    QStringList InsurerBoxes(const QString &stored) const override;
    TReceiptPublicNumbers PublicNumbers(const TReceiptData &data) const override;
    QString BirthDayText(const TReceiptData &data) const override;
    TReceiptMarks Marks(const TReceiptData &data) const override;
    QString GenbakuText(const TReceiptData &data) const override;
    QString UnitPrice(const TReceiptData &data, const TReceiptSum &sum) const override;
    TReceiptDays Days(const TReceiptData &data) const override;
    TReceiptTotals Totals(const TReceiptData &data) const override;
    TReceiptDiseaseSlots DiseaseSlots(const TReceiptData &data) const override;
    // Every disease without an outcome, whatever its outcome date; one
    // with an outcome while that outcome's month is not before the month.
    bool ListsDisease(const TReceiptDisease &disease, int month) const override;
    // The print program's own tables (subprint/SubCodeTables.h).
    TReceiptRowLabel RowLabel(int code) const override;
    QString TokkiText(const TReceiptData &data) const override;
    bool SectionRowsTakeAnyCode() const override { return false; }
    bool DiseaseBandOnContinuation() const override { return true; }
    bool DaysOnEverySheet() const override { return true; }
    bool RemarkColumnPerPatient() const override { return true; }
    // "(n)" + name, without a blank before it.
    QString RemarkDiseaseText(int n, const QString &name) const override;
    QString OutcomeCaption() const override { return QStringLiteral(" 転  帰 "); }
    bool HasBedBox() const override { return true; }
    QString BedText(const TReceiptData &data) const override;

private:
    int m_beds = 0;
};
