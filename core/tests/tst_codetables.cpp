#include "testsupport/TestSupport.h"

#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"

#include <QObject>
#include <QtTest>

using namespace TestSupport;
using namespace Qt::Literals::StringLiterals;

class TestCodeTables : public QObject {
    Q_OBJECT
private slots:
    void sinryoIndexAndGroup_data();
    void sinryoIndexAndGroup();
    void unknownCodes_data();
    void unknownCodes();
    void everyRowMapsToItself();
    void receiptLabelsKeepTheirBlanks();
    void noteOutcomeAndAgeTexts();
    void receiptTypeGroups();
    void masterKindNames();

    void lawCacheEmptyTable();
    void lawCacheNamesAndLimits();
    void lawCacheRebuildSeesNewNames();
    void lawCacheSkipsNumbersThatAreNoIntegers();
    void lawCacheFreedWithOwner();
};

// Every receipt code that has a row, with that row and its group.
void TestCodeTables::sinryoIndexAndGroup_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("group");
    const struct { int code, row, group; } cases[] = {
        {1110, 0, 11}, {1111, 0, 11}, {1112, 0, 11}, {1113, 0, 11},
        {1210, 1, 12}, {1220, 1, 12}, {1291, 1, 12}, {1292, 1, 12},
        {1280, 2, 12}, {1232, 3, 12}, {1233, 4, 12}, {1234, 5, 12},
        {1311, 6, 13},
        {1400, 7, 14}, {1410, 8, 14}, {1420, 9, 14}, {1430, 10, 14}, {1440, 11, 14}, {1450, 12, 14},
        {2100, 13, 20}, {2120, 14, 20}, {2200, 15, 20}, {2220, 15, 20}, {2300, 16, 20}, {2320, 17, 20},
        {2520, 18, 20}, {2528, 18, 20}, {2529, 18, 20},
        {2600, 19, 20}, {2621, 19, 20}, {2622, 19, 20}, {2720, 20, 20},
        {3110, 21, 30}, {3210, 22, 30}, {3310, 23, 30},
        {4020, 24, 40}, {4000, 25, 40}, {5020, 26, 50}, {5000, 27, 50},
        {6020, 28, 60}, {6000, 29, 60}, {7010, 30, 70}, {7011, 30, 70}, {7000, 31, 70},
        {8020, 32, 80}, {8030, 33, 80}, {8000, 34, 80}, {8011, 34, 80}, {8040, 34, 80},
    };
    for (const auto &c : cases)
        QTest::addRow("%d", c.code) << c.code << c.row << c.group;
}

void TestCodeTables::sinryoIndexAndGroup()
{
    QFETCH(int, code);
    QFETCH(int, row);
    QFETCH(int, group);
    QCOMPARE(GetSinryoIndex(code), row);
    QCOMPARE(GetSinryoGroup(code), group);
    // The row a code folds into belongs to the code's own group.
    QCOMPARE(SinryoCodeList[std::size_t(row)].Group, group);
    QCOMPARE(IsYakuzaiCode(code), code == 2100 || code == 2200 || code == 2300);
}

void TestCodeTables::unknownCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("group");
    QTest::newRow("9999") << 9999 << 0;
    QTest::newRow("9000") << 9000 << 0;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("1100 group only") << 1100 << 11;
    QTest::newRow("1500 no group") << 1500 << 0;
    QTest::newRow("1000 no group") << 1000 << 0;
    QTest::newRow("2999 group only") << 2999 << 20;
    QTest::newRow("8999 group only") << 8999 << 80;
    QTest::newRow("10000") << 10000 << 0;
}

void TestCodeTables::unknownCodes()
{
    QFETCH(int, code);
    QFETCH(int, group);
    QCOMPARE(GetSinryoIndex(code), -1);
    QCOMPARE(GetSinryoGroup(code), group);
    QVERIFY(!IsYakuzaiCode(code));
}

void TestCodeTables::everyRowMapsToItself()
{
    for (std::size_t i = 0; i < SinryoCodeList.size(); ++i) {
        const TSinryo &row = SinryoCodeList[i];
        QCOMPARE(GetSinryoIndex(row.Code), int(i));
        QCOMPARE(GetSinryoGroup(row.Code), row.Group);
        QVERIFY(!GetSinryoGroupName(row.Group).isEmpty());
        QVERIFY(row.Mark.isEmpty() || row.Mark == u"×"_s);
        QCOMPARE(row.Column.size(), 2);
    }
    QCOMPARE(GetSinryoGroupName(50), u"手術・麻酔"_s);
    QCOMPARE(GetSinryoGroupName(15), QString());
}

void TestCodeTables::receiptLabelsKeepTheirBlanks()
{
    // Half-width blanks indent the sub rows, full-width blanks space the names.
    QCOMPARE(SinryoCodeList[0].Label, u"11 初\u3000\u3000診"_s);
    QCOMPARE(SinryoCodeList[2].Label, u"   外来管理"_s);
    QCOMPARE(SinryoCodeList[3].Label, u"   時 間 外"_s);
    QCOMPARE(SinryoCodeList[11].Label, u"   そ の 他"_s);
    QCOMPARE(SinryoCodeList[21].Label, u"30 皮下筋肉内"_s);
    QCOMPARE(SinryoCodeList[22].Label, u"   静\u3000脈\u3000内"_s);
    QCOMPARE(SinryoCodeList[24].Label, u"40 処\u3000\u3000\u3000置"_s);
    QCOMPARE(SinryoCodeList[34].Label, u"   薬\u3000\u3000\u3000剤"_s);
    QCOMPARE(SinryoCodeList[13].Column, u"21"_s);
    QCOMPARE(SinryoCodeList[13].Unit, u"単位"_s);
    QCOMPARE(SinryoCodeList[14].Column, u"  "_s);
    QCOMPARE(SinryoCodeList[14].Mark, u"×"_s);
    QCOMPARE(SinryoCodeList[6].Unit, QString());
}

void TestCodeTables::noteOutcomeAndAgeTexts()
{
    QCOMPARE(GetTokkiJikoText(1), u"01:公  "_s);
    QCOMPARE(GetTokkiJikoShort(1), u" 公 "_s);
    QCOMPARE(GetTokkiJikoText(9), u"09:施  "_s);
    QCOMPARE(GetTokkiJikoShort(10), u"第三"_s);
    QCOMPARE(GetTokkiJikoText(11), u"11:治験"_s);
    QCOMPARE(GetTokkiJikoText(6), QString());
    QCOMPARE(GetTokkiJikoShort(6), QString());
    QCOMPARE(GetTokkiJikoText(0), QString());

    QCOMPARE(GetTenkiName(1), u"治癒"_s);
    QCOMPARE(GetTenkiText(3), u"3:死亡"_s);
    QCOMPARE(GetTenkiText(0), QString());
    QCOMPARE(GetTenkiName(4), QString());

    QCOMPARE(GetAgeTypeText(1), u"1:老８"_s);
    QCOMPARE(GetAgeTypeText(3), u"3:３歳"_s);
    QCOMPARE(GetAgeTypeText(0), QString());
}

void TestCodeTables::receiptTypeGroups()
{
    QCOMPARE(ComboName(HokenTypeList, 0), u"00:社保本人"_s);
    QCOMPARE(ComboName(HokenTypeList, 10), u"10:その他"_s);
    QCOMPARE(ComboName(HokenTypeList, 11), QString());
    QList<int> syaho, kokuho;
    for (int t = -1; t <= 11; ++t) {
        QVERIFY(!(IsSyahoType(t) && IsKokuhoType(t)));
        if (IsSyahoType(t))
            syaho << t;
        if (IsKokuhoType(t))
            kokuho << t;
    }
    QCOMPARE(syaho, (QList<int>{0, 1, 3, 5, 6, 9}));
    QCOMPARE(kokuho, (QList<int>{2, 4, 7, 8}));
}

void TestCodeTables::masterKindNames()
{
    QCOMPARE(ComboName(KeisanKubunList, 7), u"Ｘ手"_s);
    QCOMPARE(ComboName(KeisanKubunList, 9), u"階②"_s);
    QCOMPARE(ComboName(SiyouKubunList, 4), u"プ１"_s);
    QCOMPARE(ComboName(MeisaiKubunList, 2), u"表示２"_s);
    QCOMPARE(ComboName(TenmaKubunList, 0), QString());
    QCOMPARE(ComboName(TenmaKubunList, 2), u"麻毒薬"_s);
    QCOMPARE(ComboName(IjiZokuseiList, 5), u"自動・固有点数"_s);
    for (int code = 0; code < 6; ++code)
        QCOMPARE(GetIjiZokuseiName(code), ComboName(IjiZokuseiList, code));
    QCOMPARE(GetIjiZokuseiName(6), QString());
    QCOMPARE(GetIjiZokuseiName(-1), QString());
}

void TestCodeTables::lawCacheEmptyTable()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    THoubetuBango cache;
    QCOMPARE(cache.Size(), 1);
    QCOMPARE(cache.GetName(0), QString());
    QCOMPARE(cache.GetName(1), QString());
}

void TestCodeTables::lawCacheNamesAndLimits()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 0, '零');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (2, 1, '協会');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (3, 12, '生保旧');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (4, 12, '生活保護');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (5, -3, '負');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (6, 54, NULL);\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (7, 99, '最大');\n")));
    THoubetuBango cache;
    QCOMPARE(cache.Size(), 100);
    QCOMPARE(cache.GetName(0), QString()); // number 0 is never named
    QCOMPARE(cache.GetName(1), u"協会"_s);
    QCOMPARE(cache.GetName(12), u"生活保護"_s); // the later row wins
    QCOMPARE(cache.GetName(54), QString());
    QCOMPARE(cache.GetName(99), u"最大"_s);
    QCOMPARE(cache.GetName(100), QString()); // == Size()
    QCOMPARE(cache.GetName(-3), QString());
    QCOMPARE(cache.GetName(2), QString());

    // A stray huge number makes Size() large but costs nothing.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (8, ?, '巨大')"),
                 {qint64(2147483647)}));
    THoubetuBango big;
    QCOMPARE(big.Size(), qint64(2147483648));
    QCOMPARE(big.GetName(2147483647), u"巨大"_s);
    QCOMPARE(big.GetName(12), u"生活保護"_s);

    big.ClearNames();
    QCOMPARE(big.GetName(12), QString());
}

void TestCodeTables::lawCacheSkipsNumbersThatAreNoIntegers()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // Texts and fractions sort above every integer in SQLite: they must
    // neither name a number nor set the cache's size.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 12, '生活保護');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (2, 'abc', '文字');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (3, '54x', '混在');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (4, 27.5, '小数');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (5, 1000.5, '大きな小数');\n"
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (6, 27, '老人');\n")));
    THoubetuBango cache;
    QCOMPARE(cache.Size(), 28);
    QCOMPARE(cache.GetName(12), u"生活保護"_s);
    QCOMPARE(cache.GetName(27), u"老人"_s);
    QCOMPARE(cache.GetName(0), QString());
    QCOMPARE(cache.GetName(54), QString());
}

void TestCodeTables::lawCacheRebuildSeesNewNames()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 27, '老人')")));
    QObject owner;
    QCOMPARE(HoubetuName(27), QString()); // no cache yet
    THoubetuBango *first = CreateHoubetuBango(&owner);
    QCOMPARE(THoubetuBango::Instance(), first);
    QCOMPARE(HoubetuName(27), u"老人"_s);

    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_法別番号 SET 法別名='後期高齢' WHERE 法別番号=27")));
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (2, 39, '長寿')")));
    QCOMPARE(HoubetuName(27), u"老人"_s); // cached until rebuilt
    THoubetuBango *second = RebuildHoubetuBango();
    QCOMPARE(second->parent(), &owner);
    QCOMPARE(HoubetuName(27), u"後期高齢"_s);
    QCOMPARE(HoubetuName(39), u"長寿"_s);
    QCOMPARE(owner.children().size(), 1);

    FreeHoubetuBango();
    QVERIFY(HoubetuBango == nullptr);
    QCOMPARE(HoubetuName(27), QString());
}

void TestCodeTables::lawCacheFreedWithOwner()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    {
        QObject owner;
        CreateHoubetuBango(&owner);
        QVERIFY(HoubetuBango != nullptr);
    }
    QVERIFY(HoubetuBango == nullptr);
    QCOMPARE(HoubetuName(1), QString());
}

QTEST_GUILESS_MAIN(TestCodeTables)
#include "tst_codetables.moc"
