#include "core/DataBase1.h"
#include "daily/SinryoDayCopy.h"
#include "daily/SinryoKubunList.h"
#include "testsupport/TestSupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

class TestSinryoDayCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void appendsAfterThePageInBothTables();
    void copiedTwiceAppendsTwice();
    void failureLeavesBothTablesUnchanged_data();
    void failureLeavesBothTablesUnchanged();
    void treatmentClassList();
    void treatmentClassWrittenAtOnce();

private:
    std::unique_ptr<TestEnv> env;
    QSqlDatabase db;
};

static const QString Cols = QStringLiteral(
    "患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 診療行為名, 点数・薬価, 数量, 回数, 計算区分, 点数, セット検査");

static bool addRow(const QSqlDatabase &db, const QString &table, int p, int date, int row,
                   const QString &name, double price, double suryo, int kaisu)
{
    return exec(db, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + Cols
                        + QStringLiteral(") VALUES (?, ?, ?, ?, 2100, 7, ?, ?, ?, ?, 4, 3, 0)"),
                {p, date / 100, date % 100, row, name, price, suryo, kaisu});
}

// "行:名前" of every row of a day, in row order.
static QStringList rowsOf(const QSqlDatabase &db, const QString &table, int p, int date)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 行, 診療行為名 FROM ") + table
              + QStringLiteral(" WHERE 患者ID=? AND 診療年月=? AND ページ日=? ORDER BY 行"));
    q.addBindValue(p);
    q.addBindValue(date / 100);
    q.addBindValue(date % 100);
    QStringList list;
    if (!q.exec())
        return {QStringLiteral("error")};
    while (q.next())
        list.append(q.value(0).toString() + QLatin1Char(':') + q.value(1).toString());
    return list;
}

// A stand-in for the page save: renumbers the day's rows 1, 2, ... in both
// tables, as the real save does, inside the copy's transaction.
static bool renumber(const QSqlDatabase &db, int p, int date)
{
    for (const QString &t : TSinryoDayCopy::Tables()) {
        const QStringList rows = rowsOf(db, t, p, date);
        int n = 1;
        for (const QString &r : rows)
            if (!exec(db, QStringLiteral("UPDATE ") + t
                              + QStringLiteral(" SET 行=? WHERE 患者ID=? AND 診療年月=? AND ページ日=? AND 行=?"),
                      {n++, p, date / 100, date % 100, r.section(QLatin1Char(':'), 0, 0).toInt()}))
                return false;
    }
    return true;
}

void TestSinryoDayCopy::init()
{
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    db = TDM1::DBIryo();
    // Page of 2024-01-10 with five rows in the table and its work copy;
    // source day 2024-01-05 with three rows.
    for (const QString &t : TSinryoDayCopy::Tables())
        for (int r = 1; r <= 5; ++r)
            QVERIFY(addRow(db, t, 1, 20240110, r, QStringLiteral("P%1").arg(r), 10, 1, 1));
    QVERIFY(addRow(db, QStringLiteral("T_月次診療明細"), 1, 20240105, 2, QStringLiteral("S2"), 12, 2, 0));
    QVERIFY(addRow(db, QStringLiteral("T_月次診療明細"), 1, 20240105, 1, QStringLiteral("S1"), 10.5, 1.5, 0));
    QVERIFY(addRow(db, QStringLiteral("T_月次診療明細"), 1, 20240105, 3, QStringLiteral("S3"), 5, 1, 7));
    QVERIFY(addRow(db, QStringLiteral("T_月次診療明細"), 2, 20240105, 1, QStringLiteral("other"), 5, 1, 7));
}

void TestSinryoDayCopy::cleanup()
{
    db = QSqlDatabase();
    env.reset();
}

void TestSinryoDayCopy::appendsAfterThePageInBothTables()
{
    const QStringList page{"1:P1", "2:P2", "3:P3", "4:P4", "5:P5"};
    TSinryoDayCopy copy(db);
    bool checkedInside = false;
    QVERIFY(copy.CopyDay(1, 20240105, 202401, 10, 6, [&] {
        // Before the page save: rows 6 to 8 follow the page in both tables.
        for (const QString &t : TSinryoDayCopy::Tables())
            if (rowsOf(db, t, 1, 20240110) != page + QStringList{"6:S1", "7:S2", "8:S3"})
                return false;
        checkedInside = true;
        return renumber(db, 1, 20240110);
    }));
    QVERIFY(checkedInside);
    QCOMPARE(copy.CopiedRows(), 3);
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110), (page + QStringList{"6:S1", "7:S2", "8:S3"}));
    QVERIFY(env->messages.shown.isEmpty());

    // The values of a drug row come over with their decimals.
    for (const QString &t : TSinryoDayCopy::Tables()) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT 患者ID, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 点数, セット検査 FROM ")
                       + t + QStringLiteral(" WHERE 診療年月=202401 AND ページ日=10 AND 行=6")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 2100);
        QCOMPARE(q.value(2).toInt(), 7);
        QCOMPARE(q.value(3).toDouble(), 10.5);
        QCOMPARE(q.value(4).toDouble(), 1.5);
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toInt(), 4);
        QCOMPARE(q.value(7).toInt(), 3);
        QCOMPARE(q.value(8).toInt(), 0);
    }
    // The source day is untouched.
    QCOMPARE(rowsOf(db, QStringLiteral("T_月次診療明細"), 1, 20240105),
             (QStringList{"1:S1", "2:S2", "3:S3"}));
}

void TestSinryoDayCopy::copiedTwiceAppendsTwice()
{
    TSinryoDayCopy copy(db);
    QVERIFY(copy.CopyDay(1, 20240105, 202401, 10, 6, [] { return true; }));
    QVERIFY(copy.CopyDay(1, 20240105, 202401, 10, 9, [] { return true; }));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110).size(), 11);
    // A day of the month before onto an empty page.
    QVERIFY(copy.CopyDay(1, 20240105, 202402, 1, 1, [] { return true; }));
    QCOMPARE(rowsOf(db, QStringLiteral("TEMP_月次診療明細"), 1, 20240201),
             (QStringList{"1:S1", "2:S2", "3:S3"}));
}

void TestSinryoDayCopy::failureLeavesBothTablesUnchanged_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("saveFails");
    QTest::newRow("work copy refuses the second row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON TEMP_月次診療明細 WHEN NEW.行 = 7"
           " BEGIN SELECT RAISE(ABORT, 'refused'); END"
        << false;
    QTest::newRow("table refuses the first row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON T_月次診療明細"
           " BEGIN SELECT RAISE(ABORT, 'refused'); END"
        << false;
    QTest::newRow("page save fails") << QString() << true;
}

void TestSinryoDayCopy::failureLeavesBothTablesUnchanged()
{
    QFETCH(QString, trigger);
    QFETCH(bool, saveFails);
    if (!trigger.isEmpty())
        QVERIFY(exec(db, trigger));
    const QStringList page{"1:P1", "2:P2", "3:P3", "4:P4", "5:P5"};

    TSinryoDayCopy copy(db);
    bool saveRan = false;
    QVERIFY(!copy.CopyDay(1, 20240105, 202401, 10, 6, [&] {
        saveRan = true;
        renumber(db, 1, 20240110);
        return !saveFails;
    }));
    QCOMPARE(saveRan, saveFails);
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110), page);
    QCOMPARE(env->messages.shown.size(), 1);
    QCOMPARE(env->messages.shown[0].icon, Messages::Icon::Error);
    QVERIFY(env->messages.shown[0].text.startsWith(TSinryoDayCopy::FailureMessage()));
    QCOMPARE(copy.CopiedRows(), 0);

    // The connection is usable again: a later copy goes through.
    if (!trigger.isEmpty())
        QVERIFY(exec(db, QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY(copy.CopyDay(1, 20240105, 202401, 10, 6, [] { return true; }));
    QCOMPARE(rowsOf(db, QStringLiteral("TEMP_月次診療明細"), 1, 20240110).size(), 8);
}

void TestSinryoDayCopy::treatmentClassList()
{
    TSinryoKubunList list;
    QVERIFY(list.Load(db));
    QCOMPARE(list.Captions(), QStringList{QStringLiteral("00:未登録")});
    QCOMPARE(list.IndexOf(0), 0);
    QCOMPARE(list.IndexOf(3), -1);

    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES"
                                    " (12, '訪問'), (3, '在宅'), (100, '特別')")));
    QVERIFY(list.Load(db));
    QCOMPARE(list.Captions(), (QStringList{QStringLiteral("00:未登録"), QStringLiteral("03:在宅"),
                                           QStringLiteral("12:訪問"), QStringLiteral("100:特別")}));
    QCOMPARE(list.IndexOf(12), 2);
    QCOMPARE(list.CodeAt(3), 100);
    QCOMPARE(list.CodeAt(4), -1);
}

void TestSinryoDayCopy::treatmentClassWrittenAtOnce()
{
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 診療区分) VALUES (1, 'A', 0), (2, 'B', 5)")));
    QString error;
    QVERIFY(TSinryoKubunList::WritePatientClass(db, 1, 3, &error));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 診療区分 FROM T_患者 WHERE 患者ID=1")).toInt(), 3);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 診療区分 FROM T_患者 WHERE 患者ID=2")).toInt(), 5);
    QVERIFY(!TSinryoKubunList::WritePatientClass(db, 99, 3, &error)); // no such patient
}

QTEST_MAIN(TestSinryoDayCopy)
#include "tst_sinryodaycopy.moc"
