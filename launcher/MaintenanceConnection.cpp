/*
 * Implements the helpers the maintenance work shares. They turn SQLite and system errors into the
 * clerk's words and look at the names SQLite would use beside a database (the file and its
 * -journal, -wal and -shm files) without opening them. They also compare folders by device and
 * inode and clear working files a failed check left behind. removeWorkingFilesLeft opens the file
 * through Connection in exclusive locking mode, so the cleanup happens only when no other
 * connection holds it.
 */
#include "launcher/MaintenanceConnection.h"
#include "core/DatabaseError.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Maintenance::Internal {

using LiveDataFiles::resolvedPath;

namespace {

// Whether the system's errors a and b are told to the clerk alike, by the
// one table of their words (SafeWrite::reasonText).
bool toldAlike(int a, int b)
{
    // Both texts are asked for a Write step, so two errno values count as alike when the reason
    // table gives them the same words, not only when they are equal.
    return SafeWrite::reasonText({SafeWrite::Step::Write, a, {}}) == SafeWrite::reasonText({SafeWrite::Step::Write, b, {}});
}

} // namespace

int plainerCode(int rc, int errnum)
{
    const int primary = rc & 0xff;
    // Only open and I/O failures that came with an errno are refined; every other code passes
    // unchanged, extended bits kept.
    if (errnum == 0 || (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR))
        return rc;
    // For example SQLITE_IOERR_WRITE (primary SQLITE_IOERR) with ENOSPC becomes plain SQLITE_FULL,
    // dropping the extended bits.
    if (toldAlike(errnum, ENOSPC))
        return SQLITE_FULL;
    if (primary == SQLITE_CANTOPEN && toldAlike(errnum, EACCES))
        return SQLITE_READONLY;
    return rc;
}

QString reasonAt(int code, const QString &file)
{
    // SQLITE_OK is told as SQLITE_ERROR, since it is no failure to tell; the code reaches
    // DatabaseErrorText as the error's native code text.
    return DatabaseErrorText(QSqlError(QString(), QDir::toNativeSeparators(file), QSqlError::UnknownError,
                                       QString::number(code == SQLITE_OK ? SQLITE_ERROR : code)));
}

const QStringList &workingSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

QString notPlainAt(const QString &path)
{
    // A dangling link fails QFileInfo::exists but is still a name SQLite would follow, so
    // isSymLink is asked as well.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) {
        if (!SafeOpen::leadsToPlainFile(path))
            return path;
    }
    // Working files are looked for under the given name and the resolved one, as SQLite keeps them
    // beside the real file.
    for (const QString &base : {path, LiveDataFiles::resolvedPath(path)}) {
        for (const QString &suffix : workingSuffixes()) {
            if (SafeOpen::notPlainFile(base + suffix))
                return base + suffix;
        }
    }
    return {};
}

QString notPlainText(const QString &odd, bool workingFile)
{
    return (workingFile ? QStringLiteral("作業用のファイルを開けませんでした．\n")
                        : QStringLiteral("データベースのファイルを開けませんでした．\n"))
        + QDir::toNativeSeparators(odd) + QLatin1Char('\n') + SafeOpen::notPlainFileHint();
}

QString notPlainRefusal(const QString &path)
{
    const QString odd = notPlainAt(path);
    if (odd.isEmpty())
        return {};
    // The odd name is a working file exactly when it is not path itself but one of its suffixed
    // names.
    return notPlainText(odd, odd != path);
}

QString liveNameRefusal(const QString &path)
{
    // A link is refused by its name alone, even one leading to a plain file that notPlainAt would
    // accept.
    if (QFileInfo(path).isSymLink())
        return notPlainText(path, false);
    return notPlainRefusal(path);
}

bool hasWorkingFiles(const QString &path)
{
    return QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-shm"));
}

bool hasAnyWorkingFile(const QString &path)
{
    for (const QString &suffix : workingSuffixes()) {
        if (QFileInfo::exists(path + suffix))
            return true;
    }
    return false;
}

void removeWorkingFiles(const QString &path)
{
    for (const QString &suffix : workingSuffixes())
        QFile::remove(path + suffix);
}

bool sameFolder(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // stat follows links, so a link to a folder matches that folder; equal device and inode make b
    // the same folder as a, and a failed stat of either gives false.
    return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString folderOfFile(const QString &path)
{
    return QFileInfo(resolvedPath(path)).absolutePath();
}

QString sameFolderText(const QString &folder)
{
    return QStringLiteral("最適化の作業フォルダがデータのフォルダと同じです．\n") + QDir::toNativeSeparators(folder);
}

QString lastSystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

bool regularFile(const QString &path, QDateTime *changed)
{
    struct stat st {};
    // lstat does not follow links, so a link to a regular file is no regular file here.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (changed)
        *changed = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
    return true;
}

void removeWorkingFilesLeft(const QString &path, bool hadWal, bool hadShm)
{
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool newWal = !hadWal && regularFile(wal);
    const bool newShm = !hadShm && regularFile(shm);
    if (!newWal && !newShm)
        return;
    // A new log that already holds entries is left alone; only an empty new log goes, when the
    // connection below closes.
    if (newWal && QFileInfo(wal).size() != 0)
        return;
    Connection db(path, true);
    if (!db.isOpen())
        return;
    // The lock is taken at once or not at all.
    sqlite3_busy_timeout(db.handle(), 0);
    // A log that was there before must not be checkpointed on closing, so it stays as it was.
    if (hadWal)
        sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The read takes the exclusive lock at once or fails; failure means another connection has the
    // file, and nothing is removed.
    const bool alone = sqlite3_exec(db.handle(), "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM sqlite_master",
                                    nullptr, nullptr, nullptr)
        == SQLITE_OK;
    // The shared-memory file goes only when the lock was got, since in exclusive mode the log's
    // index is kept in the connection's memory.
    if (alone && newShm)
        QFile::remove(shm);
}

} // namespace Maintenance::Internal
