// One treatment edit as treatment entry saves it after a cell was changed,
// on a file in WAL mode with synchronous FULL, against a bare program doing
// the same SQLite work with prepared statements. Two figures:
//
// - the save: TSinryoStore::SaveRows of the edited row (and the rows whose
//   points the recalculation changed) against the bare save: the changed
//   item rows and the changed points rows of the day in the tables and
//   their work copies, in one IMMEDIATE transaction (one fsync), each
//   changed row updated in place, with the reads treatment entry makes
//   inside it so that another program's change is never overwritten (the
//   patient still registered, SQLite's change counters before and after),
//   and the
//   month record's figures that follow from the stored rows written in the
//   same transaction (the cost from the month's points rows, the copay
//   from the patient's share, the deduction when the copay moved, the
//   issued flags reset and 修正 set, only when a figure changed). The
//   project's store runs with the figure rules treatment entry gives it;
// - the whole edit as the grid calls it: TSinryoModel::SaveEditedRow
//   (recalculation, the save, the month sums) against the bare program's
//   recalculation, save, read of the day's points rows from its work copy
//   and month sums. The arithmetic of the page and of the section sums is
//   the same code on both sides; the rest is the project's own.
//
// Both files start from the same data; at the end the stored rows of the
// four tables, the month record and the month sums must be identical.
//
//   bench_edit [runs] [off]   off: synchronous OFF on both sides, which
//                             leaves the work besides the fsync
#include "bench/BenchSupport.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoModel.h"
#include "daily/SinryoSections.h"
#include "daily/SinryoStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <map>

using namespace SinryoCalc;

namespace {

constexpr int Patient = 1;
constexpr int Month = 202410;
constexpr int Day = 15;

// The bare program: plain SQLite, statements prepared once.
class BareStore {
public:
    BareStore(const QString &file, const char *synchronous)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 10000);
        exec(QByteArray("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous + ";");
        exec("CREATE TEMP TABLE TEMP_月次診療明細 AS SELECT * FROM main.T_月次診療明細 WHERE 0;"
             "CREATE TEMP TABLE TEMP_月次診療点数 AS SELECT * FROM main.T_月次診療点数 WHERE 0;"
             "CREATE INDEX temp.IX_作業明細 ON TEMP_月次診療明細 (患者ID, 診療年月, ページ日, 行);"
             "CREATE INDEX temp.IX_作業点数 ON TEMP_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード);");
        m_begin = prepare("BEGIN IMMEDIATE");
        m_commit = prepare("COMMIT");
        const char *tables[2][2] = {{"main.T_月次診療明細", "main.T_月次診療点数"},
                                    {"temp.TEMP_月次診療明細", "temp.TEMP_月次診療点数"}};
        for (int t = 0; t < 2; ++t) {
            const QByteArray detail = tables[t][0], points = tables[t][1];
            m_delRow[t] = prepare("DELETE FROM " + detail + " WHERE 患者ID=? AND 診療年月=? AND ページ日=? AND 行=?");
            m_updRow[t] = prepare("UPDATE " + detail
                                  + " SET Ｐコード=?4,医事ID=?5,点数・薬価=?6,数量=?7,回数=?8,計算区分=?10,診療行為名=?11,"
                                    "点数=?12,セット検査=?13 WHERE 患者ID=?1 AND 診療年月=?2 AND ページ日=?3 AND 行=?9");
            m_insRow[t] = prepare("INSERT INTO " + detail
                                  + " (患者ID,診療年月,ページ日,Ｐコード,医事ID,点数・薬価,数量,回数,行,計算区分,診療行為名,"
                                    "点数,セット検査) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
            m_updPts[t] = prepare("UPDATE " + points
                                  + " SET 点数=?, 回数=?, 内加算点数=? WHERE 患者ID=? AND 診療年月=? AND ページ日=? AND Ｐコード=?");
            m_insPts[t] = prepare("INSERT INTO " + points
                                  + " (患者ID,診療年月,ページ日,Ｐコード,点数,回数,内加算点数) VALUES (?,?,?,?,?,?,?)");
            m_delPts[t] = prepare("DELETE FROM " + points + " WHERE 患者ID=? AND 診療年月=? AND ページ日=? AND Ｐコード=?");
        }
        // What a careful writer reads inside its transaction: the patient
        // is still registered and no other program wrote since its work
        // copy was made or since its own last write (SQLite's change
        // counters). The month's points move by the
        // day's section totals, so a written row's old code is not needed.
        m_patient = prepare("SELECT count(*) FROM T_患者 WHERE 患者ID=?");
        m_changesRead = prepare("SELECT total_changes()");
        m_versionRead = prepare("PRAGMA main.data_version");
        m_dayPoints = prepare("SELECT ページ日, Ｐコード, 点数, 回数, 内加算点数 FROM temp.TEMP_月次診療点数 "
                              "WHERE 患者ID=? AND 診療年月=? AND ページ日=?");
        // The month record's figures: what is stored, the month's points
        // from the stored rows, and the patient's share and subsidy.
        m_figures = prepare("SELECT 保険請求点, 公費①請求点, 公費②請求点, 保険薬剤一部負担金額, 保険一部負担金額, "
                            "保険一部負担金額修正, 保険診療日数 FROM main.T_月次診療 WHERE 患者ID=? AND 診療年月=?");
        m_monthPoints = prepare("SELECT Ｐコード, 点数 FROM main.T_月次診療点数 "
                                "WHERE 患者ID=? AND 診療年月=? AND ページ日>0");
        m_share = prepare("SELECT 保険者外来負担割合, 補助割合 FROM T_患者 WHERE 患者ID=?");
        // The work copy, with the counters it leaves: the first save, too,
        // finds out whether another program wrote since it was made.
        exec("BEGIN IMMEDIATE;"
             "INSERT INTO temp.TEMP_月次診療明細 SELECT * FROM main.T_月次診療明細 "
             "WHERE 患者ID=1 AND 診療年月=202410 AND ページ日>0;"
             "INSERT INTO temp.TEMP_月次診療点数 SELECT * FROM main.T_月次診療点数 "
             "WHERE 患者ID=1 AND 診療年月=202410 AND ページ日>0;");
        readCounters();
        exec("COMMIT");
        for (int day = 1; day <= 31; ++day)
            readDay(day);
    }
    ~BareStore()
    {
        for (sqlite3_stmt *s : m_all)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // The section totals and treatment days stored for the day, as the
    // page was loaded.
    void setStoredTotals(const TSinryoPage &page)
    {
        m_stored = page.SectionTotals;
        m_pageDays = CountTreatmentDays(page.Rows);
    }

    // pageDays: the page's treatment days, counted by the caller as
    // treatment entry counts them before its store's save.
    bool save(const TSinryoPage &page, const QList<int> &gridRows, const TSinryoSections &sections, int pageDays)
    {
        bool ok = step(m_begin) && readOne(m_patient, {Patient}) > 0 && countersUnchanged();
        // The month's points move by what the save changes in the day's
        // sections.
        sqlite3_int64 pointsChange = 0;
        for (int sec = 0; sec < TSinryoSections::Count; ++sec)
            pointsChange += page.SectionTotals[sec].Points - m_stored[sec].Points;
        for (int t = 0; t < 2 && ok; ++t) {
            for (int gridRow : gridRows) {
                if (!ok)
                    break;
                const TSinryoRow &r = page.Rows[TSinryoPage::IndexOf(gridRow)];
                bool idOk = false, codeOk = false;
                const qint64 id = CellId(r[ColIjiID], 0, &idOk);
                const int code = CellInt(r[ColPCode], 0, &codeOk);
                const std::optional<qint64> price = CellDecimal(r[ColTensuYakka]);
                if (!idOk || id == 0 || !codeOk || !price) {
                    // A row that is not whole is not stored.
                    ok = step(m_delRow[t], {Patient, Month, Day, gridRow});
                    continue;
                }
                // The row where it is stored, else a new one.
                ok = bindRow(m_updRow[t], gridRow, r, code, id, *price) && step(m_updRow[t]);
                if (ok && sqlite3_changes(m_db) == 0)
                    ok = bindRow(m_insRow[t], gridRow, r, code, id, *price) && step(m_insRow[t]);
            }
            for (int sec = 0; sec < TSinryoSections::Count && ok; ++sec) {
                const TSectionTotal &was = m_stored[sec], &now = page.SectionTotals[sec];
                if (was.Points == now.Points && was.Count == now.Count && was.AddedPoints == now.AddedPoints)
                    continue;
                const int code = sections.CodeOf(sec);
                if (now.Points == 0)
                    ok = step(m_delPts[t], {Patient, Month, Day, code});
                else if (was.Points == 0)
                    ok = step(m_insPts[t], {Patient, Month, Day, code, now.Points, now.Count, now.AddedPoints});
                else
                    ok = step(m_updPts[t], {now.Points, now.Count, now.AddedPoints, Patient, Month, Day, code});
            }
        }
        ok = ok && writeFigures(sections, pointsChange, pageDays - m_pageDays) && readCounters() && step(m_commit);
        if (!ok) {
            exec("ROLLBACK");
            m_follow = {};
            return false;
        }
        m_stored = page.SectionTotals;
        m_pageDays = pageDays;
        return true;
    }

    // The row's thirteen values, bound by their numbers in both the insert
    // and the update.
    static bool bindRow(sqlite3_stmt *s, int gridRow, const TSinryoRow &r, int code, qint64 id, qint64 price)
    {
        const QByteArray name = r[ColName].toUtf8();
        return sqlite3_bind_int(s, 1, Patient) == SQLITE_OK && sqlite3_bind_int(s, 2, Month) == SQLITE_OK
               && sqlite3_bind_int(s, 3, Day) == SQLITE_OK && sqlite3_bind_int(s, 4, code) == SQLITE_OK
               && sqlite3_bind_int64(s, 5, id) == SQLITE_OK
               && sqlite3_bind_double(s, 6, double(price) / 10000.0) == SQLITE_OK
               && sqlite3_bind_double(s, 7, double(CellDecimal(r[ColSuryo]).value_or(0)) / 10000.0) == SQLITE_OK
               && sqlite3_bind_int(s, 8, CellInt(r[ColKaisu], 0)) == SQLITE_OK
               && sqlite3_bind_int(s, 9, gridRow) == SQLITE_OK
               && sqlite3_bind_int(s, 10, CellInt(r[ColKeisan], 0)) == SQLITE_OK
               && sqlite3_bind_text(s, 11, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK
               && sqlite3_bind_int(s, 12, CellInt(r[ColTensu], 0)) == SQLITE_OK
               && sqlite3_bind_int(s, 13, CellInt(r[ColSetKensa], 0)) == SQLITE_OK;
    }

    // The month sums after the day was written: the day's points rows are
    // read again from the work copy and replace those held.
    void sumMonthAfterDay(int day, const TSinryoSections &sections)
    {
        readDay(day);
        m_rows.clear();
        for (const auto &[code, c] : m_codes)
            m_rows.append(c.sum);
        m_month.Sum(m_rows, sections);
    }
    const TMonthSum &month() const { return m_month; }

private:
    enum { Cost, Public1, Public2, DrugCopay, Copay, Typed, Days, Columns };
    // What the last commit left: the month's points, the record's figures
    // and the patient's rates. The counters checked at every save say that
    // nothing else wrote since, so they hold until a save fails.
    struct Follow {
        bool known = false;
        sqlite3_int64 points = 0;
        sqlite3_int64 stored[Columns] = {};
        sqlite3_int64 share = 0, subsidy = 0;
    } m_follow;

    // The month as stored: its record's figures, its points (a plain sum
    // of the rows of known sections) and the patient's rates.
    bool readMonth(const TSinryoSections &sections)
    {
        m_follow = {};
        sqlite3_bind_int(m_figures, 1, Patient);
        sqlite3_bind_int(m_figures, 2, Month);
        const int found = sqlite3_step(m_figures);
        for (int c = 0; c < Columns && found == SQLITE_ROW; ++c)
            m_follow.stored[c] = sqlite3_column_int64(m_figures, c); // NULL reads as 0
        sqlite3_reset(m_figures);
        if (found != SQLITE_ROW) // the bench's month has its record
            return false;
        sqlite3_bind_int(m_monthPoints, 1, Patient);
        sqlite3_bind_int(m_monthPoints, 2, Month);
        int rc;
        while ((rc = sqlite3_step(m_monthPoints)) == SQLITE_ROW) {
            const int section = sections.IndexOf(sqlite3_column_int(m_monthPoints, 0));
            if (section >= 0 && section < TSinryoSections::Count)
                m_follow.points += sqlite3_column_int64(m_monthPoints, 1);
        }
        sqlite3_reset(m_monthPoints);
        if (rc != SQLITE_DONE)
            return false;
        sqlite3_bind_int(m_share, 1, Patient);
        if (sqlite3_step(m_share) != SQLITE_ROW) {
            sqlite3_reset(m_share);
            return false;
        }
        m_follow.share = sqlite3_column_int64(m_share, 0);
        m_follow.subsidy = sqlite3_column_int64(m_share, 1);
        sqlite3_reset(m_share);
        m_follow.known = true;
        return true;
    }

    // Inside the save's transaction: the month record's figures that
    // follow from the stored rows, only the columns that changed. The
    // month is read once; after that its points follow from the day's
    // section totals the save replaced.
    bool writeFigures(const TSinryoSections &sections, sqlite3_int64 pointsChange, int daysChange)
    {
        if (m_follow.known)
            m_follow.points += pointsChange;
        else if (!readMonth(sections))
            return false;
        sqlite3_int64 *stored = m_follow.stored;
        const sqlite3_int64 points = m_follow.points, share = m_follow.share, subsidy = m_follow.subsidy;
        const sqlite3_int64 cost = points * 10;
        if (cost < 0 || cost > MaxPoints * 10)
            return false;
        // Points times the share in tenths is yen, rounded to 10 yen,
        // halves up; a copay typed by hand stays.
        const bool automatic = stored[Typed] != 1;
        const sqlite3_int64 copay = automatic ? (points * share + 5) / 10 * 10 : stored[Copay];

        unsigned changed = 0;
        sqlite3_int64 values[6] = {};
        int n = 0;
        const auto set = [&](int column, sqlite3_int64 value) {
            changed |= 1u << column;
            values[n++] = value;
        };
        sqlite3_int64 was[Columns];
        std::copy(stored, stored + Columns, was);
        // The days go with the rows: the stored count moved by the day's
        // change, held to the month's 31 days.
        stored[Days] = std::clamp<sqlite3_int64>(was[Days] + daysChange, 0, 31);
        stored[Cost] = cost;
        stored[Public1] = stored[Public2] = 0;
        if (automatic)
            stored[Copay] = copay;
        if (was[Cost] != cost)
            set(0, cost);
        if (was[Public1] != 0)
            set(1, 0);
        if (was[Public2] != 0)
            set(2, 0);
        if (automatic && was[Copay] != copay) {
            set(3, copay);
            // The subsidy's share of the copayments, halves to even.
            const sqlite3_int64 x = (stored[DrugCopay] + copay) * subsidy;
            sqlite3_int64 deduction = x / 100;
            if (x % 100 > 50 || (x % 100 == 50 && deduction % 2 == 1))
                ++deduction;
            set(4, cost > 0 ? deduction : 0);
        }
        if (stored[Days] != was[Days])
            set(5, stored[Days]);
        if (changed == 0)
            return true;
        sqlite3_stmt *&s = m_updFigures[changed];
        if (!s) {
            static const char *const columns[] = {"保険請求点", "公費①請求点", "公費②請求点", "保険一部負担金額",
                                                  "控除金額", "保険診療日数"};
            QByteArray sql = "UPDATE main.T_月次診療 SET ";
            for (int c = 0; c < 6; ++c)
                if (changed & (1u << c))
                    sql += QByteArray(columns[c]) + "=?,";
            sql += "レセプト発行済=0,請求書発行済=0,領収書発行済=0,修正=1 WHERE 患者ID=? AND 診療年月=?";
            s = prepare(sql);
        }
        for (int i = 0; i < n; ++i)
            sqlite3_bind_int64(s, i + 1, values[i]);
        sqlite3_bind_int(s, n + 1, Patient);
        sqlite3_bind_int(s, n + 2, Month);
        return step(s);
    }

    struct CodeSum {
        TPointsSumRow sum;
        int rows = 0;
    };
    void add(const TPointsSumRow &r, int sign)
    {
        CodeSum &c = m_codes[r.Code];
        c.sum.Code = r.Code;
        c.sum.Points += sign * r.Points;
        c.sum.Count += sign * r.Count;
        c.sum.Added += sign * r.Added;
        if ((c.rows += sign) == 0)
            m_codes.erase(r.Code);
    }
    void readDay(int day)
    {
        std::vector<TPointsSumRow> &rows = m_days[size_t(day)];
        for (const TPointsSumRow &r : rows)
            add(r, -1);
        rows.clear();
        sqlite3_bind_int(m_dayPoints, 1, Patient);
        sqlite3_bind_int(m_dayPoints, 2, Month);
        sqlite3_bind_int(m_dayPoints, 3, day);
        while (sqlite3_step(m_dayPoints) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int(m_dayPoints, 1), sqlite3_column_int64(m_dayPoints, 2),
                            sqlite3_column_int64(m_dayPoints, 3), sqlite3_column_int64(m_dayPoints, 4)});
            add(rows.back(), 1);
        }
        sqlite3_reset(m_dayPoints);
    }

    sqlite3_stmt *prepare(const QByteArray &sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr)
            != SQLITE_OK)
            std::fprintf(stderr, "bare: %s\n", sqlite3_errmsg(m_db));
        m_all.append(s);
        return s;
    }
    bool step(sqlite3_stmt *s, std::initializer_list<int> values = {})
    {
        int i = 1;
        for (int v : values)
            sqlite3_bind_int(s, i++, v);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }
    void exec(const QByteArray &sql) { sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr); }
    // The first column of the first row, 0 when there is none; -1 on an error.
    sqlite3_int64 readOne(sqlite3_stmt *s, std::initializer_list<int> values)
    {
        int i = 1;
        for (int v : values)
            sqlite3_bind_int(s, i++, v);
        const int rc = sqlite3_step(s);
        const sqlite3_int64 value = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : rc == SQLITE_DONE ? 0 : -1;
        sqlite3_reset(s);
        return value;
    }
    bool readCounters()
    {
        m_changes = readOne(m_changesRead, {});
        m_version = readOne(m_versionRead, {});
        return m_changes >= 0 && m_version >= 0;
    }
    bool countersUnchanged()
    {
        const sqlite3_int64 changes = m_changes, version = m_version;
        return readCounters() && changes >= 0 && changes == m_changes && version == m_version;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_begin = nullptr, *m_commit = nullptr;
    sqlite3_stmt *m_delRow[2] = {}, *m_insRow[2] = {}, *m_updRow[2] = {}, *m_updPts[2] = {}, *m_insPts[2] = {}, *m_delPts[2] = {};
    sqlite3_stmt *m_dayPoints = nullptr;
    sqlite3_stmt *m_patient = nullptr, *m_changesRead = nullptr, *m_versionRead = nullptr;
    sqlite3_stmt *m_figures = nullptr, *m_monthPoints = nullptr, *m_share = nullptr;
    std::array<sqlite3_stmt *, 64> m_updFigures{}; // by the columns written
    int m_pageDays = 0;
    sqlite3_int64 m_changes = -1, m_version = -1;
    QVector<sqlite3_stmt *> m_all;
    std::array<TSectionTotal, TSinryoSections::Count> m_stored{};
    std::array<std::vector<TPointsSumRow>, 32> m_days;
    std::map<int, CodeSum> m_codes;
    QVector<TPointsSumRow> m_rows;
    TMonthSum m_month;
};

// Every row of the four tables, in key order, as text.
QStringList dump(const QSqlDatabase &db)
{
    QStringList out;
    const char *queries[] = {
        "SELECT * FROM main.T_月次診療明細 ORDER BY 患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID",
        "SELECT * FROM main.T_月次診療点数 ORDER BY 患者ID, 診療年月, ページ日, Ｐコード, 点数",
        "SELECT * FROM temp.TEMP_月次診療明細 ORDER BY 患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID",
        "SELECT * FROM temp.TEMP_月次診療点数 ORDER BY 患者ID, 診療年月, ページ日, Ｐコード, 点数",
        "SELECT * FROM main.T_月次診療 ORDER BY 患者ID, 診療年月"};
    for (const char *sql : queries) {
        QSqlQuery q(db);
        q.exec(QString::fromUtf8(sql));
        const int columns = q.record().count();
        while (q.next()) {
            QString line;
            for (int c = 0; c < columns; ++c)
                line += q.value(c).toString() + QLatin1Char('|');
            out << line;
        }
        out << QStringLiteral("--");
    }
    return out;
}

QSqlDatabase openQt(const QString &name, const QString &file, const char *synchronous = "FULL")
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=") + QLatin1String(synchronous));
    return db;
}

bool sameSums(const TMonthSum &a, const TMonthSum &b)
{
    if (a.MonthPoints != b.MonthPoints)
        return false;
    for (size_t s = 0; s < a.Sections.size(); ++s) {
        const TMonthSection &x = a.Sections[s], &y = b.Sections[s];
        if (x.HasUnitPrice != y.HasUnitPrice || x.UnitPrice != y.UnitPrice || x.Count != y.Count || x.Total != y.Total)
            return false;
    }
    return true;
}

// The save alone on each side, under names of their own, so that a
// profiler can count their instructions apart from the whole edit's saves
// (`--toggle-collect='*saveAloneProject*'`, `'*saveAloneBare*'`).
[[gnu::noinline]] bool saveAloneProject(TSinryoStore &store, const TSinryoPage &page, const QList<int> &gridRows,
                                      const TSinryoSections &sections)
{
    return store.SaveRows(Patient, Month, Day, page, gridRows, sections);
}

[[gnu::noinline]] bool saveAloneBare(BareStore &bare, const TSinryoPage &page, const QList<int> &gridRows,
                                   const TSinryoSections &sections, int pageDays)
{
    return bare.save(page, gridRows, sections, pageDays);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 400;
    const char *synchronous = argc > 2 && qstrcmp(argv[2], "off") == 0 ? "OFF" : "FULL";
    const bool off = qstrcmp(synchronous, "OFF") == 0;
    const TSinryoSections &sections = DefaultSinryoSections();
    QTemporaryDir dir;
    const QString projectFile = dir.filePath(QStringLiteral("project.Mdb"));
    const QString bareFile = dir.filePath(QStringLiteral("bare.Mdb"));
    const QString yakuzaiFile = dir.filePath(QStringLiteral("yakuzai.Mdb"));
    if (!bench::makeIryoFile(projectFile) || !bench::makeYakuzaiFile(yakuzaiFile)) {
        std::fprintf(stderr, "cannot make the database files\n");
        return 1;
    }

    // The patient's month of 31 busy days; other patients' months make the
    // tables as large as a clinic's. Each month has its record, with the
    // figures its rows give (share 3, the patient's with a subsidy of 30 %),
    // and the patient's receipt and bill were already printed.
    {
        TSinryoPage busy;
        busy.Rows = bench::busyPage();
        busy.RecalcPage(sections);
        QSqlDatabase db = openQt(QStringLiteral("setup"), projectFile);
        // Treatment entry writes only under a registered patient.
        QSqlQuery(db).exec(
            QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 保険者外来負担割合, 補助割合) VALUES (1, 'bench', 3, 30)"));
        {
            // Gone before the file closes: its statements hold the connection.
            TSinryoStore store(db, db);
            for (int day = 1; day <= 31; ++day)
                store.SavePage(Patient, Month, day, busy, sections);
        }
        QSqlQuery q(db);
        const QString others = QStringLiteral(
            "(WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300) SELECT n FROM c) AS p");
        q.exec(QStringLiteral("INSERT INTO T_月次診療明細 SELECT 患者ID + p.n, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, "
                              "数量, 回数, 計算区分, 診療行為名, 点数, セット検査 FROM T_月次診療明細, %1 WHERE 患者ID = 1")
                   .arg(others));
        q.exec(QStringLiteral("INSERT INTO T_月次診療点数 SELECT 患者ID + p.n, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数 "
                              "FROM T_月次診療点数, %1 WHERE 患者ID = 1")
                   .arg(others));
        q.exec(QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 保険者外来負担割合) SELECT 1 + p.n, 'other', 3 FROM %1")
                   .arg(others));
        q.exec(QStringLiteral(
            "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 公費①診療日数, 公費②診療日数, 保険請求点, "
            "保険薬剤一部負担金額, 保険一部負担金額, 公費①請求点, 公費①薬剤一部負担金額, 公費①一部負担金額, 公費②請求点, "
            "公費②薬剤一部負担金額, 公費②一部負担金額, 修正, レセプト発行済, 請求書発行済, 領収書発行済, 控除金額, "
            "保険一部負担金額修正, 全額自己負担) "
            "SELECT 患者ID, 診療年月, 31, 0, 0, Sum(点数) * 10, 0, (Sum(点数) * 3 + 5) / 10 * 10, 0, 0, 0, 0, 0, 0, 0, "
            "患者ID = 1, 患者ID = 1, 患者ID = 1, CASE WHEN 患者ID = 1 THEN (Sum(点数) * 3 + 5) / 10 * 10 * 30 / 100 ELSE 0 END, "
            "0, 0 FROM T_月次診療点数 GROUP BY 患者ID, 診療年月"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    QFile::copy(projectFile, bareFile);

    // Treatment entry with the patient's day open, as the window holds it.
    QSqlDatabase db = openQt(QStringLiteral("project"), projectFile, synchronous);
    QSqlDatabase yakuzai = openQt(QStringLiteral("yakuzai"), yakuzaiFile);
    TSinryoModel model(db, yakuzai, sections);
    model.SetCalendarDate(QDate(Month / 100, Month % 100, Day));
    model.LoadPatient(Patient);
    TSinryoStore &store = model.Store();
    // The figure rules treatment entry sets before every write of a day:
    // the save alone writes the month record's figures as the program does.
    TMonthFigureRules rules;
    rules.Sections = &sections;
    rules.OutpatientShare = model.OutpatientShare;
    rules.Seikyu = model.Seikyu;
    store.SetMonthFigureRules(rules);
    TSinryoPage page = model.Page;
    BareStore bare(bareFile, synchronous);
    bare.setStoredTotals(page);

    // Edits as typed: quantities of drug rows (their block's points move),
    // counts of single items, a price.
    struct Edit {
        int index;
        int column;
        const char16_t *a;
        const char16_t *b;
    };
    const Edit edits[] = {{3, ColSuryo, u"2.00", u"3.00"},
                          {12, ColSuryo, u"2.00", u"1.50"},
                          {35, ColKaisu, u"1", u"2"},
                          {0, ColKaisu, u"1", u"2"},
                          {38, ColTensuYakka, u"45", u"46"}};
    const auto edit = [&](int i, TSinryoPage &p) {
        const Edit &e = edits[i % std::size(edits)];
        const bool second = (i / int(std::size(edits))) % 2 == 0;
        p.Rows[e.index][e.column] = QString::fromUtf16(second ? e.b : e.a);
        return TSinryoPage::GridRowOf(e.index);
    };
    // The rows the grid writes after the recalculation: those whose points
    // changed and the edited one.
    const auto rowsToWrite = [](TSinryoPage &p, int gridRow) {
        p.RecalcPage(DefaultSinryoSections());
        QList<int> rows = p.RowsToRewrite;
        if (!rows.contains(gridRow))
            rows.prepend(gridRow);
        p.RowsToRewrite.clear();
        return rows;
    };

    // The save alone.
    QList<int> gridRows;
    int pageDays = 0;
    bench::Times saveProject, saveBare;
    bool saved = true;
    bench::interleave(
        runs, saveProject, saveBare,
        [&](int i) {
            // The rules treatment entry sets before the write: with the
            // treatment days the edit moves.
            const int days = CountTreatmentDays(page.Rows);
            gridRows = rowsToWrite(page, edit(i, page));
            pageDays = CountTreatmentDays(page.Rows);
            rules.DaysChange = pageDays - days;
            store.SetMonthFigureRules(rules);
        },
        [&] { saved = saveAloneProject(store, page, gridRows, sections) && saved; },
        [&] { saved = saveAloneBare(bare, page, gridRows, sections, pageDays) && saved; });

    // The whole edit as the grid calls it, on the page as now stored.
    model.LoadPage(true);
    model.Page = page;
    model.SumMonthBySection();
    int gridRow = 0;
    bench::Times editProject, editBare;
    bench::interleave(
        runs, editProject, editBare,
        [&](int i) {
            edit(i, model.Page);
            gridRow = edit(i, page);
        },
        [&] { saved = model.SaveEditedRow(gridRow) && saved; },
        [&] {
            saved = bare.save(page, rowsToWrite(page, gridRow), sections, CountTreatmentDays(page.Rows)) && saved;
            bare.sumMonthAfterDay(Day, sections);
        });

    bench::printRow(off ? "treatment edit, the save (SaveRows, OFF)" : "treatment edit, the save (SaveRows, FULL)",
                    saveProject, saveBare);
    bench::printRow(off ? "treatment edit, whole (SaveEditedRow, OFF)" : "treatment edit, whole (SaveEditedRow, FULL)",
                    editProject, editBare);

    // The same stored rows on both sides: the bare program's work copies
    // live on its own connection, so its main tables are read with a work
    // copy made here, and the project's work copy must hold its main rows.
    QSqlDatabase check = openQt(QStringLiteral("check"), bareFile);
    TSinryoStore checkStore(check, check);
    checkStore.CopyMonthToWork(Patient, Month);
    const QStringList projectRows = dump(db);
    const QStringList bareRows = dump(check);
    if (!saved || projectRows != bareRows) {
        std::printf("RESULTS DIFFER (saved %d)\n", int(saved));
        for (qsizetype i = 0; i < std::min(projectRows.size(), bareRows.size()); ++i)
            if (projectRows[i] != bareRows[i]) {
                std::printf("project: %s\nbare:    %s\n", qPrintable(projectRows[i]), qPrintable(bareRows[i]));
                break;
            }
        return 1;
    }
    if (!store.WorkCopyCurrent(Patient, Month)) {
        std::printf("the project's work copy differs from its stored rows\n");
        return 1;
    }
    TMonthSum stored;
    stored.Sum(checkStore.MonthPointsRows(Patient, Month), sections);
    if (!sameSums(model.Month, bare.month()) || !sameSums(model.Month, stored)) {
        std::printf("the month sums differ\n");
        return 1;
    }
    // The month record follows the rows (the same on both sides, above).
    QSqlQuery cost(db);
    cost.exec(QStringLiteral("SELECT 保険請求点 FROM main.T_月次診療 WHERE 患者ID=1 AND 診療年月=202410"));
    if (!cost.next() || cost.value(0).toLongLong() != stored.MonthPoints * 10) {
        std::printf("the month record's cost is not that of the rows\n");
        return 1;
    }
    std::printf("stored rows identical (%lld rows), month sums identical (%lld points)\n",
                static_cast<long long>(projectRows.size()), static_cast<long long>(model.Month.MonthPoints));
    return 0;
}
