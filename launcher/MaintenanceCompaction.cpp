#include "launcher/Maintenance.h"
#include "core/SafeWrite.h"
#include "launcher/MaintenanceCopy.h"
#include "core/AppPaths.h"
#include "core/DatabaseLock.h"
#include "core/LiveDataFiles.h"

#include <QDir>
#include <QFileInfo>

namespace Maintenance {

using namespace Internal;
using LiveDataFiles::resolvedPath;

namespace {

// The refusal of a link as compaction's work folder: the folder named may
// be a link to the live file's folder (the copy then goes to its
// "Compact"), no other; nor may the folder the copy goes to, work, be a
// link. Empty when there is none.
QString workFolderLinkRefusal(const QString &live, const QString &workFolder, const QString &work)
{
    const QString named = QDir::cleanPath(QDir(workFolder).absolutePath());
    QString link;
    if (QFileInfo(named).isSymLink() && !sameFolder(named, folderOfFile(live)))
        link = named;
    else if (QFileInfo(work).isSymLink())
        link = work;
    if (link.isEmpty())
        return {};
    return QStringLiteral("最適化の作業フォルダに，データのフォルダ以外へのリンクが置かれています．\n")
        + QDir::toNativeSeparators(link) + QStringLiteral("\nこのリンクを取り除いてください．");
}

} // namespace

QString workFolder()
{
    return AppPaths::programFile(QStringLiteral("Temp"));
}

QString compactionFolder(const QString &live, const QString &workFolder)
{
    const QString dataFolder = folderOfFile(live);
    const QString inner = QDir(workFolder).filePath(QStringLiteral("Compact"));
    for (const QString &folder : {workFolder, inner}) {
        if (!sameFolder(folder, dataFolder))
            return QDir::cleanPath(QDir(folder).absolutePath());
    }
    return {};
}

Result compact(const QString &path, Kind kind, const QString &workFolder, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("の最適化に失敗しました。");
    // Nothing is made beside the file a link under its name leads to.
    if (QFileInfo(path).isSymLink())
        return {false, failed, liveNameRefusal(path)};
    // Held to the end: no program opens the file while it is compacted.
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(path);
    if (alone.fileDenied())
        return {false, failed, DatabaseLock::deniedText(path)};
    if (!alone.held())
        return {false, inUseMessage(kind, path), {}};
    if (const QString odd = liveNameRefusal(path); !odd.isEmpty())
        return {false, failed, odd};
    if (!QFileInfo(path).isFile())
        return {false, failed, {}};
    // The copy is kept in the work folder under the file's own name: in the
    // live file's folder it would be the live file.
    const QString work = compactionFolder(path, workFolder);
    if (work.isEmpty())
        return {false, failed, sameFolderText(workFolder)};
    if (const QString odd = workFolderLinkRefusal(path, workFolder, work); !odd.isEmpty())
        return {false, failed, odd};
    // What a run that fails on the way (a full disk above all) leaves beside
    // the file goes again once its connection is closed.
    const QString real = resolvedPath(path);
    const bool hadWal = QFileInfo::exists(real + QStringLiteral("-wal"));
    const bool hadShm = QFileInfo::exists(real + QStringLiteral("-shm"));
    const Result r = [&]() -> Result {
        Connection db(path, true, false, false);
        // A failure in the system's words: a full disk by its folder.
        const auto why = [&db, &path] {
            const int code = db.code() == SQLITE_OK ? SQLITE_ERROR : db.code();
            return reasonAt(code, (code & 0xff) == SQLITE_FULL ? folderOfFile(path) : path);
        };
        const auto checkFailed = [&db, &why] { return (db.code() & 0xff) == SQLITE_FULL ? why() : db.error(); };
        if (!db.isOpen())
            return {false, failed, checkFailed()};
        if (!db.quickCheck() || !db.hasTables(kind))
            return {false, failed, checkFailed()};
        if (!QDir().mkpath(work))
            return {false, failed, QDir::toNativeSeparators(work)};
        SafeWrite::removeStoppedTemporaries(work);
        // A checked compacted copy first: VACUUM in place starts only when
        // the whole file could be read and written anew.
        const Result copy = writeCopy(db, QDir(work).filePath(fileName(kind)), kind, progress, true, path);
        if (!copy.ok)
            return {false, failed, copy.detail};
        db.setProgress(&progress);
        const bool vacuumed = db.exec(QStringLiteral("VACUUM"));
        db.setProgress(nullptr);
        if (!vacuumed)
            return {false, failed, why()};
        QStringList answer;
        if (!db.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QString(), &answer))
            return {false, failed, why()};
        if (!db.quickCheck())
            return {false, failed, why()};
        return {true, label(kind) + QStringLiteral("を最適化しました。"), {}};
    }();
    if (!r.ok)
        removeWorkingFilesLeft(real, hadWal, hadShm);
    return r;
}

} // namespace Maintenance
