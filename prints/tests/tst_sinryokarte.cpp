/*
 * Tests the monthly treatment listing: splitting patients' rows into fixed-size pages with
 * subtotal and blank rows, the date and day-end marks on rows, loading patients and rows by month,
 * order and receipt type, the text of each cell, the birth-date text shared with the receipt, the
 * drawn page, and filtering candidates by a reading prefix. initTestCase seeds the medical and
 * drug databases once, and the loading slots read that data. The paging and drawing slots build
 * patients in memory instead. m_env holds the database environment for the whole run and is
 * released in cleanupTestCase.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptText.h"
#include "prints/SinryoKarte.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// A patient with rows on days: days[i] is the day of row i.
TSinryoKartePatient patientWithDays(const QList<int> &days)
{
    // KanjaID is always 1 and the names run 行1, 行2, …, so the paging tests never depend on the
    // databases.
    TSinryoKartePatient p;
    p.KanjaID = 1;
    for (int i = 0; i < days.size(); ++i) {
        TSinryoKarteDetail d;
        d.Day = days.at(i);
        d.Name = QStringLiteral("行%1").arg(i + 1);
        p.Rows.append(d);
    }
    return p;
}

// For example, sameDay(3) is {1, 1, 1}: every row falls on the same day, so no day-end mark splits
// them.
QList<int> sameDay(int n, int day = 1) { return QList<int>(n, day); }

// Counts the rows of one kind on a single page only; callers sum over pages themselves.
int countKind(const TSinryoKartePage &page, TSinryoKarteRow::Kind kind)
{
    int n = 0;
    for (const TSinryoKarteRow &r : page.rows)
        n += r.kind == kind ? 1 : 0;
    return n;
}

} // namespace

class TestSinryoKarte : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();
    void dateAndDayRules();
    void load_data();
    void load();
    void cells();
    void largeItemCode();
    void birthText_data();
    void birthText();
    void renderedRows();
    void candidates_data();
    void candidates();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestSinryoKarte::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    // Patient 99 has rows but no patient record, patient 8 has a record but no rows, and patient 5
    // also has a row in 202403; load expects only 2, 5 and 10 for 202404. Patient 10's rows are
    // inserted with day 2 first so that cells checks the sorting.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, レセプト様式) VALUES "
        "(10, '加藤', 'ｶﾄｳ', 1, '1950-03-04', 0), (2, '秋山', 'ｱｷﾔﾏ', 2, '2020-01-05', 2), "
        "(5, '学田', 'ｶﾞｸﾀ', 1, NULL, 2), (8, '無明細', 'ｱｱ', 1, NULL, 0);\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, "
        "診療行為名, 点数, セット検査) VALUES "
        "(10, 202404, 2, 1, 2100, 7, 12.5, 0.4, 3, 4, '薬Ａ', 5, 0), "
        "(10, 202404, 1, 1, 1100, 9, 0, 0, 1, 1, '初診', 288, 0), "
        "(10, 202404, 2, 2, 6000, 7, 0, 1.5, 2, 1, 'セット', 11, 1), "
        "(2, 202404, 1, 1, 1100, 0, 0, 0, 1, 1, '再診', 73, 0), "
        "(5, 202404, 1, 1, 1100, 0, 0, 0, 1, 1, '再診', 73, 0), "
        "(5, 202403, 1, 1, 1100, 0, 0, 0, 1, 1, '前月', 73, 0), "
        "(99, 202404, 1, 1, 1100, 0, 0, 0, 1, 1, '登録なし', 73, 0), "
        "(10, 202405, 3, 1, 2100, 3000000000, 8, 2, 1, 4, '薬Ｌ', 2, 0);\n")));
    // Item 3000000000 needs more than 32 bits; the item before it holds
    // that code cut to 32 bits.
    QVERIFY(execScript(TDM1::DBYakuzai(), QStringLiteral(
        "INSERT INTO T_薬剤 (ID, 単位, 明細区分, 点麻区分) VALUES (7, '錠', 2, 2), (9, '', 0, 0), "
        "(-1294967296, 'x', 0, 0), (3000000000, '包', 1, 1);\n")));
}

void TestSinryoKarte::cleanupTestCase() { m_env.reset(); }

// The table implies 50 rows per page: 49 details plus the subtotal fill page 1 exactly, while 50
// details fill it and push the subtotal to row 0 of page 2. Likewise, 99 rows is 50 + 49.
void TestSinryoKarte::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("subtotalPage");  // from 1
    QTest::addColumn<int>("subtotalRow");   // from 0
    QTest::newRow("10 rows") << 10 << 1 << 1 << 10;
    QTest::newRow("49 rows") << 49 << 1 << 1 << 49;
    QTest::newRow("50 rows") << 50 << 2 << 2 << 0;
    QTest::newRow("99 rows") << 99 << 2 << 2 << 49;
    QTest::newRow("100 rows") << 100 << 3 << 3 << 0;
}

// Each page of the patient under test is checked as full size, with blank rows padding after the
// subtotal.
void TestSinryoKarte::pages()
{
    QFETCH(int, rows);
    QFETCH(int, pageCount);
    QFETCH(int, subtotalPage);
    QFETCH(int, subtotalRow);
    // The patient under test, then one more: it starts on a page of its own.
    const QList<TSinryoKartePatient> patients{patientWithDays(sameDay(rows)), patientWithDays(sameDay(3))};
    const QList<TSinryoKartePage> pages = TSinryoKarte::Paginate(patients);
    // The extra patient adds exactly one page, because its three rows and subtotal fit on a single
    // page.
    QCOMPARE(pages.size(), pageCount + 1);
    for (int i = 0; i < pageCount; ++i) {
        QCOMPARE(pages.at(i).patient, 0);
        QCOMPARE(pages.at(i).rows.size(), TSinryoKarte::RowsPerPage);
    }
    const TSinryoKartePage &last = pages.at(subtotalPage - 1);
    QCOMPARE(last.rows.at(subtotalRow).kind, TSinryoKarteRow::Kind::Subtotal);
    QCOMPARE(countKind(last, TSinryoKarteRow::Kind::Subtotal), 1);
    // After the subtotal only blank rows.
    QCOMPARE(countKind(last, TSinryoKarteRow::Kind::Blank), TSinryoKarte::RowsPerPage - 1 - subtotalRow);
    int details = 0;
    for (int i = 0; i < pageCount; ++i)
        details += countKind(pages.at(i), TSinryoKarteRow::Kind::Detail);
    QCOMPARE(details, rows);
    QCOMPARE(pages.last().patient, 1);
    // detail indexes the patient's own row list, so the second patient starts again at 0.
    QCOMPARE(pages.last().rows.first().detail, 0);
}

void TestSinryoKarte::dateAndDayRules()
{
    // Day 1: rows 0..47, day 2: rows 48..52 across the page break, day 3: row 53.
    QList<int> days = sameDay(48, 1) + sameDay(5, 2) + sameDay(1, 3);
    const QList<TSinryoKartePage> pages = TSinryoKarte::Paginate({patientWithDays(days)});
    // The 54 details and the subtotal need 55 slots, which takes two pages of 50.
    QCOMPARE(pages.size(), 2);
    const auto &p1 = pages.at(0).rows;
    const auto &p2 = pages.at(1).rows;
    QVERIFY(p1.at(0).showDate);
    QVERIFY(!p1.at(1).showDate);
    QVERIFY(!p1.at(46).dayEnd);
    QVERIFY(p1.at(47).dayEnd);       // the last row of day 1
    QVERIFY(p1.at(48).showDate);     // day 2 begins
    QVERIFY(!p1.at(49).showDate);
    QVERIFY(p2.at(0).showDate);      // day 2 goes on: the date again on the new page
    // Page 1 holds details 0 to 49, so the new page opens at detail 50, in the middle of day 2.
    QCOMPARE(p2.at(0).detail, 50);
    QVERIFY(!p2.at(1).showDate);
    // Row 2 of page 2 is detail 52, the last row of day 2.
    QVERIFY(p2.at(2).dayEnd);
    QVERIFY(p2.at(3).showDate);      // day 3
    QVERIFY(!p2.at(3).dayEnd);       // the patient's last row: the subtotal follows
    QCOMPARE(p2.at(4).kind, TSinryoKarteRow::Kind::Subtotal);
}

void TestSinryoKarte::load_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("ids");
    // By reading ｱｷﾔﾏ, ｶﾞｸﾀ, ｶﾄｳ: the voicing mark counts only where the kana are alike.
    QTest::newRow("reading") << 2 << -1 << QList<int>{2, 5, 10};
    // Order 1 sorts by patient number, and type -1 applies no type filter.
    QTest::newRow("number") << 1 << -1 << QList<int>{2, 5, 10};
    QTest::newRow("type 2") << 2 << 2 << QList<int>{2, 5};
    // Type 0 matches patients 10 and 8, but 8 has no rows that month and is left out.
    QTest::newRow("type 0 by number") << 1 << 0 << QList<int>{10};
    QTest::newRow("type without rows") << 2 << 5 << QList<int>{};
}

void TestSinryoKarte::load()
{
    QFETCH(int, order);
    QFETCH(int, type);
    QFETCH(QList<int>, ids);
    QList<TSinryoKartePatient> patients;
    QString error;
    // The options are {month, order, type}. error carries the reason shown if Load fails.
    QVERIFY2(TSinryoKarte::Load(TDM1::DBIryo(), TDM1::DBYakuzai(), {202404, order, type}, &patients, &error),
             qPrintable(error));
    QList<int> got;
    for (const TSinryoKartePatient &p : patients)
        got << p.KanjaID;
    QCOMPARE(got, ids);
}

void TestSinryoKarte::cells()
{
    QList<TSinryoKartePatient> patients;
    // Month 202404, number order, type 0: of the seeded patients only 10 has both type 0 and rows.
    QVERIFY(TSinryoKarte::Load(TDM1::DBIryo(), TDM1::DBYakuzai(), {202404, 1, 0}, &patients));
    QCOMPARE(patients.size(), 1);
    const TSinryoKartePatient &p = patients.first();
    // 1950 is Showa 25; sex 1 prints as 男, and receipt type 0 as 00:社保本人.
    QCOMPARE(p.Birth, QStringLiteral("S25.03.04"));
    QCOMPARE(p.Sex, QStringLiteral("男"));
    QCOMPARE(p.HokenType, QStringLiteral("00:社保本人"));
    QCOMPARE(p.Rows.size(), 3);
    // By day, then receipt code.
    const TSinryoKarteDetail &first = p.Rows.at(0);
    QCOMPARE(first.Name, QStringLiteral("初診"));
    QCOMPARE(first.Date, QStringLiteral("04/01"));
    QCOMPARE(first.Suryo, QString());
    // Item 9 has 明細区分 0 and 点麻区分 0, which give 未表示 and an empty cell. A quantity of 0 also leaves
    // Suryo empty.
    QCOMPARE(first.Meisai, QStringLiteral("未表示"));
    QCOMPARE(first.Tenma, QString());
    const TSinryoKarteDetail &drug = p.Rows.at(1);
    QCOMPARE(drug.Date, QStringLiteral("04/02"));
    QCOMPARE(drug.Suryo, QStringLiteral("0.4"));   // below 1, still printed
    QCOMPARE(drug.TensuKaisu, QStringLiteral("12.5"));
    // Item 7 has 明細区分 2 and 点麻区分 2, which give 表示２ and 麻毒薬.
    QCOMPARE(drug.Meisai, QStringLiteral("表示２"));
    QCOMPARE(drug.Tenma, QStringLiteral("麻毒薬"));
    QCOMPARE(drug.Tani, QStringLiteral("錠"));
    // Points 5 × count 3 = 15.
    QCOMPARE(drug.TensuSum, QStringLiteral("15"));
    const TSinryoKarteDetail &set = p.Rows.at(2);
    QCOMPARE(set.Suryo, QStringLiteral("1.5"));
    QCOMPARE(set.Meisai, QString());  // a set examination row: no master columns
    QCOMPARE(set.Tani, QString());
    // Points 11 × count 2 = 22.
    QCOMPARE(set.TensuSum, QStringLiteral("22"));
    // 288 + 15 + 22 = 325.
    QCOMPARE(p.Total, 288.0 + 15 + 22);
}

void TestSinryoKarte::largeItemCode()
{
    QList<TSinryoKartePatient> patients;
    // Month 202405 holds only patient 10's row for item 3000000000.
    QVERIFY(TSinryoKarte::Load(TDM1::DBIryo(), TDM1::DBYakuzai(), {202405, 1, -1}, &patients));
    QCOMPARE(patients.size(), 1);
    QCOMPARE(patients.first().Rows.size(), 1);
    const TSinryoKarteDetail &drug = patients.first().Rows.first();
    QCOMPARE(drug.Name, QStringLiteral("薬Ｌ"));
    // The values 包, 表示 and 点滴 come from item 3000000000 (明細区分 1, 点麻区分 1) and not from the 32-bit
    // row with unit x, so the lookup must keep the full code.
    QCOMPARE(drug.Tani, QStringLiteral("包"));
    QCOMPARE(drug.Meisai, QStringLiteral("表示"));
    QCOMPARE(drug.Tenma, QStringLiteral("点滴"));
}

void TestSinryoKarte::birthText_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("showa") << QVariant(QStringLiteral("1950-03-04")) << QStringLiteral("S25.03.04");
    // Reiwa began in 2019, so 2020 is year 02.
    QTest::newRow("reiwa") << QVariant(QStringLiteral("2020-01-05")) << QStringLiteral("R02.01.05");
    QTest::newRow("with a time") << QVariant(QStringLiteral("1950-03-04 00:00:00")) << QStringLiteral("S25.03.04");
    QTest::newRow("slashes, one digit") << QVariant(QStringLiteral("2001/2/3")) << QStringLiteral("H13.02.03");
    // 1989-01-08 is the first day of Heisei, so the year prints as 01.
    QTest::newRow("as the driver gives a date") << QVariant(QDate(1989, 1, 8)) << QStringLiteral("H01.01.08");
    QTest::newRow("null") << QVariant() << QString();
    // Texts that are no stored date print nothing, as on the receipt.
    QTest::newRow("two-digit year") << QVariant(QStringLiteral("01/02/03")) << QString();
    QTest::newRow("era typed") << QVariant(QStringLiteral("h13/1/4")) << QString();
    QTest::newRow("date and other text") << QVariant(QStringLiteral("2001-02-03x")) << QString();
    QTest::newRow("no such day") << QVariant(QStringLiteral("2001-02-30")) << QString();
    QTest::newRow("not a date") << QVariant(QStringLiteral("abc")) << QString();
}

void TestSinryoKarte::birthText()
{
    // The listing reads a stored birth date as the receipt does: both
    // print it, or neither.
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QCOMPARE(TSinryoKarte::BirthText(stored), text);
    // Only the emptiness of the receipt's text is compared, so the check covers which inputs
    // print, not their exact form.
    QCOMPARE(ReceiptBirthDayText(ReceiptStoredDate(stored)).isEmpty(), text.isEmpty());
}

void TestSinryoKarte::renderedRows()
{
    // Ten rows: ten names, one subtotal with Σ count × points, and nothing in the blank rows.
    TSinryoKartePatient p = patientWithDays(sameDay(10));
    for (int i = 0; i < 10; ++i) {
        p.Rows[i].Kaisu = QStringLiteral("2");
        // The sums are 2, 4, …, 20, which total 110, the subtotal's figure.
        p.Rows[i].Sum = 2 * (i + 1);
        p.Total += p.Rows[i].Sum;
    }
    TSinryoKarteListing listing;
    listing.Patients = {p};
    listing.Pages = TSinryoKarte::Paginate(listing.Patients);
    listing.Options.Month = 201905;
    // The date 20240510 is given as a number and prints as 2024/05/10.
    listing.Render(QStringLiteral("青空医院"), 20240510);
    QCOMPARE(listing.PageCount(), 1);
    const QStringList texts = listing.Rendered.front().texts();
    QCOMPARE(texts.count(QStringLiteral("2")), 10);
    QCOMPARE(texts.count(QStringLiteral("小　計")), 1);
    QVERIFY(texts.contains(QStringLiteral("110")));
    QVERIFY(texts.contains(QStringLiteral("ﾍﾟｰｼﾞ ：001")));
    QVERIFY(texts.contains(QStringLiteral("印刷日 2024/05/10")));
    // 201905 is the first month of Reiwa, shown as year ０１ in full-width digits.
    QVERIFY(texts.join(QString()).contains(QStringLiteral("令和０１年０５月分")));
    // Rows and headings: nothing is drawn below the subtotal's row (its
    // label and its figure, each set in the row by its own size).
    const auto runs = listing.Rendered.front().textRuns();
    qreal subtotalY = 0, figureY = 0, lowest = 0;
    for (const auto &r : runs) {
        if (r.text == QStringLiteral("小　計"))
            subtotalY = r.pos.y();
        if (r.text == QStringLiteral("110"))
            figureY = r.pos.y();
        lowest = qMax(lowest, r.pos.y());
    }
    QVERIFY(subtotalY > 0 && figureY > 0);
    // The lowest text on the page must be the subtotal label or its figure; any blank row that
    // drew text would lie lower.
    QCOMPARE(lowest, qMax(subtotalY, figureY));
}

void TestSinryoKarte::candidates_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one") << QStringLiteral("ｱｷ") << QList<int>{2};
    QTest::newRow("several") << QStringLiteral("ｶ") << QList<int>{5, 10};  // ｶﾞ is ｶ and a voicing mark
    QTest::newRow("voiced") << QStringLiteral("ｶﾞ") << QList<int>{5};
    QTest::newRow("trimmed") << QStringLiteral(" ｶﾞｸ ") << QList<int>{5};
    QTest::newRow("none") << QStringLiteral("ﾝ") << QList<int>{};
    // Patients are listed in reading order, so the empty prefix gives all three in that order.
    QTest::newRow("empty lists all") << QString() << QList<int>{2, 5, 10};
}

void TestSinryoKarte::candidates()
{
    QFETCH(QString, prefix);
    QFETCH(QList<int>, ids);
    TSinryoKarteListing listing;
    // The options are month 202404, reading order and every receipt type, which makes 2, 5 and 10
    // the candidates.
    listing.Options = {202404, 2, -1};
    QVERIFY(listing.Load(TDM1::DBIryo(), TDM1::DBYakuzai()));
    QList<int> got;
    for (const TPreviewSinryoCandidate &c : FilterCandidates(listing.Candidates(), prefix))
        got << c.KanjaID;
    QCOMPARE(got, ids);
}

QTEST_MAIN(TestSinryoKarte)
#include "tst_sinryokarte.moc"
