/*
 * Runs SQL through a raw SQLite statement prepared on the handle that sits behind a QtSql
 * connection. A process-wide map records which statements are prepared on each handle, so
 * releaseAll can finalize them before that handle closes. A statement keeps its connection name
 * and SQL text rather than the handle, so after a release the next bind or exec prepares it again
 * through ensurePrepared. Binding first resets a running statement; exec steps once and holds the
 * first row for next; value and the typed readers convert the current column. SqliteStatementCache
 * owns shared statements keyed by their text.
 */
#include "core/SqliteStatement.h"
#include "core/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <sqlite3.h>

#include <unordered_map>
#include <unordered_set>

namespace {

// The statements prepared on each open handle.
std::unordered_map<sqlite3 *, std::unordered_set<SqliteStatement *>> &openStatements()
{
    // Keyed by raw handle; release removes a handle's entry when its last statement goes, so no
    // empty set stays behind.
    static std::unordered_map<sqlite3 *, std::unordered_set<SqliteStatement *>> all;
    return all;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only a handle whose type is named "sqlite3*" is unwrapped; a closed connection or any other
    // driver gives nullptr, which callers treat as not open.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// As QtSql tells a value that binds NULL.
bool isNullValue(const QVariant &v)
{
    // A null QString binds NULL but an empty, non-null one binds empty text; an invalid QDate or
    // QDateTime also binds NULL.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    default:
        return false;
    }
}

} // namespace

SqliteStatement::SqliteStatement(const QSqlDatabase &db) : m_connection(db.connectionName()) {}

SqliteStatement::~SqliteStatement()
{
    release();
}

void SqliteStatement::release()
{
    if (!m_stmt)
        return;
    // The statement is finalized before its map entry goes, so releaseAll never sees a finalized
    // statement still listed.
    sqlite3_finalize(m_stmt);
    auto &all = openStatements();
    if (const auto it = all.find(m_handle); it != all.end()) {
        it->second.erase(this);
        if (it->second.empty())
            all.erase(it);
    }
    m_stmt = nullptr;
    m_handle = nullptr;
    // Clearing the flags makes a released statement read as having no row until it runs again.
    m_running = m_rowWaiting = m_onRow = false;
    m_bindCount = 0;
}

void SqliteStatement::releaseAll(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    auto &all = openStatements();
    const auto it = all.find(h);
    if (!h || it == all.end())
        return;
    // The set is copied because each release erases from it, and the last erase removes the map
    // entry itself.
    const std::unordered_set<SqliteStatement *> statements = it->second;
    for (SqliteStatement *s : statements)
        s->release();
}

bool SqliteStatement::inTransaction(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    // SQLite leaves autocommit mode (returns 0) between BEGIN and its COMMIT or ROLLBACK.
    return h && sqlite3_get_autocommit(h) == 0;
}

void SqliteStatement::setError(int code)
{
    // With a handle, SQLite's message for the last failure on it; without one, only the generic
    // text for the code.
    const QString text = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(code));
    m_error = QSqlError(QString(), text, QSqlError::StatementError, QString::number(code));
}

bool SqliteStatement::prepare(const QString &sql)
{
    // The same text on a still-prepared statement keeps it as it is, bindings included.
    if (m_stmt && sql == m_sql)
        return true;
    release();
    m_sql = sql;
    return ensurePrepared();
}

bool SqliteStatement::ensurePrepared()
{
    if (m_stmt)
        return true;
    m_error = QSqlError();
    // Passing false looks the connection up without opening it.
    m_handle = handleOf(QSqlDatabase::database(m_connection, false));
    if (!m_handle) {
        m_error = QSqlError(QString(), QStringLiteral("データベースが開かれていません"), QSqlError::ConnectionError,
                            QString::number(SQLITE_MISUSE));
        return false;
    }
    const QByteArray text = m_sql.toUtf8();
    // The tail pointer is nullptr, so any text after the first statement is never run.
    const int rc = sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK || !m_stmt) {
        // SQLITE_OK with no statement, as for text holding only blanks or a comment, is reported
        // as SQLITE_MISUSE.
        setError(rc == SQLITE_OK ? SQLITE_MISUSE : rc);
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_handle = nullptr;
        return false;
    }
    // Registered only after a successful prepare, so every listed statement has a live m_stmt.
    openStatements()[m_handle].insert(this);
    return true;
}

void SqliteStatement::finish()
{
    if (m_stmt && m_running)
        sqlite3_reset(m_stmt);
    m_running = m_rowWaiting = m_onRow = false;
}

void SqliteStatement::addBindValue(const QVariant &value)
{
    bindValue(m_bindCount, value);
}

void SqliteStatement::bindValue(int position, const QVariant &value)
{
    if (!ensurePrepared())
        return;
    // SQLite refuses to bind on a statement that has been stepped and not reset.
    finish();
    bindAt(position + 1, value);
    // Positions are 0-based and SQLite indexes 1-based; bindValue(2, v) sets index 3 and leaves
    // m_bindCount at 3, so a following addBindValue binds index 4.
    m_bindCount = position + 1;
}

bool SqliteStatement::nextBindIndex(int *index)
{
    if (!m_stmt && !ensurePrepared())
        return false;
    if (m_running)
        finish();
    *index = ++m_bindCount;
    return true;
}

void SqliteStatement::addBindInt64(qint64 value)
{
    if (int index = 0; nextBindIndex(&index))
        sqlite3_bind_int64(m_stmt, index, value);
}

void SqliteStatement::addBindDouble(double value)
{
    if (int index = 0; nextBindIndex(&index))
        sqlite3_bind_double(m_stmt, index, value);
}

void SqliteStatement::addBindText(const QString &value)
{
    int index = 0;
    if (!nextBindIndex(&index))
        return;
    // A null text is bound as NULL, as QtSql binds it.
    if (value.isNull())
        sqlite3_bind_null(m_stmt, index);
    else
        sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

void SqliteStatement::bindAt(int index, const QVariant &v)
{
    if (isNullValue(v)) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int(m_stmt, index, v.toInt());
        break;
    // These go through int64 so, for example, a UInt of 3000000000 keeps its value instead of
    // turning negative through toInt.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const auto *b = static_cast<const QByteArray *>(v.constData());
        sqlite3_bind_blob(m_stmt, index, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        const auto *s = static_cast<const QString *>(v.constData());
        sqlite3_bind_text16(m_stmt, index, s->utf16(), int(s->size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        break;
    }
    default: {
        // Any other type is bound as its text, e.g. a QTime through toString.
        const QString s = v.toString();
        sqlite3_bind_text16(m_stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        break;
    }
    }
}

bool SqliteStatement::exec()
{
    // Only the count restarts; SQLite keeps the old bindings until they are overwritten.
    m_bindCount = 0;
    if (!ensurePrepared())
        return false;
    finish();
    if (m_error.isValid()) // most runs have no error to forget
        m_error = QSqlError();
    m_rowsChanged = 0;
    m_running = true;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        // The first row is held so the caller's first next returns it without stepping again.
        m_rowWaiting = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        // A read-only statement keeps 0, so a SELECT does not report the changes left behind by an
        // earlier write.
        if (!sqlite3_stmt_readonly(m_stmt))
            m_rowsChanged = sqlite3_changes(m_handle);
        // Resetting at once keeps a finished write from holding the statement open.
        finish();
        return true;
    }
    setError(rc);
    finish();
    return false;
}

bool SqliteStatement::next()
{
    if (m_rowWaiting) {
        m_rowWaiting = false;
        m_onRow = true;
        return true;
    }
    if (!m_running || !m_stmt) {
        m_onRow = false;
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_onRow = true;
        return true;
    }
    // A plain end leaves m_error as exec cleared it, which is how lastError tells the end of rows
    // from a failure.
    if (rc != SQLITE_DONE)
        setError(rc);
    finish();
    return false;
}

bool SqliteStatement::isNull(int column) const
{
    // Off a row, every column counts as NULL.
    return !m_onRow || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant SqliteStatement::value(int column) const
{
    if (!m_onRow || column < 0 || column >= sqlite3_column_count(m_stmt))
        return QVariant();
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_NULL:
        // A null QVariant of type QString, as QtSql reports SQL NULL.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        // Reached for SQLITE_TEXT.
        return QVariant(textAt(column));
    }
}

QString SqliteStatement::textAt(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // sqlite3_column_text is called before sqlite3_column_bytes so the byte count matches the
    // UTF-8 form already produced.
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

int SqliteStatement::intValue(int column) const
{
    if (m_onRow && sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER)
        return int(sqlite3_column_int64(m_stmt, column));
    return value(column).toInt();
}

qint64 SqliteStatement::int64Value(int column) const
{
    if (m_onRow && sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_stmt, column);
    return value(column).toLongLong();
}

double SqliteStatement::doubleValue(int column) const
{
    if (m_onRow) {
        const int type = sqlite3_column_type(m_stmt, column);
        // An integer column is converted to double here as well, without building a QVariant.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(m_stmt, column);
    }
    return value(column).toDouble();
}

QString SqliteStatement::textValue(int column) const
{
    if (m_onRow && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT)
        return textAt(column);
    return value(column).toString();
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString SqliteStatement::columnName(int column) const
{
    if (!m_stmt || column < 0 || column >= sqlite3_column_count(m_stmt))
        return QString();
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

SqliteStatement *SqliteStatementCache::get(const QString &sql, QString *error)
{
    // A cached statement that releaseAll let go of is returned as it is and prepared again on its
    // next bind or exec.
    if (const auto it = m_statements.constFind(sql); it != m_statements.cend())
        return it->get();
    auto q = std::make_shared<SqliteStatement>(m_db);
    // A statement that fails to prepare is not cached, so the next get with that text tries again.
    if (!q->prepare(sql)) {
        *error = DatabaseErrorText(q->lastError());
        return nullptr;
    }
    // The pointer stays valid until remove drops that text or the cache is destroyed.
    return m_statements.insert(sql, std::move(q))->get();
}
