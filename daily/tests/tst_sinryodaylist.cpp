/*
 * Tests TSinryoDayList against rows written straight into T_月次診療明細. It covers stepping back one
 * month, listing a patient's earlier treatment days newest first across a year end, turning one
 * day's rows into display text, and the date button label. Each database test opens fresh
 * databases through TestEnv and then builds the list over the iryo connection.
 */
#include "core/DataBase1.h"
#include "daily/SinryoDayList.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace TestSupport;

class TestSinryoDayList : public QObject {
    Q_OBJECT
private slots:
    void previousMonth_data();
    void previousMonth();
    void earlierDaysOverTheYearEnd();
    void dayRowsAsPreviewed();
    void buttonText();
};

// One detail row of patient p on day d (YYYYMMDD).
static bool addRow(const QSqlDatabase &db, int p, int d, int row, const QString &name = QStringLiteral("x"),
                   double suryo = 0, int kaisu = 1)
{
    // The date is split into 診療年月 (d / 100) and ページ日 (d % 100), so 20240109 is stored as month
    // 202401, day 9.
    return exec(db,
                QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID,"
                               " 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査)"
                               " VALUES (?, ?, ?, ?, 2100, 1, 10, ?, ?, 4, ?, 0, 0)"),
                {p, d / 100, d % 100, row, suryo, kaisu, name});
}

// Only January crosses a year: 202401 must give 202312, while the other months just drop by one.
void TestSinryoDayList::previousMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("previous");
    QTest::newRow("January") << 202401 << 202312;
    QTest::newRow("February") << 202402 << 202401;
    QTest::newRow("December") << 202312 << 202311;
}

void TestSinryoDayList::previousMonth()
{
    QFETCH(int, month);
    QFETCH(int, previous);
    QCOMPARE(TSinryoDayList::PreviousYearMonth(month), previous);
}

void TestSinryoDayList::earlierDaysOverTheYearEnd()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // Days with several rows are listed once.
    for (int d : {20240101, 20240109, 20240109, 20240110, 20240115, 20231205, 20231231, 20231231,
                  20231130, 20230110})
        QVERIFY(addRow(db, 1, d, 1));
    QVERIFY(addRow(db, 2, 20240105, 1)); // another patient

    TSinryoDayList list(db);
    // Expected: only days strictly before 20240110, only of patient 1, newest first, each once.
    // 20240110, 20240115 and the days from November 2023 and earlier are not listed, so the search
    // reaches back only into the month before.
    QCOMPARE(list.EarlierDays(1, 20240110),
             (QVector<int>{20240109, 20240101, 20231231, 20231205}));
    QVERIFY(list.LastError().isEmpty());
    // On the 1st no January day comes earlier, so only December's days remain.
    QCOMPARE(list.EarlierDays(1, 20240101), (QVector<int>{20231231, 20231205}));
    // Patient 2's only day is the given day itself, so nothing is listed; patient 3 has no rows at
    // all.
    QCOMPARE(list.EarlierDays(2, 20240105), QVector<int>{});
    QCOMPARE(list.EarlierDays(3, 20240110), QVector<int>{});
}

void TestSinryoDayList::dayRowsAsPreviewed()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // Rows are inserted as 3, 1, 2, so DayRows must order them by 行 for "一" to come first.
    QVERIFY(addRow(db, 1, 20231231, 3, QStringLiteral("三"), 1.5, 0));
    QVERIFY(addRow(db, 1, 20231231, 1, QStringLiteral("一"), 0.4, 2));
    QVERIFY(addRow(db, 1, 20231231, 2, QStringLiteral("二"), 2, 14));
    QVERIFY(addRow(db, 1, 20231230, 1, QStringLiteral("other day")));

    TSinryoDayList list(db);
    const QVector<TDayListRow> rows = list.DayRows(1, 20231231);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].Name, QStringLiteral("一"));
    QCOMPARE(rows[0].Suryo, QString()); // 0.4 rounds to 0
    QCOMPARE(rows[0].Kaisu, QStringLiteral("2"));
    QCOMPARE(rows[1].Suryo, QStringLiteral("2"));
    QCOMPARE(rows[1].Kaisu, QStringLiteral("14"));
    QCOMPARE(rows[2].Suryo, QStringLiteral("1.5"));
    QCOMPARE(rows[2].Kaisu, QString()); // count 0

    QCOMPARE(TSinryoDayList::SuryoText(0.5), QString()); // halves to even: 0
    QCOMPARE(TSinryoDayList::SuryoText(2.5), QStringLiteral("2.5"));
}

void TestSinryoDayList::buttonText()
{
    // A one-digit month or day is padded with a space so that every label has the same width.
    QCOMPARE(TSinryoDayList::DateButtonText(20240109), QStringLiteral(" 1月 9日"));
    QCOMPARE(TSinryoDayList::DateButtonText(20231231), QStringLiteral("12月31日"));
}

QTEST_GUILESS_MAIN(TestSinryoDayList)
#include "tst_sinryodaylist.moc"
