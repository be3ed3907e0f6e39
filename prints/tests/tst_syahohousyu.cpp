/*
 * Checks how TSyahoHousyu::Classify sorts a patient group into a report row, a kouhi kind and an
 * atomic-bomb line, and how TSyahoHousyuLines turns classified groups into titled, totalled and
 * paged report lines. Classification runs under both layouts: version2 is the layout used from
 * October 2002, and false is the layout used before it. The helpers group and classified build the
 * inputs, and indexOf finds a line by its title. The totals test gives its groups counts that are
 * powers of two, so every expected sum shows exactly which groups were added into it.
 */
#include "prints/MonthLines.h"
#include "prints/SyahoHousyuLines.h"

#include <QtTest>

namespace {

// Sets only the seven classification fields; the counts and amounts keep their defaults, so an
// unclassified group adds nothing to any total.
TSyahoHousyu group(int type, int age, int honnin, int insurerLaw, int syokumu, int law1, int law2)
{
    TSyahoHousyu g;
    g.ReceptType = type;
    g.AgeKind = age;
    g.HonninKazoku = honnin;
    g.InsurerLaw = insurerLaw;
    g.SyokumuJiyu = syokumu;
    g.Kouhi1Law = law1;
    g.Kouhi2Law = law2;
    return g;
}

// Derives every amount from the count, so each sum can be checked by hand: kensu 4 gives JituNiti
// 8, Tensu 400 and ItibuFutan 120. The group is taken by value and classified with the given
// layout.
TSyahoHousyu classified(TSyahoHousyu g, bool version2, qint64 kensu = 1)
{
    g.Kensu = kensu;
    g.JituNiti = kensu * 2;
    g.Tensu = kensu * 100;
    g.ItibuFutan = kensu * 30;
    g.Classify(version2);
    return g;
}

// Returns the index of the first line with this exact title, or -1 if no line has it.
int indexOf(const QList<TMonthLine> &lines, const QString &title)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].Title == title)
            return i;
    return -1;
}

} // namespace

class TestSyahoHousyu : public QObject {
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void rowTitles();
    void totals();
    void kouhiLists();
    void paging_data();
    void paging();
    void unfitMessage();
};

// In the expected columns, -1 means Classify gives no row, no kouhi kind or no atomic-bomb line
// for that group.
void TestSyahoHousyu::classify_data()
{
    QTest::addColumn<bool>("version2");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("honnin");
    QTest::addColumn<int>("insurerLaw");
    QTest::addColumn<int>("syokumu");
    QTest::addColumn<int>("law1");
    QTest::addColumn<int>("law2");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kouhiKind");
    QTest::addColumn<int>("genbaku");

    // From October 2002.
    QTest::newRow("honnin kumiai") << true << 0 << 0 << 1 << 6 << 0 << 0 << 0 << 38 << -1 << -1;
    QTest::newRow("honnin short insurer number") << true << 0 << 0 << 1 << 0 << 0 << 0 << 0 << 29 << -1 << -1;
    QTest::newRow("honnin sen occupational") << true << 0 << 0 << 1 << 2 << 1 << 0 << 0 << 31 << -1 << -1;
    QTest::newRow("honnin sen otherwise") << true << 0 << 0 << 1 << 2 << 0 << 0 << 0 << 32 << -1 << -1;
    QTest::newRow("honnin kyo left ship") << true << 0 << 0 << 1 << 31 << 2 << 0 << 0 << 36 << -1 << -1;
    QTest::newRow("honnin kyo otherwise") << true << 0 << 0 << 1 << 34 << 0 << 0 << 0 << 37 << -1 << -1;
    QTest::newRow("honnin jiei") << true << 0 << 0 << 1 << 7 << 0 << 0 << 0 << 39 << -1 << -1;
    QTest::newRow("honnin taisyoku") << true << 0 << 0 << 1 << 74 << 0 << 0 << 0 << 40 << -1 << -1;
    // The same honnin group gets row 38 under insurer law 6 but row -1 under law 5, so an insurer
    // law outside the known set leaves the group with no row.
    QTest::newRow("honnin unknown law") << true << 0 << 0 << 1 << 5 << 0 << 0 << 0 << -1 << -1 << -1;
    QTest::newRow("honnin with public expense") << true << 5 << 0 << 1 << 6 << 0 << 12 << 0 << 27 << 1 << -1;
    QTest::newRow("honnin local subsidy") << true << 5 << 0 << 1 << 6 << 0 << 91 << 0 << 38 << -1 << -1;
    // With kouhi law 12, receipt type 0 gets no row, while type 5 in the row above gets row 27 and
    // kouhi kind 1. The kouhi law is therefore accepted only with a receipt type that carries
    // public expense.
    QTest::newRow("type 0 with welfare law") << true << 0 << 0 << 1 << 6 << 0 << 12 << 0 << -1 << -1 << -1;
    QTest::newRow("type 0 family kind") << true << 0 << 0 << 2 << 6 << 0 << 0 << 0 << -1 << -1 << -1;
    QTest::newRow("kazoku sen") << true << 1 << 0 << 2 << 2 << 1 << 0 << 0 << 45 << -1 << -1;
    QTest::newRow("kazoku kyo") << true << 1 << 0 << 2 << 31 << 2 << 0 << 0 << 48 << -1 << -1;
    QTest::newRow("kazoku jiei") << true << 1 << 0 << 2 << 7 << 0 << 0 << 0 << -1 << -1 << -1;
    QTest::newRow("kazoku with public expense") << true << 6 << 0 << 2 << 6 << 0 << 12 << 0 << 42 << 1 << -1;
    QTest::newRow("kazoku local subsidy") << true << 6 << 0 << 2 << 63 << 0 << 92 << 0 << 50 << -1 << -1;
    QTest::newRow("70 90% sei") << true << 0 << 2 << 1 << 1 << 0 << 0 << 0 << 3 << -1 << -1;
    QTest::newRow("70 90% public") << true << 6 << 2 << 2 << 1 << 0 << 12 << 0 << 1 << 1 << -1;
    QTest::newRow("70 90% local subsidy kyo") << true << 6 << 2 << 2 << 32 << 2 << 90 << 0 << 10 << -1 << -1;
    QTest::newRow("70 80% sen") << true << 1 << 1 << 2 << 2 << 0 << 0 << 0 << 20 << -1 << -1;
    QTest::newRow("70 80% niti has no row") << true << 0 << 1 << 1 << 3 << 0 << 0 << 0 << -1 << -1 << -1;
    // Two kouhi laws give kouhiKind 2, where a single law in the neighbouring rows gives 1.
    QTest::newRow("70 80% public pair") << true << 5 << 1 << 1 << 6 << 0 << 12 << 21 << 15 << 2 << -1;
    QTest::newRow("under 3 insured") << true << 0 << 3 << 1 << 1 << 0 << 0 << 0 << 54 << -1 << -1;
    QTest::newRow("under 3 family") << true << 1 << 3 << 2 << 6 << 0 << 0 << 0 << 59 << -1 << -1;
    QTest::newRow("under 3 public") << true << 6 << 3 << 2 << 6 << 0 << 12 << 0 << 52 << 1 << -1;
    QTest::newRow("under 3 local subsidy") << true << 6 << 3 << 2 << 2 << 0 << 91 << 0 << 55 << -1 << -1;
    QTest::newRow("public alone") << true << 9 << 0 << 0 << 0 << 0 << 12 << 0 << -1 << 3 << -1;
    QTest::newRow("public pair alone") << true << 9 << 0 << 0 << 0 << 0 << 12 << 21 << -1 << 2 << -1;
    // With the new layout, type 9 gets kouhiKind 3 even without any law. With the old layout, the
    // same group gets 1.
    QTest::newRow("type 9 without law") << true << 9 << 0 << 0 << 0 << 0 << 0 << 0 << -1 << 3 << -1;
    QTest::newRow("elderly 90% atomic bomb") << true << 3 << 2 << 1 << 39 << 0 << 19 << 0 << 66 << -1 << 1;
    QTest::newRow("elderly 90% public") << true << 3 << 2 << 1 << 39 << 0 << 12 << 0 << 65 << 1 << -1;
    QTest::newRow("elderly 80% alone") << true << 3 << 1 << 1 << 39 << 0 << 0 << 0 << 70 << -1 << -1;
    // Law 19 sets genbaku to 1 whether it is the first or the second law. Here, the pair 12 and 19
    // keeps the group in row 70, the same row as "elderly 80% alone", and not row 69 like the
    // public pair 12 and 21.
    QTest::newRow("elderly 80% atomic bomb and welfare") << true << 3 << 1 << 1 << 39 << 0 << 12 << 19 << 70 << -1 << 1;
    QTest::newRow("elderly 80% public") << true << 3 << 1 << 1 << 39 << 0 << 12 << 21 << 69 << 2 << -1;
    QTest::newRow("elderly age kind 0") << true << 3 << 0 << 1 << 39 << 0 << 0 << 0 << -1 << -1 << -1;

    // Before October 2002.
    QTest::newRow("old honnin sen occupational") << false << 0 << 0 << 1 << 2 << 1 << 0 << 0 << 9 << -1 << -1;
    QTest::newRow("old honnin kyo left ship") << false << 0 << 0 << 1 << 33 << 2 << 0 << 0 << 14 << -1 << -1;
    QTest::newRow("old honnin jiei") << false << 0 << 0 << 1 << 7 << 0 << 0 << 0 << 17 << -1 << -1;
    QTest::newRow("old honnin with law") << false << 0 << 0 << 1 << 6 << 0 << 12 << 0 << 5 << 1 << -1;
    QTest::newRow("old honnin local subsidy") << false << 0 << 0 << 1 << 6 << 0 << 90 << 0 << 16 << -1 << -1;
    QTest::newRow("old type 5") << false << 5 << 0 << 1 << 6 << 0 << 12 << 21 << 5 << 2 << -1;
    QTest::newRow("old kazoku taisyoku") << false << 1 << 0 << 2 << 72 << 0 << 0 << 0 << 28 << -1 << -1;
    QTest::newRow("old kazoku jiei") << false << 1 << 0 << 2 << 7 << 0 << 0 << 0 << -1 << -1 << -1;
    QTest::newRow("old type 6") << false << 6 << 0 << 2 << 6 << 0 << 12 << 0 << 20 << 1 << -1;
    QTest::newRow("old elderly alone") << false << 3 << 0 << 1 << 39 << 0 << 0 << 0 << 2 << -1 << -1;
    QTest::newRow("old elderly public") << false << 3 << 0 << 1 << 39 << 0 << 12 << 0 << 1 << 1 << -1;
    QTest::newRow("old elderly atomic bomb") << false << 3 << 0 << 1 << 39 << 0 << 19 << 0 << 2 << -1 << 1;
    QTest::newRow("old public alone") << false << 9 << 0 << 0 << 0 << 0 << 12 << 0 << -1 << 3 << -1;
    QTest::newRow("old type 9 without law") << false << 9 << 0 << 0 << 0 << 0 << 0 << 0 << -1 << 1 << -1;
}

// Builds the group from one data row, classifies it and compares the three outputs by column name
// through QTEST.
void TestSyahoHousyu::classify()
{
    QFETCH(bool, version2);
    QFETCH(int, type);
    QFETCH(int, age);
    QFETCH(int, honnin);
    QFETCH(int, insurerLaw);
    QFETCH(int, syokumu);
    QFETCH(int, law1);
    QFETCH(int, law2);
    TSyahoHousyu g = group(type, age, honnin, insurerLaw, syokumu, law1, law2);
    g.Classify(version2);
    QTEST(g.RowIndex, "row");
    QTEST(g.KouhiKind, "kouhiKind");
    QTEST(g.GenbakuLine, "genbaku");
}

// The old layout has 32 title rows and the new one has 74. The medical-insurance heading moves
// from index 4 to index 0, and the new layout's ① total sits at index 62.
void TestSyahoHousyu::rowTitles()
{
    const QList<TMonthLine> old = TSyahoHousyuLines::RowTitles(false);
    const QList<TMonthLine> now = TSyahoHousyuLines::RowTitles(true);
    QCOMPARE(old.size(), 32);
    QCOMPARE(now.size(), 74);
    QCOMPARE(old[4].Title, QStringLiteral("医療保険"));
    QCOMPARE(now[0].Title, QStringLiteral("医療保険"));
    QCOMPARE(old[30].Title, QStringLiteral("②合計"));
    QCOMPARE(now[62].Title, QStringLiteral("①合計"));
    QCOMPARE(now[38].Title, QStringLiteral("０６【組】"));
    QCOMPARE(now[5].Kind, 4);
    QCOMPARE(now[73].Kind, 1);
}

void TestSyahoHousyu::totals()
{
    // One group in each section from October 2002, counted 1, 2, 4, ...
    const QList<TSyahoHousyu> groups = {
        classified(group(0, 2, 1, 1, 0, 0, 0), true, 1),     // 70 90%
        classified(group(1, 1, 2, 6, 0, 0, 0), true, 2),     // 70 80%
        classified(group(0, 0, 1, 6, 0, 0, 0), true, 4),     // insured
        classified(group(6, 0, 2, 6, 0, 12, 0), true, 8),    // family with public expense
        classified(group(1, 3, 2, 6, 0, 0, 0), true, 16),    // under three
        classified(group(3, 2, 1, 39, 0, 0, 0), true, 32),   // elderly 90%
        classified(group(3, 1, 1, 39, 0, 19, 0), true, 64),  // elderly 80%, atomic bomb
        classified(group(9, 0, 0, 0, 0, 12, 21), true, 128), // public pair alone
    };
    const QList<TMonthLine> lines = TSyahoHousyuLines::BuildLines(groups, true);
    QCOMPARE(lines[14].Kensu, 1);
    QCOMPARE(lines[26].Kensu, 2);
    QCOMPARE(lines[41].Kensu, 4);
    QCOMPARE(lines[51].Kensu, 8);
    QCOMPARE(lines[61].Kensu, 16);
    QCOMPARE(lines[62].Kensu, 31);
    QCOMPARE(lines[62].Tensu, 3100);
    QCOMPARE(lines[67].Kensu, 32);
    QCOMPARE(lines[71].Kensu, 64);
    QCOMPARE(lines[72].Kensu, 96);
    const int third = indexOf(lines, QStringLiteral("③合計"));
    // ③合計 is 8 + 128: the family group with public expense is counted in ① and also in ③, beside
    // the public pair that stands alone.
    QCOMPARE(lines[third].Kensu, 8 + 128);
    QCOMPARE(lines[third + 1].Title, QStringLiteral("総件数①＋②＋③"));
    // 31 + 96 + 136 = 263 cases in all, and ItibuFutan is 263 × 30 = 7890.
    QCOMPARE(lines[third + 1].Kensu, 31 + 96 + 136);
    QCOMPARE(lines[third + 1].ItibuFutan, (31 + 96 + 136) * 30);
    // Only the elderly 80% group counted 64 has law 19, so the closing 43(原爆) line holds 64.
    QCOMPARE(lines.last().Title, QStringLiteral("43(原爆)"));
    QCOMPARE(lines.last().Kensu, 64);
    // Rows whose patients go to the rows below them stay empty.
    QCOMPARE(lines[2].Kensu, 0);
    QCOMPARE(lines[43].Kensu, 0);

    // Before October 2002: ① is the elderly section, ② insured and family.
    const QList<TSyahoHousyu> old = {
        classified(group(3, 0, 1, 39, 0, 0, 0), false, 1),
        classified(group(0, 0, 1, 2, 1, 0, 0), false, 2),
        classified(group(1, 0, 2, 6, 0, 0, 0), false, 4),
        classified(group(5, 0, 1, 6, 0, 12, 0), false, 8),
    };
    const QList<TMonthLine> oldLines = TSyahoHousyuLines::BuildLines(old, false);
    QCOMPARE(oldLines[3].Kensu, 1);
    QCOMPARE(oldLines[19].Kensu, 10);
    QCOMPARE(oldLines[29].Kensu, 4);
    QCOMPARE(oldLines[30].Kensu, 14);
    QCOMPARE(oldLines[indexOf(oldLines, QStringLiteral("総件数①＋②＋③"))].Kensu, 1 + 14 + 8);
}

// Groups 1 and 3 share the law pair (0, 12), so one line holds 1 + 4 = 5. Group 2 has (10, 0) and
// its line holds 2. The third detail line is blank, and each later list heading follows four lines
// after the previous one.
void TestSyahoHousyu::kouhiLists()
{
    // Two groups with the same law pair add up in one line; the lists are
    // padded to three detail lines each; titles keep their first order.
    const QList<TSyahoHousyu> groups = {
        classified(group(5, 0, 1, 2, 1, 0, 12), true, 1),
        classified(group(6, 0, 2, 6, 0, 10, 0), true, 2),
        classified(group(5, 0, 1, 2, 0, 0, 12), true, 4),
    };
    const QList<TMonthLine> lines = TSyahoHousyuLines::BuildLines(groups, true);
    // The 74 title rows come first, so the first kouhi heading is at index 74 and the whole report
    // is 90 lines.
    QCOMPARE(lines.size(), 90);
    const int head = indexOf(lines, QStringLiteral("公費と医保・老人の併用"));
    QCOMPARE(head, 74);
    QCOMPARE(lines[head + 1].Kind, 3);
    QCOMPARE(lines[head + 1].Title, TSyahoHousyu::LawLabel(0, 12));
    QCOMPARE(lines[head + 1].Kensu, 5);
    QCOMPARE(lines[head + 2].Title, TSyahoHousyu::LawLabel(10, 0));
    QCOMPARE(lines[head + 2].Kensu, 2);
    QCOMPARE(lines[head + 3].Title, QString());
    QCOMPARE(lines[head + 4].Title, QStringLiteral("公費と公費の併用"));
    QCOMPARE(lines[head + 8].Title, QStringLiteral("公費単独"));
}

// A single group gives 90 lines on two pages with the new layout, and 48 lines on one page with
// the old layout.
void TestSyahoHousyu::paging_data()
{
    QTest::addColumn<bool>("version2");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("from 200210") << true << 90 << 2;
    QTest::newRow("before 200210") << false << 48 << 1;
}

void TestSyahoHousyu::paging()
{
    QFETCH(bool, version2);
    const QList<TMonthLine> lines =
        TSyahoHousyuLines::BuildLines({classified(group(0, 0, 1, 6, 0, 0, 0), version2)}, version2);
    QTEST(int(lines.size()), "lineCount");
    // Each page is a list of ints. The first page holds MonthRowsPerPage entries with the new
    // layout and 49 with the old layout, and the last page always ends with MonthRuleRow.
    const QList<QList<int>> pages = PaginateMonthLines(lines, TSyahoHousyuLines::Layout());
    QTEST(int(pages.size()), "pageCount");
    QCOMPARE(pages.first().size(), version2 ? MonthRowsPerPage : 49);
    QCOMPARE(pages.last().last(), MonthRuleRow);
}

// No groups give an empty message. Both sample groups get no row: elderly with age kind 0, and
// family under insurer law 7. The message counts them as 2件, describes one by receipt type and age
// kind and the other by a two-digit insurer law.
void TestSyahoHousyu::unfitMessage()
{
    QCOMPARE(TSyahoHousyuLines::UnfitMessage({}, true), QString());
    const QString text = TSyahoHousyuLines::UnfitMessage(
        {classified(group(3, 0, 1, 39, 0, 0, 0), true), classified(group(1, 0, 2, 7, 0, 0, 0), true)}, true);
    QVERIFY(text.contains(QStringLiteral("2件")));
    QVERIFY(text.contains(QStringLiteral("レセプト様式 3・年齢種別 0")));
    QVERIFY(text.contains(QStringLiteral("保険者法別番号 07")));
}

QTEST_GUILESS_MAIN(TestSyahoHousyu)
#include "tst_syahohousyu.moc"
