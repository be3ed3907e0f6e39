#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reads of a database file's own bytes (its head, its pages into the
// system's cache) in a program that may have the file open through SQLite.
//
// SQLite marks its use of a file with POSIX record locks, and the system
// drops every such lock a process holds on a file as soon as the process
// closes any descriptor of that file. A read through a descriptor of our
// own, closed afterwards, would so take away the program's mark: another
// program closing the file would then take it for unused, fold its log in
// and delete it under this one, whose later writes go to the deleted log
// and are lost to everybody else. The descriptors opened here therefore
// stay open, one per file, for the life of the program (a file that has
// been deleted meanwhile lets its descriptor go), or until the program has
// closed its last connection to the file (ReleaseExcept). Only a plain
// file is read: a pipe or a device under the name is refused at once.
namespace DatabaseFileRead {

// Up to bytes from the start of the file; nothing when it cannot be opened
// or read (error, when given, says why).
std::optional<QByteArray> Head(const QString &path, qint64 bytes, QString *error = nullptr);

// Reads the whole file once, front to back; false when it cannot be
// opened.
bool Through(const QString &path);

// Lets go of the descriptors of every file but those still open through
// SQLite in this program (openFiles, by any path to them).
void ReleaseExcept(const QStringList &openFiles);

} // namespace DatabaseFileRead
