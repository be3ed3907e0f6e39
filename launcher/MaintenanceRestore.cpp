#include "launcher/Maintenance.h"
#include "core/SafeWrite.h"
#include "launcher/MaintenanceCopy.h"
#include "launcher/StoredValueBounds.h"
#include "core/DatabaseLock.h"
#include "core/FileSchema.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Maintenance {

using namespace Internal;
using LiveDataFiles::resolvedPath;

namespace {

// Whether a restore source could not be read because its log beside it
// could not be used: the source has working files, and SQLite failed on
// one it could not open or make (a folder the clerk cannot write).
bool sourceLogDenied(const QString &source, int code)
{
    const int primary = code & 0xff;
    return hasAnyWorkingFile(source) && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN);
}

QString sourceLogDeniedText(const QString &source)
{
    return QStringLiteral("リストア元のファイルのそばにある作業用のファイル（-wal，-shm）を使えないため，読めませんでした．\n")
        + QDir::toNativeSeparators(folderOfFile(source))
        + QStringLiteral("\nこのフォルダに書き込む権限がありません．リストア元のファイルを -wal のファイルとともに"
                         "書き込めるフォルダにコピーしてから，リストアしてください．");
}

// Why a database of the kind, opened as db, is not taken for restore: it
// must pass integrity_check and hold the system's own tables and indexes
// (with what the programs add), and nothing else. A null Result's ok is
// false; ok true when it is taken.
Result refusalOfContent(Connection &db, Kind kind)
{
    const QString notUsable = QStringLiteral("リストア元のファイルは") + label(kind)
        + QStringLiteral("のバックアップではありません．\nリストアを中止します．");
    if (!db.integrityCheck() || !db.hasTables(kind))
        return {false, notUsable, db.error()};
    const FileSchema::Difference diff =
        FileSchema::firstDifference(db.handle(), kind == Kind::Iryo ? FileSchema::File::Iryo : FileSchema::File::Yakuzai);
    if (diff.kind == FileSchema::Difference::Kind::Trigger || diff.kind == FileSchema::Difference::Kind::View)
        // It would run on the clinic's data at its next save, or stand for a table.
        return {false,
                (diff.kind == FileSchema::Difference::Kind::Trigger
                     ? QStringLiteral("リストア元のファイルには，このシステムが作らないトリガーがあります．\n")
                     : QStringLiteral("リストア元のファイルには，このシステムが作らないビューがあります．\n"))
                    + QStringLiteral("リストアを中止します．"),
                diff.name};
    if (!diff.none())
        return {false,
                QStringLiteral("リストア元のファイルは，このシステムの") + label(kind) + QStringLiteral("と作りが違います．\n")
                    + diff.text + QStringLiteral("\nリストアを中止します．"),
                {}};
    // Taken only in the shape the programs write: no figure an entry field
    // would refuse, none that would overflow in the reports' sums.
    const ValueOutOfBounds bad = firstValueOutOfBounds(db.handle(), kind);
    if (!bad.error.isEmpty())
        return {false, notUsable, bad.error};
    if (bad.found()) {
        const ValueBound &b = *bad.bound;
        const QString value = bad.value.size() > 40 ? bad.value.left(40) + QStringLiteral("…") : bad.value;
        return {false,
                QStringLiteral("リストア元のファイルには，このシステムでは入力できない値があります．\n")
                    + QString::fromUtf8(b.table) + QStringLiteral(" の ") + QString::fromUtf8(b.column)
                    + QStringLiteral("：") + value + QStringLiteral("\n（") + QString::fromUtf8(b.source)
                    + QStringLiteral("は ") + QString::number(b.min, 'g', 12) + QStringLiteral("～")
                    + QString::number(b.max, 'g', 12)
                    + QStringLiteral(" です）\nリストアを中止します．"),
                {}};
    }
    return {true, {}, {}};
}

// Whether the live file reads as a database of its kind, through a
// read-only connection. The working files such a connection leaves are
// removed again when they were not there before: the caller holds the file
// alone.
LiveState probe(const QString &path, Kind kind)
{
    const QFileInfo info(path);
    if (!info.exists())
        return LiveState::Missing;
    // Nothing opened, nothing removed: what is no plain file is the clerk's to remove.
    if (!info.isFile() || !notPlainAt(path).isEmpty())
        return LiveState::Unreadable;
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    bool readable = false;
    {
        Connection db(path, false, false, false);
        readable = db.isOpen() && db.quickCheck() && db.hasTables(kind);
    }
    if (!hadWal && QFileInfo(wal).size() == 0)
        QFile::remove(wal);
    if (!hadShm)
        QFile::remove(shm);
    return readable ? LiveState::Readable : LiveState::Unreadable;
}

// Why the file chosen as source cannot be a restore's source, by its name
// and its place alone: a live data file or one beside it, or no file.
Result refusalOfSourceFile(const QString &source, const QString &live)
{
    // Compared before anything opens it: a close of our own would take
    // SQLite's marks of use from a live file this program has open.
    const QString refused =
        LiveDataFiles::refusal(source, LiveDataFiles::Use::RestoreSource, LiveDataFiles::known() << live);
    if (!refused.isEmpty())
        return {false, refused, {}};
    if (const QFileInfo info(source); info.exists() && !info.isFile())
        return {false, QStringLiteral("リストア元のファイルを開けませんでした．"),
                QDir::toNativeSeparators(source) + QLatin1Char('\n') + SafeOpen::notPlainFileHint()};
    if (!QFileInfo(source).isFile())
        return {false, QStringLiteral("リストア元のファイルが見つかりません．"), {}};
    return {true, {}, {}};
}

} // namespace

Result checkRestoreSource(const QString &source, const QString &live, Kind kind)
{
    const QString notUsable = QStringLiteral("リストア元のファイルは") + label(kind)
        + QStringLiteral("のバックアップではありません．\nリストアを中止します．");
    const Result named = refusalOfSourceFile(source, live);
    if (!named.ok)
        return named;
    // The restore would be refused for them: said before it is asked for.
    if (const QString odd = liveNameRefusal(live); !odd.isEmpty())
        return {false, label(kind) + QStringLiteral("のリストアに失敗しました．"), odd};
    const bool immutable = !hasAnyWorkingFile(source);
    beforeSourceRead(source);
    Connection db(source, false, immutable);
    if (!db.notPlain().isEmpty())
        return {false, label(kind) + QStringLiteral("のリストアに失敗しました．"), db.notPlain()};
    Result refused = db.isOpen() ? refusalOfContent(db, kind) : Result(false, notUsable, db.error());
    if (!refused.ok && sourceLogDenied(source, db.code()))
        return {false, label(kind) + QStringLiteral("のリストアに失敗しました．"), sourceLogDeniedText(source)};
    return refused;
}

LiveState liveState(const QString &live, Kind kind)
{
    const QString target = resolvedPath(live);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        return LiveState::Missing;
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(live);
    if (!alone.held())
        return LiveState::InUse;
    return probe(target, kind);
}

QString safetyCopyPath(const QString &live)
{
    return freeNameBeside(resolvedPath(live), QStringLiteral("bak"));
}

Result restore(const QString &source, const QString &live, Kind kind, const Progress &progress,
               const QString &safetyCopy)
{
    const QString failed = label(kind) + QStringLiteral("のリストアに失敗しました．");
    // The content is checked in the copy made below.
    const Result check = refusalOfSourceFile(source, live);
    if (!check.ok)
        return check;
    // Neither waited on nor kept aside: a link under the file's name, or
    // what is no plain file under it or its working files' names, is the
    // clerk's to remove.
    if (const QString odd = liveNameRefusal(live); !odd.isEmpty())
        return {false, failed, odd};
    // A link to the data folder is followed.
    const QString target = resolvedPath(live);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return {false, failed, QDir::toNativeSeparators(folder)};
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(live);
    if (alone.fileDenied())
        return {false, failed, DatabaseLock::deniedText(live)};
    if (!alone.held())
        return {false, inUseMessage(kind, live), {}};
    SafeWrite::removeStoppedTemporaries(folder);
    const auto step = [&progress] {
        if (progress)
            progress();
    };

    // The restored file beside the live file: the source read once, into
    // the copy, and the copy checked, so that what is put in place is what
    // was checked. The copy is compared by its device and inode before its
    // check, after it and at its rename: another user of the folder may put
    // a file of his own under its name.
    SafeWrite::NewFile fresh;
    if (!fresh.create(target, {target}))
        return {false, failed, placingFailure(fresh.failure(), target)};
    afterCopyMade(fresh.path());
    const Result swapped(false,
                         QStringLiteral("リストア用に確認したファイルが，他のもので置き換えられました．\nリストアを中止します．"),
                         QDir::toNativeSeparators(target));
    QString why;
    {
        int code = SQLITE_OK;
        QString notPlain;
        QString failedAt;
        if (!copyPages(source, fresh, progress, &code, &notPlain, &failedAt)) {
            if (failedAt == source && notPlain.isEmpty() && sourceLogDenied(source, code))
                return {false, failed, sourceLogDeniedText(source)};
            return {false, failed, notPlain.isEmpty() ? reasonAt(code, failedAt) : notPlain};
        }
        afterRestoreCopy(fresh.path());
        Result refused;
        if (!fresh.stillMade()) {
            refused = swapped;
        } else {
            Connection copy(fresh, true);
            if (copy.isOpen()) {
                copy.setProgress(&progress);
                refused = refusalOfContent(copy, kind);
                copy.setProgress(nullptr);
            } else {
                refused = Result(false, failed, copy.reasonNaming(target));
            }
            if (refused.ok && !copy.setWalMode())
                refused = Result(false, failed, reasonAt(copy.code(), target));
            if (refused.ok && !copy.quickCheck())
                refused = Result(false, failed, reasonAt(copy.code(), target));
        }
        // Closing the only connection folds the log into the file and removes it.
        if (refused.ok && hasAnyWorkingFile(fresh.path()))
            refused = Result(false, failed, reasonAt(SQLITE_IOERR, target));
        if (refused.ok && !fresh.stillMade())
            refused = swapped;
        if (!refused.ok) {
            dropCopy(fresh);
            return refused;
        }
    }
    step();

    // The file as it was: a readable one copied (its log included) under a
    // name of its own, never over an earlier copy; one that cannot be read,
    // or cannot be copied, kept whole under a new name, as is one with
    // working files still beside it.
    const bool readable = probe(target, kind) == LiveState::Readable;
    bool copied = false;
    QString copyPath;
    if (readable) {
        copyPath = safetyCopy.isEmpty() || QFileInfo::exists(safetyCopy) || QFileInfo(safetyCopy).isSymLink()
                       || hasAnyWorkingFile(safetyCopy)
                     ? safetyCopyPath(target)
                     : safetyCopy;
        Connection old(target, true, false, false);
        copied = old.isOpen() && writeCopy(old, copyPath, kind, progress, false).ok;
        // Closing the only connection folds its log into the file and removes it.
    }
    step();
    QString keptAt;
    const KeptBecause because = !readable ? KeptBecause::Unreadable
                              : !copied   ? KeptBecause::NotCopied
                                          : KeptBecause::WorkingFiles;
    const auto ended = [&](bool ok, const QString &message, const QString &detail) {
        Result r(ok, message, detail, keptAt);
        r.keptBecause = because;
        if (copied)
            r.safetyCopy = copyPath;
        return r;
    };
    if ((!copied && QFileInfo::exists(target)) || hasAnyWorkingFile(target)) {
        if (!keepAside(target, readable, &keptAt, &why)) {
            dropCopy(fresh);
            return ended(false, failed, why);
        }
        step();
    }

    // From the rename on the live file holds the restored data: a failure
    // after it says so, and where the data it replaced is.
    const auto failedAfterRename = [&](const QString &detail) {
        QString message = label(kind) + QStringLiteral("はリストア元のデータに置き換わりましたが，その後の処理に失敗しました．");
        if (copied)
            message += QStringLiteral("\nリストア前のデータは ") + QDir::toNativeSeparators(copyPath)
                + QStringLiteral(" に残しました．");
        return ended(false, message, detail);
    };
    // The restored file takes the live file's name in one step, and only
    // when its name still names the file checked.
    if (!fresh.commit(true)) {
        const SafeWrite::Failure f = fresh.failure();
        if (f.step == SafeWrite::Step::Check && !f.renamed)
            return ended(false, swapped.message, swapped.detail);
        if (f.renamed)
            return failedAfterRename(placingFailure(f, target));
        return ended(false, failed, placingFailure(f, target));
    }
    step();
    {
        Connection db(target, true, false, false);
        if (!db.isOpen() || !db.quickCheck() || !db.hasTables(kind))
            return failedAfterRename(reasonAt(db.code(), target));
    }
    const QString done = kind == Kind::Iryo ? QStringLiteral("Orvaneデータのリストアが完了しました。")
                                            : QStringLiteral("薬剤管理データのリストアが完了しました。");
    return ended(true, done, {});
}

} // namespace Maintenance
