#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// Work of the general menu on the two database files: the check before the
// main program starts, compaction, backup and restore. The files are SQLite
// databases in WAL mode that other programs may have open; nothing here
// deletes, renames or copies over a live file or its -wal/-shm files.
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
    enum class State { Good, Missing, Unusable };
    State state = State::Good;
    QString detail;                 // why an existing file is unusable
    bool ok() const { return state == State::Good; }
};
FileCheck checkFile(const QString &path, Kind kind);

struct Result {
    bool ok = false;
    QString message;                // the refusal or the failure, for a box
    QString detail;                 // the database's own reason, when there is one
};

// Called now and then while a long step runs (the window keeps painting).
using Progress = std::function<void()>;

// The text of a file another program holds.
QString inUseMessage(Kind kind);

// Compacts the live file in place: refused while another program holds it;
// quick_check; a compacted copy into workFolder (checked); VACUUM; the WAL
// checkpointed and truncated.
Result compact(const QString &path, Kind kind, const QString &workFolder, const Progress &progress = {});

// Writes a consistent copy of the live file (its WAL included) to
// destination: into a temporary file of the target folder, checked, synced
// and renamed into place, so a failure keeps the old backup. Refuses a
// destination that is the live file or a database in use (-wal/-shm beside
// it). Allowed while other programs work on the file.
Result backUp(const QString &source, const QString &destination, Kind kind, const Progress &progress = {});

// Whether source may be restored over live: it opens, passes quick_check,
// holds the tables of its kind and is not the live file.
Result checkRestoreSource(const QString &source, const QString &live, Kind kind);

// Replaces the content of live by that of source in one transaction (all or
// nothing), after the source checks and a safety copy of live beside it
// (safetyCopyPath). Refused while another program holds live.
Result restore(const QString &source, const QString &live, Kind kind, const Progress &progress = {});

// Where restore keeps the copy of the file it replaces.
QString safetyCopyPath(const QString &live);

} // namespace Maintenance
