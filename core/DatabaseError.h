#pragma once
#include <QSqlError>
#include <QString>

class QSqlQuery;
class SqliteStatement;

// A failed statement in the system's words: what happened (another program
// is writing, the disk is full, the file is damaged, ...) on the first line
// and the database's own text on the second.
QString DatabaseErrorText(const QSqlError &error);

// A loop over rows stops both at their end and on an error (a damaged page,
// a disk that fails to read): asked when the loop stops, true when the rows
// ended. Else what was read is not the whole and must not be used: false,
// with the reason as DatabaseErrorText gives it in *error. A statement that
// failed to run counts as stopped on an error too.
bool RowsEnded(const QSqlQuery &q, QString *error = nullptr);
bool RowsEnded(const SqliteStatement &q, QString *error = nullptr);
