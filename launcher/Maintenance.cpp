#include "launcher/Maintenance.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/DatabaseLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Maintenance {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kPagesPerStep = 64;

// One connection of the C interface, closed at the end of its scope.
class Connection {
public:
    Connection(const QString &path, bool writable)
    {
        // Never SQLITE_OPEN_CREATE: a missing file stays missing.
        const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_error; }

    // Runs statements without results; false (with error()) on failure.
    bool exec(const QString &sql)
    {
        char *msg = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
            return true;
        m_error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(msg);
        return false;
    }

    // The first column of every row; false on failure.
    bool rows(const QString &sql, const QString &bound, QStringList *out)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const QByteArray value = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            *out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    // quick_check and integrity_check answer one row "ok" on a sound file.
    bool quickCheck() { return answersOk(QStringLiteral("PRAGMA quick_check")); }
    bool integrityCheck() { return answersOk(QStringLiteral("PRAGMA integrity_check")); }

    bool answersOk(const QString &pragma)
    {
        QStringList answer;
        if (!rows(pragma, QString(), &answer))
            return false;
        if (answer == QStringList{QStringLiteral("ok")})
            return true;
        m_error = answer.join(QLatin1Char('\n'));
        return false;
    }

    // Whether every table of the kind is there.
    bool hasTables(Kind kind)
    {
        for (const QString &t : markerTables(kind)) {
            QStringList found;
            if (!rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                      t, &found))
                return false;
            if (found.isEmpty()) {
                m_error = QStringLiteral("no table ") + t;
                return false;
            }
        }
        return true;
    }

    // VACUUM INTO with the file name bound, not spliced into the text.
    bool vacuumInto(const QString &target)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const QByteArray name = QFile::encodeName(target);
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    // The journal mode of the live files.
    bool setWalMode()
    {
        QStringList answer;
        if (!rows(QStringLiteral("PRAGMA journal_mode=WAL"), QString(), &answer))
            return false;
        if (answer == QStringList{QStringLiteral("wal")})
            return true;
        m_error = QStringLiteral("journal mode: ") + answer.join(QLatin1Char(' '));
        return false;
    }

    void setProgress(const Progress *progress)
    {
        if (progress && *progress)
            sqlite3_progress_handler(m_db, 100, &Connection::onProgress, const_cast<Progress *>(progress));
        else
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

private:
    static int onProgress(void *p)
    {
        (*static_cast<Progress *>(p))();
        return 0;
    }

    sqlite3 *m_db = nullptr;
    QString m_error;
};

// The file a path names, its links and ".." resolved; a file that is not
// there by its folder's real path and its name.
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

// Whether two paths name one file: the same file on disk (hard links too),
// or for a file not there yet the same place.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return resolvedPath(a) == resolvedPath(b);
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The files SQLite keeps beside a database while it works on it.
const QStringList &workingSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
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

void removeWithWorkingFiles(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : workingSuffixes())
        QFile::remove(path + suffix);
}

QString lastSystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

QString temporaryBeside(const QString &target)
{
    return target + QStringLiteral(".tmp") + QString::number(::getpid());
}

// A checked copy of the open database db in the new file tmp, synced to
// disk; in WAL mode like a live file when asked. False (with why) leaves no
// file behind.
bool makeCopy(Connection &db, const QString &tmp, Kind kind, bool walMode, const Progress &progress, QString *why)
{
    removeWithWorkingFiles(tmp);
    db.setProgress(&progress);
    const bool copied = db.vacuumInto(tmp);
    db.setProgress(nullptr);
    if (!copied) {
        *why = db.error();
        removeWithWorkingFiles(tmp);
        return false;
    }
    why->clear();
    {
        Connection copy(tmp, walMode);
        if (!copy.isOpen() || (walMode && !copy.setWalMode()) || !copy.quickCheck() || !copy.hasTables(kind))
            *why = copy.error();
    }
    // Closing the only connection folds the log into the file and removes it.
    if (why->isEmpty() && hasAnyWorkingFile(tmp))
        *why = QStringLiteral("working files left beside ") + tmp;
    if (why->isEmpty() && !syncPath(tmp, false))
        *why = lastSystemError();
    if (why->isEmpty())
        return true;
    removeWithWorkingFiles(tmp);
    return false;
}

// A checked copy of the open database db at target, through a temporary
// file in target's folder; the old target stays until the rename.
Result writeCopy(Connection &db, const QString &target, Kind kind, const Progress &progress)
{
    const QString tmp = temporaryBeside(target);
    QString why;
    if (!makeCopy(db, tmp, kind, false, progress, &why))
        return {false, {}, why};
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        why = lastSystemError();
        removeWithWorkingFiles(tmp);
        return {false, {}, why};
    }
    syncPath(QFileInfo(target).absolutePath(), true);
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
    if (!info.isFile())
        return LiveState::Unreadable;
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    bool readable = false;
    {
        Connection db(path, false);
        readable = db.isOpen() && db.quickCheck() && db.hasTables(kind);
    }
    if (!hadWal && QFileInfo(wal).size() == 0)
        QFile::remove(wal);
    if (!hadShm)
        QFile::remove(shm);
    return readable ? LiveState::Readable : LiveState::Unreadable;
}

// Copies left by a restore or a safety copy that ended before its rename.
void removeStaleCopies(const QString &target)
{
    const QFileInfo info(target);
    const QRegularExpression stale(QLatin1Char('^') + QRegularExpression::escape(info.fileName())
                                   + QStringLiteral("(\\.bak)?\\.tmp\\d+(-journal|-wal|-shm)?$"));
    QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (stale.match(name).hasMatch())
            folder.remove(name);
    }
}

// A name beside path that neither a file nor its working files have yet:
// path, the tag, the time.
QString freeNameBeside(const QString &path, const QString &tag)
{
    const QString base =
        path + QLatin1Char('.') + tag + QLatin1Char('-') + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (!QFileInfo::exists(name) && !hasAnyWorkingFile(name))
            return name;
    }
}

// The file from also at to, never over a file there: a hard link, or a
// synced copy where the file system has none.
bool placeAlso(const QString &from, const QString &to, QString *why)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno == EEXIST) {
        *why = to + QStringLiteral(": ") + lastSystemError();
        return false;
    }
    if (QFile::copy(from, to) && syncPath(to, false))
        return true;
    *why = QStringLiteral("cannot keep ") + from;
    QFile::remove(to);
    return false;
}

// Keeps the live file and its working files under a new name beside it
// (keptAt; tagged "unreadable" or "kept"). The file itself stays where it is
// until the restored file takes its name; its working files leave it, so
// that none of them is ever read with the restored file.
bool keepAside(const QString &path, bool readable, QString *keptAt, QString *why)
{
    const QString name = freeNameBeside(path, readable ? QStringLiteral("kept") : QStringLiteral("unreadable"));
    QStringList moved;
    for (const QString &suffix : QStringList{QString()} + workingSuffixes()) {
        if (!QFileInfo::exists(path + suffix))
            continue;
        if (!placeAlso(path + suffix, name + suffix, why))
            return false;
        moved << suffix;
    }
    for (const QString &suffix : workingSuffixes()) {
        if (moved.contains(suffix) && !QFile::remove(path + suffix)) {
            *why = QStringLiteral("cannot remove ") + path + suffix;
            return false;
        }
    }
    syncPath(QFileInfo(path).absolutePath(), true);
    if (!moved.isEmpty())
        *keptAt = name + moved.first();
    return true;
}

} // namespace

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
    // The main program's own checks: what it would refuse is refused here,
    // before the menu hands over to it.
    const TDM1::OpenResult r =
        TDM1::CheckDatabase(path, kind == Kind::Iryo ? TDM1::IryoTables() : TDM1::YakuzaiTables(), forStart);
    if (r.ok())
        return {};
    if (r.fault == TDM1::OpenFault::Missing)
        return {FileCheck::State::Missing, {}};
    const QString reason = TDM1::OpenFaultReason(label(kind), r);
    return {FileCheck::State::Unusable, r.detail.isEmpty() ? reason : reason + QLatin1Char('\n') + r.detail};
}

QString inUseMessage(Kind kind)
{
    return label(kind) + QStringLiteral("は他のプログラムが使用中です．\nOrvaneを終了してから実行してください．");
}

Result compact(const QString &path, Kind kind, const QString &workFolder, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("の最適化に失敗しました。");
    // Held to the end: no program opens the file while it is compacted.
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(path);
    if (alone.fileDenied())
        return {false, failed, DatabaseLock::deniedText(path)};
    if (!alone.held())
        return {false, inUseMessage(kind), {}};
    if (!QFileInfo(path).isFile())
        return {false, failed, {}};
    Connection db(path, true);
    if (!db.isOpen())
        return {false, failed, db.error()};
    if (!db.quickCheck() || !db.hasTables(kind))
        return {false, failed, db.error()};
    if (!QDir().mkpath(workFolder))
        return {false, failed, workFolder};
    // A checked compacted copy first: VACUUM in place starts only when the
    // whole file could be read and written anew.
    const Result copy = writeCopy(db, AppPaths::withTrailingSeparator(workFolder) + fileName(kind), kind, progress);
    if (!copy.ok)
        return {false, failed, copy.detail};
    db.setProgress(&progress);
    const bool vacuumed = db.exec(QStringLiteral("VACUUM"));
    db.setProgress(nullptr);
    if (!vacuumed)
        return {false, failed, db.error()};
    QStringList answer;
    if (!db.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QString(), &answer))
        return {false, failed, db.error()};
    if (!db.quickCheck())
        return {false, failed, db.error()};
    return {true, label(kind) + QStringLiteral("を最適化しました。"), {}};
}

Result checkBackUpDestination(const QString &destination, const QStringList &liveFiles)
{
    const QFileInfo dest(destination);
    // Named as the file it would replace: a link by the file it leads to.
    const QString real = resolvedPath(destination);
    const QString shown = QStringLiteral("\n") + QDir::toNativeSeparators(real) + QStringLiteral("\n");
    bool live = dest.exists() && !dest.isFile();
    for (const QString &file : liveFiles)
        live = live || (!file.isEmpty() && sameFile(file, destination));
    if (live)
        return {false, QStringLiteral("バックアップ先にデータベースそのものは選べません．") + shown
                    + QStringLiteral("別の保存先を選んでください．"), {}};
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
    Connection db(source, false);
    if (!db.isOpen())
        return {false, failed, db.error()};
    if (!db.hasTables(kind))
        return {false, failed, db.error()};
    const Result copy = writeCopy(db, dest.absoluteFilePath(), kind, progress);
    if (!copy.ok)
        return {false, failed, copy.detail};
    return {true, label(kind) + QStringLiteral("のバックアップが完了しました！"), {}};
}

Result checkRestoreSource(const QString &source, const QString &live, Kind kind)
{
    const QString notUsable = QStringLiteral("リストア元のファイルは") + label(kind)
        + QStringLiteral("のバックアップではありません．\nリストアを中止します．");
    const QFileInfo info(source);
    if (!info.isFile())
        return {false, QStringLiteral("リストア元のファイルが見つかりません．"), {}};
    if (sameFile(source, live))
        return {false, QStringLiteral("リストア元にデータベースそのものは選べません．"), {}};
    Connection db(source, false);
    if (!db.isOpen())
        return {false, notUsable, db.error()};
    if (!db.integrityCheck() || !db.hasTables(kind))
        return {false, notUsable, db.error()};
    return {true, {}, {}};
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
    return live + QStringLiteral(".bak");
}

Result restore(const QString &source, const QString &live, Kind kind, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("のリストアに失敗しました．");
    Result check = checkRestoreSource(source, live, kind);
    if (!check.ok)
        return check;
    // A link is followed: the file it names is the one replaced.
    const QString target = resolvedPath(live);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return {false, failed, QDir::toNativeSeparators(folder)};
    if (QFileInfo::exists(target) && !QFileInfo(target).isFile())
        return {false, failed, QDir::toNativeSeparators(target)};
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(live);
    if (alone.fileDenied())
        return {false, failed, DatabaseLock::deniedText(live)};
    if (!alone.held())
        return {false, inUseMessage(kind), {}};
    removeStaleCopies(target);
    const auto step = [&progress] {
        if (progress)
            progress();
    };

    // The restored file, whole and checked, beside the live file.
    const QString fresh = temporaryBeside(target);
    QString why;
    {
        Connection src(source, false);
        if (!src.isOpen())
            return {false, failed, src.error()};
        if (!makeCopy(src, fresh, kind, true, progress, &why))
            return {false, failed, why};
    }
    step();

    // The file as it was: a readable one copied (its log included); one that
    // cannot be read, or cannot be copied, kept whole under a new name, as is
    // one with working files still beside it.
    const bool readable = probe(target, kind) == LiveState::Readable;
    bool copied = false;
    if (readable) {
        Connection old(target, true);
        copied = old.isOpen() && writeCopy(old, safetyCopyPath(target), kind, progress).ok;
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
        return r;
    };
    if ((!copied && QFileInfo::exists(target)) || hasAnyWorkingFile(target)) {
        if (!keepAside(target, readable, &keptAt, &why)) {
            removeWithWorkingFiles(fresh);
            return ended(false, failed, why);
        }
        step();
    }

    // The restored file takes the live file's name in one step.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        why = lastSystemError();
        removeWithWorkingFiles(fresh);
        return ended(false, failed, why);
    }
    syncPath(folder, true);
    step();
    {
        Connection db(target, true);
        if (!db.isOpen() || !db.quickCheck() || !db.hasTables(kind))
            return ended(false, failed, db.error());
    }
    const QString done = kind == Kind::Iryo ? QStringLiteral("Orvaneデータのリストアが完了しました。")
                                            : QStringLiteral("薬剤管理データのリストアが完了しました。");
    return ended(true, done, {});
}

} // namespace Maintenance
