#pragma once
#include "daily/GetujiWriter.h"
#include "daily/SinryoGetuji.h"
#include "daily/MonthSum.h"
#include "daily/Seikyu.h"
#include "daily/SinryoPage.h"
#include "daily/SyobyoRow.h"
#include "core/SqliteStatement.h"
#include "core/WriteTransaction.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>

class TWriteTransaction;

// Reads and writes of treatment entry: the work copies of one
// patient-month, day pages, the day points rows, the month summary row of
// T_月次診療 and the diseases. Every write of several rows runs in one
// transaction; a failure rolls back, shows a message and returns false.
//
// The work copies TEMP_月次診療明細 and TEMP_月次診療点数 are temporary
// tables of this connection with the names of the shared ones: they shadow
// them, so the print program refilling the shared tables cannot change
// what treatment entry shows or saves.
class TSinryoStore {
public:
    TSinryoStore(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai);

    // Creates the private work copies on the connection when missing.
    bool PrepareWorkTables();

    // Refills the work copies with the patient-month (rows with ページ日 > 0).
    bool CopyMonthToWork(int patientID, int yearMonth);

    // SQLite's data version of the main file: it changes when another
    // connection (another program) commits a change to it.
    qint64 DataVersion();
    // Whether the work copies still hold exactly the stored rows of the
    // patient-month.
    bool WorkCopyCurrent(int patientID, int yearMonth);

    // Days of the month that have item rows, ascending.
    QVector<int> TreatmentDayList(int patientID, int yearMonth);

    // The day page from the work copy, as the item grid shows it, with the
    // empty row for typing at the end. Rows whose item left the master are
    // not shown (set rows excepted).
    QVector<TSinryoRow> LoadPage(int patientID, int yearMonth, int day);

    // Rewrites the whole day (rows renumbered 1, 2, … in page order and one
    // points row per section) in the tables and their work copies. The page
    // must have been recalculated.
    bool SavePage(int patientID, int yearMonth, int day, const TSinryoPage &page,
                  const TSinryoSections &sections);

    // Rewrites the given grid rows and the day's points rows whose values
    // the page changed (the sections the edit touched), in the tables and
    // their work copies, in one transaction. When the stored rows are not
    // numbered as the page's rows, the day's item rows are rewritten.
    bool SaveRows(int patientID, int yearMonth, int day, const TSinryoPage &page,
                  const QList<int> &gridRows, const TSinryoSections &sections);

    // The writes of a day above, and DeleteDay, are refused (with a message,
    // writing nothing) when the day's stored rows are no longer those of the
    // work copy, i.e. another program changed the day since it was read,
    // and when the patient is gone. The month summary's write is refused
    // when the patient's share or, for typed days, the stored days changed.
    enum class Refusal {
        None,
        Changed,      // what was shown is out of date: read it again
        PatientGone,  // deleted or renumbered elsewhere: show it no longer
    };
    // Why the last write was refused; None after a write that was done or
    // failed for another reason.
    Refusal LastRefusal() const { return m_refusal; }

    // Deletes every row of the day from the four tables.
    bool DeleteDay(int patientID, int yearMonth, int day);

    // The month's points per receipt code from the work copy.
    QVector<TPointsSumRow> MonthPointsRows(int patientID, int yearMonth);
    // The points rows of the work copy with their days: of the whole
    // month, or with day > 0 of that day only. False when the read failed.
    bool WorkPointsRows(int patientID, int yearMonth, int day, QVector<TDayPointsRow> *rows);

    // The summary row, empty when there is none. shown: the window shows
    // it from now on, and its next write is checked against it; else it is
    // only looked at.
    std::optional<TSeikyu> LoadMonthSummary(int patientID, int yearMonth, bool shown = true);

    // Every write of a day (SavePage, SaveRows, DeleteDay) also writes, in
    // its transaction, the month record's cost and public-expense points
    // from the stored rows, the copay unless it was typed by hand (here or
    // in another window) and the treatment days moved by its own change; a
    // month without a record gets one when it has a cost. It never deletes
    // the record.
    void SetMonthFigureRules(const TMonthFigureRules &rules);
    // The treatment days the last write of a day left in the month record.
    TMonthDaysWritten MonthDaysWritten() const { return m_getuji.DaysWritten(); }

    using SummaryWrite = TSinryoGetuji::SummaryWrite;
    // Writes the summary's columns that this window changed since it read
    // them (LoadMonthSummary, or its last write), and only when the stored
    // row still holds what it read in them: else the write is refused
    // (Refusal::Changed). Columns it did not change take the stored values.
    // A cost this window took to 0 removes the row (TSinryoGetuji::Save);
    // one another writer set to 0 removes nothing. An update keeps the
    // columns other windows write (控除金額, the payer numbers); of the
    // issued flags it clears only those of the sheets that print a column
    // whose stored value it changed (GetujiFlagsClearedBy), and the others
    // stay.
    SummaryWrite SaveMonthSummary(const TSeikyu &seikyu);
    // The same, with the medical cost (and, unless typed by hand, the
    // copay) summed from the stored points rows and the treatment days
    // moved by what this program changed since from.DaysBase; seikyu
    // receives the values written.
    SummaryWrite SaveMonthSummary(TSeikyu &seikyu, const TSummaryFromRows &from);
    // Whether the shown month's record exists after the last write or read
    // of the summary.
    bool MonthSummaryStored() const { return m_getuji.SummaryStored(); }

    QVector<TSyobyoRow> LoadDiseases(int patientID);
    // Rewrites the patient's diseases: rows[i] is grid row i + 1 and keeps
    // that number; rows without a name are left out. Refused as the writes
    // of a day are (LastRefusal) when the patient is gone, or when its
    // stored diseases are no longer those this store last read or wrote
    // for it: another program changed them since they were shown. The
    // diseases are the patient's, not a month's: every month whose
    // receipts list other diseases after the write has its receipt flag
    // cleared in the same write, whichever month is shown.
    bool SaveDiseases(int patientID, const QVector<TSyobyoRow> &rows);

    // 1 when the master item counts treatment days, else 0.
    int IsTreatmentDayItem(qint64 id);
    // 医事名称 of a receipt code, empty when none.
    QString SectionNameOf(int code);

    QString LastError() const { return m_lastError; }

private:
    // One points row of a day as stored.
    struct TPointsRow {
        int Code = 0;
        int Points = 0;
        int Count = 0;
        int AddedPoints = 0;
        bool operator==(const TPointsRow &) const = default;
    };
    // What this store last wrote for one day, and the connection's change
    // count and the file's data version right after it. While both are
    // unchanged nothing else wrote to the file (another program) or on this
    // connection (another window), so the day is stored as written and
    // need not be read back.
    struct TWrittenDay {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        int Day = 0;
        qint64 Changes = -1;
        qint64 DataVersion = -1;
        QList<int> Rows;            // row numbers in both tables
        QVector<TPointsRow> Points; // points rows in both tables
        // Rows of the day this store wrote, by number: what the receipts
        // read of the one row stored under it, or nothing stored there.
        QHash<int, std::optional<TPrintedDetail>> Details;
    };
    // The change count and data version right after the work copy of a
    // patient-month was made: while both are unchanged, its days are
    // stored as the work copy holds them.
    struct TCopiedMonth {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        qint64 Changes = -1;
        qint64 DataVersion = -1;
    } m_copied;

    // The numbers the page's rows are stored under.
    QList<int> StoredNumbers(const TSinryoPage &page);
    // Whether each row of the page last looked at is stored, with the
    // cells that decide it (item code, receipt code, price). A cell that
    // still shares its text with the one kept is unchanged: Qt copies a
    // shared text before changing it, and the kept copy holds its buffer.
    struct TRowKeyCells {
        std::array<QString, 3> Cells;
        bool Stored = false;
    };
    QVector<TRowKeyCells> m_rowKeys;
    static QVector<TPointsRow> PointsRowsOf(const TSinryoPage &page, const TSinryoSections &sections);
    // Whether the day's stored rows carry the given numbers, in *matches;
    // false when they could not be read.
    bool StoredRowsMatch(int patientID, int yearMonth, int day, const QList<int> &expected, bool *matches);
    // Whether the day's page failed to be read: it is not written over.
    bool pageUnread(int patientID, int yearMonth, int day) const;
    // Inside a write transaction: reads the change count and data version.
    bool readCounters(qint64 *changes, qint64 *dataVersion);
    // Inside the write transaction, after its writes: remembers the day.
    bool rememberDay(int patientID, int yearMonth, int day, const QList<int> &rows,
                     const QVector<TPointsRow> &points, QHash<int, std::optional<TPrintedDetail>> details);
    // Inside a write transaction: whether the day is stored as last written.
    bool dayAsWritten(int patientID, int yearMonth, int day);
    // Inside a write transaction: the patient is still registered and the
    // day's stored rows are the work copy's (or as this store wrote them).
    // Else the refusal is set.
    // asWritten: whether the day is as this store last wrote it.
    bool dayUnchanged(int patientID, int yearMonth, int day, bool *asWritten = nullptr);
    bool patientExists(int patientID);
    // The patient's disease rows as stored, each with its row number first,
    // in row order.
    bool readDiseases(int patientID, QVector<QVariantList> *rows);
    // Inside a write transaction: the patient is still registered and its
    // diseases are stored (stored receives them) as last read or written.
    // Else the refusal is set.
    bool diseasesUnchanged(int patientID, QVector<QVariantList> *stored);
    // Inside the diseases' write transaction: the receipt flag of every
    // month of the patient whose receipts list the diseases otherwise
    // after the write than before it is cleared.
    bool clearDiseaseFlags(int patientID, const QVector<QVariantList> &before, const QVector<QVariantList> &after);
    // Shows the refusal's message; returns false.
    bool refused(Refusal why);
    // The day's points rows of the shared table, in stored order.
    bool readStoredPoints(int patientID, int yearMonth, int day, QVector<TPointsRow> *rows);
    bool writeDayRows(int patientID, int yearMonth, int day, const TSinryoPage &page, const QString &table);
    bool writeWholeDay(int patientID, int yearMonth, int day, const TSinryoPage &page,
                       const TSinryoSections &sections);
    // Writes the points rows of the day that differ from the stored ones.
    bool writeChangedPoints(int patientID, int yearMonth, int day, const QVector<TPointsRow> &stored,
                            const QVector<TPointsRow> &wanted, const QString &table);
    // A statement prepared once and kept for the store's life; nullptr when
    // it cannot be prepared.
    SqliteStatement *statement(const QString &sql);
    bool fail(const QString &what, const QString &error);
    bool begun(const TWriteTransaction &t);
    // Commits when ok, else rolls back; false when nothing was written.
    bool finish(TWriteTransaction &t, bool ok);
    QVector<TPointsSumRow> pointsRows(const QString &table, int patientID, int yearMonth);
    bool insertRows(int patientID, int yearMonth, int day, const TSinryoPage &page, const QList<int> &gridRows,
                    const QString &table);
    // Writes the page's row under its number in the table: updated in
    // place where one row is stored under it, else inserted (over any rows
    // there); removed when it is not to be stored.
    bool writeRow(int patientID, int yearMonth, int day, const TSinryoPage &page, int gridRow, const QString &table);
    bool insertPoints(int patientID, int yearMonth, int day, const TSinryoPage &page,
                      const TSinryoSections &sections, const QString &table);
    bool execBound(const QString &sql, const QVariantList &values);
    // The same for a statement whose values are all whole numbers.
    bool execKey(const QString &sql, std::initializer_list<qint64> values);
    // Runs the statement of the text with the values bound; on a failure
    // keeps the error and lets go of the statement (prepared again next time).
    bool run(const QString &sql, SqliteStatement *q);
    // Inside the write of a day: the month record's figures from the rows,
    // and the issued flags of the sheets printing the parts the write
    // changed (TGetujiSheetPart) cleared.
    bool writeMonthFigures(int patientID, int yearMonth, const TDayPointsMove *move, int changedParts);
    // Inside the write of a day, before it: whether the receipts would
    // print the day's detail rows otherwise once the page is stored (no
    // page: once the day is deleted).
    bool dayDetailsChanged(int patientID, int yearMonth, int day, const TSinryoPage *page, bool *changed);
    // The summary's write, said to the clerk when it fails or is refused.
    SummaryWrite saveSummary(TSeikyu &seikyu, const TSummaryFromRows *from);

    QSqlDatabase m_iryo;
    QSqlDatabase m_yakuzai;
    QString m_lastError;
    SqliteStatementCache m_statements;
    TWrittenDay m_written;
    // The diseases as this store last read or wrote them, of one patient.
    struct TDiseasesSeen {
        bool Known = false;
        int PatientID = 0;
        QVector<QVariantList> Rows;
        QString ReadError; // the patient's diseases could not be read: not written over
    } m_diseases;
    // The day page whose read failed, with the reason.
    struct TUnreadPage {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        int Day = 0;
        QString Error;
    } m_unreadPage;
    TWriteTransaction::Statements m_transaction;
    Refusal m_refusal = Refusal::None;
    // The month record: the summary as shown, its write and the figures.
    TSinryoGetuji m_getuji;
};
