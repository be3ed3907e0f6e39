#pragma once
#include <QByteArray>
#include <QString>

// The general menu checks the database files before it starts the main
// program, and the program checks them again at its start: every page
// would be read twice. The menu leaves a note of each file as it found it
// sound; the program started next passes over reading the pages while the
// file is still exactly as noted: the same file, size and times, the same
// head and the same log beside it. A note serves one start, within a short
// while. The notes lie in a folder of the user's settings that only the
// user may write (made 0700), each readable and writable by the user alone
// (0600); a note the user does not own, or that others may write, is
// passed over: the program checks the file as if there were none.
namespace StartCheckNote {

// What tells the file's content as it is now; empty when the file cannot
// be looked at.
QByteArray stateOf(const QString &databaseFile);

// Leaves the note that the file was found sound in this state.
void leave(const QString &databaseFile, const QByteArray &state);

// Takes the note of the file away; true when it was left for this state a
// short while ago.
bool take(const QString &databaseFile, const QByteArray &state);

// Removes the note of the file, if any (the program was not started).
void drop(const QString &databaseFile);

// Where the note of a file lies, and the folder of the notes.
QString notePath(const QString &databaseFile);
QString noteFolder();

} // namespace StartCheckNote
