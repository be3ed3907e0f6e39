#pragma once
#include "core/SqliteStatement.h"
#include "daily/GetujiSheets.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// One patient-month's row of T_月次診療 as a writer read it: whether the
// row existed and the values of the columns it read.
struct TGetujiSeen {
    bool Exists = false;
    QMap<QString, QVariant> Values;
    QVariant value(const QString &column) const { return Values.value(column); }
};

// A sheet printed from a patient-month, with the state of what it printed
// (TSheetState) and the connection's stamp when it was read.
struct TGetujiPrinted {
    int PatientID = 0;
    int YearMonth = 0;
    quint64 State = 0;
    qint64 PatientRow = 0;  // the patient's row of T_患者 (rowid), kept by a new number
    TFileStamp Stamp;
    QString PatientName;    // the name the sheet printed
};

// Reads a printed sheet's state again inside the flags' write transaction:
// found false when its patient-month is gone. False with the reason on a
// failure.
using TGetujiStateReader = std::function<bool(const TGetujiPrinted &printed, quint64 *state, bool *found,
                                              QString *error)>;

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
    // others, to the existing row, or to a new row of the key and them. A
    // column of an existing row written with another value than stored
    // (every column that stored, when given, does not hold) clears the
    // issued flags of the sheets printing it (GetujiFlagsClearedBy), unless
    // the columns set that flag themselves: a flag says the sheet, as it
    // stands, was issued.
    bool Write(int patientID, int yearMonth, bool exists, const QMap<QString, QVariant> &columns,
               const TGetujiSeen *stored = nullptr);
    // The same write to an existing row, of whole numbers, for a writer
    // that keeps the row's figures by their places in a list of columns
    // it holds for the writer's life (columns, at most 32): set marks the
    // places written, each with values[place], and every one of them
    // holds another value than stored. The issued flags cleared are those
    // Write clears; cleared receives the places in columns of those flags
    // (a flag not in columns is cleared all the same).
    bool WriteNumbers(int patientID, int yearMonth, const QStringList &columns, quint32 set, const qint64 *values,
                      quint32 *cleared);
    // Inside the caller's write transaction: the caller changed these parts
    // (TGetujiSheetPart) of what the patient-month's sheets print. The
    // issued flags of the sheets printing one of them
    // (GetujiFlagsClearedByParts) are read, and those set are written 0;
    // no other column is written. Nothing without a row.
    bool ClearFlags(int patientID, int yearMonth, int changedParts);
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

    // Sets the flag columns to 1 for the printed patient-months, in one
    // transaction: those whose sheet would print otherwise now (another
    // state read again, or no patient-month) are left unissued and listed
    // in changed with the name the sheet printed, under the patient's
    // number now (his row renumbered) or else the number printed. A
    // sheet read since the last write to the file is not read again.
    // False (nothing marked) on a failure.
    bool MarkIssued(const QList<TGetujiPrinted> &printed, const QStringList &flags,
                    const TGetujiStateReader &reread, QList<TGetujiChangedPatient> *changed);
    // The last MarkIssued failed at its commit: the marks may still be in
    // the file, since a commit that failed at its sync may be completed
    // when the file is next opened.
    bool MarkCommitFailed() const { return m_markCommitFailed; }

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
    QSqlDatabase m_db;
    QString m_lastError;
    bool m_markCommitFailed = false;
    SqliteStatementCache m_statements;
    // The writes of each list of columns, prepared once.
    struct TKeptWrite {
        bool Exists = false;
        QStringList Columns; // written with the values given
        QStringList Cleared; // issued flags written 0
        std::shared_ptr<SqliteStatement> Statement;
    };
    QList<TKeptWrite> m_writes;
    struct TKeptNumberWrite {
        const QStringList *Columns = nullptr;
        quint32 Set = 0;
        quint32 Cleared = 0; // places of the flags written 0
        std::shared_ptr<SqliteStatement> Statement;
    };
    std::vector<TKeptNumberWrite> m_numberWrites;
};

// The messages of a write refused over another program's change (or,
// byThisProgram, over a change made in another window of this program),
// and over a patient deleted or renumbered elsewhere.
QString ChangedElsewhereMessage(bool byThisProgram = false);
QString PatientGoneMessage();
// The note after a print job: the patients left unissued because their
// month changed while they were printed; empty when there are none.
QString ChangedDuringPrintMessage(const QList<TGetujiChangedPatient> &changed);
