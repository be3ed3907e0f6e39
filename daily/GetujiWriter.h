#pragma once
#include "core/SqliteStatement.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One patient-month's row of T_月次診療 as a writer read it: whether the
// row existed and the values of the columns it read.
struct TGetujiSeen {
    bool Exists = false;
    QMap<QString, QVariant> Values;
    QVariant value(const QString &column) const { return Values.value(column); }
};

// A sheet printed from a patient-month, with the state of the month it was
// printed from (TGetujiWriter::Digest).
struct TGetujiPrinted {
    int PatientID = 0;
    int YearMonth = 0;
    QByteArray Digest;
};

// A patient whose month changed while its sheet was printed.
struct TGetujiChangedPatient {
    int PatientID = 0;
    QString Name;
};

// The one writer of the month record T_月次診療. Treatment entry, the
// copayment list, the print program's receipt window, the issued flags and
// the patient delete all write the row, each only some of its columns; a
// writer reads the columns it shows, and writes, inside one write
// transaction, only the columns it changed and only when the stored row is
// still as it read it. A refusal is returned, never shown: the window says
// why (ChangedElsewhereMessage, PatientGoneMessage) and reads again.
class TGetujiWriter {
public:
    explicit TGetujiWriter(const QSqlDatabase &db);
    ~TGetujiWriter();
    TGetujiWriter(const TGetujiWriter &) = delete;
    TGetujiWriter &operator=(const TGetujiWriter &) = delete;

    enum class Outcome {
        Written,     // the columns were written
        Unchanged,   // nothing to write; or, from Compare: stored as seen
        Changed,     // the row is no longer as it was read: read it again
        PatientGone, // the patient is no longer registered
        Failed,      // the database failed (LastError)
    };

    // Reads the columns of the patient-month's row (their values as
    // stored; none when there is no row). False on a read error.
    bool Read(int patientID, int yearMonth, const QStringList &columns, TGetujiSeen *seen);

    // Inside the caller's write transaction: Unchanged when the patient is
    // still registered and the row is stored as seen (its existence and
    // every column of seen); else Changed, PatientGone or Failed.
    Outcome Compare(int patientID, int yearMonth, const TGetujiSeen &seen);

    // Inside the caller's write transaction: writes these columns and no
    // others, to the existing row, or to a new row of the key and them.
    bool Write(int patientID, int yearMonth, bool exists, const QMap<QString, QVariant> &columns);
    // Inside the caller's write transaction: deletes the patient-month's
    // row; every month of the patient with yearMonth 0.
    bool Delete(int patientID, int yearMonth);
    // Inside the caller's write transaction: every month of the patient
    // goes to his new number.
    bool Renumber(int patientID, int newPatientID);

    // A whole save of one writer in a transaction of its own: Compare with
    // seen, then Write the columns (Unchanged when there are none). The
    // row must have existed when seen unless the columns make a new one.
    Outcome Save(int patientID, int yearMonth, const TGetujiSeen &seen, const QMap<QString, QVariant> &columns);

    // The state of the patient-month a sheet is printed from: its month
    // record but for the issued flags, and its detail and points rows.
    // Read inside the read of the sheet, so that both see one state.
    bool Digest(int patientID, int yearMonth, QByteArray *digest);

    // Sets the flag columns to 1 for the printed patient-months, in one
    // transaction: those whose month changed since their sheet was read
    // (another digest now, or no row) are left unissued and listed in
    // changed. False (nothing marked) on a failure.
    bool MarkIssued(const QList<TGetujiPrinted> &printed, const QStringList &flags,
                    QList<TGetujiChangedPatient> *changed);

    // Whether two stored values count as the same figure or text: NULL, an
    // empty text and blanks count 0 beside a figure and are one empty text
    // beside a text; a figure stored as text is that figure; texts compare
    // without the blanks around them.
    static bool SameValue(const QVariant &a, const QVariant &b);

    QString LastError() const { return m_lastError; }

private:
    // A statement prepared once and kept for the writer's life; nullptr
    // (with the error) when it cannot be prepared.
    SqliteStatement *statement(const QString &sql);
    bool patientExists(int patientID, bool *exists);
    bool fail(const QString &error);
    bool digestTable(SqliteStatement &q, const QString &sql, int patientID, int yearMonth, bool skipFlags,
                     QByteArray *out);

    QSqlDatabase m_db;
    QString m_lastError;
    std::unique_ptr<SqliteStatement> m_getuji, m_details, m_points;
    QMap<QString, std::shared_ptr<SqliteStatement>> m_statements;
    // The writes of each list of columns, prepared once.
    struct TKeptWrite {
        bool Exists = false;
        QStringList Columns;
        std::shared_ptr<SqliteStatement> Statement;
    };
    QList<TKeptWrite> m_writes;
};

// The messages of a write refused over another program's change, and over
// a patient deleted or renumbered elsewhere.
QString ChangedElsewhereMessage();
QString PatientGoneMessage();
// The note after a print job: the patients left unissued because their
// month changed while they were printed; empty when there are none.
QString ChangedDuringPrintMessage(const QList<TGetujiChangedPatient> &changed);
