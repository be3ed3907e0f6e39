/*
 * Checks the lines of the registered-patient list that TKanjaList::Build makes from three patients
 * seeded once for the whole class. The lines are checked for their formatted cells, their order by
 * reading or by number, filtering by receipt type and how birth dates stored in different forms
 * are read. The options are passed as {order, typeMode, type}, and the print date as the integer
 * 20240110, which fixes the ages. Slots that add or change rows undo this right after reading and
 * before comparing, so a failed compare cannot leave the rows behind.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "daily/KanjaData.h"
#include "daily/KanjaList.h"
#include "daily/KanjaSearch.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

class TestKanjaList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cells();
    void orderAndFilter_data();
    void orderAndFilter();
    void headerTexts();
    void birthDateForms_data();
    void birthDateForms();
    void readingListsKeepCollationOrder();

private:
    // Created in initTestCase and reset in cleanupTestCase, so one environment holds the seed for
    // every slot.
    std::unique_ptr<TestEnv> m_env;
};

void TestKanjaList::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    // Patient 12 fills every listed column. Patient 3 has no birth date, a nine-digit insurer
    // number, family status, share 0 and clinic class 7, which has no row. Patient 7 has only a
    // name, a reading and receipt type 10.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科');\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 生年月日, レセプト様式, 保険者番号, 保険者記号・番号, 本人家族区分, "
        "保険者外来負担割合, 診療区分, 年齢種別, 市町村負担番号, 市町村受給番号, 市町村負担割合, 補助割合) VALUES "
        "(12, '山田 太郎', 'ﾔﾏﾀﾞ ﾀﾛｳ', '1932-09-30', 0, '06123456', '記号１・２', 1, 3, 1, 1, '12345   $', '9876543$', 1, 50);\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 生年月日, レセプト様式, 保険者番号, 本人家族区分, 保険者外来負担割合, 診療区分) "
        "VALUES (3, '加藤 花子', 'ｶﾄｳ ﾊﾅｺ', NULL, 10, '123456789', 2, 0, 7);\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式) VALUES (7, '岸 一', 'ｷｼ ﾊｼﾞﾒ', 10);\n")));
}

void TestKanjaList::cleanupTestCase() { m_env.reset(); }

void TestKanjaList::cells()
{
    // Ordered by number, so patients 3, 7 and 12 sit at 0, 1 and 2.
    const QList<TKanjaListLine> lines = TKanjaList::Build(TDM1::DBIryo(), {1, 0, 0}, 20240110);
    QCOMPARE(lines.size(), 3);
    const TKanjaListLine &yamada = lines.at(2);
    // IDs are zero-padded to eight digits. 1932-09-30 becomes S07.09.30, aged 91 on 2024-01-10.
    QCOMPARE(yamada.KanjaID, QStringLiteral("00000012"));
    QCOMPARE(yamada.Birth, QStringLiteral("S07.09.30"));
    QCOMPARE(yamada.Age, QStringLiteral("91"));
    QCOMPARE(yamada.HokenType, QStringLiteral("00:社保本人"));
    QCOMPARE(yamada.HokenNo, QStringLiteral("06123456"));
    QCOMPARE(yamada.Honnin, QStringLiteral("本人"));
    QCOMPARE(yamada.Futan, QStringLiteral("3"));
    QCOMPARE(yamada.SinryoKubun, QStringLiteral("01:内科"));
    QCOMPARE(yamada.AgeType, QStringLiteral("老８"));
    // The trailing "$" is dropped from the cells, while the padding spaces of 12345 stay.
    QCOMPARE(yamada.SichoFutanNo, QStringLiteral("12345   "));
    QCOMPARE(yamada.SichoJukyuNo, QStringLiteral("9876543"));
    QCOMPARE(yamada.SichoWari, QStringLiteral("1"));
    QCOMPARE(yamada.Kouhi1Wari, QString());
    QCOMPARE(yamada.Hojo, QStringLiteral("50"));
    const TKanjaListLine &kato = lines.at(0);
    QCOMPARE(kato.Birth, QString());
    QCOMPARE(kato.Age, QString());
    QCOMPARE(kato.HokenType, QStringLiteral("10:その他"));
    // Only the first eight of the nine digits are shown, and share 0 shows as an empty cell.
    QCOMPARE(kato.HokenNo, QStringLiteral("12345678"));
    QCOMPARE(kato.Honnin, QStringLiteral("家族"));
    QCOMPARE(kato.Futan, QString());
    // A class that is not registered.
    QCOMPARE(kato.SinryoKubun, QStringLiteral("00:未指定"));
    QCOMPARE(lines.at(1).SinryoKubun, QStringLiteral("00:未指定"));
}

// Order 0 is by reading and 1 by number. With typeMode 1 only the given receipt type is kept, and
// type 5 matches nobody. Both orders give 3, 7, 12, because these readings sort the same way the
// numbers do.
void TestKanjaList::orderAndFilter_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("typeMode");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("reading") << 0 << 0 << 0 << QStringList{"00000003", "00000007", "00000012"};
    QTest::newRow("number") << 1 << 0 << 0 << QStringList{"00000003", "00000007", "00000012"};
    QTest::newRow("type 10") << 0 << 1 << 10 << QStringList{"00000003", "00000007"};
    QTest::newRow("type 0") << 1 << 1 << 0 << QStringList{"00000012"};
    QTest::newRow("type 5 none") << 0 << 1 << 5 << QStringList{};
}

void TestKanjaList::orderAndFilter()
{
    QFETCH(int, order);
    QFETCH(int, typeMode);
    QFETCH(int, type);
    QFETCH(QStringList, ids);
    QStringList got;
    for (const TKanjaListLine &l : TKanjaList::Build(TDM1::DBIryo(), {order, typeMode, type}, 20240110))
        got << l.KanjaID;
    QCOMPARE(got, ids);
}

// Dates without zero padding, with slashes or with a time are read. Trailing text or an impossible
// day leaves the birth and the age blank. Born 1950-01-05, the patient is 74 on 2024-01-10.
void TestKanjaList::birthDateForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("birth");
    QTest::newRow("short month and day") << "1950-1-5" << "S25.01.05";
    QTest::newRow("slashes") << "1950/01/05" << "S25.01.05";
    QTest::newRow("with time") << "1950-01-05 00:00:00" << "S25.01.05";
    QTest::newRow("trailing text") << "1950-01-05'--" << "";
    QTest::newRow("no such day") << "1950-02-30" << "";
}

void TestKanjaList::birthDateForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, birth);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 生年月日 = ? WHERE 患者ID = 7"), {stored}));
    const QList<TKanjaListLine> lines = TKanjaList::Build(TDM1::DBIryo(), {1, 0, 0}, 20240110);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 生年月日 = NULL WHERE 患者ID = 7")));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1).KanjaID, QStringLiteral("00000007"));
    QCOMPARE(lines.at(1).Birth, birth);
    QCOMPARE(lines.at(1).Age, birth.isEmpty() ? QString() : QStringLiteral("74"));
}

void TestKanjaList::readingListsKeepCollationOrder()
{
    // Readings that tie (the same text, or texts the order holds equal),
    // stored out of number order, with a missing and an empty reading.
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (40, '甲', 'ｶﾄｳ ﾊﾅｺ'), (21, '乙', 'ｶﾄｳ ﾊﾅｺ'), "
        "(33, '丙', 'カトウ ハナコ'), (25, '丁', 'かとう はなこ'), (30, '戊', 'ｶﾞｸ'), (22, '己', NULL), "
        "(28, '庚', ''), (26, '辛', 'ｷｮｳ'), (24, '壬', 'ｷﾖｳ'), (23, '癸', 'ｶﾄｳ ﾊﾅｺ');\n")));
    QList<int> collated;
    QSqlQuery q(db);
    // The database's JAPANESE collation, with the ID as tie-break, is the reference. The list, the
    // search and the reading-order walk must each match it exactly, over 13 rows.
    QVERIFY(q.exec(QStringLiteral("SELECT 患者ID FROM T_患者 ORDER BY フリカナ COLLATE JAPANESE, 患者ID")));
    while (q.next())
        collated << q.value(0).toInt();
    q.finish();
    QCOMPARE(collated.size(), 13);

    QList<int> listed;
    for (const TKanjaListLine &l : TKanjaList::Build(db, {0, 0, 0}, 20240110))
        listed << l.KanjaID.toInt();
    QList<int> searched;
    for (const TKanjaSearch::Row &r : TKanjaSearch::ListAll(db))
        searched << r.kanjaId;
    const QList<int> walked = TKanjaData::ReadingOrder(db);
    // Deleted before comparing, so a failure cannot leave these rows for other slots.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID >= 20")));
    QCOMPARE(listed, collated);
    QCOMPARE(searched, collated);
    QCOMPARE(walked, collated);
}

void TestKanjaList::headerTexts()
{
    // TypeLine is empty when typeMode is 0, whatever the type. The print date pads a one-digit
    // month with a space.
    QCOMPARE(TKanjaList::Title(0), QStringLiteral("登 録 患 者 一 覧 表（フリガナ順）"));
    QCOMPARE(TKanjaList::Title(1), QStringLiteral("登 録 患 者 一 覧 表（患者番号順）"));
    QCOMPARE(TKanjaList::TypeLine({0, 1, 10}), QStringLiteral("保険種別【10:その他】"));
    QCOMPARE(TKanjaList::TypeLine({0, 0, 10}), QString());
    QCOMPARE(TKanjaList::PrintDateText(20240110), QStringLiteral("印刷日：2024年 1月10日"));
}

// Only data is built here, so no widgets or GUI are needed.
QTEST_GUILESS_MAIN(TestKanjaList)
#include "tst_kanjalist.moc"
