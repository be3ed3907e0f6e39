#pragma once
#include "daily/GetujiWriter.h"
#include "daily/MonthSum.h"
#include "daily/Seikyu.h"
#include "daily/SinryoSections.h"
#include "core/SqliteStatement.h"
#include "core/WriteTransaction.h"

#include <QHash>
#include <array>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// How the month summary takes its derived values when it is written: from
// the rows stored at that moment, read inside the writing transaction, so
// that days another program saved meanwhile are counted.
struct TSummaryFromRows {
    const TSinryoSections *Sections = nullptr; // sums the stored points rows
    int OutpatientShare = 0;                   // for the automatic copay
    int DaysBase = 0;       // the stored treatment days the shown count started from
    bool DaysTyped = false; // the count was typed: it is written as it stands
    int MonthDays = 31;     // the most days the month can have
    // The copay was computed with OutpatientShare: the write is refused
    // when the patient's stored share is another one.
    bool CheckShare = false;
};

// What a write of a day needs to write the month record's figures that
// follow from the rows in the same transaction: the shown summary (its
// copay typed or not, and the columns of a row made by that write) and
// the patient's share.
struct TMonthFigureRules {
    const TSinryoSections *Sections = nullptr; // none: the figures are not written
    int OutpatientShare = 0;
    TSeikyu Seikyu;
    // The treatment days: the write moves the stored days by DaysChange
    // (what it adds to or takes from its day); a record it makes takes
    // WindowDays, the days the window holds after it.
    int DaysChange = 0;
    int WindowDays = 0;
    int MonthDays = 31; // the most days the month can have
};

// The points rows of the sections a write of a day replaced, as stored
// before it and as it writes them.
struct TDayPointsMove {
    QVector<TPointsSumRow> Before, After;
};

// The treatment days a committed write of a day left in the month record.
struct TMonthDaysWritten {
    bool Written = false; // the record holds the day's change (or was made)
    bool Made = false;    // the write made the record
    int Before = 0;       // the stored days before the write
    int After = 0;        // the stored days after it
};

// Treatment entry's side of the month record T_月次診療: the summary the
// window shows (its own columns, as it read or last wrote them), its write
// by column, and the figures that follow from the stored rows, written
// with every write of a day. Everything goes through TGetujiWriter. No
// message is shown here: a failure or a refusal is returned, and the
// store says it.
// The message of a summary write refused because the month record (or
// the patient's share) changed since the window read it: by another
// program, or by another window of this one. The rows were saved with
// their own writes; the summary is read again.
QString SummaryChangedMessage(bool byThisProgram);

class TSinryoGetuji {
public:
    explicit TSinryoGetuji(const QSqlDatabase &iryo);

    enum class SummaryWrite { Failed, Unchanged, Inserted, Updated, Deleted, Refused };

    // The summary row, empty when there is none (or it could not be read).
    // shown: the window shows it from now on, and its next write is
    // checked against it; else it is only looked at.
    std::optional<TSeikyu> Load(int patientID, int yearMonth, bool shown);

    // Writes the summary's columns that the window changed since it read
    // them, only when the stored row still holds what it read in them;
    // else Refused (LastRefusal). Columns it did not change take the
    // stored values. The row is removed only where this window's own
    // change takes the month's cost to nothing (the cost it read or last
    // wrote, or the rows its writes of days emptied), and only when the
    // row still holds every column as the window read it; a cost that
    // another writer set to 0 removes nothing. from: the cost (and,
    // unless typed, the copay) summed from the stored points rows and the
    // treatment days moved by what this program changed since
    // from->DaysBase; s receives the values written.
    SummaryWrite Save(TSeikyu &s, const TSummaryFromRows *from);

    void SetFigureRules(const TMonthFigureRules &rules) { m_figures = rules; }
    // Inside the write of a day: the month record's cost and public-expense
    // points from the stored rows, the copay unless it was typed by hand
    // (here or in another window) and the treatment days moved by the
    // day's change; a month without a record gets one when it has a cost.
    // It never deletes the record.
    // move: the day's points rows the write replaced, given when nothing
    // else wrote to the file since the last write of a day that this
    // store committed (SQLite's change counters); the month's points and
    // its record then follow from what that write left, without reading
    // them again.
    // changedParts: what the write changed of what the sheets print
    // (TGetujiSheetPart); the issued flags of the sheets printing it are
    // cleared with the figures.
    bool WriteFigures(int patientID, int yearMonth, const TDayPointsMove *move = nullptr, int changedParts = 0);
    // Inside the caller's write transaction: the issued flags of the sheets
    // printing the parts the caller changed, cleared where set.
    bool ClearFlags(int patientID, int yearMonth, int changedParts);
    // The write of the day's transaction committed, or rolled back: what
    // WriteFigures wrote is taken as stored, or forgotten.
    void FiguresCommitted();
    void FiguresRolledBack();
    // The days in the record after the last committed write of a day.
    TMonthDaysWritten DaysWritten() const { return m_daysWritten; }
    // Whether the record of the month the window shows exists, as it last
    // read or wrote it.
    bool SummaryStored() const { return m_seen.Known && m_seen.Row.Exists; }

    // Why the last Save was refused: Changed or PatientGone.
    TGetujiWriter::Outcome LastRefusal() const { return m_refusal; }
    // The last Save was refused over a change that no other program made
    // (another window of this program on the same connection).
    bool RefusedOverThisProgram() const { return m_refusedOverThisProgram; }
    QString LastError() const { return m_lastError; }

    // The message of a failed write of the summary, and of values the row
    // cannot hold.
    static QString FailedText();
    static QString RangeText();

private:
    SqliteStatement *statement(const QString &sql);
    bool readRow(int patientID, int yearMonth, const QStringList &columns, TGetujiSeen *row);
    // The file's data version: it moves when another connection commits.
    qint64 dataVersion();
    // The month's points from the stored points rows, as the month sums
    // count them: for the month record's cost and copay.
    bool storedMonthPoints(int patientID, int yearMonth, const TSinryoSections &sections, qint64 *points);
    // The patient's share and subsidy rate (none found: the window's
    // share and no subsidy).
    bool readRates(int patientID, int *share, int *subsidy);
    bool deductionOf(int patientID, qint64 copays, qint64 *deduction);
    // Inside a write transaction: the columns of set, with the deduction
    // and 修正 that go with them (the writer clears the issued flags).
    // subsidy: the patient's subsidy rate when known, else it is read.
    bool writeColumns(int patientID, int yearMonth, bool existed, const TGetujiSeen &stored,
                      QMap<QString, QVariant> set, const int *subsidy = nullptr);
    void noteWritten(int patientID, int yearMonth, const TGetujiSeen &stored, const QMap<QString, QVariant> &set);

    QSqlDatabase m_iryo;
    TGetujiWriter m_writer;
    QString m_lastError;
    TGetujiWriter::Outcome m_refusal = TGetujiWriter::Outcome::Unchanged;
    bool m_refusedOverThisProgram = false;
    SqliteStatementCache m_statements;
    TWriteTransaction::Statements m_transaction;
    // The summary's own columns as the window last read or wrote them.
    struct TSummarySeen {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        TGetujiSeen Row;
        qint64 DataVersion = -1; // when it was read or written
        // The window's own writes of days took the month's points to
        // nothing since it read the row: its cost is this window's to
        // remove.
        bool Emptied = false;
        // The cost the window last worked out from the rows (-1: none
        // since it read the row): the cost is the window's change only
        // when the rows give another one.
        int RowsCost = -1;
    } m_seen;
    TMonthFigureRules m_figures;
    // What the write of a day wrote, until its transaction ends.
    struct TPendingFigures {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        TGetujiSeen Stored;
        QMap<QString, QVariant> Set;
        TMonthDaysWritten Days;
        // The write took the month's points to nothing (1) or left it some
        // (0); -1: it tells nothing of that.
        int Emptied = -1;
        int RowsCost = -1; // the cost the rows give after the write
    } m_pending;
    TMonthDaysWritten m_daysWritten;
    // What the last committed write of a day left: the month's points, its
    // record's own columns and the patient's rates. Valid only while
    // nothing else wrote (the store knows), and forgotten at any other
    // write of the store.
    // The record's figures a write of a day reads and writes, by their
    // places in figureNumberColumns().
    enum Figure { Days, Cost, Public1, Public2, DrugCopay, Copay, CopayTyped, Flag1, Flag2, Flag3,
                  Deduction, Revised, FigureCount };
    struct TFollowed {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        qint64 Points = 0;
        // The record as Row, or, when Numbers, by its figures alone (Row
        // is then not kept): the record exists and holds whole numbers
        // (or nothing) in them.
        TGetujiSeen Row;
        bool Numbers = false;
        std::array<qint64, FigureCount> Figures{};
        int Share = 0;
        int Subsidy = 0;
    } m_followed, m_pendingFollowed;
    // The write of a day by the figures followed (see WriteFigures).
    bool writeFollowedNumbers(int patientID, int yearMonth, TFollowed next, int changedParts);
    // What a write by the figures set, for the window's summary once the
    // transaction commits: the places set and their values.
    quint32 m_pendingNumbers = 0;
    std::array<qint64, FigureCount> m_pendingValues{};
};
