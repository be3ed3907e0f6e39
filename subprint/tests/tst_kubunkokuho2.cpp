/*
 * Qt Test cases for KubunKokuho2, checking the line list it builds for one month from the medical
 * database. init gives each test function a new TestEnv with its databases open, and cleanup drops
 * it. The data-driven cases call KindText, MidText and GetKenName directly. groups, leftOut and
 * paging insert rows by SQL script and run Build through the build helper. They then check the
 * headings, labels, counts, page flags and bottom lines, the counts of left-out patients and their
 * message, and how PaginateMonthLines splits the lines with KubunKokuho2::Layout().
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "subprint/KubunKokuho2.h"
#include "subprint/SubCodeTables.h"

#include <QtTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;
using namespace Sub;

class TestKubunKokuho2 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void texts_data();
    void texts();
    void kenName_data();
    void kenName();
    void groups();
    void leftOut();
    void paging();

private:
    // Made in init before each test function and released in cleanup after it, so TDM1::DBIryo()
    // is opened anew for every test function.
    std::unique_ptr<TestEnv> m_env;
    // Runs KubunKokuho2::Build for the month and returns its lines. The left-out counts are copied
    // to leftOut only when a pointer is given.
    QList<TMonthLine> build(int month, KubunKokuho2::TLeftOut *leftOut = nullptr);
};

void TestKubunKokuho2::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestKubunKokuho2::cleanup() { m_env.reset(); }

QList<TMonthLine> TestKubunKokuho2::build(int month, KubunKokuho2::TLeftOut *leftOut)
{
    QList<TMonthLine> lines;
    KubunKokuho2::TLeftOut left;
    QString error;
    // A failed Build only logs its error. The lines filled so far are still returned, so the
    // failure shows as a mismatch in the caller's comparisons.
    if (!KubunKokuho2::Build(TDM1::DBIryo(), month, &lines, &left, &error))
        qWarning() << error;
    if (leftOut)
        *leftOut = left;
    return lines;
}

void TestKubunKokuho2::texts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("prefecture");
    QTest::addColumn<int>("law");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mid");
    // Each row gives the KindText inputs (type, age, rate, prefecture) and the MidText inputs
    // (law, rate). For example, type 2, age 2, rate 1 gives "国709割" with mid "単1割". A nonzero law
    // such as 12 or 54 gives the law number as the mid text in place of the share.
    QTest::newRow("national") << 2 << 0 << 3 << false << 0 << u"国"_s << u"単3割"_s;
    QTest::newRow("national 70") << 2 << 2 << 1 << false << 0 << u"国709割"_s << u"単1割"_s;
    QTest::newRow("elderly 75") << 4 << 2 << 1 << true << 0 << u"老759割"_s << u"単1割"_s;
    QTest::newRow("elderly age 1, insurer") << 4 << 1 << 2 << false << 12 << u"老708割"_s << u"12"_s;
    QTest::newRow("infant: no share") << 8 << 3 << 2 << false << 54 << u"国"_s << u"54"_s;
}

void TestKubunKokuho2::texts()
{
    QFETCH(int, type);
    QFETCH(int, age);
    QFETCH(int, rate);
    QFETCH(bool, prefecture);
    QFETCH(int, law);
    QFETCH(QString, kind);
    QFETCH(QString, mid);
    QCOMPARE(KubunKokuho2::KindText(type, age, rate, prefecture), kind);
    QCOMPARE(KubunKokuho2::MidText(law, rate), mid);
}

void TestKubunKokuho2::kenName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("01") << u"01"_s << u"北海道"_s;
    QTest::newRow("13") << u"13"_s << u"東京都"_s;
    QTest::newRow("26") << u"26"_s << u"京都府"_s;
    QTest::newRow("47") << u"47"_s << u"沖縄県"_s;
    // Only a two-digit code from 01 to 47 has a name. 48, an unpadded "1" and a blank-padded " 1"
    // all give an empty QString.
    QTest::newRow("48") << u"48"_s << QString();
    QTest::newRow("1") << u"1"_s << QString();
    QTest::newRow(" 1") << u" 1"_s << QString();
}

void TestKubunKokuho2::kenName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(GetKenName(code), name);
}

// Insurers first, then the late-stage elderly by prefecture on a page of
// their own; the kind text only where it changes within a group.
void TestKubunKokuho2::groups()
{
    // Patient 6's insurer 39131234 is not in T_保険者マスター, yet the expected lines put it under 東京都
    // with patient 5. The late-stage group is therefore taken from the insurer number: 3913… goes
    // to Tokyo and 3927… to Osaka. Patient 1's 200803 row lies outside the month and must not
    // count.
    QVERIFY(execScript(TDM1::DBIryo(), uR"(
INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市'), (2, 39130001, '東京広域');
INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科'), (2, '外科');
INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 診療区分, 年齢種別, 公費①法別番号) VALUES
  (1, 'a', '138057', 2, 3, 1, 0, 0), (2, 'b', '138057', 2, 3, 1, 0, 0), (3, 'c', '138057', 2, 3, 2, 0, 0),
  (4, 'd', '138057', 7, 3, 1, 0, 12), (5, 'e', '39130001', 4, 1, 1, 2, 0), (6, 'f', '39131234', 4, 1, 2, 2, 0),
  (7, 'g', '39270001', 4, 2, 1, 1, 0);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額) VALUES
  (1, 200804, 1, 1000, 0, 300), (2, 200804, 2, 2000, 0, 600), (3, 200804, 1, 1000, 0, 300),
  (4, 200804, 1, 1000, 0, 0), (5, 200804, 1, 1000, 0, 100), (6, 200804, 1, 1000, 0, 100),
  (7, 200804, 1, 1000, 0, 200), (1, 200803, 1, 1000, 0, 300);
)"_s));
    const QList<TMonthLine> lines = build(200804);
    QStringList text;
    for (const TMonthLine &l : lines)
        text << (l.Kind == 1 ? u"【%1】%2"_s.arg(l.Title, l.Code)
                             : u"%1|%2|%3|%4|%5"_s.arg(l.TopLabel, l.MidLabel, l.Title).arg(l.Kensu).arg(l.Tensu));
    // Patients 1 and 2 share class 内科 under 青空市, so they make one line with Kensu 2. Their 1000 +
    // 2000 points show as Tensu 300, as each 1000 points shows as 100. Patient 4, type 7 with law
    // 12, gets a line of its own with mid "12" and an empty top label, because its kind text does
    // not change.
    QCOMPARE(text, QStringList({u"【青空市】138057"_s, u"国|単3割|1:内科|2|300"_s, u"|単3割|2:外科|1|100"_s,
                                u"|12|1:内科|1|100"_s, u"【東京都後期高齢者】"_s, u"老759割|単1割|1:内科|1|100"_s,
                                u"|単1割|2:外科|1|100"_s, u"【大阪府後期高齢者】"_s, u"老758割|単2割|1:内科|1|100"_s}));
    // ItibuFutan sums the copays of the merged patients: 300 + 600.
    QCOMPARE(lines[1].ItibuFutan, 900);
    // lines[4] is the 東京都 heading, the first line of the prefecture part, so it starts a page.
    QVERIFY(lines[4].NewPage);
    QCOMPARE(lines[3].BottomLine, true);
    QCOMPARE(lines[8].BottomLine, true);
    // Only the last line of the insurer part (lines[3]) and the very last line (lines[8]) carry a
    // bottom line. The Tokyo group's last line, lines[6], does not.
    QCOMPARE(std::count_if(lines.begin(), lines.end(), [](const TMonthLine &l) { return l.BottomLine; }), 2);
}

// Patients no line counts are told: no insurer number, an unregistered
// insurer, an unregistered class. An insurer whose patients all lack a
// class gets no heading.
void TestKubunKokuho2::leftOut()
{
    QVERIFY(execScript(TDM1::DBIryo(), uR"(
INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市'), (2, 138065, '白雲町');
INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科');
INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 診療区分) VALUES
  (1, 'a', '138057', 2, 3, 1), (2, 'b', NULL, 2, 3, 1), (3, 'c', '999999', 2, 3, 1),
  (4, 'd', '138065', 2, 3, 9), (5, 'e', '39130001', 4, 1, NULL), (6, 'f', '06130001', 0, 3, NULL);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES
  (1, 202404, 1, 1000), (2, 202404, 1, 1000), (3, 202404, 1, 1000), (4, 202404, 1, 1000),
  (5, 202404, 1, 1000), (6, 202404, 1, 1000);
)"_s));
    KubunKokuho2::TLeftOut left;
    const QList<TMonthLine> lines = build(202404, &left);
    // The heading 青空市 and patient 1's line. 白雲町's only patient has class 9, which T_診療区分 lacks, so
    // that insurer gets no heading at all.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].Title, u"青空市"_s);
    QCOMPARE(left.NoInsurer, 1);
    QCOMPARE(left.InsurerMissing, 1);
    QCOMPARE(left.ClassMissing, 2);
    const QString message = left.Message();
    QVERIFY(message.contains(u"保険者番号がない患者：1件"_s));
    QVERIFY(message.contains(u"保険者が登録されていない患者：1件"_s));
    QVERIFY(message.contains(u"診療区分が登録されていない患者：2件"_s));
    QVERIFY(message.contains(u"保険者は Orvane事務システムの 各種登録 → 保険者登録 で登録します。"_s));
    QVERIFY(message.contains(u"診療区分は Orvane事務システムの 各種登録 → 診療区分登録 で登録します。"_s));
    // A default TLeftOut counts nothing, and its message is empty, so there is nothing to show.
    QVERIFY(KubunKokuho2::TLeftOut().Message().isEmpty());
}

// 40 lines a page: a heading and 40 classes take two pages; the prefecture
// part starts a page of its own.
void TestKubunKokuho2::paging()
{
    QString sql = u"INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市');\n"_s;
    for (int i = 1; i <= 40; ++i) {
        sql += u"INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (%1, 'k%1');\n"_s.arg(i);
        sql += u"INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 診療区分) VALUES (%1, 'p', '138057', 2, 3, %1);\n"_s.arg(i);
        sql += u"INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (%1, 202404, 1, 1000);\n"_s.arg(i);
    }
    sql += u"INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 診療区分) VALUES (41, 'p', '39130001', 4, 1, 1);\n"_s;
    sql += u"INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (41, 202404, 1, 1000);\n"_s;
    QVERIFY(execScript(TDM1::DBIryo(), sql));
    const QList<TMonthLine> lines = build(202404);
    // 41 lines for 青空市 (its heading plus one line for each of the 40 classes), then the 東京都後期高齢者
    // heading and patient 41's line.
    QCOMPARE(lines.size(), 43);
    const QList<QList<int>> pages = PaginateMonthLines(lines, KubunKokuho2::Layout());
    // Indices 0 to 39 fill the first page, and index 40 overflows to the second. The prefecture
    // heading and its line (41 and 42) start a third page, although the second page has room for
    // them.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[0].size(), 40);
    QCOMPARE(pages[1], QList<int>({40}));
    QCOMPARE(pages[2], QList<int>({41, 42}));
}

QTEST_GUILESS_MAIN(TestKubunKokuho2)
#include "tst_kubunkokuho2.moc"
