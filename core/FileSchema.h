#pragma once
#include <QString>
#include <QStringList>

struct sqlite3;

// The tables and indexes of the two database files as the build makes them
// (schema/*.sql), and what the programs add to them later: the main
// program's upgrade at start (seven columns and T_TMP), the print program's
// three columns, its work table TEMP_負担金 with its two indexes, and the
// patient number index, unique or not. A file from outside (a backup to be
// restored) is taken only when it holds exactly that: a column with another
// type, default or constraint, a constraint of the table, an index of its
// own, a trigger or a view would change what the programs' saves do.
namespace FileSchema {

enum class File { Iryo, Yakuzai };

// The statements the print program runs at its start on IryoData.Mdb.
QStringList printProgramStatements();

struct Difference {
    enum class Kind { None, Trigger, View, Other };
    Kind kind = Kind::None;
    QString text;       // the first difference, in the system's words
    QString name;       // the trigger, view, table or index it is about
    bool none() const { return kind == Kind::None; }
};

// The first difference between the schema of the open database db and the
// system's own; none when there is none. A schema that cannot be read is a
// difference too.
Difference firstDifference(sqlite3 *db, File file);

} // namespace FileSchema
