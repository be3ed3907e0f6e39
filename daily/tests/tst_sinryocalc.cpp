/*
 * Checks the page arithmetic of daily treatment entry. Rows built from text specs go through
 * TSinryoPage::RecalcPage against the default section table. The tests compare each row's points
 * cell, the per-section count, points and added points, the page total and the grid rows that were
 * rewritten. Smaller checks cover the row value and rounding helpers, the copay from points, code
 * folding, the month summary by section, the per-day month store and the treatment-day count. Each
 * test builds its own data, so none depends on another having run.
 */
#include "daily/MonthSum.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoPage.h"
#include "sinryo_support.h"

#include "core/CodeTables.h"

#include <QtTest>

using namespace SinryoCalc;

// Section result expected after a recalculation: section, count, points, added.
using SectionCheck = QList<int>;
// Both list types must be registered so QTest::addColumn and QFETCH can carry them as data
// columns.
Q_DECLARE_METATYPE(QList<QStringList>)
Q_DECLARE_METATYPE(QList<SectionCheck>)

class TestSinryoCalc : public QObject {
    Q_OBJECT
private slots:
    void recalcPage_data();
    void recalcPage();
    // RowsToRewrite holds the 1-based grid rows whose points text changed in the last pass.
    void recalcRewritesOnlyChangedRows();
    void rowValue_data();
    void rowValue();
    void roundTo10Yen_data();
    void roundTo10Yen();
    void copay();
    void folding_data();
    void folding();
    void monthSum();
    void monthPointsPerDay();
    void treatmentDays();
};

// Row spec: code, kind, price, quantity, count[, set line].
static QVector<TSinryoRow> rowsOf(const QList<QStringList> &spec)
{
    QVector<TSinryoRow> rows;
    for (const QStringList &s : spec)
        rows.append(makeRow(s[0], s[1].toInt(), s[2], s[3], s[4], s.size() > 5 ? s[5].toInt() : 0));
    rows.append(TSinryoRow{}); // the empty row for typing
    return rows;
}

// Kind 3 and 4 rows without a count are summed into an open block, and the rounded sum is written
// on the row that closes it with a count. Rows left open show 0. The expected values follow
// RowValue's price times quantity over ten.
void TestSinryoCalc::recalcPage_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("rowPoints");
    QTest::addColumn<QList<SectionCheck>>("sections");
    QTest::addColumn<int>("pageTotal");

    // 12.3 x 2 / 10 = 2.46, 5.0 x 3 / 10 = 1.5 and 10 x 1 / 10 = 1.0 sum to 4.96. That shows as 5
    // on the closing row, and its count of 7 gives the section 35.
    QTest::newRow("drug block closed by count 7")
        << QList<QStringList>{{"2100", "4", "12.3", "2.00", ""}, {"2100", "4", "5.0", "3.00", ""},
                              {"2100", "4", "10", "1.00", "7"}}
        << QStringList{"0", "0", "5"} << QList<SectionCheck>{{13, 7, 35, 0}} << 35;
    // A block worth only 0.3 still shows 1 point.
    QTest::newRow("block of 0.3 gives 1")
        << QList<QStringList>{{"2100", "4", "3", "1.00", "1"}}
        << QStringList{"1"} << QList<SectionCheck>{{13, 1, 1, 0}} << 1;
    // 125 / 10 = 12.5 rounds down to 12, so a fraction of exactly one half is dropped.
    QTest::newRow("12.5 gives 12")
        << QList<QStringList>{{"2100", "4", "125", "1.00", "1"}}
        << QStringList{"12"} << QList<SectionCheck>{{13, 1, 12, 0}} << 12;
    // 12.6 rounds up to 13, and count 2 makes the section 26.
    QTest::newRow("12.6 gives 13")
        << QList<QStringList>{{"2100", "4", "126", "1.00", "2"}}
        << QStringList{"13"} << QList<SectionCheck>{{13, 2, 26, 0}} << 26;
    // The kind 3 row has no count, so it stays open and is summed with the kind 4 row: 2.0 + 3.1 =
    // 5.1, shown as 5.
    QTest::newRow("amount and drug rows share a block")
        << QList<QStringList>{{"2100", "3", "20", "1.00", ""}, {"2100", "4", "31", "1.00", "1"}}
        << QStringList{"0", "5"} << QList<SectionCheck>{{13, 1, 5, 0}} << 5;
    // Kind 1 points round up, so 72.4 shows 73.
    QTest::newRow("points row 72.4 gives 73")
        << QList<QStringList>{{"1210", "1", "72.4", "-", "1"}}
        << QStringList{"73"} << QList<SectionCheck>{{1, 1, 73, 0}} << 73;
    // Section 2 takes its count of 1 from the first row only. The kind 2 row adds 10 x 2 = 20 to
    // the points (52 + 20 = 72) and to the added points.
    QTest::newRow("surcharge with count 2 adds points, not count")
        << QList<QStringList>{{"1280", "1", "52", "-", "1"}, {"1280", "2", "10", "-", "2"}}
        << QStringList{"52", "10"} << QList<SectionCheck>{{2, 1, 72, 20}} << 72;
    // A kind 0 row is worth 0, but its count still reaches the section.
    QTest::newRow("kind 0 with count 3")
        << QList<QStringList>{{"1210", "0", "0", "-", "3"}}
        << QStringList{"0"} << QList<SectionCheck>{{1, 3, 0, 0}} << 0;
    QTest::newRow("set examination of 3 lines counts once")
        << QList<QStringList>{{"6020", "1", "150", "-", "-", "1"}, {"6020", "1", "150", "-", "-", "2"},
                              {"6020", "1", "150", "-", "1", "3"}}
        << QStringList{"0", "0", "150"} << QList<SectionCheck>{{28, 1, 150, 0}} << 150;
    // 6000 lies in another section, yet its 20 points join the block and go to section 28 with the
    // closing 6020 row. Section 29 stays empty.
    QTest::newRow("points rows of one prefix form a block")
        << QList<QStringList>{{"6020", "1", "10", "-", ""}, {"6000", "1", "20", "-", ""}, {"6020", "1", "30", "-", "1"}}
        << QStringList{"0", "0", "60"} << QList<SectionCheck>{{28, 1, 60, 0}, {29, 0, 0, 0}} << 60;
    // The 6020 row is still open when 8000 begins, so it is dropped and section 28 stays at zero.
    QTest::newRow("prefix change starts a new block")
        << QList<QStringList>{{"6020", "1", "10", "-", ""}, {"8000", "1", "30", "-", "1"}}
        << QStringList{"0", "30"} << QList<SectionCheck>{{28, 0, 0, 0}, {34, 1, 30, 0}} << 30;
    // The 9999 row drops the open 2.46 along with itself. Only the closing row's 1.0 counts,
    // giving 1 point times 7.
    QTest::newRow("unknown code inside a block ends it")
        << QList<QStringList>{{"2100", "4", "12.3", "2.00", ""}, {"9999", "4", "10", "1.00", ""},
                              {"2100", "4", "10", "1.00", "7"}}
        << QStringList{"0", "0", "1"} << QList<SectionCheck>{{13, 7, 7, 0}} << 7;
    // The row with code x is skipped without ending the block: 2.46 + 1.0 = 3.46 shows 3.
    QTest::newRow("code that is no number is passed over")
        << QList<QStringList>{{"2100", "4", "12.3", "2.00", ""}, {"x", "4", "10", "1.00", ""},
                              {"2100", "4", "10", "1.00", "1"}}
        << QStringList{"0", "0", "3"} << QList<SectionCheck>{{13, 1, 3, 0}} << 3;
    // A row whose price does not parse shows 0 and adds nothing to its section, not even its
    // count. The next row still counts in section 0.
    QTest::newRow("price that is no number leaves the row out")
        << QList<QStringList>{{"1210", "1", "abc", "-", "1"}, {"1110", "1", "282", "-", "1"}}
        << QStringList{"0", "282"} << QList<SectionCheck>{{1, 0, 0, 0}, {0, 1, 282, 0}} << 282;
    // A count of - reads as 1, so 50 / 10 = 5 points are counted once.
    QTest::newRow("drug count that is no number closes with 1")
        << QList<QStringList>{{"2100", "4", "50", "1.00", "-"}}
        << QStringList{"5"} << QList<SectionCheck>{{13, 1, 5, 0}} << 5;
}

void TestSinryoCalc::recalcPage()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, rowPoints);
    QFETCH(QList<SectionCheck>, sections);
    QFETCH(int, pageTotal);
    const TSinryoSections &table = DefaultSinryoSections();
    TSinryoPage page;
    page.Rows = rowsOf(rows);
    page.RecalcPage(table);
    // Only the data rows listed in rowPoints are compared; the trailing typing row is not.
    for (int i = 0; i < rowPoints.size(); ++i)
        QCOMPARE(page.Rows[i][ColTensu], rowPoints[i]);
    for (const SectionCheck &c : sections) {
        // SectionTotals is indexed by section number, the first field of each check.
        const TSectionTotal &t = page.SectionTotals[c[0]];
        QCOMPARE(QList<int>({t.Count, t.Points, t.AddedPoints}), c.mid(1));
    }
    QCOMPARE(page.PageTotal, pageTotal);
    // A second pass changes nothing.
    const QVector<TSinryoRow> before = page.Rows;
    page.RecalcPage(table);
    QCOMPARE(page.PageTotal, pageTotal);
    for (int i = 0; i < rowPoints.size(); ++i)
        QCOMPARE(page.Rows[i][ColTensu], before[i][ColTensu]);
}

// The first pass reports only row 3, the row closing the block. A second pass over unchanged rows
// reports none.
void TestSinryoCalc::recalcRewritesOnlyChangedRows()
{
    const TSinryoSections &table = DefaultSinryoSections();
    TSinryoPage page;
    page.Rows = rowsOf({{"2100", "4", "12.3", "2.00", ""}, {"2100", "4", "5.0", "3.00", ""},
                        {"2100", "4", "10", "1.00", "7"}});
    page.RecalcPage(table);
    QCOMPARE(page.RowsToRewrite, QList<int>({3}));
    page.RecalcPage(table);
    QVERIFY(page.RowsToRewrite.isEmpty());
    // Typing a count on row 1 closes a block there: rows 1 and 3 change.
    page.Rows[0][ColKaisu] = QStringLiteral("1");
    page.RecalcPage(table);
    // Row 1 now closes alone, with 2.46 shown as 2, and row 3 drops from 5 to 2. Row 2 stays 0 and
    // is not listed.
    QCOMPARE(page.RowsToRewrite, QList<int>({1, 3}));
    QCOMPARE(page.Rows[0][ColTensu], QStringLiteral("2"));
    // The rest of the block: 1.5 + 1.0 gives 2.
    QCOMPARE(page.Rows[2][ColTensu], QStringLiteral("2"));
    // Row 1 counts once with 2 points and row 3 seven times with 2 points: 2 + 14 = 16.
    QCOMPARE(page.SectionTotals[13].Points, 2 + 14);
}

// Kinds 1 and 2 round the price up and ignore the quantity. Kinds 3 and 4 give price x quantity /
// 10, for example 12.3 x 2 / 10 = 2.46. Any other kind gives 0.
void TestSinryoCalc::rowValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("value");
    QTest::newRow("points rounded up") << 1 << "" << "72.4" << 73.0;
    QTest::newRow("whole points") << 1 << "" << "72" << 72.0;
    QTest::newRow("surcharge") << 2 << "" << "10.0001" << 11.0;
    QTest::newRow("amount") << 3 << "2" << "12.3" << 2.46;
    QTest::newRow("drug") << 4 << "3.00" << "5.0" << 1.5;
    QTest::newRow("other kinds") << 5 << "3" << "100" << 0.0;
}

void TestSinryoCalc::rowValue()
{
    QFETCH(int, kind);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(double, value);
    // An empty quantity becomes 0 through value_or. The price is dereferenced directly, so every
    // case here must give a parsable price.
    QCOMPARE(RowValue(kind, CellDecimal(quantity).value_or(0), *CellDecimal(price)), value);
}

// Halves round away from zero to the next ten on both sides of zero: 365 gives 370 and -365 gives
// -370.
void TestSinryoCalc::roundTo10Yen_data()
{
    QTest::addColumn<double>("yen");
    QTest::addColumn<int>("rounded");
    QTest::newRow("365") << 365.0 << 370;
    QTest::newRow("364") << 364.0 << 360;
    QTest::newRow("-365") << -365.0 << -370;
    QTest::newRow("-364") << -364.0 << -360;
    QTest::newRow("5") << 5.0 << 10;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("3702") << 3702.0 << 3700;
}

void TestSinryoCalc::roundTo10Yen()
{
    QFETCH(double, yen);
    QFETCH(int, rounded);
    QCOMPARE(RoundTo10Yen(yen), rounded);
}

void TestSinryoCalc::copay()
{
    // AutoCopay takes points and the rate in tenths. 1234 points are 12340 yen, and 3/10 of that
    // is 3702, rounded to 3700.
    QCOMPARE(AutoCopay(1234, 3), 3700);
    QCOMPARE(AutoCopay(0, 3), 0);
    // 1235 points at 1/10 give 1235 yen, rounded to 1240.
    QCOMPARE(AutoCopay(1235, 1), 1240);
    // The stored cost is checked through its points, rounded half to even.
    QCOMPARE(ExpectedCopay(12340, 3), 3700);
    QCOMPARE(ExpectedCopay(3000, 3), 900);
    // A cost of 125 is 12.5 points, rounded to even 12, giving 120 at the full rate. 135 is 13.5,
    // rounded to 14, giving 140.
    QCOMPARE(ExpectedCopay(125, 10), 120);
    QCOMPARE(ExpectedCopay(135, 10), 140);
}

// Each code in a group folds to the group's first code. The codes listed afterwards, including 0
// and 9999, fold to themselves.
void TestSinryoCalc::folding_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("folded");
    const QList<QPair<int, QList<int>>> groups = {
        {1110, {1110, 1111, 1112, 1113}}, {1210, {1210, 1220, 1291, 1292}}, {2200, {2200, 2220}},
        {2520, {2520, 2528, 2529}},       {2600, {2600, 2621, 2622}},       {7010, {7010, 7011}},
        {8000, {8000, 8011, 8040}},
    };
    for (const auto &g : groups)
        for (int c : g.second)
            QTest::addRow("%d", c) << c << g.first;
    for (int c : {1280, 1114, 2100, 2221, 6020, 8020, 9999, 0})
        QTest::addRow("%d stays", c) << c << c;
}

void TestSinryoCalc::folding()
{
    QFETCH(int, code);
    QFETCH(int, folded);
    QCOMPARE(FoldSinryoCode(code), folded);
    // A code with a receipt row is stored under that row's code.
    const int s = GetSinryoIndex(code);
    // GetSinryoIndex gives a negative index for a code without a receipt row, and then the second
    // check is skipped.
    if (s >= 0)
        QCOMPARE(SinryoCodeList[s].Code, folded);
}

void TestSinryoCalc::monthSum()
{
    const TSinryoSections &table = DefaultSinryoSections();
    TMonthSum sum;
    // Each input row is code, points, count and added. The 500 points of 9999 and the zero 2120
    // row stay out of MonthPoints, which is 144 + 62 + 35 + 136 = 377.
    sum.Sum({{1210, 144, 2, 0}, {1280, 62, 1, 10}, {2100, 35, 7, 0}, {2120, 0, 0, 0}, {2520, 136, 2, 0},
             {9999, 500, 1, 0}},
            table);
    QCOMPARE(sum.MonthPoints, qint64(144 + 62 + 35 + 136));
    // Unmarked sections: count and total only.
    QVERIFY(!sum.Sections[1].HasUnitPrice);
    QCOMPARE(sum.Sections[1].Count, qint64(2));
    QCOMPARE(sum.Sections[1].Total, qint64(144));
    // Marked: points less surcharges per count.
    QVERIFY(sum.Sections[2].HasUnitPrice);
    // (62 - 10) / 1 = 52.
    QCOMPARE(sum.Sections[2].UnitPrice, qint64(52));
    // Code 2520's 136 points over a count of 2 give 68 in section 18.
    QCOMPARE(sum.Sections[18].UnitPrice, qint64(68));
    // A marked section without count shows no unit price.
    QVERIFY(!sum.Sections[14].HasUnitPrice);
    // Drug sections counted in units, no unit price.
    QVERIFY(!sum.Sections[13].HasUnitPrice);
    QCOMPARE(sum.Sections[13].Count, qint64(7));
    QCOMPARE(sum.Sections[13].Total, qint64(35));

    // A second Sum replaces the earlier totals instead of adding to them, so MonthPoints is 52,
    // not 429.
    sum.Sum({{1280, 52, 1, 0}}, table);
    QCOMPARE(sum.Sections[2].UnitPrice, qint64(52));
    QCOMPARE(sum.MonthPoints, qint64(52));
}

// Rows as "code:points/count/added".
static QStringList textOf(const QVector<TPointsSumRow> &rows)
{
    QStringList out;
    for (const TPointsSumRow &r : rows)
        out << QStringLiteral("%1:%2/%3/%4").arg(r.Code).arg(r.Points).arg(r.Count).arg(r.Added);
    return out;
}

void TestSinryoCalc::monthPointsPerDay()
{
    TMonthPoints month;
    // Holds is true only for the patient and month given to SetMonth. Each day's rows are kept
    // apart, so SetDay can replace one day while Rows() sums across days.
    QVERIFY(!month.Holds(101, 200210));
    month.SetMonth(101, 200210,
                   {{1, {1210, 72, 1, 0}}, {1, {2100, 21, 7, 0}}, {8, {1210, 72, 1, 0}}, {8, {1280, 62, 1, 10}},
                    {15, {2100, 0, 0, 0}}});
    QVERIFY(month.Holds(101, 200210));
    QVERIFY(!month.Holds(101, 200209));
    QVERIFY(!month.Holds(102, 200210));
    // Per code, ascending, as the stored rows summed per code; a stored
    // row of no points is a row of its code.
    QCOMPARE(textOf(month.Rows()), QStringList({"1210:144/2/0", "1280:62/1/10", "2100:21/7/0"}));

    // A day written again replaces that day's rows only.
    month.SetDay(1, {{1210, 72, 1, 0}, {2100, 42, 14, 0}, {6020, 150, 1, 0}});
    // Day 1 now brings 42/14 for 2100, while day 8 still adds its 72 to 1210.
    QCOMPARE(textOf(month.Rows()), QStringList({"1210:144/2/0", "1280:62/1/10", "2100:42/14/0", "6020:150/1/0"}));
    // A code whose last rows left the month is gone, not a row of zeros
    // (which would count in the unit price of its section).
    month.SetDay(8, {{1210, 72, 1, 0}});
    month.SetDay(15, {});
    // Day 8 no longer holds 1280 and day 15's zero 2100 row is gone, but day 1's 2100 row remains.
    QCOMPARE(textOf(month.Rows()), QStringList({"1210:144/2/0", "2100:42/14/0", "6020:150/1/0"}));
    // A new day, then the whole day deleted.
    month.SetDay(20, {{1280, 52, 1, 0}});
    QCOMPARE(textOf(month.Rows()), QStringList({"1210:144/2/0", "1280:52/1/0", "2100:42/14/0", "6020:150/1/0"}));
    month.SetDay(1, {});
    // With day 1 empty, 1210 keeps only day 8's 72, and 2100 and 6020 disappear.
    QCOMPARE(textOf(month.Rows()), QStringList({"1210:72/1/0", "1280:52/1/0"}));

    month.Clear();
    QVERIFY(!month.Holds(101, 200210));
    QVERIFY(month.Rows().isEmpty());
}

void TestSinryoCalc::treatmentDays()
{
    QVector<TSinryoRow> rows = {
        makeRow("1210", 1, "72", "-", "1", 0, 1),
        makeRow("1280", 1, "52", "-", "2", 0, 1),
        makeRow("6020", 1, "150", "-", "1", 3, 1), // set lines do not count
        makeRow("2100", 4, "10", "1.00", "7", 0, 0),
    };
    // Only rows whose last makeRow argument is 1 count here, each by its count: 1 + 2 = 3. The set
    // line row and the drug row with 0 add nothing.
    QCOMPARE(CountTreatmentDays(rows), 3);
    QCOMPARE(TreatmentDaysOfRow(rows[1]), 2);
    // ClampTreatmentDays keeps the days between 0 and its second argument: 35 with 30 gives 30,
    // and -1 gives 0.
    QCOMPARE(ClampTreatmentDays(35, 30), 30);
    QCOMPARE(ClampTreatmentDays(31, 31), 31);
    QCOMPARE(ClampTreatmentDays(-1, 30), 0);
    QCOMPARE(ClampTreatmentDays(12, 28), 12);
}

QTEST_GUILESS_MAIN(TestSinryoCalc)
#include "tst_sinryocalc.moc"
