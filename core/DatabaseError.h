#pragma once
#include <QSqlError>
#include <QString>

// A failed statement in the system's words: what happened (another program
// is writing, the disk is full, the file is damaged, ...) on the first line
// and the database's own text on the second.
QString DatabaseErrorText(const QSqlError &error);
