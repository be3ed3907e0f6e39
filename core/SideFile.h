#pragma once
#include <QString>

// The files the programs keep beside a database file (its in-use mark and
// its patient holds). Several users share them: a new one gets the
// database file's mode, as SQLite gives its own -wal and -shm, whatever
// the umask of the user who happened to make it first.
namespace SideFile {

// The side file of a database file: its real path (symbolic links
// resolved, so that every way to the file meets the same side files) with
// the suffix added.
QString pathOf(const QString &databaseFile, const QString &suffix);

// Opens the side file, making it when it is not there yet. readOnly: the
// caller only needs a read lock. A file made here is given the database
// file's mode (and, when made by root, its owner); one already there keeps
// its own. A link, a pipe or anything but a plain file under the name is
// refused (core/SafeOpen.h). Returns the descriptor, or -1 with errno set.
int open(const QString &databaseFile, const QString &sideFile, bool readOnly);

// Why a side file could not be opened, in the clinic's words: the file and
// what to look at (the folder's and the file's permissions).
QString cannotOpenText(const QString &sideFile);
// Its last line: what to look at (something other than a file under the
// name, or else the permissions).
QString hintFor(const QString &sideFile);
QString permissionHint();

} // namespace SideFile
