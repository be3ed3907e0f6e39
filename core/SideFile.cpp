#include "core/SideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SideFile {

QString pathOf(const QString &databaseFile, const QString &suffix)
{
    const QFileInfo info(databaseFile);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        // No such file (yet): its folder's real path.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        real = folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
    }
    return real + suffix;
}

namespace {

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

int open(const QString &databaseFile, const QString &sideFile, bool readOnly)
{
    const QByteArray path = QFile::encodeName(sideFile);
    struct stat db = {};
    const bool knowMode = ::stat(QFile::encodeName(databaseFile).constData(), &db) == 0;
    const mode_t mode = knowMode ? (db.st_mode & 0777) : 0666;
    const int access = readOnly ? O_RDONLY : O_RDWR;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = openRetrying(path.constData(), access);
        if (fd >= 0) {
            // Made by this user under an older umask: the owner puts it right.
            struct stat st = {};
            if (knowMode && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0777) != mode)
                ::fchmod(fd, mode);
            return fd;
        }
        if (errno != ENOENT)
            return -1;
        fd = openRetrying(path.constData(), access | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            if (knowMode) {
                // The umask may have taken bits away. Made by root, it becomes
                // the database owner's; failing that its mode lets the others in.
                ::fchmod(fd, mode);
                if (::geteuid() == 0)
                    static_cast<void>(::fchown(fd, db.st_uid, db.st_gid) == 0);
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        // Another program made it in between: open that one.
    }
    return -1;
}

QString cannotOpenText(const QString &sideFile)
{
    return QStringLiteral("作業用のファイルを開けませんでした．\n") + QDir::toNativeSeparators(sideFile) + QLatin1Char('\n')
        + permissionHint();
}

QString permissionHint()
{
    return QStringLiteral("フォルダとこのファイルの権限（読み書き）を確かめてください．");
}

} // namespace SideFile
