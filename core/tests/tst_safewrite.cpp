// Files written by a name in a folder other users may write: the settings
// files and any file the programs replace whole.
#include "testsupport/PlantedFiles.h"
#include "testsupport/TestSupport.h"

#include "core/IniFile.h"
#include "core/SafeWrite.h"
#include "core/UnitShare.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

const QString kNotPlainHint =
    QStringLiteral("この名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．取り除いてください．");

const QString kSection = QStringLiteral("MDBSetting");

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return SafeWrite::writeFile(path, bytes);
}

// The temporary files left in a folder.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*orvane-tmp*")}, QDir::Files | QDir::Hidden | QDir::System);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A group the file's owner is not given by default: the test runs as a
// user that may give it (root), or in a group of its own.
gid_t otherGroup()
{
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    return ::geteuid() == 0 ? gid_t(4242) : ::getegid();
}

// The three ways the programs write a file by a name, each on the file
// named: the settings of IRYO.INI, the machine's settings (ORVANE.ini), a
// file written whole (CSV, PDF, backups).
bool writeBy(const QString &way, const QString &path, QString *why = nullptr)
{
    if (way == QLatin1String("IRYO.INI"))
        return IniFile(path).writeString(kSection, QStringLiteral("IryoPath"), QStringLiteral("/data/医療"), why);
    if (way == QLatin1String("ORVANE.ini"))
        return RegWriteString(QStringLiteral("PdfFolder"), QStringLiteral("/data/pdf"));
    SafeWrite::Failure failure;
    const bool ok = SafeWrite::writeFile(path, "whole\n", {}, &failure);
    if (why && !ok)
        *why = SafeWrite::reasonText(failure);
    return ok;
}

QString pathOf(const TestEnv &env, const QString &way)
{
    if (way == QLatin1String("IRYO.INI"))
        return IniFilePath();
    if (way == QLatin1String("ORVANE.ini"))
        return MachineSettingsPath();
    return env.path(QStringLiteral("薬剤データ.CSV"));
}

// Rows "WAY KIND" of the columns way and kind.
void addWayRows(const QStringList &ways, const QStringList &kinds)
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("kind");
    for (const QString &way : ways) {
        for (const QString &kind : kinds)
            QTest::newRow(qPrintable(way + QLatin1Char(' ') + kind)) << way << kind;
    }
}

// Files larger than bytes cannot be written by this process, as on a disk
// that is full past that size (EFBIG, the signal ignored); lifted when it
// goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit m_old {};
    sighandler_t m_signal = SIG_DFL;
};

// A settings file as a clinic's grows: many values, a few kilobytes.
QByteArray fullSettings()
{
    QByteArray bytes = "[SOFTWARE]\n";
    for (int i = 0; i < 120; ++i)
        bytes += "ORVANE\\Layout" + QByteArray::number(i) + "=sz:" + QByteArray(24, char('a' + i % 26)) + "\n";
    bytes += "ORVANE\\PdfFolder=sz:/data/pdf\n";
    return bytes;
}

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

class TestSafeWrite : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void plantedNamesAreNeverWrittenThrough_data();
    void plantedNamesAreNeverWrittenThrough();
    void replacedFileKeepsItsModeAndGroup_data();
    void replacedFileKeepsItsModeAndGroup();
    void lockedFolderTakesOnlyAPlainFileInPlace_data();
    void lockedFolderTakesOnlyAPlainFileInPlace();
    void filesystemWithoutModesStillTakesTheFile_data();
    void filesystemWithoutModesStillTakesTheFile();
    void failedStepFailsTheWrite_data();
    void failedStepFailsTheWrite();
    void fileSwappedBeforeItsRenameIsNotPutInPlace();
    void settingsReadDoesNotWaitOnAPipeFlippedIn();
    void settingsWriteThatFailsKeepsTheOldFile_data();
    void settingsWriteThatFailsKeepsTheOldFile();
    void newSettingsFileIsTheFoldersGroups_data();
    void newSettingsFileIsTheFoldersGroups();
    void longNameTakesATemporaryWithinTheLimit();
    void stoppedTemporariesGoLiveOnesStay_data();
    void stoppedTemporariesGoLiveOnesStay();
};

void TestSafeWrite::cleanup()
{
    SafeWrite::Testing::setModeHook({});
    SafeWrite::Testing::setStepHook({});
}

void TestSafeWrite::plantedNamesAreNeverWrittenThrough_data()
{
    addWayRows({QStringLiteral("IRYO.INI"), QStringLiteral("ORVANE.ini"), QStringLiteral("whole file")},
               {QStringLiteral("link"), QStringLiteral("dangling link"), QStringLiteral("pipe"), QStringLiteral("folder")});
}

// Another user of the folder puts a link (to a file of his own or to none),
// a pipe or a folder under the name: nothing waits on it and nothing it
// leads to is changed. A settings file, which the write changes, is refused
// with the words that name it; a file written whole takes its place by the
// rename (a folder there is refused).
void TestSafeWrite::plantedNamesAreNeverWrittenThrough()
{
    QFETCH(QString, way);
    QFETCH(QString, kind);
    const NoHang noHang;
    TestEnv env;
    const QString path = pathOf(env, way);
    QFile::remove(path);
    Planted planted{kind, {}, {}};
    QVERIFY(planted.plant(path));
    QString why;
    const bool ok = writeBy(way, path, &why);
    QVERIFY(planted.targetUntouched());
    QCOMPARE(leftovers(env.dir()), QStringList());
    if (way == QLatin1String("whole file") && kind != QLatin1String("folder")) {
        QVERIFY(ok);
        QVERIFY(S_ISREG(statOf(path).st_mode));
        QCOMPARE(contentOf(path), QByteArray("whole\n"));
        return;
    }
    QVERIFY(!ok);
    QVERIFY(planted.untouched());
    if (way != QLatin1String("ORVANE.ini"))
        QCOMPARE(why, kNotPlainHint + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void TestSafeWrite::replacedFileKeepsItsModeAndGroup_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("mode");
    for (const char *way : {"IRYO.INI", "ORVANE.ini", "whole file"}) {
        for (int mode : {0664, 0640, 0600, 0666})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(way)).arg(mode, 0, 8)))
                << QString::fromLatin1(way) << mode;
    }
}

// A settings file shared by a group stays writable by it after a save: the
// file put in place has the mode and the group of the file it replaced,
// whatever the umask.
void TestSafeWrite::replacedFileKeepsItsModeAndGroup()
{
    QFETCH(QString, way);
    QFETCH(int, mode);
    TestEnv env;
    const QString path = pathOf(env, way);
    QVERIFY(writeBytes(path, "[MDBSetting]\nYakuzaiPath=/data/薬剤\n"));
    const gid_t group = otherGroup();
    QCOMPARE(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    const ino_t before = statOf(path).st_ino;
    const mode_t mask = ::umask(077);
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });

    QVERIFY(writeBy(way, path));
    const struct stat after = statOf(path);
    QVERIFY(after.st_ino != before);   // a new file, renamed in
    QCOMPARE(int(after.st_mode & 0777), mode);
    QCOMPARE(after.st_gid, group);
    if (way == QLatin1String("IRYO.INI")) {
        QCOMPARE(IniFile(path).readString(kSection, QStringLiteral("IryoPath"), {}), QStringLiteral("/data/医療"));
        QCOMPARE(IniFile(path).readString(kSection, QStringLiteral("YakuzaiPath"), {}), QStringLiteral("/data/薬剤"));
    } else if (way == QLatin1String("ORVANE.ini")) {
        QCOMPARE(RegReadString(QStringLiteral("PdfFolder"), {}), QStringLiteral("/data/pdf"));
    }
    QCOMPARE(leftovers(env.dir()), QStringList());
}

void TestSafeWrite::lockedFolderTakesOnlyAPlainFileInPlace_data()
{
    addWayRows({QStringLiteral("IRYO.INI"), QStringLiteral("ORVANE.ini")},
               {QStringLiteral("plain file"), QStringLiteral("none"), QStringLiteral("link"), QStringLiteral("pipe")});
}

// Where the settings' folder cannot be written (the programs' folder of an
// installation), a settings file is written in place: only a plain file,
// opened without following a link or waiting on a pipe. A folder that
// cannot be written is simulated (tests run as a user every folder lets in).
void TestSafeWrite::lockedFolderTakesOnlyAPlainFileInPlace()
{
    QFETCH(QString, way);
    QFETCH(QString, kind);
    const NoHang noHang;
    TestEnv env;
    const QString path = pathOf(env, way);
    QFile::remove(path);
    Planted planted{kind, {}, {}};
    if (kind == QLatin1String("plain file"))
        QVERIFY(writeBytes(path, "[MDBSetting]\nYakuzaiPath=/y\n"));
    else if (kind != QLatin1String("none"))
        QVERIFY(planted.plant(path));
    const ino_t before = statOf(path).st_ino;
    const QString folder = QFileInfo(path).absolutePath();
    SafeWrite::Testing::setStepHook([&folder](SafeWrite::Step step, const QString &target) {
        return step == SafeWrite::Step::Create && QFileInfo(target).absolutePath() == folder ? EACCES : 0;
    });

    QString why;
    const bool ok = writeBy(way, path, &why);
    if (kind == QLatin1String("plain file")) {
        QVERIFY(ok);
        QCOMPARE(statOf(path).st_ino, before);
        if (way == QLatin1String("IRYO.INI"))
            QCOMPARE(contentOf(path), QByteArray("[MDBSetting]\nYakuzaiPath=/y\nIryoPath=/data/医療\n"));
        else
            QVERIFY(contentOf(path).contains("sz:/data/pdf"));
        return;
    }
    QVERIFY(!ok);
    QVERIFY(planted.targetUntouched());
    if (kind == QLatin1String("none")) {
        QVERIFY(!QFileInfo::exists(path));
        if (way == QLatin1String("IRYO.INI"))
            QCOMPARE(why, QStringLiteral("ファイルまたはそのフォルダに書き込む権限がありません．\n")
                              + QDir::toNativeSeparators(path));
        return;
    }
    QVERIFY(planted.untouched());
    if (way == QLatin1String("IRYO.INI"))
        QCOMPARE(why, kNotPlainHint + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void TestSafeWrite::filesystemWithoutModesStillTakesTheFile_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("taken");
    QTest::newRow("ENOSYS (FAT through FUSE)") << ENOSYS << true;
    QTest::newRow("EPERM (FAT, exFAT)") << EPERM << true;
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << true;
    QTest::newRow("EIO") << EIO << false;
}

// A disk that holds no modes (a FAT stick) refuses to give one: the file
// made there is taken with the mode it was made with, which is never more
// open than its model's owner bits. Any other failure fails the write.
void TestSafeWrite::filesystemWithoutModesStillTakesTheFile()
{
    QFETCH(int, error);
    QFETCH(bool, taken);
    TestEnv env;
    const QString model = env.path(QStringLiteral("model"));
    QVERIFY(writeBytes(model, "model"));
    QCOMPARE(::chmod(QFile::encodeName(model).constData(), 0664), 0);
    QCOMPARE(::chown(QFile::encodeName(model).constData(), uid_t(-1), otherGroup()), 0);
    QStringList calls;
    SafeWrite::Testing::setModeHook([&](SafeWrite::Testing::ModeCall call, const QString &) {
        calls << (call == SafeWrite::Testing::ModeCall::Chmod ? QStringLiteral("chmod") : QStringLiteral("chown"));
        return error;
    });
    const QString target = env.path(QStringLiteral("copy"));
    SafeWrite::Options options;
    options.sharing.like = model;
    SafeWrite::Failure failure;
    QCOMPARE(SafeWrite::writeFile(target, "bytes", options, &failure), taken);
    QVERIFY(calls.contains(QStringLiteral("chmod")));
    QCOMPARE(leftovers(env.dir()), QStringList());
    if (!taken) {
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(int(failure.step), int(SafeWrite::Step::Mode));
        QCOMPARE(SafeWrite::reasonText(failure),
                 QStringLiteral("ディスクの読み書きに失敗しました．\n") + QDir::toNativeSeparators(target));
        return;
    }
    QCOMPARE(contentOf(target), QByteArray("bytes"));
    QCOMPARE(int(statOf(target).st_mode & 0077), 0);
}

void TestSafeWrite::failedStepFailsTheWrite_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("file's sync") << int(SafeWrite::Step::SyncFile) << false;
    QTest::newRow("rename") << int(SafeWrite::Step::Rename) << false;
    QTest::newRow("folder's sync") << int(SafeWrite::Step::SyncFolder) << true;
}

// A disk that fails at a step: the write fails with the clinic's words.
// Before the rename the old file stays and nothing is left beside it;
// after it the new file is in place but not known to be on the disk.
void TestSafeWrite::failedStepFailsTheWrite()
{
    QFETCH(int, step);
    QFETCH(bool, inPlace);
    TestEnv env;
    const QString target = env.path(QStringLiteral("薬剤データ.CSV"));
    QVERIFY(writeBytes(target, "old"));
    SafeWrite::Testing::setStepHook([step](SafeWrite::Step s, const QString &) { return int(s) == step ? EIO : 0; });
    SafeWrite::Failure failure;
    QVERIFY(!SafeWrite::writeFile(target, "new", {}, &failure));
    QCOMPARE(int(failure.step), step);
    QCOMPARE(failure.renamed, inPlace);
    QCOMPARE(SafeWrite::reasonText(failure),
             QStringLiteral("ディスクの読み書きに失敗しました．\n") + QDir::toNativeSeparators(target));
    QCOMPARE(contentOf(target), inPlace ? QByteArray("new") : QByteArray("old"));
    QCOMPARE(leftovers(env.dir()), QStringList());
}

// Another user of the folder puts a file of his own under the temporary
// name while the new file is written: it is not put in place, and his file
// is neither moved nor removed.
void TestSafeWrite::fileSwappedBeforeItsRenameIsNotPutInPlace()
{
    TestEnv env;
    const QString target = env.path(QStringLiteral("backup.Mdb"));
    QVERIFY(writeBytes(target, "old"));
    SafeWrite::NewFile file;
    QVERIFY(file.create(target));
    QVERIFY(file.write("mine"));
    const QString made = file.path();
    QVERIFY(made.startsWith(target + QStringLiteral(".orvane-tmp-")));
    const QString other = env.path(QStringLiteral("other"));
    QVERIFY(writeBytes(other, "his"));
    QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(made).constData()), 0);
    QVERIFY(!file.stillMade());
    QVERIFY(!file.commit());
    QCOMPARE(int(file.failure().step), int(SafeWrite::Step::Check));
    QCOMPARE(SafeWrite::reasonText(file.failure()),
             QStringLiteral("書き込み中のファイルが他のものに置き換えられました．\n") + QDir::toNativeSeparators(target));
    QCOMPARE(contentOf(target), QByteArray("old"));
    QCOMPARE(contentOf(made), QByteArray("his"));
}

// Another user flips a named pipe in and out under ORVANE.ini while the
// programs read it: each read returns at once (the value, or the default
// while the pipe is there), none waits on the pipe.
void TestSafeWrite::settingsReadDoesNotWaitOnAPipeFlippedIn()
{
    const NoHang noHang(30);
    TestEnv env;
    const QString path = MachineSettingsPath();
    QVERIFY(RegWriteString(QStringLiteral("PdfFolder"), QStringLiteral("/data/pdf")));
    const QByteArray file = QFile::encodeName(env.path(QStringLiteral("file.ini")));
    const QByteArray pipe = QFile::encodeName(env.path(QStringLiteral("pipe.ini")));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::rename(name.constData(), file.constData()), 0);
    QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        while (!stop) {
            ::rename(file.constData(), name.constData());
            ::rename(name.constData(), file.constData());
            ::rename(pipe.constData(), name.constData());
            ::rename(name.constData(), pipe.constData());
        }
    });
    int read = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString value = RegReadString(QStringLiteral("PdfFolder"), QStringLiteral("default"));
        QVERIFY2(value == QLatin1String("/data/pdf") || value == QLatin1String("default"), qPrintable(value));
        read += value == QLatin1String("/data/pdf");
    }
    stop = true;
    flipper.join();
    QVERIFY(read > 0);
}

void TestSafeWrite::settingsWriteThatFailsKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("failure");
    for (const char *way : {"IRYO.INI", "ORVANE.ini"}) {
        for (const char *failure : {"temporary folder full", "temporary folder failing", "in place, disk full",
                                    "in place, disk failing"}) {
            if (QByteArray(way) == "IRYO.INI" && QByteArray(failure).startsWith("temporary"))
                continue;   // written from the bytes themselves, no copy elsewhere
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(way), QLatin1String(failure))))
                << QString::fromLatin1(way) << QString::fromLatin1(failure);
        }
    }
}

// A save that cannot be completed (the temporary folder full or failing;
// written in place, the folder being locked, on a disk that fills up or
// fails) leaves the settings file whole as it was, and says it failed.
void TestSafeWrite::settingsWriteThatFailsKeepsTheOldFile()
{
    QFETCH(QString, way);
    QFETCH(QString, failure);
    TestEnv env;
    const QString path = pathOf(env, way);
    const QByteArray old = way == QLatin1String("IRYO.INI")
                               ? "[MDBSetting]\nYakuzaiPath=/data/薬剤\n" + QByteArray(3000, ';') + "\n"
                               : fullSettings();
    QVERIFY(writeBytes(path, old));
    const QString folder = QFileInfo(path).absolutePath();
    const bool inPlace = failure.startsWith(QLatin1String("in place"));
    SafeWrite::Testing::setStepHook([&](SafeWrite::Step step, const QString &at) {
        if (inPlace && step == SafeWrite::Step::Create && QFileInfo(at).absolutePath() == folder)
            return EACCES;
        if (failure.endsWith(QLatin1String("failing")) && step == SafeWrite::Step::SyncFile)
            return (inPlace ? at == path : !at.startsWith(env.dir())) ? EIO : 0;
        return 0;
    });
    bool ok = true;
    {
        // Room for the old file, not for a larger one.
        std::unique_ptr<FileSizeLimit> full;
        if (failure.endsWith(QLatin1String("full")))
            full = std::make_unique<FileSizeLimit>(rlim_t(old.size() + 8));
        if (way == QLatin1String("IRYO.INI"))
            ok = IniFile(path).writeString(kSection, QStringLiteral("IryoPath"), QStringLiteral("/data/医療/") + QString(40, QLatin1Char('x')));
        else
            ok = RegWriteString(QStringLiteral("PrinterName"), QStringLiteral("受付のプリンタ") + QString(40, QLatin1Char('x')));
    }
    QVERIFY(!ok);
    QCOMPARE(contentOf(path), old);
    QCOMPARE(leftovers(env.dir()), QStringList());
}

void TestSafeWrite::newSettingsFileIsTheFoldersGroups_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    for (const char *way : {"IRYO.INI", "ORVANE.ini"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 shared folder").arg(QLatin1String(way)))) << QString::fromLatin1(way) << 02775 << 0664;
        QTest::newRow(qPrintable(QStringLiteral("%1 group reads").arg(QLatin1String(way)))) << QString::fromLatin1(way) << 0750 << 0640;
        QTest::newRow(qPrintable(QStringLiteral("%1 own folder").arg(QLatin1String(way)))) << QString::fromLatin1(way) << 0700 << 0600;
    }
}

// A settings file made new takes its folder's group and what the folder
// gives that group, whatever the clerk's umask: in a folder the clerks'
// group shares, the next clerk's save is not refused.
void TestSafeWrite::newSettingsFileIsTheFoldersGroups()
{
    QFETCH(QString, way);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    TestEnv env;
    const QString path = pathOf(env, way);
    QFile::remove(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const gid_t group = otherGroup();
    QCOMPARE(::chown(folder.constData(), uid_t(-1), group), 0);
    QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
    const mode_t mask = ::umask(way == QLatin1String("IRYO.INI") ? 022 : 077);
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    QVERIFY(writeBy(way, path));
    const struct stat made = statOf(path);
    QCOMPARE(int(made.st_mode & 0777), fileMode);
    QCOMPARE(made.st_gid, group);
}

// A file name as long as the file system allows (75 kanji and ".csv", 229
// bytes) is written: its temporary's name is cut to fit, and is still
// known as a temporary of this computer and process.
void TestSafeWrite::longNameTakesATemporaryWithinTheLimit()
{
    TestEnv env;
    const QString name = QString(75, QChar(0x85AC)) + QStringLiteral(".csv");   // 薬 × 75
    QCOMPARE(QFile::encodeName(name).size(), 229);
    const QString target = env.path(name);
    SafeWrite::Failure failure;
    QVERIFY2(SafeWrite::writeFile(target, "long\n", {}, &failure), qPrintable(SafeWrite::reasonText(failure)));
    QCOMPARE(contentOf(target), QByteArray("long\n"));
    QCOMPARE(leftovers(env.dir()), QStringList());
    // The longest a temporary's name can be, with SQLite's "-journal" beside it.
    const QString temporary = QFileInfo(SafeWrite::temporaryCopyName(target, QStringLiteral("0123abcd"), 4194304, 0xffffffffu)).fileName();
    QVERIFY(QFile::encodeName(temporary + QStringLiteral("-journal")).size() <= 255);
    QVERIFY(temporary.startsWith(QString(60, QChar(0x85AC))));
    const auto parsed = SafeWrite::parseTemporary(temporary + QStringLiteral("-journal"));
    QVERIFY(parsed);
    QCOMPARE(parsed->copy, temporary);
    QCOMPARE(parsed->machine, QStringLiteral("0123abcd"));
    QCOMPARE(parsed->pid, qint64(4194304));
    // A name with room keeps all of it.
    QCOMPARE(SafeWrite::temporaryCopyName(env.path(QStringLiteral("a.csv")), QStringLiteral("0123abcd"), 42, 1u),
             env.path(QStringLiteral("a.csv.orvane-tmp-0123abcd-42-00000001")));
}

void TestSafeWrite::stoppedTemporariesGoLiveOnesStay_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("settings (ORVANE.ini)") << "ORVANE.ini";
    QTest::newRow("settings (IRYO.INI)") << "IRYO.INI";
    QTest::newRow("file written whole (CSV, start note, PDF)") << "whole file";
}

// Temporaries of writes that were killed are removed by the next write in
// their folder: one of this computer whose process has ended and whose
// lock nobody holds, with SQLite's working files beside it; one of another
// computer, or a PDF job's of an earlier version, once unchanged for a day.
// A live one (its process runs, its lock held, another computer's of
// today) stays, and so does anything but a plain file.
void TestSafeWrite::stoppedTemporariesGoLiveOnesStay()
{
    QFETCH(QString, way);
    const NoHang noHang;
    TestEnv env;
    const QString path = pathOf(env, way);
    const QString folder = QFileInfo(path).absolutePath();
    const QString here = SafeWrite::thisMachine();
    const QString there = here == QLatin1String("0000beef") ? QStringLiteral("0000cafe") : QStringLiteral("0000beef");
    const qint64 ended = endedProcess();
    const auto temp = [&](const QString &machine, qint64 pid, quint32 random) {
        return SafeWrite::temporaryCopyName(QDir(folder).filePath(QStringLiteral("x.csv")), machine, pid, random);
    };
    const QDateTime twoDaysAgo = QDateTime::currentDateTimeUtc().addDays(-2);
    const auto make = [](const QString &file, const QDateTime &changed = {}) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write("left") != 4 || !f.flush())
            return false;
        return !changed.isValid() || f.setFileTime(changed, QFileDevice::FileModificationTime);
    };
    const QStringList gone{temp(here, ended, 1), temp(here, ended, 1) + QStringLiteral("-journal"),
                           temp(there, 4242, 2), QDir(folder).filePath(QStringLiteral("請求書-20240603-101507.pdf.part"))};
    const QString held = temp(here, ended, 3);
    const QStringList stay{temp(here, ::getpid(), 4), held, temp(there, 4243, 5),
                           QDir(folder).filePath(QStringLiteral("領収書-20240603-101507.pdf.part"))};
    for (const QString &file : gone)
        QVERIFY(make(file, file.contains(there) || file.endsWith(QLatin1String(".part")) ? twoDaysAgo : QDateTime()));
    for (const QString &file : stay)
        QVERIFY(make(file));
    const int lock = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(lock >= 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    QCOMPARE(::flock(lock, LOCK_EX), 0);
    const QString pipe = temp(here, ended, 6);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);

    // As a program just started: its first write in a folder looks there.
    SafeWrite::Testing::lookForStoppedAgain();
    QVERIFY(writeBy(way, path));
    for (const QString &file : gone)
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
    for (const QString &file : stay)
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QVERIFY(S_ISFIFO(statOf(pipe).st_mode));
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
