#include "core/SideFile.h"
#include "core/SafeOpen.h"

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

int open(const QString &databaseFile, const QString &sideFile, bool readOnly)
{
    struct stat db = {};
    const bool knowMode = ::stat(QFile::encodeName(databaseFile).constData(), &db) == 0;
    const mode_t mode = knowMode ? (db.st_mode & 0777) : 0666;
    // Never through a link planted under the name, never waiting on a pipe;
    // a file already there keeps its mode (it may not be this user's to set).
    const SafeOpen::File f =
        SafeOpen::open(sideFile, readOnly ? O_RDONLY : O_RDWR, SafeOpen::Create::IfMissing, mode, knowMode);
    if (!f.ok()) {
        errno = f.error;
        return -1;
    }
    // Made by root, it becomes the database owner's; failing that its mode
    // lets the others in.
    if (f.created && knowMode && ::geteuid() == 0)
        static_cast<void>(::fchown(f.fd, db.st_uid, db.st_gid) == 0);
    return f.fd;
}

QString cannotOpenText(const QString &sideFile)
{
    return QStringLiteral("作業用のファイルを開けませんでした．\n") + QDir::toNativeSeparators(sideFile) + QLatin1Char('\n')
        + hintFor(sideFile);
}

QString hintFor(const QString &sideFile)
{
    return SafeOpen::notPlainFile(sideFile) ? SafeOpen::notPlainFileHint() : permissionHint();
}

QString permissionHint()
{
    return QStringLiteral("フォルダとこのファイルの権限（読み書き）を確かめてください．");
}

} // namespace SideFile
