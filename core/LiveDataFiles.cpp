#include "core/LiveDataFiles.h"
#include "core/DataBase1.h"
#include "core/DatabaseLock.h"
#include "core/PatientHold.h"
#include "core/UnitShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace LiveDataFiles {

namespace {

// The real path of an existing file or folder, every link and ".." resolved
// by the system in the order the names are met; empty when not there.
QString realPathOf(const QString &path)
{
    char *real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real)
        return {};
    const QString text = QFile::decodeName(real);
    ::free(real);
    return text;
}

} // namespace

QString resolvedPath(const QString &path)
{
    QString at = path;
    for (int i = 0; i < 40; ++i) {
        if (const QString real = realPathOf(at); !real.isEmpty())
            return real;
        // Not there (yet): its folder resolved first, so that ".." after a
        // link leads where the system would go, then its name.
        const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
        const QString folderText = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : at.left(slash);
        const QString name = at.mid(slash + 1);
        const QString folder = realPathOf(folderText);
        if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString inFolder = folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
        // A link leading nowhere (yet): the place it names.
        char buffer[4096];
        const ssize_t n = ::readlink(QFile::encodeName(inFolder).constData(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer)
            return inFolder;
        const QString target = QFile::decodeName(QByteArray(buffer, qsizetype(n)));
        at = target.startsWith(QLatin1Char('/')) ? target : folder + QLatin1Char('/') + target;
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return resolvedPath(a) == resolvedPath(b);
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QStringList known()
{
    QStringList files;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QString file = TPatientHold::databaseFile(QSqlDatabase::database(name, false));
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    const QString section = QStringLiteral("MDBSetting");
    files << TDM1::DataFolder(IniReadString(section, QStringLiteral("IryoPath"), QString())) + QStringLiteral("IryoData.Mdb")
          << TDM1::DataFolder(IniReadString(section, QStringLiteral("YakuzaiPath"), QString()))
                 + QStringLiteral("YakuzaiData.Mdb");
    return files;
}

bool isLive(const QString &path, const QStringList &files)
{
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        const QString real = resolvedPath(file);
        for (const QString &candidate :
             {file, real + QStringLiteral("-wal"), real + QStringLiteral("-shm"), real + QStringLiteral("-journal"),
              DatabaseLock::lockFilePath(file), TPatientHold::holdFilePath(file)}) {
            if (sameFile(candidate, path))
                return true;
        }
    }
    return false;
}

QString refusal(const QString &path, Use use, const QStringList &files)
{
    if (path.isEmpty() || !isLive(path, files))
        return {};
    const QString shown = QStringLiteral("\n") + QDir::toNativeSeparators(resolvedPath(path)) + QStringLiteral("\n");
    switch (use) {
    case Use::Export:
        return QStringLiteral("出力先にデータベースそのものは選べません．") + shown
            + QStringLiteral("別の出力先を選んでください．");
    case Use::Import:
        return QStringLiteral("取込み元にデータベースそのものは選べません．") + shown
            + QStringLiteral("別のファイルを選んでください．");
    case Use::RestoreSource:
        return QStringLiteral("リストア元にデータベースそのものは選べません．") + shown
            + QStringLiteral("別のファイルを選んでください．");
    }
    return {};
}

} // namespace LiveDataFiles
