// Times the points/drug master's CSV export and its import (read and
// check, then the write in one transaction, replacing all and adding) for
// a master of 20,000 items.
#include "masters/MasterCsv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("YakuzaiData.Mdb")));
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL")); // as the program opens its files
    q.exec(QStringLiteral("CREATE TABLE T_薬剤 (ID INTEGER, Ｐコード INTEGER, 薬剤名 TEXT, 単位 TEXT, 点数・薬価 REAL, "
                          "計算区分 INTEGER, 使用区分 INTEGER, 明細区分 INTEGER, 点麻区分 INTEGER, 診療日数 INTEGER, "
                          "プリセット REAL, 修正年月日 TEXT, 最終使用日 TEXT, 重量 REAL, 診療区分 INTEGER)"));
    q.exec(QStringLiteral("CREATE INDEX IX_薬剤_ID ON T_薬剤 (ID)"));
    // The categories the items use: the import takes only registered ones.
    q.exec(QStringLiteral("CREATE TABLE Ｐコード (ID INTEGER, Ｐコード INTEGER, 医事名称 TEXT, 医事属性 INTEGER)"));
    q.exec(QStringLiteral("INSERT INTO Ｐコード VALUES (1, 2100, '内服', 0), (2, 2200, '頓服', 0), (3, 2300, '外用', 0)"));
    // The master's size; the export, the read and both writes all work on these items.
    const int items = 20000;
    // A recursive CTE makes items 1 to 20,000 in one statement; their Ｐコード values cycle through
    // 2100, 2200 and 2300, all three registered above, and each name mixes half-width kana with
    // other non-ASCII characters.
    q.exec(QStringLiteral("INSERT INTO T_薬剤 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT i, 2100 + i % 3 * 100, 'ｸｽﾘ錠 ' || i || ' ～①髙', '錠', i % 1000 + 0.25, 4, 2, 1, 0, 0, 1.5, "
                          "'2024-01-05', NULL, 0.5, 21 FROM n").arg(items));

    QElapsedTimer t;
    t.start();
    // The callback answers true to every call, and the same kind of callback is given to Read.
    const TMasterExport out = TMasterCsv::Export(db, [](int, int) { return true; });
    const qint64 exportMs = t.elapsed();

    // The field list is read from the database before the timer restarts, so it is not part of the
    // read's time.
    const QList<TFieldInfo> fields = MasterCsvFields(db);
    t.restart();
    const TMasterCsv::Plan plan = TMasterCsv::Read(out.Bytes, fields, [](int, int) { return true; });
    const qint64 readMs = t.elapsed();
    t.restart();
    // The replacing write comes first, so the adding write that follows finds every item of the
    // plan already in the table.
    const bool replaced = TMasterCsv::Write(db, plan, true);
    const qint64 replaceMs = t.elapsed();
    t.restart();
    const bool added = TMasterCsv::Write(db, plan, false);
    const qint64 addMs = t.elapsed();

    std::printf("items %d, file %lld bytes\n", items, static_cast<long long>(out.Bytes.size()));
    std::printf("export (build in memory)     %6lld ms%s\n", static_cast<long long>(exportMs), out.ok() ? "" : " FAILED");
    std::printf("import read and check        %6lld ms%s\n", static_cast<long long>(readMs), plan.ok() ? "" : " FAILED");
    std::printf("import write, replacing all  %6lld ms%s\n", static_cast<long long>(replaceMs), replaced ? "" : " FAILED");
    std::printf("import write, adding (all existing) %6lld ms%s\n", static_cast<long long>(addMs), added ? "" : " FAILED");
    // The exit status is 0 only when the export, the read and both writes all succeeded.
    return out.ok() && plan.ok() && replaced && added ? 0 : 1;
}
