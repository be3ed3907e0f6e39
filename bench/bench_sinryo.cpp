// Times the work treatment entry does after every edit: the recalculation
// of a day page of 40 rows, the month sums over 31 days of points rows
// (all of them read again, and only the day written read again), and the
// save of a whole day page; on a file of the shipped schema with its
// indexes, as the program finds it. The month sums are timed alternately
// against a bare program reading the same rows with plain SQLite and
// summing them with the same code.
#include "bench/BenchSupport.h"
#include "core/SqliteStatement.h"
#include "daily/MonthSum.h"
#include "daily/SinryoPage.h"
#include "daily/SinryoSections.h"
#include "daily/SinryoStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include <sqlite3.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const TSinryoSections &sections = DefaultSinryoSections();

    // 1. Recalculation of a 40-row day page.
    TSinryoPage page;
    page.Rows = bench::busyPage();
    // In batches: the fastest and the middle batch say more than the mean
    // on a machine that other work loads.
    const int batches = 200, batchRuns = 100, recalcRuns = batches * batchRuns;
    bench::Times recalc;
    for (int b = 0; b < batches; ++b) {
        recalc.us << bench::timeUs([&] {
            for (int i = 0; i < batchRuns; ++i) {
                page.Rows[3][ColKaisu] = (i & 1) ? QStringLiteral("1") : QString(); // an edit each time
                page.RecalcPage(sections);
            }
        }) / batchRuns;
    }
    QElapsedTimer t;

    // 2. Month sums over 31 days, read from the work copy as the window does.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/bench.Mdb");
    if (!bench::makeIryoFile(file))
        return 1;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(file);
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL")); // as the program opens its files
    // Treatment entry writes only under a registered patient.
    q.exec(QStringLiteral("INSERT INTO T_患者 (患者ID, 保険者外来負担割合) VALUES (1, 3)"));
    q.finish();
    TSinryoStore store(db, db);
    page.RecalcPage(sections);
    for (int day = 1; day <= 31; ++day)
        store.SavePage(1, 202410, day, page, sections);
    // Other patients' months make the tables as large as a clinic's.
    q.exec(QStringLiteral("INSERT INTO T_月次診療点数 SELECT 患者ID + p.n, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数 "
                          "FROM T_月次診療点数, (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 500) "
                          "SELECT n FROM c) AS p WHERE 患者ID = 1"));
    store.CopyMonthToWork(1, 202410);

    // The bare program: its own connection with its own work copy, plain
    // SQLite statements prepared once, the same summing code.
    sqlite3 *bareDb = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &bareDb) != SQLITE_OK)
        return 1;
    sqlite3_exec(bareDb,
                 "CREATE TEMP TABLE TEMP_月次診療点数 AS SELECT * FROM main.T_月次診療点数 WHERE 0;"
                 "CREATE INDEX temp.IX_作業点数 ON TEMP_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード);"
                 "INSERT INTO temp.TEMP_月次診療点数 SELECT * FROM main.T_月次診療点数 WHERE 患者ID=1 AND 診療年月=202410;",
                 nullptr, nullptr, nullptr);
    const auto prepare = [bareDb](const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v3(bareDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        return st;
    };
    sqlite3_stmt *bareMonth = prepare("SELECT Ｐコード, Sum(点数), Sum(回数), Sum(内加算点数) FROM temp.TEMP_月次診療点数 "
                                      "WHERE 患者ID=? AND 診療年月=? AND ページ日>0 "
                                      "GROUP BY 患者ID, 診療年月, Ｐコード ORDER BY Ｐコード");
    sqlite3_stmt *bareDay = prepare("SELECT Ｐコード, 点数, 回数, 内加算点数 FROM temp.TEMP_月次診療点数 "
                                    "WHERE 患者ID=? AND 診療年月=? AND ページ日=?");
    if (!bareMonth || !bareDay)
        return 1;
    const auto bareRows = [](sqlite3_stmt *st, std::initializer_list<int> values) {
        int i = 1;
        for (int v : values)
            sqlite3_bind_int(st, i++, v);
        QVector<TPointsSumRow> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append({sqlite3_column_int(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                         sqlite3_column_int64(st, 3)});
        sqlite3_reset(st);
        return rows;
    };

    const int sumRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    TMonthSum sum, bareSum;
    bench::Times monthProject, monthBare;
    bench::interleave(
        sumRuns, monthProject, monthBare, nullptr, [&] { sum.Sum(store.MonthPointsRows(1, 202410), sections); },
        [&] { bareSum.Sum(bareRows(bareMonth, {1, 202410}), sections); });
    // After an edit: the day's points rows read again, the month's held.
    TMonthPoints month, bareMonthPoints;
    QVector<TDayPointsRow> rows;
    store.WorkPointsRows(1, 202410, 0, &rows);
    month.SetMonth(1, 202410, rows);
    bareMonthPoints.SetMonth(1, 202410, rows);
    bench::Times dayProject, dayBare;
    bench::interleave(
        sumRuns, dayProject, dayBare, nullptr,
        [&] {
            store.WorkPointsRows(1, 202410, 15, &rows);
            QVector<TPointsSumRow> day;
            for (const TDayPointsRow &r : rows)
                day.append(r.Row);
            month.SetDay(15, day);
            sum.Sum(month.Rows(), sections);
        },
        [&] {
            bareMonthPoints.SetDay(15, bareRows(bareDay, {1, 202410, 15}));
            bareSum.Sum(bareMonthPoints.Rows(), sections);
        });
    const bool same = sum.MonthPoints == bareSum.MonthPoints;
    sqlite3_finalize(bareMonth);
    sqlite3_finalize(bareDay);
    sqlite3_close(bareDb);

    // 3. Save of the whole day page (both tables and their work copies).
    const int saveRuns = argc > 1 ? std::max(1, atoi(argv[1]) / 10) : 200;
    t.restart();
    for (int i = 0; i < saveRuns; ++i)
        store.SavePage(1, 202410, 15, page, sections);
    const double saveUs = t.nsecsElapsed() / 1000.0 / saveRuns;

    std::printf("day page recalculation, 40 rows:        %9.2f us  (min of batches; median %.2f us; %d runs)\n",
                recalc.min(), recalc.median(), recalcRuns);
    bench::printRow("month sums, 31 days read (query + sums)", monthProject, monthBare);
    bench::printRow("month sums after a day's write", dayProject, dayBare);
    std::printf("month points %lld, bare %lld: %s\n", static_cast<long long>(sum.MonthPoints),
                static_cast<long long>(bareSum.MonthPoints), same ? "identical" : "DIFFER");
    std::printf("day page save, 40 rows, 4 tables:       %9.2f us  (%d runs)\n", saveUs, saveRuns);
    SqliteStatement::releaseAll(db); // the store's statements, before the file closes
    db.close();
    return same ? 0 : 2;
}
