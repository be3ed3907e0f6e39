/*
 * Exercises copying one treatment day's rows onto another page through TSinryoDayCopy, against
 * databases that TestEnv opens anew for each test. init fills a page of five rows and a source day
 * of three, then prepares the store's work tables and copies the month into them. copyDay drives
 * CopyDay with two callbacks: one reloads the page, the other recalculates and saves it. The
 * checks read both tables named by Tables(), during and after the copy. They cover appended line
 * numbers, large item codes, failures that must leave both tables as they were, a damaged source,
 * copying into a TSinryoModel and the treatment class list.
 */
#include "core/DataBase1.h"
#include "daily/SinryoDayCopy.h"
#include "daily/SinryoKubunList.h"
#include "core/Clock.h"
#include "daily/SinryoModel.h"
#include "daily/SinryoStore.h"
#include "sinryo_support.h"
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
    void copiedRowsFollowRowsTheGridDoesNotShow();
    void largeItemCodeIsCopied();
    void failureLeavesBothTablesUnchanged_data();
    void failureLeavesBothTablesUnchanged();
    void damagedSourceDayCopiesNothing();
    void intoTheTreatmentModel();
    void treatmentClassList();
    void treatmentClassWrittenAtOnce();

private:
    bool copyDay(int source, int yearMonth, int day, const std::function<void()> &inside = {});
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TSinryoStore> store;
    // The page that the copy callbacks reload and save; largeItemCodeIsCopied reads it after the
    // copy.
    TSinryoPage page;
    QSqlDatabase db;
};

// Column list shared by addRow and damagedSourceDayCopiesNothing, in the order of their VALUES.
static const QString Cols = QStringLiteral(
    "患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 診療行為名, 点数・薬価, 数量, 回数, 計算区分, 点数, セット検査");

// Inserts one row with Ｐコード 2100, 医事ID 7, 計算区分 4, 点数 3 and セット検査 0. date is yyyymmdd, split as
// 20240110 / 100 = 202401 and 20240110 % 100 = 10.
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
    // A failed query yields the single entry error, so the comparison fails visibly instead of
    // matching an empty day.
    if (!q.exec())
        return {QStringLiteral("error")};
    while (q.next())
        list.append(q.value(0).toString() + QLatin1Char(':') + q.value(1).toString());
    return list;
}

void TestSinryoDayCopy::init()
{
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    db = TDM1::DBIryo();
    // Every row that addRow writes carries 医事ID 7, matching this item.
    QVERIFY(exec(TDM1::DBYakuzai(),
                 QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数)"
                                " VALUES (7, 2100, 'drug', '錠', 10, 4, 0)")));
    // Treatment entry writes only under a registered patient.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, 'A'), (2, 'B')")));
    // Page of 2024-01-10 with five rows; source day 2024-01-05 with three.
    const QString t = QStringLiteral("T_月次診療明細");
    for (int r = 1; r <= 5; ++r)
        QVERIFY(addRow(db, t, 1, 20240110, r, QStringLiteral("P%1").arg(r), 10, 1, 1));
    // Source rows go in out of line order, so the copy must follow 行 and not insertion order.
    QVERIFY(addRow(db, t, 1, 20240105, 2, QStringLiteral("S2"), 12, 2, 0));
    QVERIFY(addRow(db, t, 1, 20240105, 1, QStringLiteral("S1"), 10.5, 1.5, 0));
    QVERIFY(addRow(db, t, 1, 20240105, 3, QStringLiteral("S3"), 5, 1, 7));
    // Patient 2's row on the same day must not be copied for patient 1.
    QVERIFY(addRow(db, t, 2, 20240105, 1, QStringLiteral("other"), 5, 1, 7));
    store = std::make_unique<TSinryoStore>(db, TDM1::DBYakuzai());
    QVERIFY(store->PrepareWorkTables());
    QVERIFY(store->CopyMonthToWork(1, 202401));
}

void TestSinryoDayCopy::cleanup()
{
    // Released in the reverse order of init: the store, then the connection handle, then the
    // environment.
    store.reset();
    db = QSqlDatabase();
    env.reset();
}

// Copies the source day onto the page of 2024-01-10 as F7 does: the grid's
// page is read back with the copied rows and saved.
bool TestSinryoDayCopy::copyDay(int source, int yearMonth, int day,
                                const std::function<void()> &inside)
{
    const TSinryoSections &sections = DefaultSinryoSections();
    page.Rows = store->LoadPage(1, yearMonth, day);
    // LoadPage ends the page in the typing row, so the size is one past the last data row: 5 rows
    // + 1 = 6 for the page of the 10th.
    const int firstRow = int(page.Rows.size()) + 1 - 1; // grid rows - 1: one past the last data row
    TSinryoDayCopy copy(db);
    // The first callback runs after the copied rows are inserted. It lets a test look at the
    // tables, then reloads the page with the copies. The second callback recalculates the page and
    // saves it.
    return copy.CopyDay(
        1, source, yearMonth, day, firstRow,
        [&] {
            if (inside)
                inside();
            page.Rows = store->LoadPage(1, yearMonth, day);
            return true;
        },
        [&] {
            page.RecalcPage(sections);
            return store->SavePage(1, yearMonth, day, page, sections);
        });
}

void TestSinryoDayCopy::appendsAfterThePageInBothTables()
{
    const QStringList page5{"1:P1", "2:P2", "3:P3", "4:P4", "5:P5"};
    const QStringList all = page5 + QStringList{"6:S1", "7:S2", "8:S3"};
    QStringList before[2];
    // LoadPage ends the page in the empty typing row: 5 rows + 1.
    QVERIFY(copyDay(20240105, 202401, 10, [&] {
        // Reads both tables while the copied rows are in place but before the page is recalculated
        // and saved.
        for (int i = 0; i < 2; ++i)
            before[i] = rowsOf(db, TSinryoDayCopy::Tables()[i], 1, 20240110);
    }));
    // Before the page save: rows 6 to 8 follow the page in both tables.
    QCOMPARE(before[0], all);
    QCOMPARE(before[1], all);
    // After it: rows 1 to 8 in page order.
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110), all);
    QVERIFY(env->messages.shown.isEmpty());

    // The values of a drug row come over with their decimals.
    for (const QString &t : TSinryoDayCopy::Tables()) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT 患者ID, Ｐコード, 医事ID, 点数・薬価, 数量, 計算区分, セット検査 FROM ")
                       + t + QStringLiteral(" WHERE 診療年月=202401 AND ページ日=10 AND 行=6")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 2100);
        QCOMPARE(q.value(2).toInt(), 7);
        // The 10.5 and 1.5 of the S1 row must arrive unrounded in both tables.
        QCOMPARE(q.value(3).toDouble(), 10.5);
        QCOMPARE(q.value(4).toDouble(), 1.5);
        QCOMPARE(q.value(5).toInt(), 4);
        QCOMPARE(q.value(6).toInt(), 0);
    }
    // The source day is untouched.
    QCOMPARE(rowsOf(db, QStringLiteral("T_月次診療明細"), 1, 20240105),
             (QStringList{"1:S1", "2:S2", "3:S3"}));
}

void TestSinryoDayCopy::copiedTwiceAppendsTwice()
{
    // Each copy appends three more lines: 5 + 3 + 3 = 11.
    QVERIFY(copyDay(20240105, 202401, 10));
    QVERIFY(copyDay(20240105, 202401, 10));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110).size(), 11);
    // A day of the month onto an empty page.
    QVERIFY(copyDay(20240105, 202401, 20));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240120), (QStringList{"1:S1", "2:S2", "3:S3"}));
}

void TestSinryoDayCopy::copiedRowsFollowRowsTheGridDoesNotShow()
{
    // A page whose stored lines have a gap (1, 2, 7): the grid shows three
    // rows, but line 7 is taken.
    for (const QString &t : TSinryoDayCopy::Tables()) {
        QVERIFY(addRow(db, t, 1, 20240112, 1, QStringLiteral("P1"), 10, 1, 1));
        QVERIFY(addRow(db, t, 1, 20240112, 2, QStringLiteral("P2"), 10, 1, 1));
        QVERIFY(addRow(db, t, 1, 20240112, 7, QStringLiteral("P7"), 10, 1, 1));
    }
    QStringList before;
    QVERIFY(copyDay(20240105, 202401, 12, [&] { before = rowsOf(db, QStringLiteral("T_月次診療明細"), 1, 20240112); }));
    QCOMPARE(before, (QStringList{"1:P1", "2:P2", "7:P7", "8:S1", "9:S2", "10:S3"}));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240112), (QStringList{"1:P1", "2:P2", "3:P7", "4:S1", "5:S2", "6:S3"}));
}

void TestSinryoDayCopy::largeItemCodeIsCopied()
{
    // An item whose code needs more than 32 bits comes over with its code
    // and stays on the page.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数)"
                                                   " VALUES (3000000000, 2100, 'big', '包', 10, 4, 0)")));
    // 3000000000 is above 2147483647, the largest signed 32-bit value.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療明細 SET 医事ID = 3000000000 WHERE 診療行為名 = 'S1'")));
    QVERIFY(copyDay(20240105, 202401, 10));
    for (const QString &t : TSinryoDayCopy::Tables()) {
        QCOMPARE(rowsOf(db, t, 1, 20240110),
                 (QStringList{"1:P1", "2:P2", "3:P3", "4:P4", "5:P5", "6:S1", "7:S2", "8:S3"}));
        QCOMPARE(scalar(db, QStringLiteral("SELECT 医事ID FROM %1 WHERE 診療年月=202401 AND ページ日=10 AND 行=6").arg(t))
                     .toLongLong(),
                 3000000000LL);
    }
    QCOMPARE(page.Rows[5][ColIjiID], QStringLiteral("3000000000"));
}

// Each trigger aborts one insert: a copied row in the work table, the first copied row in the main
// table, or the save of the last line.
void TestSinryoDayCopy::failureLeavesBothTablesUnchanged_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("work copy refuses a copied row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON TEMP_月次診療明細 WHEN NEW.行 = 7"
           " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    QTest::newRow("table refuses the first copied row")
        << "CREATE TRIGGER refuse BEFORE INSERT ON T_月次診療明細 WHEN NEW.行 = 6"
           " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    QTest::newRow("page save fails on its last row")
        // the copy brings 点数 3 along; the save writes the recalculated 4
        << "CREATE TRIGGER refuse BEFORE INSERT ON T_月次診療明細 WHEN NEW.行 = 8 AND NEW.点数 <> 3"
           " BEGIN SELECT RAISE(ABORT, 'refused'); END";
}

void TestSinryoDayCopy::failureLeavesBothTablesUnchanged()
{
    QFETCH(QString, trigger);
    // The trigger is created on the same connection the copy uses, so it fires on the copy's
    // inserts.
    QVERIFY(exec(db, trigger));
    const QStringList page5{"1:P1", "2:P2", "3:P3", "4:P4", "5:P5"};

    // Every case must fail the whole copy, keep only the page's five rows in both tables and show
    // one error message.
    QVERIFY(!copyDay(20240105, 202401, 10));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110), page5);
    QCOMPARE(env->messages.shown.size(), 1);
    QCOMPARE(env->messages.shown[0].icon, Messages::Icon::Error);

    // The connection is usable again: a later copy goes through.
    QVERIFY(exec(db, QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY(copyDay(20240105, 202401, 10));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110).size(), 8);
}

// A page of the source day damaged while the program runs: the rows read
// before the damage are not copied as if they were the whole day.
void TestSinryoDayCopy::damagedSourceDayCopiesNothing()
{
    // 600 rows with names padded to some 80 characters spread the day over many database pages.
    QVERIFY(exec(db, QStringLiteral("WITH RECURSIVE n(r) AS (SELECT 1 UNION ALL SELECT r + 1 FROM n WHERE r < 600) "
                                    "INSERT INTO T_月次診療明細 (") + Cols
                         + QStringLiteral(") SELECT 1, 202401, 15, r, 2100, 7, printf('S%04d%.80c', r, '-'), 10, 1, 1, 4, 3, 0 FROM n")));
    const qint64 middle = scalar(db, QStringLiteral("SELECT rowid FROM T_月次診療明細 WHERE ページ日=15 AND 行=300")).toLongLong();
    QVERIFY(DamagePageOfRow(env->path(QStringLiteral("IryoData.Mdb")), QStringLiteral("T_月次診療明細"), middle));
    const QStringList page5{"1:P1", "2:P2", "3:P3", "4:P4", "5:P5"};

    // None of the 600 rows may reach the page of the 10th.
    QVERIFY(!copyDay(20240115, 202401, 10));
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 1, 20240110), page5);
    QCOMPARE(env->messages.shown.size(), 1);
    // The message starts with FailureMessage and goes on with the notice that the database file is
    // damaged.
    QVERIFY2(env->messages.lastText().startsWith(TSinryoDayCopy::FailureMessage()
                                                 + QStringLiteral("\nデータベースのファイルが壊れています．")),
             qPrintable(env->messages.lastText()));
}

void TestSinryoDayCopy::intoTheTreatmentModel()
{
    store.reset();
    db = QSqlDatabase();
    // The fixture replaces init's data, so the store, the handle and the environment are released
    // first, in the same order as cleanup.
    env.reset(); // a fresh clinic with the shared fixture
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    db = TDM1::DBIryo();
    QVERIFY(loadSinryoFixture(db, TDM1::DBYakuzai()));
    // The clock is fixed to the day the model loads, so the result does not depend on when the
    // test runs.
    Clock::setFixed(QDateTime(QDate(2002, 10, 8), QTime(9, 0)));
    TSinryoModel model(db, TDM1::DBYakuzai());
    model.SetCalendarDate(QDate(2002, 10, 8));
    model.LoadPatient(101);
    QVERIFY(model.HasPatient());
    model.LoadPage(false);
    const int days = model.TreatmentDays();
    const int cost = model.Seikyu.MedicalCost;

    TSinryoDayCopy copy(db);
    // The source day is given as yyyymmdd, and the copies land on the page the model loaded.
    QVERIFY(copy.CopyIntoModel(model, 20021001));
    const QStringList expected{"1:再診料", "2:再診料", "3:薬Ａ", "4:薬Ｃ"};
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 101, 20021008), expected);
    QCOMPARE(model.Page.Rows.size(), 5); // four rows and the typing row
    // The copied 再診料 counts one more treatment day; the cost follows the page.
    QCOMPARE(model.TreatmentDays(), days + 1);
    QVERIFY(model.Seikyu.MedicalCost > cost);
    // 72 + 72 + 3 x 7 = 165 points stand on the page after the copy.
    QCOMPARE(scalar(db, QStringLiteral("SELECT SUM(点数) FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=8")).toInt(),
             72 + 72 + 3 * 7);

    // A failing save leaves the page as the tables hold it.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_月次診療点数"
                                    " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    env->messages.clear();
    // This copy must fail with one message and leave the tables, the page rows and the treatment
    // days as they were after the first copy.
    QVERIFY(!copy.CopyIntoModel(model, 20021001));
    QCOMPARE(env->messages.shown.size(), 1);
    for (const QString &t : TSinryoDayCopy::Tables())
        QCOMPARE(rowsOf(db, t, 101, 20021008), expected);
    QCOMPARE(model.Page.Rows.size(), 5);
    QCOMPARE(model.TreatmentDays(), days + 1);
    // Released so later tests see the real clock again.
    Clock::setFixed(QDateTime());
}

void TestSinryoDayCopy::treatmentClassList()
{
    TSinryoKubunList list;
    QVERIFY(list.Load(db));
    // With an empty 診療区分 table the list holds only code 0.
    QCOMPARE(list.Captions(), QStringList{QStringLiteral("00:未登録")});
    QCOMPARE(list.IndexOf(0), 0);
    QCOMPARE(list.IndexOf(3), -1);

    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES"
                                    " (12, '訪問'), (3, '在宅'), (100, '特別')")));
    QVERIFY(list.Load(db));
    // Entries are sorted by code, and captions pad the code to two digits, so 3 shows as 03 and
    // 100 as 100.
    QCOMPARE(list.Captions(), (QStringList{QStringLiteral("00:未登録"), QStringLiteral("03:在宅"),
                                           QStringLiteral("12:訪問"), QStringLiteral("100:特別")}));
    QCOMPARE(list.IndexOf(12), 2);
    QCOMPARE(list.CodeAt(3), 100);
    // CodeAt returns -1 past the last entry.
    QCOMPARE(list.CodeAt(4), -1);
}

void TestSinryoDayCopy::treatmentClassWrittenAtOnce()
{
    // Patient 2 is given a different class first, so the check can show that only patient 1's row
    // changes.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 診療区分 = CASE 患者ID WHEN 2 THEN 5 ELSE 0 END")));
    QString error;
    QVERIFY(TSinryoKubunList::WritePatientClass(db, 1, 3, &error));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 診療区分 FROM T_患者 WHERE 患者ID=1")).toInt(), 3);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 診療区分 FROM T_患者 WHERE 患者ID=2")).toInt(), 5);
    // A patient id with no row makes WritePatientClass return false.
    QVERIFY(!TSinryoKubunList::WritePatientClass(db, 99, 3, &error)); // no such patient
}

QTEST_GUILESS_MAIN(TestSinryoDayCopy)
#include "tst_sinryodaycopy.moc"
