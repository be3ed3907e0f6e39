/*
 * Reads, writes, deletes and prints the records of any registration table through the rules of its
 * TRegTable. Load turns query rows into grid cells with CellsOf. Save checks the fields with
 * Check, then opens one write transaction in which CheckStored and InUse run before the INSERT or
 * UPDATE. AskDelete and Delete both consult InUse, the second again inside its transaction.
 * PrintLines takes the PrintSql rows or the loaded grid rows and numbers them through PrintCells;
 * a record is always found by the key that RowKey reads from its grid row.
 */
#include "masters/Registration.h"
#include "core/DatabaseError.h"

#include "core/DataBase1.h"
#include "core/NumberText.h"
#include "core/WriteTransaction.h"
#include "masters/MasterList.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QSqlDatabase TRegTable::Db() const
{
    // Every read and write of a table goes to the database this picks by the Yakuzai flag.
    return Yakuzai ? TDM1::DBYakuzai() : TDM1::DBIryo();
}

TRegOutcome TRegTable::CheckStored(const QSqlDatabase &, const QVariantList &, std::optional<qint64>) const
{
    // By default there is no check against other records, so the save goes on.
    return {};
}

QString TRegTable::InUse(const QSqlDatabase &, const QStringList &, const QVariantList *) const
{
    // By default no record is in use, so deleting and renumbering are allowed.
    return QString();
}

std::optional<qint64> RowKey(const TRegTable &table, const QStringList &cells)
{
    // A row without the key cell has no key.
    if (table.KeyCol >= cells.size())
        return std::nullopt;
    const std::optional<qint64> key = StrictInteger(cells.at(table.KeyCol).trimmed());
    // Zero, negative or non-integer text means no record; Load never lists keys below 1 either.
    if (!key || *key <= 0)
        return std::nullopt;
    return key;
}

namespace TRegistration {

namespace {

TRegOutcome failed(const QString &error)
{
    TRegOutcome o;
    o.kind = TRegOutcome::Kind::Failed;
    o.Error = error;
    return o;
}

} // namespace

bool Load(const TRegTable &table, QList<QStringList> &rows, QString *error)
{
    rows.clear();
    QSqlQuery q(table.Db());
    q.setForwardOnly(true);
    if (!q.exec(table.LoadSql())) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    const int n = int(table.StoredColumns.size());
    while (q.next()) {
        QVariantList stored;
        for (int i = 0; i < n; ++i)
            stored << q.value(i);
        // With UserKey the key is the first stored column; otherwise it is the extra column
        // LoadSql selects after StoredColumns, at index n.
        const std::optional<qint64> key = StrictInteger(table.UserKey ? stored.value(0) : q.value(n));
        if (!key || *key <= 0)
            continue; // a record that cannot be found again is not listed
        if (const std::optional<QStringList> cells = table.CellsOf(stored, *key))
            rows << *cells;
    }
    // A failure while stepping discards the rows read so far, so the caller never gets a partial
    // list.
    if (!RowsEnded(q, error)) {
        rows.clear();
        return false;
    }
    return true;
}

TRegOutcome Save(const TRegTable &table, const QStringList &oldCells, const QStringList &texts)
{
    QVariantList stored;
    // The field checks come first and need no database; a refusal returns before any transaction
    // opens.
    TRegOutcome o = table.Check(texts, stored);
    if (!o.ok())
        return o;
    const bool add = oldCells.isEmpty();
    std::optional<qint64> editKey;
    if (!add) {
        // An edit needs the old row's key; without it the record counts as not found.
        editKey = RowKey(table, oldCells);
        if (!editKey)
            return failed(QStringLiteral("編集するデータが見つかりませんでした。"));
    }

    const QSqlDatabase db = table.Db();
    TWriteTransaction tr(db);
    if (!tr.isOpen())
        return failed(tr.lastError());
    // The checks against other records and the in-use check run inside the transaction, so they
    // see the state the write will change.
    o = table.CheckStored(db, stored, editKey);
    if (!o.ok())
        return o;
    if (!add) {
        // An edit passes the new values, so a table can allow an edit that keeps a number in use.
        const QString inUse = table.InUse(db, oldCells, &stored);
        if (!inUse.isEmpty())
            return TRegOutcome::refused(0, StepResult::refused(inUse, Messages::Icon::Warning));
    }

    QSqlQuery q(db);
    qint64 key = 0;
    QStringList columns = table.StoredColumns;
    QVariantList values = stored;
    if (add) {
        if (table.UserKey) {
            key = stored.value(0).toLongLong();
        } else {
            // A generated key is the largest integer key plus 1: with keys 3 and 7 the new record
            // gets 8, while an empty table yields NULL, read as 0, which gives 1.
            if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE typeof(%1) = 'integer'")
                            .arg(table.KeyColumn, table.Table)))
                return failed(DatabaseErrorText(q.lastError()));
            key = (q.next() ? q.value(0).toLongLong() : 0) + 1;
            columns << table.KeyColumn;
            values << key;
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.Table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    } else {
        // An update may change a user key; the key returned is then the new number, while the
        // WHERE, bound last, still finds the record by its old key.
        key = table.UserKey ? stored.value(0).toLongLong() : *editKey;
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(table.Table, sets.join(QStringLiteral(", ")), table.KeyColumn));
        values << *editKey;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return failed(DatabaseErrorText(q.lastError()));
    // Zero rows updated means no record had the old key.
    if (!add && q.numRowsAffected() < 1)
        return failed(QStringLiteral("編集するデータが見つかりませんでした。"));
    if (!tr.commit())
        return failed(tr.lastError());

    o = TRegOutcome();
    o.Key = key;
    // The saved record as the grid shows it, or an empty list when CellsOf skips it.
    o.Cells = table.CellsOf(stored, key).value_or(QStringList());
    return o;
}

StepResult AskDelete(const TRegTable &table, const QStringList &cells)
{
    // A row with no record needs no question and is done at once.
    if (!RowKey(table, cells))
        return StepResult::done();
    const QString inUse = table.InUse(table.Db(), cells, nullptr);
    if (!inUse.isEmpty())
        return StepResult::refused(inUse, Messages::Icon::Warning);
    return StepResult::confirm(table.DeleteQuestion(cells), table.DeleteDefaultNo);
}

bool Delete(const TRegTable &table, const QStringList &cells, QString *error)
{
    const std::optional<qint64> key = RowKey(table, cells);
    // No key means there is nothing to delete, which counts as success.
    if (!key)
        return true;
    const QSqlDatabase db = table.Db();
    TWriteTransaction tr(db);
    QString why;
    // why takes the first reason: the transaction not opening, the record in use, the DELETE
    // failing or the commit failing; it stays empty only when the record was deleted.
    if (!tr.isOpen()) {
        why = tr.lastError();
    } else if (why = table.InUse(db, cells, nullptr); why.isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.Table, table.KeyColumn));
        q.addBindValue(*key);
        if (!q.exec())
            why = DatabaseErrorText(q.lastError());
        else if (!tr.commit())
            why = tr.lastError();
    }
    if (error)
        *error = why;
    return why.isEmpty();
}

bool PrintLines(const TRegTable &table, QList<QStringList> &lines, QString *error)
{
    lines.clear();
    QList<QStringList> rows;
    if (const QString sql = table.PrintSql(); !sql.isEmpty()) {
        QSqlQuery q(table.Db());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            if (error)
                *error = DatabaseErrorText(q.lastError());
            return false;
        }
        // Each column of the print query is one cell, its value turned to text.
        const int n = q.record().count();
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < n; ++c)
                cells << ValueText(q.value(c));
            rows << cells;
        }
        if (!RowsEnded(q, error))
            return false;
    } else if (!Load(table, rows, error)) {
        return false;
    }
    // lineNo counts from 1 with the lines already made: the first record gets 1, the tenth gets
    // 10.
    for (const QStringList &cells : rows)
        lines << table.PrintCells(cells, int(lines.size()) + 1);
    return true;
}

QString PrintDateText(int today)
{
    // today is yyyymmdd: 20240510 gives 2024, 5 and 10, which %4d and %2d pad to "2024年 5月10日".
    return QStringLiteral("印刷日：") + QString::asprintf("%4d年%2d月%2d日", today / 10000, today / 100 % 100, today % 100);
}

} // namespace TRegistration
