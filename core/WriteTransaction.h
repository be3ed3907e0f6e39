#pragma once
#include <QSqlDatabase>
#include <QString>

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
    explicit TWriteTransaction(const QSqlDatabase &db);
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
    bool run(const QString &sql);

    QSqlDatabase m_db;
    bool m_open = false;
    QString m_error;
};
