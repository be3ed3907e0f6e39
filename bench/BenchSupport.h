#pragma once
// Helpers shared by the benchmark programs: generated data, the fresh
// database files and the interleaved timing of a project path against a
// bare program doing the same work.
#include "core/DataBase1.h"
#include "daily/SinryoPage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

inline TSinryoRow itemRow(int code, int kind, const QString &price, const QString &quantity, const QString &count,
                          int setLine = 0)
{
    TSinryoRow r;
    r[ColName] = QStringLiteral("item");
    r[ColPCode] = QString::number(code);
    r[ColIjiID] = QString::number(1000 + code % 97);
    r[ColKeisan] = QString::number(kind);
    r[ColTensuYakka] = price;
    r[ColSuryo] = quantity;
    r[ColKaisu] = count;
    r[ColTensu] = QStringLiteral("0");
    r[ColSetKensa] = QString::number(setLine);
    r[ColNissu] = QStringLiteral("0");
    return r;
}

// A busy day: consultation, several drug blocks, injections, a set
// examination, imaging and surcharges; 40 rows and the empty row.
inline QVector<TSinryoRow> busyPage()
{
    QVector<TSinryoRow> rows;
    rows << itemRow(1210, 1, QStringLiteral("72"), QStringLiteral("-"), QStringLiteral("1"))
         << itemRow(1280, 1, QStringLiteral("52"), QStringLiteral("-"), QStringLiteral("1"))
         << itemRow(1280, 2, QStringLiteral("10"), QStringLiteral("-"), QStringLiteral("1"));
    for (int block = 0; block < 6; ++block) {
        for (int i = 0; i < 4; ++i)
            rows << itemRow(2100, 4, QStringLiteral("12.3"), QStringLiteral("2.00"), QString());
        rows << itemRow(2100, 4, QStringLiteral("5.7"), QStringLiteral("3.00"), QStringLiteral("14"));
    }
    rows << itemRow(2520, 1, QStringLiteral("68"), QStringLiteral("-"), QStringLiteral("1"))
         << itemRow(3110, 1, QStringLiteral("18"), QStringLiteral("-"), QStringLiteral("1"))
         << itemRow(6020, 1, QStringLiteral("150"), QStringLiteral("-"), QStringLiteral("-"), 1)
         << itemRow(6020, 1, QStringLiteral("150"), QStringLiteral("-"), QStringLiteral("-"), 2)
         << itemRow(6020, 1, QStringLiteral("150"), QStringLiteral("-"), QStringLiteral("1"), 3)
         << itemRow(7010, 1, QStringLiteral("210"), QStringLiteral("-"), QStringLiteral("1"))
         << itemRow(7000, 4, QStringLiteral("80"), QStringLiteral("1.00"), QStringLiteral("1"));
    while (rows.size() < 40)
        rows << itemRow(4020, 1, QStringLiteral("45"), QStringLiteral("-"), QStringLiteral("1"));
    rows << TSinryoRow{};
    return rows;
}

// Makes a database file from a shipped schema file, with the extra
// statements run after it in the same transaction.
inline bool makeFileFromSchema(const QString &path, const char *schemaFile, const QStringList &more = {})
{
    QFile schema(QStringLiteral(ORVANE_SCHEMA_DIR "/") + QLatin1String(schemaFile));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    QByteArray sql = "PRAGMA journal_mode=WAL; BEGIN;" + schema.readAll();
    for (const QString &s : more)
        sql += ";\n" + s.toUtf8();
    sql += ";\nCOMMIT;";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Makes a database file from the shipped schema with the program's own
// upgrade applied, as the main program finds it after its first start.
inline bool makeIryoFile(const QString &path)
{
    return makeFileFromSchema(path, "IryoData.sql", TDM1::UpgradeStatements());
}

// The drug master file with the items of busyPage(), so that a day page
// read back shows every row.
inline bool makeYakuzaiFile(const QString &path)
{
    QStringList items;
    QList<int> ids;
    for (const int code : {1210, 1280, 2100, 2520, 3110, 4020, 6020, 7000, 7010}) {
        if (ids.contains(1000 + code % 97))
            continue; // one master row per ID
        ids << 1000 + code % 97;
        items << QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 計算区分, 診療日数) VALUES (%1, %2, 'item', NULL, 1, %3)")
                     .arg(1000 + code % 97)
                     .arg(code)
                     .arg(code == 1210 ? 1 : 0);
    }
    return makeFileFromSchema(path, "YakuzaiData.sql", items);
}

// Times of one path over the runs.
struct Times {
    QVector<double> us;
    double min() const { return us.isEmpty() ? 0 : *std::min_element(us.begin(), us.end()); }
    double median() const
    {
        if (us.isEmpty())
            return 0;
        QVector<double> s = us;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

inline double timeUs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1000.0;
}

// Runs the project's path and the bare one alternately, each first every
// other time, so that the load of the machine falls on both alike.
inline void interleave(int runs, Times &project, Times &bare, const std::function<void(int)> &prepare,
                       const std::function<void()> &projectWork, const std::function<void()> &bareWork)
{
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare(i);
        if (i % 2 == 0) {
            project.us << timeUs(projectWork);
            bare.us << timeUs(bareWork);
        } else {
            bare.us << timeUs(bareWork);
            project.us << timeUs(projectWork);
        }
    }
}

// The median of the ratios of the runs side by side: steadier than the
// ratio of the medians when the machine's load changes during the run.
inline double pairedMedianRatio(const Times &project, const Times &bare)
{
    Times ratios;
    for (int i = 0; i < std::min(project.us.size(), bare.us.size()); ++i)
        if (bare.us[i] > 0)
            ratios.us << project.us[i] / bare.us[i];
    return ratios.median();
}

inline void printRow(const char *path, const Times &project, const Times &bare, const char *unit = "us")
{
    const double scale = qstrcmp(unit, "ms") == 0 ? 1000.0 : 1.0;
    std::printf("%-44s min %9.1f / %9.1f %s  ratio %5.2fx   median %9.1f / %9.1f %s  ratio %5.2fx"
                "  paired %5.2fx  (%lld runs)\n",
                path, project.min() / scale, bare.min() / scale, unit, bare.min() > 0 ? project.min() / bare.min() : 0.0,
                project.median() / scale, bare.median() / scale, unit,
                bare.median() > 0 ? project.median() / bare.median() : 0.0, pairedMedianRatio(project, bare),
                static_cast<long long>(project.us.size()));
}

} // namespace bench
