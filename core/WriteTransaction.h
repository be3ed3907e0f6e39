#pragma once
#include "core/SqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// A write transaction on one connection. It begins IMMEDIATE: the write
// lock is taken before anything is read, so when another program holds
// the lock the begin waits for it (the connection's busy timeout) instead
// of failing later at the first write with "database is locked". Reads
// inside the transaction see what the writes will be based on, so checks
// that must hold across programs (a free number) belong inside it.
//
// Rolls back when it goes out of scope without a commit.
class TWriteTransaction {
public:
    // BEGIN and COMMIT prepared once on a connection, for a writer that
    // writes many times a second (treatment entry saves every cell edit).
    // Kept by the writer as long as it keeps its other statements.
    struct Statements {
        std::optional<SqliteStatement> Begin, Commit;
        bool Prepared = false;
    };

    // kept: the writer's prepared BEGIN and COMMIT; without them each is
    // prepared anew.
    explicit TWriteTransaction(const QSqlDatabase &db, Statements *kept = nullptr);
    ~TWriteTransaction();
    TWriteTransaction(const TWriteTransaction &) = delete;
    TWriteTransaction &operator=(const TWriteTransaction &) = delete;

    bool isOpen() const { return m_open; }
    // False when the transaction was not open or the commit failed (it is
    // then rolled back).
    bool commit();
    void rollback();
    // Why the begin or the commit failed.
    QString lastError() const { return m_error; }

private:
    bool run(const QString &sql, SqliteStatement *prepared);
    bool prepareKept();

    QSqlDatabase m_db;
    Statements *m_kept = nullptr;
    bool m_open = false;
    QString m_error;
};
