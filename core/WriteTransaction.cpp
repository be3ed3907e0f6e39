#include "core/WriteTransaction.h"
#include "core/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

TWriteTransaction::TWriteTransaction(const QSqlDatabase &db, Statements *kept) : m_db(db), m_kept(kept)
{
    m_open = run(QStringLiteral("BEGIN IMMEDIATE"), prepareKept() ? &*m_kept->Begin : nullptr);
}

bool TWriteTransaction::prepareKept()
{
    if (!m_kept)
        return false;
    if (!m_kept->Prepared) {
        m_kept->Begin.emplace(m_db);
        m_kept->Commit.emplace(m_db);
        m_kept->Prepared = m_kept->Begin->prepare(QStringLiteral("BEGIN IMMEDIATE"))
                           && m_kept->Commit->prepare(QStringLiteral("COMMIT"));
    }
    return m_kept->Prepared;
}

TWriteTransaction::~TWriteTransaction()
{
    rollback();
}

bool TWriteTransaction::run(const QString &sql, SqliteStatement *prepared)
{
    if (prepared) {
        const bool ok = prepared->exec();
        if (!ok) {
            m_error = DatabaseErrorText(prepared->lastError());
            // Prepared again next time, in case the statement itself went bad.
            m_kept->Prepared = false;
        }
        prepared->finish();
        return ok;
    }
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_error = DatabaseErrorText(q.lastError());
    return false;
}

bool TWriteTransaction::commit()
{
    if (!m_open)
        return false;
    if (!run(QStringLiteral("COMMIT"), prepareKept() ? &*m_kept->Commit : nullptr)) {
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void TWriteTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}
