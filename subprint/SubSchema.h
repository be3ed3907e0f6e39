#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The columns the print program's forms read beyond the main program's
// schema: T_月次診療.受給者番号 and 負担者番号 (text, 10) and
// T_医療機関マスター.病床数 (integer). Added at every start, after the
// main upgrade, since this program may be the first to open a file.

// The statements, in the order they run.
QStringList SubSchemaStatements();

// Adds what is missing in one write transaction. A column that exists is
// passed over ("duplicate column"); any other failure rolls every addition
// back and is returned (empty when all went well). Runs any number of
// times; once the columns exist it changes nothing.
QString AddSubColumns(const QSqlDatabase &db);

// The start step of the print program on the open main file: false after
// the message of a failed addition (the program then ends).
bool SubSchemaStep(const QSqlDatabase &db);
