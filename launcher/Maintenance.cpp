#include "launcher/Maintenance.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/DatabaseError.h"
#include "core/DatabaseLock.h"
#include "core/PatientHold.h"
#include "core/SafeOpen.h"
#include "core/SideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Maintenance {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kPagesPerStep = 64;

// The SQLite code that tells a clerk what the system's error errnum means
// for a file being written.
int codeOfErrno(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return SQLITE_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return SQLITE_READONLY;
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EEXIST:
        return SQLITE_CANTOPEN;
    default:
        return SQLITE_IOERR;
    }
}

// SQLite's code rc, or a plainer one where the system's error says more: a
// file that "cannot be opened" in a folder without write permission cannot
// be written, and an I/O error on a full disk is a full disk.
int plainerCode(int rc, int errnum)
{
    const int primary = rc & 0xff;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR)
        return rc;
    const int plain = codeOfErrno(errnum);
    if (plain == SQLITE_FULL || (primary == SQLITE_CANTOPEN && plain == SQLITE_READONLY))
        return plain;
    return rc;
}

// The reason of a failure in the system's words, naming the file the clerk
// knows (the destination chosen, the live file), never a temporary one.
QString reasonAt(int code, const QString &file)
{
    return DatabaseErrorText(QSqlError(QString(), QDir::toNativeSeparators(file), QSqlError::UnknownError,
                                       QString::number(code == SQLITE_OK ? SQLITE_ERROR : code)));
}

// One connection of the C interface, closed at the end of its scope.
class Connection {
public:
    // immutable: read a file that nothing else has open without locks, so
    // that no working file is made beside it (a backup chosen for restore).
    Connection(const QString &path, bool writable, bool immutable = false)
    {
        // Never SQLITE_OPEN_CREATE: a missing file stays missing.
        int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        QByteArray name = QFile::encodeName(path);
        if (immutable && !writable) {
            flags |= SQLITE_OPEN_URI;
            name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
        }
        const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            fail(rc);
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
    // SQLite's code of the last failure, made plainer by the system's own
    // error where it tells more (a full disk, a folder that cannot be
    // written); SQLITE_OK when nothing failed.
    int code() const { return m_code; }

    // Runs statements without results; false (with error()) on failure.
    bool exec(const QString &sql)
    {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc == SQLITE_OK)
            return true;
        fail(rc);
        m_error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(msg);
        return false;
    }

    // The first column of every row; false on failure.
    bool rows(const QString &sql, const QString &bound, QStringList *out)
    {
        sqlite3_stmt *st = nullptr;
        const int prepared = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        if (prepared != SQLITE_OK) {
            fail(prepared);
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const QByteArray value = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            *out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE) {
            fail(rc);
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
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
        m_code = SQLITE_CORRUPT;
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
        const int prepared = sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &st, nullptr);
        if (prepared != SQLITE_OK) {
            fail(prepared);
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const QByteArray name = QFile::encodeName(target);
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            fail(rc);
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    // The names of the triggers the file holds; false when they cannot be read.
    bool triggers(QStringList *names)
    {
        return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name"), QString(),
                    names);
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
    void fail(int rc)
    {
        m_code = plainerCode(rc, m_db ? sqlite3_system_errno(m_db) : 0);
    }

    static int onProgress(void *p)
    {
        (*static_cast<Progress *>(p))();
        return 0;
    }

    sqlite3 *m_db = nullptr;
    QString m_error;
    int m_code = SQLITE_OK;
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
    const int fd = directory ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : SafeOpen::openFd(path, O_RDWR, SafeOpen::Create::Never);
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
// disk; in WAL mode like a live file when asked. False (with SQLite's code
// of the failure) leaves no file behind.
bool makeCopy(Connection &db, const QString &tmp, Kind kind, bool walMode, const Progress &progress, int *code)
{
    removeWithWorkingFiles(tmp);
    // Made empty here first: SQLite tells a folder that cannot be written
    // only as a file it could not open.
    // Never through a link or into a pipe put under the name meanwhile.
    const int fd = SafeOpen::openFd(tmp, O_WRONLY, SafeOpen::Create::New, 0644);
    if (fd < 0) {
        *code = codeOfErrno(errno);
        return false;
    }
    struct stat made {};
    const bool known = ::fstat(fd, &made) == 0;
    ::close(fd);
    db.setProgress(&progress);
    const bool copied = db.vacuumInto(tmp);
    db.setProgress(nullptr);
    if (!copied) {
        *code = db.code();
        removeWithWorkingFiles(tmp);
        return false;
    }
    *code = SQLITE_OK;
    {
        Connection copy(tmp, walMode);
        if (!copy.isOpen() || (walMode && !copy.setWalMode()) || !copy.quickCheck() || !copy.hasTables(kind))
            *code = copy.code() == SQLITE_OK ? SQLITE_ERROR : copy.code();
    }
    // Closing the only connection folds the log into the file and removes it.
    if (*code == SQLITE_OK && hasAnyWorkingFile(tmp))
        *code = SQLITE_IOERR;
    if (*code == SQLITE_OK && !syncPath(tmp, false))
        *code = codeOfErrno(errno);
    // Still the file made above: SQLite opened it again by its name, which
    // another user of the folder could have put something else under.
    struct stat now {};
    if (*code == SQLITE_OK
        && (!known || ::lstat(QFile::encodeName(tmp).constData(), &now) != 0 || now.st_dev != made.st_dev
            || now.st_ino != made.st_ino))
        *code = SQLITE_CANTOPEN;
    if (*code == SQLITE_OK)
        return true;
    removeWithWorkingFiles(tmp);
    return false;
}

// Gives tmp the name target, never over a file there: false with EEXIST
// when target is taken. Where the file system cannot refuse a taken name in
// the rename itself, the name is looked at first (the caller holds the
// folder's files alone).
bool renameNoReplace(const QString &tmp, const QString &target)
{
    const QByteArray from = QFile::encodeName(tmp);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// A checked copy of the open database db at target, through a temporary
// file in target's folder; the old target stays until the rename. With
// replace false a file already at target is never replaced: the copy fails.
// A failure names target in the system's words.
Result writeCopy(Connection &db, const QString &target, Kind kind, const Progress &progress, bool replace = true)
{
    const QString tmp = temporaryBeside(target);
    int code = SQLITE_OK;
    if (!makeCopy(db, tmp, kind, false, progress, &code))
        return {false, {}, reasonAt(code, target)};
    const bool renamed = replace ? ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) == 0
                                 : renameNoReplace(tmp, target);
    if (!renamed) {
        code = codeOfErrno(errno);
        removeWithWorkingFiles(tmp);
        return {false, {}, reasonAt(code, target)};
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

// Whether the process of that id still runs (one of another user's too).
bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (pid == ::getpid())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Whether a file named as a temporary copy holds what a copy of ours holds
// at any moment: nothing yet, a database, or a first page not yet written.
bool looksLikeCopy(const QString &path)
{
    // A pipe under such a name is nobody's copy, and reading it would wait.
    const int fd = SafeOpen::openFd(path, O_RDONLY, SafeOpen::Create::Never);
    if (fd < 0)
        return false;
    QByteArray head(100, '\0');
    const ssize_t n = ::pread(fd, head.data(), size_t(head.size()), 0);
    ::close(fd);
    if (n < 0)
        return false;
    head.truncate(n);
    static const QByteArray magic("SQLite format 3", 16);
    return head.startsWith(magic) || head.count('\0') == head.size();
}
// A name beside path that neither a file nor its working files have yet:
// path, the tag, the time.
QString freeNameBeside(const QString &path, const QString &tag)
{
    const QString base =
        path + QLatin1Char('.') + tag + QLatin1Char('-') + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        // A link, even one leading nowhere, takes the name too.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink() && !hasAnyWorkingFile(name))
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
    if (r.fault == TDM1::OpenFault::WorkingFileDenied)
        return {FileCheck::State::Unusable,
                reason + QLatin1Char('\n') + r.detail + QLatin1Char('\n') + SideFile::hintFor(r.detail)};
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
    if (dest.isDir())
        return {false, QStringLiteral("バックアップ先はフォルダです．") + shown
                    + QStringLiteral("保存するファイルの名前を指定してください．"), {}};
    bool live = dest.exists() && !dest.isFile();
    for (const QString &file : liveFiles) {
        if (file.isEmpty())
            continue;
        live = live || sameFile(file, destination);
        // Its log holds entries not yet in the file, and the programs'
        // marks beside it must stay the files they lock.
        const QString real = resolvedPath(file);
        for (const QString &side : {real + QStringLiteral("-wal"), real + QStringLiteral("-shm"),
                                    real + QStringLiteral("-journal"), DatabaseLock::lockFilePath(file),
                                    TPatientHold::holdFilePath(file)})
            live = live || sameFile(side, destination);
    }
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
    removeStaleTemporaries(dest.absolutePath());
    Connection db(source, false);
    if (!db.isOpen() || !db.hasTables(kind))
        return {false, failed, reasonAt(db.code(), source)};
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
    Connection db(source, false, !hasAnyWorkingFile(source));
    if (!db.isOpen())
        return {false, notUsable, db.error()};
    if (!db.integrityCheck() || !db.hasTables(kind))
        return {false, notUsable, db.error()};
    // The system makes no triggers: one in a backup would run on the
    // clinic's data at its next save.
    QStringList triggers;
    if (!db.triggers(&triggers))
        return {false, notUsable, db.error()};
    if (!triggers.isEmpty())
        return {false, QStringLiteral("リストア元のファイルには，このシステムが作らないトリガーがあります．\n")
                    + QStringLiteral("リストアを中止します．"),
                triggers.join(QLatin1Char('\n'))};
    return {true, {}, {}};
}

void removeStaleTemporaries(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return;
    // The number as temporaryBeside writes a process id: no leading zero,
    // never above the system's limit (a name with a date in it is a
    // clerk's file).
    static const QRegularExpression temporary(QStringLiteral("^(.+\\.tmp([1-9]\\d{0,6}))(-journal|-wal|-shm)?$"));
    constexpr qint64 kPidLimit = 4194304;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.isSymLink())
            continue;
        const QRegularExpressionMatch m = temporary.match(info.fileName());
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = m.captured(2).toLongLong(&ok);
        if (!ok || pid > kPidLimit || processRuns(pid))
            continue;
        // A working file goes with its copy only: one beside a file that is
        // kept belongs to that file.
        const QString copy = dir.filePath(m.captured(1));
        const bool working = !m.captured(3).isEmpty();
        if (!looksLikeCopy(copy) && !(working && !QFileInfo::exists(copy) && !QFileInfo(copy).isSymLink()))
            continue;
        QFile::remove(info.filePath());
    }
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
    removeStaleTemporaries(folder);
    const auto step = [&progress] {
        if (progress)
            progress();
    };

    // The restored file, whole and checked, beside the live file.
    const QString fresh = temporaryBeside(target);
    QString why;
    {
        Connection src(source, false, !hasAnyWorkingFile(source));
        if (!src.isOpen())
            return {false, failed, reasonAt(src.code(), source)};
        int code = SQLITE_OK;
        if (!makeCopy(src, fresh, kind, true, progress, &code))
            return {false, failed, reasonAt(code, target)};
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
        Connection old(target, true);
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
            removeWithWorkingFiles(fresh);
            return ended(false, failed, why);
        }
        step();
    }

    // The restored file takes the live file's name in one step.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        const int code = codeOfErrno(errno);
        removeWithWorkingFiles(fresh);
        return ended(false, failed, reasonAt(code, target));
    }
    syncPath(folder, true);
    step();
    {
        Connection db(target, true);
        if (!db.isOpen() || !db.quickCheck() || !db.hasTables(kind))
            return ended(false, failed, reasonAt(db.code(), target));
    }
    const QString done = kind == Kind::Iryo ? QStringLiteral("Orvaneデータのリストアが完了しました。")
                                            : QStringLiteral("薬剤管理データのリストアが完了しました。");
    return ended(true, done, {});
}

} // namespace Maintenance
