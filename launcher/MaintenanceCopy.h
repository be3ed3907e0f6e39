#pragma once
// The copies the general menu's work writes beside their targets: each a
// temporary file made by SafeWrite, written and checked through its own
// descriptor, then renamed into place.
#include "launcher/MaintenanceConnection.h"

namespace Maintenance::Internal {

// Test hooks (Maintenance::Testing): called with the copy just made, the
// source about to be read, the restored copy not yet checked.
void afterCopyMade(const QString &copy);
void beforeSourceRead(const QString &source);
void afterRestoreCopy(const QString &copy);

// Lets go of a temporary copy that is not put in place: the copy itself
// (when its name still names it) and its working files.
void dropCopy(SafeWrite::NewFile &copy);

// Why making or putting a copy in place failed, naming target (the file
// the clerk knows) in the system's words.
QString placingFailure(const SafeWrite::Failure &f, const QString &target);

// A checked copy of the open database db at target, through a temporary
// file in target's folder; the old target stays until the rename. With
// replace false a file already at target is never replaced: the copy fails.
// notBeside: a live file whose folder target's must not be, looked at again
// just before the rename. A failure names target in the system's words.
Result writeCopy(Connection &db, const QString &target, Kind kind, const Progress &progress, bool replace = true,
                 const QString &notBeside = {});

// The page-for-page copy of source in fresh, made empty and held by the
// caller: the file checked and then put in place is this copy, whatever
// happens to source meanwhile, and nothing of source is left out of it
// unseen. False (with SQLite's code of the failure, the name of what is no
// plain file where that was the cause, and in failedAt the source or
// fresh's target, whichever failed) leaves no file.
bool copyPages(const QString &source, SafeWrite::NewFile &fresh, const Progress &progress, int *code,
               QString *notPlain, QString *failedAt);

// A name beside path that neither a file nor its working files have yet:
// path, the tag, the time.
QString freeNameBeside(const QString &path, const QString &tag);

// Keeps the live file and its working files under a new name beside it
// (keptAt; tagged "unreadable" or "kept"). The file itself stays where it is
// until the restored file takes its name; its working files leave it, so
// that none of them is ever read with the restored file.
bool keepAside(const QString &path, bool readable, QString *keptAt, QString *why);

} // namespace Maintenance::Internal
