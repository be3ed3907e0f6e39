/*
 * Tests the insurer-wise sheet builder HokenSya2. The cases cover copayment recomputation and its
 * rounding, the line labels for social and national kinds, and a full month with a prior month.
 * Further cases keep the welfare amount out of the claims, keep national law-19 copayments as
 * stored, and handle more social kinds than a page block holds. Each test fills an empty file,
 * calls build, then checks the lines, the Totals entries and the claim figures.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "subprint/HokenSya2.h"

#include <QtTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;
using namespace Sub;

class TestHokenSya2 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recalcFutan_data();
    void recalcFutan();
    void labels_data();
    void labels();
    void month();
    void welfareOutsideClaims();
    void nationalLaw19Copays();
    void kindsBeyondRows();

private:
    std::unique_ptr<TestEnv> m_env;
    THokenSyaSheet build(int month);
};

void TestHokenSya2::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestHokenSya2::cleanup() { m_env.reset(); }

THokenSyaSheet TestHokenSya2::build(int month)
{
    THokenSyaSheet sheet;
    QString error;
    // A failed build is only logged, and the empty sheet is returned, so it surfaces as wrong
    // values in the checks.
    if (!HokenSya2::Build(TDM1::DBIryo(), month, &sheet, &error))
        qWarning() << error;
    return sheet;
}

void TestHokenSya2::recalcFutan_data()
{
    QTest::addColumn<qint64>("yen");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<qint64>("futan");
    // Share 3 on 12340 gives 3702, rounded to tens as 3700; on 12350 it gives 3705, which rounds
    // up to 3710. Share 1 on 12345 gives 1234.5, which becomes 1230. A share stored as the text
    // "2" still gives 2470, while 0, NULL, non-numbers and negatives give 0.
    QTest::newRow("3702 rounds down") << qint64(12340) << QVariant(3) << qint64(3700);
    QTest::newRow("3705 rounds up") << qint64(12350) << QVariant(3) << qint64(3710);
    QTest::newRow("share 1") << qint64(12345) << QVariant(1) << qint64(1230);
    QTest::newRow("share 0") << qint64(12340) << QVariant(0) << qint64(0);
    QTest::newRow("share NULL") << qint64(12340) << QVariant() << qint64(0);
    QTest::newRow("share not a number") << qint64(12340) << QVariant(u"x"_s) << qint64(0);
    QTest::newRow("share negative") << qint64(12340) << QVariant(-2) << qint64(0);
    QTest::newRow("share as text") << qint64(12340) << QVariant(u"2"_s) << qint64(2470);
}

void TestHokenSya2::recalcFutan()
{
    QFETCH(qint64, yen);
    QFETCH(QVariant, rate);
    QFETCH(qint64, futan);
    QCOMPARE(HokenSya2::RecalcFutan(yen, rate), futan);
}

void TestHokenSya2::labels_data()
{
    QTest::addColumn<bool>("social");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("law");
    QTest::addColumn<QString>("label");
    // A social label is the two-digit type and its name, a blank, the age text, and ":" plus the
    // law text when there is one. Age 1 reads 70以上８割 and age 2 reads 70以上９割 for social types.
    QTest::newRow("social 70 80% law") << true << 0 << 1 << 0 << u"生保｢12｣"_s << u"00:社保本人 70以上８割:生保｢12｣"_s;
    QTest::newRow("social plain") << true << 1 << 0 << 1 << QString() << u"01:社保家族 "_s;
    QTest::newRow("social 90%") << true << 9 << 2 << 0 << QString() << u"09:公費単独 70以上９割"_s;
    // Only type 8 adds 本人 or 家族 after a comma, chosen by the family value.
    QTest::newRow("retired family law") << false << 8 << 0 << 2 << u"名｢54｣"_s << u"08:国保退職,家族,名｢54｣"_s;
    QTest::newRow("retired self") << false << 8 << 0 << 1 << QString() << u"08:国保退職,本人"_s;
    QTest::newRow("family only for type 8") << false << 2 << 0 << 2 << QString() << u"02:国保単独"_s;
    // For national type 4, age 1 reads 75以上８割, unlike the social 70以上.
    QTest::newRow("elderly 75 80%") << false << 4 << 1 << 0 << QString() << u"04:老人国保 75以上８割"_s;
    QTest::newRow("national 70 90%") << false << 7 << 2 << 0 << QString() << u"07:国公併用 70以上９割"_s;
    QTest::newRow("infant") << false << 2 << 3 << 0 << QString() << u"02:国保単独 ３歳児"_s;
    QTest::newRow("other") << false << 10 << 0 << 0 << QString() << u"10:その他"_s;
}

void TestHokenSya2::labels()
{
    QFETCH(bool, social);
    QFETCH(int, type);
    QFETCH(int, age);
    QFETCH(int, family);
    QFETCH(QString, law);
    QFETCH(QString, label);
    QCOMPARE(social ? HokenSya2::SyahoLabel(type, age, law) : HokenSya2::KokuhoLabel(type, age, family, law), label);
}

// A month with its month before: recomputed social copayments, the law-19
// line, the month paid in full and the previous month's claims.
void TestHokenSya2::month()
{
    // In 200801, patients 1 and 2 have share 3, patient 3 has share 0, and patient 4 has share
    // NULL and a NULL full-pay flag. Patient 5 has law 19, patient 6 is national type 8 with law
    // 54, and patient 7 pays in full. Rows from 200712 and 200711 also exist.
    QVERIFY(execScript(TDM1::DBIryo(), uR"(
INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 19, '原爆'), (2, 54, '難病');
INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 保険者外来負担割合, 年齢種別, 公費①法別番号, 本人家族区分) VALUES
  (1, 'a', 0, 3, 0, 0, 1), (2, 'b', 1, 3, 0, 0, 2), (3, 'c', 5, 0, 0, 0, 1), (4, 'd', 6, NULL, 0, 0, 2),
  (5, 'e', 0, 3, 0, 19, 1), (6, 'f', 8, 3, 0, 54, 2), (7, 'g', 0, 3, 0, 0, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 全額自己負担) VALUES
  (1, 200801, 2, 12340, 100, 3000, 0),
  (2, 200801, 1, 12350, 0, 0, 0),
  (3, 200801, 1, 5000, 0, 1500, 0),
  (4, 200801, 1, 5000, 0, 1500, NULL),
  (5, 200801, 3, 12340, 20, 0, 0),
  (6, 200801, 1, 20000, 0, 6000, 0),
  (7, 200801, 4, 10000, 0, 10000, 1),
  (1, 200712, 1, 12340, 100, 0, 0),
  (6, 200712, 1, 10000, 0, 3000, 0),
  (7, 200712, 1, 10000, 0, 10000, 1),
  (2, 200711, 1, 99990, 0, 0, 0);
)"_s));
    const THokenSyaSheet s = build(200801);
    QStringList titles;
    for (const THokenRecord &r : s.Syaho)
        titles << r.Title;
    QCOMPARE(titles, QStringList({u"00:社保本人 "_s, u"00:社保本人 :原爆｢19｣"_s, u"01:社保家族 "_s, u"05:社公本人 "_s,
                                  u"06:社公家族 "_s}));
    // Tensu is the stored 12340 divided by 10, and the copayment comes from RecalcFutan(12340, 3),
    // not the stored 3000.
    QCOMPARE(s.Syaho[0].ItibuFutan, 3700);  // stored 3000, recomputed
    QCOMPARE(s.Syaho[0].YakuzaiFutan, 100);
    QCOMPARE(s.Syaho[0].Tensu, 1234);
    QCOMPARE(s.Syaho[2].ItibuFutan, 3710);
    QCOMPARE(s.Syaho[3].ItibuFutan, 0);      // share 0
    QCOMPARE(s.Syaho[4].ItibuFutan, 0);      // share NULL
    // Law 19: no copayments printed nor added up, but counted as welfare.
    QCOMPARE(s.Syaho[1].ItibuFutan, 0);
    QCOMPARE(s.Syaho[1].YakuzaiFutan, 0);
    QCOMPARE(s.Syaho[1].Kensu, 1);
    // The law-19 patient's recomputed 3700 and its drug copayment of 20 count as welfare.
    QCOMPARE(s.Welfare, 3700 + 20);
    // The social subtotal counts patients 1 to 5, but its copayments leave out the law-19 line.
    QCOMPARE(s.Totals[0].Kensu, 5);
    QCOMPARE(s.Totals[0].ItibuFutan, 3700 + 3710);
    QCOMPARE(s.Totals[0].YakuzaiFutan, 100);
    QCOMPARE(s.Totals[0].Tensu, 1234 + 1234 + 1235 + 500 + 500);

    QCOMPARE(s.Kokuho.size(), 1);
    QCOMPARE(s.Kokuho[0].Title, u"08:国保退職,家族,難病｢54｣"_s);
    QCOMPARE(s.Kokuho[0].ItibuFutan, 6000);  // national copayments as stored

    // Paid in full: its own line and the grand total only.
    QCOMPARE(s.Totals[3].Kensu, 1);
    QCOMPARE(s.Totals[3].Tensu, 1000);
    QCOMPARE(s.Totals[3].ItibuFutan, 10000);
    QCOMPARE(s.Totals[2].Kensu, 6);
    QCOMPARE(s.Totals[4].Kensu, 7);
    QCOMPARE(s.Totals[4].Tensu, s.Totals[2].Tensu + 1000);
    QCOMPARE(s.Totals[4].ItibuFutan, s.Totals[2].ItibuFutan + 10000);

    // The social claim is the points times 10 minus the drug copayment and the two counted
    // copayments: 12340 + 12340 + 12350 + 5000 + 5000 - 100 - 3700 - 3710.
    QCOMPARE(s.SyahoClaim, s.Totals[0].Tensu * 10 - 100 - 3700 - 3710);
    QCOMPARE(s.KokuhoClaim, 20000 - 6000);
    // 200712: the social copayment recomputed, the month paid in full not claimed.
    QCOMPARE(s.PriorSyaho, 12340 - 100 - 3700);
    QCOMPARE(s.PriorKokuho, 10000 - 3000);
    // The temporary table TEMP_負担金 does not remain in the file after the build.
    QCOMPARE(scalar(TDM1::DBIryo(), u"SELECT count(*) FROM sqlite_master WHERE name='TEMP_負担金'"_s).toInt(), 0);
}

// This program's rule: the welfare amount (social copayments with a
// public-expense law) stays outside both claims.
void TestHokenSya2::welfareOutsideClaims()
{
    QVERIFY(execScript(TDM1::DBIryo(), uR"(
INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 保険者外来負担割合, 年齢種別, 公費①法別番号, 本人家族区分) VALUES
  (1, 'a', 0, 3, 0, 12, 1), (2, 'b', 2, 3, 0, 0, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 全額自己負担) VALUES
  (1, 202404, 1, 10000, 0, 0, 0),
  (2, 202404, 1, 10000, 50, 3000, 0);
)"_s));
    const THokenSyaSheet s = build(202404);
    // Patient 1 is social with law 12, so RecalcFutan(10000, 3) = 3000 becomes welfare, and the
    // social claim is reduced by it.
    QCOMPARE(s.Welfare, 3000);
    QCOMPARE(s.SyahoClaim, 10000 - 3000);
    QCOMPARE(s.KokuhoClaim, 10000 - 50 - 3000);
}

// This program's rule: national copayments of law 19 print and count as
// stored, and are no welfare.
void TestHokenSya2::nationalLaw19Copays()
{
    QVERIFY(execScript(TDM1::DBIryo(), uR"(
INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 保険者外来負担割合, 年齢種別, 公費①法別番号, 本人家族区分) VALUES
  (1, 'a', 2, 3, 0, 19, 1);
INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 全額自己負担) VALUES
  (1, 202404, 1, 10000, 50, 3000, 0);
)"_s));
    const THokenSyaSheet s = build(202404);
    QCOMPARE(s.Kokuho.size(), 1);
    QCOMPARE(s.Kokuho[0].ItibuFutan, 3000);
    QCOMPARE(s.Kokuho[0].YakuzaiFutan, 50);
    QCOMPARE(s.Totals[1].ItibuFutan, 3000);
    QCOMPARE(s.Welfare, 0);
    QCOMPARE(s.KokuhoClaim, 10000 - 50 - 3000);
}

// 21 social kinds: 19 on the page, all in the subtotal, two named.
void TestHokenSya2::kindsBeyondRows()
{
    QString sql;
    for (int i = 0; i < 21; ++i) {
        // Each index of the seven types gets a law of 0, 10 or 20, plus 5 for the seventh entry.
        // That makes all 21 type-and-law pairs distinct, giving 21 social lines.
        const int type = QList<int>{0, 1, 3, 5, 6, 9, 0}[i % 7];
        sql += u"INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 保険者外来負担割合, 年齢種別, 公費①法別番号) VALUES (%1, 'p', %2, 3, 0, %3);\n"_s
                   .arg(i + 1).arg(type).arg(i / 7 * 10 + (i % 7 == 6 ? 5 : 0));
        sql += u"INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額) VALUES (%1, 202404, 1, 1000, 0, 0);\n"_s
                   .arg(i + 1);
    }
    QVERIFY(execScript(TDM1::DBIryo(), sql));
    const THokenSyaSheet s = build(202404);
    QCOMPARE(s.Syaho.size(), 21);
    QCOMPARE(s.Totals[0].Kensu, 21);
    // With BlockRows lines on the page, the two remaining kinds are returned by LeftOutKinds.
    QCOMPARE(HokenSya::LeftOutKinds(s.Syaho, HokenSya2::BlockRows).size(), 2);
}

QTEST_GUILESS_MAIN(TestHokenSya2)
#include "tst_hokensya2.moc"
