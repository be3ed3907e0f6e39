/*
 * Unit tests for the insurer report helpers, with no database. They check the kind label for
 * insurance type, self or family, age band, the two law slots and the revision flag, and PrevMonth
 * across a year boundary. They also check that record sums, month line sums, report totals and
 * unit prices stop at the qint64 limits instead of wrapping.
 */
#include "prints/HokenSyaLines.h"
#include "prints/MonthLines.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptRules.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestHokenSya : public QObject {
    Q_OBJECT
private slots:
    void kindLabel_data();
    void kindLabel();
    void prevMonth();
    void figuresAtTheLimitsNeverWrap();
};

// Each row gives type, honnin, age, law1, law2 and version2, then the expected label. The label
// ends in a space unless slot 2 adds its mark. A law given as the text "12" counts like 12, while
// "x" and law 90 add no mark. With version2 false, age 1 adds no age band.
void TestHokenSya::kindLabel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("honnin");
    QTest::addColumn<int>("age");
    QTest::addColumn<QVariant>("law1");
    QTest::addColumn<QVariant>("law2");
    QTest::addColumn<bool>("version2");
    QTest::addColumn<QString>("label");
    const QVariant none;
    QTest::newRow("rouken 27") << 3 << 1 << 0 << QVariant(27) << none << true << u"03:老人社保,老健「27」 "_s;
    QTest::newRow("retired self") << 8 << 1 << 0 << none << none << true << u"08:国保退職本人 "_s;
    QTest::newRow("retired family") << 8 << 2 << 0 << none << none << true << u"08:国保退職家族 "_s;
    QTest::newRow("retired aged: no family mark") << 8 << 1 << 1 << none << none << true
                                                  << u"08:国保退職 70以上８割 "_s;
    QTest::newRow("social 70 80%") << 0 << 1 << 1 << none << none << true << u"00:社保本人 70以上８割 "_s;
    QTest::newRow("rouken 75 90%") << 4 << 1 << 2 << none << none << true << u"04:老人国保 75以上９割 "_s;
    QTest::newRow("social 70 90%") << 1 << 2 << 2 << none << none << true << u"01:社保家族 70以上９割 "_s;
    QTest::newRow("infant") << 2 << 1 << 3 << none << none << true << u"02:国保単独 ３歳児 "_s;
    QTest::newRow("slot 2 only") << 2 << 1 << 0 << none << QVariant(19) << true << u"02:国保単独 ,原爆「19」"_s;
    QTest::newRow("both slots") << 7 << 1 << 0 << QVariant(12) << QVariant(91) << true
                                << u"07:国公併用,生保「12」 ,重障「91」"_s;
    QTest::newRow("law as text") << 7 << 1 << 0 << QVariant(u"12"_s) << QVariant(u"x"_s) << true
                                 << u"07:国公併用,生保「12」 "_s;
    QTest::newRow("other law") << 5 << 1 << 0 << QVariant(90) << none << true << u"05:社公本人 "_s;
    QTest::newRow("before the revision: no marks") << 8 << 1 << 1 << QVariant(27) << none << false
                                                   << u"08:国保退職,老健「27」 "_s;
}

void TestHokenSya::kindLabel()
{
    QFETCH(int, type);
    QFETCH(int, honnin);
    QFETCH(int, age);
    QFETCH(QVariant, law1);
    QFETCH(QVariant, law2);
    QFETCH(bool, version2);
    QFETCH(QString, label);
    QCOMPARE(HokenSya::KindLabel(type, honnin, age, law1, law2, version2), label);
}

// 202101 crosses a year boundary and must become 202012, not 202100.
void TestHokenSya::prevMonth()
{
    QCOMPARE(HokenSya::PrevMonth(202101), 202012);
    QCOMPARE(HokenSya::PrevMonth(200210), 200209);
    QCOMPARE(HokenSya::PrevMonth(200212), 200211);
}

// A file changed outside the programs may hold figures at the limits of
// 64 bits: the reports' sums, claims and unit prices stop at the largest
// figure of their sign instead of wrapping round to the other sign.
void TestHokenSya::figuresAtTheLimitsNeverWrap()
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();

    THokenRecord record;
    record.Tensu = most;
    record.ItibuFutan = least;
    THokenRecord more;
    more.Tensu = 1234;
    more.ItibuFutan = -5678;
    // Adding more to values already at the limits leaves both at their limits.
    record.AddInto(more);
    QCOMPARE(record.Tensu, most);
    QCOMPARE(record.ItibuFutan, least);

    TMonthLine line;
    line.Tensu = most - 10;
    line.YakuzaiFutan = least + 3;
    TMonthLine other;
    other.Tensu = 4321;
    other.YakuzaiFutan = -87;
    line.AddSums(other);
    QCOMPARE(line.Tensu, most);
    QCOMPARE(line.YakuzaiFutan, least);

    THokenSyaReport report;
    // most / 3 times 10 passes the qint64 limit, so PriorSyaho must return most.
    report.Prior.TotalList[0].Tensu = most / 3;          // x 10 passes the limit
    report.Prior.TotalList[0].ItibuFutan = least;        // less a negative copay
    report.Prior.TotalList[1].Tensu = 9876543;
    report.Prior.WelfareAmount = least;
    QCOMPARE(report.PriorSyaho(), most);
    QVERIFY(report.Prior.KokuhoClaim() < 0);
    // 9876543 times 10 gives 98765430, so PriorKokuho scales TotalList[1].Tensu by 10 here.
    QCOMPARE(report.PriorKokuho(), 98765430);

    TMainReceiptRules rules;
    TReceiptData data;
    TReceiptSum sum;
    sum.Code = 2120;
    sum.Points = QVariant(least);
    sum.Count = QVariant(qint64(1));
    sum.Inner = 250;
    // With points at the lowest qint64 and a count of 1, the unit price is that same figure in
    // text, not a wrapped one.
    QCOMPARE(rules.UnitPrice(data, sum), QString::number(least));
}

QTEST_GUILESS_MAIN(TestHokenSya)
#include "tst_hokensya.moc"
