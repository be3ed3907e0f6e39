#include "prints/SinryoFutankinList.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/NumberText.h"
#include "core/WriteTransaction.h"
#include "daily/Futankin.h"
#include "prints/SeikyuGaku.h"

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

// The columns every view reads, in TFutankinRow order, then the month of
// the monthly row (empty without one).
const char *const kColumns = "p.患者ID, p.氏名, p.フリカナ, p.性別, m.保険請求点, m.保険薬剤一部負担金額, "
                             "m.保険一部負担金額, m.控除金額, m.診療年月";

} // namespace

QList<int> Months(const QSqlDatabase &db, QString *error)
{
    QList<int> months;
    QSqlQuery q(db);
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

QList<TFutankinRow> LoadRows(const QSqlDatabase &db, int view, int yearMonth, int receiptType, QString *error,
                             ViewRules rules)
{
    QString sql = QStringLiteral("SELECT %1 FROM ").arg(QString::fromUtf8(kColumns));
    if (view == ViewAll) {
        // Every patient: the month's row when there is one, else empty
        // amounts (also for a patient whose rows are all of other months).
        sql += QStringLiteral("T_患者 p LEFT JOIN T_月次診療 m ON m.患者ID = p.患者ID AND m.診療年月 = ? WHERE 1=1");
    } else {
        sql += QStringLiteral("T_月次診療 m INNER JOIN T_患者 p ON m.患者ID = p.患者ID WHERE m.診療年月 = ?");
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
    if (receiptType >= 0)
        sql += QStringLiteral(" AND p.レセプト様式 = ?");
    sql += QStringLiteral(" ORDER BY p.フリカナ, p.患者ID");

    QList<TFutankinRow> rows;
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
        rows << r;
    }
    if (!RowsEnded(q, error))
        rows.clear();
    return rows;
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
    const qint64 claim = SeikyuGaku::Yen(CellAmount(row.Yakuzai), CellAmount(row.Itibu), CellAmount(row.Kojo));
    return claim < 0 ? 0 : claim;
}

bool SaveRow(const QSqlDatabase &db, int yearMonth, const TFutankinRow &row, bool copayEdited, QString *error)
{
    if (row.KanjaID.trimmed().isEmpty())
        return true;
    std::array<qint64, 4> amounts{};
    const std::array<QString, 5> cells = row.Amounts();
    for (int i = 0; i < 4; ++i) {
        const std::optional<qint64> v = TypedAmount(cells[i]);
        if (!v) {
            setError(error, AmountRefusal());
            return false;
        }
        amounts[i] = *v;
    }
    const QVariant patient = row.KanjaID.trimmed().toLongLong();
    TWriteTransaction t(db);
    if (!t.isOpen()) {
        setError(error, t.lastError());
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 保険薬剤一部負担金額, 保険一部負担金額, 控除金額, 保険診療日数, 全額自己負担, "
                             "レセプト発行済, 請求書発行済, 領収書発行済 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?"));
    q.addBindValue(patient);
    q.addBindValue(yearMonth);
    if (!q.exec()) {
        setError(error, DatabaseErrorText(q.lastError()));
        return false;
    }
    const bool existed = q.next();
    bool holdsMore = false;
    qint64 oldClaim = 0;
    if (existed) {
        oldClaim = SeikyuGaku::Yen(q.value(0), q.value(1), q.value(2));
        for (int c = 3; c <= 7; ++c)
            holdsMore = holdsMore || valueOf(q.value(c)) != 0;
    }
    q.finish();

    const bool allZero = amounts == std::array<qint64, 4>{};
    const qint64 newClaim = amounts[1] + amounts[2] - amounts[3];
    const auto run = [&db, error](const QString &sql, const QVariantList &values) {
        QSqlQuery w(db);
        w.prepare(sql);
        for (const QVariant &v : values)
            w.addBindValue(v);
        if (!w.exec()) {
            setError(error, DatabaseErrorText(w.lastError()));
            return false;
        }
        return true;
    };
    bool ok = true;
    if (allZero && !existed) {
        // Nothing to keep.
    } else if (allZero && !holdsMore) {
        ok = run(QStringLiteral("DELETE FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?"), {patient, yearMonth});
    } else if (!existed) {
        QString cols = QStringLiteral("患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額");
        QVariantList values{patient, yearMonth, amounts[0], amounts[1], amounts[2], amounts[3]};
        if (copayEdited) {
            cols += QStringLiteral(", 保険一部負担金額修正");
            values << 1;
        }
        ok = run(QStringLiteral("INSERT INTO T_月次診療 (%1) VALUES (%2)")
                     .arg(cols, QStringList(int(values.size()), QStringLiteral("?")).join(QLatin1Char(','))),
                 values);
    } else {
        QString sets = QStringLiteral("保険請求点=?, 保険薬剤一部負担金額=?, 保険一部負担金額=?, 控除金額=?");
        QVariantList values{amounts[0], amounts[1], amounts[2], amounts[3]};
        if (copayEdited)
            sets += QStringLiteral(", 保険一部負担金額修正=1");
        // A bill or payment receipt printed for another amount is to be
        // issued again.
        if (newClaim != oldClaim)
            sets += QStringLiteral(", 請求書発行済=0, 領収書発行済=0");
        values << patient << yearMonth;
        ok = run(QStringLiteral("UPDATE T_月次診療 SET %1 WHERE 患者ID=? AND 診療年月=?").arg(sets), values);
    }
    if (!ok)
        return false;
    if (!t.commit()) {
        setError(error, t.lastError());
        return false;
    }
    return true;
}

bool Recalculate(const QSqlDatabase &db, int yearMonth, int *rows, QString *error)
{
    if (rows)
        *rows = 0;
    TWriteTransaction t(db);
    if (!t.isOpen()) {
        setError(error, t.lastError());
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT m.rowid, m.保険薬剤一部負担金額, m.保険一部負担金額, p.補助割合 "
                             "FROM T_月次診療 m LEFT JOIN T_患者 p ON p.患者ID = m.患者ID WHERE m.診療年月=?"));
    q.addBindValue(yearMonth);
    if (!q.exec()) {
        setError(error, DatabaseErrorText(q.lastError()));
        return false;
    }
    QList<std::pair<qint64, qint64>> deductions;
    while (q.next())
        deductions << std::pair(q.value(0).toLongLong(),
                                Futankin::DeductionYen(valueOf(q.value(1)) + valueOf(q.value(2)),
                                                       int(valueOf(q.value(3)))));
    if (!RowsEnded(q, error))
        return false;
    q.finish();
    QSqlQuery w(db);
    w.prepare(QStringLiteral("UPDATE T_月次診療 SET 控除金額=? WHERE rowid=?"));
    for (const auto &[rowid, deduction] : deductions) {
        w.addBindValue(deduction);
        w.addBindValue(rowid);
        if (!w.exec()) {
            setError(error, DatabaseErrorText(w.lastError()));
            return false;
        }
    }
    if (!t.commit()) {
        setError(error, t.lastError());
        return false;
    }
    if (rows)
        *rows = int(deductions.size());
    return true;
}

std::optional<bool> MonthHasRows(const QSqlDatabase &db, int yearMonth)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 患者ID FROM T_月次診療 WHERE 診療年月=? LIMIT 1"));
    q.addBindValue(yearMonth);
    if (!q.exec())
        return std::nullopt;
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
