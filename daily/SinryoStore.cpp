#include "daily/SinryoStore.h"
#include "core/DatabaseError.h"

#include "daily/KanjaRecord.h"
#include "daily/SinryoCalc.h"

#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/WriteTransaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

using namespace SinryoCalc;

namespace {

const QString DetailTable = QStringLiteral("T_月次診療明細");
const QString PointsTable = QStringLiteral("T_月次診療点数");
const QString WorkDetailTable = QStringLiteral("temp.TEMP_月次診療明細");
const QString WorkPointsTable = QStringLiteral("temp.TEMP_月次診療点数");

int intOf(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }

// What a day's row is stored with: the code of its master item (64-bit, as
// a database may hold one beyond 32 bits), its receipt code and its price
// x 10000. Nothing for a row without them, such as the page's empty rows.
struct TStoredKey {
    qint64 Id = 0;
    int Code = 0;
    qint64 Price4 = 0;
};
std::optional<TStoredKey> storedKey(const TSinryoRow &r)
{
    bool idOk = false, codeOk = false;
    const qint64 id = CellId(r[ColIjiID], 0, &idOk);
    const int code = CellInt(r[ColPCode], 0, &codeOk);
    const std::optional<qint64> price = CellDecimal(r[ColTensuYakka]);
    if (!idOk || id == 0 || !codeOk || !price)
        return std::nullopt;
    return TStoredKey{id, code, *price};
}

// Binds a stored row's values, then its key, in the order of the texts
// InsertRow and UpdateRow.
void bindStoredRow(SqliteStatement *q, const TSinryoRow &r, const TStoredKey &key, int patientID, int yearMonth,
                   int day, int gridRow)
{
    q->addBindInt64(key.Code);
    q->addBindInt64(key.Id);
    q->addBindDouble(double(key.Price4) / 10000.0);
    q->addBindDouble(double(StoredQuantity(r)) / 10000.0);
    q->addBindInt64(CellInt(r[ColKaisu], 0));
    q->addBindInt64(CellInt(r[ColKeisan], 0));
    q->addBindText(r[ColName]);
    q->addBindInt64(CellInt(r[ColTensu], 0));
    q->addBindInt64(CellInt(r[ColSetKensa], 0));
    for (const int v : {patientID, yearMonth, day, gridRow})
        q->addBindInt64(v);
}

// What the receipts would print of a row of the page once it is stored;
// nothing for a row that is not stored.
std::optional<TPrintedDetail> printedDetailOf(const TSinryoRow &r)
{
    const std::optional<TStoredKey> key = storedKey(r);
    if (!key)
        return std::nullopt;
    return TPrintedDetail{false,
                          key->Code,
                          key->Id,
                          CellInt(r[ColKeisan], 0),
                          r[ColName],
                          double(StoredQuantity(r)) / 10000.0,
                          CellInt(r[ColKaisu], 0),
                          CellInt(r[ColTensu], 0),
                          CellInt(r[ColSetKensa], 0)};
}

// What the receipts read of each row of the page once the day is written
// whole, by its number.
QHash<int, std::optional<TPrintedDetail>> pageDetails(const TSinryoPage &page)
{
    QHash<int, std::optional<TPrintedDetail>> details;
    details.reserve(page.Rows.size());
    for (int i = 0; i < page.Rows.size(); ++i)
        details.insert(TSinryoPage::GridRowOf(i), printedDetailOf(page.Rows[i]));
    return details;
}

// The day's rows as they print, in their order: those stored, read by a
// statement selecting PrintedDetailColumns, or those of the page.
std::vector<TPrintedDetail> asPrinted(std::vector<TPlacedDetail> rows)
{
    SortAsPrinted(&rows);
    std::vector<TPrintedDetail> out;
    out.reserve(rows.size());
    for (TPlacedDetail &r : rows)
        if (DetailPrints(r.Detail))
            out.push_back(std::move(r.Detail));
    return out;
}

// The statements the writes of a day run on one of the four tables, their
// texts made once: a save runs them with every cell edit.
struct TTableTexts {
    QString DeleteDay, DeleteRow, InsertRow, UpdateRow, UpdatePoints, DeletePoints, InsertPoints;
};
const TTableTexts &textsOf(const QString &table)
{
    const auto make = [](const QString &t) {
        const QString day = QStringLiteral(" WHERE 患者ID=? AND 診療年月=? AND ページ日=?");
        const QString code = day + QStringLiteral(" AND Ｐコード=?");
        return TTableTexts{
            QStringLiteral("DELETE FROM %1").arg(t) + day,
            QStringLiteral("DELETE FROM %1").arg(t) + day + QStringLiteral(" AND 行=?"),
            // A row's values, then its key: bound alike in both (bindStoredRow).
            QStringLiteral("INSERT INTO %1 (Ｐコード,医事ID,点数・薬価,数量,回数,計算区分,診療行為名,点数,セット検査,"
                           "患者ID,診療年月,ページ日,行) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(t),
            QStringLiteral("UPDATE %1 SET Ｐコード=?,医事ID=?,点数・薬価=?,数量=?,回数=?,計算区分=?,診療行為名=?,点数=?,"
                           "セット検査=?")
                    .arg(t)
                + day + QStringLiteral(" AND 行=?"),
            QStringLiteral("UPDATE %1 SET 点数=?, 回数=?, 内加算点数=?").arg(t) + code,
            QStringLiteral("DELETE FROM %1").arg(t) + code,
            QStringLiteral("INSERT INTO %1 (患者ID,診療年月,ページ日,Ｐコード,点数,回数,内加算点数) VALUES (?,?,?,?,?,?,?)")
                .arg(t)};
    };
    static const TTableTexts detail = make(DetailTable), points = make(PointsTable),
                             workDetail = make(WorkDetailTable), workPoints = make(WorkPointsTable);
    // The callers pass the names above themselves: known by their text's
    // address before it is compared.
    const auto is = [&table](const QString &name) { return table.constData() == name.constData() || table == name; };
    if (is(DetailTable))
        return detail;
    if (is(PointsTable))
        return points;
    if (is(WorkDetailTable))
        return workDetail;
    return workPoints;
}

// The month's points rows summed by code, as the receipt prints them, move
// with a day's rows only when the day's sums by code move.
template <typename Row>
bool pointsByCodeDiffer(const QVector<Row> &before, const QVector<Row> &after)
{
    struct Sum {
        int Code;
        qint64 Points, Count, Added;
        bool operator==(const Sum &) const = default;
    };
    const auto sums = [](const QVector<Row> &rows) {
        std::vector<Sum> out;
        for (const Row &p : rows) {
            auto it = std::find_if(out.begin(), out.end(), [&p](const Sum &x) { return x.Code == p.Code; });
            if (it == out.end())
                out.push_back({p.Code, p.Points, p.Count, p.AddedPoints});
            else {
                it->Points += p.Points;
                it->Count += p.Count;
                it->Added += p.AddedPoints;
            }
        }
        std::sort(out.begin(), out.end(), [](const Sum &a, const Sum &b) { return a.Code < b.Code; });
        return out;
    };
    return sums(before) != sums(after);
}

// A small set of section indexes: the sections one edit touched.
class TSectionSet {
public:
    void insert(int section)
    {
        if (!contains(section))
            m_sections.push_back(section);
    }
    bool contains(int section) const
    {
        return std::find(m_sections.begin(), m_sections.end(), section) != m_sections.end();
    }

private:
    std::vector<int> m_sections;
};

} // namespace

TSinryoStore::TSinryoStore(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai)
    : m_iryo(iryo), m_yakuzai(yakuzai), m_statements(iryo), m_getuji(iryo)
{
    PrepareWorkTables();
}

bool TSinryoStore::fail(const QString &what, const QString &error)
{
    m_lastError = error.isEmpty() ? DatabaseErrorText(m_iryo.lastError()) : error;
    Messages::error(what + QStringLiteral("\n") + m_lastError);
    return false;
}

SqliteStatement *TSinryoStore::statement(const QString &sql)
{
    return m_statements.get(sql, &m_lastError);
}

bool TSinryoStore::execBound(const QString &sql, const QVariantList &values)
{
    SqliteStatement *q = statement(sql);
    if (!q)
        return false;
    for (const QVariant &v : values)
        q->addBindValue(v);
    return run(sql, q);
}

bool TSinryoStore::run(const QString &sql, SqliteStatement *q)
{
    if (!q->exec()) {
        m_lastError = DatabaseErrorText(q->lastError());
        m_statements.remove(sql); // prepared again next time
        return false;
    }
    return true;
}

bool TSinryoStore::execKey(const QString &sql, std::initializer_list<qint64> values)
{
    SqliteStatement *q = statement(sql);
    if (!q)
        return false;
    for (const qint64 v : values)
        q->addBindInt64(v);
    return run(sql, q);
}

bool TSinryoStore::begun(const TWriteTransaction &t)
{
    if (!t.isOpen())
        m_lastError = t.lastError();
    return t.isOpen();
}

bool TSinryoStore::finish(TWriteTransaction &t, bool ok)
{
    // Rolled back before any message is shown: no other program waits on
    // the lock while a box is open.
    if (ok && t.commit()) {
        m_getuji.FiguresCommitted();
        return true;
    }
    if (ok && m_lastError.isEmpty())
        m_lastError = t.lastError();
    t.rollback();
    m_getuji.FiguresRolledBack();
    return false;
}

bool TSinryoStore::PrepareWorkTables()
{
    // Same columns in the same order as the tables they copy.
    const QList<QPair<QString, QString>> pairs = {{WorkDetailTable, DetailTable}, {WorkPointsTable, PointsTable}};
    for (const auto &p : pairs) {
        QSqlQuery q(m_iryo);
        if (!q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 AS SELECT * FROM main.%2 WHERE 0")
                        .arg(p.first, p.second))) {
            m_lastError = DatabaseErrorText(q.lastError());
            return false;
        }
    }
    // Keyed as the shared tables are: the edit path finds a day's rows
    // without reading the whole month.
    QSqlQuery q(m_iryo);
    if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.IX_作業_月次診療明細 ON TEMP_月次診療明細 "
                               "(患者ID, 診療年月, ページ日, 行)"))
        || !q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.IX_作業_月次診療点数 ON TEMP_月次診療点数 "
                                  "(患者ID, 診療年月, ページ日, Ｐコード)"))) {
        m_lastError = DatabaseErrorText(q.lastError());
        return false;
    }
    return true;
}

bool TSinryoStore::CopyMonthToWork(int patientID, int yearMonth)
{
    m_lastError.clear();
    if (!PrepareWorkTables())
        return fail(QStringLiteral("作業用テーブルを作成できませんでした。"), m_lastError);
    m_copied = {};
    TWriteTransaction t(m_iryo, &m_transaction);
    const QVariantList key{patientID, yearMonth};
    bool ok = begun(t) && execBound(QStringLiteral("DELETE FROM temp.TEMP_月次診療明細"), {})
                    && execBound(QStringLiteral("INSERT INTO temp.TEMP_月次診療明細 SELECT T_月次診療明細.* "
                                                "FROM main.T_月次診療明細 AS T_月次診療明細 "
                                                "WHERE 患者ID=? AND 診療年月=? AND ページ日>0"),
                                 key)
                    && execBound(QStringLiteral("DELETE FROM temp.TEMP_月次診療点数"), {})
                    && execBound(QStringLiteral("INSERT INTO temp.TEMP_月次診療点数 SELECT T_月次診療点数.* "
                                                "FROM main.T_月次診療点数 AS T_月次診療点数 "
                                                "WHERE 患者ID=? AND 診療年月=? AND ページ日>0"),
                                 key);
    TCopiedMonth copied{true, patientID, yearMonth};
    ok = ok && readCounters(&copied.Changes, &copied.DataVersion);
    ok = finish(t, ok);
    if (!ok)
        return fail(QStringLiteral("診療データを読み込めませんでした。"), m_lastError);
    m_copied = copied;
    return true;
}

qint64 TSinryoStore::DataVersion()
{
    QSqlQuery q(m_iryo);
    return q.exec(QStringLiteral("PRAGMA main.data_version")) && q.next() ? q.value(0).toLongLong() : -1;
}

bool TSinryoStore::WorkCopyCurrent(int patientID, int yearMonth)
{
    for (const auto &pair : {qMakePair(DetailTable, WorkDetailTable), qMakePair(PointsTable, WorkPointsTable)}) {
        // Rows on one side only, either way; the work copy holds one patient-month.
        QSqlQuery q(m_iryo);
        q.prepare(QStringLiteral("SELECT (SELECT count(*) FROM (SELECT * FROM main.%1 WHERE 患者ID=? AND 診療年月=? "
                                 "AND ページ日>0 EXCEPT SELECT * FROM %2)), "
                                 "(SELECT count(*) FROM (SELECT * FROM %2 EXCEPT SELECT * FROM main.%1 "
                                 "WHERE 患者ID=? AND 診療年月=? AND ページ日>0)), "
                                 "(SELECT count(*) FROM main.%1 WHERE 患者ID=? AND 診療年月=? AND ページ日>0), "
                                 "(SELECT count(*) FROM %2)")
                      .arg(pair.first, pair.second));
        for (int i = 0; i < 3; ++i) {
            q.addBindValue(patientID);
            q.addBindValue(yearMonth);
        }
        if (!q.exec() || !q.next())
            return false;
        if (q.value(0).toInt() != 0 || q.value(1).toInt() != 0 || q.value(2).toInt() != q.value(3).toInt())
            return false;
    }
    return true;
}

QVector<int> TSinryoStore::TreatmentDayList(int patientID, int yearMonth)
{
    QVector<int> days;
    QSqlQuery q(m_iryo);
    q.prepare(QStringLiteral("SELECT DISTINCT ページ日 FROM temp.TEMP_月次診療明細 "
                             "WHERE 患者ID=? AND 診療年月=? ORDER BY ページ日"));
    q.addBindValue(patientID);
    q.addBindValue(yearMonth);
    if (q.exec())
        while (q.next())
            days.append(q.value(0).toInt());
    if (QString error; !RowsEnded(q, &error)) {
        fail(QStringLiteral("診療データを読み込めませんでした。"), error);
        return {};
    }
    return days;
}

int TSinryoStore::IsTreatmentDayItem(qint64 id)
{
    QSqlQuery q(m_yakuzai);
    q.prepare(QStringLiteral("SELECT 診療日数 FROM T_薬剤 WHERE 診療日数=1 AND ID=?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? 1 : 0;
}

QString TSinryoStore::SectionNameOf(int code)
{
    QSqlQuery q(m_yakuzai);
    q.prepare(QStringLiteral("SELECT 医事名称 FROM Ｐコード WHERE Ｐコード=?"));
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QVector<TSinryoRow> TSinryoStore::LoadPage(int patientID, int yearMonth, int day)
{
    QVector<TSinryoRow> rows;
    m_unreadPage = {};
    QSqlQuery q(m_iryo);
    q.prepare(QStringLiteral("SELECT Ｐコード, 医事ID, 数量, 回数, 点数・薬価, 計算区分, 診療行為名, 点数, セット検査 "
                             "FROM temp.TEMP_月次診療明細 WHERE 患者ID=? AND 診療年月=? AND ページ日=? ORDER BY 行"));
    q.addBindValue(patientID);
    q.addBindValue(yearMonth);
    q.addBindValue(day);
    QSqlQuery item(m_yakuzai);
    item.prepare(QStringLiteral("SELECT 単位, 診療日数 FROM T_薬剤 WHERE ID=?"));
    int prevCode = -1;
    if (q.exec()) {
        while (q.next()) {
            const int code = intOf(q.value(0));
            const qint64 id = q.value(1).toLongLong();
            const int setLine = intOf(q.value(8));
            const int kind = intOf(q.value(5));
            TSinryoRow r;
            item.addBindValue(id);
            const bool inMaster = item.exec() && item.next();
            if (!RowsEnded(item))
                break;
            if (setLine == 0 && !inMaster)
                continue;
            if (inMaster)
                r[ColTani] = item.value(0).toString();
            const bool dayItem = inMaster && intOf(item.value(1)) == 1;
            item.finish();
            r[ColKubun] = code != prevCode ? SectionNameOf(code) : QString();
            prevCode = code;
            r[ColKeisan] = QString::number(kind);
            const double quantity = q.value(2).toDouble();
            if (kind == 3 || kind == 4)
                r[ColSuryo] = quantity != 0 ? QString::number(quantity, 'f', 2) : QString();
            else
                r[ColSuryo] = QStringLiteral("-");
            r[ColHeldSuryo] = quantity != 0 ? PlainNumber(quantity) : QString();
            const int count = intOf(q.value(3));
            r[ColKaisu] = kind == 0 ? QStringLiteral("-") : (count != 0 ? QString::number(count) : QString());
            r[ColPCode] = QString::number(code);
            r[ColIjiID] = QString::number(id);
            r[ColTensuYakka] = PlainNumber(q.value(4).toDouble());
            r[ColName] = q.value(6).toString();
            r[ColTensu] = QString::number(intOf(q.value(7)));
            r[ColSetKensa] = QString::number(setLine);
            r[ColNissu] = setLine != 0 ? QStringLiteral("0") : QString::number(dayItem ? 1 : 0);
            rows.append(r);
        }
    }
    // A page read in part is not shown, and the day is not written over
    // until it has been read whole.
    QString error;
    if (!RowsEnded(q, &error) || !RowsEnded(item, &error)) {
        m_unreadPage = {true, patientID, yearMonth, day, error};
        fail(QStringLiteral("診療データを読み込めませんでした。"), error);
        rows.clear();
    }
    rows.append(TSinryoRow{});
    return rows;
}

bool TSinryoStore::insertRows(int patientID, int yearMonth, int day, const TSinryoPage &page,
                              const QList<int> &gridRows, const QString &table)
{
    const QString &sql = textsOf(table).InsertRow;
    for (int gridRow : gridRows) {
        const int i = TSinryoPage::IndexOf(gridRow);
        if (i < 0 || i >= page.Rows.size())
            continue;
        const TSinryoRow &r = page.Rows[i];
        // Rows without an item, code or price are not stored.
        const std::optional<TStoredKey> key = storedKey(r);
        if (!key)
            continue;
        SqliteStatement *q = statement(sql);
        if (!q)
            return false;
        bindStoredRow(q, r, *key, patientID, yearMonth, day, gridRow);
        if (!run(sql, q))
            return false;
    }
    return true;
}

bool TSinryoStore::writeRow(int patientID, int yearMonth, int day, const TSinryoPage &page, int gridRow,
                            const QString &table)
{
    const TTableTexts &sql = textsOf(table);
    const int i = TSinryoPage::IndexOf(gridRow);
    const std::optional<TStoredKey> key = i >= 0 && i < page.Rows.size() ? storedKey(page.Rows[i]) : std::nullopt;
    // A row without an item, code or price is not stored.
    if (!key)
        return execKey(sql.DeleteRow, {patientID, yearMonth, day, gridRow});
    // Updated where it is stored under its number, the one row there.
    SqliteStatement *q = statement(sql.UpdateRow);
    if (!q)
        return false;
    bindStoredRow(q, page.Rows[i], *key, patientID, yearMonth, day, gridRow);
    if (!run(sql.UpdateRow, q))
        return false;
    const int updated = q->rowsChanged();
    if (updated == 1)
        return true;
    // None under the number: a new row. Several: they become this one.
    if (updated > 1 && !execKey(sql.DeleteRow, {patientID, yearMonth, day, gridRow}))
        return false;
    return insertRows(patientID, yearMonth, day, page, {gridRow}, table);
}

bool TSinryoStore::insertPoints(int patientID, int yearMonth, int day, const TSinryoPage &page,
                                const TSinryoSections &sections, const QString &table)
{
    for (const TPointsRow &p : PointsRowsOf(page, sections))
        if (!execKey(textsOf(table).InsertPoints, {patientID, yearMonth, day, p.Code, p.Points, p.Count, p.AddedPoints}))
            return false;
    return true;
}

QVector<TSinryoStore::TPointsRow> TSinryoStore::PointsRowsOf(const TSinryoPage &page, const TSinryoSections &sections)
{
    // One row per section with points, in section order.
    QVector<TPointsRow> rows;
    rows.reserve(TSinryoSections::Count);
    for (int s = 0; s < TSinryoSections::Count; ++s) {
        const TSectionTotal &t = page.SectionTotals[s];
        if (t.Points != 0)
            rows.append({sections.CodeOf(s), t.Points, t.Count, t.AddedPoints});
    }
    return rows;
}

bool TSinryoStore::writeChangedPoints(int patientID, int yearMonth, int day, const QVector<TPointsRow> &stored,
                                      const QVector<TPointsRow> &wanted, const QString &table)
{
    // Compared per receipt code; a code whose rows are unchanged is not
    // written at all. A day has a handful of points rows.
    std::vector<int> codes;
    for (const QVector<TPointsRow> *rows : {&stored, &wanted})
        for (const TPointsRow &p : *rows)
            codes.push_back(p.Code);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    const TTableTexts &sql = textsOf(table);
    const auto ofCode = [](const QVector<TPointsRow> &rows, int code) {
        QVarLengthArray<TPointsRow, 2> out;
        for (const TPointsRow &p : rows)
            if (p.Code == code)
                out.append(p);
        return out;
    };
    for (const int code : codes) {
        const auto was = ofCode(stored, code), now = ofCode(wanted, code);
        if (std::equal(was.begin(), was.end(), now.begin(), now.end()))
            continue;
        if (was.size() == 1 && now.size() == 1) {
            const TPointsRow &p = now.front();
            if (!execKey(sql.UpdatePoints, {p.Points, p.Count, p.AddedPoints, patientID, yearMonth, day, code}))
                return false;
            continue;
        }
        if (!was.isEmpty() && !execKey(sql.DeletePoints, {patientID, yearMonth, day, code}))
            return false;
        for (const TPointsRow &p : now)
            if (!execKey(sql.InsertPoints, {patientID, yearMonth, day, p.Code, p.Points, p.Count, p.AddedPoints}))
                return false;
    }
    return true;
}

bool TSinryoStore::writeDayRows(int patientID, int yearMonth, int day, const TSinryoPage &page,
                                const QString &table)
{
    QList<int> all;
    for (int i = 0; i < page.Rows.size(); ++i)
        all.append(TSinryoPage::GridRowOf(i));
    return execKey(textsOf(table).DeleteDay, {patientID, yearMonth, day})
           && insertRows(patientID, yearMonth, day, page, all, table);
}

bool TSinryoStore::writeWholeDay(int patientID, int yearMonth, int day, const TSinryoPage &page,
                                 const TSinryoSections &sections)
{
    for (const auto &pair : {qMakePair(DetailTable, PointsTable), qMakePair(WorkDetailTable, WorkPointsTable)}) {
        if (!writeDayRows(patientID, yearMonth, day, page, pair.first)
            || !execKey(textsOf(pair.second).DeleteDay, {patientID, yearMonth, day})
            || !insertPoints(patientID, yearMonth, day, page, sections, pair.second))
            return false;
    }
    return true;
}

bool TSinryoStore::patientExists(int patientID)
{
    SqliteStatement *q = statement(QStringLiteral("SELECT count(*) FROM T_患者 WHERE 患者ID=?"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    if (!q->exec() || !q->next()) {
        m_lastError = DatabaseErrorText(q->lastError());
        return false;
    }
    const bool found = q->int64Value(0) > 0;
    q->finish();
    if (!found)
        m_refusal = Refusal::PatientGone;
    return found;
}

bool TSinryoStore::dayUnchanged(int patientID, int yearMonth, int day, bool *asWritten)
{
    if (asWritten)
        *asWritten = false;
    if (!patientExists(patientID))
        return false;
    if (dayAsWritten(patientID, yearMonth, day)) {
        if (asWritten)
            *asWritten = true;
        return true;
    }
    // Nothing wrote since the work copy was made: the day is stored as it
    // holds it.
    if (m_copied.Known && m_copied.PatientID == patientID && m_copied.YearMonth == yearMonth) {
        qint64 changes = 0, version = 0;
        if (!readCounters(&changes, &version))
            return false;
        if (changes == m_copied.Changes && version == m_copied.DataVersion)
            return true;
    }
    // Rows on one side only, either way, or a row there twice on one side.
    for (const auto &pair : {qMakePair(DetailTable, WorkDetailTable), qMakePair(PointsTable, WorkPointsTable)}) {
        const QString where = QStringLiteral(" WHERE 患者ID=? AND 診療年月=? AND ページ日=?");
        const QString stored = QStringLiteral("SELECT * FROM main.%1").arg(pair.first) + where;
        const QString work = QStringLiteral("SELECT * FROM %1").arg(pair.second) + where;
        SqliteStatement *q = statement(QStringLiteral("SELECT EXISTS (%1 EXCEPT %2) OR EXISTS (%2 EXCEPT %1) "
                                                "OR (SELECT count(*) FROM (%1)) <> (SELECT count(*) FROM (%2))")
                                     .arg(stored, work));
        if (!q)
            return false;
        for (int i = 0; i < 6; ++i) {
            q->addBindValue(patientID);
            q->addBindValue(yearMonth);
            q->addBindValue(day);
        }
        if (!q->exec() || !q->next()) {
            m_lastError = DatabaseErrorText(q->lastError());
            return false;
        }
        const bool differs = q->value(0).toInt() != 0;
        q->finish();
        if (differs) {
            m_refusal = Refusal::Changed;
            return false;
        }
    }
    return true;
}

bool TSinryoStore::refused(Refusal why)
{
    m_refusal = why;
    m_lastError = why == Refusal::PatientGone ? PatientGoneMessage() : ChangedElsewhereMessage();
    Messages::warning(m_lastError);
    return false;
}

bool TSinryoStore::readStoredPoints(int patientID, int yearMonth, int day, QVector<TPointsRow> *rows)
{
    SqliteStatement *q = statement(QStringLiteral("SELECT Ｐコード, 点数, 回数, 内加算点数 FROM main.T_月次診療点数 "
                                            "WHERE 患者ID=? AND 診療年月=? AND ページ日=? ORDER BY rowid"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    q->addBindValue(yearMonth);
    q->addBindValue(day);
    if (!q->exec()) {
        m_lastError = DatabaseErrorText(q->lastError());
        return false;
    }
    rows->clear();
    while (q->next())
        rows->append({intOf(q->value(0)), intOf(q->value(1)), intOf(q->value(2)), intOf(q->value(3))});
    const bool ended = RowsEnded(*q, &m_lastError);
    q->finish();
    return ended;
}

bool TSinryoStore::readCounters(qint64 *changes, qint64 *dataVersion)
{
    // Two plain reads: the pragma's table form prepares the pragma anew
    // at every read.
    const auto readOne = [this](const QString &sql, qint64 *value) {
        SqliteStatement *q = statement(sql);
        if (!q || !q->exec() || !q->next()) {
            if (q)
                m_lastError = DatabaseErrorText(q->lastError());
            return false;
        }
        *value = q->int64Value(0);
        q->finish();
        return true;
    };
    return readOne(QStringLiteral("SELECT total_changes()"), changes)
           && readOne(QStringLiteral("PRAGMA main.data_version"), dataVersion);
}

bool TSinryoStore::rememberDay(int patientID, int yearMonth, int day, const QList<int> &rows,
                               const QVector<TPointsRow> &points, QHash<int, std::optional<TPrintedDetail>> details)
{
    m_written = {};
    if (!readCounters(&m_written.Changes, &m_written.DataVersion))
        return false;
    m_written.Known = true;
    m_written.PatientID = patientID;
    m_written.YearMonth = yearMonth;
    m_written.Day = day;
    m_written.Rows = rows;
    m_written.Points = points;
    m_written.Details = std::move(details);
    return true;
}

bool TSinryoStore::dayAsWritten(int patientID, int yearMonth, int day)
{
    if (!m_written.Known || m_written.PatientID != patientID || m_written.YearMonth != yearMonth
        || m_written.Day != day)
        return false;
    qint64 changes = 0, version = 0;
    return readCounters(&changes, &version) && changes == m_written.Changes && version == m_written.DataVersion;
}

bool TSinryoStore::pageUnread(int patientID, int yearMonth, int day) const
{
    return m_unreadPage.Known && m_unreadPage.PatientID == patientID && m_unreadPage.YearMonth == yearMonth
           && m_unreadPage.Day == day;
}

bool TSinryoStore::SavePage(int patientID, int yearMonth, int day, const TSinryoPage &page,
                            const TSinryoSections &sections)
{
    m_lastError.clear();
    m_refusal = Refusal::None;
    if (pageUnread(patientID, yearMonth, day))
        return fail(QStringLiteral("診療データの保存に失敗しました。"), m_unreadPage.Error);
    TWriteTransaction t(m_iryo, &m_transaction);
    bool asWritten = false;
    bool ok = begun(t) && dayUnchanged(patientID, yearMonth, day, &asWritten);
    // What the receipts print of the day before it is written again.
    const QVector<TPointsRow> wanted = PointsRowsOf(page, sections);
    QVector<TPointsRow> stored = m_written.Points;
    bool detailsChanged = false;
    ok = ok && (asWritten || readStoredPoints(patientID, yearMonth, day, &stored))
         && dayDetailsChanged(patientID, yearMonth, day, &page, &detailsChanged);
    const int changed = (detailsChanged ? SheetDetails : 0) | (pointsByCodeDiffer(stored, wanted) ? SheetPoints : 0);
    m_written = {};
    ok = ok && writeWholeDay(patientID, yearMonth, day, page, sections)
         && writeMonthFigures(patientID, yearMonth, nullptr, changed)
         && rememberDay(patientID, yearMonth, day, StoredNumbers(page), wanted, pageDetails(page));
    ok = finish(t, ok);
    if (!ok) {
        m_written = {};
        if (m_refusal != Refusal::None)
            return refused(m_refusal);
        return fail(QStringLiteral("診療データの保存に失敗しました。"), m_lastError);
    }
    return true;
}

QList<int> TSinryoStore::StoredNumbers(const TSinryoPage &page)
{
    // Asked at every save of a row: the cells of each row are read again
    // only when their texts changed since the last time.
    const auto same = [](const QString &a, const QString &b) {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    };
    m_rowKeys.resize(page.Rows.size());
    TRowKeyCells *keys = m_rowKeys.data();
    const TSinryoRow *rows = page.Rows.constData();
    QList<int> numbers;
    numbers.reserve(page.Rows.size());
    for (int i = 0; i < page.Rows.size(); ++i) {
        const TSinryoRow &r = rows[i];
        TRowKeyCells &kept = keys[i];
        const std::array<const QString *, 3> cells = {&r[ColIjiID], &r[ColPCode], &r[ColTensuYakka]};
        if (!same(*cells[0], kept.Cells[0]) || !same(*cells[1], kept.Cells[1]) || !same(*cells[2], kept.Cells[2])) {
            kept.Cells = {*cells[0], *cells[1], *cells[2]};
            kept.Stored = storedKey(r).has_value();
        }
        if (kept.Stored)
            numbers.append(TSinryoPage::GridRowOf(i));
    }
    return numbers;
}

bool TSinryoStore::StoredRowsMatch(int patientID, int yearMonth, int day, const QList<int> &expected, bool *matches)
{
    *matches = false;
    for (const QString &table : {DetailTable, WorkDetailTable}) {
        SqliteStatement *q =
            statement(QStringLiteral("SELECT 行 FROM %1 WHERE 患者ID=? AND 診療年月=? AND ページ日=? ORDER BY 行").arg(table));
        if (!q)
            return false;
        q->addBindValue(patientID);
        q->addBindValue(yearMonth);
        q->addBindValue(day);
        QList<int> stored;
        if (q->exec())
            while (q->next())
                stored.append(q->value(0).toInt());
        const bool ended = RowsEnded(*q, &m_lastError);
        q->finish();
        if (!ended)
            return false;
        if (stored != expected)
            return true;
    }
    *matches = true;
    return true;
}

bool TSinryoStore::SaveRows(int patientID, int yearMonth, int day, const TSinryoPage &page,
                            const QList<int> &gridRows, const TSinryoSections &sections)
{
    m_lastError.clear();
    m_refusal = Refusal::None;
    if (pageUnread(patientID, yearMonth, day))
        return fail(QStringLiteral("診療データの保存に失敗しました。"), m_unreadPage.Error);
    const QList<int> numbers = StoredNumbers(page);
    // The sections of the rows written: only their points can have moved.
    TSectionSet touched;
    for (int gridRow : gridRows) {
        const int i = TSinryoPage::IndexOf(gridRow);
        if (i >= 0 && i < page.Rows.size())
            touched.insert(sections.IndexOf(CellInt(page.Rows[i][ColPCode], 0)));
    }
    const auto ofTouched = [&](const QVector<TPointsRow> &rows, bool wanted) {
        QVector<TPointsRow> out;
        out.reserve(rows.size());
        for (const TPointsRow &p : rows)
            if (touched.contains(sections.IndexOf(p.Code)) == wanted)
                out.append(p);
        return out;
    };
    TWriteTransaction t(m_iryo, &m_transaction);
    // Read inside the transaction: no other program can write in between.
    // The page was built from the work copy: when another program changed
    // the day since, nothing of it is written.
    bool dayAsLastWritten = false;
    bool ok = begun(t) && dayUnchanged(patientID, yearMonth, day, &dayAsLastWritten);
    const bool asWritten = ok && dayAsLastWritten && m_written.Rows == numbers;
    // A row written under another code takes its points from its old section.
    // Each row is compared with what the receipts print of it as stored.
    bool detailsChanged = false;
    static const QString storedRowSql = QStringLiteral("SELECT %1 FROM main.T_月次診療明細 "
                                                       "WHERE 患者ID=? AND 診療年月=? AND ページ日=? AND 行=?")
                                            .arg(PrintedDetailColumns());
    // While the day is as last written, the rows this store wrote are
    // known without reading them.
    QHash<int, std::optional<TPrintedDetail>> details;
    if (asWritten)
        details = std::move(m_written.Details);
    // What each row written will be stored as.
    QVarLengthArray<std::optional<TPrintedDetail>, 8> written;
    for (int gridRow : gridRows) {
        const int i = TSinryoPage::IndexOf(gridRow);
        written.append(i >= 0 && i < page.Rows.size() ? printedDetailOf(page.Rows[i]) : std::nullopt);
    }
    for (qsizetype w = 0; w < gridRows.size() && ok; ++w) {
        const int gridRow = gridRows[w];
        std::optional<TPrintedDetail> now = written[w];
        // A row the receipts leave off is compared as no row.
        if (now && !DetailPrints(*now))
            now.reset();
        if (const auto known = details.constFind(gridRow); known != details.cend()) {
            // As below, of the one row or none.
            bool printed = false;
            if (const std::optional<TPrintedDetail> &stored = *known) {
                touched.insert(sections.IndexOf(stored->NoCode ? 0 : stored->Code));
                printed = DetailPrints(*stored);
                if (printed && (!now || !(*stored == *now)))
                    detailsChanged = true;
            }
            if (!printed && now)
                detailsChanged = true;
            continue;
        }
        SqliteStatement *q = statement(storedRowSql);
        if (!q) {
            ok = false;
            break;
        }
        for (const int v : {patientID, yearMonth, day, gridRow})
            q->addBindInt64(v);
        if (!q->exec()) {
            m_lastError = DatabaseErrorText(q->lastError());
            ok = false;
            break;
        }
        // A row with nothing stored under its number leaves the stored
        // numbers other than the page's: the day is compared whole below.
        int found = 0;
        while (q->next()) {
            touched.insert(sections.IndexOf(q->isNull(0) ? 0 : q->intValue(0)));
            const TPrintedDetail stored = PrintedDetailOf(*q).Detail;
            if (DetailPrints(stored) && (found++ > 0 || !now || !(stored == *now)))
                detailsChanged = true;
        }
        // A row the receipts did not print that now prints.
        if (found == 0 && now)
            detailsChanged = true;
        ok = RowsEnded(*q, &m_lastError);
        q->finish();
        if (!ok)
            break;
    }
    // Rows are found by their number on the page. When the stored numbers
    // are not the page's (a gap left by an empty row, a row whose item left
    // the master), rewriting single rows would duplicate rows: the day's
    // item rows are written instead, and with them every section.
    bool matches = true;
    ok = ok && (asWritten || StoredRowsMatch(patientID, yearMonth, day, numbers, &matches));
    const bool renumber = ok && !matches;
    if (renumber)
        for (int i = -1; i < TSinryoSections::Count; ++i)
            touched.insert(i);
    // The day's rows are written whole: compared whole, in printed order.
    if (renumber)
        ok = dayDetailsChanged(patientID, yearMonth, day, &page, &detailsChanged);
    const QVector<TPointsRow> points = ofTouched(PointsRowsOf(page, sections), true);
    // The day's points rows as stored: only the sections whose points the
    // edit changed are written, the others are left as they are.
    QVector<TPointsRow> stored = m_written.Points;
    if (ok && !asWritten)
        ok = readStoredPoints(patientID, yearMonth, day, &stored);
    const QVector<TPointsRow> storedTouched = ofTouched(stored, true);
    for (const auto &pair : {qMakePair(DetailTable, PointsTable), qMakePair(WorkDetailTable, WorkPointsTable)}) {
        if (renumber) {
            ok = ok && writeDayRows(patientID, yearMonth, day, page, pair.first);
        } else {
            for (int gridRow : gridRows)
                ok = ok && writeRow(patientID, yearMonth, day, page, gridRow, pair.first);
        }
        ok = ok && writeChangedPoints(patientID, yearMonth, day, storedTouched, points, pair.second);
    }
    // While the day is as this store last wrote it, nothing else wrote to
    // the file: the month's figures follow from the points rows replaced.
    TDayPointsMove move;
    if (asWritten) {
        for (const TPointsRow &p : storedTouched)
            move.Before.append({p.Code, p.Points, p.Count, p.AddedPoints});
        for (const TPointsRow &p : points)
            move.After.append({p.Code, p.Points, p.Count, p.AddedPoints});
    }
    const int changed = (detailsChanged ? SheetDetails : 0) | (pointsByCodeDiffer(storedTouched, points) ? SheetPoints : 0);
    // The rows written, as now stored: each the one row under its number,
    // or none.
    if (renumber) {
        details = pageDetails(page);
    } else {
        for (qsizetype w = 0; w < gridRows.size(); ++w)
            details.insert(gridRows[w], std::move(written[w]));
    }
    ok = ok && writeMonthFigures(patientID, yearMonth, asWritten ? &move : nullptr, changed)
         && rememberDay(patientID, yearMonth, day, numbers, ofTouched(stored, false) + points, std::move(details));
    ok = finish(t, ok);
    if (!ok) {
        m_written = {};
        if (m_refusal != Refusal::None)
            return refused(m_refusal);
        return fail(QStringLiteral("診療データの保存に失敗しました。"), m_lastError);
    }
    return true;
}

bool TSinryoStore::DeleteDay(int patientID, int yearMonth, int day)
{
    m_lastError.clear();
    m_refusal = Refusal::None;
    if (pageUnread(patientID, yearMonth, day))
        return fail(QStringLiteral("診療データの削除に失敗しました。"), m_unreadPage.Error);
    TWriteTransaction t(m_iryo, &m_transaction);
    bool asWritten = false;
    bool ok = begun(t) && dayUnchanged(patientID, yearMonth, day, &asWritten);
    // The day's rows, as the receipts print them, go.
    QVector<TPointsRow> stored = m_written.Points;
    bool detailsChanged = false;
    ok = ok && (asWritten || readStoredPoints(patientID, yearMonth, day, &stored))
         && dayDetailsChanged(patientID, yearMonth, day, nullptr, &detailsChanged);
    const int changed = (detailsChanged ? SheetDetails : 0) | (!stored.isEmpty() ? SheetPoints : 0);
    m_written = {};
    for (const QString &table : {DetailTable, WorkDetailTable, PointsTable, WorkPointsTable})
        ok = ok && execKey(textsOf(table).DeleteDay, {patientID, yearMonth, day});
    ok = ok && writeMonthFigures(patientID, yearMonth, nullptr, changed);
    ok = finish(t, ok);
    if (!ok && m_refusal != Refusal::None)
        return refused(m_refusal);
    if (!ok)
        return fail(QStringLiteral("診療データの削除に失敗しました。"), m_lastError);
    return true;
}

QVector<TPointsSumRow> TSinryoStore::pointsRows(const QString &table, int patientID, int yearMonth)
{
    QVector<TPointsSumRow> rows;
    SqliteStatement *q = statement(QStringLiteral("SELECT Ｐコード, Sum(点数), Sum(回数), Sum(内加算点数) FROM %1 "
                                            "WHERE 患者ID=? AND 診療年月=? AND ページ日>0 "
                                            "GROUP BY 患者ID, 診療年月, Ｐコード ORDER BY Ｐコード")
                                 .arg(table));
    if (!q)
        return rows;
    q->addBindValue(patientID);
    q->addBindValue(yearMonth);
    if (q->exec())
        while (q->next())
            rows.append({q->intValue(0), q->int64Value(1), q->int64Value(2), q->int64Value(3)});
    if (!RowsEnded(*q, &m_lastError))
        rows.clear();
    q->finish();
    return rows;
}

bool TSinryoStore::WorkPointsRows(int patientID, int yearMonth, int day, QVector<TDayPointsRow> *rows)
{
    rows->clear();
    SqliteStatement *q = statement(day > 0 ? QStringLiteral("SELECT ページ日, Ｐコード, 点数, 回数, 内加算点数 FROM temp.TEMP_月次診療点数 "
                                                      "WHERE 患者ID=? AND 診療年月=? AND ページ日=?")
                                     : QStringLiteral("SELECT ページ日, Ｐコード, 点数, 回数, 内加算点数 FROM temp.TEMP_月次診療点数 "
                                                      "WHERE 患者ID=? AND 診療年月=? AND ページ日>0"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    q->addBindValue(yearMonth);
    if (day > 0)
        q->addBindValue(day);
    if (q->exec())
        while (q->next())
            rows->append(TDayPointsRow{q->intValue(0), {q->intValue(1), q->int64Value(2), q->int64Value(3), q->int64Value(4)}});
    QString error;
    const bool ended = RowsEnded(*q, &error);
    q->finish();
    if (!ended) {
        rows->clear();
        return fail(QStringLiteral("診療データを読み込めませんでした。"), error);
    }
    return true;
}

QVector<TPointsSumRow> TSinryoStore::MonthPointsRows(int patientID, int yearMonth)
{
    return pointsRows(WorkPointsTable, patientID, yearMonth);
}

void TSinryoStore::SetMonthFigureRules(const TMonthFigureRules &rules)
{
    m_getuji.SetFigureRules(rules);
}

bool TSinryoStore::dayDetailsChanged(int patientID, int yearMonth, int day, const TSinryoPage *page, bool *changed)
{
    *changed = false;
    SqliteStatement *q = statement(QStringLiteral("SELECT %1 FROM main.T_月次診療明細 WHERE 患者ID=? AND 診療年月=? "
                                                  "AND ページ日=? ORDER BY 行, Ｐコード, rowid")
                                       .arg(PrintedDetailColumns()));
    if (!q)
        return false;
    for (const int v : {patientID, yearMonth, day})
        q->addBindInt64(v);
    if (!q->exec()) {
        m_lastError = DatabaseErrorText(q->lastError());
        return false;
    }
    std::vector<TPlacedDetail> before, after;
    while (q->next())
        before.push_back(PrintedDetailOf(*q));
    const bool ended = RowsEnded(*q, &m_lastError);
    q->finish();
    if (!ended)
        return false;
    if (page)
        for (int i = 0; i < page->Rows.size(); ++i)
            if (std::optional<TPrintedDetail> d = printedDetailOf(page->Rows[i])) {
                const qint64 group = PrintedDetailGroup(QString::number(d->Code));
                after.push_back({group, day, TSinryoPage::GridRowOf(i), std::move(*d)});
            }
    *changed = asPrinted(std::move(before)) != asPrinted(std::move(after));
    return true;
}

bool TSinryoStore::writeMonthFigures(int patientID, int yearMonth, const TDayPointsMove *move, int changedParts)
{
    if (m_getuji.WriteFigures(patientID, yearMonth, move, changedParts))
        return true;
    m_lastError = m_getuji.LastError();
    return false;
}

std::optional<TSeikyu> TSinryoStore::LoadMonthSummary(int patientID, int yearMonth, bool shown)
{
    return m_getuji.Load(patientID, yearMonth, shown);
}

TSinryoStore::SummaryWrite TSinryoStore::SaveMonthSummary(const TSeikyu &s)
{
    TSeikyu written = s;
    return saveSummary(written, nullptr);
}

TSinryoStore::SummaryWrite TSinryoStore::SaveMonthSummary(TSeikyu &s, const TSummaryFromRows &from)
{
    return saveSummary(s, &from);
}

TSinryoStore::SummaryWrite TSinryoStore::saveSummary(TSeikyu &s, const TSummaryFromRows *from)
{
    m_lastError.clear();
    m_refusal = Refusal::None;
    const SummaryWrite written = m_getuji.Save(s, from);
    if (written == SummaryWrite::Failed)
        fail(TSinryoGetuji::FailedText(), m_getuji.LastError());
    else if (written == SummaryWrite::Refused && m_getuji.LastRefusal() == TGetujiWriter::Outcome::PatientGone)
        refused(Refusal::PatientGone);
    else if (written == SummaryWrite::Refused) {
        // The day's rows went with their own writes: only the summary is
        // read again, and the words say who changed it.
        m_refusal = Refusal::Changed;
        m_lastError = SummaryChangedMessage(m_getuji.RefusedOverThisProgram());
        Messages::warning(m_lastError);
    }
    return written;
}

bool TSinryoStore::readDiseases(int patientID, QVector<QVariantList> *rows)
{
    rows->clear();
    SqliteStatement *q = statement(QStringLiteral("SELECT 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病 FROM T_傷病名 "
                                            "WHERE 患者ID=? ORDER BY 行, rowid"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    if (!q->exec()) {
        m_lastError = DatabaseErrorText(q->lastError());
        return false;
    }
    while (q->next())
        rows->append({q->value(0), q->value(1), q->value(2), q->value(3), q->value(4), q->value(5)});
    const bool ended = RowsEnded(*q, &m_lastError);
    q->finish();
    return ended;
}

QVector<TSyobyoRow> TSinryoStore::LoadDiseases(int patientID)
{
    m_diseases = {};
    QVector<QVariantList> stored;
    if (!readDiseases(patientID, &stored)) {
        m_diseases = {false, patientID, {}, m_lastError};
        fail(QStringLiteral("傷病名を読み込めませんでした。"), m_lastError);
        return {};
    }
    m_diseases = {true, patientID, stored};
    QVector<TSyobyoRow> rows;
    for (const QVariantList &v : stored) {
        TSyobyoRow r;
        r.Name = v[1].toString();
        r.StartDate = v[2].toString();
        r.Tenki = intOf(v[3]);
        r.TenkiDate = v[4].toString();
        r.SyuSyobyo = v[5];
        rows.append(r);
    }
    return rows;
}

bool TSinryoStore::diseasesUnchanged(int patientID, QVector<QVariantList> *stored)
{
    if (!patientExists(patientID))
        return false;
    if (!m_diseases.ReadError.isEmpty() && m_diseases.PatientID == patientID) {
        m_lastError = m_diseases.ReadError;
        return false;
    }
    if (!readDiseases(patientID, stored))
        return false;
    // Diseases this store never showed are not checked.
    if (m_diseases.Known && m_diseases.PatientID == patientID && *stored != m_diseases.Rows) {
        m_refusal = Refusal::Changed;
        return false;
    }
    return true;
}

namespace {

// The stored disease rows (with their row numbers first) as the receipts
// read them.
QList<TSheetDisease> sheetDiseasesOf(const QVector<QVariantList> &rows)
{
    QList<TSheetDisease> out;
    for (const QVariantList &v : rows)
        out.append({v[1].toString(), TKanjaRecord::DateOf(v[2]), intOf(v[3]), TKanjaRecord::DateOf(v[4])});
    return out;
}

} // namespace

bool TSinryoStore::clearDiseaseFlags(int patientID, const QVector<QVariantList> &before,
                                     const QVector<QVariantList> &after)
{
    if (before == after)
        return true;
    // Only a month whose receipt is marked issued has a flag to clear.
    const QStringList flags = GetujiFlagsClearedByParts(SheetDiseases);
    SqliteStatement *q = statement(QStringLiteral("SELECT 診療年月, %1 FROM T_月次診療 WHERE 患者ID=?")
                                       .arg(flags.join(QLatin1Char(','))));
    if (!q)
        return false;
    q->addBindValue(patientID);
    if (!q->exec()) {
        m_lastError = DatabaseErrorText(q->lastError());
        return false;
    }
    QList<int> issued;
    while (q->next())
        for (int f = 0; f < flags.size(); ++f)
            if (!TGetujiWriter::SameValue(q->value(f + 1), 0)) {
                issued.append(q->intValue(0));
                break;
            }
    const bool ended = RowsEnded(*q, &m_lastError);
    q->finish();
    if (!ended)
        return false;
    const QList<TSheetDisease> was = sheetDiseasesOf(before), now = sheetDiseasesOf(after);
    for (const int month : std::as_const(issued))
        if (ListedDiseases(was, month) != ListedDiseases(now, month) && !m_getuji.ClearFlags(patientID, month, SheetDiseases)) {
            m_lastError = m_getuji.LastError();
            return false;
        }
    return true;
}

bool TSinryoStore::SaveDiseases(int patientID, const QVector<TSyobyoRow> &rows)
{
    m_lastError.clear();
    m_refusal = Refusal::None;
    TWriteTransaction t(m_iryo, &m_transaction);
    // Read inside the transaction: no other program can write in between.
    QVector<QVariantList> before;
    bool ok = begun(t) && diseasesUnchanged(patientID, &before)
              && execBound(QStringLiteral("DELETE FROM T_傷病名 WHERE 患者ID=?"), {patientID});
    auto dateValue = [](const QString &d) { return d.isEmpty() ? QVariant() : QVariant(d); };
    for (int i = 0; i < rows.size() && ok; ++i) {
        const TSyobyoRow &r = rows[i];
        if (r.Name.isEmpty())
            continue;
        ok = execBound(QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) "
                                      "VALUES (?,?,?,?,?,?,?)"),
                       {patientID, i + 1, r.Name, dateValue(r.StartDate), r.Tenki, dateValue(r.TenkiDate), r.SyuSyobyo});
    }
    // The rows as written are those the next save is checked against.
    QVector<QVariantList> written;
    ok = ok && readDiseases(patientID, &written);
    // A receipt that would list its diseases otherwise is to be issued
    // again, in whichever month.
    ok = ok && clearDiseaseFlags(patientID, before, written);
    ok = finish(t, ok);
    if (!ok) {
        if (m_refusal != Refusal::None)
            return refused(m_refusal);
        return fail(QStringLiteral("傷病名の保存に失敗しました。"), m_lastError);
    }
    m_diseases = {true, patientID, written};
    return true;
}
