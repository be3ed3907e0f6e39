#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_programDir;
QString g_userConfigDir;
}

namespace AppPaths {

QString withTrailingSeparator(const QString &dir)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

QString programDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

void setProgramDir(const QString &dir)
{
    g_programDir = dir.isEmpty() ? QString() : withTrailingSeparator(dir);
}

QString programFile(const QString &name)
{
    return programDir() + name;
}

QString userConfigDir()
{
    if (!g_userConfigDir.isEmpty())
        return g_userConfigDir;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return withTrailingSeparator(base + QStringLiteral("/ORVANE"));
}

void setUserConfigDir(const QString &dir)
{
    g_userConfigDir = dir.isEmpty() ? QString() : withTrailingSeparator(dir);
}

} // namespace AppPaths
