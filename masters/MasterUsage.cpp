/*
 * Finds which points/drug master items a replace or a delete would take out while stored treatment
 * rows still use them, and in whose months those rows lie. Each entry point first builds the
 * candidate items by ID with readItems from the master database. usageOf then looks for those
 * items in the IryoData rows that are not set examination lines. The IDs found are sorted and
 * looked up again, at most kChunk per statement, to gather the distinct patient-months and the
 * patients' names.
 */
#include "masters/MasterUsage.h"

#include "core/DatabaseError.h"
#include "masters/MasterList.h"

#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Ids bound per statement, well below SQLite's limit of parameters.
constexpr qsizetype kChunk = 500;

// Keeps the query's error text when a target is given and returns false, so a caller can return
// its result directly.
bool failed(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = DatabaseErrorText(q.lastError());
    return false;
}

// The master's items with their names by ID (the first row of an ID given
// twice); all of them, or those of only.
bool readItems(const QSqlDatabase &yakuzai, const QSet<qint64> *only, QMap<qint64, QString> *items, QString *error)
{
    QSqlQuery q(yakuzai);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID, 薬剤名 FROM T_薬剤 ORDER BY ID, rowid")))
        return failed(q, error);
    while (q.next()) {
        const std::optional<qint64> id = StrictInteger(q.value(0));
        // A value that is not a strict integer, an ID outside only, or an ID already read is
        // passed over; since rows come by ID and rowid, the first stored row of an ID gives its
        // name.
        if (!id || (only && !only->contains(*id)) || items->contains(*id))
            continue;
        items->insert(*id, q.value(1).toString());
    }
    if (q.lastError().isValid())
        return failed(q, error);
    return true;
}

// The usage of the candidate items (by ID, with their names) in the
// stored treatment rows.
std::optional<TMasterUsage> usageOf(const QSqlDatabase &iryo, const QMap<qint64, QString> &candidates, QString *error)
{
    TMasterUsage usage;
    // No candidates gives an empty usage, and no query is run.
    if (candidates.isEmpty())
        return usage;

    // Set examination lines carry no master item: the day page keeps them.
    const QString singleRows = QStringLiteral("COALESCE(セット検査, 0) = 0");
    QSqlQuery q(iryo);
    q.setForwardOnly(true);
    // DISTINCT yields each ID once, so used holds no duplicates and each item is listed once.
    if (!q.exec(QStringLiteral("SELECT DISTINCT 医事ID FROM T_月次診療明細 WHERE ") + singleRows)) {
        failed(q, error);
        return std::nullopt;
    }
    QList<qint64> used;
    while (q.next()) {
        const std::optional<qint64> id = StrictInteger(q.value(0));
        if (id && candidates.contains(*id))
            used << *id;
    }
    if (q.lastError().isValid()) {
        failed(q, error);
        return std::nullopt;
    }
    // Nothing in use: Items stays empty, so IsEmpty() is true, and PatientMonths stays 0.
    if (used.isEmpty())
        return usage;
    std::sort(used.begin(), used.end());
    for (qint64 id : std::as_const(used))
        usage.Items << TMasterUsage::Item{id, candidates.value(id)};

    QSet<QPair<qint64, qint64>> months;
    QMap<qint64, QString> patients;
    // Chunks keep each statement at kChunk parameters or fewer: 1200 used IDs run three queries,
    // of 500, 500 and 200.
    for (qsizetype from = 0; from < used.size(); from += kChunk) {
        const QList<qint64> chunk = used.mid(from, kChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        QSqlQuery m(iryo);
        m.setForwardOnly(true);
        m.prepare(QStringLiteral("SELECT DISTINCT d.患者ID, d.診療年月, p.氏名 FROM T_月次診療明細 d "
                                 "LEFT JOIN T_患者 p ON p.患者ID = d.患者ID WHERE COALESCE(d.セット検査, 0) = 0 "
                                 "AND d.医事ID IN (")
                  + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (qint64 id : chunk)
            m.addBindValue(id);
        if (!m.exec()) {
            failed(m, error);
            return std::nullopt;
        }
        while (m.next()) {
            const qint64 patient = m.value(0).toLongLong();
            // A set of (patient, month) pairs, because a patient-month that several chunks find
            // must count once.
            months.insert({patient, m.value(1).toLongLong()});
            // The first name seen for a patient is kept; a patient missing from T_患者 gets the
            // empty text of the null name.
            if (!patients.contains(patient))
                patients.insert(patient, m.value(2).toString());
        }
        if (m.lastError().isValid()) {
            failed(m, error);
            return std::nullopt;
        }
    }
    usage.PatientMonths = int(months.size());
    // QMap iterates by key, so Patients come out by patient number.
    for (auto it = patients.cbegin(); it != patients.cend(); ++it)
        usage.Patients << TMasterUsage::Patient{it.key(), it.value()};
    return usage;
}

} // namespace

std::optional<TMasterUsage> TMasterUsage::DroppedByReplace(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai,
                                                           const QList<qint64> &keptIds, QString *error)
{
    QMap<qint64, QString> items;
    if (!readItems(yakuzai, nullptr, &items, error))
        return std::nullopt;
    // A kept ID that is not in the master is simply not found by remove.
    for (qint64 id : keptIds)
        items.remove(id);
    return usageOf(iryo, items, error);
}

std::optional<TMasterUsage> TMasterUsage::DroppedByDelete(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai,
                                                          const QList<qint64> &ids, QString *error)
{
    // IDs given twice collapse in the set.
    const QSet<qint64> only(ids.cbegin(), ids.cend());
    QMap<qint64, QString> items;
    if (!readItems(yakuzai, &only, &items, error))
        return std::nullopt;
    return usageOf(iryo, items, error);
}
