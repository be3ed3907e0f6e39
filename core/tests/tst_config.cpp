#include "testsupport/TestSupport.h"

#include "core/AppPaths.h"
#include "core/Launcher.h"
#include "core/UnitShare.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

using namespace TestSupport;

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void iniMissingFileGivesDefault();
    void iniReadsValueAsWritten();
    void integerValues_data();
    void integerValues();
    void wrongTypeGivesDefault();
    void dateRoundTripAndDefault();
    void userValuesAreSeparate();
    void unwritableStoreReportsFalse();
    void execProgramMissingFile();
    void execProgramStartsProgram();
};

void TestConfig::iniMissingFileGivesDefault()
{
    TestEnv env;
    QVERIFY(!QFile::exists(IniFilePath()));
    QCOMPARE(IniReadString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), QStringLiteral("def")),
             QStringLiteral("def"));
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("YakuzaiPath"), QStringLiteral("/x")));
    // File present, key missing.
    QCOMPARE(IniReadString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), QString()), QString());
}

void TestConfig::iniReadsValueAsWritten()
{
    TestEnv env;
    // A file written by hand, as the general menu or a person would.
    QFile f(IniFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[MDBSetting]\nIryoPath=/data/a,b\nIryoBackUpPath=/backup\n");
    f.close();
    QCOMPARE(IniReadString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), QString()),
             QStringLiteral("/data/a,b"));
    QCOMPARE(IniReadString(QStringLiteral("MDBSetting"), QStringLiteral("IryoBackUpPath"), QString()),
             QStringLiteral("/backup"));
}

// Every integer value of the store with its default when missing.
void TestConfig::integerValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<int>("def");
    QTest::newRow("SinryoMode") << QStringLiteral("SinryoMode") << false << 0;
    QTest::newRow("SinryoSeikyuPrintDateView") << QStringLiteral("SinryoSeikyuPrintDateView") << false << 0;
    QTest::newRow("FutanListMode main") << QStringLiteral("FutanListMode") << false << 0;
    QTest::newRow("FutanListMode sub") << QStringLiteral("FutanListMode") << false << 1;
    QTest::newRow("SeikyuPaperSize") << QStringLiteral("SeikyuPaperSize") << false << 2;
    QTest::newRow("SeikyuDatePrint") << QStringLiteral("SeikyuDatePrint") << false << 0;
    QTest::newRow("MeisaiPrintMode") << QStringLiteral("MeisaiPrintMode") << true << 0;
    QTest::newRow("TeikeiPrintMode") << QStringLiteral("TeikeiPrintMode") << true << 0;
}

void TestConfig::integerValues()
{
    QFETCH(QString, name);
    QFETCH(bool, perUser);
    QFETCH(int, def);
    TestEnv env;
    auto read = [&] { return perUser ? RegReadUserInteger(name, def) : RegReadInteger(name, def); };
    QCOMPARE(read(), def);
    QVERIFY(perUser ? RegWriteUserInteger(name, 3) : RegWriteInteger(name, 3));
    QCOMPARE(read(), 3);
    // The other root does not see it.
    QCOMPARE(perUser ? RegReadInteger(name, -9) : RegReadUserInteger(name, -9), -9);
}

void TestConfig::wrongTypeGivesDefault()
{
    TestEnv env;
    QVERIFY(RegWriteString(QStringLiteral("SinryoMode"), QStringLiteral("2")));
    QCOMPARE(RegReadInteger(QStringLiteral("SinryoMode"), 0), 0);
    QVERIFY(RegWriteInteger(QStringLiteral("Used Printer"), 5));
    bool ok = true;
    QCOMPARE(RegReadString(QStringLiteral("Used Printer"), QStringLiteral("def"), &ok), QStringLiteral("def"));
    QVERIFY(!ok);
    const QDateTime def(QDate(2024, 1, 2), QTime(0, 0));
    QCOMPARE(RegReadDate(QStringLiteral("SinryoMode"), def), def);
    // A value edited by hand into something unreadable.
    {
        QSettings s(MachineSettingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("SOFTWARE/ORVANE/LastUpDate"), QStringLiteral("date:not a date"));
        s.setValue(QStringLiteral("SOFTWARE/ORVANE/FutanListMode"), QStringLiteral("dword:x"));
    }
    QCOMPARE(RegReadDate(QStringLiteral("LastUpDate"), def), def);
    QCOMPARE(RegReadInteger(QStringLiteral("FutanListMode"), 1), 1);
}

void TestConfig::dateRoundTripAndDefault()
{
    TestEnv env;
    const QDateTime def(QDate(2020, 5, 1), QTime(0, 0));
    QCOMPARE(RegReadDate(QStringLiteral("LastUpDate"), def), def);
    const QDateTime when(QDate(2024, 1, 10), QTime(13, 45, 12));
    QVERIFY(RegWriteDate(QStringLiteral("LastUpDate"), when));
    QCOMPARE(RegReadDate(QStringLiteral("LastUpDate"), def), when);
    QVERIFY(!RegWriteDate(QStringLiteral("LastUpDate"), QDateTime()));
}

void TestConfig::userValuesAreSeparate()
{
    TestEnv env;
    QVERIFY(RegWriteUserInteger(QStringLiteral("MeisaiPrintMode"), 2));
    QVERIFY(QFile::exists(UserSettingsPath()));
    QVERIFY(UserSettingsPath() != MachineSettingsPath());
    QVERIFY(UserSettingsPath().startsWith(env.dir()));
}

void TestConfig::unwritableStoreReportsFalse()
{
    TestEnv env;
    QVERIFY(RegWriteInteger(QStringLiteral("SinryoMode"), 1));
    QFile::setPermissions(MachineSettingsPath(), QFile::ReadOwner);
    if (QFileInfo(MachineSettingsPath()).isWritable())
        QSKIP("running with rights that write read-only files");
    QVERIFY(!RegWriteInteger(QStringLiteral("SinryoMode"), 2));
    QCOMPARE(RegReadInteger(QStringLiteral("SinryoMode"), 0), 1);
}

void TestConfig::execProgramMissingFile()
{
    TestEnv env;
    QVERIFY(!ExecProgram(env.path(QStringLiteral("OrvaneMain"))));
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.lastText(), QStringLiteral("起動できませんでした 2"));
    QCOMPARE(env.messages.shown.first().caption, QStringLiteral("Orvane"));
}

void TestConfig::execProgramStartsProgram()
{
    TestEnv env;
    const QString script = env.path(QStringLiteral("started.sh"));
    const QString marker = env.path(QStringLiteral("marker"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(ExecProgram(script));
    QTRY_VERIFY(QFile::exists(marker));
    QVERIFY(env.messages.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
