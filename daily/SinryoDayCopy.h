#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Copies the item rows of an earlier treatment day onto the day page shown
// (日付ＤＯ). The rows are appended after the page's rows in the detail
// table and its work copy; the page save that follows renumbers and
// recalculates them. Copy and page save run in one transaction, so that a
// failure leaves both tables as they were.
class TSinryoDayCopy {
public:
    explicit TSinryoDayCopy(const QSqlDatabase &db) : m_db(db) {}

    // The detail tables a copy writes, in this order.
    static const QStringList &Tables();

    // Appends the rows of sourceDate (YYYYMMDD) of the patient to day `day`
    // of yearMonth in both detail tables, numbered from firstRow on. Runs
    // inside the caller's transaction; false with LastError() on an error.
    bool AppendDay(int patientId, int sourceDate, int yearMonth, int day, int firstRow);

    // The whole day copy: in one transaction, AppendDay and then savePage
    // (which reloads the page from the tables and saves it; it must not
    // open a transaction of its own and returns false on failure). Commits
    // when both succeed; else rolls back, shows an error and returns false.
    bool CopyDay(int patientId, int sourceDate, int yearMonth, int day, int firstRow,
                 const std::function<bool()> &savePage);

    // Number of rows the last AppendDay copied into each table.
    int CopiedRows() const { return m_copied; }
    QString LastError() const { return m_error; }

    // The message shown when a copy fails.
    static QString FailureMessage();

private:
    QSqlDatabase m_db;
    QString m_error;
    int m_copied = 0;
};
