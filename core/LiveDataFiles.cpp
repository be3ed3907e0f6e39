#include "core/LiveDataFiles.h"
#include "core/DataBase1.h"
#include "core/DatabaseLock.h"
#include "core/PatientHold.h"
#include "core/UnitShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <sys/stat.h>

namespace LiveDataFiles {

QString resolvedPath(const QString &path)
{
    QFileInfo info(path);
    for (int i = 0; i < 40 && info.isSymLink(); ++i)
        info = QFileInfo(info.symLinkTarget());
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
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
