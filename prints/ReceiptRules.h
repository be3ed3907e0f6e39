#pragma once
#include "daily/GetujiSheets.h"
#include "prints/ReceiptData.h"

#include <QString>
#include <QStringList>

#include <array>

// The classification of a receipt's header and the rules that differ
// between the rule revisions a receipt is printed under. The receipt sheet
// asks a TReceiptRules for every such figure, so that a program printing
// under other rules brings its own.

// Revision flag 1 (the rules from October 2002) is in force in the month.
bool IsKaitei200210(int month);

// 保険種別 box: "1 社 ", "1 国 ", "2 公費", "3 老人", "4 退職"; empty for another type.
QString InsuranceKindText(int receiptType);
// 単独/併用 box: "1 単独" or "2 ２併".
QString CombinationText(int receiptType, const TReceiptPayerFlags &flags);
// 本人/家族 box. From 200210 on the age kind (年齢種別) decides; before, and
// for other age kinds, 本人家族区分 does.
QString PersonKindText(int month, int ageKind, int honninKazoku);

// The after-hours code (1111 時間外, 1112 休日, 1113 深夜) a first visit of
// the month was entered with: the first such detail row printed (by day
// and row); 0 when none.
int ShoshinTimeCode(const TReceiptData &data);

// Year x 100 + month of a date.
int ReceiptMonthOf(const QDate &date);
// The disease started no later than the month, or has no start date.
bool ReceiptDiseaseStartedBy(const TReceiptDisease &disease, int month);
// The disease as the table of sheets takes it (daily/GetujiSheets).
TSheetDisease SheetDiseaseOf(const TReceiptDisease &disease);

// The amounts of the totals band as they print (empty: nothing printed).
struct TReceiptTotals {
    QString HokenSeikyu, Kohi1Seikyu, Kohi2Seikyu;
    QString HokenYakuzai, Kohi1Yakuzai, Kohi2Yakuzai;
    QString HokenItibu, Kohi1Itibu, Kohi2Itibu;
};

// The treatment days boxes: 保, ①, ②.
struct TReceiptDays {
    QString Hoken, Kohi1, Kohi2;
};

// The public payers' numbers as stored (empty where a row prints nothing).
struct TReceiptPublicNumbers {
    QString Futan1, Jukyu1, Futan2, Jukyu2;
};

// The marks of the national receipt and of the other expenses.
struct TReceiptMarks {
    bool Kokuho = false;       // ○国
    bool OtherExpense = false; // 交 乳 障 母
    enum class Place { None, Nyu, Syo, Bo };
    Place Circle = Place::None; // where the circle of a local subsidy stands
};

// The fixed texts of a section row: column number, name, "×" and unit.
struct TReceiptRowLabel {
    QString Column, Name, Mark, Unit;
};

// The five slots of the disease band.
struct TReceiptDiseaseSlots {
    std::array<QString, 5> Names, Starts, Outcomes;
    int DiseaseNo = 1;  // the number the next disease in the remark column takes
    int Used = 0;       // diseases placed in the slots
};

class TReceiptRules {
public:
    virtual ~TReceiptRules() = default;

    // ItemIka1, ItemIka2, ItemIka3.
    virtual std::array<QString, 3> HeaderBoxes(const TReceiptData &data) const = 0;
    // The benefit ratio box, e.g. "７　割".
    virtual QString RatioText(const TReceiptData &data) const = 0;
    // A stored payer or recipient number in its boxes, one character each.
    virtual QStringList NumberBoxes(const QString &stored, int boxCount) const = 0;
    // The stored insurer number in its 8 boxes.
    virtual QStringList InsurerBoxes(const QString &stored) const = 0;
    virtual TReceiptPublicNumbers PublicNumbers(const TReceiptData &data) const = 0;
    virtual QString BirthDayText(const TReceiptData &data) const = 0;
    virtual TReceiptMarks Marks(const TReceiptData &data) const = 0;
    // The 原爆 box.
    virtual QString GenbakuText(const TReceiptData &data) const = 0;
    // The unit price of a section row of its receipt code's sums.
    virtual QString UnitPrice(const TReceiptData &data, const TReceiptSum &sum) const = 0;
    virtual TReceiptDays Days(const TReceiptData &data) const = 0;
    virtual TReceiptTotals Totals(const TReceiptData &data) const = 0;

    // The disease band's slots; by default the main receipt's.
    virtual TReceiptDiseaseSlots DiseaseSlots(const TReceiptData &data) const;
    // Whether a disease of the patient is listed in the month; by default
    // while it started no later than the month (or has no start date) and
    // ended no earlier (or has no outcome date).
    virtual bool ListsDisease(const TReceiptDisease &disease, int month) const;
    // The texts of the section row of a receipt code; by default the main
    // program's receipt-row table.
    virtual TReceiptRowLabel RowLabel(int code) const;
    // The special-remark box; by default the main program's short texts.
    virtual QString TokkiText(const TReceiptData &data) const;
    // True: the single rows of 11 初診 and 13 指導 take the first sums row
    // of their section, whatever its code; false: every row its own code.
    virtual bool SectionRowsTakeAnyCode() const { return true; }
    // True: a continuation sheet repeats the disease band while the band
    // holds every disease of the patient.
    virtual bool DiseaseBandOnContinuation() const { return false; }
    // True: every sheet of the patient prints the treatment days; false:
    // the first only.
    virtual bool DaysOnEverySheet() const { return false; }
    // True: the remark column goes on from sheet to sheet of a patient as
    // one column (the section of the last entry is kept, so a continuation
    // sheet shows a section's number only where a new section begins);
    // false: every sheet begins afresh, with the number of the section it
    // goes on with.
    virtual bool RemarkColumnPerPatient() const { return false; }
    // A disease line of the remark column: its number n and name.
    virtual QString RemarkDiseaseText(int n, const QString &name) const;
    // The caption strip of the outcome column.
    virtual QString OutcomeCaption() const { return QStringLiteral(" 転  記 "); }
    // The bed count beside the clinic's name: the form carries the box only
    // when HasBedBox, and the first sheet prints BedText in it.
    virtual bool HasBedBox() const { return false; }
    virtual QString BedText(const TReceiptData &) const { return QString(); }
};

// The rules of the main program's receipt.
class TMainReceiptRules : public TReceiptRules {
public:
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
};
