/*
 * Holds SQLite's write lock on a database file from a second connection, and checks the wording of
 * the message shown when a write is refused. The constructor finds the file behind db, remembers
 * db's busy timeout, opens its own named connection and begins an immediate transaction, then cuts
 * db's timeout to 50 ms. The destructor restores the timeout, rolls back and removes the
 * connection.
 */
#include "testsupport/WriteLockHolder.h"
#include "testsupport/TestSupport.h"

namespace TestSupport {

WriteLockHolder::WriteLockHolder(const QSqlDatabase &db) : m_db(db)
{
    // The counter gives each holder its own connection name, so two holders can exist at once.
    static int count = 0;
    m_connection = QStringLiteral("WriteLockHolder%1").arg(++count);
    const QString file = scalar(db, QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")).toString();
    m_wait = scalar(db, QStringLiteral("PRAGMA busy_timeout")).toInt();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        other.setDatabaseName(file);
        // BEGIN IMMEDIATE takes the write lock at once and keeps it until the rollback; an empty
        // file name leaves m_held false.
        m_held = !file.isEmpty() && other.open() && exec(other, QStringLiteral("BEGIN IMMEDIATE"));
    }
    exec(m_db, QStringLiteral("PRAGMA busy_timeout = 50"));
}

WriteLockHolder::~WriteLockHolder()
{
    exec(m_db, QStringLiteral("PRAGMA busy_timeout = %1").arg(m_wait));
    {
        QSqlDatabase other = QSqlDatabase::database(m_connection, false);
        if (m_held)
            exec(other, QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString anotherProgramWritingFault(const QString &message, const QString &heading)
{
    const QStringList lines = message.split(QLatin1Char('\n'));
    const int first = heading.isEmpty() ? 0 : 1;
    // With a heading, the first line must equal it and the checks below move down one line.
    if (!heading.isEmpty() && lines.first() != heading)
        return QStringLiteral("heading is not \"%1\": %2").arg(heading, message);
    if (lines.size() < first + 2)
        return QStringLiteral("no reason and detail below the heading: ") + message;
    if (!lines[first].startsWith(QStringLiteral("他のプログラムがデータを書き込み中です．")))
        return QStringLiteral("does not say that another program is writing: ") + message;
    if (!lines[first + 1].contains(QLatin1String("database is locked")))
        return QStringLiteral("the database's own text is not on the next line: ") + message;
    return {};
}

} // namespace TestSupport
