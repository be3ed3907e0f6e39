/*
 * Tests the maintenance functions behind the general menu (backUp, restore, compact, checkFile,
 * checkRestoreSource, liveState) and the DatabaseLock in-use mark by calling them on databases in
 * a TestEnv folder and comparing the live file's bytes, the rows read back, the messages and the
 * files in the folder before and after. The same program started as a Child helper holds a file,
 * keeps rows in its log, or is killed in the middle of a step; main sends it to childMain when
 * started that way. Hooks of Maintenance::Testing, SafeWrite::Testing and DatabaseLock::Testing
 * swap files or fail steps at set moments, and FailingDisk makes SQLite's file access fail for
 * chosen names while it lives. Each test clears its hook with a qScopeGuard, so the next test runs
 * without it.
 */
#include "maintenance_support.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/DatabaseLock.h"
#include "core/FileSchema.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"
#include "core/UnitShare.h"
#include "launcher/GeneralMenu.h"
#include "launcher/Maintenance.h"
#include "core/StartCheckNote.h"
#include "testsupport/PlantedFiles.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>

#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace LauncherTest;
using Maintenance::Kind;

// One slot per test; each X_data slot adds the rows its X slot then runs over, once per row.
class tst_Maintenance : public QObject {
    Q_OBJECT

private slots:
    void mainProgramMarksFilesInUse();
    void refusedFileGetsNoMark();
    void checkFile_data();
    void checkFile();
    void compactionRefusedWhileInUseAndShrinksOtherwise();
    void backupHoldsRowsOnlyInTheLog();
    void backupRefusesLiveTargets();
    void backupFailureKeepsOldBackup();
    void backupFailureSaysWhyNamingTheDestination_data();
    void backupFailureSaysWhyNamingTheDestination();
    void stoppedCopiesOfEndedProcessesAreRemoved_data();
    void stoppedCopiesOfEndedProcessesAreRemoved();
    void plantedNamesNeitherFollowedNorWaitedOn_data();
    void plantedNamesNeitherFollowedNorWaitedOn();
    void killedCompactionsCopyGoesAtTheNextStart();
    void compactionOnAFullDiskLeavesTheFileAsItWas_data();
    void compactionOnAFullDiskLeavesTheFileAsItWas();
    void compactionWorkFolderIsNeverTheDataFolder_data();
    void compactionWorkFolderIsNeverTheDataFolder();
    void restoreRefusesBadSources_data();
    void restoreRefusesBadSources();
    void restoreReplacesContentAndKeepsSafetyCopy();
    void twoRestoresInARowKeepBothSafetyCopies();
    void backupHoldingATriggerIsRefused();
    void refusedRestoreLeavesNothingBesideItsSource_data();
    void refusedRestoreLeavesNothingBesideItsSource();
    void restoreWhateverTheLiveFile_data();
    void restoreWhateverTheLiveFile();
    void restoreThatCannotWriteLeavesLiveFile();
    void killDuringBackupLeavesLiveFileSound();
    void killDuringRestoreLeavesOldOrRestoredFile_data();
    void killDuringRestoreLeavesOldOrRestoredFile();
    void restoreRefusesSchemasNotOurs_data();
    void restoreRefusesSchemasNotOurs();
    void restoreTakesOurOwnSchemas_data();
    void restoreTakesOurOwnSchemas();
    void restorePutsInPlaceTheCopyItChecked();
    void copiesKeepTheLiveFileSharing_data();
    void copiesKeepTheLiveFileSharing();
    void plantedBesideTheFilesIsRefusedWithoutWaiting_data();
    void plantedBesideTheFilesIsRefusedWithoutWaiting();
    void restoreSourceSwappedForAPipeIsNotWaitedOn();
    void backupRefusesTheWorkFolder_data();
    void backupRefusesTheWorkFolder();
    void fileHeldFromAnotherComputerIsSaidSo();
    void restoreRefusesACopySwappedBeforeItIsPutInPlace_data();
    void restoreRefusesACopySwappedBeforeItIsPutInPlace();
    void backupOntoADiskWithoutModes_data();
    void backupOntoADiskWithoutModes();
    void failedFolderSyncFailsTheWork_data();
    void failedFolderSyncFailsTheWork();
    void plantedBackupDestinationIsReplacedNeverFollowed_data();
    void plantedBackupDestinationIsReplacedNeverFollowed();
    void copySwappedForALinkIsNeverWrittenThrough_data();
    void copySwappedForALinkIsNeverWrittenThrough();
    void workFolderLinkedElsewhereIsRefused_data();
    void workFolderLinkedElsewhereIsRefused();
    void restoreFailingAfterItsRenameSaysTheDataWasReplaced_data();
    void restoreFailingAfterItsRenameSaysTheDataWasReplaced();
    void walBackupWhoseLogCannotBeUsedIsSaidSo();
    void restoredValuesAreTakenOnlyWithinTheirBounds_data();
    void restoredValuesAreTakenOnlyWithinTheirBounds();
};

namespace {

// Files of the folder whose names were not in before.
QStringList filesAdded(const QString &folder, const QStringList &before)
{
    // Compares names only: a file rewritten under a name already there is not reported as added.
    QStringList now = QDir(folder).entryList(QDir::Files);
    for (const QString &name : before)
        now.removeAll(name);
    return now;
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    // Running `true` to its end gives the pid of a process that no longer runs; 0 when it could
    // not be started, which callers check.
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted(60000))
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(60000);
    return pid;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // WriteOnly truncates an existing file, so the file ends up holding exactly content; true only
    // when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace

void tst_Maintenance::mainProgramMarksFilesInUse()
{
    TestSupport::TestEnv env;
    const QString iryo = env.path(QStringLiteral("IryoData.Mdb"));
    const QString yakuzai = env.path(QStringLiteral("YakuzaiData.Mdb"));
    // openDatabases opens both files as the main program does; the in-use mark lasts as long as
    // those connections.
    QVERIFY(env.openDatabases());
    QVERIFY(DatabaseLock::inUse(iryo));
    QVERIFY(DatabaseLock::inUse(yakuzai));
    env.closeDatabases();
    QVERIFY(!DatabaseLock::inUse(iryo));
    QVERIFY(!DatabaseLock::inUse(yakuzai));

    // While the general menu has the file to itself, the main program does not open it.
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(iryo);
    QVERIFY(alone.held());
    const TDM1::OpenResult r = TDM1::OpenDatabase(QStringLiteral("probe"), iryo, TDM1::IryoTables());
    QCOMPARE(int(r.fault), int(TDM1::OpenFault::InUse));
    alone.release();
    // Once released, the open succeeds and puts its own in-use mark on the file.
    QVERIFY(TDM1::OpenDatabase(QStringLiteral("probe"), iryo, TDM1::IryoTables()).ok());
    QVERIFY(DatabaseLock::inUse(iryo));
    // Drops the connection name so later opens can use it again.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
}

void tst_Maintenance::refusedFileGetsNoMark()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString text = env.path(QStringLiteral("text.Mdb"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a database at all\n");
    f.close();
    const QString yakuzai = env.path(QStringLiteral("YakuzaiData.Mdb"));
    // A text file and the drug database, both refused when opened as the medical database.
    for (const QString &file : {text, yakuzai}) {
        // A text file, and a database of the other kind.
        QVERIFY(!TDM1::OpenDatabase(QStringLiteral("probe"), file, TDM1::IryoTables()).ok());
        // A refused open leaves no lock file beside the file.
        QVERIFY2(!QFileInfo::exists(DatabaseLock::lockFilePath(file)), qPrintable(file));
    }
    // A file that does not exist is not in use.
    QVERIFY(!DatabaseLock::inUse(env.path(QStringLiteral("missing.Mdb"))));
}

void tst_Maintenance::checkFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    using S = Maintenance::FileCheck::State;
    // Each row: how the file under check/ is made, the kind asked for, and the State expected,
    // Good, Missing or Unusable.
    QTest::newRow("good medical file") << "iryo" << int(Kind::Iryo) << int(S::Good);
    QTest::newRow("good drug file") << "yakuzai" << int(Kind::Yakuzai) << int(S::Good);
    QTest::newRow("missing") << "none" << int(Kind::Iryo) << int(S::Missing);
    // A folder under the file's name counts as missing, not as unusable.
    QTest::newRow("folder of that name") << "folder" << int(Kind::Iryo) << int(S::Missing);
    QTest::newRow("text file") << "text" << int(Kind::Iryo) << int(S::Unusable);
    QTest::newRow("drug file as medical file") << "swapped" << int(Kind::Iryo) << int(S::Unusable);
    // What the main program refuses is refused before it is started.
    QTest::newRow("damaged pages inside") << "damaged" << int(Kind::Iryo) << int(S::Unusable);
    // A file that may only be read is refused.
    QTest::newRow("read-only file") << "readonly" << int(Kind::Iryo) << int(S::Unusable);
    // Held exclusively through DatabaseLock, the way the menu's own maintenance holds a file.
    QTest::newRow("held by maintenance") << "held" << int(Kind::Iryo) << int(S::Unusable);
    // Another's file behind a link under the data file's own name.
    QTest::newRow("link to a good file") << "link" << int(Kind::Iryo) << int(S::Unusable);
}

void tst_Maintenance::checkFile()
{
    QFETCH(QString, setup);
    QFETCH(int, kind);
    QFETCH(int, state);
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    // The file sits in a check/ subfolder of its own, so listing that folder before and after
    // shows anything the check makes.
    const QString file = env.path(QStringLiteral("check/")) + Maintenance::fileName(Kind(kind));
    QDir().mkpath(env.path(QStringLiteral("check")));
    // Declared here so that, in the held row, the exclusive hold lasts through the check.
    DatabaseLock::Hold alone;
    // Rows that start from a copy of the shipped file of the kind asked for.
    if (setup == QLatin1String("iryo") || setup == QLatin1String("yakuzai") || setup == QLatin1String("readonly")
        || setup == QLatin1String("held") || setup == QLatin1String("damaged"))
        QVERIFY(QFile::copy(env.path(Maintenance::fileName(Kind(kind))), file));
    if (setup == QLatin1String("damaged")) {
        // Pages of patients, one of them overwritten in the middle of the
        // file: its head and size stay right.
        QVERIFY(addPatients(file, 1, 400, 200));
        // TRUNCATE checkpoints the log into the main file and empties it, so the bytes overwritten
        // below are real pages of the file.
        QVERIFY(sql(file, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(18);
        // Bytes 16 and 17 of an SQLite header hold the page size, big-endian: 0x10 0x00 gives
        // 4096.
        const qint64 page = (quint8(head.at(16)) << 8) | quint8(head.at(17));
        QVERIFY(f.size() > 8 * page);
        // Seeks to the start of the middle page: a 400-page file of 4096-byte pages gives page 200
        // at offset 819200, where 64 bytes of 0xff go.
        f.seek((f.size() / page / 2) * page);
        f.write(QByteArray(64, '\xff'));
    }
    if (setup == QLatin1String("readonly"))
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The held row takes an exclusive hold; the rows after it make the file otherwise: a copy of
    // the drug file, a folder, a symbolic link to the good shipped file, or a few bytes of text.
    if (setup == QLatin1String("held")) {
        alone = DatabaseLock::Hold::exclusive(file);
        QVERIFY(alone.held());
    }
    else if (setup == QLatin1String("swapped"))
        QVERIFY(QFile::copy(env.path(QStringLiteral("YakuzaiData.Mdb")), file));
    else if (setup == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else if (setup == QLatin1String("link"))
        QVERIFY(QFile::link(env.path(Maintenance::fileName(Kind(kind))), file));
    else if (setup == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("IryoData\n");
    }
    // Bytes and folder names taken before the check; the check must change neither.
    const QByteArray before = bytes(file);
    const QStringList filesBefore = QDir(env.path(QStringLiteral("check"))).entryList(QDir::Files);

    const Maintenance::FileCheck r = Maintenance::checkFile(file, Kind(kind));
    QCOMPARE(int(r.state), state);
    // An unusable verdict always carries a detail for the clerk.
    if (r.state == Maintenance::FileCheck::State::Unusable)
        QVERIFY(!r.detail.isEmpty());
    if (setup == QLatin1String("link")) {
        // The detail names the link's path and gives the hint for names that are not plain files.
        QVERIFY2(r.detail.contains(QDir::toNativeSeparators(file)) && r.detail.contains(SafeOpen::notPlainFileHint()),
                 qPrintable(r.detail));
        // The main program refuses it too, and nothing is made beside either file.
        const TDM1::OpenResult opened = TDM1::OpenDatabase(QStringLiteral("probe"), file, TDM1::IryoTables());
        QCOMPARE(int(opened.fault), int(TDM1::OpenFault::NotAFile));
        // Even the shipped file the link leads to gets no lock file beside it.
        QVERIFY(!QFileInfo::exists(DatabaseLock::lockFilePath(env.path(Maintenance::fileName(Kind(kind))))));
    }
    // Nothing created or changed, the journal mode included.
    if (setup != QLatin1String("folder"))
        QCOMPARE(bytes(file), before);
    // No working files are left beside it either.
    QCOMPARE(QDir(env.path(QStringLiteral("check"))).entryList(QDir::Files), filesBefore);
}

void tst_Maintenance::compactionRefusedWhileInUseAndShrinksOtherwise()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString work = env.path(QStringLiteral("Temp"));
    // 400 patients with 500-character names, then all but 10 deleted, leave many free pages for
    // compaction to give back.
    QVERIFY(addPatients(live, 1, 400, 500));
    QVERIFY(sql(live, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID > 10")));

    Child other;
    // The helper marks the file in use and keeps a connection, as the main program would.
    QVERIFY(other.start({QStringLiteral("hold"), live}));
    const QByteArray before = bytes(live);
    Maintenance::Result r = Maintenance::compact(live, Kind::Iryo, work);
    // Refused while marked in use, in the in-use wording, and the file is untouched.
    QVERIFY(!r.ok);
    QVERIFY(r.message.contains(QStringLiteral("使用中")));
    QCOMPARE(bytes(live), before);
    // The helper still reads its 10 rows after the refusal.
    QCOMPARE(other.ask("count T_患者"), QByteArray("10"));

    // The other program closes the file; its connection stays open through the compaction.
    QCOMPARE(other.ask("release"), QByteArray("released"));
    QDir().mkpath(work);
    // A leftover file under the data file's own name in the work folder; the compaction writes its
    // copy over it, as the count of 10 there shows.
    QFile stale(work + QStringLiteral("/IryoData.Mdb"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("left from an earlier run");
    stale.close();
    const qint64 sizeBefore = QFileInfo(live).size();
    r = Maintenance::compact(live, Kind::Iryo, work);
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QCOMPARE(r.message, QStringLiteral("医療データを最適化しました。"));
    // Smaller after compaction, with the same 10 rows and a sound file.
    QVERIFY(QFileInfo(live).size() < sizeBefore);
    QCOMPARE(count(live, QStringLiteral("T_患者")), 10);
    QCOMPARE(integrity(live), QStringLiteral("ok"));
    // The checked copy stays in the work folder.
    QCOMPARE(count(work + QStringLiteral("/IryoData.Mdb"), QStringLiteral("T_患者")), 10);
    // The helper's still open connection reads the compacted file and finds it sound.
    QCOMPARE(other.ask("count T_患者"), QByteArray("10"));
    QCOMPARE(other.ask("check"), QByteArray("ok"));

    // A damaged file is not compacted.
    QFile damaged(live);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    // 4096 bytes of 0xff from offset 8192 spoil the content while the file's head stays as it was.
    damaged.seek(4096 * 2);
    damaged.write(QByteArray(4096, '\xff'));
    damaged.close();
    const QByteArray broken = bytes(live);
    // A damaged file is refused and left byte for byte as it was.
    QVERIFY(!Maintenance::compact(live, Kind::Iryo, work).ok);
    QCOMPARE(bytes(live), broken);
}

void tst_Maintenance::backupHoldsRowsOnlyInTheLog()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 25));
    Child writer;
    // The helper adds table probe and keeps its connection, so the row stays only in the log.
    QVERIFY(writer.start({QStringLiteral("walrow"), live}));
    // -1: the main file alone does not yet have the probe table.
    QCOMPARE(countWithoutLog(live, QStringLiteral("probe")), -1);   // not in the main file yet

    const QString target = env.path(QStringLiteral("backup/IryoData.Mdb"));
    QDir().mkpath(env.path(QStringLiteral("backup")));
    // The last argument lists the live files a destination must never be.
    const Maintenance::Result r = Maintenance::backUp(live, target, Kind::Iryo, {live});
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QCOMPARE(r.message, QStringLiteral("医療データのバックアップが完了しました！"));
    // The backup holds the probe row, so it read the log as well as the main file.
    QCOMPARE(count(target, QStringLiteral("probe")), 1);
    QCOMPARE(count(target, QStringLiteral("T_患者")), 25);
    QCOMPARE(integrity(target), QStringLiteral("ok"));
    QStringList left = QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files);
    // Only the backup remains in its folder: no temporary copy and no log beside it.
    QCOMPARE(left, QStringList{QStringLiteral("IryoData.Mdb")});
}

void tst_Maintenance::backupRefusesLiveTargets()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString other = env.path(QStringLiteral("YakuzaiData.Mdb"));
    // Both live files are passed as those a backup may not land on.
    const QStringList liveFiles{live, other};
    QVERIFY(addPatients(live, 1, 5));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("old"))));
    const QString link = env.path(QStringLiteral("link.Mdb"));
    // A symbolic link to the live medical file; its refusal names the file it leads to.
    QVERIFY(QFile::link(live, link));
    const QString otherLink = env.path(QStringLiteral("old/drugs.Mdb"));
    QVERIFY(QFile::link(other, otherLink));
    const QString otherHardLink = env.path(QStringLiteral("hard.Mdb"));
    // ::link makes a hard link, which QFile::link cannot; a hard link is the same file under a
    // second name, and its refusal names that name.
    QVERIFY(::link(QFile::encodeName(other).constData(), QFile::encodeName(otherHardLink).constData()) == 0);
    // The drug file reached through a folder and "..", refused as the drug file.
    const QString viaParent = env.path(QStringLiteral("old/../YakuzaiData.Mdb"));
    // A copy of the medical file in another folder with an empty -wal beside it: refused under its
    // own name, and still readable afterwards.
    const QString besideLog = env.path(QStringLiteral("old/IryoData.Mdb"));
    QVERIFY(QFile::copy(live, besideLog));
    QFile wal(besideLog + QStringLiteral("-wal"));
    QVERIFY(wal.open(QIODevice::WriteOnly));
    wal.close();

    const QByteArray liveBefore = bytes(live);
    const QByteArray otherBefore = bytes(other);
    // Each target with the file its refusal names.
    const QList<std::pair<QString, QString>> targets{
        {live, live},           {link, live},           {other, other}, {otherLink, other},
        {otherHardLink, otherHardLink}, {viaParent, other}, {besideLog, besideLog},
        // the live file's log and the programs' marks beside it
        {live + QStringLiteral("-wal"), live + QStringLiteral("-wal")},
        {live + QStringLiteral("-shm"), live + QStringLiteral("-shm")},
        {live + QStringLiteral("-lock"), live + QStringLiteral("-lock")},
        {other + QStringLiteral("-edit"), other + QStringLiteral("-edit")},
    };
    // Every target is refused, and the message names the expected file in native separators.
    for (const auto &[target, named] : targets) {
        const Maintenance::Result r = Maintenance::backUp(live, target, Kind::Iryo, liveFiles);
        QVERIFY2(!r.ok, qPrintable(target));
        QVERIFY2(r.message.contains(QDir::toNativeSeparators(named)), qPrintable(r.message));
    }
    QCOMPARE(bytes(live), liveBefore);
    QCOMPARE(bytes(other), otherBefore);
    // The copy beside the log still reads its 5 patients, so the refusal did not touch it.
    QCOMPARE(count(besideLog, QStringLiteral("T_患者")), 5);

    // The other file's place stays refused while the file is not there.
    const QString moved = env.path(QStringLiteral("moved.Mdb"));
    // The drug file moved away for a moment and back: its path is refused although nothing is
    // there.
    QVERIFY(QFile::rename(other, moved));
    QVERIFY(!Maintenance::backUp(live, viaParent, Kind::Iryo, liveFiles).ok);
    QVERIFY(!QFileInfo::exists(other));
    QVERIFY(QFile::rename(moved, other));

    // A file the main program has open elsewhere is no target either.
    Child holder;
    // The helper holds the drug file; only the medical file is listed as live, so the refusal
    // comes from the in-use mark.
    QVERIFY(holder.start({QStringLiteral("hold"), other}));
    QVERIFY(!Maintenance::backUp(live, other, Kind::Iryo, {live}).ok);
    QCOMPARE(bytes(other), otherBefore);
}

void tst_Maintenance::backupFailureKeepsOldBackup()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString folder = env.path(QStringLiteral("backup"));
    const QString target = folder + QStringLiteral("/IryoData.Mdb");
    QDir().mkpath(folder);
    // The target holds a backup of 3 patients, the live file 6.
    QVERIFY(liveWithBackup(live, target, 3, 3));
    const QByteArray old = bytes(target);

    // The backup folder made read-only: owner may read and enter it.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The superuser writes into a read-only folder all the same: the new
    // file cannot be written instead.
    std::unique_ptr<FailingDisk> denied;
    if (::geteuid() == 0)
        denied = std::make_unique<FailingDisk>(FailingDisk::Fault::NoWrite, QStringLiteral(".orvane-tmp-"));
    const Maintenance::Result r = Maintenance::backUp(live, target, Kind::Iryo, {live});
    // The failing disk goes and the folder is made writable again before the checks.
    denied.reset();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("医療データのバックアップに失敗しました．"));
    // The old backup is left byte for byte and still reads 3 patients.
    QCOMPARE(bytes(target), old);
    QCOMPARE(count(target, QStringLiteral("T_患者")), 3);

    // A missing target folder fails alike.
    QVERIFY(!Maintenance::backUp(live, env.path(QStringLiteral("nowhere/IryoData.Mdb")), Kind::Iryo, {live}).ok);
}

void tst_Maintenance::restoreRefusesBadSources_data()
{
    QTest::addColumn<QString>("source");
    // Sources refused: text, the other kind of database, the live file itself, a missing file and
    // a damaged backup.
    QTest::newRow("text file") << "text";
    QTest::newRow("drug database") << "yakuzai";
    QTest::newRow("the live file") << "live";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("damaged backup") << "damaged";
}

void tst_Maintenance::restoreRefusesBadSources()
{
    QFETCH(QString, source);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 200, 200));
    QString file = env.path(QStringLiteral("source.Mdb"));
    if (source == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("患者データ\n");
    } else if (source == QLatin1String("yakuzai")) {
        file = env.path(QStringLiteral("YakuzaiData.Mdb"));
    } else if (source == QLatin1String("live")) {
        file = live;
    } else if (source == QLatin1String("damaged")) {
        QVERIFY(QFile::copy(live, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // 4096 bytes of 0x55 written 8192 bytes before the end damage the copy near its end while
        // its head stays.
        f.seek(f.size() - 8192);
        f.write(QByteArray(4096, '\x55'));
    }
    const QByteArray before = bytes(live);
    const Maintenance::Result r = Maintenance::restore(file, live, Kind::Iryo);
    QVERIFY(!r.ok);
    QVERIFY(!r.message.isEmpty());
    // The live file is unchanged and no safety copy was made, so the refusal came before any
    // copying.
    QCOMPARE(bytes(live), before);
    QCOMPARE(QDir(env.dir()).entryList({QStringLiteral("IryoData.Mdb.bak-*")}), QStringList());
}

void tst_Maintenance::restoreReplacesContentAndKeepsSafetyCopy()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString backup = env.path(QStringLiteral("backup.Mdb"));
    // The backup holds 7 patients, the live file 12.
    QVERIFY(liveWithBackup(live, backup, 7, 5));

    Child other;
    QVERIFY(other.start({QStringLiteral("hold"), live}));
    const QByteArray before = bytes(live);
    // Refused as in use while the helper holds the file.
    Maintenance::Result r = Maintenance::restore(backup, live, Kind::Iryo);
    QVERIFY(!r.ok);
    QVERIFY(r.message.contains(QStringLiteral("使用中")));
    QCOMPARE(bytes(live), before);

    // Once the other program has closed the file.
    QCOMPARE(other.ask("close"), QByteArray("closed"));
    r = Maintenance::restore(backup, live, Kind::Iryo);
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QCOMPARE(r.message, QStringLiteral("Orvaneデータのリストアが完了しました。"));
    // The live file was readable, so nothing was kept aside; the safety copy holds its 12
    // patients.
    QVERIFY(r.keptAt.isEmpty());
    QCOMPARE(count(live, QStringLiteral("T_患者")), 7);
    QCOMPARE(integrity(live), QStringLiteral("ok"));
    QCOMPARE(count(r.safetyCopy, QStringLiteral("T_患者")), 12);
    // The main program opens the restored file as before.
    QVERIFY(env.openCopiedDatabases());
}

void tst_Maintenance::restoreWhateverTheLiveFile_data()
{
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("backup");
    // "with log": a writer was killed while its last rows were only in the
    // file's log (-wal and -shm beside it). "copy fails": a readable file
    // whose copy aside cannot be written.
    const QStringList lives{QStringLiteral("readable"),          QStringLiteral("page"),
                            QStringLiteral("truncated"),         QStringLiteral("header"),
                            QStringLiteral("text"),              QStringLiteral("empty"),
                            QStringLiteral("drugs"),             QStringLiteral("missing"),
                            QStringLiteral("readable with log"), QStringLiteral("page with log"),
                            QStringLiteral("missing with log"),  QStringLiteral("copy fails")};
    const QStringList backups{QStringLiteral("good"), QStringLiteral("page size 1024"), QStringLiteral("damaged")};
    // Every live state with every backup: 12 by 3, 36 rows, named "<live> live file, <backup>
    // backup".
    for (const QString &live : lives) {
        for (const QString &backup : backups)
            QTest::newRow(qPrintable(live + QStringLiteral(" live file, ") + backup + QStringLiteral(" backup")))
                << live << backup;
    }
}

void tst_Maintenance::restoreWhateverTheLiveFile()
{
    QFETCH(QString, live);
    QFETCH(QString, backup);
    TestSupport::TestEnv env;
    const QString file = freshLive(env);
    const QString saved = env.path(QStringLiteral("usb/IryoData.Mdb"));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("usb"))));
    // The backup has 7 patients; the live file gets 200 more, 207 in all.
    QVERIFY(liveWithBackup(file, saved, 7, 200));
    if (backup == QLatin1String("page size 1024")) {
        // The page size can only change outside WAL mode, so the backup goes to DELETE mode first
        // and VACUUM rebuilds it with 1024-byte pages.
        QVERIFY(sql(saved, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA page_size=1024; VACUUM;")));
        QCOMPARE(pragmaValue(saved, QStringLiteral("page_size")), QStringLiteral("1024"));
    } else if (backup == QLatin1String("damaged")) {
        // One page overwritten: the backup no longer passes the integrity check.
        QVERIFY(spoil(saved, QStringLiteral("page")));
        QVERIFY(integrity(saved) != QLatin1String("ok"));
    }
    const bool withLog = live.endsWith(QLatin1String(" with log"));
    if (withLog) {
        // " with log" is 9 characters: "page with log" becomes "page", which the setup below then
        // applies.
        live.chop(9);
        // Killed while its row is only in the log, the helper leaves -wal and -shm beside the
        // file.
        Child writer;
        QVERIFY(writer.start({QStringLiteral("walrow"), file}));
        writer.killHard();
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-wal")));
        QVERIFY(QFileInfo::exists(file + QStringLiteral("-shm")));
        QCOMPARE(countWithoutLog(file, QStringLiteral("probe")), -1);
    }
    // The safety copy's name is fixed here, so the restore below takes it and the failing disk can
    // aim at it.
    const QString bakPath = Maintenance::safetyCopyPath(file);
    std::unique_ptr<FailingDisk> copyDenied;
    // "drugs" puts a drug database under the medical file's name; "copy fails" makes the safety
    // copy's temporary file impossible to create, so the readable file cannot be copied aside.
    if (live == QLatin1String("drugs")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::copy(env.path(QStringLiteral("YakuzaiData.Mdb")), file));
    } else if (live == QLatin1String("copy fails")) {
        // The copy cannot be written, as on a full disk or under a read-only name.
        copyDenied = std::make_unique<FailingDisk>(FailingDisk::Fault::NoWrite,
                                                   QFileInfo(bakPath).fileName() + QStringLiteral(".orvane-tmp-"));
    } else {
        // spoil does what the row names; "readable" leaves the file as it is.
        QVERIFY(spoil(file, live));
    }
    const QByteArray before = bytes(file);

    using S = Maintenance::LiveState;
    // What liveState should say: readable for the readable and copy-fails rows, missing for
    // missing, unreadable for every other row, the drug file included.
    const S state = live == QLatin1String("readable") || live == QLatin1String("copy fails") ? S::Readable
                  : live == QLatin1String("missing")                                          ? S::Missing
                                                                                              : S::Unreadable;
    const QStringList beforeLook = QDir(env.dir()).entryList(QDir::Files);
    // Looking at the file changes none of its bytes.
    QCOMPARE(int(Maintenance::liveState(file, Kind::Iryo)), int(state));
    QCOMPARE(bytes(file), before);
    // The look leaves nothing beside the file but the in-use mark's lock file.
    QStringList looked = filesAdded(env.dir(), beforeLook);
    looked.removeAll(QFileInfo(DatabaseLock::lockFilePath(file)).fileName());
    QCOMPARE(looked, QStringList());
    const QStringList filesBefore = QDir(env.dir()).entryList(QDir::Files);

    // No progress function; the planned safety copy name is passed.
    const Maintenance::Result r = Maintenance::restore(saved, file, Kind::Iryo, {}, bakPath);
    QStringList added = filesAdded(env.dir(), filesBefore);
    added.sort();
    // A damaged backup is refused before anything changes: the file, its log and the folder stay
    // as before.
    if (backup == QLatin1String("damaged")) {
        QVERIFY(!r.ok);
        QVERIFY(r.message.contains(QStringLiteral("バックアップではありません")));
        QCOMPARE(QFileInfo::exists(file), state != S::Missing);
        QCOMPARE(bytes(file), before);
        QCOMPARE(added, QStringList());
        QCOMPARE(QFileInfo::exists(file + QStringLiteral("-wal")), withLog);
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.message + QLatin1Char('\n') + r.detail));
    // No log of the old file is left to be read into the restored one.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QVERIFY2(!QFileInfo::exists(file + suffix), qPrintable(suffix));
    // The restored file holds exactly the backup's rows.
    const QStringList restored = content(file);
    QVERIFY(!restored.isEmpty());
    QCOMPARE(restored, content(saved));
    QCOMPARE(integrity(file), QStringLiteral("ok"));
    // The restored file is in WAL mode, and a 1024-byte page size from the backup is kept.
    QCOMPARE(pragmaValue(file, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    if (backup == QLatin1String("page size 1024"))
        QCOMPARE(pragmaValue(file, QStringLiteral("page_size")), QStringLiteral("1024"));

    // Where the file that was there went, and what the menu says of it.
    const QString message = GeneralMenu::keptAsideMessage(Kind::Iryo, r);
    const QStringList logNames{QStringLiteral("-shm"), QStringLiteral("-wal")};
    // The names kept beside the file for the kept file's base name, sorted.
    const auto keptNames = [](const QString &kept, const QStringList &suffixes) {
        QStringList names;
        for (const QString &suffix : suffixes)
            names << QFileInfo(kept).fileName() + suffix;
        names.sort();
        return names;
    };
    // A readable file is copied aside whole under bakPath: 207 patients, plus the probe row when
    // the log was there.
    if (live == QLatin1String("readable")) {
        QVERIFY(r.keptAt.isEmpty());
        QVERIFY(message.isEmpty());
        QCOMPARE(r.safetyCopy, bakPath);
        QCOMPARE(added, QStringList{QFileInfo(bakPath).fileName()});
        QCOMPARE(count(bakPath, QStringLiteral("T_患者")), 207);
        // The rows that were only in the log are in the copy.
        QCOMPARE(count(bakPath, QStringLiteral("probe")), withLog ? 1 : -1);
    } else if (live == QLatin1String("copy fails")) {
        // With no copy possible the file itself is moved aside under a .kept- name, byte for byte,
        // and the message names it and why.
        QCOMPARE(int(r.keptBecause), int(Maintenance::KeptBecause::NotCopied));
        QVERIFY(QFileInfo(r.keptAt).fileName().startsWith(QStringLiteral("IryoData.Mdb.kept-")));
        QCOMPARE(added, keptNames(r.keptAt, {QString()}));
        QCOMPARE(bytes(r.keptAt), before);
        QVERIFY(message.contains(QStringLiteral("控えのコピーを作れなかったため")));
        QVERIFY(message.contains(QDir::toNativeSeparators(r.keptAt)));
        QVERIFY(r.safetyCopy.isEmpty());
        QVERIFY(!QFileInfo::exists(bakPath));
    } else if (state == S::Missing && !withLog) {
        // A missing file with no log: the restored file is the only new name, and nothing is kept.
        QVERIFY(r.keptAt.isEmpty());
        QCOMPARE(added, QStringList{QFileInfo(file).fileName()});
    } else if (state == S::Missing) {
        // Only the log was there: it is kept, never replayed.
        QCOMPARE(int(r.keptBecause), int(Maintenance::KeptBecause::Unreadable));
        // Only the log was there: keptAt ends in -wal.
        QVERIFY(r.keptAt.endsWith(QStringLiteral("-wal")));
        // Chopping "-wal" (4 characters) from keptAt gives the kept base name; its -shm and -wal
        // plus the restored file are the expected new names.
        QStringList expected = keptNames(r.keptAt.chopped(4), logNames) << QFileInfo(file).fileName();
        expected.sort();
        QCOMPARE(added, expected);
        QVERIFY(message.contains(QDir::toNativeSeparators(r.keptAt)));
    } else {
        // An unreadable file is moved aside in its own folder under an .unreadable- name, with its
        // log files when there were any.
        QCOMPARE(int(r.keptBecause), int(Maintenance::KeptBecause::Unreadable));
        QCOMPARE(QFileInfo(r.keptAt).absolutePath(), QFileInfo(file).absolutePath());
        QVERIFY(QFileInfo(r.keptAt).fileName().startsWith(QStringLiteral("IryoData.Mdb.unreadable-")));
        QCOMPARE(added, keptNames(r.keptAt, withLog ? QStringList{QString()} + logNames : QStringList{QString()}));
        QCOMPARE(bytes(r.keptAt), before);
        QVERIFY(message.contains(QStringLiteral("読めなかったため")));
        QVERIFY(message.contains(QDir::toNativeSeparators(r.keptAt)));
    }
    // The main program works on the restored file.
    QVERIFY(env.openCopiedDatabases());
    // Closed again so the test folder ends without open connections.
    env.closeDatabases();
}

void tst_Maintenance::restoreThatCannotWriteLeavesLiveFile()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 7, 20));
    // "readable" leaves the file, so the first pass works on the sound file and the second on one
    // whose header is zeroed.
    for (const QString &state : {QStringLiteral("readable"), QStringLiteral("header")}) {
        QVERIFY(spoil(live, state));
        const QByteArray before = bytes(live);
        const QStringList filesBefore = QDir(env.dir()).entryList(QDir::Files);
        // The new file cannot be written, as on a full disk or in a
        // read-only folder.
        auto denied = std::make_unique<FailingDisk>(FailingDisk::Fault::NoWrite, QStringLiteral("IryoData.Mdb.orvane-tmp-"));
        const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
        denied.reset();
        QVERIFY(!r.ok);
        // A failure under the plain restore message, the live file unchanged and nothing new
        // beside it but the lock file.
        QCOMPARE(r.message, QStringLiteral("医療データのリストアに失敗しました．"));
        QCOMPARE(bytes(live), before);
        QStringList added = filesAdded(env.dir(), filesBefore);
        added.removeAll(QFileInfo(DatabaseLock::lockFilePath(live)).fileName());
        QCOMPARE(added, QStringList());
    }
}

void tst_Maintenance::killDuringBackupLeavesLiveFileSound()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString target = env.path(QStringLiteral("backup.Mdb"));
    // A backup of 300 patients with 300-character names, then 10 more on the live file: enough
    // pages for the helper to stop in the middle of the copy.
    QVERIFY(liveWithBackup(live, target, 300, 10, 300));
    const QByteArray oldBackup = bytes(target);

    Child child;
    QVERIFY(child.start({QStringLiteral("backup"), live, target}));
    // "busy" means the helper stopped in the middle of its backup step; it is then killed without
    // any cleanup.
    QCOMPARE(child.readLine(), QByteArray("busy"));
    child.killHard();

    QCOMPARE(integrity(live), QStringLiteral("ok"));
    QCOMPARE(count(live, QStringLiteral("T_患者")), 310);
    // The live file is sound with its 310 patients and the old backup is untouched, so the
    // half-written copy never took its name.
    QCOMPARE(bytes(target), oldBackup);
}

void tst_Maintenance::killDuringRestoreLeavesOldOrRestoredFile_data()
{
    QTest::addColumn<QString>("live");
    QTest::newRow("readable live file") << "readable";
    QTest::newRow("damaged live file") << "page";
}

void tst_Maintenance::killDuringRestoreLeavesOldOrRestoredFile()
{
    QFETCH(QString, live);
    TestSupport::TestEnv env;
    const QString file = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    // A backup of 300 patients, a live file of 400, names of 300 characters.
    QVERIFY(liveWithBackup(file, saved, 300, 100, 300));
    QVERIFY(spoil(file, live));
    const bool readable = live == QLatin1String("readable");
    QCOMPARE(int(Maintenance::liveState(file, Kind::Iryo)),
             int(readable ? Maintenance::LiveState::Readable : Maintenance::LiveState::Unreadable));
    const QByteArray old = bytes(file);

    // Every run works on a copy of the live file in a folder of its own.
    int runs = 0;
    // Each run gets run1, run2, … with its own copy of the live file, so one kill cannot affect
    // the next run.
    const auto copyLive = [&] {
        const QString folder = env.path(QStringLiteral("run%1").arg(++runs));
        QDir().mkpath(folder);
        QFile::copy(file, folder + QStringLiteral("/IryoData.Mdb"));
        return folder + QStringLiteral("/IryoData.Mdb");
    };
    // A whole run with stop 0 reports how many times the progress function was called.
    const QString whole = copyLive();
    qint64 calls = 0;
    {
        Child child;
        QVERIFY(child.start({QStringLiteral("restore"), saved, whole, QStringLiteral("0")}));
        const QByteArray answer = child.readLine();
        QVERIFY2(answer.startsWith("calls "), answer.constData());
        calls = answer.mid(6).toLongLong();
        QVERIFY(child.process().waitForFinished(60000));
        QCOMPARE(child.process().exitCode(), 0);
    }
    // More than 10 calls, so that the stop points below are spread over the step.
    QVERIFY(calls > 10);
    QCOMPARE(count(whole, QStringLiteral("T_患者")), 300);

    // Stops at the first call, a third, a half, the last three and the end: with 30 calls, at 1,
    // 10, 15, 27, 28, 29 and 30.
    for (const qint64 stop : {qint64(1), calls / 3, calls / 2, calls - 3, calls - 2, calls - 1, calls}) {
        const QString copy = copyLive();
        const QString folder = QFileInfo(copy).absolutePath();
        const QByteArray at = "stopped at call " + QByteArray::number(stop) + " of " + QByteArray::number(calls);
        Child child;
        QVERIFY(child.start({QStringLiteral("restore"), saved, copy, QString::number(stop)}));
        QCOMPARE(child.readLine(), QByteArray("busy"));
        child.killHard();

        // The live file is the restored one or the old one, and the old
        // content is somewhere.
        const bool restored = integrity(copy) == QLatin1String("ok") && count(copy, QStringLiteral("T_患者")) == 300;
        // Restored means a sound file with the backup's 300 patients; an unreadable file's old
        // bytes would be under an .unreadable- name.
        const QStringList kept = QDir(folder).entryList({QStringLiteral("IryoData.Mdb.unreadable-*")}, QDir::Files);
        if (readable) {
            const QStringList copies = QDir(folder).entryList({QStringLiteral("IryoData.Mdb.bak-*")}, QDir::Files);
            // A readable file: either restored with one safety copy of its 400 patients, or still
            // the sound 400-patient file.
            if (restored)
                QVERIFY2(copies.size() == 1 && count(folder + QLatin1Char('/') + copies.first(), QStringLiteral("T_患者")) == 400, at);
            else
                QVERIFY2(integrity(copy) == QLatin1String("ok") && count(copy, QStringLiteral("T_患者")) == 400, at);
        } else if (restored) {
            // An unreadable file, restored: its old bytes are in the .unreadable- file.
            QVERIFY2(!kept.isEmpty() && bytes(folder + QLatin1Char('/') + kept.first()) == old, at);
        } else {
            // Not restored: the unreadable file is exactly as it was.
            QVERIFY2(bytes(copy) == old, at);
        }

        // A new restore ends what the stopped one began.
        const Maintenance::Result r = Maintenance::restore(saved, copy, Kind::Iryo);
        // A fresh restore over whatever the kill left must succeed.
        QVERIFY2(r.ok, qPrintable(r.message + QLatin1Char('\n') + r.detail));
        const QStringList left = QDir(folder).entryList(QDir::Files);
        for (const QString &name : left) {
            // No temporary copy or log is left: names starting IryoData.Mdb-w or IryoData.Mdb-s
            // cover -wal and -shm.
            QVERIFY2(!name.contains(QStringLiteral(".tmp")) && !name.contains(QStringLiteral("orvane-tmp"))
                         && !name.startsWith(QStringLiteral("IryoData.Mdb-w"))
                         && !name.startsWith(QStringLiteral("IryoData.Mdb-s")),
                     qPrintable(name));
        }
        QCOMPARE(count(copy, QStringLiteral("T_患者")), 300);
    }
}

void tst_Maintenance::backupFailureSaysWhyNamingTheDestination_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // Each row: how the backup fails and the reason its text must contain.
    QTest::newRow("destination is a folder") << "folder" << "バックアップ先はフォルダです．";
    QTest::newRow("disk full") << "full" << "ディスクの空き容量が足りません．";
    QTest::newRow("file cannot be made") << "no write" << "データベースのファイルに書き込めません．";
    QTest::newRow("folder without write permission") << "read-only folder" << "ファイルまたはそのフォルダに書き込む権限がありません．";
}

void tst_Maintenance::backupFailureSaysWhyNamingTheDestination()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    // Root writes into a read-only folder all the same, so that row cannot fail there.
    if (how == QLatin1String("read-only folder") && ::geteuid() == 0)
        QSKIP("the superuser writes into a read-only folder");
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 50, 200));
    const QString folder = env.path(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(folder));
    QString destination = folder + QStringLiteral("/IryoData.Mdb");
    // The folder row uses the folder itself as destination; full and no-write fail the temporary
    // copy; the last row makes the folder read-only.
    std::unique_ptr<FailingDisk> disk;
    if (how == QLatin1String("folder"))
        destination = folder;
    else if (how == QLatin1String("full"))
        disk = std::make_unique<FailingDisk>(FailingDisk::Fault::Full, QStringLiteral(".orvane-tmp-"));
    else if (how == QLatin1String("no write"))
        disk = std::make_unique<FailingDisk>(FailingDisk::Fault::NoWrite, QStringLiteral(".orvane-tmp-"));
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const Maintenance::Result r = Maintenance::backUp(live, destination, Kind::Iryo, {live});
    // The failing disk goes and the folder is made writable again before the checks.
    disk.reset();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!r.ok);
    // The detail, when there is one, follows the message after a line break.
    const QString text = r.detail.isEmpty() ? r.message : r.message + QLatin1Char('\n') + r.detail;
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(destination)), qPrintable(text));
    // Neither SQLite's English nor the temporary file's name.
    QVERIFY2(!text.contains(QStringLiteral(".tmp")) && !text.contains(QStringLiteral("orvane-tmp"))
                 && !text.contains(QStringLiteral("database")),
             qPrintable(text));
    // For a folder destination the message is the reason itself instead of the plain failure line.
    if (how != QLatin1String("folder"))
        QCOMPARE(r.message, QStringLiteral("医療データのバックアップに失敗しました．"));
    // The backup folder is left with no file, and the live file keeps its 50 patients.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QCOMPARE(count(live, QStringLiteral("T_患者")), 50);
}

void tst_Maintenance::stoppedCopiesOfEndedProcessesAreRemoved_data()
{
    QTest::addColumn<QString>("by");
    // Which work, or the menu's start, must clear what stopped processes left.
    QTest::newRow("next backup") << "backup";
    QTest::newRow("next restore") << "restore";
    QTest::newRow("next compaction") << "compaction";
    QTest::newRow("start of the general menu") << "menu";
}

void tst_Maintenance::stoppedCopiesOfEndedProcessesAreRemoved()
{
    QFETCH(QString, by);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString usb = env.path(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(usb));
    // The menu's compaction work folder, made so that leftovers can be put there.
    const QString work = GeneralMenu::compactionWorkFolder();
    QVERIFY(QDir().mkpath(work));
    const QString saved = usb + QStringLiteral("/saved.Mdb");
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    const qint64 ended = endedProcessId();
    QVERIFY(ended != 0);
    Child running;
    // A helper holding the backup, so that its pid belongs to a process still running.
    QVERIFY(running.start({QStringLiteral("hold"), saved}));
    const qint64 runs = running.process().processId();
    const QString here = SafeWrite::thisMachine();
    // Any machine name different from this one's.
    const QString elsewhere = here == QLatin1String("0badc0de") ? QStringLiteral("0badc0df") : QStringLiteral("0badc0de");
    // Copy names built by SafeWrite from a target, a machine and a pid, all with the same last
    // argument.
    const auto ours = [](const QString &target, const QString &machine, qint64 pid) {
        return SafeWrite::temporaryCopyName(target, machine, pid, 0x1a2b3c4du);
    };

    // What the backup (in the backup folder), the restore (beside the live
    // file) or the compaction (in its work folder) that was stopped left,
    // and what others are writing or wrote.
    const QString folder = by == QLatin1String("backup")       ? usb
                         : by == QLatin1String("compaction") ? work
                                                             : env.dir();
    // Each work looks in its own folder: backup in usb, compaction in the work folder, restore and
    // the menu beside the live file.
    const auto at = [&](const QString &name) { return QDir(folder).filePath(name); };
    const QByteArray copy = bytes(saved);
    // The saved file with its first 4096 bytes zeroed, as a copy whose head was never written.
    const QByteArray unwritten = QByteArray(4096, '\0') + copy.mid(4096);
    const QString stopped = ours(QStringLiteral("IryoData.Mdb"), here, ended);
    // A file to plant: its name, its bytes, and whether the work must remove it.
    struct Case {
        QString name;
        QByteArray content;
        bool removed;
    };
    const QList<Case> cases{
        // A copy of a process of this computer that has ended, its journal,
        // a safety copy's, and a journal whose copy is gone already.
        {stopped, copy, true},
        {stopped + QStringLiteral("-journal"), QByteArray(512, 'j'), true},
        {ours(QStringLiteral("IryoData.Mdb.bak-20240401-120000"), here, ended), unwritten, true},
        {ours(QStringLiteral("YakuzaiData.Mdb"), here, ended) + QStringLiteral("-wal"), QByteArray(512, 'w'), true},
        // Another computer's copy untouched for two days.
        {ours(QStringLiteral("YakuzaiData.Mdb"), elsewhere, 4242), copy, true},
        // A copy whose process still runs here, one another computer may
        // still be writing, and one whose writer holds its lock.
        {ours(QStringLiteral("IryoData.Mdb"), here, runs), copy, false},
        {ours(QStringLiteral("IryoData.Mdb"), elsewhere, ended), copy, false},
        {ours(QStringLiteral("IryoData.Mdb.bak-20240402-090000"), here, ended), unwritten, false},
        // Files of other names: the clerk's, another program's database, an
        // empty note, a copy of an earlier version under the old name (it
        // cannot be told from the clerk's) and a safety copy.
        {QStringLiteral("IryoData.Mdb.tmp1213"), copy, false},
        {QStringLiteral("IryoData.Mdb.tmp20240401"), copy, false},
        {QStringLiteral("kaikei.tmp45678"), copy, false},
        {QStringLiteral("kaikei.tmp45678-journal"), QByteArray(512, 'j'), false},
        {QStringLiteral("memo.tmp31337"), QByteArray(), false},
        {QStringLiteral("IryoData.Mdb.tmp") + QString::number(ended), copy, false},
        {QStringLiteral("IryoData.Mdb.bak-20240401-120000"), copy, false},
    };
    // Every case is written before the work runs.
    for (const Case &c : cases)
        QVERIFY2(writeFile(at(c.name), c.content), qPrintable(c.name));
    const QDateTime twoDaysAgo = QDateTime::currentDateTimeUtc().addDays(-2);
    {
        QFile old(at(cases.at(4).name));
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Case 4's time is set two days back, the age at which another computer's copy goes.
        QVERIFY(old.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
    }
    {
        // Two days old but still written from here.
        QFile held(at(cases.at(7).name));
        // Case 7 aged the same way, to show that its lock, not its age, decides.
        QVERIFY(held.open(QIODevice::ReadWrite));
        QVERIFY(held.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
    }
    // Case 7 is opened and flock-locked exclusively without waiting; a copy whose writer holds its
    // lock must stay.
    const int writer = ::open(QFile::encodeName(at(cases.at(7).name)).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(writer >= 0);
    // The descriptor is closed when the test ends, which releases the lock.
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    QCOMPARE(::flock(writer, LOCK_EX | LOCK_NB), 0);
    // A link named as a stopped copy: neither it nor the clerk's file it leads to goes.
    const QString link = SafeWrite::temporaryCopyName(QStringLiteral("IryoData.Mdb"), here, ended, 0x5e5e5e5eu);
    // Named as a stopped copy, with another last argument, and linking to case 8's file.
    QVERIFY(QFile::link(at(cases.at(8).name), at(link)));

    if (by == QLatin1String("backup")) {
        const Maintenance::Result r = Maintenance::backUp(live, usb + QStringLiteral("/IryoData.Mdb"), Kind::Iryo, {live});
        QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    } else if (by == QLatin1String("restore")) {
        const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
        QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    } else if (by == QLatin1String("compaction")) {
        const Maintenance::Result r = Maintenance::compact(live, Kind::Iryo, work);
        QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    } else {
        // The menu's start cleanup, with the data folder given for both of its folders.
        GeneralMenu::removeStaleTemporaries(env.dir(), env.dir());
    }
    // QDir::System lists special files and dangling links as well, so nothing planted is missed.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::System);
    // Each case is gone exactly when it was meant to be removed.
    for (const Case &c : cases)
        QVERIFY2(left.contains(c.name) != c.removed, qPrintable(c.name));
    QVERIFY(left.contains(link));
    // The link stays, and case 8's file it leads to keeps its bytes.
    QCOMPARE(bytes(at(cases.at(8).name)), copy);
    // Nothing of the step itself stays.
    for (const QString &name : left)
        QVERIFY2(!name.contains(QStringLiteral("orvane-tmp-") + here + QLatin1Char('-') + QString::number(::getpid())),
                 qPrintable(name));

    // The menu looks also in the folder last backed up to and in
    // compaction's work folder.
    if (by == QLatin1String("menu")) {
        // For the menu's start: a stopped copy and a clerk's file in both the backup folder and
        // the work folder.
        for (const QString &other : {usb, work}) {
            QVERIFY(writeFile(other + QLatin1Char('/') + stopped, copy));
            QVERIFY(writeFile(other + QLatin1Char('/') + cases.at(8).name, copy));
        }
        // usb recorded as the last drug backup folder, so the menu looks there too.
        QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), GeneralMenu::backUpKey(Kind::Yakuzai), usb + QLatin1Char('/')));
        GeneralMenu::removeStaleTemporaries(env.dir(), env.dir());
        // Stopped copies go from both folders; the clerk's files stay.
        for (const QString &other : {usb, work}) {
            QVERIFY2(!QFileInfo::exists(other + QLatin1Char('/') + stopped), qPrintable(other));
            QVERIFY2(QFileInfo::exists(other + QLatin1Char('/') + cases.at(8).name), qPrintable(other));
        }
    }
}

void tst_Maintenance::plantedNamesNeitherFollowedNorWaitedOn_data()
{
    // A name of a temporary copy in the data folder at the menu's start
    // (its process ended) and in the backup folder at a backup (this
    // process's), the name a restore's safety copy would take, and the live
    // file's log at the menu's check before a start.
    TestSupport::addPlantedRows({QStringLiteral("copy at start"), QStringLiteral("copy at backup"),
                                 QStringLiteral("safety copy at restore"), QStringLiteral("log at check")});
}

// Another user of a shared folder puts a link or a pipe under a name the
// general menu works with: nothing waits on it, nothing it leads to is
// changed, and the work goes on or is refused in the system's words.
void tst_Maintenance::plantedNamesNeitherFollowedNorWaitedOn()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    // Held for the whole test, whichever row runs.
    const TestSupport::NoHang noHang;
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    // The safety copy row gets its patients from liveWithBackup instead.
    if (name != QLatin1String("safety copy at restore"))
        QVERIFY(addPatients(live, 1, 3));
    TestSupport::Planted planted{kind, {}, {}};
    if (name == QLatin1String("copy at start")) {
        const QString ended = QString::number(endedProcessId());
        // An ended process's copy under the .tmp<pid> name beside the live file.
        QVERIFY(planted.plant(live + QStringLiteral(".tmp") + ended));
        GeneralMenu::removeStaleTemporaries(env.dir(), env.dir());
        QVERIFY(planted.untouched());
    } else if (name == QLatin1String("copy at backup")) {
        const QString usb = env.path(QStringLiteral("usb"));
        QVERIFY(QDir().mkpath(usb));
        const QString target = usb + QStringLiteral("/IryoData.Mdb");
        // Planted under the target's name with .tmp and this process's own pid.
        QVERIFY(planted.plant(target + QStringLiteral(".tmp") + QString::number(::getpid())));
        const Maintenance::Result r = Maintenance::backUp(live, target, Kind::Iryo, {live});
        QVERIFY2(r.ok, qPrintable(r.message + r.detail));
        QCOMPARE(count(target, QStringLiteral("T_患者")), 3);
        // The backup still succeeds with its 3 patients, and what the planted thing leads to is
        // unchanged.
        QVERIFY(planted.targetUntouched());
    } else if (name == QLatin1String("safety copy at restore")) {
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(10, 30)));
        // The fixed clock is cleared when this branch ends.
        const auto realClock = qScopeGuard([] { Clock::setFixed({}); });
        const QString saved = env.path(QStringLiteral("saved.Mdb"));
        QVERIFY(liveWithBackup(live, saved, 3, 2));
        // The name a safety copy would take, planted first.
        const QString planned = Maintenance::safetyCopyPath(live);
        QVERIFY(planted.plant(planned));
        const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
        QVERIFY2(r.ok, qPrintable(r.message + r.detail));
        // With that name taken the safety copy gets the same name plus -2 and holds the live
        // file's 5 patients; the live file gets the backup's 3.
        QCOMPARE(r.safetyCopy, planned + QStringLiteral("-2"));
        QCOMPARE(count(r.safetyCopy, QStringLiteral("T_患者")), 5);
        QCOMPARE(count(live, QStringLiteral("T_患者")), 3);
        QVERIFY(planted.untouched());
    } else {
        const QString wal = live + QStringLiteral("-wal");
        QFile::remove(wal);
        QVERIFY(planted.plant(wal));
        const Maintenance::FileCheck r = Maintenance::checkFile(live, Kind::Iryo, true);
        QCOMPARE(int(r.state), int(Maintenance::FileCheck::State::Unusable));
        // The check refuses the file, naming the planted log and saying to remove it.
        QCOMPARE(r.detail, QStringLiteral("医療データの作業用のファイルを開けませんでした\n") + wal
                               + QStringLiteral("\nこの名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．"
                                                "取り除いてください．"));
        // A refused check leaves no start-check note.
        QVERIFY(!QFileInfo::exists(StartCheckNote::notePath(live)));
        QVERIFY(planted.untouched());
    }
}

void tst_Maintenance::killedCompactionsCopyGoesAtTheNextStart()
{
    // A compaction killed while it writes its copy leaves the live file
    // whole and the copy in the work folder, which the next start removes.
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 300, 300));
    const QStringList before = content(live);
    const QString work = GeneralMenu::compactionWorkFolder();
    const QStringList pattern{QStringLiteral("*orvane-tmp*")};
    {
        Child child;
        // The helper compacts into the work folder and stops at its fifth progress call, with its
        // copy half written.
        QVERIFY(child.start({QStringLiteral("compact"), live, work, QStringLiteral("5")}));
        QCOMPARE(child.readLine(), QByteArray("busy"));
        // While it is written its writer holds its lock: it stays even
        // under another computer's name, untouched for two days.
        const QStringList copies = QDir(work).entryList({QStringLiteral("IryoData.Mdb.orvane-tmp-*")}, QDir::Files);
        QVERIFY(!copies.isEmpty());
        const QString elsewhere = SafeWrite::thisMachine() == QLatin1String("0badc0de") ? QStringLiteral("0badc0df")
                                                                                        : QStringLiteral("0badc0de");
        const QString disguised = SafeWrite::temporaryCopyName(work + QStringLiteral("/IryoData.Mdb"), elsewhere, 4242, 1);
        // Renamed to look like another computer's copy of a process that ran elsewhere, then aged
        // two days, the age at which such copies go.
        QVERIFY(QFile::rename(work + QLatin1Char('/') + copies.first(), disguised));
        {
            QFile f(disguised);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
        }
        // The cleanup leaves it because the helper still holds its lock.
        GeneralMenu::removeStaleTemporaries(env.dir(), env.dir());
        QVERIFY(QFileInfo::exists(disguised));
        // Killed: the lock goes with the process, the copy stays.
        child.killHard();
    }
    QVERIFY(!QDir(work).entryList(pattern, QDir::Files).isEmpty());
    QCOMPARE(integrity(live), QStringLiteral("ok"));
    QCOMPARE(content(live), before);

    // The next start removes it, and a new compaction leaves the same rows in the file and in its
    // checked copy.
    GeneralMenu::removeStaleTemporaries(env.dir(), env.dir());
    QCOMPARE(QDir(work).entryList(pattern, QDir::Files), QStringList());
    const Maintenance::Result r = Maintenance::compact(live, Kind::Iryo, work);
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QCOMPARE(content(live), before);
    QCOMPARE(content(work + QStringLiteral("/IryoData.Mdb")), before);
}

void tst_Maintenance::compactionOnAFullDiskLeavesTheFileAsItWas_data()
{
    QTest::addColumn<QString>("part");
    // The disk fills after the menu's check: compaction's own look at the
    // file cannot grow its shared-memory file; or the step in place cannot
    // grow the log.
    QTest::newRow("its own check") << "IryoData.Mdb";
    QTest::newRow("the step in place") << "IryoData.Mdb-wal";
}

void tst_Maintenance::compactionOnAFullDiskLeavesTheFileAsItWas()
{
    QFETCH(QString, part);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    // 200 patients of 200-character names cut down to 50, so compaction has pages to free.
    QVERIFY(addPatients(live, 1, 200, 200));
    QVERIFY(sql(live, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID > 50")));
    const QByteArray before = bytes(live);
    const QStringList filesBefore = QDir(env.dir()).entryList(QDir::Files);
    Maintenance::Result r;
    {
        // The disk fails for names containing the row's part, during the compaction only.
        FailingDisk disk(FailingDisk::Fault::Full, part);
        r = Maintenance::compact(live, Kind::Iryo, GeneralMenu::compactionWorkFolder());
    }
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("医療データの最適化に失敗しました。"));
    // The detail names the live file's canonical folder, in the program's own words.
    QCOMPARE(r.detail, QStringLiteral("ディスクの空き容量が足りません．\n") + QDir::toNativeSeparators(QFileInfo(live).canonicalPath()));
    QStringList added = filesAdded(env.dir(), filesBefore);
    added.removeAll(QFileInfo(DatabaseLock::lockFilePath(live)).fileName());
    QCOMPARE(added, QStringList());
    QCOMPARE(bytes(live), before);
    QCOMPARE(count(live, QStringLiteral("T_患者")), 50);

    // In the first row SQLite's look at the file fails; the main program opening it on the same
    // failing disk reports DiskFull and names the folder.
    if (part == QLatin1String("IryoData.Mdb")) {
        // The main program started on that disk says the same.
        FailingDisk disk(FailingDisk::Fault::Full, part);
        const TDM1::OpenResult opened = TDM1::OpenDatabase(QStringLiteral("probe"), live, TDM1::IryoTables());
        QCOMPARE(int(opened.fault), int(TDM1::OpenFault::DiskFull));
        QCOMPARE(TDM1::OpenFaultMessage(QStringLiteral("Orvaneデータ"), live, opened),
                 QStringLiteral("ディスクの空き容量が足りないため，Orvaneデータを開けませんでした．．．プログラムを終了します。\n")
                     + QDir::toNativeSeparators(QFileInfo(live).absolutePath()));
        TDM1::CloseDatabase(QStringLiteral("probe"));
    }
}

void tst_Maintenance::compactionWorkFolderIsNeverTheDataFolder_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("work folder is the data folder") << "same";
    QTest::newRow("work folder is a link to the data folder") << "work link";
    QTest::newRow("data folder is a link to the work folder") << "data link";
}

void tst_Maintenance::compactionWorkFolderIsNeverTheDataFolder()
{
    QFETCH(QString, layout);
    TestSupport::TestEnv env;
    const QString shipped = freshLive(env);
    const QString temp = env.path(QStringLiteral("Temp"));
    QString live = shipped;
    QString work = temp;
    // The live file placed inside the work folder itself.
    if (layout == QLatin1String("same")) {
        QVERIFY(QDir().mkpath(temp));
        live = temp + QStringLiteral("/IryoData.Mdb");
        QVERIFY(QFile::copy(shipped, live));
    } else if (layout == QLatin1String("work link")) {
        // The work folder is a link to the data folder.
        QVERIFY(QFile::link(env.dir(), temp));
    } else {
        // The data folder is a link to the work folder.
        QVERIFY(QDir().mkpath(temp));
        QVERIFY(QFile::copy(shipped, temp + QStringLiteral("/IryoData.Mdb")));
        QVERIFY(QFile::link(temp, env.path(QStringLiteral("data"))));
        live = env.path(QStringLiteral("data/IryoData.Mdb"));
    }
    // 300 patients of 200-character names, then all but 120 deleted.
    QVERIFY(addPatients(live, 1, 300, 200));
    QVERIFY(sql(live, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID > 120")));
    QCOMPARE(pragmaValue(live, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    const QStringList before = content(live);
    const qint64 sizeBefore = QFileInfo(live).size();
    const QString dataFolder = QFileInfo(live).canonicalPath();

    // compactionFolder gives the folder the checked copy goes to for this live file and work
    // folder.
    const QString kept = Maintenance::compactionFolder(live, work) + QStringLiteral("/IryoData.Mdb");
    // Two runs: the second finds the first run's copy already there.
    for (int run = 1; run <= 2; ++run) {
        const Maintenance::Result r = Maintenance::compact(live, Kind::Iryo, work);
        QVERIFY2(r.ok, qPrintable(QStringLiteral("run %1: ").arg(run) + r.message + r.detail));
        QCOMPARE(r.message, QStringLiteral("医療データを最適化しました。"));
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QVERIFY2(!QFileInfo::exists(live + suffix), qPrintable(suffix));
        QCOMPARE(pragmaValue(live, QStringLiteral("journal_mode")), QStringLiteral("wal"));
        QCOMPARE(integrity(live), QStringLiteral("ok"));
        QCOMPARE(content(live), before);
        // The checked copy is kept in a folder that is not the data folder.
        QVERIFY(QFileInfo(kept).canonicalPath() != dataFolder);
        // Whatever the links, the copy's folder and the data folder differ once resolved, and the
        // copy holds the file's rows.
        QCOMPARE(content(kept), before);
    }
    // The file ended smaller, and the main program opens it.
    QVERIFY(QFileInfo(live).size() < sizeBefore);
    // The main program works on the file.
    const TDM1::OpenResult opened = TDM1::OpenDatabase(QStringLiteral("probe"), live, TDM1::IryoTables());
    QVERIFY2(opened.ok(), qPrintable(opened.detail));
    TDM1::CloseDatabase(QStringLiteral("probe"));
}

void tst_Maintenance::twoRestoresInARowKeepBothSafetyCopies()
{
    // A backup restored by mistake, then the right one: the clinic's data
    // from before the first restore is still on disk afterwards.
    TestSupport::TestEnv env;
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(10, 30)));
    const QString live = freshLive(env);
    const QString wrong = env.path(QStringLiteral("wrong.Mdb"));
    const QString right = env.path(QStringLiteral("right.Mdb"));
    // The wrong backup holds 7 patients; the live file 12.
    QVERIFY(liveWithBackup(live, wrong, 7, 5));
    // The right backup takes all 12.
    QVERIFY(Maintenance::backUp(live, right, Kind::Iryo, {live}).ok);
    // Patients 13 to 15 added: 15 in all, the data to get back.
    QVERIFY(addPatients(live, 13, 3));
    const QStringList before = content(live);   // 15 patients

    // Both restores within the same second, the second one with the name
    // its question gave before the first restore took it.
    const QString planned = Maintenance::safetyCopyPath(live);
    QCOMPARE(QFileInfo(planned).fileName(), QStringLiteral("IryoData.Mdb.bak-20240501-103000"));
    const Maintenance::Result first = Maintenance::restore(wrong, live, Kind::Iryo, {}, planned);
    QVERIFY2(first.ok, qPrintable(first.message + first.detail));
    QCOMPARE(first.safetyCopy, planned);
    QCOMPARE(count(live, QStringLiteral("T_患者")), 7);
    // Given the same planned name, now taken, the second safety copy gets -2.
    const Maintenance::Result second = Maintenance::restore(right, live, Kind::Iryo, {}, planned);
    QVERIFY2(second.ok, qPrintable(second.message + second.detail));
    QCOMPARE(QFileInfo(second.safetyCopy).fileName(), QStringLiteral("IryoData.Mdb.bak-20240501-103000-2"));
    QCOMPARE(count(live, QStringLiteral("T_患者")), 12);

    // The first copy holds the 15-patient data, the second the 7 of the wrong backup.
    QCOMPARE(content(first.safetyCopy), before);
    QCOMPARE(count(second.safetyCopy, QStringLiteral("T_患者")), 7);
    QCOMPARE(QDir(env.dir()).entryList({QStringLiteral("IryoData.Mdb.bak*")}, QDir::Files),
             (QStringList{QStringLiteral("IryoData.Mdb.bak-20240501-103000"),
                          QStringLiteral("IryoData.Mdb.bak-20240501-103000-2")}));
    // The status line names the copy.
    QVERIFY(GeneralMenu::restoreStatus(second).contains(QFileInfo(second.safetyCopy).fileName()));
}

void tst_Maintenance::backupHoldingATriggerIsRefused()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 4, 2));
    // The system's own files carry none.
    QCOMPARE(Maintenance::checkRestoreSource(saved, live, Kind::Iryo).ok, true);
    // A trigger that empties the month records whenever a patient is added.
    QVERIFY(sql(saved, QStringLiteral("CREATE TRIGGER empties AFTER INSERT ON T_患者 BEGIN DELETE FROM T_月次診療; END;")));
    const QByteArray before = bytes(live);

    const Maintenance::Result check = Maintenance::checkRestoreSource(saved, live, Kind::Iryo);
    QVERIFY(!check.ok);
    QVERIFY2(check.message.contains(QStringLiteral("トリガー")), qPrintable(check.message));
    QVERIFY(check.message.contains(QStringLiteral("リストアを中止します．")));
    // The detail names the trigger.
    QCOMPARE(check.detail, QStringLiteral("empties"));
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
    QVERIFY(!r.ok);
    // restore refuses with the same message, and the live file keeps its 6 patients.
    QCOMPARE(r.message, check.message);
    QCOMPARE(bytes(live), before);
    QCOMPARE(count(live, QStringLiteral("T_患者")), 6);
}

void tst_Maintenance::refusedRestoreLeavesNothingBesideItsSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("the live file") << "live";
    QTest::newRow("the drug data's live file") << "drugs";
    QTest::newRow("a backup with a trigger") << "trigger";
}

void tst_Maintenance::refusedRestoreLeavesNothingBesideItsSource()
{
    QFETCH(QString, source);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 3));
    QString file = live;
    if (source == QLatin1String("drugs")) {
        file = env.path(QStringLiteral("YakuzaiData.Mdb"));
    } else if (source == QLatin1String("trigger")) {
        file = env.path(QStringLiteral("saved.Mdb"));
        QVERIFY(Maintenance::backUp(live, file, Kind::Iryo, {live}).ok);
        // The backup is put in WAL mode before the trigger is added; byte 18 of the header is 2
        // for a WAL file.
        QVERIFY(sql(file, QStringLiteral("PRAGMA journal_mode=WAL; CREATE TRIGGER t AFTER DELETE ON T_患者 BEGIN SELECT 1; END;")));
    }
    // A file in WAL mode (its header says so), closed: no working files beside it.
    QCOMPARE(int(bytes(file).at(18)), 2);
    const QStringList before = QDir(env.dir()).entryList(QDir::Files);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-shm")));

    // Both the restore and the check are refused.
    QVERIFY(!Maintenance::restore(file, live, Kind::Iryo).ok);
    QVERIFY(!Maintenance::checkRestoreSource(file, live, Kind::Iryo).ok);
    QStringList added = filesAdded(env.dir(), before);
    added.removeAll(QFileInfo(DatabaseLock::lockFilePath(live)).fileName());
    // Only the live file's lock file is new; no -wal or -shm is made beside the source.
    QCOMPARE(added, QStringList());
}

void tst_Maintenance::restoreRefusesSchemasNotOurs_data()
{
    // What is done to a backup the system made, and the words the refusal
    // names the first difference with.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("named");
    // A disease table where %1 adds to 患者ID and %2 gives the type of 行; each row changes one of
    // the two from empty and INTEGER.
    const QString diseases = QStringLiteral(
        "DROP TABLE T_傷病名; CREATE TABLE T_傷病名 (患者ID INTEGER%1, 行 %2, 傷病名 TEXT, 診療開始日 TEXT, 転帰 INTEGER, "
        "転帰年月日 TEXT, 主傷病 INTEGER); CREATE INDEX IX_傷病名_患者ID ON T_傷病名 (患者ID, 行);");
    // The month table with %1 as the default of レセプト発行済, where the other flags default to 0.
    const QString month = QStringLiteral(
        "DROP TABLE T_月次診療; CREATE TABLE T_月次診療 (患者ID INTEGER, 診療年月 INTEGER, 保険診療日数 INTEGER, "
        "公費①診療日数 INTEGER, 公費②診療日数 INTEGER, 保険請求点 INTEGER, 保険薬剤一部負担金額 INTEGER, "
        "保険一部負担金額 INTEGER, 公費①請求点 INTEGER, 公費①薬剤一部負担金額 INTEGER, 公費①一部負担金額 INTEGER, "
        "公費②請求点 INTEGER, 公費②薬剤一部負担金額 INTEGER, 公費②一部負担金額 INTEGER, 生保受給者番号 TEXT, "
        "修正 INTEGER, レセプト発行済 INTEGER DEFAULT %1, 請求書発行済 INTEGER DEFAULT 0, 領収書発行済 INTEGER DEFAULT 0, "
        "控除金額 INTEGER DEFAULT 0); CREATE INDEX IX_月次診療_患者月 ON T_月次診療 (患者ID, 診療年月); "
        "CREATE INDEX IX_月次診療_月 ON T_月次診療 (診療年月);");
    // The trigger written straight into sqlite_schema with its type in capitals, unlike SQLite's
    // own lowercase entries; it is refused as a trigger all the same.
    QTest::newRow("trigger typed in capitals")
        << QStringLiteral("PRAGMA writable_schema=ON; INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql) "
                          "VALUES ('TRIGGER', 'empties', 'T_患者', 0, 'CREATE TRIGGER empties AFTER INSERT ON T_患者 "
                          "BEGIN DELETE FROM T_月次診療; END');")
        << QStringList{QStringLiteral("トリガー")};
    QTest::newRow("view") << QStringLiteral("CREATE VIEW 患者一覧 AS SELECT 氏名 FROM T_患者;")
                          << QStringList{QStringLiteral("ビュー")};
    QTest::newRow("disease number unique, conflicts ignored")
        << diseases.arg(QStringLiteral(" UNIQUE ON CONFLICT IGNORE"), QStringLiteral("INTEGER"))
        << QStringList{QStringLiteral("T_傷病名"), QStringLiteral("患者ID"), QStringLiteral("ON CONFLICT IGNORE")};
    QTest::newRow("disease line as text") << diseases.arg(QString(), QStringLiteral("TEXT"))
                                          << QStringList{QStringLiteral("T_傷病名"), QStringLiteral("行 TEXT")};
    QTest::newRow("treatment rows unique per month, conflicts ignored")
        << QStringLiteral("DROP TABLE T_月次診療明細; CREATE TABLE T_月次診療明細 (患者ID INTEGER, 診療年月 INTEGER, "
                          "ページ日 INTEGER, 行 INTEGER, Ｐコード INTEGER, 医事ID INTEGER, 点数・薬価 REAL, 数量 REAL, "
                          "回数 INTEGER, 計算区分 INTEGER, 診療行為名 TEXT, 点数 INTEGER, セット検査 INTEGER, "
                          "UNIQUE(患者ID, 診療年月) ON CONFLICT IGNORE); CREATE INDEX IX_月次診療明細_キー ON "
                          "T_月次診療明細 (患者ID, 診療年月, ページ日, 行);")
        << QStringList{QStringLiteral("T_月次診療明細"), QStringLiteral("UNIQUE")};
    QTest::newRow("receipt issued by default") << month.arg(1)
                                               << QStringList{QStringLiteral("T_月次診療"), QStringLiteral("レセプト発行済")};
    // A generated column under a column name the upgrade uses.
    QTest::newRow("generated column named as the upgrade's")
        << QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 保険一部負担金額修正 INTEGER GENERATED ALWAYS AS "
                          "(IIf(レセプト発行済, 0, 1)) VIRTUAL;")
        << QStringList{QStringLiteral("T_月次診療"), QStringLiteral("GENERATED")};
    QTest::newRow("check that refuses every save")
        << QStringLiteral("DROP TABLE T_医療機関マスター; CREATE TABLE T_医療機関マスター (表示名称 TEXT, 名称１ TEXT, "
                          "名称２ TEXT, 郵便番号 TEXT, 住所１ TEXT, 住所２ TEXT, 電話番号 TEXT, 県番号 TEXT, 機関コード TEXT, "
                          "CHECK (length(表示名称) < 0));")
        << QStringList{QStringLiteral("T_医療機関マスター"), QStringLiteral("CHECK")};
    QTest::newRow("index on an expression")
        << QStringLiteral("CREATE INDEX IX_重い ON T_月次診療明細 (printf('%.*c', 100000, 'x'));")
        << QStringList{QStringLiteral("IX_重い")};
    QTest::newRow("index of ours on an expression")
        << QStringLiteral("DROP INDEX IX_月次診療_月; CREATE INDEX IX_月次診療_月 ON T_月次診療 (診療年月 || 'x');")
        << QStringList{QStringLiteral("IX_月次診療_月")};
    QTest::newRow("a table of its own") << QStringLiteral("CREATE TABLE メモ (本文 TEXT);")
                                        << QStringList{QStringLiteral("メモ")};
    QTest::newRow("a table missing") << QStringLiteral("DROP TABLE T_診療区分;")
                                     << QStringList{QStringLiteral("T_診療区分")};
    QTest::newRow("the work table with another column")
        << QStringLiteral("CREATE TABLE T_TMP (市町村番号 TEXT);") << QStringList{QStringLiteral("T_TMP")};
    // "other" is handled by the test: a new file with every medical table's name but columns of
    // its own.
    QTest::newRow("another program's file with our table names") << QStringLiteral("other")
                                                                 << QStringList{QStringLiteral("T_患者")};
}

void tst_Maintenance::restoreRefusesSchemasNotOurs()
{
    QFETCH(QString, change);
    QFETCH(QStringList, named);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 4, 2));
    // Every medical table made with an ID and a blob column.
    if (change == QLatin1String("other")) {
        QVERIFY(QFile::remove(saved));
        QString script;
        for (const QString &table : TDM1::IryoTables())
            script += QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY, 内容 BLOB);").arg(table);
        sqlite3 *db = nullptr;
        // Opening creates the empty file the script then fills.
        QCOMPARE(sqlite3_open(QFile::encodeName(saved).constData(), &db), SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(sql(saved, script));
    } else {
        QVERIFY(sql(saved, change));
    }
    // The changed backup is still a sound database: the refusal is about its shape.
    QCOMPARE(integrity(saved), QStringLiteral("ok"));
    const QByteArray before = bytes(live);
    const QStringList filesBefore = QDir(env.dir()).entryList(QDir::Files);

    const Maintenance::Result check = Maintenance::checkRestoreSource(saved, live, Kind::Iryo);
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
    // Both the check and the restore refuse, with the row's words in the message or the detail.
    for (const Maintenance::Result &refused : {check, r}) {
        QVERIFY(!refused.ok);
        QVERIFY2(refused.message.contains(QStringLiteral("リストアを中止します．")), qPrintable(refused.message));
        for (const QString &word : named)
            QVERIFY2((refused.message + refused.detail).contains(word), qPrintable(refused.message + refused.detail));
    }
    QCOMPARE(r.message, check.message);
    QCOMPARE(bytes(live), before);
    // Nothing left beside the files: the refused copy is gone.
    QStringList added = filesAdded(env.dir(), filesBefore);
    added.removeAll(QFileInfo(DatabaseLock::lockFilePath(live)).fileName());
    // The copy made during the refused restore is removed; only the lock file is new.
    QVERIFY2(added.isEmpty(), qPrintable(added.join(QLatin1Char(' '))));
    QCOMPARE(count(live, QStringLiteral("T_患者")), 6);
}

void tst_Maintenance::restoreTakesOurOwnSchemas_data()
{
    QTest::addColumn<QString>("made");
    // A backup of a file the main program has opened (upgraded, its number
    // index unique).
    QTest::newRow("the system's own backup") << "own";
    // One of a file as shipped before the upgrade's columns, with the
    // patient number index not yet unique.
    QTest::newRow("earlier version, index not unique") << "earlier";
    // The print program's columns and work table before the main
    // program's upgrade: the columns in another order.
    QTest::newRow("print program's additions first") << "print first";
}

void tst_Maintenance::restoreTakesOurOwnSchemas()
{
    QFETCH(QString, made);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString source = env.path(QStringLiteral("source.Mdb"));
    if (made == QLatin1String("own")) {
        // Opened and closed as the main program does, so the live file is upgraded before it is
        // backed up.
        QVERIFY(env.openCopiedDatabases());
        env.closeDatabases();
        QVERIFY(addPatients(live, 1, 5));
        QVERIFY(Maintenance::backUp(live, source, Kind::Iryo, {live}).ok);
        // The live file gets 2 more patients, 7; the backup has 5.
        QVERIFY(addPatients(live, 6, 2));
    } else {
        QVERIFY(QFile::copy(live, source));
        // Made writable for the owner so the script can change the copy.
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(addPatients(source, 1, 5));
        QString script;
        if (made == QLatin1String("earlier")) {
            // The patient index rebuilt without UNIQUE.
            script = QStringLiteral("DROP INDEX IX_患者_患者ID; CREATE INDEX IX_患者_患者ID ON T_患者 (患者ID);");
        } else {
            // The print program's statements first, then the upgrade's, then the print program's
            // work table.
            for (const QString &s : FileSchema::printProgramStatements() + TDM1::UpgradeStatements())
                script += s + QStringLiteral(";\n");
            script += QStringLiteral("CREATE TABLE TEMP_負担金 (患者ID INTEGER, 診療年月 INTEGER, 保険薬剤一部負担金額 INTEGER, "
                                     "保険一部負担金額 INTEGER); CREATE INDEX PrimaryIndex ON TEMP_負担金 (患者ID); "
                                     "CREATE INDEX PrimaryIndex1 ON TEMP_負担金 (診療年月);");
        }
        QVERIFY(sql(source, script));
    }
    QVERIFY2(Maintenance::checkRestoreSource(source, live, Kind::Iryo).ok,
             qPrintable(Maintenance::checkRestoreSource(source, live, Kind::Iryo).message));
    const Maintenance::Result r = Maintenance::restore(source, live, Kind::Iryo);
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    // The restored file has the source's 5 patients.
    QCOMPARE(count(live, QStringLiteral("T_患者")), 5);
    // The main program works on it as on its own.
    QVERIFY(env.openCopiedDatabases());
}

void tst_Maintenance::restorePutsInPlaceTheCopyItChecked()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    const QString planted = env.path(QStringLiteral("planted.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 4, 2));
    QVERIFY(QFile::copy(saved, planted));
    QVERIFY(sql(planted, QStringLiteral("CREATE TRIGGER empties AFTER INSERT ON T_患者 BEGIN DELETE FROM T_月次診療; END;")));
    // The hook is cleared when the test ends, so later tests restore without it.
    const auto cleared = qScopeGuard([] { Maintenance::Testing::setAfterRestoreCopy({}); });

    // A file swapped in for the source once it has been copied is not
    // what is put in place: the copy is.
    Maintenance::Testing::setAfterRestoreCopy([&](const QString &) {
        // After the source has been copied, the backup on disk is swapped for the one with a
        // trigger.
        QVERIFY(QFile::remove(saved));
        QVERIFY(QFile::copy(planted, saved));
    });
    Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    // The live file has the 4 patients of the copy taken before the swap, and its schema matches
    // the system's.
    QCOMPARE(count(live, QStringLiteral("T_患者")), 4);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(live).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const FileSchema::Difference diff = FileSchema::firstDifference(db, FileSchema::File::Iryo);
    sqlite3_close(db);
    QVERIFY2(diff.none(), qPrintable(diff.text));

    // What the check reads is the copy: a change to it is refused.
    const QByteArray before = bytes(live);
    // Now the copy itself gets a trigger after it is made, while the source has none.
    Maintenance::Testing::setAfterRestoreCopy([](const QString &copy) {
        QVERIFY(sql(copy, QStringLiteral("CREATE TRIGGER empties AFTER INSERT ON T_患者 BEGIN SELECT 1; END;")));
    });
    // The source reset to the planted file with its trigger dropped.
    QVERIFY(QFile::remove(saved));
    QVERIFY(QFile::copy(planted, saved));
    QVERIFY(sql(saved, QStringLiteral("DROP TRIGGER empties;")));
    r = Maintenance::restore(saved, live, Kind::Iryo);
    // The check reads the copy, finds the trigger and refuses; the live file is unchanged.
    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(QStringLiteral("トリガー")), qPrintable(r.message));
    QCOMPARE(bytes(live), before);
}

void tst_Maintenance::copiesKeepTheLiveFileSharing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("group folder") << 0660;
    QTest::newRow("group reads") << 0640;
    QTest::newRow("owner alone") << 0600;
}

void tst_Maintenance::copiesKeepTheLiveFileSharing()
{
    QFETCH(int, mode);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString backup = env.path(QStringLiteral("backup.Mdb"));
    QVERIFY(addPatients(live, 1, 3));
    // The clinic's group, which the files of the folder share.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(live).constData(), &st), 0);
    // Root may give the file any group, here 4242; another user keeps the file's own group.
    const gid_t group = ::getuid() == 0 ? gid_t(4242) : st.st_gid;
    QCOMPARE(::chown(QFile::encodeName(live).constData(), uid_t(-1), group), 0);
    QCOMPARE(::chmod(QFile::encodeName(live).constData(), mode_t(mode)), 0);
    // umask 022 would take group write from new files, so a 0660 that survives shows the mode was
    // given explicitly.
    const mode_t oldMask = ::umask(022);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });

    // Mode bits in octal and the group id, as "640 4242"; "missing" when stat fails.
    const auto sharing = [](const QString &file) {
        struct stat s {};
        if (::stat(QFile::encodeName(file).constData(), &s) != 0)
            return QStringLiteral("missing");
        return QString::number(s.st_mode & 07777, 8) + QLatin1Char(' ') + QString::number(s.st_gid);
    };
    const QString expected = QString::number(mode, 8) + QLatin1Char(' ') + QString::number(group);
    const Maintenance::Result backedUp = Maintenance::backUp(live, backup, Kind::Iryo, {live});
    QVERIFY2(backedUp.ok, qPrintable(backedUp.message + backedUp.detail));
    QCOMPARE(sharing(backup), expected);

    // The backup made owner-only: the restored live file and the safety copy must take the live
    // file's sharing, not the backup's.
    QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner));
    const Maintenance::Result restored = Maintenance::restore(backup, live, Kind::Iryo);
    QVERIFY2(restored.ok, qPrintable(restored.message + restored.detail));
    QCOMPARE(sharing(live), expected);
    QCOMPARE(sharing(restored.safetyCopy), expected);
}

void tst_Maintenance::plantedBesideTheFilesIsRefusedWithoutWaiting_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // "restore source": planted beside (or as) the backup chosen; the
    // others beside (or as) the live file. "" is the file's own name.
    for (const char *operation : {"backup", "compaction", "restore", "restore source"}) {
        // Four operations, each with link, dangling link and pipe at -wal, -shm and -journal, a
        // pipe as the file itself and, except for the restore source, a link as the file: 43 rows.
        for (const char *name : {"-wal", "-shm", "-journal"}) {
            for (const char *kind : {"link", "dangling link", "pipe"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 at %3").arg(QLatin1String(operation), QLatin1String(kind),
                                                                             QLatin1String(name))))
                    << QString::fromLatin1(operation) << QString::fromLatin1(name) << QString::fromLatin1(kind);
        }
        QTest::newRow(qPrintable(QLatin1String(operation) + QStringLiteral(", pipe as the file")))
            << QString::fromLatin1(operation) << QString() << QStringLiteral("pipe");
        // A link under the data file's own name leads to another's file:
        // never read, written or replaced. A backup chosen may be a link.
        if (std::strcmp(operation, "restore source") != 0)
            QTest::newRow(qPrintable(QLatin1String(operation) + QStringLiteral(", link as the file")))
                << QString::fromLatin1(operation) << QString() << QStringLiteral("link");
    }
}

// Another user of the data folder puts a link or a pipe where SQLite would
// open the file or its working files: backup, compaction and restore
// return at once, refused with the name and what to do about it, and
// neither the live file nor what was planted is changed.
void tst_Maintenance::plantedBesideTheFilesIsRefusedWithoutWaiting()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const TestSupport::NoHang noHang(20);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("usb/IryoData.Mdb"));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("usb"))));
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    // The restore source rows plant beside the backup; the other rows beside the live file.
    const QString base = operation == QLatin1String("restore source") ? saved : live;
    const QString at = base + name;
    QFile::remove(at);
    const bool asFile = name.isEmpty();
    // When the live file itself was replaced there is nothing of it to compare.
    const QByteArray liveBefore = asFile && base == live ? QByteArray() : bytes(live);
    TestSupport::Planted planted{kind, {}, {}};
    QVERIFY(planted.plant(at));
    // Listed with QDir::System so the planted pipe and dangling links are among the names before.
    const QStringList filesBefore = QDir(env.dir()).entryList(QDir::Files | QDir::System);

    Maintenance::Result r;
    QString failed;
    if (operation == QLatin1String("backup")) {
        r = Maintenance::backUp(live, env.path(QStringLiteral("usb/copy.Mdb")), Kind::Iryo, {live});
        failed = QStringLiteral("医療データのバックアップに失敗しました．");
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("usb/copy.Mdb"))));
    } else if (operation == QLatin1String("compaction")) {
        r = Maintenance::compact(live, Kind::Iryo, env.path(QStringLiteral("Temp")));
        failed = QStringLiteral("医療データの最適化に失敗しました。");
    } else {
        failed = QStringLiteral("医療データのリストアに失敗しました．");
        // The restore's own check is refused too, and restore gives the same detail.
        const Maintenance::Result checked = Maintenance::checkRestoreSource(saved, live, Kind::Iryo);
        QVERIFY(!checked.ok);
        r = Maintenance::restore(saved, live, Kind::Iryo);
        QCOMPARE(r.detail, checked.detail);
    }
    QVERIFY(!r.ok);
    // Named as the clerk finds it, with what to do.
    const QString shown = QDir::toNativeSeparators(LiveDataFiles::resolvedPath(base) + name);
    const QString named = QDir::toNativeSeparators(at);
    QVERIFY2(r.detail.contains(shown) || r.detail.contains(named), qPrintable(r.message + QLatin1Char('\n') + r.detail));
    QVERIFY2(r.detail.endsWith(SafeOpen::notPlainFileHint()), qPrintable(r.detail));
    // A pipe as the chosen backup has a message of its own; every other row has the plain failure
    // line.
    if (!(asFile && operation == QLatin1String("restore source")))
        QCOMPARE(r.message, failed);
    QVERIFY(planted.untouched());
    // The live file's bytes are compared whenever they could be read before.
    if (!liveBefore.isEmpty())
        QCOMPARE(bytes(live), liveBefore);
    // Nothing made beside it but the in-use mark.
    QStringList added = filesAdded(env.dir(), filesBefore);
    added.removeAll(QFileInfo(DatabaseLock::lockFilePath(live)).fileName());
    QCOMPARE(added, QStringList());
}

// A backup replaced by a pipe once its name has been checked is not waited
// on, by the restore's check nor by the restore.
void tst_Maintenance::restoreSourceSwappedForAPipeIsNotWaitedOn()
{
    const TestSupport::NoHang noHang(20);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    const QString spare = env.path(QStringLiteral("spare.Mdb"));
    QVERIFY(QFile::copy(saved, spare));
    const QByteArray before = bytes(live);
    const auto cleared = qScopeGuard([] { Maintenance::Testing::setBeforeSourceRead({}); });
    int calls = 0;
    // Before each read of the source the hook puts a named pipe in its place.
    Maintenance::Testing::setBeforeSourceRead([&](const QString &source) {
        ++calls;
        QVERIFY(QFile::remove(source));
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0666), 0);
    });
    const Maintenance::Result checked = Maintenance::checkRestoreSource(saved, live, Kind::Iryo);
    QVERIFY(!checked.ok);
    QVERIFY2(checked.detail.contains(QDir::toNativeSeparators(saved)), qPrintable(checked.detail));
    QVERIFY(checked.detail.endsWith(SafeOpen::notPlainFileHint()));
    // The backup put back before restore, which meets the pipe again through the hook.
    QVERIFY(QFile::remove(saved));
    QVERIFY(QFile::copy(spare, saved));
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
    QVERIFY(!r.ok);
    QVERIFY2(r.detail.endsWith(SafeOpen::notPlainFileHint()), qPrintable(r.message + r.detail));
    // Two calls: one read by the check, one by the restore.
    QCOMPARE(calls, 2);
    QCOMPARE(bytes(live), before);
    // No temporary copy and no safety copy were made.
    QVERIFY(QDir(env.dir()).entryList({QStringLiteral("*orvane-tmp*"), QStringLiteral("*.bak-*")}, QDir::Files).isEmpty());
}

void tst_Maintenance::backupRefusesTheWorkFolder_data()
{
    QTest::addColumn<QString>("destination");
    // Destinations inside the compaction work folder: directly, in its Compact folder, through a
    // link, and through a link with "..".
    QTest::newRow("work folder") << "Temp/IryoData.Mdb";
    QTest::newRow("its inner folder") << "Temp/Compact/IryoData.Mdb";
    QTest::newRow("through a link") << "linked/IryoData.Mdb";
    QTest::newRow("through a link and ..") << "elsewhere/down/../IryoData.Mdb";
}

// Compaction keeps its copy in the work folder under the file's own name:
// a backup there would be written over by the next compaction.
void tst_Maintenance::backupRefusesTheWorkFolder()
{
    QFETCH(QString, destination);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 3));
    // Temp/Compact/inner: a folder below the work folder, where a backup may go.
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Temp/Compact/inner"))));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("elsewhere"))));
    QVERIFY(QFile::link(env.path(QStringLiteral("Temp")), env.path(QStringLiteral("linked"))));
    // "down" leads into the work folder: its ".." is the work folder, not "elsewhere".
    QVERIFY(QFile::link(env.path(QStringLiteral("Temp/Compact")), env.path(QStringLiteral("elsewhere/down"))));
    // The folder the refusal must name, resolved: Temp/Compact for that row, Temp for the others,
    // the ".." row included.
    const QString work = QFileInfo(env.path(destination == QLatin1String("Temp/Compact/IryoData.Mdb")
                                                ? QStringLiteral("Temp/Compact")
                                                : QStringLiteral("Temp")))
                             .canonicalFilePath();
    const Maintenance::Result r = Maintenance::backUp(live, env.path(destination), Kind::Iryo, {live});
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("バックアップ先に最適化の作業フォルダは選べません．\n") + QDir::toNativeSeparators(work)
                            + QStringLiteral("\n別の保存先を選んでください．"));
    // No backup was written there.
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("/IryoData.Mdb")));
    // Beside it, in a folder of its own, a backup is taken.
    const Maintenance::Result beside =
        Maintenance::backUp(live, env.path(QStringLiteral("Temp/Compact/inner/IryoData.Mdb")), Kind::Iryo, {live});
    QVERIFY2(beside.ok, qPrintable(beside.message + beside.detail));
}

// A file held by a program of another computer (seen here as a lock no
// program of this computer holds) is said to be used there, not by a
// program to be closed here.
void tst_Maintenance::fileHeldFromAnotherComputerIsSaidSo()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    const QByteArray before = bytes(live);
    // An exclusive hold on the live file's lock for the first checks.
    DatabaseLock::Hold held = DatabaseLock::Hold::exclusive(live);
    QVERIFY(held.held());
    const QString here = QStringLiteral("医療データは他のプログラムが使用中です．\nOrvaneを終了してから実行してください．");
    const QString there =
        QStringLiteral("医療データは他のコンピュータで使用中です．\nそのコンピュータでの作業が終わってから実行してください．");
    // This process stands for a program of this computer.
    QCOMPARE(Maintenance::compact(live, Kind::Iryo, env.path(QStringLiteral("Temp"))).message, here);
    QCOMPARE(Maintenance::restore(saved, live, Kind::Iryo).message, here);

    // The system's table without a program's lock on it (the lock of the
    // folder's file service, another file's): held from elsewhere.
    struct stat st {};
    // The lock file's inode, for lines about it in the lock table read below.
    QCOMPARE(::stat(QFile::encodeName(DatabaseLock::lockFilePath(live)).constData(), &st), 0);
    const QByteArray inode = QByteArray::number(qulonglong(st.st_ino));
    // A different inode, for a line about another file.
    const QByteArray other = QByteArray::number(qulonglong(st.st_ino) + 1);
    const QString table = env.path(QStringLiteral("locks"));
    // Three lines: a POSIX lock on the lock file, a FLOCK on another inode and, after "->", a
    // waiter's FLOCK on the lock file; none counts as a program's lock on it here.
    QVERIFY(writeFile(table, "1: POSIX  ADVISORY  WRITE 4242 fe:00:" + inode + " 0 EOF\n2: FLOCK  ADVISORY  WRITE 4243 fe:00:"
                                 + other + " 0 EOF\n3: -> FLOCK  ADVISORY  WRITE 4244 fe:00:" + inode + " 0 EOF\n"));
    // The lock table is read from this file until the guard resets it.
    DatabaseLock::Testing::setLocksTable(table);
    const auto systemTable = qScopeGuard([] { DatabaseLock::Testing::setLocksTable({}); });
    QCOMPARE(Maintenance::compact(live, Kind::Iryo, env.path(QStringLiteral("Temp"))).message, there);
    QCOMPARE(Maintenance::restore(saved, live, Kind::Iryo).message, there);
    QCOMPARE(Maintenance::inUseMessage(Kind::Iryo, live), there);
    // The menu's check before a start or a compaction says so too.
    const Maintenance::FileCheck checked = Maintenance::checkFile(live, Kind::Iryo);
    QCOMPARE(int(checked.state), int(Maintenance::FileCheck::State::Unusable));
    QCOMPARE(checked.detail, there);
    // A program's lock listed: this computer.
    QVERIFY(writeFile(table, "1: FLOCK  ADVISORY  WRITE 4242 fe:00:" + inode + " 0 EOF\n"));
    // A FLOCK line on the lock file's inode: a program here.
    QCOMPARE(Maintenance::inUseMessage(Kind::Iryo, live), here);
    // Held by nobody: no other computer either.
    QVERIFY(writeFile(table, ""));
    // An empty table and the hold released: not held from another computer either.
    held.release();
    QVERIFY(!DatabaseLock::heldByAnotherComputer(live));
    QCOMPARE(bytes(live), before);
}

void tst_Maintenance::restoreRefusesACopySwappedBeforeItIsPutInPlace_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("before its check") << QStringLiteral("check");
    QTest::newRow("while the safety copy is written") << QStringLiteral("safety copy");
}

// Another user of the data folder puts a file of his own (one with a
// trigger that empties the month records) under the name of restore's
// checked copy: restore refuses, says so, and the live file stays as it was.
void tst_Maintenance::restoreRefusesACopySwappedBeforeItIsPutInPlace()
{
    QFETCH(QString, when);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    const QString planted = env.path(QStringLiteral("planted.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 4, 2));
    QVERIFY(QFile::copy(saved, planted));
    // A trigger that empties the month records on any update of a patient.
    QVERIFY(sql(planted, QStringLiteral("CREATE TRIGGER empties AFTER UPDATE ON T_患者 BEGIN DELETE FROM T_月次診療; END;")));
    const QByteArray before = bytes(live);
    const QDir folder(env.dir());
    bool swapped = false;
    // Renames the planted file over the single restore copy in the folder.
    const auto swap = [&] {
        const QStringList copies =
            folder.entryList({QStringLiteral("IryoData.Mdb.orvane-tmp-*")}, QDir::Files | QDir::System);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(::rename(QFile::encodeName(planted).constData(),
                          QFile::encodeName(folder.filePath(copies.first())).constData()),
                 0);
        swapped = true;
    };
    const auto cleared = qScopeGuard([] { Maintenance::Testing::setAfterRestoreCopy({}); });
    Maintenance::Progress progress;
    if (when == QLatin1String("check")) {
        // Swapped right after the copy is made, before it is checked.
        Maintenance::Testing::setAfterRestoreCopy([&](const QString &) { swap(); });
    } else {
        // Swapped at a progress call once the safety copy's temporary file exists, after the
        // check.
        progress = [&] {
            if (!swapped && !folder.entryList({QStringLiteral("IryoData.Mdb.bak-*orvane-tmp-*")}, QDir::Files).isEmpty())
                swap();
        };
    }
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo, progress);
    // The swap happened and the restore refused it with a message of its own.
    QVERIFY(swapped);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("リストア用に確認したファイルが，他のもので置き換えられました．\nリストアを中止します．"));
    QCOMPARE(bytes(live), before);
    // The live file keeps its 6 patients.
    QCOMPARE(count(live, QStringLiteral("T_患者")), 6);
    // His file is neither put in place nor removed.
    QCOMPARE(folder.entryList({QStringLiteral("IryoData.Mdb.orvane-tmp-*")}, QDir::Files).size(), 1);
}

void tst_Maintenance::backupOntoADiskWithoutModes_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("mode");
    // Three errors by three modes, nine rows, named like "EPERM 660".
    for (const auto &[name, error] : {std::pair{"ENOSYS", ENOSYS}, std::pair{"EPERM", EPERM},
                                      std::pair{"EOPNOTSUPP", EOPNOTSUPP}}) {
        for (int mode : {0644, 0660, 0600})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(mode, 0, 8))) << error << mode;
    }
}

// A FAT stick, the clinic's usual backup disk, holds no modes: giving one
// fails there (ENOSYS through FUSE, EPERM from the kernel's drivers). The
// backup is written all the same, with the mode the copy was made with,
// which lets no one in whom the live file keeps out.
void tst_Maintenance::backupOntoADiskWithoutModes()
{
    QFETCH(int, error);
    QFETCH(int, mode);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 7));
    QCOMPARE(::chmod(QFile::encodeName(live).constData(), mode_t(mode)), 0);
    const QString usb = env.path(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(usb));
    const QString backup = usb + QStringLiteral("/IryoData.Mdb");
    const auto cleared = qScopeGuard([] { SafeWrite::Testing::setModeHook({}); });
    // Every attempt to give a mode to a path under usb fails with the row's error.
    SafeWrite::Testing::setModeHook([&](SafeWrite::Testing::ModeCall, const QString &path) {
        return path.startsWith(usb) ? error : 0;
    });
    const Maintenance::Result r = Maintenance::backUp(live, backup, Kind::Iryo, {live});
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QCOMPARE(count(backup, QStringLiteral("T_患者")), 7);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &st), 0);
    // No group or other bit the live file lacks: with 0600 any such bit on the backup fails, with
    // 0660 group bits are allowed.
    QCOMPARE(int(st.st_mode & 0077 & ~mode), 0);
    // Only the backup remains in usb.
    QCOMPARE(QDir(usb).entryList(QDir::Files), QStringList{QStringLiteral("IryoData.Mdb")});
}

void tst_Maintenance::failedFolderSyncFailsTheWork_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("backup") << QStringLiteral("backup");
    QTest::newRow("compaction") << QStringLiteral("compaction");
    QTest::newRow("restore") << QStringLiteral("restore");
}

// The folder of a file put in place is synced, so that the new name is on
// the disk before the work says it is done: a disk failing there fails the
// work with the system's words.
void tst_Maintenance::failedFolderSyncFailsTheWork()
{
    QFETCH(QString, work);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    const QByteArray before = bytes(live);
    const auto cleared = qScopeGuard([] { SafeWrite::Testing::setStepHook({}); });
    // Every folder sync fails with EIO.
    SafeWrite::Testing::setStepHook(
        [](SafeWrite::Step step, const QString &) { return step == SafeWrite::Step::SyncFolder ? EIO : 0; });
    Maintenance::Result r;
    if (work == QLatin1String("backup"))
        r = Maintenance::backUp(live, env.path(QStringLiteral("again.Mdb")), Kind::Iryo, {live});
    else if (work == QLatin1String("compaction"))
        r = Maintenance::compact(live, Kind::Iryo, GeneralMenu::compactionWorkFolder());
    else
        r = Maintenance::restore(saved, live, Kind::Iryo);
    QVERIFY(!r.ok);
    // The detail reports a disk read or write failure.
    QVERIFY2(r.detail.contains(QStringLiteral("ディスクの読み書きに失敗しました．")), qPrintable(r.message + r.detail));
    // A restore has already renamed its file before the sync, so only backup and compaction keep
    // the live file's bytes.
    if (work != QLatin1String("restore"))
        QCOMPARE(bytes(live), before);
}

void tst_Maintenance::plantedBackupDestinationIsReplacedNeverFollowed_data()
{
    // Rows of planted kinds at the backup's name.
    TestSupport::addPlantedRows({QStringLiteral("backup")});
}

// Another user of the backup folder puts a link or a pipe under the name
// the backup is saved as: a link is replaced by the backup, never written
// through; a pipe is refused as no file. Nothing waits.
void tst_Maintenance::plantedBackupDestinationIsReplacedNeverFollowed()
{
    QFETCH(QString, kind);
    const TestSupport::NoHang noHang;
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 3));
    const QString backup = env.path(QStringLiteral("backup.Mdb"));
    TestSupport::Planted planted{kind, {}, {}};
    QVERIFY(planted.plant(backup));
    const Maintenance::Result r = Maintenance::backUp(live, backup, Kind::Iryo, {live});
    // What a planted link leads to is never changed.
    QVERIFY(planted.targetUntouched());
    if (kind == QLatin1String("pipe")) {
        QVERIFY(!r.ok);
        QVERIFY(planted.untouched());
        // Told as it is, naming it.
        QCOMPARE(r.message, QStringLiteral("バックアップ先はファイルではありません．\n") + QDir::toNativeSeparators(backup)
                                + QLatin1Char('\n') + SafeOpen::notPlainFileHint());
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    // A link is replaced by a regular file with the backup's 3 patients.
    QVERIFY(QFileInfo(backup).isFile() && !QFileInfo(backup).isSymLink());
    QCOMPARE(count(backup, QStringLiteral("T_患者")), 3);
}


void tst_Maintenance::copySwappedForALinkIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("nth");   // the copy swapped, counted from 1
    QTest::newRow("backup") << QStringLiteral("backup") << 1;
    QTest::newRow("compaction") << QStringLiteral("compaction") << 1;
    QTest::newRow("restored copy") << QStringLiteral("restore") << 1;
    QTest::newRow("restore's safety copy") << QStringLiteral("restore") << 2;
}

// Another user of a folder the programs write a copy into puts a link to
// a file of his choosing (here an empty one, as SQLite would take it for an
// empty database) under the copy's name the moment it is made: the copy is
// written and checked through the file made, the file he named is never
// written, and nothing he planted is put in place.
void tst_Maintenance::copySwappedForALinkIsNeverWrittenThrough()
{
    QFETCH(QString, work);
    QFETCH(int, nth);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 4, 2));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("his"))));
    const QString his = env.path(QStringLiteral("his/notes.Mdb"));
    QVERIFY(writeFile(his, {}));
    int made = 0;
    QString swappedCopy;
    const auto cleared = qScopeGuard([] { Maintenance::Testing::setAfterCopyMade({}); });
    // Called for each copy made; on the nth it moves the copy aside and puts a link to his empty
    // file under its name.
    Maintenance::Testing::setAfterCopyMade([&](const QString &copy) {
        if (++made != nth)
            return;
        swappedCopy = copy;
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(copy + QStringLiteral(".moved")).constData()), 0);
        QVERIFY(QFile::link(his, copy));
    });
    Maintenance::Result r;
    const QString backup = env.path(QStringLiteral("usb/IryoData.Mdb"));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("usb"))));
    if (work == QLatin1String("backup"))
        r = Maintenance::backUp(live, backup, Kind::Iryo, {live});
    else if (work == QLatin1String("compaction"))
        r = Maintenance::compact(live, Kind::Iryo, env.path(QStringLiteral("Temp")));
    else
        r = Maintenance::restore(saved, live, Kind::Iryo);
    QVERIFY(!swappedCopy.isEmpty());
    // His file stays empty and the link stays.
    QCOMPARE(QFileInfo(his).size(), 0);
    QVERIFY(QFileInfo(swappedCopy).isSymLink());
    // Backup and compaction fail and put nothing in place.
    if (work == QLatin1String("backup")) {
        QVERIFY(!r.ok);
        QVERIFY(!QFileInfo::exists(backup));
    } else if (work == QLatin1String("compaction")) {
        QVERIFY(!r.ok);
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("Temp/IryoData.Mdb"))));
        QCOMPARE(count(live, QStringLiteral("T_患者")), 6);
    } else if (nth == 1) {
        // The restored copy swapped: the restore fails and the live file keeps its 6 patients.
        QVERIFY(!r.ok);
        QCOMPARE(count(live, QStringLiteral("T_患者")), 6);
    } else {
        // The live file is kept whole under a name of its own instead.
        QVERIFY2(r.ok, qPrintable(r.message + r.detail));
        // The safety copy swapped: the restore goes on with no safety copy, the live file kept
        // whole under keptAt with its 6 patients.
        QVERIFY(r.safetyCopy.isEmpty());
        QCOMPARE(count(r.keptAt, QStringLiteral("T_患者")), 6);
        QCOMPARE(count(live, QStringLiteral("T_患者")), 4);
    }
}

void tst_Maintenance::workFolderLinkedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("linked");   // the link put in the programs' folder
    QTest::newRow("Temp to another's folder") << QStringLiteral("Temp");
    QTest::newRow("Temp to the data folder, its Compact to another's") << QStringLiteral("Temp/Compact");
}

// The work folder "Temp" lies in the programs' folder, which the clinic's
// users may all write: a link there may lead to the data folder (the copy
// then goes to its "Compact") and nowhere else. Another's folder is never
// written, and the refusal names the link.
void tst_Maintenance::workFolderLinkedElsewhereIsRefused()
{
    QFETCH(QString, linked);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(addPatients(live, 1, 5));
    const QString his = env.path(QStringLiteral("his"));
    QVERIFY(QDir().mkpath(his));
    const QString hisFile = his + QStringLiteral("/IryoData.Mdb");
    QVERIFY(writeFile(hisFile, "his own backup\n"));
    const QString temp = env.path(QStringLiteral("programs/Temp"));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("programs"))));
    // Temp itself is a link to his folder.
    if (linked == QLatin1String("Temp")) {
        QVERIFY(QFile::link(his, temp));
    } else {
        // Temp leads to the data folder, as allowed, but its Compact is a link to his folder.
        QVERIFY(QFile::link(env.dir(), temp));
        QVERIFY(QFile::link(his, temp + QStringLiteral("/Compact")));
    }
    const QByteArray before = bytes(live);
    const Maintenance::Result r = Maintenance::compact(live, Kind::Iryo, temp);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("医療データの最適化に失敗しました。"));
    // The detail names the link as it lies under programs and speaks of a link.
    QVERIFY2(r.detail.contains(QDir::toNativeSeparators(env.path(QStringLiteral("programs/")) + linked)), qPrintable(r.detail));
    QVERIFY2(r.detail.contains(QStringLiteral("リンク")), qPrintable(r.detail));
    // His file, his folder and the live file are as they were.
    QCOMPARE(bytes(hisFile), QByteArray("his own backup\n"));
    QCOMPARE(QDir(his).entryList(QDir::Files), QStringList{QStringLiteral("IryoData.Mdb")});
    QCOMPARE(bytes(live), before);
}

void tst_Maintenance::restoreFailingAfterItsRenameSaysTheDataWasReplaced_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("folder's sync fails") << QStringLiteral("sync");
    QTest::newRow("check cannot grow -shm on a full disk") << QStringLiteral("full");
    QTest::newRow("live name swapped for a link to another's database") << QStringLiteral("link");
}

// Once the restored file has the live file's name, the data is the
// backup's: a failure from there on says that the data was replaced and
// where the data it replaced was kept, never that the restore failed.
void tst_Maintenance::restoreFailingAfterItsRenameSaysTheDataWasReplaced()
{
    QFETCH(QString, failure);
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    // Another user's database in his own folder, of the same kind.
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("his"))));
    const QString his = env.path(QStringLiteral("his/IryoData.Mdb"));
    QVERIFY(QFile::copy(saved, his));
    bool renamed = false;
    std::unique_ptr<FailingDisk> full;
    const auto cleared = qScopeGuard([] { SafeWrite::Testing::setStepHook({}); });
    // Notes when the restored file is renamed over the live file, and starts the row's failure
    // from there.
    SafeWrite::Testing::setStepHook([&](SafeWrite::Step step, const QString &path) {
        if (step == SafeWrite::Step::Rename && path == live) {
            renamed = true;
            // From then on the disk is full for names containing IryoData.Mdb.
            if (failure == QLatin1String("full"))
                full = std::make_unique<FailingDisk>(FailingDisk::Fault::Full, QStringLiteral("IryoData.Mdb"));
        }
        // At the first folder sync after the rename, the restored file is moved aside and a link
        // to his file takes the live name.
        if (step == SafeWrite::Step::SyncFolder && renamed && failure == QLatin1String("link")) {
            // He puts a link to his file under the live name the moment the restored file took it.
            const QByteArray name = QFile::encodeName(live);
            // EIO if either step could not be done.
            if (::rename(name.constData(), QFile::encodeName(live + QStringLiteral(".restored")).constData()) != 0
                || ::symlink(QFile::encodeName(his).constData(), name.constData()) != 0)
                return EIO;
        }
        // In the sync row every folder sync after the rename fails with EIO.
        return step == SafeWrite::Step::SyncFolder && renamed && failure == QLatin1String("sync") ? EIO : 0;
    });
    const QByteArray hisBefore = bytes(his);
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
    // The failing disk goes before the checks.
    full.reset();
    QVERIFY(renamed);
    QVERIFY(!r.ok);
    QVERIFY(!r.safetyCopy.isEmpty());
    // The message says the data was replaced and names the safety copy in native separators.
    QCOMPARE(r.message, QStringLiteral("医療データはリストア元のデータに置き換わりましたが，その後の処理に失敗しました．\n"
                                       "リストア前のデータは ")
                            + QDir::toNativeSeparators(r.safetyCopy) + QStringLiteral(" に残しました．"));
    QVERIFY2(!r.detail.isEmpty(), qPrintable(r.message));
    QCOMPARE(count(live, QStringLiteral("T_患者")), 3);
    QCOMPARE(count(r.safetyCopy, QStringLiteral("T_患者")), 5);
    // His file is never opened through the link: nothing made beside it.
    QCOMPARE(bytes(his), hisBefore);
    // His file keeps its bytes and nothing is made beside it.
    QCOMPARE(QDir(env.path(QStringLiteral("his"))).entryList(QDir::Files), QStringList{QStringLiteral("IryoData.Mdb")});
}

// A sound backup taken with its log (-wal) beside it, in a folder the
// clerk cannot write (the log cannot be opened there): the check says
// so, naming the folder, not that the file is no backup.
void tst_Maintenance::walBackupWhoseLogCannotBeUsedIsSaidSo()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("cd"))));
    const QString saved = env.path(QStringLiteral("cd/saved.Mdb"));
    QVERIFY(liveWithBackup(live, saved, 3, 2));
    {
        // Rows left in the log, as a copy of a file in use keeps them.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(saved).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // No checkpoint on close, so the deletion stays in the -wal beside the backup.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Patient 3 deleted in the log only: read with its log the backup has 2 patients, without
        // it 3.
        QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode=WAL; DELETE FROM T_患者 WHERE 患者ID = 3", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    QVERIFY(QFileInfo::exists(saved + QStringLiteral("-wal")));
    const QByteArray before = bytes(live);
    Maintenance::Result checked;
    Maintenance::Result restored;
    {
        // The log beside the backup cannot be opened while the object lives.
        FailingDisk denied(FailingDisk::Fault::NoWrite, QStringLiteral("saved.Mdb-wal"));
        checked = Maintenance::checkRestoreSource(saved, live, Kind::Iryo);
        restored = Maintenance::restore(saved, live, Kind::Iryo);
    }
    for (const Maintenance::Result &r : {checked, restored}) {
        QVERIFY(!r.ok);
        QCOMPARE(r.message, QStringLiteral("医療データのリストアに失敗しました．"));
        // The detail starts by saying the -wal and -shm beside the source cannot be used, and
        // names their folder.
        QVERIFY2(r.detail.startsWith(QStringLiteral("リストア元のファイルのそばにある作業用のファイル（-wal，-shm）を使えないため")),
                 qPrintable(r.detail));
        QVERIFY2(r.detail.contains(QDir::toNativeSeparators(env.path(QStringLiteral("cd")))), qPrintable(r.detail));
    }
    QCOMPARE(bytes(live), before);
    // Where it can be used, the same backup is taken with the rows of its log.
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind::Iryo);
    // Without the failing disk the restore takes the log's rows: 2 patients.
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QCOMPARE(count(live, QStringLiteral("T_患者")), 2);
}

void tst_Maintenance::restoredValuesAreTakenOnlyWithinTheirBounds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");   // as SQL writes it
    QTest::addColumn<QString>("bound");   // the refusal's bound; empty: taken
    // Adds a row: name, kind, table, column, value as SQL writes it, and the bound.
    const auto row = [](const char *name, Kind kind, const char *table, const char *column, const char *value,
                        const char *bound) {
        QTest::newRow(name) << int(kind) << QString::fromUtf8(table) << QString::fromUtf8(column)
                            << QString::fromUtf8(value) << QString::fromUtf8(bound);
    };
    // A figure with a letter or a separator, a blob, a fraction where none
    // is taken, the 64-bit extremes, a double beyond them, one past the bound.
    row("cost with a letter", Kind::Iryo, "T_月次診療", "保険請求点", "'98765x'", "0～99999999");
    row("copay with a separator", Kind::Iryo, "T_月次診療", "保険一部負担金額", "'1,000'", "0～99999999");
    row("copay as a blob", Kind::Iryo, "T_月次診療", "保険一部負担金額", "x'3130'", "0～99999999");
    row("cost 1e308", Kind::Iryo, "T_月次診療", "保険請求点", "1e308", "0～99999999");
    row("cost the largest 64-bit figure", Kind::Iryo, "T_月次診療", "保険請求点", "9223372036854775807", "0～99999999");
    row("copay the smallest 64-bit figure", Kind::Iryo, "T_月次診療", "保険一部負担金額", "-9223372036854775808",
        "0～99999999");
    row("copay negative", Kind::Iryo, "T_月次診療", "保険薬剤一部負担金額", "-10", "0～99999999");
    row("copay of seven digits", Kind::Iryo, "T_月次診療", "公費①一部負担金額", "1000000", "0～999999");
    row("digits past 64 bits as text", Kind::Iryo, "T_月次診療", "控除金額", "'99999999999999999999'", "0～199999998");
    row("days past the month", Kind::Iryo, "T_月次診療", "保険診療日数", "32", "0～31");
    row("count with a fraction", Kind::Iryo, "T_月次診療明細", "回数", "2.5", "0～99");
    row("quantity past 9999.99", Kind::Iryo, "T_月次診療明細", "数量", "10000.5", "0～9999.99");
    row("points of eight digits", Kind::Iryo, "T_月次診療点数", "点数", "10000000", "0～9999999");
    row("share past 100", Kind::Iryo, "T_患者", "補助割合", "101", "0～100");
    row("price of nine digits", Kind::Yakuzai, "T_薬剤", "点数・薬価", "100000000", "0～99999999");
    // NULL, 0 and '' alike, digits as text, the bounds themselves, a fraction where one is taken.
    row("cost NULL", Kind::Iryo, "T_月次診療", "保険請求点", "NULL", "");
    row("copay empty text", Kind::Iryo, "T_月次診療", "保険一部負担金額", "''", "");
    row("copay 0", Kind::Iryo, "T_月次診療", "保険一部負担金額", "0", "");
    // The copay list saves the month's cost and its copays as typed, to
    // eight digits; a computed copay of a share of 10 goes past six digits
    // too; the deduction reaches both copays in full at a 100% subsidy.
    row("cost the copay list takes", Kind::Iryo, "T_月次診療", "保険請求点", "99999999", "");
    row("copay the copay list takes", Kind::Iryo, "T_月次診療", "保険一部負担金額", "99999999", "");
    row("drug copay the copay list takes", Kind::Iryo, "T_月次診療", "保険薬剤一部負担金額", "99999999", "");
    row("computed copay of a share of 10", Kind::Iryo, "T_月次診療", "保険一部負担金額", "1000000", "");
    row("deduction of both copays in full", Kind::Iryo, "T_月次診療", "控除金額", "199999998", "");
    row("copay past the copay list", Kind::Iryo, "T_月次診療", "保険一部負担金額", "100000000", "0～99999999");
    row("quantity 9999.99", Kind::Iryo, "T_月次診療明細", "数量", "9999.99", "");
    row("price with a fraction", Kind::Yakuzai, "T_薬剤", "点数・薬価", "12345.67", "");
}

// A backup from outside is taken only in the shape the programs write: a
// figure no entry field would take (the reports would print "0 円" or a
// wrapped sum for it) is refused, naming its table, its column and the
// bound, and the live file stays as it was.
void tst_Maintenance::restoredValuesAreTakenOnlyWithinTheirBounds()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, bound);
    TestSupport::TestEnv env;
    const QString iryo = freshLive(env);
    const QString live = Kind(kind) == Kind::Iryo ? iryo : env.path(QStringLiteral("YakuzaiData.Mdb"));
    const QString saved = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(QFile::copy(live, saved));
    QString insert;
    // Insert statements per table: %1 the column, %2 the value, %3 the table where two tables
    // share a shape.
    if (table == QStringLiteral("T_月次診療"))
        insert = QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, %1) VALUES (1, 202405, %2)");
    else if (table == QStringLiteral("T_月次診療明細") || table == QStringLiteral("T_月次診療点数"))
        insert = QStringLiteral("INSERT INTO %3 (患者ID, 診療年月, ページ日, %1) VALUES (1, 202405, 3, %2)");
    else if (table == QStringLiteral("T_患者"))
        insert = QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, %1) VALUES (1, '山田　花子', %2)");
    else
        insert = QStringLiteral("INSERT INTO T_薬剤 (ID, 薬剤名, %1) VALUES (1234, 'ロキソプロフェン錠', %2)");
    // %3 is replaced first, then arg fills %1 and %2: T_月次診療明細, 回数, 2.5 inserts 2.5 into 回数 of
    // that table.
    QVERIFY(sql(saved, insert.replace(QStringLiteral("%3"), table).arg(column, value)));
    const QByteArray before = bytes(live);

    const Maintenance::Result checked = Maintenance::checkRestoreSource(saved, live, Kind(kind));
    const Maintenance::Result r = Maintenance::restore(saved, live, Kind(kind));
    // An empty bound: the check and the restore both take the backup, and the live file has the
    // one row.
    if (bound.isEmpty()) {
        QVERIFY2(checked.ok && r.ok, qPrintable(checked.message + r.message + r.detail));
        QCOMPARE(count(live, table), 1);
        return;
    }
    for (const Maintenance::Result &refused : {checked, r}) {
        QVERIFY(!refused.ok);
        // Each refusal names the table, the column and the bound.
        QVERIFY2(refused.message.startsWith(QStringLiteral("リストア元のファイルには，このシステムでは入力できない値があります．\n")
                                            + table + QStringLiteral(" の ") + column + QStringLiteral("：")),
                 qPrintable(refused.message));
        QVERIFY2(refused.message.contains(bound), qPrintable(refused.message));
    }
    // A refused value leaves the live file byte for byte.
    QCOMPARE(bytes(live), before);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Started as a helper, the program runs childMain with its arguments after the program name
    // and returns its exit code; otherwise it runs the tests.
    if (isChild())
        return childMain(app.arguments().mid(1));
    tst_Maintenance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_maintenance.moc"
