#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Items of the points/drug master that stored treatment rows use
// (T_月次診療明細 of IryoData, rows that are not set examination lines).
// A day page leaves out a row whose item is missing from the master and
// drops it from the file at the page's next save, so a change that takes
// such items out of the master says so before it is made.
struct TMasterUsage {
    struct Item {
        qint64 Id = 0;
        QString Name;  // 薬剤名 as the master holds it now
    };
    struct Patient {
        qint64 Id = 0;
        QString Name;  // 氏名; empty for a number no longer registered
    };

    QList<Item> Items;         // the items in use that would go, by ID
    int PatientMonths = 0;     // patient-months whose rows use them
    QList<Patient> Patients;   // the patients of those months, by number

    bool IsEmpty() const { return Items.isEmpty(); }

    // The master's items that a replace by a file holding only keptIds
    // would take out and rows use.
    static std::optional<TMasterUsage> DroppedByReplace(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai,
                                                        const QList<qint64> &keptIds, QString *error = nullptr);
    // Of the items to delete, those rows use.
    static std::optional<TMasterUsage> DroppedByDelete(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai,
                                                       const QList<qint64> &ids, QString *error = nullptr);
};
