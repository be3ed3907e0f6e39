#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The two database connections of the program, open from start-up to the
// end: "Orvane" on IryoData.Mdb and "Yakuzai" on YakuzaiData.Mdb. Every
// query reaches a file by these names; several-row writes open their
// transaction on DBIryo() or DBYakuzai().
class TDM1 {
public:
    static constexpr const char *IryoName = "Orvane";
    static constexpr const char *YakuzaiName = "Yakuzai";

    // Reads the folders, opens both files and upgrades the schema. When a
    // file cannot be used, shows one message saying why and returns false:
    // the program then ends. Never creates or changes a file it refuses.
    bool DM1Create();

    // Runs the schema upgrade on the main file in one transaction.
    // Statements whose column or table exists already are passed over; any
    // other failure rolls the upgrade back and is shown. Returns the
    // message shown (at most one).
    QStringList UpdateTables();
    // The message of a failed upgrade of db: the file and what failed.
    static QString UpgradeFailedMessage(const QSqlDatabase &db, const QString &failed);

    // Makes the index on T_患者.患者ID unique in a file that was shipped
    // with a plain one, when no number is taken twice; otherwise leaves
    // the file as it is. Part of UpdateTables. True when the index is
    // unique (or the file has none of that name).
    static bool UniquePatientNumbers(const QSqlDatabase &db);

    // Closes both connections.
    void Close();

    static QSqlDatabase DBIryo();
    static QSqlDatabase DBYakuzai();

    // The folder rule for IryoPath and YakuzaiPath: empty or blanks give the
    // program's own folder; otherwise the value with a trailing separator.
    static QString DataFolder(const QString &iniValue);

    // Why a data file cannot be used.
    enum class OpenFault {
        None,
        Missing,          // no such file (or a folder of that name)
        NotAFile,         // something other than a plain file or a folder under its name (a pipe, a device)
        NotOurs,          // not a database, or one without this system's tables
        Damaged,          // a database file cut short or broken, or failing SQLite's quick check
        InUse,            // locked by another program past the wait
        ReadOnly,         // the file is marked read-only
        FolderReadOnly,   // its folder cannot take the working files
        WorkingFileDenied,   // a file beside it cannot be opened: its in-use mark, or a log,
                             // shared memory or journal that is no plain file (detail: that file)
        DiskFull,         // the disk of its folder has no room for the working files
        CannotOpen,       // any other failure, with the reason
    };
    struct OpenResult {
        OpenFault fault = OpenFault::None;
        QString detail;   // the database's own reason, where there is one
        bool ok() const { return fault == OpenFault::None; }
    };

    // Opens one file as the named connection for reading and writing. The
    // file must exist, hold every table of requiredTables and pass SQLite's
    // quick check (passed over when the general menu has just checked the
    // file as it still is, core/StartCheckNote.h). A file that
    // is refused is left as it was: the checks that need no database run
    // first, and the connection is closed again before returning. Once the
    // file has passed its checks, the connection marks it in use
    // (core/DatabaseLock.h) until it is closed; a file that the general
    // menu has to itself, or that a restore replaced while it was being
    // checked, is refused as in use.
    static OpenResult OpenDatabase(const QString &connection, const QString &file, const QStringList &requiredTables);

    // The same checks without opening the file for work: the connection is
    // closed again, nothing is marked or changed, and no working file is
    // left beside it. A file that the general menu has to itself is refused
    // as in use. noteForStart: the general menu is about to start the main
    // program; a file found sound gets a note of its state for that start.
    static OpenResult CheckDatabase(const QString &file, const QStringList &requiredTables, bool noteForStart = false);

    // The message of a refused file; dataName is "Orvaneデータ" or
    // "点数マスタデータ".
    static QString OpenFaultMessage(const QString &dataName, const QString &file, const OpenResult &result);
    // Its first words: what is wrong with the file.
    static QString OpenFaultReason(const QString &dataName, const OpenResult &result);
    // Closes one connection opened by OpenDatabase and lets go of its file.
    static void CloseDatabase(const QString &connection);

    // The tables each file must hold.
    static QStringList IryoTables();
    static QStringList YakuzaiTables();

    // The upgrade statements, in the order they run.
    static QStringList UpgradeStatements();

private:
    static OpenResult openDatabase(const QString &connection, const QString &file, const QStringList &requiredTables,
                                   bool checkOnly, bool readPages);
};

// The program's one instance; set while it exists.
extern TDM1 *DM1;
