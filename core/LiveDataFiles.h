#pragma once
#include <QString>
#include <QStringList>

// The data files in use, and the one check every place applies to a file
// a clerk names (a CSV to write or read, a restore's source): neither
// database file nor a file the programs or SQLite keep beside one (-wal,
// -shm, -journal, -lock, -edit) is ever written as, or read as, such a
// file. The check compares the files' identity on disk (stat), never by
// opening them: a close of a descriptor of our own would take SQLite's
// marks of use from a database this program has open.
namespace LiveDataFiles {

// The file a path names, its links and ".." resolved; a file that is not
// there by its folder's real path and its name.
QString resolvedPath(const QString &path);

// Whether two paths name one file: the same file on disk (hard links too),
// or for a file not there yet the same place. Nothing is opened.
bool sameFile(const QString &a, const QString &b);

// The installation's database files: those this program has open and
// those IRYO.INI names (the programs' own folder when it names none).
QStringList known();

// Whether path names one of files or a file beside one of them, the same
// file on disk by any name (links, hard links, ".."), or for a file not
// there yet the same place.
bool isLive(const QString &path, const QStringList &files);

enum class Use {
    Export,         // a file to be written
    Import,         // a file to be read
    RestoreSource,  // a backup to be restored
};

// The refusal to show when path is a live file for that use, naming it;
// empty when it is not.
QString refusal(const QString &path, Use use, const QStringList &files = known());

} // namespace LiveDataFiles
