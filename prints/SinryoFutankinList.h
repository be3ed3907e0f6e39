#pragma once
#include "daily/GetujiWriter.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

// One line of the copayment list, every cell as the list shows it. The
// window's grid and the print take the same lines; an empty KanjaID is the
// empty line of an empty list.
struct TFutankinRow {
    QString KanjaID;  // 患者ID
    QString Simei;    // 氏名
    QString Furigana; // フリカナ
    QString Sex;      // 性別 as stored: "1", "2" or other
    QString IryoHi;   // 保険請求点 (yen), empty without a month row
    QString Yakuzai;  // 保険薬剤一部負担金額
    QString Itibu;    // 保険一部負担金額
    QString Kojo;     // 控除金額
    QString Seikyu;   // amount to claim
    // The month row's four amounts as read, and whether there was a row:
    // a save compares the stored row with them.
    TGetujiSeen Seen;
    // The file's data version on this connection before the row was read:
    // while it is the same, only this program changed the file since.
    qint64 DataVersion = -1;

    // The four stored amounts and the claim in list order.
    std::array<QString, 5> Amounts() const { return {IryoHi, Yakuzai, Itibu, Kojo, Seikyu}; }
};

// The copayment list of one treatment month: its views, the hand
// corrections of a patient's month amounts and the deduction recalculation.
namespace SinryoFutankin {

// Views: every registered patient, those with a medical cost, those with
// copayments, those with an amount to claim.
enum View { ViewAll = 0, ViewIryoHi = 1, ViewHutankin = 2, ViewHutanZero = 3 };

// Who is listed in views 1 to 3: the main program takes every month row
// (view 1), copayments other than 0 (view 2) and a claim other than 0
// (view 3); the print program needs each of them above 0 (an empty amount
// counting 0).
enum class ViewRules { Main, Sub };

// The treatment months of the monthly records, the newest first.
QList<int> Months(const QSqlDatabase &db, QString *error = nullptr);

// The lines of a view, by reading. receiptType -1 lists every type.
// Patients without a row of the month (view 0 only) have empty amounts
// and the claim 0 (the print program's rules: an empty claim too).
QList<TFutankinRow> LoadRows(const QSqlDatabase &db, int view, int yearMonth, int receiptType,
                             QString *error = nullptr, ViewRules rules = ViewRules::Main);

// A cell's amount as the sums read it: "," removed, a whole number or 0.
qint64 CellAmount(const QString &text);
// An amount typed into a cell: empty is 0; digits (thousands separators and
// blanks around allowed) up to eight of them. Empty for anything else
// ("12.5", "-5", "1 2").
std::optional<qint64> TypedAmount(const QString &text);
// The refusal of a typed amount.
QString AmountRefusal();
// The claim after an edit: drug copay + copay - deduction, 0 when negative.
qint64 EditedClaim(const TFutankinRow &row);

// The month row's columns a line shows, in list order.
QStringList AmountColumns();

// Reads one patient's line of the month again (as view 0 shows it). False
// when the patient is no longer registered or the read failed (error set
// then).
bool LoadRow(const QSqlDatabase &db, int yearMonth, int patientID, TFutankinRow *row, QString *error = nullptr);

enum class SaveResult {
    Saved,            // the changed amounts were written
    Nothing,          // no amount differs from what was read: nothing written
    ChangedElsewhere, // the stored row is no longer as read: read it again
    PatientGone,      // the patient is no longer registered
    BadAmount,        // an amount is no whole number
    Failed,           // the database failed
};

// Writes the amounts of a line that differ from those read (row.Seen), in
// one transaction, after comparing the stored row with what was read; a
// difference (or a patient no longer registered) writes nothing. Without
// a row one is added holding the four amounts only. When the four amounts
// are 0 the row is deleted, unless it holds treatment days, a full
// self-payment or an issued mark: then its amounts become 0. copayEdited
// with a changed copay marks it as corrected by hand
// (保険一部負担金額修正). A changed claim clears the bill and
// payment-receipt marks; a changed cost or copayment, which the receipt
// prints, clears the receipt mark. error receives the message of anything but
// Saved and Nothing.
SaveResult SaveRow(const QSqlDatabase &db, int yearMonth, const TFutankinRow &row, bool copayEdited,
                   QString *error = nullptr);

// Recomputes 控除金額 of every row of the month from the patient's subsidy
// per cent (none: 0), in one transaction; a row whose deduction changes
// has its bill and payment-receipt marks cleared, as an edit of its claim
// does. rows receives the number of rows of the month. False (nothing
// changed) on any failure.
bool Recalculate(const QSqlDatabase &db, int yearMonth, int *rows = nullptr, QString *error = nullptr);

// Whether the month still has a row; empty when the check failed.
std::optional<bool> MonthHasRows(const QSqlDatabase &db, int yearMonth);

// Texts of the window and the print.
QString RecalcQuestion(int yearMonth);
QString CloseQuestion(int yearMonth);
// 令和６年４月分　診　療　負　担　金　一　覧　表
QString Title(int yearMonth);
// The insurance line: "【すべての保険】" for 0, the receipt-type name of
// type index - 1 for 1 to 11, empty above.
QString HokenLine(int hokenIndex);
// The print program's title and insurance line: "令和06年04月分 診 療 負 担 金
// 一 覧 表"; "【すべての保険】" for 0, "【00】" to "【10】" for 1 to 11.
QString SubTitle(int yearMonth);
QString SubHokenLine(int hokenIndex);
// "男", "女" or empty.
QString SexText(const QString &stored);
// The receipt-type filter of the window's insurance choice: "すべての保険"
// and the 11 type names.
QStringList HokenChoices();

} // namespace SinryoFutankin
