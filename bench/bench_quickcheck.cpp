// The check of the medical file at a program's start: the main program's
// open checks with SQLite's quick check (TDM1::CheckDatabase), on a file
// of 10,000 patients with a year of treatment each, against a bare program
// with the same protection done the careful way: it opens the file, reads
// it front to back so that the check's reads in the order of its trees find
// the pages in the system's cache, and runs the quick check. Each is measured
// with the file's pages in the system's cache (warm) and dropped from it
// first (cold, posix_fadvise DONTNEED after the file is synced), as at the
// first start of the day. A start from the general menu is measured cold
// as well: the menu's check, then the main program's open after it.
//
//   bench_quickcheck [warm runs] [cold runs] [folder of the file]
#include "bench/BenchSupport.h"
#include "core/AppPaths.h"
#include "core/DataBase1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Patients = 10000;

// 10,000 patients, each with 12 treatment days of 18 item rows and 3
// points rows, a month summary per day and two diseases: about the size of
// a clinic's file after some years (180 MB).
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
                       r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 18)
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

// Reading the file front to back and nothing else: the floor of any check
// that reads every page from the disk.
bool bareSweep(const QString &file)
{
    const int fd = ::open(file.toUtf8().constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer(1 << 20);
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
    }
    ::close(fd);
    return n == 0;
}

// The quick check as a careful program makes it: one sweep that brings the
// pages into the cache, then the check that reads every page once.
bool bareQuickCheck(const QString &file)
{
    if (!bareSweep(file))
        return false;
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

// Drops the file's pages from the system's cache.
bool dropFromCache(const QString &file)
{
    const int fd = ::open(file.toUtf8().constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

void printCold(const char *what, const bench::Times &t)
{
    std::printf("%-58s min %8.1f ms  median %8.1f ms  (%lld runs)\n", what, t.min() / 1000.0, t.median() / 1000.0,
                static_cast<long long>(t.us.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int coldRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    // The cache can be dropped only for a file on a disk (not in memory, as
    // under a tmpfs /tmp).
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/bench_quickcheck-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench_quickcheck-XXXXXX"));
    // The menu's note goes to a settings folder of the benchmark's own.
    AppPaths::setUserConfigDir(dir.filePath(QStringLiteral("user")));
    const QString file = dir.filePath(QStringLiteral("IryoData.Mdb"));
    if (!bench::makeIryoFile(file) || !fill(file)) {
        std::fprintf(stderr, "cannot make the database file\n");
        return 1;
    }
    std::printf("%d patients, file of %.1f MB\n", Patients, QFileInfo(file).size() / 1048576.0);
    bool ok = true;
    const QStringList tables = TDM1::IryoTables();
    const auto programCheck = [&] { ok = TDM1::CheckDatabase(file, tables).ok() && ok; };
    const auto bareCheck = [&] { ok = bareQuickCheck(file) && ok; };

    bench::Times project, bare;
    bench::interleave(runs, project, bare, {}, programCheck, bareCheck);
    if (!ok) {
        std::fprintf(stderr, "the check failed\n");
        return 1;
    }
    bench::printRow("warm: check at start (open, tables, read through, quick check)", project, bare, "ms");

    // Cold: every run finds none of the file's pages in the cache.
    bench::Times coldProject, coldBare, coldSweep, menuCheck, afterMenu, menuStart;
    bool dropped = true;
    const auto cold = [&](bench::Times &t, const std::function<void()> &work) {
        dropped = dropFromCache(file) && dropped;
        t.us << bench::timeUs(work);
    };
    for (int i = 0; i < coldRuns; ++i) {
        cold(coldProject, programCheck);
        cold(coldBare, bareCheck);
        cold(coldSweep, [&] { ok = bareSweep(file) && ok; });
        // From the general menu: its check, then the main program's open.
        dropped = dropFromCache(file) && dropped;
        const double menu = bench::timeUs([&] { ok = TDM1::CheckDatabase(file, tables, true).ok() && ok; });
        const double start = bench::timeUs([&] {
            ok = TDM1::OpenDatabase(QStringLiteral("start"), file, tables).ok() && ok;
            TDM1::CloseDatabase(QStringLiteral("start"));
        });
        menuCheck.us << menu;
        afterMenu.us << start;
        menuStart.us << menu + start;
    }
    if (!ok || !dropped) {
        std::fprintf(stderr, ok ? "the pages could not be dropped from the cache\n" : "the check failed\n");
        return 1;
    }
    bench::printRow("cold: check at start (open, tables, read through, quick check)", coldProject, coldBare, "ms");
    printCold("cold: reading the file front to back (bare)", coldSweep);
    printCold("cold: start from the menu, menu's check", menuCheck);
    printCold("cold: start from the menu, the program's open after it", afterMenu);
    printCold("cold: start from the menu, both", menuStart);
    return 0;
}
