#include "launcher/Maintenance.h"
#include "core/SafeWrite.h"
#include "launcher/MaintenanceCopy.h"
#include "core/DatabaseLock.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"

#include <QDir>
#include <QFileInfo>

namespace Maintenance {

using namespace Internal;
using LiveDataFiles::resolvedPath;

Result checkBackUpDestination(const QString &destination, const QStringList &liveFiles)
{
    const QFileInfo dest(destination);
    // Named as the file it would replace: a link by the file it leads to.
    const QString real = resolvedPath(destination);
    const QString shown = QStringLiteral("\n") + QDir::toNativeSeparators(real) + QStringLiteral("\n");
    if (dest.isDir())
        return {false, QStringLiteral("バックアップ先はフォルダです．") + shown
                    + QStringLiteral("保存するファイルの名前を指定してください．"), {}};
    // A pipe, a device, or a link to one: the clerk's to remove.
    if (dest.exists() && !dest.isFile())
        return {false, QStringLiteral("バックアップ先はファイルではありません．") + shown + SafeOpen::notPlainFileHint(), {}};
    // Its log holds entries not yet in the file, and the programs' marks
    // beside it must stay the files they lock.
    if (LiveDataFiles::isLive(destination, liveFiles))
        return {false, QStringLiteral("バックアップ先にデータベースそのものは選べません．") + shown
                    + QStringLiteral("別の保存先を選んでください．"), {}};
    // Compaction keeps its copy there under the file's own name, and would
    // write it over a backup.
    const QString folder = QFileInfo(real).absolutePath();
    for (const QString &work : {workFolder(), QDir(workFolder()).filePath(QStringLiteral("Compact"))}) {
        if (sameFolder(folder, work))
            return {false, QStringLiteral("バックアップ先に最適化の作業フォルダは選べません．\n")
                        + QDir::toNativeSeparators(folder) + QStringLiteral("\n別の保存先を選んでください．"), {}};
    }
    if (hasWorkingFiles(real) || DatabaseLock::inUse(real) || DatabaseLock::inUse(destination))
        return {false, QStringLiteral("バックアップ先は使用中のデータベースです．") + shown
                    + QStringLiteral("別の保存先を選んでください．"), {}};
    return {true, {}, {}};
}

Result backUp(const QString &source, const QString &destination, Kind kind, const QStringList &liveFiles,
              const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("のバックアップに失敗しました．");
    const Result allowed = checkBackUpDestination(destination, QStringList(liveFiles) << source);
    if (!allowed.ok)
        return allowed;
    const QFileInfo dest(destination);
    // Never the file a link under the data file's name leads to.
    if (const QString odd = liveNameRefusal(source); !odd.isEmpty())
        return {false, failed, odd};
    SafeWrite::removeStoppedTemporaries(dest.absolutePath());
    Connection db(source, false, false, false);
    if (!db.isOpen() || !db.hasTables(kind))
        return {false, failed, db.reasonNaming(source)};
    const Result copy = writeCopy(db, dest.absoluteFilePath(), kind, progress);
    if (!copy.ok)
        return {false, failed, copy.detail};
    return {true, label(kind) + QStringLiteral("のバックアップが完了しました！"), {}};
}

} // namespace Maintenance
