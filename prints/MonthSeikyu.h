#pragma once
#include "daily/GetujiWriter.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Bills and payment receipts of a treatment month: the patient months of
// one receipt type that have an amount to claim, and the texts of one
// form cell (bill or receipt) as it prints.

// One patient month with an amount to claim. Empty amounts and flags of
// the month row count as 0.
struct TMonthSeikyuRow {
    int KanjaID = 0;
    int Month = 0;               // YYYYMM
    QString Simei;               // 氏名
    QString Furigana;            // フリカナ
    int Sex = 0;                 // 性別 as stored
    QString HokenNo;             // 保険者番号
    QString Kigo;                // 保険者記号・番号
    int ReceptType = 0;          // レセプト様式
    int Kouhi1Houbetu = 0;       // 公費①法別番号
    int Kouhi2Houbetu = 0;       // 公費②法別番号
    int HojoWari = 0;            // 補助割合, a percentage
    qint64 IryoHi = 0;           // 保険請求点: the month's medical cost in yen
    qint64 YakuzaiFutan = 0;     // 保険薬剤一部負担金額
    qint64 ItibuFutan = 0;       // 保険一部負担金額
    qint64 Kojo = 0;             // 控除金額
    bool SeikyuIssued = false;   // 請求書発行済
    bool RyosyuIssued = false;   // 領収書発行済
    TGetujiPrinted Printed;      // what the bill prints, as read (the stamp by LoadForPrint)

    qint64 Sum() const { return YakuzaiFutan + ItibuFutan; }
    // The amount to claim, by the rule the copayment list uses too.
    qint64 Seikyu() const;
};

// The texts of one cell of a bill form: row 0 of a column is the bill,
// row 1 the receipt of the same patient.
struct TMonthSeikyuCell {
    QString TopTitle;     // "医 療 負 担 金 請 求 書" / "医 療 負 担 金 領 収 書"
    QString SeikyuTitle;  // "請求金額" / "領収金額"
    QString Title3;       // "一部負担金" or, on B5, "負担金"
    QString Month;        // "　４"
    QString Name;
    QString IryoHi, YakuzaiFutan, ItibuFutan, Sum;
    QString KojoTitle, Kojo, KojoTani;
    QString Seikyu;
};

enum class TMonthSeikyuPaper { A4, B5 };

// The patient months a bill run takes: those with an amount to claim (the
// main program), or every patient month of the type, zero bills included
// (the print program).
enum class TMonthSeikyuSelect { Claims, Every };

class TMonthSeikyu {
public:
    // The patient months of month and receipt type whose amount to claim
    // (drug copay + copay - deduction) is above 0 (select Every: all of
    // them), by reading. newOnly: only those whose bill has not been
    // issued. False with the error text when the query fails.
    static bool Load(const QSqlDatabase &iryo, int month, int receptType, bool newOnly,
                     QList<TMonthSeikyuRow> *rows, QString *error = nullptr,
                     TMonthSeikyuSelect select = TMonthSeikyuSelect::Claims);

    // The cell for row (nullptr: past the last patient, a blank form).
    static TMonthSeikyuCell Cell(const TMonthSeikyuRow *row, bool receipt, TMonthSeikyuPaper paper);

    // Yen as the forms print them: "12,340 ".
    static QString MoneyText(qint64 yen);
    // The copay label of B5: "一部負担金" for the elderly types 3 and 4 and
    // for a public expense of law 41 in either slot, else "負担金".
    static QString FutanTitleB5(const TMonthSeikyuRow &row);
    // The date line with blanks for a hand-written date, in the era of
    // today (YYYYMMDD).
    static QString DateLine(int today, TMonthSeikyuPaper paper);
    // The clinic block: 住所１, 住所２, 名称１ and 電話番号 on lines of their
    // own; empty without a clinic row.
    static QString ClinicBlock(const QSqlDatabase &iryo);

    // As Load, in one read of the file whose stamp each row's Printed
    // keeps, for a print run that marks what it printed.
    static bool LoadForPrint(const QSqlDatabase &iryo, int month, int receptType, bool newOnly,
                             QList<TMonthSeikyuRow> *rows, QString *error = nullptr,
                             TMonthSeikyuSelect select = TMonthSeikyuSelect::Claims);

    // Marks the bills and receipts of the printed patient months as
    // issued, all in one transaction; one whose bill would print otherwise
    // now is left unissued and added to changed. False with the error
    // text when it failed (nothing is marked then).
    static bool MarkIssued(const QSqlDatabase &iryo, const QList<TGetujiPrinted> &printed,
                           QList<TGetujiChangedPatient> *changed, QString *error = nullptr);

    // Patients per sheet: two side by side on A4, one on B5.
    static int PerSheet(TMonthSeikyuPaper paper) { return paper == TMonthSeikyuPaper::A4 ? 2 : 1; }
};
