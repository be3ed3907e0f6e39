#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Work of the general menu on the two database files: the check before the
// main program starts, compaction, backup and restore. The files are SQLite
// databases in WAL mode that other programs may have open. Only restore
// replaces a live file, and only while no program holds it: the restored
// file is written beside it and renamed over it, after the old file has
// been kept (a copy, or the file itself under a new name).
namespace Maintenance {

enum class Kind { Iryo, Yakuzai };

QString fileName(Kind kind);        // "IryoData.Mdb", "YakuzaiData.Mdb"
QString label(Kind kind);           // "医療データ", "薬剤データ"
QStringList markerTables(Kind kind);

// The database file of a folder field, by the folder rule of the main
// program (blanks only: the programs' own folder).
QString databasePath(const QString &folderText, Kind kind);

// Whether a database file may be used, by the main program's checks: a
// regular file, writable in a writable folder, that holds the tables of its
// kind, passes SQLite's quick check and is not held by maintenance. Nothing
// is created or changed (its journal mode left as it is), and no working
// file is left beside it.
struct FileCheck {
    enum class State {
        Good,
        Missing,
        Unusable,
        DiskFull,                   // the disk of its folder has no room for the working files
    };
    State state = State::Good;
    QString detail;                 // why an existing file is unusable; the folder when the disk is full
    bool ok() const { return state == State::Good; }
};
// forStart: the main program is started next; a file found sound gets a
// note of its state, so that the program need not read every page again.
FileCheck checkFile(const QString &path, Kind kind, bool forStart = false);

// Why restore kept the live file under a new name beside it (keptAt).
enum class KeptBecause {
    Unreadable,     // it could not be read as a database of its kind, or only its working files were there
    NotCopied,      // it could be read, but its copy (safetyCopyPath) could not be written
    WorkingFiles,   // it was copied, but working files were left beside it
};

struct Result {
    Result() = default;
    Result(bool ok, const QString &message, const QString &detail = {}, const QString &keptAt = {})
        : ok(ok), message(message), detail(detail), keptAt(keptAt)
    {
    }
    bool ok = false;
    QString message;                // the refusal or the failure, for a box
    QString detail;                 // the database's own reason, when there is one
    QString keptAt;                 // where restore kept the live file under a new name
    KeptBecause keptBecause = KeptBecause::Unreadable;  // why, when keptAt is set
    QString safetyCopy;             // where restore copied the readable live file
};

// Called now and then while a long step runs (the window keeps painting).
using Progress = std::function<void()>;

// The text of a file another program holds: with file given, one of
// another computer is told as such (core/DatabaseLock.h).
QString inUseMessage(Kind kind, const QString &file = {});

// Compacts the live file in place: refused while another program holds it;
// quick_check; a compacted copy into the work folder (checked, kept there
// under the file's own name); VACUUM; the WAL checkpointed and truncated.
// The work folder is compactionFolder(path, workFolder). A failure of the
// step in place says why in the system's words (a full disk with its
// folder).
Result compact(const QString &path, Kind kind, const QString &workFolder, const Progress &progress = {});

// The work folder of compaction: the programs' folder's "Temp".
QString workFolder();

// The folder compaction works in for the live file: workFolder, or its
// subfolder "Compact" when workFolder is the live file's own folder (named
// directly or through a link, either way); empty when both are. Nothing is
// created.
QString compactionFolder(const QString &live, const QString &workFolder);

// Whether a backup may be written to destination: refused, naming the
// file, when it is one of the installation's database files (liveFiles,
// compared after resolving links and "..") or a database in use (-wal/-shm
// beside it, or marked by a program); refused, naming the folder, in
// compaction's work folder (workFolder() or its "Compact"), where the next
// compaction would write over it.
Result checkBackUpDestination(const QString &destination, const QStringList &liveFiles);

// Writes a consistent copy of the live file source (its WAL included) to
// destination: into a temporary file of the target folder, checked, synced
// and renamed into place, so a failure keeps the old backup. liveFiles are
// the installation's database files (source among them), which are never a
// destination; nor is a folder. Allowed while other programs work on the
// file. The backup takes source's mode and group. A failure's detail gives
// the reason in the system's words and names the destination.
Result backUp(const QString &source, const QString &destination, Kind kind, const QStringList &liveFiles,
              const Progress &progress = {});

// Whether source may be restored over live: it is neither live, the other
// data file nor a file beside one of them (compared before it is opened);
// it opens, passes integrity_check and holds the system's own tables and
// indexes, with or without what the programs add to them, and nothing else
// (no trigger, view, other table, column, constraint or index): a refusal
// names the first difference. A source that nothing has open is read
// without leaving working files beside it.
Result checkRestoreSource(const QString &source, const QString &live, Kind kind);

// The live file as restore finds it.
enum class LiveState {
    Readable,       // opens, passes quick_check, has the tables of its kind
    Unreadable,     // there, but damaged, cut short, of another kind or no database
    Missing,
    InUse,          // another program holds it
};
LiveState liveState(const QString &live, Kind kind);

// Puts the content of source in place of live, whatever live's state, while
// no program holds it: what stopped restores left is removed; the source
// read once, page for page, into the restored file beside live (with live's
// mode and group), and that copy checked as checkRestoreSource checks; a readable live
// file copied (its log folded in) to safetyCopy, or to a new
// safetyCopyPath when that name is empty or taken, never over a file there
// (result's safetyCopy); one that cannot be read or copied kept under a new
// name beside it (keptAt, keptBecause), as are working files left beside
// it, so that none is ever read with the restored file; then the restored
// file renamed over live. An end at any moment leaves the old file or the
// restored one. Safety copies are never deleted.
Result restore(const QString &source, const QString &live, Kind kind, const Progress &progress = {},
               const QString &safetyCopy = {});

// A name for the copy of a readable live file that restore keeps, beside
// the file it names: the file's name, ".bak-" and the date and time, and a
// number when that is taken.
QString safetyCopyPath(const QString &live);

namespace Testing {
// Called by restore with the restored file's copy, made and not yet checked.
void setAfterRestoreCopy(std::function<void(const QString &copy)> hook);
// Called by the restore's check and by restore with the source, after its
// name was checked and just before it is opened to be read.
void setBeforeSourceRead(std::function<void(const QString &source)> hook);
// Called by backup, restore, the safety copy and compaction with each
// temporary copy just made under its own name, before anything is written
// into it.
void setAfterCopyMade(std::function<void(const QString &copy)> hook);
} // namespace Testing

} // namespace Maintenance
