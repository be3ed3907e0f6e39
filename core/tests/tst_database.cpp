#include "testsupport/TestSupport.h"

#include "core/AppPaths.h"
#include "core/DataBase1.h"
#include "core/SqlFunctions.h"
#include "core/UnitShare.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void folderRule_data();
    void folderRule();
    void opensShippedFilesAndUpgrades();
    void missingFileEndsStartWithoutCreating_data();
    void missingFileEndsStartWithoutCreating();
    void foreignFileIsRefused();
    void folderFromIni();
    void upgradeShowsOtherErrors();
    void patientNumberIndexBecomesUnique_data();
    void patientNumberIndexBecomesUnique();
};

void TestDatabase::folderRule_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ownFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << true << QString();
    QTest::newRow("blanks") << QStringLiteral("   ") << true << QString();
    QTest::newRow("no separator") << QStringLiteral("/data/iryo") << false << QStringLiteral("/data/iryo/");
    QTest::newRow("separator") << QStringLiteral("/data/iryo/") << false << QStringLiteral("/data/iryo/");
}

void TestDatabase::folderRule()
{
    QFETCH(QString, value);
    QFETCH(bool, ownFolder);
    QFETCH(QString, expected);
    TestEnv env;
    QCOMPARE(TDM1::DataFolder(value), ownFolder ? env.dir() : expected);
}

void TestDatabase::opensShippedFilesAndUpgrades()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(env.messages.shown.isEmpty());
    QSqlDatabase db = TDM1::DBIryo();
    const QSqlRecord monthly = db.record(QStringLiteral("T_月次診療"));
    QVERIFY(monthly.contains(QStringLiteral("保険一部負担金額修正")));
    QVERIFY(monthly.contains(QStringLiteral("全額自己負担")));
    QVERIFY(db.record(QStringLiteral("T_患者")).contains(QStringLiteral("老人年齢")));
    QVERIFY(db.record(QStringLiteral("TEMP_月次診療点数")).contains(QStringLiteral("内加算点数")));
    QCOMPARE(db.record(QStringLiteral("T_TMP")).count(), 13);
    // A second start changes nothing and shows nothing.
    const QVariant before = scalar(db, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"));
    QVERIFY(DM1->UpdateTables().isEmpty());
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")), before);
    QVERIFY(env.messages.shown.isEmpty());
    // The drug file is open too, with the functions registered.
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT IsNumeric('12')")).toInt(), 1);
}

void TestDatabase::missingFileEndsStartWithoutCreating_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");
    QTest::newRow("main") << QStringLiteral("IryoData.Mdb")
                          << QStringLiteral("Orvaneデータが見つかりませんでした．．．プログラムを終了します。");
    QTest::newRow("drug") << QStringLiteral("YakuzaiData.Mdb")
                          << QStringLiteral("点数マスタデータが見つかりませんでした．．．プログラムを終了します。");
}

void TestDatabase::missingFileEndsStartWithoutCreating()
{
    QFETCH(QString, missing);
    QFETCH(QString, message);
    TestEnv env;
    env.copyShippedDatabases();
    QVERIFY(QFile::remove(env.path(missing)));
    TDM1 dm;
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.lastText(), message);
    QCOMPARE(env.messages.shown.first().caption, QStringLiteral("Orvane"));
    QVERIFY(!QFile::exists(env.path(missing)));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::YakuzaiName)));
}

void TestDatabase::foreignFileIsRefused()
{
    TestEnv env;
    env.copyShippedDatabases();
    // A text file, then a database of another program.
    {
        QFile f(env.path(QStringLiteral("IryoData.Mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database at all, just some text\n");
    }
    TDM1 dm;
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.lastText(), QStringLiteral("Orvaneデータが見つかりませんでした．．．プログラムを終了します。"));

    QFile::remove(env.path(QStringLiteral("IryoData.Mdb")));
    QFile::copy(env.path(QStringLiteral("YakuzaiData.Mdb")), env.path(QStringLiteral("IryoData.Mdb")));
    env.messages.clear();
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
}

void TestDatabase::folderFromIni()
{
    TestEnv env;
    env.copyShippedDatabases();
    QDir(env.dir()).mkdir(QStringLiteral("data"));
    QVERIFY(QFile::rename(env.path(QStringLiteral("IryoData.Mdb")), env.path(QStringLiteral("data/IryoData.Mdb"))));
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), env.path(QStringLiteral("data"))));
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("YakuzaiPath"), QStringLiteral("  ")));
    TDM1 dm;
    QVERIFY(dm.DM1Create());
    QVERIFY(env.messages.shown.isEmpty());
    dm.Close();
}

void TestDatabase::upgradeShowsOtherErrors()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // A main file without the table the upgrade alters: that failure is shown.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("DROP TABLE TEMP_月次診療点数")));
    const QStringList shown = DM1->UpdateTables();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(QStringLiteral("TEMP_月次診療点数")));
    QCOMPARE(env.messages.shown.size(), 1);
}

static int patientIndexUnique(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT \"unique\" FROM pragma_index_list('T_患者') WHERE name = 'IX_患者_患者ID'"))
        .toInt();
}

void TestDatabase::patientNumberIndexBecomesUnique_data()
{
    QTest::addColumn<QString>("patients");
    QTest::addColumn<int>("unique");
    QTest::newRow("no number twice") << QStringLiteral("(1, 'A'), (2, 'B'), (NULL, 'C'), (NULL, 'D')") << 1;
    QTest::newRow("a number twice stays as it is") << QStringLiteral("(1, 'A'), (2, 'B'), (2, 'C')") << 0;
}

void TestDatabase::patientNumberIndexBecomesUnique()
{
    QFETCH(QString, patients);
    QFETCH(int, unique);
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // The shipped file refuses a number twice.
    QCOMPARE(patientIndexUnique(db), 1);
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, 'A')")));
    QVERIFY(!QSqlQuery(db).exec(QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, 'B')")));

    // A file of the time when the index was a plain one.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者")));
    QVERIFY(exec(db, QStringLiteral("DROP INDEX IX_患者_患者ID")));
    QVERIFY(exec(db, QStringLiteral("CREATE INDEX IX_患者_患者ID ON T_患者 (患者ID)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES ") + patients));
    const int rows = scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt();
    QVERIFY(DM1->UpdateTables().isEmpty());
    QCOMPARE(patientIndexUnique(db), unique);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt(), rows);
    QVERIFY(env.messages.shown.isEmpty());
    // The next start finds it as it left it.
    QVERIFY(DM1->UpdateTables().isEmpty());
    QCOMPARE(patientIndexUnique(db), unique);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
