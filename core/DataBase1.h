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

    // Reads the folders, opens both files and upgrades the schema. On a
    // missing or foreign file shows the message and returns false: the
    // program then ends. Never creates a file.
    bool DM1Create();

    // Runs the schema upgrade on the main file. Statements whose column or
    // table exists already are passed over; any other failure is shown.
    // Returns the failures that were shown.
    QStringList UpdateTables();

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

    // Opens one file as the named connection: it must exist and be a
    // database holding markerTable. Empty on success, else why not.
    static QString OpenDatabase(const QString &connection, const QString &file, const QString &markerTable);

    // The upgrade statements, in the order they run.
    static QStringList UpgradeStatements();
};

// The program's one instance; set while it exists.
extern TDM1 *DM1;
