#pragma once
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on SQLite's own handle of an open connection, for
// the statements run thousands of times in a row (the receipt run's reads,
// treatment entry's saves), where QtSql's cost for every value bound and
// read shows. It is used as a forward-only QSqlQuery is: prepare once, then
// for each run bind the values in order, exec, read the rows with next and
// value, and finish. Values come back as QtSql gives them (whole numbers as
// qlonglong, NULL as a null QString), values are bound as QtSql binds them.
//
// The connection closes only through TDM1::CloseDatabase, which first lets
// go of every such statement on it (SQLite refuses to close a handle with
// statements still open). A statement let go of is prepared again on its
// next use.
class SqliteStatement {
public:
    explicit SqliteStatement(const QSqlDatabase &db);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // False, with lastError, when the connection is not open or the text
    // is no statement. Preparing the same text again does nothing.
    bool prepare(const QString &sql);

    // Values in the order of the statement's `?`. They hold until the next
    // exec, which starts the count again.
    void addBindValue(const QVariant &value);
    void bindValue(int position, const QVariant &value);
    // The same for a value of a known type, without the QVariant: the
    // saves that bind a dozen values a row, many times a second.
    void addBindInt64(qint64 value);
    void addBindDouble(double value);
    void addBindText(const QString &value);

    // Runs the statement; for a query its first row is then read by next.
    bool exec();
    // False at the end of the rows and on an error alike: lastError is set
    // only by the error (RowsEnded asks it).
    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    // As value(column).toInt(), toLongLong(), toDouble() and toString(),
    // without the QVariant in between.
    int intValue(int column) const;
    qint64 int64Value(int column) const;
    double doubleValue(int column) const;
    QString textValue(int column) const;
    int columnCount() const;
    QString columnName(int column) const;
    // Done with this run's rows: the statement lets go of the file.
    void finish();
    // The rows the last exec of an INSERT, UPDATE or DELETE changed; 0
    // after any other statement or a failed run.
    int rowsChanged() const { return m_rowsChanged; }

    QSqlError lastError() const { return m_error; }

    // Whether the connection is inside a transaction (BEGIN without its
    // COMMIT or ROLLBACK yet).
    static bool inTransaction(const QSqlDatabase &db);

    // Every statement on this connection's handle lets go of it, before
    // the connection closes.
    static void releaseAll(const QSqlDatabase &db);

private:
    bool ensurePrepared();
    void release();
    void setError(int code);
    void bindAt(int index, const QVariant &value);
    // Prepared, its last run finished: the position of the next value.
    bool nextBindIndex(int *index);
    QString textAt(int column) const;

    QString m_connection;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    QSqlError m_error;
    int m_bindCount = 0;
    int m_rowsChanged = 0;
    bool m_running = false;  // stepped since the last reset
    bool m_rowWaiting = false; // exec read the first row; next gives it
    bool m_onRow = false;
};

// Statements prepared once and kept by their text for the life of their
// owner: a store or writer that runs the same few statements with every
// edit.
class SqliteStatementCache {
public:
    explicit SqliteStatementCache(const QSqlDatabase &db) : m_db(db) {}
    // The statement of the text, prepared at its first use; nullptr, with
    // the database's message in error, when it cannot be prepared.
    SqliteStatement *get(const QString &sql, QString *error);
    // Lets go of the statement of the text: prepared again at its next use.
    void remove(const QString &sql) { m_statements.remove(sql); }

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
};
