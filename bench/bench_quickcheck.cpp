// The check of the medical file at the start of every program: the main
// program's open checks with SQLite's quick check (TDM1::CheckDatabase),
// on a file of 10,000 patients with a year of treatment each, against a
// bare program that opens the file and runs the quick check alone.
//
//   bench_quickcheck [runs]
#include "bench/BenchSupport.h"
#include "core/DataBase1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Patients = 10000;

// 10,000 patients, each with 12 treatment days of 8 item rows and 3 points
// rows, a month summary per day and two diseases.
bool fill(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const char *sql = R"(
        BEGIN;
        WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 10000)
        INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者番号, 保険者外来負担割合)
            SELECT n, '患者' || n, 'ｶﾝｼﾞｬ' || n, 1 + n % 2, '1950-05-01', '06130012', 3 FROM p;
        WITH RECURSIVE v(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM v WHERE n < 11),
                       r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 8)
        INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分,
                                     診療行為名, 点数, セット検査)
            SELECT 患者ID, 202401 + v.n, 1 + 患者ID % 28, r.n, 1210 + r.n * 100, r.n, 12.3, 2, 1, 4, '薬剤' || r.n, 25, 0
            FROM T_患者, v, r;
        WITH RECURSIVE v(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM v WHERE n < 11),
                       c(n) AS (SELECT 1210 UNION ALL SELECT 2100 UNION ALL SELECT 6020)
        INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数)
            SELECT 患者ID, 202401 + v.n, 1 + 患者ID % 28, c.n, 72, 1, 0 FROM T_患者, v, c;
        WITH RECURSIVE v(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM v WHERE n < 11)
        INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, 修正)
            SELECT 患者ID, 202401 + v.n, 1, 2160, 650, 0 FROM T_患者, v;
        INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日) SELECT 患者ID, 1, '高血圧症', '2024-01-05' FROM T_患者;
        INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日) SELECT 患者ID, 2, '胃炎', '2024-02-05' FROM T_患者;
        COMMIT;
        PRAGMA wal_checkpoint(TRUNCATE);)";
    char *error = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", error ? error : "fill failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

bool bareQuickCheck(const QString &file)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK
         && sqlite3_step(st) == SQLITE_ROW
         && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("IryoData.Mdb"));
    if (!bench::makeIryoFile(file) || !fill(file)) {
        std::fprintf(stderr, "cannot make the database file\n");
        return 1;
    }
    std::printf("%d patients, file of %.1f MB\n", Patients, QFileInfo(file).size() / 1048576.0);
    bool ok = true;
    bench::Times project, bare;
    bench::interleave(
        runs, project, bare, {}, [&] { ok = TDM1::CheckDatabase(file, TDM1::IryoTables()).ok() && ok; },
        [&] { ok = bareQuickCheck(file) && ok; });
    if (!ok) {
        std::fprintf(stderr, "the check failed\n");
        return 1;
    }
    bench::printRow("check at start (open, tables, quick check)", project, bare, "ms");
    return 0;
}
