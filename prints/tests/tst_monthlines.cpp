/*
 * Checks how month report lines are built and paged. PaginateMonthLines turns a list of TMonthLine
 * into pages of line indexes with MonthRuleRow markers, and TSichosonLines, TKubunKokuhoLines and
 * TKubunSyahoLines build lines either from the database or from rows made in memory. lineText,
 * linesText and pagesText flatten results into short strings, so each case is one comparison.
 * initTestCase opens the databases once for all slots and seeds law numbers, insurer names and
 * class names. Patient-months inserted by one test therefore stay for the next, and each test
 * picks a month and patient IDs that no other test uses.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "prints/KubunKokuhoLines.h"
#include "prints/KubunSyahoLines.h"
#include "prints/MonthLines.h"
#include "prints/SichosonLines.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// A line as one text: kind, title (a heading with its number), the sums.
QString lineText(const TMonthLine &l)
{
    // A kind 1 line is the municipality heading: its title in brackets, then CityNo. For example
    // "1 【青空市】138057", or "1 【】999999" for an insurer missing from the master.
    if (l.Kind == 1)
        return QStringLiteral("1 【%1】%2").arg(l.Title).arg(l.CityNo);
    QString s = QStringLiteral("%1 %2").arg(l.Kind).arg(l.Title);
    // The bracket part is added only when a label is set, so lines without labels compare in their
    // short form.
    if (!l.TopLabel.isEmpty() || !l.MidLabel.isEmpty())
        s += QStringLiteral(" [%1|%2]").arg(l.TopLabel, l.MidLabel);
    // Sums print for kinds 4 and up, and for kind 3 only when it carries a count or points. A bare
    // group heading therefore shows its title alone, while a kokuho class line of kind 3 shows
    // "count,days,points,drug copay,copay".
    if (l.Kind >= 4 || (l.Kind == 3 && (l.Kensu || l.Tensu)))
        s += QStringLiteral(" %1,%2,%3,%4,%5").arg(l.Kensu).arg(l.JituNiti).arg(l.Tensu).arg(l.YakuzaiFutan).arg(l.ItibuFutan);
    return s;
}

QStringList linesText(const QList<TMonthLine> &lines)
{
    QStringList out;
    for (const TMonthLine &l : lines)
        out << lineText(l);
    return out;
}

// Pages as text: runs of line indexes "0-54", the rule "R", pages joined by '|'.
QString pagesText(const QList<QList<int>> &pages)
{
    QStringList out;
    for (const QList<int> &page : pages) {
        QStringList parts;
        // Both start at -2, so no index equals prev + 1 before a run has begun, and flush emits
        // nothing while runStart is negative.
        int runStart = -2, prev = -2;
        // Writes the open run as "n" or "a-b" and closes it; indexes 0, 1, 2 followed by a rule
        // give "0-2,R".
        auto flush = [&] {
            if (runStart >= 0)
                parts << (runStart == prev ? QString::number(prev) : QStringLiteral("%1-%2").arg(runStart).arg(prev));
            runStart = -2;
        };
        for (int e : page) {
            // A rule entry ends the current run, so indexes on both sides of it never join into
            // one range.
            if (e == MonthRuleRow) {
                flush();
                parts << QStringLiteral("R");
            } else if (runStart >= 0 && e == prev + 1) {
                prev = e;
            } else {
                flush();
                runStart = prev = e;
            }
        }
        // Closes the run still open at the end of the page.
        flush();
        out << parts.join(QLatin1Char(','));
    }
    return out.join(QLatin1Char('|'));
}

// A patient with one patient-month of 1 day, 1,000 yen points and 300 yen copayment.
struct Patient {
    int id;
    QString insurer;
    int type;
    int rate;
    int family;
    QVariant ageKind;
    QString payer1;
    QString payer2;
    // These defaults let brace initializers stop after the patient columns; tests that pass every
    // field spell out allSelf, points and month themselves.
    int allSelf = 0;
    int points = 1000;
    int month = 200204;
};

// Adds a T_患者 row named 患者<id> and one T_月次診療 row of 1 day, no drug copayment and 300 yen
// copayment. The month insert runs only when the patient insert succeeds, and the result is false
// if either fails.
bool insert(const Patient &p)
{
    const QSqlDatabase db = TDM1::DBIryo();
    // A null payer string is bound as a null QVariant, so the column is stored as SQL NULL; the
    // default {} gives a null QString, while "$" is stored as text.
    return exec(db,
                QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 本人家族区分, "
                               "年齢種別, 公費①負担番号, 公費②負担番号) VALUES (?,?,?,?,?,?,?,?,?)"),
                {p.id, QStringLiteral("患者%1").arg(p.id), p.insurer, p.type, p.rate, p.family, p.ageKind,
                 p.payer1.isNull() ? QVariant() : QVariant(p.payer1), p.payer2.isNull() ? QVariant() : QVariant(p.payer2)})
        && exec(db,
                QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, "
                               "保険一部負担金額, 全額自己負担) VALUES (?,?,1,?,0,300,?)"),
                {p.id, p.month, p.points, p.allSelf});
}

// Builds a kokuho breakdown row in memory with count 1 and 10 points, so two merged rows show
// "2,0,20,0,0"; municipality and class default to 1.
TKubunKokuhoRow kokuhoRow(int type, int age, int rate, int family, int law1 = 0, int law2 = 0, int city = 1, int kubun = 1)
{
    TKubunKokuhoRow r;
    r.CityNo = city;
    r.ReceptType = type;
    r.AgeKind = age;
    r.FutanRate = rate;
    r.HonninKazoku = family;
    r.KubunCode = kubun;
    r.Kouhi1Law = law1;
    r.Kouhi2Law = law2;
    r.Sums.Kensu = 1;
    r.Sums.Tensu = 10;
    return r;
}

} // namespace

// Each *_data slot supplies the rows that the slot of the same name runs once per row.
class TestMonthLines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void paging_data();
    void paging();
    void sichosonBefore200210();
    void sichosonFrom200210();
    void sichosonSwappedPayersMerge();
    void pointsPerGroupRow_data();
    void pointsPerGroupRow();
    void allSelfPaid();
    void kokuhoLabels_data();
    void kokuhoLabels();
    void kokuhoMerge_data();
    void kokuhoMerge();
    void kokuhoRepeatedLabels();
    void kokuhoFromDatabase();
    void syahoPairHeadingsBefore200210();

private:
    // Owns the test environment from initTestCase to cleanupTestCase.
    std::unique_ptr<TestEnv> m_env;
};

void TestMonthLines::initTestCase()
{
    // Created once, not per test, so all slots share one database.
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    // These names come back in the expected lines: 生活保護[12] and 精神通院[21] for the law numbers,
    // 【青空市】 and 【緑町】 for insurers 138057 and 138065, and class 2 as 02:外科 in kokuhoFromDatabase.
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 12, '生活保護'), (2, 21, '精神通院');\n"
        "INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市'), (2, 138065, '緑町');\n"
        "INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科'), (2, '外科');\n")));
    // Called after the seed script; cleanupTestCase undoes it with FreeHoubetuBango before the
    // environment goes.
    CreateHoubetuBango(nullptr);
}

void TestMonthLines::cleanupTestCase()
{
    // Freed before m_env is reset, the reverse order of initTestCase.
    FreeHoubetuBango();
    m_env.reset();
}

void TestMonthLines::paging_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("pageEndRule");
    QTest::addColumn<bool>("headingRule");
    QTest::addColumn<int>("headingAt");  // a heading line at this index, -1 none
    QTest::addColumn<QString>("pages");
    // Without the page-end rule a page takes 56 lines, and a closing R follows the last line only
    // when room is left. So 55 lines give "0-54,R", 56 give "0-55", and the 57th starts page 2.
    QTest::newRow("55 lines") << 55 << false << false << -1 << "0-54,R";
    QTest::newRow("56 lines fill the page") << 56 << false << false << -1 << "0-55";
    QTest::newRow("57 lines") << 57 << false << false << -1 << "0-55|56,R";
    QTest::newRow("1 line") << 1 << false << false << -1 << "0,R";
    // With PageEndRule every page ends in a rule and holds 55 lines: 110 lines fill two pages and
    // the 111th opens a third.
    QTest::newRow("page-end rule, 55 lines") << 55 << true << false << -1 << "0-54,R";
    QTest::newRow("page-end rule, 56 lines") << 56 << true << false << -1 << "0-54,R|55,R";
    QTest::newRow("page-end rule, 110 lines") << 110 << true << false << -1 << "0-54,R|55-109,R";
    QTest::newRow("page-end rule, 111 lines") << 111 << true << false << -1 << "0-54,R|55-109,R|110,R";
    // With HeadingRule, a heading that would be the 55th line, the last before the rule, moves to
    // the next page (index 54 gives "0-53,R|54-59,R"). At index 53 it stays, at 55 it already
    // opens page 2, and without HeadingRule index 54 stays too.
    QTest::newRow("heading due on row 55") << 60 << true << true << 54 << "0-53,R|54-59,R";
    QTest::newRow("heading on row 55 without the rule") << 60 << true << false << 54 << "0-54,R|55-59,R";
    QTest::newRow("heading due on row 56") << 60 << true << true << 55 << "0-54,R|55-59,R";
    QTest::newRow("heading due on row 54") << 60 << true << true << 53 << "0-54,R|55-59,R";
    // Index 55 + 54 is the 55th line of page 2, so the heading moves to page 3 and page 2 ends at
    // 108.
    QTest::newRow("heading first on page 2") << 112 << true << true << 55 + 54 << "0-54,R|55-108,R|109-111,R";
}

void TestMonthLines::paging()
{
    QFETCH(int, count);
    QFETCH(bool, pageEndRule);
    QFETCH(bool, headingRule);
    QFETCH(int, headingAt);
    QFETCH(QString, pages);
    // All lines are kind 4 sum lines, so only the line at headingAt is a heading.
    QList<TMonthLine> lines(count);
    for (TMonthLine &l : lines)
        l.Kind = 4;
    if (headingAt >= 0)
        lines[headingAt].Kind = 1;
    TMonthLayout layout;
    layout.PageEndRule = pageEndRule;
    layout.HeadingRule = headingRule;
    const QList<QList<int>> result = PaginateMonthLines(lines, layout);
    QCOMPARE(pagesText(result), pages);
    // A page's list includes its R entry, so 55 lines plus a rule stay within MonthRowsPerPage.
    for (const QList<int> &page : result)
        QVERIFY(page.size() <= MonthRowsPerPage);
}

// The fixture of both versions of the municipality report: national
// patients of two municipalities, one of them missing from the insurer
// master, an elderly patient with welfare, a social patient with welfare
// and a national patient whose second payer was cleared.
static void insertMunicipalityFixture(int month)
{
    // month % 1000 * 100 turns 200204 into 20400 and 200210 into 21000. Patients 1 to 10 of the
    // two months therefore get IDs 20401..20410 and 21001..21010 and do not collide in the shared
    // database.
    const int base = month % 1000 * 100;
    auto p = [&](int id, const QString &insurer, int type, int rate, int family, int age, const QString &payer1 = {},
                 const QString &payer2 = {}, int allSelf = 0) {
        Patient x{base + id, insurer, type, rate, family, age, payer1, payer2, allSelf, 1000, month};
        QVERIFY(insert(x));
    };
    // Patients 1 and 2 differ in rate and family; 3 and 4 are type 8 with family 1 and 2, and
    // appear as the retired 本人 and 家族 groups.
    p(1, QStringLiteral("01138057"), 2, 3, 1, 0);
    p(2, QStringLiteral("01138057"), 2, 2, 2, 0);
    p(3, QStringLiteral("01138057"), 8, 3, 1, 0);
    p(4, QStringLiteral("01138057"), 8, 3, 2, 0);
    // Insurer 39138057 with type 4 and a payer appears both under 老人保険 and under うち公費負担分 as
    // 生活保護[12].
    p(5, QStringLiteral("39138057"), 4, 1, 1, 0, QStringLiteral("12345678"));
    p(6, QStringLiteral("01138057"), 0, 3, 1, 0, QStringLiteral("12345678"));  // social
    p(7, QStringLiteral("01138057"), 2, 3, 1, 0, QString(), QStringLiteral("$"));  // cleared payer
    // 999999 has no master entry, so its heading prints 【】999999 after the named municipality.
    p(8, QStringLiteral("999999"), 2, 3, 1, 0);
    // Rate 1 with age kind 2 is 外来９割 before 200210, and its own group 一般(７０以上９割) from it.
    p(9, QStringLiteral("01138057"), 2, 1, 1, 2);
    p(10, QStringLiteral("01138057"), 2, 3, 1, 0, QString(), QString(), 1);  // pays in full
}

void TestMonthLines::sichosonBefore200210()
{
    insertMunicipalityFixture(200204);
    QList<TMonthLine> lines;
    QString error;
    // Before 200210 the version flag is false.
    QVERIFY(TSichosonLines::Build(TDM1::DBIryo(), 200204, false, &lines, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Rates 3, 2 and 1 print as 外来７割, ８割 and ９割. Patient 10, paid in full, and patient 6, type 0,
    // give no line, so 一般 counts patients 1, 7, 2 and 9 and the national total is 6. 市町村合計 adds
    // patient 5 for a total of 7, and the public-expense block ends with a kind 7 subtotal.
    const QStringList expected = {
        QStringLiteral("1 【青空市】138057"),
        QStringLiteral("2 ◇国民保険◇"),
        QStringLiteral("3 《一　　　般》"),
        QStringLiteral("4 外来７割 2,2,200,0,600"),
        QStringLiteral("4 外来８割 1,1,100,0,300"),
        QStringLiteral("4 外来９割 1,1,100,0,300"),
        QStringLiteral("3 《退職者本人》"),
        QStringLiteral("4 外来 1,1,100,0,300"),
        QStringLiteral("3 《退職者家族》"),
        QStringLiteral("4 外来 1,1,100,0,300"),
        QStringLiteral("5 国民保険合計 6,6,600,0,1800"),
        QStringLiteral("2 ◇老人保険◇"),
        QStringLiteral("6 外来 1,1,100,0,300"),
        QStringLiteral("5 老人保険合計 1,1,100,0,300"),
        QStringLiteral("5 市町村合計 7,7,700,0,2100"),
        QStringLiteral("2 ◇うち公費負担分◇"),
        QStringLiteral("3 <<老人保険>>"),
        QStringLiteral("4 生活保護[12]外来 1,1,100,0,300"),
        QStringLiteral("7 老人保険合計 1,1,100,0,300"),
        QStringLiteral("5 公費負担分合計 1,1,100,0,300"),
        QStringLiteral("1 【】999999"),
        QStringLiteral("2 ◇国民保険◇"),
        QStringLiteral("3 《一　　　般》"),
        QStringLiteral("4 外来７割 1,1,100,0,300"),
        QStringLiteral("5 国民保険合計 1,1,100,0,300"),
        QStringLiteral("5 市町村合計 1,1,100,0,300"),
    };
    QCOMPARE(linesText(lines), expected);
}

void TestMonthLines::sichosonFrom200210()
{
    // IDs differ from the 200204 run through base.
    insertMunicipalityFixture(200210);
    QList<TMonthLine> lines;
    QString error;
    QVERIFY(TSichosonLines::Build(TDM1::DBIryo(), 200210, true, &lines, &error));
    // From 200210 patient 10 is counted, so 外来３割 holds patients 1, 7 and 10 and the national total
    // is 7. There is no 市町村合計 line, and the public-expense block has no kind 7 subtotal.
    const QStringList expected = {
        QStringLiteral("1 【青空市】138057"),
        QStringLiteral("2 ◇国民保険◇"),
        QStringLiteral("3 ≪一般(７０以上９割)≫"),
        QStringLiteral("4 外　来 1,1,100,0,300"),
        QStringLiteral("3 ≪一般≫"),
        QStringLiteral("4 外来３割 3,3,300,0,900"),
        QStringLiteral("4 外来２割 1,1,100,0,300"),
        QStringLiteral("3 ≪退職 本人≫"),
        QStringLiteral("4 外　来 1,1,100,0,300"),
        QStringLiteral("3 ≪退職 家族≫"),
        QStringLiteral("4 外　来 1,1,100,0,300"),
        QStringLiteral("5 国民保険合計 7,7,700,0,2100"),
        QStringLiteral("2 ◇老人保険◇"),
        QStringLiteral("3 ≪老人 ９割≫"),
        QStringLiteral("4 外　来 1,1,100,0,300"),
        QStringLiteral("5 老人保険合計 1,1,100,0,300"),
        QStringLiteral("2 ◇うち公費負担分◇"),
        QStringLiteral("3 ≪老人保険≫"),
        QStringLiteral("4 生活保護[12]外来 1,1,100,0,300"),
        QStringLiteral("5 公費負担分合計 1,1,100,0,300"),
        QStringLiteral("1 【】999999"),
        QStringLiteral("2 ◇国民保険◇"),
        QStringLiteral("3 ≪一般≫"),
        QStringLiteral("4 外来３割 1,1,100,0,300"),
        QStringLiteral("5 国民保険合計 1,1,100,0,300"),
    };
    QCOMPARE(linesText(lines), expected);
}

void TestMonthLines::sichosonSwappedPayersMerge()
{
    // From 200210 one line per pair of payers in whichever slots; before,
    // one line per breakdown row.
    for (int month : {200105, 200305}) {
        // 200105 and 200305 give bases 1050 and 3050, IDs that no other test uses.
        const int base = month % 10000 * 10;
        // Two patients carry the same two payers in opposite slots.
        QVERIFY(insert({base + 1, QStringLiteral("138065"), 2, 3, 1, 0, QStringLiteral("12000001"),
                        QStringLiteral("21000001"), 0, 1000, month}));
        QVERIFY(insert({base + 2, QStringLiteral("138065"), 2, 3, 1, 0, QStringLiteral("21000001"),
                        QStringLiteral("12000001"), 0, 1000, month}));
        QList<TMonthLine> lines;
        QString error;
        QVERIFY(TSichosonLines::Build(TDM1::DBIryo(), month, month >= 200210, &lines, &error));
        QStringList kouhi;
        // Only law-labelled lines have a '[' in their title.
        for (const TMonthLine &l : lines)
            if (l.Title.contains(QLatin1Char('[')))
                kouhi << lineText(l);
        if (month >= 200210)
            QCOMPARE(kouhi, QStringList{QStringLiteral("4 生活保護[12], 精神通院[21]外来 2,2,200,0,600")});
        else
            QCOMPARE(kouhi, (QStringList{QStringLiteral("4 生活保護[12], 精神通院[21]外来 1,1,100,0,300"),
                                         QStringLiteral("4 精神通院[21], 生活保護[12]外来 1,1,100,0,300")}));
    }
}

void TestMonthLines::pointsPerGroupRow_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("secondFamily");
    QTest::addColumn<int>("points");
    // Two patients of 1,235 points each: the line counts both, but its points are 247 when they
    // share one group and 246 when family 1 and 2 form two groups. Points therefore follow the
    // group rows, not just the total.
    QTest::newRow("one group, before 200210") << 200106 << 1 << 247;
    QTest::newRow("two groups, before 200210") << 200107 << 2 << 246;
    QTest::newRow("one group, from 200210") << 200306 << 1 << 247;
    QTest::newRow("two groups, from 200210") << 200307 << 2 << 246;
}

void TestMonthLines::pointsPerGroupRow()
{
    QFETCH(int, month);
    QFETCH(int, secondFamily);
    QFETCH(int, points);
    // The +5 keeps these IDs apart from the other tests that use month % 10000 * 10.
    const int base = month % 10000 * 10 + 5;
    QVERIFY(insert({base, QStringLiteral("138065"), 2, 3, 1, 0, {}, {}, 0, 1235, month}));
    QVERIFY(insert({base + 1, QStringLiteral("138065"), 2, 3, secondFamily, 0, {}, {}, 0, 1235, month}));
    QList<TMonthLine> lines;
    QString error;
    QVERIFY(TSichosonLines::Build(TDM1::DBIryo(), month, month >= 200210, &lines, &error));
    // The first kind 4 line is the one holding both patients.
    const auto it = std::find_if(lines.begin(), lines.end(), [](const TMonthLine &l) { return l.Kind == 4; });
    QVERIFY(it != lines.end());
    QCOMPARE(it->Kensu, qint64(2));
    QCOMPARE(it->Tensu, qint64(points));
}

void TestMonthLines::allSelfPaid()
{
    // Patient-months paid in full: no line before 200210, counted from it.
    for (int month : {200108, 200308}) {
        // The patient pays in full (allSelf 1) and is alone in its month.
        QVERIFY(insert({month % 10000 * 10 + 8, QStringLiteral("138065"), 2, 3, 1, 0, {}, {}, 1, 1000, month}));
        QList<TMonthLine> lines;
        QString error;
        QVERIFY(TSichosonLines::Build(TDM1::DBIryo(), month, month >= 200210, &lines, &error));
        // Before 200210 the report has no line at all; from 200210 the patient is counted.
        QCOMPARE(lines.isEmpty(), month < 200210);
        QList<TMonthLine> kokuho;
        // The kokuho builder gives no line for this patient in either month.
        QVERIFY(TKubunKokuhoLines::Build(TDM1::DBIryo(), month, month >= 200210, &kokuho, &error));
        QVERIFY(kokuho.isEmpty());
    }
}

void TestMonthLines::kokuhoLabels_data()
{
    QTest::addColumn<bool>("version2");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("law1");
    QTest::addColumn<int>("law2");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("mid");
    // TopLabel depends on type, age kind, family and rate, and with version2 it splits by age; an
    // age kind it does not know (5) gives an empty label. MidLabel is 単 with the share in full
    // width, or 単 alone for type 4, or the law numbers in full width joined by ':', with a leading
    // ':' when only the second is set.
    QTest::newRow("国70９割") << true << 2 << 2 << 1 << 1 << 0 << 0 << "国70９割" << "単１割";
    QTest::newRow("国70８割") << true << 7 << 1 << 2 << 1 << 0 << 0 << "国70８割" << "単２割";
    QTest::newRow("国３歳") << true << 2 << 3 << 2 << 2 << 0 << 0 << "国３歳" << "単２割";
    QTest::newRow("国") << true << 2 << 0 << 3 << 1 << 0 << 0 << "国" << "単３割";
    QTest::newRow("国, unknown age") << true << 2 << 5 << 3 << 1 << 0 << 0 << "" << "単３割";
    QTest::newRow("老８割") << true << 4 << 1 << 1 << 1 << 0 << 0 << "老８割" << "単";
    QTest::newRow("老９割") << true << 4 << 0 << 1 << 1 << 0 << 0 << "老９割" << "単";
    QTest::newRow("退本人") << true << 8 << 0 << 3 << 1 << 0 << 0 << "退本人" << "単３割";
    QTest::newRow("退家族") << true << 8 << 0 << 3 << 2 << 0 << 0 << "退家族" << "単３割";
    QTest::newRow("退70９割") << true << 8 << 2 << 1 << 2 << 0 << 0 << "退70９割" << "単１割";
    QTest::newRow("退３歳") << true << 8 << 3 << 2 << 2 << 0 << 0 << "退３歳" << "単２割";
    QTest::newRow("pair") << true << 2 << 0 << 3 << 1 << 12 << 21 << "国" << "１２:２１";
    QTest::newRow("second only") << true << 2 << 0 << 3 << 1 << 0 << 21 << "国" << ":２１";
    QTest::newRow("first only") << true << 4 << 0 << 3 << 1 << 12 << 0 << "老９割" << "１２";
    // Without version2 the same types give only 国, 老, 退本 and 退家, with no age split.
    QTest::newRow("old 国") << false << 7 << 2 << 3 << 1 << 0 << 0 << "国" << "単３割";
    QTest::newRow("old 老") << false << 4 << 1 << 1 << 1 << 0 << 0 << "老" << "単";
    QTest::newRow("old 退本") << false << 8 << 0 << 3 << 1 << 0 << 0 << "退本" << "単３割";
    QTest::newRow("old 退家") << false << 8 << 0 << 3 << 2 << 12 << 0 << "退家" << "１２";
}

void TestMonthLines::kokuhoLabels()
{
    QFETCH(bool, version2);
    QFETCH(int, type);
    QFETCH(int, age);
    QFETCH(int, rate);
    QFETCH(int, family);
    QFETCH(int, law1);
    QFETCH(int, law2);
    QFETCH(QString, top);
    QFETCH(QString, mid);
    // Calls the label functions directly; no database is involved.
    const TKubunKokuhoRow r = kokuhoRow(type, age, rate, family, law1, law2);
    QCOMPARE(TKubunKokuhoLines::TopLabel(r, version2), top);
    QCOMPARE(TKubunKokuhoLines::MidLabel(r), mid);
}

void TestMonthLines::kokuhoMerge_data()
{
    QTest::addColumn<bool>("version2");
    QTest::addColumn<int>("age");
    QTest::addColumn<QStringList>("lines");
    // Shares 3 then 2 of one class, type and law pair.
    QTest::newRow("before 200210: one line with the later share")
        << false << 0 << QStringList{QStringLiteral("1 【】1"), QStringLiteral("3 01:内科 [国|単２割] 2,0,20,0,0")};
    // Before 200210 the two shares merge under the later one, 単２割. From 200210, at age kind 0 they
    // stay separate and the second line's kind label is blanked as a repeat; at age kind 2 they
    // merge under the first share, 単３割.
    QTest::newRow("from 200210, age 0: two lines")
        << true << 0
        << QStringList{QStringLiteral("1 【】1"), QStringLiteral("3 01:内科 [国|単３割] 1,0,10,0,0"),
                       QStringLiteral("3 01:内科 [|単２割] 1,0,10,0,0")};
    QTest::newRow("from 200210, same age 2: merged")
        << true << 2 << QStringList{QStringLiteral("1 【】1"), QStringLiteral("3 01:内科 [国70９割|単３割] 2,0,20,0,0")};
}

void TestMonthLines::kokuhoMerge()
{
    QFETCH(bool, version2);
    QFETCH(int, age);
    QFETCH(QStringList, lines);
    TMonthNames classes;
    // Only class 1 is named; the insurer names passed below are empty, so the heading is 【】1.
    classes.Add(1, QStringLiteral("01:内科"));
    const QList<TKubunKokuhoRow> rows = {kokuhoRow(2, age, 3, 1), kokuhoRow(2, age, 2, 1)};
    // Merge runs first, then BuildLines turns the merged rows into lines.
    const QList<TMonthLine> built =
        TKubunKokuhoLines::BuildLines(TKubunKokuhoLines::Merge(rows, version2), TMonthNames(), classes, version2);
    QCOMPARE(linesText(built), lines);
}

void TestMonthLines::kokuhoRepeatedLabels()
{
    // Kind labels print on the first of a run only; the public-expense label
    // is blanked when repeated before 200210 and repeated from it. A new
    // municipality prints both again.
    const QList<TKubunKokuhoRow> rows = {
        kokuhoRow(2, 0, 3, 1, 12, 0, 1, 1), kokuhoRow(2, 0, 3, 1, 12, 0, 1, 2), kokuhoRow(4, 1, 1, 1, 12, 0, 1, 1),
        kokuhoRow(4, 1, 1, 1, 12, 0, 2, 1)};
    // Only municipality 2 has a name, so municipality 1's heading is 【】1.
    TMonthNames insurers;
    insurers.Add(2, QStringLiteral("緑町"));
    // Before 200210 the class 2 row repeats both labels and shows neither, and the elderly row
    // keeps 老 but blanks the repeated law 12. Class 2 has no name and prints as 00:診療区分未指定.
    const QStringList old = {
        QStringLiteral("1 【】1"),
        QStringLiteral("3 01:内科 [国|１２] 1,0,10,0,0"),
        QStringLiteral("3 00:診療区分未指定 1,0,10,0,0"),
        QStringLiteral("3 01:内科 [老|] 1,0,10,0,0"),
        QStringLiteral("1 【緑町】2"),
        QStringLiteral("3 01:内科 [老|１２] 1,0,10,0,0"),
    };
    TMonthNames classes;
    classes.Add(1, QStringLiteral("01:内科"));
    QCOMPARE(linesText(TKubunKokuhoLines::BuildLines(rows, insurers, classes, false)), old);
    // From 200210 the law label 12 prints on every row and the elderly label reads 老８割;
    // municipality 2 prints both labels again.
    const QStringList v2 = {
        QStringLiteral("1 【】1"),
        QStringLiteral("3 01:内科 [国|１２] 1,0,10,0,0"),
        QStringLiteral("3 00:診療区分未指定 [|１２] 1,0,10,0,0"),
        QStringLiteral("3 01:内科 [老８割|１２] 1,0,10,0,0"),
        QStringLiteral("1 【緑町】2"),
        QStringLiteral("3 01:内科 [老８割|１２] 1,0,10,0,0"),
    };
    QCOMPARE(linesText(TKubunKokuhoLines::BuildLines(rows, insurers, classes, true)), v2);
}

void TestMonthLines::kokuhoFromDatabase()
{
    // Stored law numbers NULL and 0 are the same pair; the work table is
    // left as it was; a short insurer number groups under itself.
    const QSqlDatabase db = TDM1::DBIryo();
    // A row put in the work table beforehand; the check at the end shows Build leaves it as it
    // was.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_TMP (市町村番号, 患者IDのｶｳﾝﾄ) VALUES (7, 99)")));
    const int month = 200402;
    // Two national patients of 1,235 points each; insurer 01138065 groups under 138065, 緑町.
    QVERIFY(insert({9001, QStringLiteral("01138065"), 2, 3, 1, 0, {}, {}, 0, 1235, month}));
    QVERIFY(insert({9002, QStringLiteral("01138065"), 2, 3, 1, 0, {}, {}, 0, 1235, month}));
    // A four-digit insurer number, type 4 with age kind 1.
    QVERIFY(insert({9003, QStringLiteral("4567"), 4, 1, 1, 1, {}, {}, 0, 1000, month}));
    // One patient has NULL then 0 as law numbers, the other 0 then NULL, and both are put in class
    // 2.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 公費①法別番号 = NULL, 公費②法別番号 = 0, 診療区分 = 2 WHERE 患者ID = 9001")));
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 公費①法別番号 = 0, 公費②法別番号 = NULL, 診療区分 = 2 WHERE 患者ID = 9002")));
    QList<TMonthLine> lines;
    QString error;
    QVERIFY(TKubunKokuhoLines::Build(db, month, true, &lines, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both national patients land on one 02:外科 line with 2 cases, 246 points and 600 yen. The
    // elderly patient has no class and prints under 00:診療区分未指定 in municipality 4567.
    const QStringList expected = {
        QStringLiteral("1 【緑町】138065"),
        QStringLiteral("3 02:外科 [国|単３割] 2,2,246,0,600"),
        QStringLiteral("1 【】4567"),
        QStringLiteral("3 00:診療区分未指定 [老８割|単] 1,1,100,0,300"),
    };
    QCOMPARE(linesText(lines), expected);
    // One row with a sum of 99 means the row inserted above is alone and unchanged.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) || ',' || SUM(患者IDのｶｳﾝﾄ) FROM T_TMP")).toString(),
             QStringLiteral("1,99"));
}


void TestMonthLines::syahoPairHeadingsBefore200210()
{
    // Before the revision a law pair without law numbers heads the elderly
    // rows "単独"; the social rows with public expense get an empty heading.
    const auto row = [](int law1, int kubun) {
        // Only law 1, the class and sums of 1 case and 10 points are set.
        TSinryoSyaho r;
        r.Kouhi1Law = law1;
        r.KubunCode = kubun;
        r.Sums.Kensu = 1;
        r.Sums.Tensu = 10;
        return r;
    };
    // Queries 0 and 2 have rows; 1 and 3 are empty and add no heading.
    const QList<QList<TSinryoSyaho>> queries = {{row(0, 1)}, {}, {row(0, 1), row(0, 2), row(21, 1)}, {}};
    TMonthNames classes;
    classes.Add(1, QStringLiteral("01:内科"));
    QStringList headings;
    // Kind 2 lines are the law-pair headings.
    for (const TMonthLine &l : TKubunSyahoLines::BuildLines(queries, classes, false))
        if (l.Kind == 2)
            headings << l.Title;
    // Query 0's law-less row is headed 単独. Query 2 puts its two law-less rows, classes 1 and 2,
    // under one empty heading, and its law 21 row under MonthLawLabel(21, 0).
    QCOMPARE(headings, (QStringList{QStringLiteral("単独"), QString(), MonthLawLabel(21, 0)}));
    // From the revision every pair without law numbers reads "単独".
    QCOMPARE(TSinryoSyaho::LawLabel(0, 0, true), QStringLiteral("単独"));
}

// No GUI application is created; nothing in these slots paints.
QTEST_GUILESS_MAIN(TestMonthLines)
#include "tst_monthlines.moc"
