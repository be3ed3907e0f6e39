/*
 * Tests TMasterUsage, which checks which items still in use in the monthly treatment rows of
 * DBIryo would disappear from the drug master in DBYakuzai, either by replacing the master with a
 * file's IDs or by deleting given IDs. It also reports how many patient-months use them and which
 * patients those are. init opens a fresh environment and loads treatment rows before each test.
 */
#include "master_support.h"
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "masters/MasterUsage.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// Flattens the items into "id name" entries joined by ';', so the whole result fits in one
// comparison.
QString itemsOf(const TMasterUsage &usage)
{
    QStringList out;
    for (const TMasterUsage::Item &i : usage.Items)
        out << QString::number(i.Id) + QLatin1Char(' ') + i.Name;
    return out.join(QLatin1Char(';'));
}

// Same form for the patients. A patient with no name still gives its ID followed by a space.
QString patientsOf(const TMasterUsage &usage)
{
    QStringList out;
    for (const TMasterUsage::Patient &p : usage.Patients)
        out << QString::number(p.Id) + QLatin1Char(' ') + p.Name;
    return out.join(QLatin1Char(';'));
}

} // namespace

class TestMasterUsage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemsInUseThatWouldGo_data();
    void itemsInUseThatWouldGo();
    void manyItemsInUseAreAllCounted();
    void failedReadFailsTheCheck();

private:
    // Rebuilt in init and released in cleanup, so rows added by one test never reach the next.
    std::unique_ptr<TestEnv> m_env;
};

void TestMasterUsage::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
    QVERIFY(MasterTestData::LoadTreatmentRows(TDM1::DBIryo()));
}

void TestMasterUsage::cleanup() { m_env.reset(); }

void TestMasterUsage::itemsInUseThatWouldGo_data()
{
    // For a replace, ids are the IDs the new file keeps; for a delete, they are the IDs removed.
    QTest::addColumn<bool>("replace");      // else a delete
    QTest::addColumn<QList<qint64>>("ids"); // the file's IDs, or those deleted
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("patients");

    // Item 4 is used only on a set line, item 99 is already gone from the
    // master: neither would be lost by the change.
    QTest::newRow("replace by a file with item 3 only")
        << true << QList<qint64>{3} << QStringLiteral("1 ｶﾞｽﾀｰ錠;2 ﾑｺｽﾀ錠;5 初診料;6 ﾆｮｳｹﾝｻ;7 ﾏｲｺﾞ;8 ｱｽﾋﾟﾘﾝ") << 7
        << QStringLiteral("101 山田太郎;102 鈴木花子;103 佐藤一郎;104 田中次郎;105 伊藤三郎;107 ");
    // Extra IDs such as 500 do no harm; only items in use that are missing from the list count.
    QTest::newRow("replace keeping every item in use, adding others")
        << true << QList<qint64>{1, 2, 3, 5, 6, 7, 8, 500} << QString() << 0 << QString();
    // Patient 107 has treatment rows but no name, and is still listed with an empty name.
    QTest::newRow("delete an item of a patient no longer registered")
        << false << QList<qint64>{2} << QStringLiteral("2 ﾑｺｽﾀ錠") << 2 << QStringLiteral("102 鈴木花子;107 ");
    // Item 4 appears only on a set line, so only item 1 is reported. Its two months for one
    // patient count as two patient-months.
    QTest::newRow("delete an item used in two months of one patient")
        << false << QList<qint64>{1, 4} << QStringLiteral("1 ｶﾞｽﾀｰ錠") << 2 << QStringLiteral("101 山田太郎");
    QTest::newRow("delete an item used only on a set line") << false << QList<qint64>{4} << QString() << 0 << QString();
}

void TestMasterUsage::itemsInUseThatWouldGo()
{
    QFETCH(bool, replace);
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, items);
    QFETCH(int, months);
    QFETCH(QString, patients);
    QString error;
    const std::optional<TMasterUsage> usage =
        replace ? TMasterUsage::DroppedByReplace(TDM1::DBIryo(), TDM1::DBYakuzai(), ids, &error)
                : TMasterUsage::DroppedByDelete(TDM1::DBIryo(), TDM1::DBYakuzai(), ids, &error);
    // A failed check returns no value and fills error, which is printed if the check fails.
    QVERIFY2(usage, qPrintable(error));
    QCOMPARE(itemsOf(*usage), items);
    QCOMPARE(usage->IsEmpty(), items.isEmpty());
    QCOMPARE(usage->PatientMonths, months);
    QCOMPARE(patientsOf(*usage), patients);
}

void TestMasterUsage::manyItemsInUseAreAllCounted()
{
    // 1,200 items, each used by its own patient's month: more IDs than one
    // statement is given at a time.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral(
        "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 2200) SELECT i, 2100, 'ｸｽﾘ' || i FROM n")));
    // One treatment row for each item, each under its own patient in the same month, with セット検査 0,
    // so every item counts as in use.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, セット検査) "
        "WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 2200) "
        "SELECT i, 202603, 1, 1, 2100, i, 0 FROM n")));
    // Called without an error pointer; the list keeps none of the 1,200 new items.
    const std::optional<TMasterUsage> usage = TMasterUsage::DroppedByReplace(TDM1::DBIryo(), TDM1::DBYakuzai(), {1, 2, 3, 5, 6, 7, 8});
    QVERIFY(usage);
    QCOMPARE(usage->Items.size(), 1200);
    // Items come back in ascending ID order, from 1001 through item 2200.
    QCOMPARE(usage->Items.first().Id, 1001);
    QCOMPARE(usage->Items.last().Name, QStringLiteral("ｸｽﾘ2200"));
    QCOMPARE(usage->PatientMonths, 1200);
    QCOMPARE(usage->Patients.size(), 1200);
}

void TestMasterUsage::failedReadFailsTheCheck()
{
    // No answer is taken from rows that could not be read.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("ALTER TABLE T_月次診療明細 RENAME TO T_月次診療明細_old")));
    QString error;
    // With the treatment table renamed, its rows cannot be read. The check returns no value and
    // sets an error, instead of reporting that nothing would be lost.
    QVERIFY(!TMasterUsage::DroppedByDelete(TDM1::DBIryo(), TDM1::DBYakuzai(), {2}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!TMasterUsage::DroppedByReplace(TDM1::DBIryo(), TDM1::DBYakuzai(), {3}, &error));
}

QTEST_GUILESS_MAIN(TestMasterUsage)
#include "tst_masterusage.moc"
