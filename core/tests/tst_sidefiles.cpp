// The files beside a database file (its in-use mark and its patient holds)
// as several users and several paths to the same file meet them.
#include "testsupport/PlantedFiles.h"
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/DatabaseLock.h"
#include "core/Messages.h"
#include "core/PatientHold.h"
#include "core/SafeOpen.h"
#include "core/StartCheckNote.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

const QString kNotPlainHint =
    QStringLiteral("この名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．取り除いてください．");

} // namespace

class TestSideFiles : public QObject {
    Q_OBJECT
private slots:
    void sideFilesTakeTheDatabaseMode_data();
    void sideFilesTakeTheDatabaseMode();
    void openingNeverFollowsALinkNorWaits_data();
    void openingNeverFollowsALinkNorWaits();
    void sideFilePlantedIsRefusedAndItsTargetUntouched_data();
    void sideFilePlantedIsRefusedAndItsTargetUntouched();
    void workingFilePlantedRefusesTheStart_data();
    void workingFilePlantedRefusesTheStart();
    void sideFileThatCannotBeOpenedIsSaidAndTriedAgain();
    void linkedDatabaseMeetsTheSameSideFiles_data();
    void linkedDatabaseMeetsTheSameSideFiles();
    void pipeUnderTheDataFilesNameIsNoFile_data();
    void pipeUnderTheDataFilesNameIsNoFile();
    void anotherComputerOnlyWhenTheListOfLocksShowsIt_data();
    void anotherComputerOnlyWhenTheListOfLocksShowsIt();
};

void TestSideFiles::anotherComputerOnlyWhenTheListOfLocksShowsIt_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("another");
    // The list below shows no lock of this computer's programs.
    QTest::newRow("held on, not listed: another computer") << "stays" << true;
    QTest::newRow("ended before the list was read") << "ends at the first read" << false;
    QTest::newRow("one ended, another of here started") << "another starts" << false;
}

// "Another computer" is said only when the file stays in use while the
// system's list of locks shows no program of this computer holding it: a
// program of this computer that ends at that instant is not another
// computer, nor one that starts as the other ends.
void TestSideFiles::anotherComputerOnlyWhenTheListOfLocksShowsIt()
{
    QFETCH(QString, holder);
    QFETCH(bool, another);
    TestEnv env;
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString file = env.path(QStringLiteral("IryoData.Mdb"));
    QVERIFY(put(file, "data"));
    DatabaseLock::Hold held = DatabaseLock::Hold::shared(file);
    DatabaseLock::Hold next;
    QVERIFY(held.held());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(DatabaseLock::lockFilePath(file)).constData(), &st), 0);
    const QString table = env.path(QStringLiteral("locks"));
    QVERIFY(put(table, "1: POSIX  ADVISORY  WRITE 4242 fe:00:" + QByteArray::number(qulonglong(st.st_ino)) + " 0 EOF\n"));
    DatabaseLock::Testing::setLocksTable(table);
    bool first = true;
    DatabaseLock::Testing::setBeforeLocksRead([&] {
        if (!first || holder == QLatin1String("stays"))
            return;
        first = false;
        held.release();
        if (holder == QLatin1String("another starts")) {
            next = DatabaseLock::Hold::shared(file);
            // Listed from the next read on, as the system lists it.
            put(table, "1: FLOCK  ADVISORY  READ 4243 fe:00:" + QByteArray::number(qulonglong(st.st_ino)) + " 0 EOF\n");
        }
    });
    const auto systemTable = qScopeGuard([] {
        DatabaseLock::Testing::setLocksTable({});
        DatabaseLock::Testing::setBeforeLocksRead({});
    });
    QCOMPARE(DatabaseLock::heldByAnotherComputer(file), another);
}

void TestSideFiles::pipeUnderTheDataFilesNameIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to a pipe") << "link to a pipe";
    QTest::newRow("link to the endless zero device") << "zero";
}

// Something other than a file under the data file's own name is said to be
// no file, with what to do, never taken for missing data; nothing waits on
// it and nothing is made beside it.
void TestSideFiles::pipeUnderTheDataFilesNameIsNoFile()
{
    QFETCH(QString, kind);
    const NoHang noHang(20);
    TestEnv env;
    env.copyShippedDatabases();
    const QString file = env.path(QStringLiteral("IryoData.Mdb"));
    QVERIFY(QFile::remove(file));
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
    } else if (kind == QLatin1String("link to a pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(env.path(QStringLiteral("elsewhere"))).constData(), 0666), 0);
        QVERIFY(QFile::link(env.path(QStringLiteral("elsewhere")), file));
    } else {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    }
    const QStringList before = QDir(env.dir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    const TDM1::OpenResult checked = TDM1::CheckDatabase(file, TDM1::IryoTables(), true);
    QCOMPARE(int(checked.fault), int(TDM1::OpenFault::NotAFile));
    TDM1 dm;
    env.messages.clear();
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.first().icon, Messages::Icon::Error);
    QCOMPARE(env.messages.lastText(), QStringLiteral("Orvaneデータはファイルではありません．．．プログラムを終了します。\n")
                                          + QDir::toNativeSeparators(file) + QLatin1Char('\n') + kNotPlainHint);
    QCOMPARE(QDir(env.dir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}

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

    // Side files already there keep the mode they have: the programs give
    // a mode only to a file they have just made (one already there may be
    // another user's, or reached by a name another user made).
    QCOMPARE(::chmod(QFile::encodeName(lock).constData(), 0400), 0);
    QCOMPARE(::chmod(QFile::encodeName(edit).constData(), 0600), 0);
    useFile();
    TDM1::CloseDatabase(QStringLiteral("side"));
    QCOMPARE(modeOf(lock), 0400);
    QCOMPARE(modeOf(edit), 0600);
}

void TestSideFiles::openingNeverFollowsALinkNorWaits_data()
{
    QTest::addColumn<QString>("kind");         // what stands under the name: nothing, a file, or a planted thing
    QTest::addColumn<int>("create");
    QTest::addColumn<int>("error");            // 0: opened
    QTest::addColumn<bool>("created");
    const int never = int(SafeOpen::Create::Never), ifMissing = int(SafeOpen::Create::IfMissing),
              fresh = int(SafeOpen::Create::New);
    QTest::newRow("nothing, must be there") << "nothing" << never << ENOENT << false;
    QTest::newRow("nothing, made") << "nothing" << ifMissing << 0 << true;
    QTest::newRow("nothing, made new") << "nothing" << fresh << 0 << true;
    QTest::newRow("file, opened") << "file" << never << 0 << false;
    QTest::newRow("file, opened or made") << "file" << ifMissing << 0 << false;
    QTest::newRow("file, not made over") << "file" << fresh << EEXIST << false;
    for (const char *kind : {"link", "dangling link", "pipe", "folder"}) {
        const int refused = QByteArray(kind).contains("link") ? ELOOP : ENXIO;
        const auto row = [kind](const char *how) { return QByteArray(kind) + how; };
        QTest::newRow(row(", must be there").constData()) << kind << never << refused << false;
        QTest::newRow(row(", opened or made").constData()) << kind << ifMissing << refused << false;
        QTest::newRow(row(", made new").constData()) << kind << fresh << EEXIST << false;
    }
}

// The one way the programs open a file in a folder that others may write:
// with each kind of thing under the name and each way of making it, for
// reading and for writing. A file made gets exactly the mode asked, under
// any umask; one already there keeps its own.
void TestSideFiles::openingNeverFollowsALinkNorWaits()
{
    QFETCH(QString, kind);
    QFETCH(int, create);
    QFETCH(int, error);
    QFETCH(bool, created);
    const NoHang noHang;
    const mode_t before = ::umask(077);
    const auto restoreMask = qScopeGuard([before] { ::umask(before); });
    for (const int access : {O_RDONLY, O_WRONLY, O_RDWR | O_TRUNC}) {
        TestEnv env;
        const QString path = env.path(QStringLiteral("IryoData.Mdb-lock"));
        Planted planted{kind, {}, {}};
        if (kind == QLatin1String("file")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        } else if (kind != QLatin1String("nothing")) {
            QVERIFY(planted.plant(path));
        }
        const SafeOpen::File f = SafeOpen::open(path, access, SafeOpen::Create(create), 0664, true);
        const auto closeIt = qScopeGuard([&f] {
            if (f.fd >= 0)
                ::close(f.fd);
        });
        QCOMPARE(f.error, error);
        QCOMPARE(f.ok(), error == 0);
        QCOMPARE(f.created, created);
        if (f.ok()) {
            QCOMPARE(::fcntl(f.fd, F_GETFL) & O_NONBLOCK, 0);
            QCOMPARE(modeOf(path), created ? 0664 : 0640);
            QCOMPARE(contentOf(path), QByteArray(created || (access & O_TRUNC) ? "" : "kept"));
        } else if (kind == QLatin1String("file")) {
            QCOMPARE(contentOf(path), QByteArray("kept"));
        } else if (kind != QLatin1String("nothing")) {
            QVERIFY(planted.untouched());
            QVERIFY(SafeOpen::notPlainFile(path));
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }
}

void TestSideFiles::sideFilePlantedIsRefusedAndItsTargetUntouched_data()
{
    addPlantedRows({QStringLiteral("-lock"), QStringLiteral("-edit")});
}

// Another clerk of the folder puts a link or a pipe where the in-use mark
// or the hold file belongs, with the data file open to all: the program
// refuses it in its own words, changes nothing it leads to and never
// waits on it.
void TestSideFiles::sideFilePlantedIsRefusedAndItsTargetUntouched()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const NoHang noHang;
    TestEnv env;
    env.copyShippedDatabases();
    const QString file = env.path(QStringLiteral("IryoData.Mdb"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    const QString side = file + name;
    Planted planted{kind, {}, {}};
    QVERIFY(planted.plant(side));

    TDM1 dm;
    if (name == QLatin1String("-lock")) {
        // Refused already by the general menu's check before a start.
        const TDM1::OpenResult checked = TDM1::CheckDatabase(file, TDM1::IryoTables(), true);
        QCOMPARE(int(checked.fault), int(TDM1::OpenFault::WorkingFileDenied));
        QCOMPARE(checked.detail, side);
        QVERIFY(!DatabaseLock::inUse(file));
        QVERIFY(!DatabaseLock::heldAlone(file));
        QVERIFY(DatabaseLock::Hold::exclusive(file).fileDenied());
        QVERIFY(!dm.DM1Create());
        QCOMPARE(env.messages.lastText(),
                 QStringLiteral("Orvaneデータの作業用のファイルを開けませんでした．．．プログラムを終了します。\n")
                     + QDir::toNativeSeparators(side) + QLatin1Char('\n') + kNotPlainHint);
    } else {
        QVERIFY(dm.DM1Create());
        const TPatientHold hold = TPatientHold::take(TDM1::DBIryo(), 5);
        QVERIFY(!hold.held());
        QCOMPARE(hold.refusalMessage(), QStringLiteral("作業用のファイルを開けませんでした．\n") + QDir::toNativeSeparators(side)
                                            + QLatin1Char('\n') + kNotPlainHint
                                            + QStringLiteral("\nそれまでこの患者は読み取り専用で表示します．"));
        dm.Close();
    }
    QVERIFY(planted.untouched());
    QCOMPARE(modeOf(file), 0666);
}

void TestSideFiles::workingFilePlantedRefusesTheStart_data()
{
    addPlantedRows({QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")});
}

// SQLite's own working files: something other than a plain file under
// their names is refused before SQLite or the check reads there, by the
// general menu's check before a start (which leaves no note) and by the
// program's start, and nothing it leads to is changed.
void TestSideFiles::workingFilePlantedRefusesTheStart()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const NoHang noHang;
    TestEnv env;
    env.copyShippedDatabases();
    const QString file = env.path(QStringLiteral("IryoData.Mdb"));
    const QString side = file + name;
    Planted planted{kind, {}, {}};
    QVERIFY(planted.plant(side));

    const TDM1::OpenResult checked = TDM1::CheckDatabase(file, TDM1::IryoTables(), true);
    QCOMPARE(int(checked.fault), int(TDM1::OpenFault::WorkingFileDenied));
    QCOMPARE(checked.detail, side);
    QVERIFY(!QFileInfo::exists(StartCheckNote::notePath(file)));
    TDM1 dm;
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.lastText(),
             QStringLiteral("Orvaneデータの作業用のファイルを開けませんでした．．．プログラムを終了します。\n")
                 + QDir::toNativeSeparators(side) + QLatin1Char('\n') + kNotPlainHint);
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    QVERIFY(planted.untouched());
    QVERIFY(!QFileInfo::exists(DatabaseLock::lockFilePath(file)));

    // Taken away, the same folder starts.
    QVERIFY(kind == QLatin1String("folder") ? QDir().rmdir(side) : QFile::remove(side));
    env.messages.clear();
    QVERIFY(dm.DM1Create());
    QVERIFY(env.messages.shown.isEmpty());
    dm.Close();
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
                 + QDir::toNativeSeparators(lock) + QLatin1Char('\n') + kNotPlainHint);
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
                                               + QLatin1Char('\n') + kNotPlainHint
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
    QTest::newRow("link to the file (refused)") << false;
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
    if (!folderLink) {
        // A link under the data file's own name may lead to another's
        // file: it is refused, naming it, and nothing is made beside either.
        const TDM1::OpenResult r = TDM1::OpenDatabase(QStringLiteral("viaLink"), linked, TDM1::IryoTables());
        QCOMPARE(int(r.fault), int(TDM1::OpenFault::NotAFile));
        QCOMPARE(r.detail, linked);
        QVERIFY(!DatabaseLock::inUse(real));
        QCOMPARE(QDir(env.path(QStringLiteral("other"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("IryoData.Mdb")});
        QVERIFY(!QFileInfo::exists(DatabaseLock::lockFilePath(real)));
        return;
    }

    // A program on a link to the folder marks the file itself in use.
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
}

QTEST_GUILESS_MAIN(TestSideFiles)
#include "tst_sidefiles.moc"
