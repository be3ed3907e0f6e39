#pragma once
#include "launcher/Maintenance.h"

#include <QString>

// What the general menu does behind its buttons, without its window: the
// folders of IRYO.INI, the check of a database file with its message, the
// start of the main program and of the converters. Boxes go through
// Messages; the window only switches tabs and closes.
namespace GeneralMenu {

// The folder field's text from IRYO.INI (the programs' own folder when
// the value is missing).
QString readFolder(Maintenance::Kind kind);

// The database file of a folder field, by the main program's own rule.
QString databaseFile(const QString &folderText, Maintenance::Kind kind);

// True when the file of the folder exists and can be used; otherwise shows
// why (a full disk as such, never as a folder to set) and returns false.
// forStart: as Maintenance::checkFile.
bool checkDatabase(const QString &folderText, Maintenance::Kind kind, bool forStart = false);

// The check before a compaction: checkDatabase, followed by the words that
// the file could not be reached, but after a full disk by its own message
// only. True when the file may be compacted.
bool checkBeforeCompaction(const QString &folderText, Maintenance::Kind kind);

// Writes a value of IRYO.INI; shows a message and returns false when the
// file cannot be written.
bool writeIni(const QString &key, const QString &value);

enum class StartOutcome {
    Started,         // the main program runs: the menu ends
    ShowPathTab,     // a database is missing or unusable
    Stay,            // the start failed or IRYO.INI could not be written
};

// Checks both files, writes their folders and starts the main program,
// which then need not read the files' pages again (core/StartCheckNote.h).
StartOutcome startSystem(const QString &iryoFolder, const QString &yakuzaiFolder);

// Checks the file, hands its folder to the converter of that data and
// starts it; true when it runs.
bool startConverter(const QString &folderText, Maintenance::Kind kind);

// At the menu's start: removes what stopped backups, restores and
// compactions left beside both database files, in the folders last backed
// up to and in compaction's work folder.
void removeStaleTemporaries(const QString &iryoFolder, const QString &yakuzaiFolder);

// The work folder compaction is given: the programs' folder's "Temp"
// (Maintenance::compactionFolder chooses another one when it is a data
// folder).
QString compactionWorkFolder();

// The folder of a chosen file as the folder fields show it: without a
// trailing separator, except the root.
QString folderOfFile(const QString &file);

// IRYO.INI key of the folder last used to back up or restore the file, and
// the folder a dialog starts in.
QString backUpKey(Maintenance::Kind kind);
QString backUpFolder(Maintenance::Kind kind);

// The question before a backup, and its caption.
QString backUpQuestion(const QString &source, const QString &destination);
QString backUpCaption(Maintenance::Kind kind);
// The question before a restore (what becomes of the live file in its
// state: a readable one is copied to safetyCopy), and its caption.
QString restoreQuestion(const QString &source, const QString &live, Maintenance::LiveState state,
                        const QString &safetyCopy);
QString restoreCaption(Maintenance::Kind kind);
// The status line after a restore (naming the safety copy), and the
// message that says where and why the live file was kept under a new name
// (empty when it was not).
QString restoreStatus(const Maintenance::Result &result);
QString keptAsideMessage(Maintenance::Kind kind, const Maintenance::Result &result);

} // namespace GeneralMenu
