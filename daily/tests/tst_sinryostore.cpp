/*
 * Exercises TSinryoStore against a fixture database that init opens and fills afresh for every
 * test: copying one patient-month into the work tables, loading a day's page, saving it whole or
 * by rows, deleting a day, and writing and reading the month summary, disease rows and the shared
 * comparison of stored values. Results are read back with plain SQL, mostly through dump, so the
 * main tables (T_…) and the connection's work copies (temp.TEMP_…) can be compared side by side
 * before and after each write. Other writers are imitated with a second SQLite connection on the
 * same file, a held write lock, temp triggers that raise, a deferred foreign key that fails the
 * commit, or a damaged table page. Most tests keep the store's own order of calls: CopyMonthToWork
 * first, then LoadPage, then RecalcPage on the page before every SavePage or SaveRows.
 */
#include "daily/GetujiWriter.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoStore.h"
#include "sinryo_support.h"

#include "core/DataBase1.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WriteLockHolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

// Each private slot is one Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH and runs once per row.
class TestSinryoStore : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup run around every test function, so no test sees another's writes.
    void init();
    void cleanup();
    void refillCopiesOnePatientMonth();
    void loadPage();
    void largeItemCodeLoadsAndSavesUnchanged();
    void savePageRewritesDay();
    void saveRowsRewritesAllPointsOfTheDay();
    void rowSaveAfterGapRewritesDay();
    void rowChangedInPlaceBetweenSavesIsSeen();
    void rowSaveWhileAnotherProgramWritesIsRefusedThenSaves();
    void rowEditsWriteOnlyChangedPointsRows_data();
    void rowEditsWriteOnlyChangedPointsRows();
    void rowEditAfterAnotherWriterRereadsTheDay_data();
    void rowEditAfterAnotherWriterRereadsTheDay();
    void failureInPageSaveLeavesAllTablesAsTheyWere();
    void otherConnectionCannotChangeTheWorkCopy();
    void deleteDay();
    void summaryWaitsForCost();
    void summaryDeletedWhenCostFallsToZero();
    void summaryRefusesValuesItCannotHold_data();
    void summaryRefusesValuesItCannotHold();
    void summaryRefusesStoredRowsBeyondTheReceipt();
    void summaryUpdateKeepsOtherColumns_data();
    void summaryUpdateKeepsOtherColumns();
    void issuedFlagsFollowThePrintedColumns_data();
    void issuedFlagsFollowThePrintedColumns();
    void summaryDeductionFollowsNewCopays_data();
    void summaryDeductionFollowsNewCopays();
    void summaryFailureRollsBack();
    void figuresOfARolledBackDaySaveAreNotTakenAsStored();
    void storedValuesCompared_data();
    void storedValuesCompared();
    void diseasesKeepRowNumbersAndMainMark();
    void damagedPageRefusesTheWritesThatReadIt_data();
    void damagedPageRefusesTheWritesThatReadIt();

private:
    // Rows of a table for one patient-day as text, for before/after checks.
    QStringList dump(const QString &table, const QString &where = QStringLiteral("患者ID=101"));
    // Day 1 of patient 101 in the four tables.
    QStringList dumpDay();
    // Loads day 1 of patient 101 and saves it whole: the store then knows
    // how the day is stored.
    bool saveDayOne(TSinryoPage &page);
    // Holds the opened databases and records every message shown, which the tests read through
    // env->messages.
    std::unique_ptr<TestEnv> env;
    // Built on both connections in init; some tests replace it to start a store with nothing read
    // or written yet.
    std::unique_ptr<TSinryoStore> store;
    // Passed to every RecalcPage, save and month sum, so the page's figures and the stored points
    // rows are reckoned with the same sections.
    const TSinryoSections &sections = DefaultSinryoSections();
};

void TestSinryoStore::init()
{
    // A fresh environment each time; its databases are the ones TDM1::DBIryo and TDM1::DBYakuzai
    // return below.
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    // The fixture holds the months, days and items that the counts and points checked below come
    // from, such as patient 101's days 1 and 8 of 200210.
    QVERIFY(loadSinryoFixture(TDM1::DBIryo(), TDM1::DBYakuzai()));
    // Made only after the fixture is loaded, on the same two connections the tests query directly.
    store = std::make_unique<TSinryoStore>(TDM1::DBIryo(), TDM1::DBYakuzai());
}

void TestSinryoStore::cleanup()
{
    // The store is released before the environment whose databases it was built on.
    store.reset();
    env.reset();
}

// Reads the rows of one table matching a WHERE text, each row as its column values joined with
// '|', so whole tables can be compared as string lists.
QStringList TestSinryoStore::dump(const QString &table, const QString &where)
{
    QStringList out;
    QSqlQuery q(TDM1::DBIryo());
    // Rows are sorted by their first five columns so two dumps of the same rows match whatever
    // order they are stored in; the table must have at least five columns, and a failed query
    // gives the one-entry list {"error"} rather than an empty list, so a failure never passes as
    // an empty table.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 1, 2, 3, 4, 5").arg(table, where)))
        return {QStringLiteral("error")};
    while (q.next()) {
        QStringList cols;
        // Every column is taken, so a value changed in any column, including ones the store does
        // not write, shows in the comparison.
        for (int c = 0; c < q.record().count(); ++c)
            cols << q.value(c).toString();
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// The work copy holds exactly one patient-month: patient 101 of 200210 gives 4 detail rows and 3
// points rows over days 1 and 8.
void TestSinryoStore::refillCopiesOnePatientMonth()
{
    QVERIFY(store->CopyMonthToWork(101, 200210));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM TEMP_月次診療明細")).toInt(), 4);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM TEMP_月次診療点数")).toInt(), 3);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT min(ページ日) FROM TEMP_月次診療明細")).toInt(), 1);
    QCOMPARE(store->TreatmentDayList(101, 200210), QVector<int>({1, 8}));
    // Another patient-month replaces the copy.
    QVERIFY(store->CopyMonthToWork(102, 200210));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM TEMP_月次診療明細")).toInt(), 1);
    QCOMPARE(store->TreatmentDayList(101, 200210), QVector<int>());
}

void TestSinryoStore::loadPage()
{
    // Written to the main table before the copy, so CopyMonthToWork takes them into the work
    // tables with the fixture's rows.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
        " (101, 200210, 1, 4, 2100, 77, 9, 1, 1, 4, 'deleted item', 1, 0),\n"
        " (101, 200210, 1, 5, 6020, 900, 150, 0, 1, 1, 'set line', 150, 1);\n")));
    QVERIFY(store->CopyMonthToWork(101, 200210));
    const QVector<TSinryoRow> rows = store->LoadPage(101, 200210, 1);
    QCOMPARE(rows.size(), 5); // item 77 left the master; the set row stays; the empty row
    // The page comes back as display text: rows 0 to 2 are the fixture's three stored rows of day
    // 1, row 3 the set line added above and row 4 the empty row for typing.
    QCOMPARE(rows[0][ColKubun], QStringLiteral("再診"));
    // A quantity of 0 is shown as "-", while the drug row's quantity 2 is shown with two decimals
    // as "2.00".
    QCOMPARE(rows[0][ColSuryo], QStringLiteral("-"));
    QCOMPARE(rows[0][ColNissu], QStringLiteral("1"));
    QCOMPARE(rows[1][ColKubun], QStringLiteral("内服薬剤"));
    QCOMPARE(rows[1][ColSuryo], QStringLiteral("2.00"));
    // The first drug row shows no count; the next row of the same drug code carries the count 7.
    QCOMPARE(rows[1][ColKaisu], QString());
    QCOMPARE(rows[1][ColTani], QStringLiteral("錠"));
    QCOMPARE(rows[1][ColTensuYakka], QStringLiteral("12.3"));
    QCOMPARE(rows[2][ColKubun], QString()); // same code as the row above
    QCOMPARE(rows[2][ColKaisu], QStringLiteral("7"));
    QCOMPARE(rows[3][ColName], QStringLiteral("set line"));
    // The set line, stored with セット検査=1 and 数量 0, shows 0 days.
    QCOMPARE(rows[3][ColNissu], QStringLiteral("0"));
    QVERIFY(rows[4][ColPCode].isEmpty());
}

void TestSinryoStore::largeItemCodeLoadsAndSavesUnchanged()
{
    // A master item whose code needs more than 32 bits, and another item at
    // that code cut to 32 bits, which it must not be taken for.
    QVERIFY(execScript(TDM1::DBYakuzai(), QStringLiteral(
        "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数) VALUES\n"
        " (-1294967296, 2100, '別の薬', 'x', 1, 4, 1), (3000000000, 2100, '薬Ｌ', '包', 8, 4, 0);\n")));
    // Row 2 of day 8 stored with the large ID; day 8 already holds one fixture row at row 1.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
        " (101, 200210, 8, 2, 2100, 3000000000, 8, 1.5, 7, 4, '薬Ｌ', 1, 0);\n")));
    const QString day8 = QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=8");
    const QStringList before = dump(QStringLiteral("T_月次診療明細"), day8);
    // The fixture's row and the one just added.
    QCOMPARE(before.size(), 2);
    QVERIFY(store->CopyMonthToWork(101, 200210));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 8);
    // Both stored rows and the empty row; the unit 包 and 0 days shown for row 1 come from the
    // large-ID master item, not from the wrapped one.
    QCOMPARE(page.Rows.size(), 3);
    QCOMPARE(page.Rows[1][ColIjiID], QStringLiteral("3000000000"));
    QCOMPARE(page.Rows[1][ColTani], QStringLiteral("包"));
    QCOMPARE(page.Rows[1][ColNissu], QStringLiteral("0"));

    // Saved whole, the day is stored as it was.
    page.RecalcPage(sections);
    // A whole-day save must write the rows back exactly as dumped before, in the main table and in
    // the work copy, so the large ID survives the round trip unchanged.
    QVERIFY(store->SavePage(101, 200210, 8, page, sections));
    QCOMPARE(dump(QStringLiteral("T_月次診療明細"), day8), before);
    QCOMPARE(dump(QStringLiteral("temp.TEMP_月次診療明細"), day8), before);

    // A row edit writes the row again with its code.
    page.Rows[1][ColSuryo] = QStringLiteral("2.50");
    page.RecalcPage(sections);
    QVERIFY(store->SaveRows(101, 200210, 8, page, {2}, sections));
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("temp.TEMP_月次診療明細")})
        QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(医事ID || ':' || 数量) FROM %1 WHERE %2 AND 行=2")
                                            .arg(t, day8)).toString(),
                 QStringLiteral("3000000000:2.5"));
    // Loading again through the store still shows the full ID, and no message was raised by any
    // step.
    QCOMPARE(store->LoadPage(101, 200210, 8)[1][ColIjiID], QStringLiteral("3000000000"));
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoStore::savePageRewritesDay()
{
    QVERIFY(store->CopyMonthToWork(101, 200210));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 1);
    // A new drug row inside the block and an empty row in the middle.
    page.Rows.insert(2, makeRow(QStringLiteral("2100"), 4, QStringLiteral("5"), QStringLiteral("3.00"), QString(), 0, 0, 3));
    page.Rows.insert(1, TSinryoRow{});
    page.RecalcPage(sections);
    // Four rows stored in each table: the empty row in the middle and the trailing empty row are
    // not stored.
    QVERIFY(store->SavePage(101, 200210, 1, page, sections));
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("temp.TEMP_月次診療明細")})
        QCOMPARE(dump(t, QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")).size(), 4);
    // Rows keep their page position as their number; the empty row leaves a gap.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行) FROM (SELECT 行 FROM T_月次診療明細 "
                                                   "WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=1 ORDER BY 行)")).toString(),
             QStringLiteral("1,3,4,5"));
    // 2.46 + 1.5 + 1.0 = 4.96: 5 points a day for 7 days.
    const QStringList points = {QStringLiteral("101|200210|1|1210|72|1|0"), QStringLiteral("101|200210|1|2100|35|7|0")};
    QCOMPARE(dump(QStringLiteral("T_月次診療点数"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")), points);
    QCOMPARE(dump(QStringLiteral("temp.TEMP_月次診療点数"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")), points);
    // Other days and months are untouched.
    QCOMPARE(dump(QStringLiteral("T_月次診療明細"), QStringLiteral("患者ID=101 AND ページ日<>1")).size(), 3);
    // A successful whole-day save raises no message.
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoStore::saveRowsRewritesAllPointsOfTheDay()
{
    QVERIFY(store->CopyMonthToWork(101, 200210));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 1);
    // Recalculated once before the edit so the page holds the figures of the day as stored.
    page.RecalcPage(sections);
    // The 再診 row becomes a drug row without count: it opens the drug block
    // (5.0 + 2.46 + 1.0 gives 8 a day) and takes 72 points out of section 1.
    // Only this row is rewritten; the points rows of both its sections follow.
    page.Rows[0] = makeRow(QStringLiteral("2100"), 4, QStringLiteral("50"), QStringLiteral("1.00"), QString(), 0, 0, 2);
    page.RecalcPage(sections);
    // Only row 1 is named to SaveRows; the 1210 points row must still vanish, as no row of that
    // code remains on the day.
    QVERIFY(store->SaveRows(101, 200210, 1, page, {1}, sections));
    // 8 points a day for the block's 7 days gives 56.
    const QStringList points = {QStringLiteral("101|200210|1|2100|56|7|0")};
    QCOMPARE(dump(QStringLiteral("T_月次診療点数"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")), points);
    QCOMPARE(dump(QStringLiteral("temp.TEMP_月次診療点数"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")), points);
    // The rewritten row 1 is stored with the new code 2100.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT Ｐコード FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 "
                                                   "AND ページ日=1 AND 行=1")).toInt(), 2100);
    // The month sums read the work copy: 56 + day 8's 72.
    TMonthSum sum;
    // MonthPointsRows supplies the month's points rows that TMonthSum adds up by sections.
    sum.Sum(store->MonthPointsRows(101, 200210), sections);
    QCOMPARE(sum.MonthPoints, qint64(128));
}

void TestSinryoStore::rowSaveWhileAnotherProgramWritesIsRefusedThenSaves()
{
    // Treatment entry keeps its BEGIN and COMMIT prepared from save to save:
    // a save refused while another program writes leaves the day as it was,
    // and the next save after it begins, writes and commits.
    QVERIFY(store->CopyMonthToWork(101, 200210));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 8);
    // Reads the stored count of row 1 of day 8 straight from the main table.
    const auto countOfRow1 = [&] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT 回数 FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 "
                                                     "AND ページ日=8 AND 行=1")).toInt();
    };
    // The count is set to 2 and saved, then to 3, first with another writer holding the lock and
    // then without it.
    for (const char *count : {"2", "3"}) {
        page.Rows[0][ColKaisu] = QString::fromLatin1(count);
        page.RecalcPage(sections);
        if (qstrcmp(count, "3") == 0) {
            // Holds a write lock on the same database only for the scope of this block, so the
            // lock is released before the retry after it.
            WriteLockHolder other(TDM1::DBIryo());
            QVERIFY(other.held());
            QVERIFY(!store->SaveRows(101, 200210, 8, page, {1}, sections));
            // anotherProgramWritingFault returns an empty text when the message shown is the save
            // failure for another program writing, so an empty result is what passes.
            QCOMPARE(anotherProgramWritingFault(env->messages.lastText(), QStringLiteral("診療データの保存に失敗しました。")),
                     QString());
            // The refused save left the count at the 2 written by the first pass.
            QCOMPARE(countOfRow1(), 2);
        }
        // The same page saved again, now without the lock, must begin, write and commit.
        QVERIFY(store->SaveRows(101, 200210, 8, page, {1}, sections));
        QCOMPARE(countOfRow1(), QString::fromLatin1(count).toInt());
        // After each successful save the store's work copy must still match the stored month.
        QVERIFY(store->WorkCopyCurrent(101, 200210));
    }
    // The one refused save is the only message over both passes.
    QCOMPARE(env->messages.shown.size(), 1);
}

void TestSinryoStore::rowSaveAfterGapRewritesDay()
{
    // Day 8 stored with a gap (rows 1 and 3) and a row whose item left the master.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
        " (101, 200210, 8, 3, 1280, 5, 52, 0, 1, 1, '外来管理加算', 52, 0),\n"
        " (101, 200210, 8, 4, 2100, 77, 9, 1, 1, 4, 'deleted item', 1, 0);\n")));
    QVERIFY(store->CopyMonthToWork(101, 200210));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 8);
    QCOMPARE(page.Rows.size(), 3); // 再診, 外来管理, the empty row
    // The page's second row is stored as row 3, so its page position and stored number differ.
    page.Rows[1][ColKaisu] = QStringLiteral("2");
    page.RecalcPage(sections);
    // Saving page row 2 must rewrite the whole day: the stored rows become 1 and 2, and the
    // dropped row 4 is gone from both tables.
    QVERIFY(store->SaveRows(101, 200210, 8, page, {2}, sections));
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("temp.TEMP_月次診療明細")})
        QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行 || ':' || Ｐコード || 'x' || 回数) FROM "
                                                       "(SELECT * FROM %1 WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=8 "
                                                       "ORDER BY 行)").arg(t)).toString(),
                 QStringLiteral("1:1210x1,2:1280x2"));
    // 52 points at count 2 gives 104 for code 1280.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 点数 FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 "
                                                   "AND ページ日=8 AND Ｐコード=1280")).toInt(), 104);
}

void TestSinryoStore::rowChangedInPlaceBetweenSavesIsSeen()
{
    // A row's price changed in place after the day was saved (its own text
    // changed, not replaced by another) so that the row is no longer
    // stored: the next save of another row finds the gap and rewrites the
    // day without it.
    TSinryoPage page;
    // The day is first saved whole, so the store has seen how day 1 is stored.
    QVERIFY(saveDayOne(page));
    // Gives the stored row numbers of day 1 in order, joined with commas.
    const auto numbers = [](const QString &table) {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行) FROM (SELECT 行 FROM %1 WHERE 患者ID=101 "
                                                     "AND 診療年月=200210 AND ページ日=1 ORDER BY 行)").arg(table))
            .toString();
    };
    const QString before = numbers(QStringLiteral("T_月次診療明細"));
    // Day 1 is stored from row 1 on, with row 2 present, before the edit.
    QVERIFY2(before.startsWith(QStringLiteral("1,2,")), qPrintable(before));
    // Row 1's price text gets an extra character, so that the row is no longer stored on the next
    // save.
    page.Rows[0][ColTensuYakka].append(QLatin1Char('x'));
    page.Rows[1][ColKaisu] = QStringLiteral("2");
    page.RecalcPage(sections);
    // Only page row 2 is named to SaveRows.
    QVERIFY(store->SaveRows(101, 200210, 1, page, {2}, sections));
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("temp.TEMP_月次診療明細")})
        QCOMPARE(numbers(t), before.mid(2));
}

// Dumps day 1 of patient 101 from all four tables, each preceded by the table's name so rows moved
// between tables also show as a difference.
QStringList TestSinryoStore::dumpDay()
{
    QStringList out;
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("T_月次診療点数"),
                             QStringLiteral("temp.TEMP_月次診療明細"), QStringLiteral("temp.TEMP_月次診療点数")})
        out << t << dump(t, QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1"));
    return out;
}

// Stops at the first failing step; on success page holds the loaded, recalculated rows of day 1.
bool TestSinryoStore::saveDayOne(TSinryoPage &page)
{
    if (!store->CopyMonthToWork(101, 200210))
        return false;
    page.Rows = store->LoadPage(101, 200210, 1);
    page.RecalcPage(sections);
    return store->SavePage(101, 200210, 1, page, sections);
}

void TestSinryoStore::rowEditsWriteOnlyChangedPointsRows_data()
{
    // The page row edited, counted from 1.
    QTest::addColumn<int>("row");
    QTest::addColumn<TSinryoRow>("edited");
    // The same list is expected from the main table and the work copy; loggedSince reports a
    // mismatch between them as a failure.
    QTest::addColumn<QStringList>("written"); // receipt codes of the points rows written, per table
    const TSinryoRow twice = makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                     QStringLiteral("2"), 0, 1, 1);
    TSinryoRow renamed = makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                 QStringLiteral("1"), 0, 1, 1);
    renamed[ColName] = QStringLiteral("再診料（変更）");
    // Changing the count of 再診 rewrites only its own points row, 1210.
    QTest::newRow("count of one item") << 1 << twice << QStringList{"1210"};
    // A quantity change inside the drug block touches only the block's points row, 2100.
    QTest::newRow("quantity in the drug block") << 2 << makeRow(QStringLiteral("2100"), 4, QStringLiteral("12.3"),
                                                                QStringLiteral("4.00"), QString(), 0, 0, 2)
                                                << QStringList{"2100"};
    // Replacing 再診 with 1280 writes the points row that loses the row and the one that gains it.
    QTest::newRow("item of another section") << 1 << makeRow(QStringLiteral("1280"), 1, QStringLiteral("52"),
                                                             QStringLiteral("-"), QStringLiteral("1"), 0, 0, 5)
                                             << QStringList{"1210", "1280"};
    // The item, its kind, price, quantity, count and name change at once.
    QTest::newRow("item of another kind") << 1 << makeRow(QStringLiteral("2100"), 4, QStringLiteral("50"),
                                                          QStringLiteral("1.00"), QString(), 0, 0, 2)
                                          << QStringList{"1210", "2100"};
    // A name change alone writes no points row at all.
    QTest::newRow("name only") << 1 << renamed << QStringList{};
}

void TestSinryoStore::rowEditsWriteOnlyChangedPointsRows()
{
    QFETCH(int, row);
    QFETCH(TSinryoRow, edited);
    QFETCH(QStringList, written);
    TSinryoPage page;
    // Saved whole first, so the store knows how the day is stored before the row edits.
    QVERIFY(saveDayOne(page));
    // Writes to the points rows are logged; the log is only read, so that
    // it does not count as another writer.
    QSqlDatabase db = TDM1::DBIryo();
    // Temp triggers log the code of every insert, update and delete on the main points table and
    // on the work copy, tagging each entry 'main' or 'work'.
    QVERIFY(execScript(db, QStringLiteral(
        "CREATE TEMP TABLE points_log (tbl TEXT, code INTEGER);\n"
        "CREATE TEMP TRIGGER log_ins AFTER INSERT ON main.T_月次診療点数 BEGIN INSERT INTO points_log VALUES ('main', NEW.Ｐコード); END;\n"
        "CREATE TEMP TRIGGER log_upd AFTER UPDATE ON main.T_月次診療点数 BEGIN INSERT INTO points_log VALUES ('main', NEW.Ｐコード); END;\n"
        "CREATE TEMP TRIGGER log_del AFTER DELETE ON main.T_月次診療点数 BEGIN INSERT INTO points_log VALUES ('main', OLD.Ｐコード); END;\n"
        "CREATE TEMP TRIGGER wlog_ins AFTER INSERT ON TEMP_月次診療点数 BEGIN INSERT INTO points_log VALUES ('work', NEW.Ｐコード); END;\n"
        "CREATE TEMP TRIGGER wlog_upd AFTER UPDATE ON TEMP_月次診療点数 BEGIN INSERT INTO points_log VALUES ('work', NEW.Ｐコード); END;\n"
        "CREATE TEMP TRIGGER wlog_del AFTER DELETE ON TEMP_月次診療点数 BEGIN INSERT INTO points_log VALUES ('work', OLD.Ｐコード); END;\n")));
    // Collects the distinct codes logged after a given rowid, split by table; when the two tables
    // were not written alike it returns one marker text, which fails the comparison with written.
    auto loggedSince = [&db](int mark) {
        QStringList main, work;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT DISTINCT tbl, code FROM points_log WHERE rowid > ? ORDER BY tbl, code"));
        q.addBindValue(mark);
        if (q.exec())
            while (q.next())
                (q.value(0).toString() == QLatin1String("main") ? main : work) << q.value(1).toString();
        return main == work ? main : QStringList{QStringLiteral("main and work differ")};
    };
    // The highest log rowid so far, or 0 while the log is empty, taken before each save.
    auto mark = [&db] { return scalar(db, QStringLiteral("SELECT coalesce(max(rowid), 0) FROM points_log")).toInt(); };

    // The edit, then the edit taken back: each writes only the points rows
    // that change, and leaves the day as a whole-day save would.
    const TSinryoRow original = page.Rows[row - 1];
    for (const TSinryoRow &r : {edited, original}) {
        const int before = mark();
        page.Rows[row - 1] = r;
        page.RecalcPage(sections);
        // Rows to save are those RecalcPage marked for rewriting plus the edited row, put first
        // when not already listed; the list on the page is then cleared.
        QList<int> rows = page.RowsToRewrite;
        if (!rows.contains(row))
            rows.prepend(row);
        page.RowsToRewrite.clear();
        QVERIFY(store->SaveRows(101, 200210, 1, page, rows, sections));
        QCOMPARE(loggedSince(before), written);
        // The state after the row save is kept and compared with a whole-day save of the same
        // page, which must leave all four tables identical.
        const QStringList saved = dumpDay();
        QVERIFY(store->SavePage(101, 200210, 1, page, sections));
        QCOMPARE(saved, dumpDay());
    }
    // After both passes the work copy still matches the stored month and nothing was reported.
    QVERIFY(store->WorkCopyCurrent(101, 200210));
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoStore::rowEditAfterAnotherWriterRereadsTheDay_data()
{
    QTest::addColumn<bool>("otherProgram");
    QTest::addColumn<QString>("change");
    // Adds row 9 to day 1, a row the page read before does not have.
    const QString extraRow = QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, "
        "診療行為名, 点数, セット検査) VALUES (101, 200210, 1, 9, 1280, 5, 52, 0, 1, 1, '外来管理加算', 52, 0)");
    // Removes every points row of day 1.
    const QString pointsGone = QStringLiteral("DELETE FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=1");
    // true makes the change through a second connection, false through the store's own connection.
    QTest::newRow("another program adds a row") << true << extraRow;
    QTest::newRow("another program removes the points") << true << pointsGone;
    QTest::newRow("another window adds a row") << false << extraRow;
    QTest::newRow("another window removes the points") << false << pointsGone;
}

void TestSinryoStore::rowEditAfterAnotherWriterRereadsTheDay()
{
    QFETCH(bool, otherProgram);
    QFETCH(QString, change);
    TSinryoPage page;
    QVERIFY(saveDayOne(page));
    // The second connection is opened, used and closed inside an inner block so no QSqlDatabase
    // handle to it remains when removeDatabase is called.
    if (otherProgram) {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(TDM1::DBIryo().databaseName());
            // QSQLITE_OPEN_URI lets the database name be opened as an SQLite URI.
            other.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            QVERIFY(other.open());
            QVERIFY(exec(other, change));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else {
        // Written on the store's own connection, as another window of the same program would.
        QVERIFY(exec(TDM1::DBIryo(), change));
    }
    // Snapshot of day 1 after the outside change, which the refused writes must leave as it is.
    const QStringList changed = dump(QStringLiteral("T_月次診療明細"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1"))
                                + dump(QStringLiteral("T_月次診療点数"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1"));
    // The count of the first row changes on the page read before: the
    // stored day is no longer what the page was read from, so nothing of
    // it is written and the page must be read again.
    page.Rows[0][ColKaisu] = QStringLiteral("2");
    page.RecalcPage(sections);
    // The stale page must be refused with Refusal::Changed and ChangedElsewhereMessage, and a
    // whole-day save of the same page is refused too.
    QVERIFY(!store->SaveRows(101, 200210, 1, page, {1}, sections));
    QCOMPARE(int(store->LastRefusal()), int(TSinryoStore::Refusal::Changed));
    QCOMPARE(env->messages.lastText(), ChangedElsewhereMessage());
    QVERIFY(!store->SavePage(101, 200210, 1, page, sections));
    QCOMPARE(dump(QStringLiteral("T_月次診療明細"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1"))
                 + dump(QStringLiteral("T_月次診療点数"), QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")),
             changed);
    // Read again, the edit is written.
    QVERIFY(store->CopyMonthToWork(101, 200210));
    page.Rows = store->LoadPage(101, 200210, 1);
    page.Rows[0][ColKaisu] = QStringLiteral("2");
    page.RecalcPage(sections);
    QVERIFY(store->SaveRows(101, 200210, 1, page, {1}, sections));
    QCOMPARE(int(store->LastRefusal()), int(TSinryoStore::Refusal::None));
    // The new count 2 is in the main table.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 回数 FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 "
                                                   "AND ページ日=1 AND 行=1")).toInt(), 2);
}

void TestSinryoStore::failureInPageSaveLeavesAllTablesAsTheyWere()
{
    QVERIFY(store->CopyMonthToWork(101, 200210));
    // Every dump here uses the default filter, patient 101, so all months of the patient are
    // compared.
    const QStringList tables = {QStringLiteral("T_月次診療明細"), QStringLiteral("T_月次診療点数"),
                                QStringLiteral("temp.TEMP_月次診療明細"), QStringLiteral("temp.TEMP_月次診療点数")};
    QList<QStringList> before;
    for (const QString &t : tables)
        before << dump(t);
    // The last insert of the save fails.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("CREATE TEMP TRIGGER fail_points BEFORE INSERT ON TEMP_月次診療点数 "
                                                "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 1);
    page.Rows[0][ColKaisu] = QStringLiteral("2");
    page.RecalcPage(sections);
    // The whole save must fail, leaving all four tables as dumped before, and show one message
    // carrying the trigger's text.
    QVERIFY(!store->SavePage(101, 200210, 1, page, sections));
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(dump(tables[i]), before[i]);
    QCOMPARE(env->messages.shown.size(), 1);
    QVERIFY(env->messages.lastText().contains(QStringLiteral("forced failure")));
    // A row edit changes the points row in place: that fails too.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("CREATE TEMP TRIGGER fail_points_update BEFORE UPDATE ON TEMP_月次診療点数 "
                                                "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")));
    // With the update trigger too, the row save of the same page must fail and leave all four
    // tables as they were.
    QVERIFY(!store->SaveRows(101, 200210, 1, page, {1}, sections));
    for (int i = 0; i < tables.size(); ++i)
        QCOMPARE(dump(tables[i]), before[i]);
}

void TestSinryoStore::otherConnectionCannotChangeTheWorkCopy()
{
    QVERIFY(store->CopyMonthToWork(101, 200210));
    // The page as loaded from the store's own work copy.
    const QVector<TSinryoRow> shown = store->LoadPage(101, 200210, 1);
    {
        // The print program refills the shared work tables with the whole month.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(TDM1::DBIryo().databaseName());
        other.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        QVERIFY(other.open());
        QVERIFY(execScript(other, QStringLiteral(
            "DELETE FROM TEMP_月次診療点数;\nDELETE FROM TEMP_月次診療明細;\n"
            "INSERT INTO TEMP_月次診療明細 SELECT * FROM T_月次診療明細 WHERE 診療年月=200210;\n"
            "INSERT INTO TEMP_月次診療点数 SELECT * FROM T_月次診療点数 WHERE 診療年月=200210;\n")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The store still loads the same rows: its page comes from its connection's own temp copy, not
    // from main's TEMP_ tables.
    const QVector<TSinryoRow> after = store->LoadPage(101, 200210, 1);
    QCOMPARE(after.size(), shown.size());
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i], shown[i]);
    // Saving the page leaves the shared copy to its owner.
    TSinryoPage page;
    page.Rows = after;
    page.RecalcPage(sections);
    // The store's save must not touch main's TEMP_ tables.
    QVERIFY(store->SavePage(101, 200210, 1, page, sections));
    // Main's work copy keeps the six rows the other connection put there, including patient 102's
    // row.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM main.TEMP_月次診療明細")).toInt(), 6);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM main.TEMP_月次診療明細 WHERE 患者ID=102")).toInt(), 1);
}

void TestSinryoStore::deleteDay()
{
    QVERIFY(store->CopyMonthToWork(101, 200210));
    // Day 1 must vanish from all four tables, leaving only day 8 in the work copy's day list.
    QVERIFY(store->DeleteDay(101, 200210, 1));
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("T_月次診療点数"),
                             QStringLiteral("temp.TEMP_月次診療明細"), QStringLiteral("temp.TEMP_月次診療点数")})
        QVERIFY(dump(t, QStringLiteral("患者ID=101 AND 診療年月=200210 AND ページ日=1")).isEmpty());
    QCOMPARE(store->TreatmentDayList(101, 200210), QVector<int>({8}));
}

// Builds a month summary of patient 101 for 200210 with 2 treatment days and the given cost and
// copay.
static TSeikyu summary(int cost, int copay)
{
    TSeikyu s;
    s.PatientID = 101;
    s.YearMonth = 200210;
    s.TreatmentDays = 2;
    s.MedicalCost = cost;
    s.Copay = copay;
    // Stored as "    123": the welfare number is padded with blanks on the left to seven
    // characters.
    s.WelfareNumber = QStringLiteral("123");
    return s;
}

void TestSinryoStore::summaryWaitsForCost()
{
    // A zero cost with no stored row writes nothing and reports Unchanged.
    QCOMPARE(store->SaveMonthSummary(summary(0, 0)), TSinryoStore::SummaryWrite::Unchanged);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 0);
    // A cost writes the row; the same summary again is Unchanged.
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    QCOMPARE(dump(QStringLiteral("T_月次診療")),
             QStringList({QStringLiteral("101|200210|2|0|0|1440|0|430|0|0|0|0|0|0|    123|0|0|0|0|0|0|0")}));
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Unchanged);
    // Reading back gives the padded welfare number, and a month with no row gives no value.
    const std::optional<TSeikyu> loaded = store->LoadMonthSummary(101, 200210);
    QVERIFY(loaded);
    QCOMPARE(loaded->WelfareNumber, QStringLiteral("    123"));
    QCOMPARE(loaded->Copay, 430);
    QVERIFY(!store->LoadMonthSummary(101, 200209));
}

void TestSinryoStore::summaryDeletedWhenCostFallsToZero()
{
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    // A cost falling to 0 deletes the stored row and reports Deleted.
    QCOMPARE(store->SaveMonthSummary(summary(0, 0)), TSinryoStore::SummaryWrite::Deleted);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 0);
}

void TestSinryoStore::summaryRefusesValuesItCannotHold_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("cost");
    QTest::addColumn<int>("copay");
    // Each row puts one value out of range; the others match the valid summary.
    QTest::newRow("negative cost") << 2 << -5 << 0;
    QTest::newRow("negative days") << -3 << 1440 << 430;
    // 32 days is more than any month has.
    QTest::newRow("days beyond a month") << 32 << 1440 << 430;
    QTest::newRow("negative copay") << 2 << 1440 << -10;
    QTest::newRow("cost beyond the receipt") << 2 << 100000000 << 430;
}

void TestSinryoStore::summaryRefusesValuesItCannotHold()
{
    QFETCH(int, days);
    QFETCH(int, cost);
    QFETCH(int, copay);
    // A valid row is stored first, so a refused write must return Failed and leave that row
    // exactly as dumped.
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    const QStringList before = dump(QStringLiteral("T_月次診療"));
    TSeikyu s = summary(cost, copay);
    s.TreatmentDays = days;
    QCOMPARE(store->SaveMonthSummary(s), TSinryoStore::SummaryWrite::Failed);
    QCOMPARE(dump(QStringLiteral("T_月次診療")), before);
}

// The cost taken again from the stored rows is held to the same limits:
// another program's days may carry the month beyond the receipt's boxes.
void TestSinryoStore::summaryRefusesStoredRowsBeyondTheReceipt()
{
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    const QStringList before = dump(QStringLiteral("T_月次診療"));
    // Another day of the month with 9999999 points, written straight to the main points table.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, "
                                                "内加算点数) VALUES (101, 200210, 9, 1210, 9999999, 1, 0)")));
    TSeikyu s = summary(1650, 500);
    // With TSummaryFromRows the cost is taken again from the stored points rows by sections, so
    // the day added above counts and the write is refused.
    TSummaryFromRows from;
    from.Sections = &sections;
    from.OutpatientShare = 3;
    QCOMPARE(store->SaveMonthSummary(s, from), TSinryoStore::SummaryWrite::Failed);
    QCOMPARE(dump(QStringLiteral("T_月次診療")), before);
}

void TestSinryoStore::summaryUpdateKeepsOtherColumns_data()
{
    // Runs once on the plain month table and once with the two payer columns added.
    QTest::addColumn<bool>("payerColumns");
    QTest::newRow("payer columns absent") << false;
    QTest::newRow("payer columns added by the print program") << true;
}

void TestSinryoStore::summaryUpdateKeepsOtherColumns()
{
    QFETCH(bool, payerColumns);
    QSqlDatabase db = TDM1::DBIryo();
    if (payerColumns)
        QVERIFY(execScript(db, QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;\n"
                                              "ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;\n")));
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    // The copayment list and the prints wrote their columns.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 控除金額=86, レセプト発行済=1, 請求書発行済=1, 領収書発行済=1")));
    if (payerColumns)
        QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 負担者番号='12345678', 受給者番号='7654321'")));
    // The new cost updates the one row: 控除金額 86 and the payer columns stay, 修正 reads 1, and all
    // three issued flags are cleared to 000.
    QCOMPARE(store->SaveMonthSummary(summary(2160, 430)), TSinryoStore::SummaryWrite::Updated);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 || '|' || 保険一部負担金額 || '|' || 修正 || '|' || 控除金額 || '|' || "
                                       "レセプト発行済 || 請求書発行済 || 領収書発行済 FROM T_月次診療")).toString(),
             QStringLiteral("2160|430|1|86|000"));
    if (payerColumns)
        QCOMPARE(scalar(db, QStringLiteral("SELECT 負担者番号 || '|' || 受給者番号 FROM T_月次診療")).toString(),
                 QStringLiteral("12345678|7654321"));
    // Nothing changed: the issued flags set by a later print stay.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1")));
    QCOMPARE(store->SaveMonthSummary(summary(2160, 430)), TSinryoStore::SummaryWrite::Unchanged);
    QCOMPARE(scalar(db, QStringLiteral("SELECT レセプト発行済 FROM T_月次診療")).toInt(), 1);
}

void TestSinryoStore::issuedFlagsFollowThePrintedColumns_data()
{
    // A column written with another value clears the flags of the sheets
    // that print it: the receipts (レセプト発行済), the bill and payment
    // receipt (請求書発行済, 領収書発行済), flags in that order.
    QTest::addColumn<QString>("column");
    // The value written to the column; "111" means no flag is cleared.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("flags");
    QTest::newRow("days: receipts") << QStringLiteral("保険診療日数") << QVariant(3) << QStringLiteral("011");
    QTest::newRow("cost: every sheet") << QStringLiteral("保険請求点") << QVariant(2160) << QStringLiteral("000");
    QTest::newRow("drug copay: every sheet") << QStringLiteral("保険薬剤一部負担金額") << QVariant(120) << QStringLiteral("000");
    QTest::newRow("copay: every sheet") << QStringLiteral("保険一部負担金額") << QVariant(650) << QStringLiteral("000");
    QTest::newRow("welfare number: receipts") << QStringLiteral("生保受給者番号") << QVariant(QStringLiteral("456"))
                                              << QStringLiteral("011");
    QTest::newRow("public days: the print program's receipt") << QStringLiteral("公費①診療日数") << QVariant(1)
                                                               << QStringLiteral("011");
    QTest::newRow("deduction: bills") << QStringLiteral("控除金額") << QVariant(86) << QStringLiteral("100");
    QTest::newRow("corrected mark: none") << QStringLiteral("修正") << QVariant(0) << QStringLiteral("111");
    QTest::newRow("typed copay mark: none") << QStringLiteral("保険一部負担金額修正") << QVariant(1) << QStringLiteral("111");
    QTest::newRow("public cost, printed by none") << QStringLiteral("公費①請求点") << QVariant(300) << QStringLiteral("111");
    QTest::newRow("cost as stored: none") << QStringLiteral("保険請求点") << QVariant(1440) << QStringLiteral("111");
    // " 2 " as text counts as the stored 2, so no flag is cleared.
    QTest::newRow("days as stored, stored as text") << QStringLiteral("保険診療日数") << QVariant(QStringLiteral(" 2 "))
                                                    << QStringLiteral("111");
}

void TestSinryoStore::issuedFlagsFollowThePrintedColumns()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, flags);
    QSqlDatabase db = TDM1::DBIryo();
    // The three flags as one text, in the order receipt, bill, payment receipt.
    const QString stored = QStringLiteral("SELECT レセプト発行済 || 請求書発行済 || 領収書発行済 FROM T_月次診療");
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    const QString issued = QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1, 請求書発行済=1, 領収書発行済=1");

    // The one writer, as every program writes through it.
    QVERIFY(exec(db, issued));
    // The first part writes the column directly through TGetujiWriter: Read records the column's
    // stored value in seen, and Write inside a transaction then compares against it.
    TGetujiWriter writer(db);
    TGetujiSeen seen;
    QVERIFY(writer.Read(101, 200210, {column}, &seen));
    QVERIFY(db.transaction());
    QVERIFY2(writer.Write(101, 200210, true, {{column, value}}, &seen), qPrintable(writer.LastError()));
    QVERIFY(db.commit());
    QCOMPARE(scalar(db, stored).toString(), flags);

    // Treatment entry's summary, where it shows the column.
    TSeikyu s = summary(1440, 430);
    // Only the columns the summary holds go on to the second part; days given as text and every
    // other column return here.
    if (column == QStringLiteral("保険診療日数") && value.typeId() != QMetaType::QString)
        s.TreatmentDays = value.toInt();
    else if (column == QStringLiteral("保険請求点"))
        s.MedicalCost = value.toInt();
    else if (column == QStringLiteral("生保受給者番号"))
        s.WelfareNumber = value.toString();
    else
        return;
    // The row is removed and a new store made on the same connection before the summary is
    // inserted again with the flags set.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_月次診療")));
    store = std::make_unique<TSinryoStore>(db, TDM1::DBYakuzai());
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    QVERIFY(exec(db, issued));
    const TSinryoStore::SummaryWrite written = store->SaveMonthSummary(s);
    // A summary changing a printed column must report Updated; when flags stay "111" the value
    // equals what is stored and the save may write nothing.
    QVERIFY(written == TSinryoStore::SummaryWrite::Updated || flags == QStringLiteral("111"));
    QCOMPARE(scalar(db, stored).toString(), flags);
}

void TestSinryoStore::summaryDeductionFollowsNewCopays_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("drugCopay");
    QTest::addColumn<int>("copay");
    QTest::addColumn<int>("deduction");
    // The deduction is rate percent of drug copay plus copay: 105 × 50% = 52.5, stored as 52.
    QTest::newRow("half rounds to even, down") << 50 << 0 << 105 << 52;
    // (15 + 100) × 50% = 57.5, stored as 58.
    QTest::newRow("half rounds to even, up") << 50 << 15 << 100 << 58;
    // 90 × 35% = 31.5, stored as 32.
    QTest::newRow("exact in whole yen") << 35 << 0 << 90 << 32;
    QTest::newRow("no subsidy") << 0 << 40 << 650 << 0;
}

void TestSinryoStore::summaryDeductionFollowsNewCopays()
{
    QFETCH(int, rate);
    QFETCH(int, drugCopay);
    QFETCH(int, copay);
    QFETCH(int, deduction);
    QSqlDatabase db = TDM1::DBIryo();
    // The subsidy rate is set on the patient before the summary is written.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 補助割合=? WHERE 患者ID=101"), {rate}));
    TSeikyu s = summary(1440, copay);
    s.DrugCopay = drugCopay;
    // A new row takes the deduction of its copayments.
    QCOMPARE(store->SaveMonthSummary(s), TSinryoStore::SummaryWrite::Inserted);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 控除金額 FROM T_月次診療")).toInt(), deduction);
    // A stale deduction is replaced when the copay is written anew.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 控除金額=999")));
    TSeikyu other = s;
    other.Copay += 10;
    QCOMPARE(store->SaveMonthSummary(other), TSinryoStore::SummaryWrite::Updated);
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 控除金額=999")));
    QCOMPARE(store->SaveMonthSummary(s), TSinryoStore::SummaryWrite::Updated);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 控除金額 FROM T_月次診療")).toInt(), deduction);
    // Another program's copay is not written over with the one this window
    // read and did not change.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 保険一部負担金額=1")));
    QCOMPARE(store->SaveMonthSummary(s), TSinryoStore::SummaryWrite::Unchanged);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険一部負担金額 FROM T_月次診療")).toInt(), 1);
}

void TestSinryoStore::summaryFailureRollsBack()
{
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    // Every update of the month table aborts.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("CREATE TEMP TRIGGER fail_summary BEFORE UPDATE ON T_月次診療 "
                                                "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")));
    // The failing update reports Failed, keeps cost 1440 and shows one message.
    QCOMPARE(store->SaveMonthSummary(summary(2160, 650)), TSinryoStore::SummaryWrite::Failed);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 保険請求点 FROM T_月次診療")).toInt(), 1440);
    QCOMPARE(env->messages.shown.size(), 1);
}

// The figures a day save wrote count as what the window last wrote only
// once its transaction committed: after a rollback, the summary the
// window then writes is compared with what is really stored.
void TestSinryoStore::figuresOfARolledBackDaySaveAreNotTakenAsStored()
{
    QSqlDatabase db = TDM1::DBIryo();
    // The stored month record before the day save: 2 days, cost 1650, copay 500.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                    "保険一部負担金額修正, 控除金額) VALUES (101, 200210, 2, 1650, 500, 0, 0)")));
    QVERIFY(store->CopyMonthToWork(101, 200210));
    QVERIFY(store->LoadMonthSummary(101, 200210));
    // With these rules set, a day save also writes the month figures, which the check after the
    // failed save reads.
    TMonthFigureRules rules;
    rules.Sections = &sections;
    rules.OutpatientShare = 3;
    rules.Seikyu = summary(1650, 500);
    store->SetMonthFigureRules(rules);
    // The commit fails after the figures were written: the month record's
    // update leaves a row that breaks a rule checked at the commit.
    QVERIFY(exec(db, QStringLiteral("PRAGMA foreign_keys=ON")));
    QVERIFY(exec(db, QStringLiteral("CREATE TEMP TABLE commit_parent (id INTEGER PRIMARY KEY)")));
    QVERIFY(exec(db, QStringLiteral("CREATE TEMP TABLE commit_child (id INTEGER REFERENCES commit_parent(id) "
                                    "DEFERRABLE INITIALLY DEFERRED)")));
    QVERIFY(exec(db, QStringLiteral("CREATE TEMP TRIGGER fail_commit AFTER UPDATE ON main.T_月次診療 "
                                    "BEGIN INSERT INTO commit_child VALUES (1); END")));
    TSinryoPage page;
    page.Rows = store->LoadPage(101, 200210, 1);
    page.Rows[0][ColKaisu] = QStringLiteral("2"); // 72 points more: 2370 yen, copay 710
    page.RecalcPage(sections);
    // The save must fail at its commit, leaving the month record at 1650/500.
    QVERIFY(!store->SavePage(101, 200210, 1, page, sections));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 || '/' || 保険一部負担金額 FROM T_月次診療")).toString(),
             QStringLiteral("1650/500"));
    // With the trigger dropped and messages cleared, the next write can commit.
    QVERIFY(exec(db, QStringLiteral("DROP TRIGGER temp.fail_commit")));
    env->messages.clear();
    // The window's cost of 2370 is not taken as stored already: written.
    QCOMPARE(store->SaveMonthSummary(summary(2370, 710)), TSinryoStore::SummaryWrite::Updated);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 || '/' || 保険一部負担金額 FROM T_月次診療")).toString(),
             QStringLiteral("2370/710"));
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoStore::storedValuesCompared_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");
    // A default QVariant stands for a NULL column.
    const QVariant null;
    // NULL, empty text, blanks and zero all count as the same value.
    QTest::newRow("NULL and 0") << null << QVariant(0) << true;
    QTest::newRow("NULL and empty text") << null << QVariant(QString()) << true;
    QTest::newRow("NULL and blanks") << null << QVariant(QStringLiteral("  ")) << true;
    QTest::newRow("empty text and 0") << QVariant(QStringLiteral("")) << QVariant(0) << true;
    QTest::newRow("blanks and 0") << QVariant(QStringLiteral(" ")) << QVariant(0) << true;
    QTest::newRow("blanks and 0.0") << QVariant(QStringLiteral("  ")) << QVariant(0.0) << true;
    QTest::newRow("empty text and blanks") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("   ")) << true;
    QTest::newRow("NULL and a figure") << null << QVariant(430) << false;
    QTest::newRow("empty text and a figure") << QVariant(QStringLiteral("")) << QVariant(430) << false;
    // A figure held as text is trimmed and compared as a number, so " 430 " equals 430 and "431"
    // does not.
    QTest::newRow("figure as text") << QVariant(QStringLiteral(" 430 ")) << QVariant(430) << true;
    QTest::newRow("other figure as text") << QVariant(QStringLiteral("431")) << QVariant(430) << false;
    QTest::newRow("a word and 0") << QVariant(QStringLiteral("abc")) << QVariant(0) << false;
    QTest::newRow("figures") << QVariant(1650) << QVariant(1650.0) << true;
    // Texts are compared with surrounding blanks ignored, yet a NULL is not the same as a
    // non-empty text.
    QTest::newRow("texts with blanks around") << QVariant(QStringLiteral("  123")) << QVariant(QStringLiteral("123")) << true;
    QTest::newRow("texts") << QVariant(QStringLiteral("123")) << QVariant(QStringLiteral("124")) << false;
    QTest::newRow("NULL and a text") << null << QVariant(QStringLiteral("  123")) << false;
}

void TestSinryoStore::storedValuesCompared()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    // Each pair is checked in both orders, so the comparison must not depend on which side is
    // stored.
    QCOMPARE(TGetujiWriter::SameValue(a, b), same);
    QCOMPARE(TGetujiWriter::SameValue(b, a), same);
}

void TestSinryoStore::diseasesKeepRowNumbersAndMainMark()
{
    // Patient 102's row is there to check that saving patient 101 leaves other patients alone.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES\n"
        " (101, 1, '高血圧症', '2002-10-01', 0, NULL, 1), (101, 2, '感冒', '2002-10-05', 1, '2002-10-20', 0),\n"
        " (102, 1, '腰痛症', NULL, 0, NULL, NULL);\n")));
    QVector<TSyobyoRow> rows = store->LoadDiseases(101);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].SyuSyobyo.toInt(), 1);
    QCOMPARE(rows[1].TenkiDate, QStringLiteral("2002-10-20"));
    // An empty row between them and the empty row for typing at the end.
    rows.insert(1, TSyobyoRow{});
    rows.append(TSyobyoRow{});
    rows[2].StartDate.clear();
    QVERIFY(store->SaveDiseases(101, rows));
    // Rows keep their page position as their number, so 感冒 is stored as row 3; empty rows are not
    // stored, and the main mark and outcome date are kept.
    QCOMPARE(dump(QStringLiteral("T_傷病名"), QStringLiteral("患者ID=101")),
             QStringList({QStringLiteral("101|1|高血圧症|2002-10-01|0||1"), QStringLiteral("101|3|感冒||1|2002-10-20|0")}));
    // The cleared start date is stored as NULL, not as empty text.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_傷病名 WHERE 診療開始日 IS NULL AND 患者ID=101")).toInt(), 1);
    QCOMPARE(dump(QStringLiteral("T_傷病名"), QStringLiteral("患者ID=102")).size(), 1);
}

void TestSinryoStore::damagedPageRefusesTheWritesThatReadIt_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("month summary from the stored rows") << "summary";
    QTest::newRow("row of the day") << "row";
    QTest::newRow("whole day") << "day";
    QTest::newRow("day deleted") << "delete";
}

// A page of the month's points rows damaged while treatment entry shows
// the patient: a write that reads those rows is refused with the file's
// fault and writes nothing.
void TestSinryoStore::damagedPageRefusesTheWritesThatReadIt()
{
    QFETCH(QString, write);
    // A month row is stored first, so the summary write has a row to refuse.
    QCOMPARE(store->SaveMonthSummary(summary(1440, 430)), TSinryoStore::SummaryWrite::Inserted);
    // 600 points rows for day 20 with codes 1211 to 1810, enough for the table to span several
    // pages.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 600) "
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) "
        "SELECT 101, 200210, 20, 1210 + k, 1, 1, 0 FROM n")));
    QVERIFY(store->CopyMonthToWork(101, 200210));
    TSinryoPage page;
    // Day 20 has no detail rows, so the loaded page holds only the empty row, which is replaced by
    // a 1210 row.
    page.Rows = store->LoadPage(101, 200210, 20);
    page.Rows[0] = makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"), QStringLiteral("1"), 0, 1, 1);
    page.RecalcPage(sections);
    // 1510 is 1210 + 300, the row halfway through the 600.
    const qint64 middle = scalar(TDM1::DBIryo(), QStringLiteral("SELECT rowid FROM T_月次診療点数 WHERE Ｐコード = 1510")).toLongLong();
    // DamagePageOfRow damages the page of the database file that holds that row of T_月次診療点数.
    QVERIFY(DamagePageOfRow(env->path(QStringLiteral("IryoData.Mdb")), QStringLiteral("T_月次診療点数"), middle));
    // T_月次診療点数, whose page was damaged, is left out of this snapshot.
    const auto stored = [&] {
        return dump(QStringLiteral("T_月次診療")) + dump(QStringLiteral("T_月次診療明細"))
               + dump(QStringLiteral("temp.TEMP_月次診療明細")) + dump(QStringLiteral("temp.TEMP_月次診療点数"));
    };
    const QStringList before = stored();
    // Cleared so the single message counted below is the refusal.
    env->messages.clear();

    // One write per data row: the month summary taken again from the stored rows, a row save, a
    // whole-day save, or deleting the day.
    bool refused = false;
    if (write == QLatin1String("summary")) {
        TSeikyu s = summary(1650, 500);
        TSummaryFromRows from;
        from.Sections = &sections;
        from.OutpatientShare = 3;
        refused = store->SaveMonthSummary(s, from) == TSinryoStore::SummaryWrite::Failed;
    } else if (write == QLatin1String("row")) {
        refused = !store->SaveRows(101, 200210, 20, page, {1}, sections);
    } else if (write == QLatin1String("day")) {
        refused = !store->SavePage(101, 200210, 20, page, sections);
    } else {
        refused = !store->DeleteDay(101, 200210, 20);
    }
    QVERIFY(refused);
    QCOMPARE(env->messages.shown.size(), 1);
    // The message must hold the file-damaged text on its own line.
    QVERIFY2(env->messages.lastText().contains(QStringLiteral("\nデータベースのファイルが壊れています．")),
             qPrintable(env->messages.lastText()));
    QCOMPARE(stored(), before);
}

// Runs the test functions with a QCoreApplication, as none of them needs widgets.
QTEST_GUILESS_MAIN(TestSinryoStore)
#include "tst_sinryostore.moc"
