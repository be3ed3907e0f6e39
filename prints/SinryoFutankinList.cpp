/*
 * Reads and writes the monthly copayment amounts behind the copayment list, and supplies its
 * titles, choices and questions. LoadRows and LoadRow read patients with their monthly row through
 * one column list. They stamp each row with the connection's data version and keep the amounts as
 * read in Seen. SaveRow later writes only the cells that differ from Seen, inside a write
 * transaction, after TGetujiWriter confirms that the file still holds what was read. Recalculate
 * rewrites the month's deductions in one transaction. Claim amounts come from SeikyuGaku, so they
 * match the bills.
 */
#include "prints/SinryoFutankinList.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/NumberText.h"
#include "core/WriteTransaction.h"
#include "daily/Futankin.h"
#include "prints/SeikyuGaku.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SinryoFutankin {

namespace {

qint64 valueOf(const QVariant &v) { return v.isNull() ? 0 : v.toLongLong(); }

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The file's data version on this connection; -1 when it cannot be read.
// Another connection's commit moves it, this connection's own do not.
qint64 dataVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA main.data_version")) && q.next() ? q.value(0).toLongLong() : -1;
}

// The columns every view reads, in TFutankinRow order, then the month of
// the monthly row (empty without one).
const char *const kColumns = "p.患者ID, p.氏名, p.フリカナ, p.性別, m.保険請求点, m.保険薬剤一部負担金額, "
                             "m.保険一部負担金額, m.控除金額, m.診療年月";

} // namespace

QList<int> Months(const QSqlDatabase &db, QString *error)
{
    QList<int> months;
    QSqlQuery q(db);
    // Returns the distinct months that have rows, newest first. On a failed query or a failed end
    // of rows the list is empty and the error is set.
    if (!q.exec(QStringLiteral("SELECT 診療年月 FROM T_月次診療 WHERE 診療年月 IS NOT NULL "
                               "GROUP BY 診療年月 ORDER BY 診療年月 DESC"))) {
        setError(error, DatabaseErrorText(q.lastError()));
        return months;
    }
    while (q.next())
        months << q.value(0).toInt();
    if (!RowsEnded(q, error))
        months.clear();
    return months;
}

namespace {

// One line from a row of kColumns.
TFutankinRow rowOf(const QSqlQuery &q, ViewRules rules)
{
    TFutankinRow r;
    r.KanjaID = ValueText(q.value(0));
    r.Simei = q.value(1).toString();
    r.Furigana = q.value(2).toString();
    r.Sex = ValueText(q.value(3));
    r.IryoHi = ValueText(q.value(4));
    r.Yakuzai = ValueText(q.value(5));
    r.Itibu = ValueText(q.value(6));
    r.Kojo = ValueText(q.value(7));
    // A loaded claim keeps its sign. The print program leaves it empty
    // for a patient without a row of the month, as his amounts are.
    if (rules == ViewRules::Main || !q.value(8).isNull())
        r.Seikyu = QString::number(SeikyuGaku::Yen(q.value(5), q.value(6), q.value(7)));
    // Exists tells whether the month's row was joined: its month column is null only when no row
    // matched.
    r.Seen.Exists = !q.value(8).isNull();
    // Columns 4 to 7 are the amounts in AmountColumns order, and Seen keys them by those names, so
    // the two lists must stay in the same order.
    const QStringList columns = AmountColumns();
    for (int c = 0; c < columns.size(); ++c)
        r.Seen.Values.insert(columns[c], q.value(4 + c));
    return r;
}

} // namespace

QStringList AmountColumns()
{
    return {QStringLiteral("保険請求点"), QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額"),
            QStringLiteral("控除金額")};
}

QList<TFutankinRow> LoadRows(const QSqlDatabase &db, int view, int yearMonth, int receiptType, QString *error,
                             ViewRules rules)
{
    QString sql = QStringLiteral("SELECT %1 FROM ").arg(QString::fromUtf8(kColumns));
    // ViewAll starts from the patients, so every patient appears. The other views start from the
    // month's monthly rows and drop patients without one.
    if (view == ViewAll) {
        // Every patient: the month's row when there is one, else empty
        // amounts (also for a patient whose rows are all of other months).
        sql += QStringLiteral("T_患者 p LEFT JOIN T_月次診療 m ON m.患者ID = p.患者ID AND m.診療年月 = ? WHERE 1=1");
    } else {
        sql += QStringLiteral("T_月次診療 m INNER JOIN T_患者 p ON m.患者ID = p.患者ID WHERE m.診療年月 = ?");
        // Sub rules keep only positive values, with nulls counting 0. Under Main rules the
        // Hutankin test compares the raw columns, where a null copay fails its comparison;
        // ViewIryoHi adds no condition there.
        if (rules == ViewRules::Sub) {
            if (view == ViewIryoHi)
                sql += QStringLiteral(" AND COALESCE(m.保険請求点, 0) > 0");
            else if (view == ViewHutankin)
                sql += QStringLiteral(" AND (COALESCE(m.保険薬剤一部負担金額, 0) > 0 OR COALESCE(m.保険一部負担金額, 0) > 0)");
            else if (view == ViewHutanZero)
                sql += QStringLiteral(" AND %1 > 0").arg(SeikyuGaku::Sql(QStringLiteral("m")));
        } else if (view == ViewHutankin)
            sql += QStringLiteral(" AND (m.保険薬剤一部負担金額 <> 0 OR m.保険一部負担金額 <> 0)");
        else if (view == ViewHutanZero)
            // An empty amount counts 0, as on the bills.
            sql += QStringLiteral(" AND %1 <> 0").arg(SeikyuGaku::Sql(QStringLiteral("m")));
    }
    // A negative receiptType means every form. Its placeholder is bound after the month's,
    // matching their order in the SQL text.
    if (receiptType >= 0)
        sql += QStringLiteral(" AND p.レセプト様式 = ?");
    // Sorted by reading, then by ID for equal readings.
    sql += QStringLiteral(" ORDER BY p.フリカナ, p.患者ID");

    QList<TFutankinRow> rows;
    // Taken before the read: a commit of another program in between is
    // counted as after it.
    const qint64 version = dataVersion(db);
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(yearMonth);
    if (receiptType >= 0)
        q.addBindValue(receiptType);
    if (!q.exec()) {
        setError(error, DatabaseErrorText(q.lastError()));
        return rows;
    }
    while (q.next()) {
        rows << rowOf(q, rules);
        rows.last().DataVersion = version;
    }
    // A failure while stepping through the rows returns no rows rather than a partial list.
    if (!RowsEnded(q, error))
        rows.clear();
    return rows;
}

bool LoadRow(const QSqlDatabase &db, int yearMonth, int patientID, TFutankinRow *row, QString *error)
{
    const qint64 version = dataVersion(db);
    QSqlQuery q(db);
    // Reads the same columns as LoadRows for one patient, always under Main rules. The left join
    // returns the patient even without a row of the month, with empty amounts.
    q.prepare(QStringLiteral("SELECT %1 FROM T_患者 p LEFT JOIN T_月次診療 m ON m.患者ID = p.患者ID AND m.診療年月 = ? "
                             "WHERE p.患者ID = ?")
                  .arg(QString::fromUtf8(kColumns)));
    q.addBindValue(yearMonth);
    q.addBindValue(patientID);
    if (!q.exec() || !q.next()) {
        // No error but no row means the patient record itself is missing.
        setError(error, q.lastError().isValid() ? DatabaseErrorText(q.lastError()) : PatientGoneMessage());
        return false;
    }
    *row = rowOf(q, ViewRules::Main);
    row->DataVersion = version;
    return true;
}

qint64 CellAmount(const QString &text)
{
    return Futankin::AmountOf(text);
}

std::optional<qint64> TypedAmount(const QString &text)
{
    const std::optional<int> v = Futankin::TypedAmount(text, 8);
    return v ? std::optional<qint64>(*v) : std::nullopt;
}

QString AmountRefusal()
{
    return QStringLiteral("金額は0から99,999,999までの整数で入力してください。");
}

qint64 EditedClaim(const TFutankinRow &row)
{
    // Drug copay plus copay less the deduction, as typed, never below 0: amounts of 0, 500 and 800
    // give 0, not -300.
    const qint64 claim = SeikyuGaku::Yen(CellAmount(row.Yakuzai), CellAmount(row.Itibu), CellAmount(row.Kojo));
    return claim < 0 ? 0 : claim;
}

SaveResult SaveRow(const QSqlDatabase &db, int yearMonth, const TFutankinRow &row, bool copayEdited, QString *error)
{
    // A row without a patient ID writes nothing.
    if (row.KanjaID.trimmed().isEmpty())
        return SaveResult::Nothing;
    std::array<qint64, 4> amounts{};
    const std::array<QString, 5> cells = row.Amounts();
    // The first four cells must all parse before the file is touched; one bad cell refuses the
    // whole row.
    for (int i = 0; i < 4; ++i) {
        const std::optional<qint64> v = TypedAmount(cells[i]);
        if (!v) {
            setError(error, AmountRefusal());
            return SaveResult::BadAmount;
        }
        amounts[i] = *v;
    }
    // Only what the clerk changed is written: a row merely moved through
    // keeps whatever the file holds.
    const QStringList columns = AmountColumns();
    QMap<QString, QVariant> changed;
    for (int i = 0; i < 4; ++i)
        if (!TGetujiWriter::SameValue(QVariant(amounts[i]), row.Seen.value(columns[i])))
            changed.insert(columns[i], amounts[i]);
    const bool allZero = amounts == std::array<qint64, 4>{};
    // All zeros for a patient without a monthly row would create an empty row, so nothing is
    // written.
    if (changed.isEmpty() || (allZero && !row.Seen.Exists))
        return SaveResult::Nothing;

    const int patient = row.KanjaID.trimmed().toInt();
    TWriteTransaction t(db);
    if (!t.isOpen()) {
        setError(error, t.lastError());
        return SaveResult::Failed;
    }
    TGetujiWriter writer(db);
    // Compare checks the file against Seen inside the transaction, so the later writes act on the
    // state that was checked.
    switch (writer.Compare(patient, yearMonth, row.Seen)) {
    case TGetujiWriter::Outcome::Unchanged:
        break;
    case TGetujiWriter::Outcome::Changed:
        // No other connection committed since the read: the change came
        // from another window of this program (treatment entry).
        setError(error, ChangedElsewhereMessage(row.DataVersion >= 0 && dataVersion(db) == row.DataVersion));
        return SaveResult::ChangedElsewhere;
    case TGetujiWriter::Outcome::PatientGone:
        setError(error, PatientGoneMessage());
        return SaveResult::PatientGone;
    default:
        setError(error, writer.LastError());
        return SaveResult::Failed;
    }

    bool holdsMore = false;
    // With all amounts zero, the row is deleted only when its days, full-self-pay mark and issued
    // flags are all 0 as well.
    if (allZero) {
        QSqlQuery q(db);
        // Days or an issued mark keep the row.
        q.prepare(QStringLiteral("SELECT 保険診療日数, 全額自己負担, %1 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?")
                      .arg(GetujiIssuedFlags().join(QLatin1Char(','))));
        q.addBindValue(patient);
        q.addBindValue(yearMonth);
        if (!q.exec()) {
            setError(error, DatabaseErrorText(q.lastError()));
            return SaveResult::Failed;
        }
        if (q.next()) {
            // Any non-zero column, with null counting 0, keeps the row.
            for (int c = 0; c < 5; ++c)
                holdsMore = holdsMore || valueOf(q.value(c)) != 0;
        } else if (q.lastError().isValid()) {
            setError(error, DatabaseErrorText(q.lastError()));
            return SaveResult::Failed;
        }
    }

    const QString copay = columns[2];
    bool ok = true;
    if (allZero && !holdsMore) {
        ok = writer.Delete(patient, yearMonth);
    } else if (!row.Seen.Exists) {
        // A new row holds the four amounts only.
        QMap<QString, QVariant> values;
        for (int i = 0; i < 4; ++i)
            values.insert(columns[i], amounts[i]);
        // The copay-edited mark is set only when the caller reports a copay edit and the copay
        // value actually changed.
        if (copayEdited && changed.contains(copay))
            values.insert(QStringLiteral("保険一部負担金額修正"), 1);
        ok = writer.Write(patient, yearMonth, false, values);
    } else {
        QMap<QString, QVariant> values = changed;
        if (copayEdited && changed.contains(copay))
            values.insert(QStringLiteral("保険一部負担金額修正"), 1);
        // A sheet printed with another amount is to be issued again: the
        // writer clears its flag.
        ok = writer.Write(patient, yearMonth, true, values, &row.Seen);
    }
    if (!ok) {
        setError(error, writer.LastError());
        return SaveResult::Failed;
    }
    if (!t.commit()) {
        setError(error, t.lastError());
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

bool Recalculate(const QSqlDatabase &db, int yearMonth, int *rows, QString *error)
{
    // rows stays 0 unless the whole recalculation commits. It then holds the number of the month's
    // rows read, not the number changed.
    if (rows)
        *rows = 0;
    TWriteTransaction t(db);
    if (!t.isOpen()) {
        setError(error, t.lastError());
        return false;
    }
    QSqlQuery q(db);
    // Left join: a monthly row without a patient still gets a deduction, with its subsidy share
    // read as 0.
    q.prepare(QStringLiteral("SELECT m.患者ID, m.保険薬剤一部負担金額, m.保険一部負担金額, p.補助割合, m.控除金額 "
                             "FROM T_月次診療 m LEFT JOIN T_患者 p ON p.患者ID = m.患者ID WHERE m.診療年月=?"));
    q.addBindValue(yearMonth);
    if (!q.exec()) {
        setError(error, DatabaseErrorText(q.lastError()));
        return false;
    }
    int monthRows = 0;
    QList<std::pair<int, qint64>> deductions; // those that change
    while (q.next()) {
        ++monthRows;
        // The deduction is derived from the two copays together and the patient's subsidy share.
        const qint64 deduction =
            Futankin::DeductionYen(valueOf(q.value(1)) + valueOf(q.value(2)), int(valueOf(q.value(3))));
        if (!TGetujiWriter::SameValue(q.value(4), deduction))
            deductions << std::pair(q.value(0).toInt(), deduction);
    }
    if (!RowsEnded(q, error))
        return false;
    // Releases the read's result set before the writes on the same connection.
    q.finish();
    // Read and written in this one transaction: nothing to compare. A new
    // deduction is a new amount to claim: the writer clears the flags of
    // the sheets printed with the old one.
    TGetujiWriter writer(db);
    for (const auto &[patient, deduction] : deductions) {
        if (!writer.Write(patient, yearMonth, true, {{QStringLiteral("控除金額"), deduction}})) {
            setError(error, writer.LastError());
            return false;
        }
    }
    if (!t.commit()) {
        setError(error, t.lastError());
        return false;
    }
    if (rows)
        *rows = monthRows;
    return true;
}

std::optional<bool> MonthHasRows(const QSqlDatabase &db, int yearMonth)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 患者ID FROM T_月次診療 WHERE 診療年月=? LIMIT 1"));
    q.addBindValue(yearMonth);
    if (!q.exec())
        return std::nullopt;
    // nullopt means the query failed; otherwise the result tells whether any row of the month
    // exists.
    return q.next();
}

QString RecalcQuestion(int yearMonth)
{
    return WarekiNengetuBun(yearMonth) + QStringLiteral("の控除額を再計算します。よろしいですか？");
}

QString CloseQuestion(int yearMonth)
{
    return QStringLiteral("『") + WarekiNengetuBun(yearMonth)
           + QStringLiteral("』は作成されたデータはありません。この画面を閉じますか？");
}

QString Title(int yearMonth)
{
    return WarekiNengetuBunZenkaku(yearMonth) + QStringLiteral("　診　療　負　担　金　一　覧　表");
}

QString HokenLine(int hokenIndex)
{
    if (hokenIndex == 0)
        return QStringLiteral("【すべての保険】");
    // An index i of 1 or more names HokenTypeList[i-1], matching HokenChoices, whose item 0 is all
    // insurances; an index out of range gives empty.
    if (hokenIndex >= 1 && hokenIndex <= int(HokenTypeList.size()))
        return HokenTypeList[hokenIndex - 1].Name;
    return QString();
}

QString SubTitle(int yearMonth)
{
    return WarekiNengetuBun(yearMonth) + QStringLiteral(" 診 療 負 担 金 一 覧 表");
}

QString SubHokenLine(int hokenIndex)
{
    // The code of the type's name ("00:社保本人") in brackets.
    const QString line = HokenLine(hokenIndex);
    return hokenIndex == 0 || line.isEmpty() ? line : QStringLiteral("【") + line.left(2) + QStringLiteral("】");
}

QString SexText(const QString &stored)
{
    bool ok = false;
    // Only a trimmed 1 or 2 gives a sex; anything else, including a non-number, gives empty.
    const int v = stored.trimmed().toInt(&ok);
    if (ok && v == 1)
        return QStringLiteral("男");
    if (ok && v == 2)
        return QStringLiteral("女");
    return QString();
}

QStringList HokenChoices()
{
    QStringList items{QStringLiteral("すべての保険")};
    for (const auto &t : HokenTypeList)
        items << t.Name;
    return items;
}

} // namespace SinryoFutankin
