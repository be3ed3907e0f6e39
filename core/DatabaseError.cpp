/*
 * Turns a failed SQLite statement into the program's message, and tells whether a loop over rows
 * stopped at their end or on an error. DatabaseErrorText picks the first line by the result code
 * and adds the driver's text; both RowsEnded overloads hand their statement's last error to ended,
 * which reports through that same text.
 */
#include "core/DatabaseError.h"
#include "core/SqliteStatement.h"

#include <QSqlQuery>

#include <sqlite3.h>

QString DatabaseErrorText(const QSqlError &error)
{
    QString what;
    // The low byte is the primary code: an extended code such as 266 (a read error) gives 10,
    // SQLITE_IOERR.
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("他のプログラムがデータを書き込み中です．しばらくしてからやり直してください．");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("ディスクの空き容量が足りません．");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        what = QStringLiteral("データベースのファイルが壊れています．");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        what = QStringLiteral("データベースのファイルに書き込めません．");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("ディスクの読み書きに失敗しました．");
        break;
    case SQLITE_CANTOPEN:
        what = QStringLiteral("データベースのファイルを開けませんでした．");
        break;
    default:
        what = QStringLiteral("データベースの処理に失敗しました．");
        break;
    }
    const QString detail = error.text().trimmed();
    // A blank driver text leaves a one-line message.
    return detail.isEmpty() ? what : what + QLatin1Char('\n') + detail;
}

namespace {

bool ended(const QSqlError &e, QString *error)
{
    // No recorded error means the rows really ended; *error is then left untouched.
    if (!e.isValid())
        return true;
    if (error)
        *error = DatabaseErrorText(e);
    return false;
}

} // namespace

bool RowsEnded(const QSqlQuery &q, QString *error)
{
    return ended(q.lastError(), error);
}

bool RowsEnded(const SqliteStatement &q, QString *error)
{
    return ended(q.lastError(), error);
}
