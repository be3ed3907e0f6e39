/*
 * Reads, compares and writes rows of T_月次診療 so that each writer changes only the columns it gives,
 * and only while the row still stands as it was read. Save opens a write transaction, runs Compare
 * (patientExists, then Read of the seen columns compared by SameValue), then Write. Write and
 * WriteNumbers keep their prepared UPDATE or INSERT statements in m_writes and m_numberWrites, and
 * add "flag=0" for the issued flags of sheets printing a changed column. MarkIssued sets the flags
 * of printed sheets whose state still holds and lists the others. Errors go to m_lastError through
 * fail, which returns false.
 */
#include "daily/GetujiWriter.h"

#include "core/DatabaseError.h"
#include "core/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString Table = QStringLiteral("T_月次診療");

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

} // namespace

QString ChangedElsewhereMessage(bool byThisProgram)
{
    return (byThisProgram ? QStringLiteral("表示中のデータはこのプログラムの別の画面で変更されました．\n")
                          : QStringLiteral("表示中のデータは他のプログラムで変更されました．\n"))
           + QStringLiteral("この変更は保存せずに，データを読み直します．");
}

QString PatientGoneMessage()
{
    return QStringLiteral("この患者は他のプログラムで削除されたか，患者番号が変更されました．\n"
                          "何も保存せずに表示を閉じます．");
}

// Each patient goes on a line of its own: number, a full-width space, then name.
QString ChangedDuringPrintMessage(const QList<TGetujiChangedPatient> &changed)
{
    if (changed.isEmpty())
        return QString();
    QString text = QStringLiteral("印刷中に変更された患者は発行済みにしませんでした：");
    for (const TGetujiChangedPatient &p : changed)
        text += QLatin1Char('\n') + QString::number(p.PatientID) + QStringLiteral("　") + p.Name;
    return text;
}

TGetujiWriter::TGetujiWriter(const QSqlDatabase &db) : m_db(db), m_statements(db) {}

TGetujiWriter::~TGetujiWriter() = default;

// Returns false so a caller can write "return fail(...)"; statement() calls it only to record the
// error.
bool TGetujiWriter::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

bool TGetujiWriter::SameValue(const QVariant &a, const QVariant &b)
{
    // NULL, an empty text and blanks are one value: no figure (0) and no
    // text. Only a number column holds a figure, so a blank text beside a
    // figure is a number column's blank: 0.
    const auto empty = [](const QVariant &v) {
        return v.isNull() || (isText(v) ? v.toString().trimmed().isEmpty() : v.toDouble() == 0);
    };
    // Once one side is NULL, both must be empty: NULL beside 5 is not the same.
    if (a.isNull() || b.isNull())
        return empty(a) && empty(b);
    if (isText(a) && isText(b))
        return a.toString().trimmed() == b.toString().trimmed();
    if (isText(a) || isText(b)) {
        // A figure stored as text is still the same figure.
        const QVariant &text = isText(a) ? a : b;
        const QVariant &number = isText(a) ? b : a;
        const QString t = text.toString().trimmed();
        if (t.isEmpty())
            return number.toDouble() == 0;
        bool ok = false;
        const double x = t.toDouble(&ok);
        return ok && x == number.toDouble();
    }
    // Two figures compare as doubles, so an int 3 and a double 3.0 are the same.
    return a.toDouble() == b.toDouble();
}

// Prepared once per SQL text in m_statements; on failure the error is stored and callers return
// false.
SqliteStatement *TGetujiWriter::statement(const QString &sql)
{
    QString error;
    SqliteStatement *q = m_statements.get(sql, &error);
    if (!q)
        fail(error);
    return q;
}

// seen is reset first, so after a failure it holds nothing. Column names are put into the SQL text
// as given.
bool TGetujiWriter::Read(int patientID, int yearMonth, const QStringList &columns, TGetujiSeen *seen)
{
    *seen = TGetujiSeen{};
    m_lastError.clear();
    // With no columns, 患者ID is selected only to learn whether the row exists.
    const QString list = columns.isEmpty() ? QStringLiteral("患者ID") : columns.join(QLatin1Char(','));
    SqliteStatement *q = statement(QStringLiteral("SELECT %1 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?").arg(list));
    if (!q)
        return false;
    q->addBindValue(patientID);
    q->addBindValue(yearMonth);
    if (!q->exec())
        return fail(DatabaseErrorText(q->lastError()));
    // A false next() means either no row or a failed step; the error is taken right here, before
    // finish(), and counts only when no row came back.
    const bool found = q->next();
    const QSqlError error = q->lastError();
    if (found) {
        seen->Exists = true;
        for (int c = 0; c < columns.size(); ++c)
            seen->Values.insert(columns[c], q->value(c));
    }
    q->finish();
    if (!found && error.isValid()) {
        *seen = TGetujiSeen{};
        return fail(DatabaseErrorText(error));
    }
    // Without a row every asked column still gets a NULL entry, so Values holds the same keys
    // either way.
    if (!found)
        for (const QString &c : columns)
            seen->Values.insert(c, QVariant());
    return true;
}

// True means the query ran; *exists then says whether the patient is registered. A failed step is
// never taken as "absent".
bool TGetujiWriter::patientExists(int patientID, bool *exists)
{
    SqliteStatement *q = statement(QStringLiteral("SELECT 1 FROM T_患者 WHERE 患者ID=?"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    if (!q->exec())
        return fail(DatabaseErrorText(q->lastError()));
    *exists = q->next();
    const QSqlError error = q->lastError();
    q->finish();
    if (!*exists && error.isValid())
        return fail(DatabaseErrorText(error));
    return true;
}

// The patient is checked first, so a deleted or renumbered patient gives PatientGone rather than
// Changed. Only the columns of seen are read again.
TGetujiWriter::Outcome TGetujiWriter::Compare(int patientID, int yearMonth, const TGetujiSeen &seen)
{
    bool exists = false;
    if (!patientExists(patientID, &exists))
        return Outcome::Failed;
    if (!exists)
        return Outcome::PatientGone;
    TGetujiSeen stored;
    if (!Read(patientID, yearMonth, seen.Values.keys(), &stored))
        return Outcome::Failed;
    // A row made or deleted since the read is a change, whatever the values.
    if (stored.Exists != seen.Exists)
        return Outcome::Changed;
    for (auto it = seen.Values.cbegin(); it != seen.Values.cend(); ++it)
        if (!SameValue(stored.Values.value(it.key()), it.value()))
            return Outcome::Changed;
    return Outcome::Unchanged;
}

bool TGetujiWriter::Write(int patientID, int yearMonth, bool exists, const QMap<QString, QVariant> &columns,
                          const TGetujiSeen *stored)
{
    m_lastError.clear();
    // No columns: nothing runs, and no flag is cleared.
    if (columns.isEmpty())
        return true;
    // A printed column that changes clears the issued flags of the sheets
    // that print it, for every writer alike: those the columns do not set
    // themselves are written 0.
    QStringList cleared;
    // Flags are cleared only on an existing row. Example: columns {A: 5} with stored A = 5 change
    // nothing; with stored A = 4, the flags of sheets printing A are zeroed, except a flag that
    // the columns themselves write.
    if (exists) {
        QStringList changed;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            if (!stored || !stored->Values.contains(it.key()) || !SameValue(stored->Values.value(it.key()), it.value()))
                changed << it.key();
        if (!changed.isEmpty())
            for (const QString &flag : GetujiFlagsClearedBy(changed))
                if (!columns.contains(flag))
                    cleared << flag;
    }
    // Kept prepared for each list of columns: treatment entry writes the
    // figures with every edit, mostly the same columns.
    const auto sameColumns = [&columns](const QStringList &kept) {
        if (kept.size() != columns.size())
            return false;
        auto name = kept.cbegin();
        for (auto it = columns.keyBegin(); it != columns.keyEnd(); ++it, ++name)
            if (*it != *name)
                return false;
        return true;
    };
    // A kept statement is found by existence, cleared flags and column names; the values are bound
    // fresh on each call.
    auto kept = std::find_if(m_writes.begin(), m_writes.end(), [&](const TKeptWrite &w) {
        return w.Exists == exists && w.Cleared == cleared && sameColumns(w.Columns);
    });
    if (kept == m_writes.end()) {
        const QStringList names = columns.keys();
        QString sql;
        if (exists) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral("=?");
            for (const QString &flag : cleared)
                sets << flag + QStringLiteral("=0");
            sql = QStringLiteral("UPDATE T_月次診療 SET %1 WHERE 患者ID=? AND 診療年月=?").arg(sets.join(QLatin1Char(',')));
        } else {
            // n "?," then "?,?" give n+2 places: two columns make "VALUES (?,?,?,?)", the last two
            // for the key.
            sql = QStringLiteral("INSERT INTO T_月次診療 (%1,患者ID,診療年月) VALUES (%2?,?)")
                      .arg(names.join(QLatin1Char(',')), QString(QStringLiteral("?,")).repeated(names.size()));
        }
        auto q = std::make_shared<SqliteStatement>(m_db);
        if (!q->prepare(sql))
            return fail(DatabaseErrorText(q->lastError()));
        m_writes.append({exists, names, cleared, std::move(q)});
        kept = m_writes.end() - 1;
    }
    SqliteStatement *q = kept->Statement.get();
    // Values are bound in QMap key order, the same order as names in the SQL.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        q->addBindValue(it.value());
    q->addBindInt64(patientID);
    q->addBindInt64(yearMonth);
    if (!q->exec()) {
        const QString error = DatabaseErrorText(q->lastError());
        // The statement that failed is dropped, so the next call prepares a new one.
        m_writes.erase(kept); // prepared again next time
        return fail(error);
    }
    return true;
}

// Kept statements are found by the address of columns and by set. Nothing is compared with the
// stored row: every place in set counts as changed.
bool TGetujiWriter::WriteNumbers(int patientID, int yearMonth, const QStringList &columns, quint32 set,
                                 const qint64 *values, quint32 *cleared)
{
    m_lastError.clear();
    *cleared = 0;
    if (set == 0)
        return true;
    auto kept = std::find_if(m_numberWrites.begin(), m_numberWrites.end(),
                             [&](const TKeptNumberWrite &w) { return w.Columns == &columns && w.Set == set; });
    if (kept == m_numberWrites.end()) {
        // Every column written changed: the flags of the sheets printing
        // one of them fall, unless the columns set them themselves.
        QStringList names, sets;
        // Example: columns [X, Y, Z] and set 0b101 give "X=?,Z=?".
        for (int c = 0; c < columns.size(); ++c)
            if (set & (1u << c)) {
                names << columns[c];
                sets << columns[c] + QStringLiteral("=?");
            }
        quint32 flags = 0;
        for (const QString &flag : GetujiFlagsClearedBy(names)) {
            if (names.contains(flag))
                continue;
            sets << flag + QStringLiteral("=0");
            // A cleared flag at place 1 of columns adds bit 0b010 to Cleared; a flag not in
            // columns is still written 0 but adds no bit.
            if (const qsizetype place = columns.indexOf(flag); place >= 0)
                flags |= 1u << place;
        }
        auto q = std::make_shared<SqliteStatement>(m_db);
        if (!q->prepare(QStringLiteral("UPDATE T_月次診療 SET %1 WHERE 患者ID=? AND 診療年月=?").arg(sets.join(QLatin1Char(',')))))
            return fail(DatabaseErrorText(q->lastError()));
        m_numberWrites.push_back({&columns, set, flags, std::move(q)});
        kept = m_numberWrites.end() - 1;
    }
    SqliteStatement *q = kept->Statement.get();
    for (int c = 0; c < columns.size(); ++c)
        if (set & (1u << c))
            q->addBindInt64(values[c]);
    q->addBindInt64(patientID);
    q->addBindInt64(yearMonth);
    if (!q->exec()) {
        const QString error = DatabaseErrorText(q->lastError());
        m_numberWrites.erase(kept); // prepared again next time
        return fail(error);
    }
    *cleared = kept->Cleared;
    return true;
}

// Flags already 0 are left out; when all are 0, Write gets no columns and runs nothing.
bool TGetujiWriter::ClearFlags(int patientID, int yearMonth, int changedParts)
{
    m_lastError.clear();
    const QStringList flags = GetujiFlagsClearedByParts(changedParts);
    if (flags.isEmpty())
        return true;
    TGetujiSeen stored;
    if (!Read(patientID, yearMonth, flags, &stored))
        return false;
    // No row means no flags to clear: success.
    if (!stored.Exists)
        return true;
    QMap<QString, QVariant> cleared;
    for (const QString &flag : flags)
        if (!SameValue(stored.value(flag), 0))
            cleared.insert(flag, 0);
    // stored is passed, so Write treats only the flags that differ as changed.
    return Write(patientID, yearMonth, true, cleared, &stored);
}

bool TGetujiWriter::Delete(int patientID, int yearMonth)
{
    m_lastError.clear();
    QSqlQuery q(m_db);
    // yearMonth 0 selects every month of the patient.
    q.prepare(yearMonth == 0 ? QStringLiteral("DELETE FROM T_月次診療 WHERE 患者ID=?")
                             : QStringLiteral("DELETE FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?"));
    q.addBindValue(patientID);
    if (yearMonth != 0)
        q.addBindValue(yearMonth);
    if (!q.exec())
        return fail(DatabaseErrorText(q.lastError()));
    return true;
}

// Only T_月次診療 rows are renumbered, all months of the old number.
bool TGetujiWriter::Renumber(int patientID, int newPatientID)
{
    m_lastError.clear();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE T_月次診療 SET 患者ID=? WHERE 患者ID=?"));
    q.addBindValue(newPatientID);
    q.addBindValue(patientID);
    if (!q.exec())
        return fail(DatabaseErrorText(q.lastError()));
    return true;
}

TGetujiWriter::Outcome TGetujiWriter::Save(int patientID, int yearMonth, const TGetujiSeen &seen,
                                           const QMap<QString, QVariant> &columns)
{
    m_lastError.clear();
    // Empty columns return before any transaction is opened.
    if (columns.isEmpty())
        return Outcome::Unchanged;
    TWriteTransaction t(m_db);
    if (!t.isOpen()) {
        fail(t.lastError());
        return Outcome::Failed;
    }
    // Compare and Write run inside the same transaction t; any outcome but Unchanged is returned
    // as it is.
    const Outcome compared = Compare(patientID, yearMonth, seen);
    if (compared != Outcome::Unchanged)
        return compared;
    // seen.Exists chooses UPDATE or INSERT, and seen as stored limits the cleared flags to columns
    // that really changed.
    if (!Write(patientID, yearMonth, seen.Exists, columns, &seen))
        return Outcome::Failed;
    if (!t.commit()) {
        fail(t.lastError());
        return Outcome::Failed;
    }
    return Outcome::Written;
}

bool TGetujiWriter::MarkIssued(const QList<TGetujiPrinted> &printed, const QStringList &flags,
                               const TGetujiStateReader &reread, QList<TGetujiChangedPatient> *changed)
{
    m_lastError.clear();
    // Reset on each call, so MarkCommitFailed speaks only of this one.
    m_markCommitFailed = false;
    if (printed.isEmpty() || flags.isEmpty())
        return true;
    TWriteTransaction t(m_db);
    if (!t.isOpen())
        return fail(t.lastError());
    // What the file is now, as this connection sees it inside the write
    // transaction: a sheet read at this very stamp cannot have changed.
    SqliteStatement stampQuery(m_db);
    TFileStamp now;
    QString error;
    // The stamp is read inside the transaction, so a sheet read at this same stamp cannot have
    // changed since.
    if (!ReadFileStamp(stampQuery, &now, &error))
        return fail(error);
    QStringList sets;
    for (const QString &f : flags)
        sets << f + QStringLiteral("=1");
    SqliteStatement w(m_db);
    if (!w.prepare(QStringLiteral("UPDATE T_月次診療 SET %1 WHERE 患者ID=? AND 診療年月=?").arg(sets.join(QLatin1Char(',')))))
        return fail(DatabaseErrorText(w.lastError()));
    // A patient renumbered meanwhile is found by his row, which keeps it;
    // a row of that number holding another name is another patient's (the
    // printed one deleted, and his row's number given to a new one).
    SqliteStatement name(m_db);
    if (!name.prepare(QStringLiteral("SELECT 患者ID, 氏名 FROM T_患者 WHERE rowid=?")))
        return fail(DatabaseErrorText(name.lastError()));
    QList<TGetujiChangedPatient> left;
    for (const TGetujiPrinted &p : printed) {
        // An invalid stamp (DataVersion below 0) always forces a new read.
        bool same = p.Stamp.isValid() && p.Stamp == now;
        if (!same) {
            quint64 state = 0;
            bool found = false;
            if (!reread(p, &state, &found, &error))
                return fail(error);
            // A patient-month that is gone (found false) counts as changed.
            same = found && state == p.State;
        }
        if (!same) {
            TGetujiChangedPatient c{p.PatientID, p.PatientName};
            name.addBindValue(p.PatientRow);
            if (!name.exec())
                return fail(DatabaseErrorText(name.lastError()));
            // The row found by rowid gives the current number only when it still holds the printed
            // name; otherwise the printed number is kept.
            if (name.next()) {
                if (name.textValue(1) == p.PatientName)
                    c.PatientID = name.intValue(0);
            } else if (name.lastError().isValid()) {
                return fail(DatabaseErrorText(name.lastError()));
            }
            name.finish();
            left.append(c);
            continue;
        }
        // Unchanged sheets get every flag set to 1 under the number printed.
        w.addBindValue(p.PatientID);
        w.addBindValue(p.YearMonth);
        if (!w.exec())
            return fail(DatabaseErrorText(w.lastError()));
        w.finish();
    }
    if (!t.commit()) {
        // Lets the caller know the marks may still reach the file.
        m_markCommitFailed = true;
        return fail(t.lastError());
    }
    // Changed patients are added only after a commit succeeds, appended to what changed already
    // holds; changed may be null.
    if (changed)
        *changed += left;
    return true;
}
