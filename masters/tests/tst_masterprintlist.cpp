/*
 * Tests the functions that prepare the master print lists: the code range for each treatment
 * group, the group, date and page captions, the line lists built from the drug database for items,
 * presets and set examinations, and LayoutMasterGroups, which splits groups into pages of band
 * rows. init gives each test a fresh TestEnv loaded with the master test data, and cleanup
 * releases it. The layout tests use 60-row pages and turn each page into a string of band letters,
 * so a whole page can be compared at once.
 */
#include "master_support.h"
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "masters/MasterPrintList.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// A group of n lines.
TMasterGroup group(int id, int n)
{
    TMasterGroup g;
    g.Header.Id = QString::number(id);
    for (int i = 1; i <= n; ++i)
        g.Lines.append(TMasterGroupLine{QString::number(i), {}, {}, {}, {}, {}});
    return g;
}

// A page as letters: T title, H header data, M line title, D line, C clear, E empty.
QString bands(const QList<TMasterBandRow> &page)
{
    QString s;
    for (const TMasterBandRow &r : page)
        s += QStringLiteral("THMDCE").at(int(r.Band));
    return s;
}

} // namespace

class TestMasterPrintList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupRanges_data();
    void groupRanges();
    void groupChoicesAndTexts();
    void pointsMasterLines();
    void presetAndSetGroups();
    void layoutKeepsGroupsOffTheLastRows();
    void layoutRepeatsTitlesOfAContinuedGroup();

private:
    // Held by pointer so that each test gets a new environment in init and drops it in cleanup.
    std::unique_ptr<TestEnv> m_env;
};

void TestMasterPrintList::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
}

void TestMasterPrintList::cleanup() { m_env.reset(); }

void TestMasterPrintList::groupRanges_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Group 0 means the whole list: it reports no range, and low and high are not checked.
    QTest::newRow("all") << 0 << false << 0 << 0;
    QTest::newRow("11") << 11 << true << 1100 << 1200;
    QTest::newRow("14") << 14 << true << 1400 << 1500;
    // Group 20 covers 2000 up to 3000, a wider span than group 11's 1100 to 1200.
    QTest::newRow("20") << 20 << true << 2000 << 3000;
    QTest::newRow("50") << 50 << true << 5000 << 6000;
    QTest::newRow("80") << 80 << true << 8000 << 9000;
}

void TestMasterPrintList::groupRanges()
{
    QFETCH(int, group);
    QFETCH(bool, limited);
    QFETCH(int, low);
    QFETCH(int, high);
    int l = 0, h = 0;
    // The return value says whether the group limits the codes; l and h are only compared when it
    // does.
    QCOMPARE(MasterGroupRange(group, &l, &h), limited);
    if (limited) {
        QCOMPARE(l, low);
        QCOMPARE(h, high);
    }
}

void TestMasterPrintList::groupChoicesAndTexts()
{
    const QList<TMasterListGroup> groups = MasterListGroups();
    // Twelve choices, from 00 (print everything) to 80, each shown as a two-digit code, a bar and
    // the name.
    QCOMPARE(groups.size(), 12);
    QCOMPARE(groups.first().Text(), QStringLiteral("00|全印刷"));
    QCOMPARE(groups.at(1).Text(), QStringLiteral("11|初診"));
    QCOMPARE(groups.last().Text(), QStringLiteral("80|その他"));
    QCOMPARE(MasterGroupLine(20), QStringLiteral("診療区分 【20|投薬】"));
    QCOMPARE(MasterGroupLine(0), QStringLiteral("診療区分 【00|全印刷】"));
    // The date is an eight-digit year-month-day number, and month and day are padded with a space
    // to two places. Page numbers are padded with zeros to three digits.
    QCOMPARE(MasterPrintDate(20240105), QStringLiteral("印刷日：2024年 1月 5日"));
    QCOMPARE(MasterPageText(7), QStringLiteral("ﾍﾟｰｼﾞ ：007"));
}

void TestMasterPrintList::pointsMasterLines()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    // Group 0 returns every item, sorted by Ｐコード and then by name.
    const QList<TYakuzaiListLine> all = BuildYakuzaiList(db, 0);
    QCOMPARE(all.size(), 8);
    // By Ｐコード, then name.
    QCOMPARE(all.at(0).Name, QStringLiteral("初診料"));
    QCOMPARE(all.at(0).Sinryo, QStringLiteral("加算"));
    QCOMPARE(all.at(0).Keisan, QStringLiteral("点数"));
    QCOMPARE(all.at(0).Tensu, QStringLiteral("270.00"));
    QCOMPARE(all.at(1).Name, QStringLiteral("ｱｽﾋﾟﾘﾝ"));
    // Quantities and points are printed with two decimals and right-aligned to six characters.
    QCOMPARE(all.at(1).Preset, QStringLiteral("  1.50"));
    QCOMPARE(all.at(1).Tensu, QStringLiteral("  3.14"));
    QCOMPARE(all.at(2).Name, QStringLiteral("ｶﾞｽﾀｰ錠"));
    QCOMPARE(all.at(2).IjiKubun, QStringLiteral("内服"));
    QCOMPARE(all.at(2).Juryo, QStringLiteral("  0.25"));
    QCOMPARE(all.at(2).Sinryo, QString());
    QCOMPARE(all.at(2).Syusei, QStringLiteral("2026/01/05"));
    QCOMPARE(all.at(2).Saisyu, QStringLiteral("2026/02/01"));
    // A NULL weight prints as an empty field, not as 0.
    QCOMPARE(all.at(3).Juryo, QString());  // NULL 重量
    // A category missing from the category table prints its number.
    QCOMPARE(all.last().IjiKubun, QStringLiteral("9999"));

    const QList<TYakuzaiListLine> drugs = BuildYakuzaiList(db, 20);
    QStringList names;
    for (const TYakuzaiListLine &l : drugs)
        names << l.Name;
    QCOMPARE(names, (QStringList{QStringLiteral("ｱｽﾋﾟﾘﾝ"), QStringLiteral("ｶﾞｽﾀｰ錠"), QStringLiteral("ﾑｺｽﾀ錠"),
                                 QStringLiteral("ﾛｷｿﾆﾝ"), QStringLiteral("ｸﾘｰﾑ")}));
    QCOMPARE(BuildYakuzaiList(db, 11).size(), 1);
    // Group 20 keeps only the five drug items, group 11 one item, and group 70 none.
    QCOMPARE(BuildYakuzaiList(db, 70).size(), 0);
}

void TestMasterPrintList::presetAndSetGroups()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    // A line whose item is gone and a set whose category is gone still print.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_約束処方 (ID, 行, 薬剤ID, 数量) VALUES (2, 3, 77, 0.5), (2, 0, 8, 1)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_セット検査名 (ID, Ｐコード, 検査名, 点数) VALUES (2, 6123, 'ｱｱｾｯﾄ', 50)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_セット検査 (ID, 行, 検査内容) VALUES (2, 1, 'X')")));

    const QList<TMasterGroup> byName = BuildPresetList(db, 0);
    // Presets are listed by name, so ｲﾁｮｳ (preset 2) comes first.
    QCOMPARE(byName.size(), 2);
    QCOMPARE(byName.at(0).Header.Name, QStringLiteral("ｲﾁｮｳ"));
    QCOMPARE(byName.at(0).Header.Saisyu, QStringLiteral("2026/03/01"));
    QStringList rows;
    for (const TMasterGroupLine &l : byName.at(0).Lines)
        rows << l.No + QLatin1Char('|') + l.ItemId + QLatin1Char('|') + l.IjiKubun + QLatin1Char('|') + l.Name
                    + QLatin1Char('|') + l.Suryo + QLatin1Char('|') + l.Tani;
    // A line whose item is missing keeps its item ID and quantity but has an empty category, name
    // and unit.
    QCOMPARE(rows, (QStringList{QStringLiteral("0|8|内服|ｱｽﾋﾟﾘﾝ|1|錠"), QStringLiteral("1|2|内服|ﾑｺｽﾀ錠|1|錠"),
                                QStringLiteral("2|3|頓服|ﾛｷｿﾆﾝ|1|錠"), QStringLiteral("3|77|||0.5|")}));
    QCOMPARE(BuildPresetList(db, 1).at(0).Header.Id, QStringLiteral("1"));

    const QList<TMasterGroup> sets = BuildSetList(db, 0);
    QCOMPARE(sets.size(), 2);
    // Sets are also listed by name. The new set's category 6123 has no entry in the category
    // table, so its number is printed instead.
    QCOMPARE(sets.at(0).Header.Name, QStringLiteral("ｱｱｾｯﾄ"));
    QCOMPARE(sets.at(0).Header.IjiKubun, QStringLiteral("6123"));
    QCOMPARE(sets.at(1).Header.IjiKubun, QStringLiteral("検査"));
    QCOMPARE(sets.at(1).Header.Tensu, QStringLiteral("1200"));
    QCOMPARE(sets.at(1).Lines.size(), 2);
    QCOMPARE(sets.at(1).Lines.at(1).Name, QStringLiteral("ALT"));
    QCOMPARE(BuildSetList(db, 1).at(0).Header.Id, QStringLiteral("1"));
}

void TestMasterPrintList::layoutKeepsGroupsOffTheLastRows()
{
    // Group 1's last line is row 55: the next group starts on row 56 and
    // has four rows left.
    {
        // Group 1 fills rows 1 to 55 (three title rows and 52 lines). Group 2 takes rows 56 to 59,
        // and row 60 stays empty.
        const auto pages = LayoutMasterGroups({group(1, 52), group(2, 1)}, 60);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(bands(pages.at(0)), QStringLiteral("THM") + QString(52, QLatin1Char('D')) + QStringLiteral("THMD") + QStringLiteral("E"));
        // The index is zero-based, so index 58 is row 59, the last line of the list, which carries
        // the double bottom rule.
        QVERIFY(pages.at(0).at(58).DoubleBottom);
        // The list closes with a double rule over the row below its last line.
        QVERIFY(pages.at(0).at(59).DoubleTop);
        QVERIFY(pages.at(0).at(54).GroupEnds);
    }
    // A group that would start on row 58, 59 or 60 leaves the rest of the
    // page clear and starts on the next page.
    for (int lines : {54, 55, 56}) {
        const auto pages = LayoutMasterGroups({group(1, lines), group(2, 2)}, 60);
        QCOMPARE(pages.size(), 2);
        const QString first = bands(pages.at(0));
        // Three title rows, the lines, and 57 - lines cleared rows always add up to the 60 rows of
        // the page.
        QCOMPARE(first, QStringLiteral("THM") + QString(lines, QLatin1Char('D')) + QString(57 - lines, QLatin1Char('C')));
        QVERIFY(pages.at(0).at(3 + lines).DoubleTop);
        // Only checked while the row after the list's closing row is still on the page.
        if (3 + lines + 1 < 60)
            QVERIFY(!pages.at(0).at(3 + lines + 1).DoubleTop);
        // On the second page group 2 is printed in full: three title rows, its two lines, and 55
        // empty rows.
        QCOMPARE(bands(pages.at(1)), QStringLiteral("THMDD") + QString(55, QLatin1Char('E')));
    }
}

void TestMasterPrintList::layoutRepeatsTitlesOfAContinuedGroup()
{
    // One group of 100 lines: the first page holds 57 lines after the three title rows.
    const auto pages = LayoutMasterGroups({group(1, 100)}, 60);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(bands(pages.at(0)), QStringLiteral("THM") + QString(57, QLatin1Char('D')));
    // The second page repeats the three title rows, then the remaining 43 lines (57 + 43 = 100),
    // then 14 empty rows.
    QCOMPARE(bands(pages.at(1)), QStringLiteral("THM") + QString(43, QLatin1Char('D')) + QString(14, QLatin1Char('E')));
    QCOMPARE(pages.at(1).at(3).Line, 57);
    QCOMPARE(pages.at(1).at(3).Group, 0);
    // The last line of the list is at index 45, and the closing double rule goes only on the row
    // below it.
    QVERIFY(pages.at(1).at(45).DoubleBottom);
    QVERIFY(pages.at(1).at(46).DoubleTop);
    QVERIFY(!pages.at(1).at(47).DoubleTop);
    // No groups give no pages at all, not one empty page.
    QVERIFY(LayoutMasterGroups({}, 60).isEmpty());
}

QTEST_GUILESS_MAIN(TestMasterPrintList)
#include "tst_masterprintlist.moc"
