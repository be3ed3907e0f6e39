#pragma once
#include "core/IryoKikan.h"
#include "core/SqliteStatement.h"
#include "daily/GetujiSheets.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <vector>

class TReceiptRules;

// What one outpatient receipt prints from: one patient-month, read by
// patient ID. Only one patient's data is held at a time.

// The payer flags of a patient, read from the patient row. A law number is
// the number in the first two characters of a payer number (0 when they
// are not a number).
struct TReceiptPayerFlags {
    bool Rouken = false;       // municipal payer of law 27
    int Kouhi1Law = 0;
    int Kouhi2Law = 0;
    bool Kouhi41 = false;      // a public payer of law 41
    bool LocalSubsidy = false; // a local subsidy (law 90..92) on a social receipt
    bool Genbaku = false;      // a public payer of law 19
};

// One disease open in the month.
struct TReceiptDisease {
    int Row = 0;      // 行
    QString Name;     // 傷病名
    QDate Start;      // 診療開始日; invalid when NULL or unreadable
    int Outcome = 0;  // 転帰
    QDate OutcomeDate;
};

// The month's sums of one receipt code.
struct TReceiptSum {
    int Code = 0;
    QVariant Points;   // 点数合計, as the database gives it
    QVariant Count;    // 回数合計
    qint64 Inner = 0;  // 内加算点数合計; NULL counts as 0
};

// One detail row of the month as the receipts print it (the remark column
// groups them), in the table of sheets' definition.
using TReceiptDetail = TPrintedDetail;

class TReceiptData {
public:
    int KanjaID = 0;
    int Month = 0;       // YYYYMM
    int PrintMode = 1;   // 3: up to the disease column (sums and details not read)

    // The month summary (T_月次診療) and the patient (T_患者), by column.
    QHash<QString, QVariant> Getuji;
    QHash<QString, QVariant> Kanja;
    qint64 KanjaRow = 0;  // the patient's row of T_患者 (rowid)

    std::vector<TReceiptDisease> Diseases;  // listed in the month (as the rules say), by 行
    std::vector<TReceiptSum> Sums;          // by receipt code, ascending
    std::vector<TReceiptDetail> Details;    // in their printed order
    bool DeathInMonth = false;  // an open disease ended in death
    bool MultiShohou = false;   // two or more prescription detail rows (codes folding into 2520, surcharges aside)
    TReceiptPayerFlags Flags;

    bool HasClinic = false;
    TIryoKikan Clinic;

    QVariant getuji(const QString &column) const { return Getuji.value(column); }
    QVariant kanja(const QString &column) const { return Kanja.value(column); }
    QString kanjaText(const QString &column) const { return Kanja.value(column).toString(); }
    int kanjaInt(const QString &column) const { return Kanja.value(column).toInt(); }
    qint64 getujiNumber(const QString &column) const { return Getuji.value(column).toLongLong(); }

    int ReceiptType() const { return kanjaInt(QStringLiteral("レセプト様式")); }
    // The sums row of a receipt code, or nullptr.
    const TReceiptSum *sum(int code) const;

    // Reads the patient-month. False when there is no such patient-month
    // (error empty) or a query failed (error set); the data is then empty.
    static bool Load(const QSqlDatabase &db, int kanjaId, int month, int printMode, TReceiptData *out,
                     QString *error = nullptr);
};

// Reads patient-months one after the other, as a receipt run does: its
// statements are prepared once and the clinic is read once for the run.
class TReceiptReader {
public:
    // rules: which diseases are listed (the main receipt's when null).
    explicit TReceiptReader(const QSqlDatabase &db, const TReceiptRules *rules = nullptr);
    ~TReceiptReader();
    TReceiptReader(const TReceiptReader &) = delete;
    TReceiptReader &operator=(const TReceiptReader &) = delete;

    // As TReceiptData::Load.
    bool Read(int kanjaId, int month, int printMode, TReceiptData *out, QString *error = nullptr);

private:
    QSqlDatabase m_db;
    const TReceiptRules *m_rules;
    SqliteStatement m_begin, m_end, m_getuji, m_kanja, m_diseases, m_sums, m_details;
    // The column names of the two rows read whole, taken from the first row.
    QStringList m_getujiNames, m_kanjaNames;
    bool m_clinicRead = false;
    bool m_hasClinic = false;
    TIryoKikan m_clinic;

    static bool exec(SqliteStatement &q, const QString &sql, const QVariantList &values, QString *error);
    bool readPatient(int kanjaId, int month, int printMode, TReceiptData *d, QString *error);
};

// The payer flags of a patient row; every flag starts from its reset value.
TReceiptPayerFlags ReadPayerFlags(const QHash<QString, QVariant> &kanja);

// A stored date of the patient's records as a date; invalid when NULL or
// unreadable. The one place the receipt reads stored dates.
QDate ReceiptStoredDate(const QVariant &stored);

// Which patient-months a receipt run prints.
struct TReceiptChoice {
    int Month = 0;        // YYYYMM
    int ReceiptType = -1; // 0..10, or -1 for a group
    int Group = 0;        // with ReceiptType -1: 1 social, 2 national
    int PrintMode = 1;    // 1 new issue only, 2 including reissue, 3 up to the disease column
};

// A patient of a run as the run chose him: his number, his row of T_患者
// (kept by a new number) and his name.
struct TReceiptRunPatient {
    int KanjaID = 0;
    qint64 Row = 0;
    QString Name;
};

// The patient IDs of the choice in reading order, the patient-months with
// something to claim (GetujiClaimedSql); with who, the patients as well.
// False on a query error.
bool ReceiptPatients(const QSqlDatabase &db, const TReceiptChoice &choice, QList<int> *ids,
                     QString *error = nullptr, QList<TReceiptRunPatient> *who = nullptr);
