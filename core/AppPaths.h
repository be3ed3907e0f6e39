#pragma once
#include <QString>

// Where the program finds its files: its own folder (database files,
// IRYO.INI, the machine-wide settings, the programs it starts) and the
// per-user settings folder. Tests redirect both to a temporary folder.
namespace AppPaths {

// The folder of the running program's file, ending in '/'.
QString programDir();
void setProgramDir(const QString &dir);

// A file in the program's folder.
QString programFile(const QString &name);

// Folder of the per-user settings, ending in '/'.
QString userConfigDir();
void setUserConfigDir(const QString &dir);

// Adds a trailing separator unless the text already ends in one.
QString withTrailingSeparator(const QString &dir);

} // namespace AppPaths
