/*
 * Adds the print program's extra columns when it starts. AddSubColumns runs each statement from
 * SubSchemaStatements inside one write transaction and passes over only a duplicate-column
 * failure. SubSchemaStep turns any other returned error text into an error message.
 */
#include "subprint/SubSchema.h"
#include "core/DatabaseError.h"
#include "core/DataBase1.h"
#include "core/FileSchema.h"
#include "core/Messages.h"
#include "core/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList SubSchemaStatements()
{
    return FileSchema::printProgramStatements();
}

QString AddSubColumns(const QSqlDatabase &db)
{
    TWriteTransaction t(db);
    if (!t.isOpen())
        return t.lastError();
    bool added = false;
    for (const QString &sql : SubSchemaStatements()) {
        QSqlQuery q(db);
        if (q.exec(sql)) {
            added = true;
            continue;
        }
        const QSqlError error = q.lastError();
        // A column that already exists fails only with SQLite's duplicate-column text, so the loop
        // moves on to the next statement.
        if (error.databaseText().contains(QLatin1String("duplicate column name")))
            continue;
        return DatabaseErrorText(error) + QLatin1Char('\n') + sql;   // rolled back with t
    }
    // Commits only when some statement added a column; when every column was already there, the
    // transaction is left uncommitted.
    if (added && !t.commit())
        return t.lastError();
    return QString();
}

bool SubSchemaStep(const QSqlDatabase &db)
{
    const QString failed = AddSubColumns(db);
    if (failed.isEmpty())
        return true;
    Messages::show(Messages::Icon::Error, TDM1::UpgradeFailedMessage(db, failed));
    return false;
}
