#include "core/WriteTransaction.h"
#include "core/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

TWriteTransaction::TWriteTransaction(const QSqlDatabase &db) : m_db(db)
{
    m_open = run(QStringLiteral("BEGIN IMMEDIATE"));
}

TWriteTransaction::~TWriteTransaction()
{
    rollback();
}

bool TWriteTransaction::run(const QString &sql)
{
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
    if (!run(QStringLiteral("COMMIT"))) {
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
