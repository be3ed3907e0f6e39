#include "launcher/Maintenance.h"
#include "launcher/MaintenanceConnection.h"
#include "core/DataBase1.h"
#include "core/DatabaseLock.h"
#include "core/LiveDataFiles.h"
#include "core/SideFile.h"

#include <QDir>
#include <QFileInfo>

// The flows are in MaintenanceBackup.cpp, MaintenanceRestore.cpp and
// MaintenanceCompaction.cpp, the copies they write in MaintenanceCopy.cpp.
namespace Maintenance {

using namespace Internal;
using LiveDataFiles::resolvedPath;

QString fileName(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("IryoData.Mdb") : QStringLiteral("YakuzaiData.Mdb");
}

QString label(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("医療データ") : QStringLiteral("薬剤データ");
}

QStringList markerTables(Kind kind)
{
    return kind == Kind::Iryo ? TDM1::IryoTables() : TDM1::YakuzaiTables();
}

QString databasePath(const QString &folderText, Kind kind)
{
    return TDM1::DataFolder(folderText.trimmed()) + fileName(kind);
}

FileCheck checkFile(const QString &path, Kind kind, bool forStart)
{
    const QString real = resolvedPath(path);
    const bool hadWal = QFileInfo::exists(real + QStringLiteral("-wal"));
    const bool hadShm = QFileInfo::exists(real + QStringLiteral("-shm"));
    // The main program's own checks: what it would refuse is refused here,
    // before the menu hands over to it.
    const TDM1::OpenResult r =
        TDM1::CheckDatabase(path, kind == Kind::Iryo ? TDM1::IryoTables() : TDM1::YakuzaiTables(), forStart);
    if (r.ok())
        return {};
    // A check that failed midway (a full disk as its working files grow)
    // leaves them beside the file.
    if (r.fault != TDM1::OpenFault::Missing)
        removeWorkingFilesLeft(real, hadWal, hadShm);
    if (r.fault == TDM1::OpenFault::Missing)
        return {FileCheck::State::Missing, {}};
    if (r.fault == TDM1::OpenFault::DiskFull)
        return {FileCheck::State::DiskFull, QDir::toNativeSeparators(QFileInfo(real).absolutePath())};
    if (r.fault == TDM1::OpenFault::InUse && DatabaseLock::heldByAnotherComputer(path))
        return {FileCheck::State::Unusable, inUseMessage(kind, path)};
    const QString reason = TDM1::OpenFaultReason(label(kind), r);
    if (r.fault == TDM1::OpenFault::WorkingFileDenied || r.fault == TDM1::OpenFault::NotAFile)
        return {FileCheck::State::Unusable,
                reason + QLatin1Char('\n') + r.detail + QLatin1Char('\n') + SideFile::hintFor(r.detail)};
    return {FileCheck::State::Unusable, r.detail.isEmpty() ? reason : reason + QLatin1Char('\n') + r.detail};
}

QString inUseMessage(Kind kind, const QString &file)
{
    if (!file.isEmpty() && DatabaseLock::heldByAnotherComputer(file))
        return label(kind) + QStringLiteral("は他のコンピュータで使用中です．\nそのコンピュータでの作業が終わってから実行してください．");
    return label(kind) + QStringLiteral("は他のプログラムが使用中です．\nOrvaneを終了してから実行してください．");
}

} // namespace Maintenance
