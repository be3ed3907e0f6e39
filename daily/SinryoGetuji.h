#pragma once
#include "daily/GetujiWriter.h"
#include "daily/Seikyu.h"
#include "daily/SinryoSections.h"
#include "core/SqliteStatement.h"
#include "core/WriteTransaction.h"

#include <QHash>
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
};

// Treatment entry's side of the month record T_月次診療: the summary the
// window shows (its own columns, as it read or last wrote them), its write
// by column, and the figures that follow from the stored rows, written
// with every write of a day. Everything goes through TGetujiWriter. No
// message is shown here: a failure or a refusal is returned, and the
// store says it.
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
    // stored values. A cost of 0 removes the row. from: the cost (and,
    // unless typed, the copay) summed from the stored points rows and the
    // treatment days moved by what this program changed since
    // from->DaysBase; s receives the values written.
    SummaryWrite Save(TSeikyu &s, const TSummaryFromRows *from);

    void SetFigureRules(const TMonthFigureRules &rules) { m_figures = rules; }
    // Inside the write of a day: the month record's cost and public-expense
    // points from the stored rows, and the copay unless it was typed by
    // hand (here or in another window); a month without a record gets one
    // when it has a cost. It never deletes the record.
    bool WriteFigures(int patientID, int yearMonth);

    // Why the last Save was refused: Changed or PatientGone.
    TGetujiWriter::Outcome LastRefusal() const { return m_refusal; }
    QString LastError() const { return m_lastError; }

    // The message of a failed write of the summary, and of values the row
    // cannot hold.
    static QString FailedText();
    static QString RangeText();

private:
    SqliteStatement *statement(const QString &sql);
    bool readRow(int patientID, int yearMonth, TGetujiSeen *row);
    // The month's points from the stored points rows, as the month sums
    // count them: for the month record's cost and copay.
    bool storedMonthPoints(int patientID, int yearMonth, const TSinryoSections &sections, qint64 *points);
    bool readShare(int patientID, bool *found, int *share);
    bool deductionOf(int patientID, qint64 copays, qint64 *deduction);
    // Inside a write transaction: the columns of set, with the deduction
    // and 修正 that go with them (the writer clears the issued flags).
    bool writeColumns(int patientID, int yearMonth, bool existed, const TGetujiSeen &stored,
                      QMap<QString, QVariant> set);
    void noteWritten(int patientID, int yearMonth, const TGetujiSeen &stored, const QMap<QString, QVariant> &set);

    QSqlDatabase m_iryo;
    TGetujiWriter m_writer;
    QString m_lastError;
    TGetujiWriter::Outcome m_refusal = TGetujiWriter::Outcome::Unchanged;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    TWriteTransaction::Statements m_transaction;
    // The summary's own columns as the window last read or wrote them.
    struct TSummarySeen {
        bool Known = false;
        int PatientID = 0;
        int YearMonth = 0;
        TGetujiSeen Row;
    } m_seen;
    TMonthFigureRules m_figures;
};
