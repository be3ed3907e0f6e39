// The files beside a database file (its in-use mark and its patient holds)
// as several users and several paths to the same file meet them.
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/DatabaseLock.h"
#include "core/PatientHold.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

const QString kHint = QStringLiteral("フォルダとこのファイルの権限（読み書き）を確かめてください．");

} // namespace

class TestSideFiles : public QObject {
    Q_OBJECT
private slots:
    void sideFilesTakeTheDatabaseMode_data();
    void sideFilesTakeTheDatabaseMode();
    void sideFileThatCannotBeOpenedIsSaidAndTriedAgain();
    void linkedDatabaseMeetsTheSameSideFiles_data();
    void linkedDatabaseMeetsTheSameSideFiles();
};

void TestSideFiles::sideFilesTakeTheDatabaseMode_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("mask");
    QTest::newRow("shared with the group, private umask") << 0664 << 077;
    QTest::newRow("open to all, usual umask") << 0666 << 022;
    QTest::newRow("private file, usual umask") << 0600 << 022;
}

void TestSideFiles::sideFilesTakeTheDatabaseMode()
{
    QFETCH(int, fileMode);
    QFETCH(int, mask);
    TestEnv env;
    env.copyShippedDatabases();
    const QString file = env.path(QStringLiteral("IryoData.Mdb"));
    const QString lock = DatabaseLock::lockFilePath(file);
    const QString edit = TPatientHold::holdFilePath(file);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
    const mode_t before = ::umask(mode_t(mask));
    const auto restoreMask = qScopeGuard([before] { ::umask(before); });

    auto useFile = [&] {
        QVERIFY(TDM1::OpenDatabase(QStringLiteral("side"), file, TDM1::IryoTables()).ok());
        const TPatientHold hold = TPatientHold::take(QSqlDatabase::database(QStringLiteral("side"), false), 7);
        QVERIFY(hold.held());
    };
    useFile();
    TDM1::CloseDatabase(QStringLiteral("side"));
    QCOMPARE(modeOf(lock), fileMode);
    QCOMPARE(modeOf(edit), fileMode);

    // Side files this user made before, under its own umask, are put right
    // at their next use.
    QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0400), 0);
    QCOMPARE(::chmod(QFile::encodeName(edit).constData(), 0600), 0);
    useFile();
    TDM1::CloseDatabase(QStringLiteral("side"));
    QCOMPARE(modeOf(lock), fileMode);
    QCOMPARE(modeOf(edit), fileMode);
}

void TestSideFiles::sideFileThatCannotBeOpenedIsSaidAndTriedAgain()
{
    TestEnv env;
    env.copyShippedDatabases();
    const QString file = env.path(QStringLiteral("IryoData.Mdb"));
    const QString lock = DatabaseLock::lockFilePath(file);
    const QString edit = TPatientHold::holdFilePath(file);

    // Where the in-use mark belongs stands a link that leads only to itself.
    QVERIFY(QFile::link(lock, lock));
    TDM1 dm;
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.lastText(),
             QStringLiteral("Orvaneデータの作業用のファイルを開けませんでした．．．プログラムを終了します。\n")
                 + QDir::toNativeSeparators(lock) + QLatin1Char('\n') + kHint);
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    // Put right, the program starts.
    QVERIFY(QFile::remove(lock));
    env.messages.clear();
    QVERIFY(dm.DM1Create());
    QVERIFY(env.messages.shown.isEmpty());

    // A folder where the hold file belongs: the patient is not held, and
    // the message says why.
    QVERIFY(QDir().mkdir(edit));
    {
        const QSqlDatabase db = TDM1::DBIryo();
        TPatientHold refused = TPatientHold::take(db, 5);
        QVERIFY(!refused.held());
        QCOMPARE(refused.refusalMessage(), QStringLiteral("作業用のファイルを開けませんでした．\n") + QDir::toNativeSeparators(edit)
                                               + QLatin1Char('\n') + kHint
                                               + QStringLiteral("\nそれまでこの患者は読み取り専用で表示します．"));
        QVERIFY(!TPatientHold::take(db, 6).held());
        // Once the place is free, the next hold of the same connection makes it.
        QVERIFY(QDir().rmdir(edit));
        TPatientHold held = TPatientHold::take(db, 5);
        QVERIFY(held.held());
        QVERIFY(QFileInfo(edit).isFile());
        // Another program is refused the patient for the usual reason.
        QVERIFY(TDM1::OpenDatabase(QStringLiteral("other"), file, TDM1::IryoTables()).ok());
        const TPatientHold elsewhere = TPatientHold::take(QSqlDatabase::database(QStringLiteral("other"), false), 5);
        QVERIFY(!elsewhere.held());
        QCOMPARE(elsewhere.refusalMessage(), PatientHeldElsewhereMessage());
        TDM1::CloseDatabase(QStringLiteral("other"));
    }
    dm.Close();
}

void TestSideFiles::linkedDatabaseMeetsTheSameSideFiles_data()
{
    QTest::addColumn<bool>("folderLink");
    QTest::newRow("link to the file") << false;
    QTest::newRow("link to its folder") << true;
}

void TestSideFiles::linkedDatabaseMeetsTheSameSideFiles()
{
    QFETCH(bool, folderLink);
    TestEnv env;
    env.copyShippedDatabases();
    const QString real = env.path(QStringLiteral("IryoData.Mdb"));
    QString linked;
    if (folderLink) {
        QVERIFY(QFile::link(QDir(env.dir()).absolutePath(), env.path(QStringLiteral("linked"))));
        linked = env.path(QStringLiteral("linked/IryoData.Mdb"));
    } else {
        QVERIFY(QDir().mkdir(env.path(QStringLiteral("other"))));
        linked = env.path(QStringLiteral("other/IryoData.Mdb"));
        QVERIFY(QFile::link(real, linked));
    }
    QCOMPARE(DatabaseLock::lockFilePath(linked), DatabaseLock::lockFilePath(real));
    QCOMPARE(TPatientHold::holdFilePath(linked), TPatientHold::holdFilePath(real));

    // A program on the link marks the file itself in use.
    QVERIFY(TDM1::OpenDatabase(QStringLiteral("viaLink"), linked, TDM1::IryoTables()).ok());
    QVERIFY(DatabaseLock::inUse(real));
    QVERIFY(!DatabaseLock::Hold::exclusive(real).held());
    // Its patient is held against a program on the real path.
    const TPatientHold viaLink = TPatientHold::take(QSqlDatabase::database(QStringLiteral("viaLink"), false), 9);
    QVERIFY(viaLink.held());
    QVERIFY(TDM1::OpenDatabase(QStringLiteral("viaReal"), real, TDM1::IryoTables()).ok());
    const TPatientHold viaReal = TPatientHold::take(QSqlDatabase::database(QStringLiteral("viaReal"), false), 9);
    QVERIFY(!viaReal.held());
    QCOMPARE(viaReal.refusalMessage(), PatientHeldElsewhereMessage());
    TDM1::CloseDatabase(QStringLiteral("viaReal"));
    TDM1::CloseDatabase(QStringLiteral("viaLink"));
    QVERIFY(!DatabaseLock::inUse(linked));
    if (!folderLink)
        QCOMPARE(QDir(env.path(QStringLiteral("other"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("IryoData.Mdb")});
}

QTEST_GUILESS_MAIN(TestSideFiles)
#include "tst_sidefiles.moc"
