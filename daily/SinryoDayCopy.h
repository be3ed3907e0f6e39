#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>

class TSinryoModel;

// Copies the item rows of an earlier treatment day onto the day page shown
// (日付ＤＯ). The rows are appended after the page's rows in the detail
// table and its work copy, and the page is read back from the work copy
// with them; then the append is rolled back and the page save writes the
// page, copied rows included, to both tables in its own single
// transaction. Either the whole copy lands or nothing does.
class TSinryoDayCopy {
public:
    explicit TSinryoDayCopy(const QSqlDatabase &db) : m_db(db) {}

    // The detail tables a copy writes, in this order.
    static const QStringList &Tables();

    // Appends the rows of sourceDate (YYYYMMDD) of the patient to day `day`
    // of yearMonth in both detail tables, numbered from firstRow on. Runs
    // inside the caller's transaction; false with LastError() on an error.
    bool AppendDay(int patientId, int sourceDate, int yearMonth, int day, int firstRow);

    // The whole day copy. loadPage reads the day page from the work copy
    // into the item grid (forced); it runs while the appended rows are
    // there. savePage recalculates the grid's page and rewrites the day in
    // the tables and their work copies in one transaction, showing its own
    // message on failure. False when anything failed: the tables are then
    // as before and the caller reloads the page.
    bool CopyDay(int patientId, int sourceDate, int yearMonth, int day, int firstRow,
                 const std::function<bool()> &loadPage, const std::function<bool()> &savePage);

    // F7 after the day was chosen: copies sourceDate onto the model's
    // calendar day, saves the page, marks the treatment days and moves the
    // month's treatment days by what the rows count. On failure the page is
    // read again as the tables hold it. The item grid shows the model's page
    // afterwards (section names, dashes).
    bool CopyIntoModel(TSinryoModel &model, int sourceDate);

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
