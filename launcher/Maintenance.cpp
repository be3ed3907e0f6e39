#include "launcher/Maintenance.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/DatabaseError.h"
#include "core/DatabaseLock.h"
#include "core/FileSchema.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"
#include "core/SideFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Maintenance {

namespace {

using LiveDataFiles::resolvedPath;

constexpr int kBusyTimeoutMs = 10000;
constexpr int kPagesPerStep = 64;

// Whether the system's errors a and b are told to the clerk alike, by the
// one table of their words (SafeWrite::reasonText).
bool toldAlike(int a, int b)
{
    return SafeWrite::reasonText({SafeWrite::Step::Write, a, {}}) == SafeWrite::reasonText({SafeWrite::Step::Write, b, {}});
}

// SQLite's code rc, or a plainer one where the system's error says more: a
// file that "cannot be opened" in a folder without write permission cannot
// be written, and an I/O error on a full disk is a full disk.
int plainerCode(int rc, int errnum)
{
    const int primary = rc & 0xff;
    if (errnum == 0 || (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR))
        return rc;
    if (toldAlike(errnum, ENOSPC))
        return SQLITE_FULL;
    if (primary == SQLITE_CANTOPEN && toldAlike(errnum, EACCES))
        return SQLITE_READONLY;
    return rc;
}

// The reason of a failure in the system's words, naming the file the clerk
// knows (the destination chosen, the live file), never a temporary one.
QString reasonAt(int code, const QString &file)
{
    return DatabaseErrorText(QSqlError(QString(), QDir::toNativeSeparators(file), QSqlError::UnknownError,
                                       QString::number(code == SQLITE_OK ? SQLITE_ERROR : code)));
}

// SQLite follows the links in a file's name before it opens the file, and
// opens it again by name whenever it likes: a file opened and checked here
// would not be the file it reads or writes once another user of the folder
// has put something else (a link to a file of his choosing, a pipe) under
// the name. A file registered here (ThroughDescriptor: its name as given,
// absolute) is opened by SQLite's own file access through the descriptor
// that was checked, by the name /proc/self/fd/N, which the system opens
// anew as that very file whatever stands under the file's name since; and
// when SQLite looks whether the name is a link, it is told what the
// descriptor holds, so that the name is kept as it stands. Its working
// files (-journal, -wal, -shm) keep their names beside it and are opened as
// before, never through a link. Every other name is handled as before.
const char kDescriptorPrefix[] = "/proc/self/fd/";

sqlite3_syscall_ptr g_baseOpen = nullptr;
sqlite3_syscall_ptr g_baseLstat = nullptr;

// The files opened through their descriptor, by their names.
std::mutex g_throughMutex;
std::map<std::string, int> g_through;

int descriptorOf(const char *name)
{
    if (!name)
        return -1;
    const std::lock_guard<std::mutex> lock(g_throughMutex);
    const auto it = g_through.find(name);
    return it == g_through.end() ? -1 : it->second;
}

int descriptorOpen(const char *name, int flags, int mode)
{
    const auto baseOpen = reinterpret_cast<int (*)(const char *, int, int)>(g_baseOpen);
    if (const int fd = descriptorOf(name); fd >= 0) {
        // The file itself, never made anew.
        const QByteArray own = kDescriptorPrefix + QByteArray::number(fd);
        return baseOpen(own.constData(), flags & ~(O_NOFOLLOW | O_CREAT | O_EXCL), mode);
    }
    return baseOpen(name, flags, mode);
}

int descriptorLstat(const char *name, struct stat *st)
{
    if (const int fd = descriptorOf(name); fd >= 0)
        return ::fstat(fd, st);
    return reinterpret_cast<int (*)(const char *, struct stat *)>(g_baseLstat)(name, st);
}

// Whether SQLite's own file access goes through the hooks above.
bool descriptorHooks()
{
    static const bool installed = [] {
        sqlite3_vfs *base = sqlite3_vfs_find("unix");
        if (!base || base->iVersion < 3 || !base->xGetSystemCall || !base->xSetSystemCall)
            return false;
        g_baseOpen = base->xGetSystemCall(base, "open");
        g_baseLstat = base->xGetSystemCall(base, "lstat");
        if (!g_baseOpen || !g_baseLstat)
            return false;
        if (base->xSetSystemCall(base, "lstat", reinterpret_cast<sqlite3_syscall_ptr>(&descriptorLstat)) != SQLITE_OK)
            return false;
        return base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(&descriptorOpen)) == SQLITE_OK;
    }();
    return installed;
}

// While it lives, SQLite opens the file named path through fd.
class ThroughDescriptor {
public:
    ThroughDescriptor() = default;
    // Named as SQLite names it: its folder's links resolved, the file's
    // own name as it stands.
    ThroughDescriptor(const QString &path, int fd)
    {
        const QFileInfo info(path);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        m_name = QFile::encodeName((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName())
                     .toStdString();
        const std::lock_guard<std::mutex> lock(g_throughMutex);
        m_registered = g_through.emplace(m_name, fd).second;
    }
    ~ThroughDescriptor()
    {
        if (!m_registered)
            return;
        const std::lock_guard<std::mutex> lock(g_throughMutex);
        g_through.erase(m_name);
    }
    ThroughDescriptor(const ThroughDescriptor &) = delete;
    ThroughDescriptor &operator=(const ThroughDescriptor &) = delete;
    bool registered() const { return m_registered; }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    bool m_registered = false;
};

// The files SQLite keeps beside a database while it works on it.
const QStringList &workingSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

// The first name SQLite would open for the database path, and wait on,
// that holds something other than a plain file: the file itself (a link to
// a plain file is one), then its working files by the name given and by
// its real path (there, a link is no working file of ours either). Empty
// when there is none. Only names are looked at: nothing is opened.
QString notPlainAt(const QString &path)
{
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) {
        if (!SafeOpen::leadsToPlainFile(path))
            return path;
    }
    for (const QString &base : {path, LiveDataFiles::resolvedPath(path)}) {
        for (const QString &suffix : workingSuffixes()) {
            if (SafeOpen::notPlainFile(base + suffix))
                return base + suffix;
        }
    }
    return {};
}

// Why a file named for the work cannot be opened: odd holds something
// other than a plain file.
QString notPlainText(const QString &odd, bool workingFile)
{
    return (workingFile ? QStringLiteral("作業用のファイルを開けませんでした．\n")
                        : QStringLiteral("データベースのファイルを開けませんでした．\n"))
        + QDir::toNativeSeparators(odd) + QLatin1Char('\n') + SafeOpen::notPlainFileHint();
}

// The refusal of a path whose file or working files are no plain files;
// empty when there is none.
QString notPlainRefusal(const QString &path)
{
    const QString odd = notPlainAt(path);
    if (odd.isEmpty())
        return {};
    return notPlainText(odd, odd != path);
}

// The refusal of the live data file path, by its names alone: a link under
// the file's own name (the programs would work on, and restore replace,
// the file it leads to, which may be another's), or what is no plain file
// under its name or its working files'; empty when there is none.
QString liveNameRefusal(const QString &path)
{
    if (QFileInfo(path).isSymLink())
        return notPlainText(path, false);
    return notPlainRefusal(path);
}

// One connection of the C interface, closed at the end of its scope. The
// file is opened here first, without waiting and only when it is a plain
// file, and SQLite reads and writes that very file through the descriptor
// (ThroughDescriptor), never again by its name. It is refused, before
// anything is opened, when the file or one of its working files is no plain
// file (notPlain()).
class Connection {
public:
    // The file at path (a link to it followed, its working files beside the
    // file it leads to). immutable: read a file that nothing else has open
    // without locks, so that no working file is made beside it (a backup
    // chosen for restore).
    Connection(const QString &path, bool writable, bool immutable = false)
    {
        m_notPlain = notPlainRefusal(path);
        if (!m_notPlain.isEmpty()) {
            m_code = SQLITE_CANTOPEN;
            m_error = m_notPlain;
            return;
        }
        m_fd = SafeOpen::openToRead(path);
        if (m_fd < 0) {
            const int error = errno;
            m_code = plainerCode(SQLITE_CANTOPEN, error);
            if (error == ENXIO) {
                m_code = SQLITE_CANTOPEN;
                m_notPlain = notPlainText(path, false);
                m_error = m_notPlain;
            } else {
                m_error = QString::fromLocal8Bit(std::strerror(error));
            }
            return;
        }
        m_ownFd = true;
        open(resolvedPath(path), writable, immutable && !writable);
    }
    // A copy this program made and holds open (copy), through its descriptor,
    // by the copy's own name (its working files beside it).
    Connection(const SafeWrite::NewFile &copy, bool writable)
    {
        m_fd = copy.fd();
        open(copy.path(), writable, false);
    }
    ~Connection()
    {
        sqlite3_close(m_db);
        m_through.reset();
        if (m_ownFd && m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_error; }
    // SQLite's code of the last failure, made plainer by the system's own
    // error where it tells more (a full disk, a folder that cannot be
    // written); SQLITE_OK when nothing failed.
    int code() const { return m_code; }
    // The refusal of a file or working file that is no plain file, naming
    // it; empty when the open got that far.
    QString notPlain() const { return m_notPlain; }
    // The reason of a failure in the system's words naming file (the one
    // the clerk knows), or the refusal of what is no plain file.
    QString reasonNaming(const QString &file) const
    {
        return m_notPlain.isEmpty() ? reasonAt(m_code, file) : m_notPlain;
    }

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
    void open(const QString &path, bool writable, bool immutable)
    {
        // Never SQLITE_OPEN_CREATE: a missing file stays missing.
        int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        if (m_fd < 0 || !descriptorHooks()) {
            m_code = SQLITE_CANTOPEN;
            m_error = QString::fromLocal8Bit(std::strerror(m_fd < 0 ? EBADF : ENOSYS));
            return;
        }
        m_through = std::make_unique<ThroughDescriptor>(path, m_fd);
        if (!m_through->registered()) {
            // The same file open twice at once: never in this program's work.
            m_code = SQLITE_CANTOPEN;
            m_error = QStringLiteral("already open: ") + path;
            return;
        }
        QByteArray name = QByteArray::fromStdString(m_through->name());
        if (immutable) {
            flags |= SQLITE_OPEN_URI;
            name = "file:" + name.toPercentEncoding("/") + "?immutable=1";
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
    int m_fd = -1;
    bool m_ownFd = false;
    std::unique_ptr<ThroughDescriptor> m_through;
    QString m_error;
    QString m_notPlain;
    int m_code = SQLITE_OK;
};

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

// Removes the working files SQLite made beside a temporary copy.
void removeWorkingFiles(const QString &path)
{
    for (const QString &suffix : workingSuffixes())
        QFile::remove(path + suffix);
}

// Lets go of a temporary copy that is not put in place: the copy itself
// (when its name still names it) and its working files.
void dropCopy(SafeWrite::NewFile &copy)
{
    if (!copy.path().isEmpty())
        removeWorkingFiles(copy.path());
    copy.discard();
}

QString lastSystemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// Why making or putting a copy in place failed, naming target (the file
// the clerk knows) in the system's words.
QString placingFailure(const SafeWrite::Failure &f, const QString &target)
{
    return SafeWrite::reasonText({f.step, f.error, target, f.renamed});
}

std::function<void(const QString &)> g_afterRestoreCopy;
std::function<void(const QString &)> g_beforeSourceRead;
std::function<void(const QString &)> g_afterCopyMade;

void afterCopyMade(const QString &copy)
{
    if (g_afterCopyMade)
        g_afterCopyMade(copy);
}

void beforeSourceRead(const QString &source)
{
    if (g_beforeSourceRead)
        g_beforeSourceRead(source);
}

// A checked copy of the open database db in tmp, made empty and held by
// the caller, written and read through tmp's descriptor. False (with
// SQLite's code of the failure) leaves no file behind.
bool makeCopy(Connection &db, SafeWrite::NewFile &tmp, Kind kind, const Progress &progress, int *code)
{
    bool copied = false;
    {
        const ThroughDescriptor through(tmp.path(), tmp.fd());
        db.setProgress(&progress);
        copied = through.registered() && db.vacuumInto(QFile::decodeName(QByteArray::fromStdString(through.name())));
        db.setProgress(nullptr);
    }
    if (!copied) {
        *code = db.code() == SQLITE_OK ? SQLITE_CANTOPEN : db.code();
        dropCopy(tmp);
        return false;
    }
    *code = SQLITE_OK;
    {
        Connection copy(tmp, false);
        if (!copy.isOpen() || !copy.quickCheck() || !copy.hasTables(kind))
            *code = copy.code() == SQLITE_OK ? SQLITE_ERROR : copy.code();
    }
    // Closing the only connection folds the log into the file and removes it.
    if (*code == SQLITE_OK && hasAnyWorkingFile(tmp.path()))
        *code = SQLITE_IOERR;
    if (*code == SQLITE_OK)
        return true;
    dropCopy(tmp);
    return false;
}

// Whether two folders are one, named directly or through links; a folder
// that is not there is no other one.
bool sameFolder(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The folder of the file a path names, its links resolved.
QString folderOfFile(const QString &path)
{
    return QFileInfo(resolvedPath(path)).absolutePath();
}

// The refusal of a work folder that is the live file's own folder.
QString sameFolderText(const QString &folder)
{
    return QStringLiteral("最適化の作業フォルダがデータのフォルダと同じです．\n") + QDir::toNativeSeparators(folder);
}

// The refusal of a link as compaction's work folder: the folder named may
// be a link to the live file's folder (the copy then goes to its
// "Compact"), no other; nor may the folder the copy goes to, work, be a
// link. Empty when there is none.
QString workFolderLinkRefusal(const QString &live, const QString &workFolder, const QString &work)
{
    const QString named = QDir::cleanPath(QDir(workFolder).absolutePath());
    QString link;
    if (QFileInfo(named).isSymLink() && !sameFolder(named, folderOfFile(live)))
        link = named;
    else if (QFileInfo(work).isSymLink())
        link = work;
    if (link.isEmpty())
        return {};
    return QStringLiteral("最適化の作業フォルダに，データのフォルダ以外へのリンクが置かれています．\n")
        + QDir::toNativeSeparators(link) + QStringLiteral("\nこのリンクを取り除いてください．");
}

// A checked copy of the open database db at target, through a temporary
// file in target's folder; the old target stays until the rename. With
// replace false a file already at target is never replaced: the copy fails.
// notBeside: a live file whose folder target's must not be, looked at again
// just before the rename. A failure names target in the system's words.
Result writeCopy(Connection &db, const QString &target, Kind kind, const Progress &progress, bool replace = true,
                 const QString &notBeside = {})
{
    // The copy takes the sharing of db's own file.
    const char *own = sqlite3_db_filename(db.handle(), "main");
    SafeWrite::NewFile tmp;
    if (!tmp.create(target, {own ? QFile::decodeName(own) : QString()}))
        return {false, {}, placingFailure(tmp.failure(), target)};
    int code = SQLITE_OK;
    afterCopyMade(tmp.path());
    if (!makeCopy(db, tmp, kind, progress, &code))
        return {false, {}, reasonAt(code, target)};
    const QString folder = QFileInfo(target).absolutePath();
    if (!notBeside.isEmpty() && sameFolder(folder, folderOfFile(notBeside))) {
        tmp.discard();
        return {false, {}, sameFolderText(folder)};
    }
    if (!tmp.commit(replace))
        return {false, {}, placingFailure(tmp.failure(), target)};
    return {true, {}, {}};
}

// The page-for-page copy of source in fresh, made empty and held by the
// caller: the file checked and then put in place is this copy, whatever
// happens to source meanwhile, and nothing of source is left out of it
// unseen. False (with SQLite's code of the failure, and the name of what
// is no plain file where that was the cause) leaves no file.
bool copyPages(const QString &source, SafeWrite::NewFile &fresh, const Progress &progress, int *code,
               QString *notPlain, QString *failedAt)
{
    *failedAt = fresh.target();
    {
        const bool immutable = !hasAnyWorkingFile(source);
        beforeSourceRead(source);
        Connection src(source, false, immutable);
        // Read once first, so that a source (or its log) that cannot be
        // read is told apart from a copy that cannot be written.
        if (!src.isOpen() || !src.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            *code = src.code() == SQLITE_OK ? SQLITE_CANTOPEN : src.code();
            *notPlain = src.notPlain();
            *failedAt = source;
            dropCopy(fresh);
            return false;
        }
        Connection dst(fresh, true);
        if (!dst.isOpen()) {
            *code = dst.code() == SQLITE_OK ? SQLITE_CANTOPEN : dst.code();
            *notPlain = dst.notPlain();
            dropCopy(fresh);
            return false;
        }
        sqlite3_backup *copy = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
        int rc = copy ? SQLITE_OK : sqlite3_errcode(dst.handle());
        while (copy && (rc = sqlite3_backup_step(copy, kPagesPerStep)) == SQLITE_OK) {
            if (progress)
                progress();
        }
        const int finished = copy ? sqlite3_backup_finish(copy) : rc;
        if (rc != SQLITE_DONE || finished != SQLITE_OK) {
            *code = plainerCode(rc == SQLITE_DONE ? finished : rc, sqlite3_system_errno(dst.handle()));
            if (*code == SQLITE_OK || *code == SQLITE_DONE)
                *code = SQLITE_ERROR;
            dropCopy(fresh);
            return false;
        }
    }
    *code = SQLITE_OK;
    return true;
}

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

// Whether the writer of a temporary copy holds its lock: the copy may
// still be written. A file that cannot be opened to look counts as held.
bool writerHolds(const QString &copy)
{
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool held = rc != 0;
    ::close(fd);   // closing lets go of the lock just taken
    return held;
}

// Whether a name is a regular file (not a link, a pipe or a folder), and
// when it last changed.
bool regularFile(const QString &path, QDateTime *changed = nullptr)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (changed)
        *changed = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
    return true;
}

// Removes the working files a failed check left beside the live file path
// (hadWal, hadShm: whether they were there before), only while no
// connection has the file open: a connection in exclusive locking mode gets
// the file's exclusive lock or nothing, keeps the log's index in its own
// memory, and on closing removes the log it found empty. A log that was
// there before stays as it was.
void removeWorkingFilesLeft(const QString &path, bool hadWal, bool hadShm)
{
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool newWal = !hadWal && regularFile(wal);
    const bool newShm = !hadShm && regularFile(shm);
    if (!newWal && !newShm)
        return;
    if (newWal && QFileInfo(wal).size() != 0)
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        if (hadWal)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const bool alone = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM sqlite_master",
                                        nullptr, nullptr, nullptr)
            == SQLITE_OK;
        if (alone && newShm)
            QFile::remove(shm);
    }
    sqlite3_close(db);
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

// A synced copy of the plain file from at to, never over a file there;
// false with errno set.
bool copyNoReplace(const QString &from, const QString &to)
{
    const SafeOpen::File in = SafeOpen::open(from, O_RDONLY, SafeOpen::Create::Never);
    if (!in.ok()) {
        errno = in.error;
        return false;
    }
    const auto closeIn = qScopeGuard([&in] { ::close(in.fd); });
    SafeWrite::NewFile out;
    if (!out.create(to, {from})) {
        errno = out.failure().error;
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;   // the copy goes with out
        if (n == 0)
            break;
        if (!out.write(QByteArray::fromRawData(buffer.constData(), n))) {
            errno = out.failure().error;
            return false;
        }
    }
    if (out.commit(false))
        return true;
    errno = out.failure().error == 0 ? EIO : out.failure().error;
    return false;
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
    if (copyNoReplace(from, to))
        return true;
    *why = QStringLiteral("cannot keep ") + from + QStringLiteral(": ") + lastSystemError();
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
    // Named even when the folder's sync fails: its files have moved.
    if (!moved.isEmpty())
        *keptAt = name + moved.first();
    if (!SafeWrite::syncFolder(QFileInfo(path).absolutePath())) {
        *why = QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QStringLiteral(": ") + lastSystemError();
        return false;
    }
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

QString workFolder()
{
    return AppPaths::programFile(QStringLiteral("Temp"));
}

QString compactionFolder(const QString &live, const QString &workFolder)
{
    const QString dataFolder = folderOfFile(live);
    const QString inner = QDir(workFolder).filePath(QStringLiteral("Compact"));
    for (const QString &folder : {workFolder, inner}) {
        if (!sameFolder(folder, dataFolder))
            return QDir::cleanPath(QDir(folder).absolutePath());
    }
    return {};
}

Result compact(const QString &path, Kind kind, const QString &workFolder, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("の最適化に失敗しました。");
    // Nothing is made beside the file a link under its name leads to.
    if (QFileInfo(path).isSymLink())
        return {false, failed, liveNameRefusal(path)};
    // Held to the end: no program opens the file while it is compacted.
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(path);
    if (alone.fileDenied())
        return {false, failed, DatabaseLock::deniedText(path)};
    if (!alone.held())
        return {false, inUseMessage(kind, path), {}};
    if (const QString odd = liveNameRefusal(path); !odd.isEmpty())
        return {false, failed, odd};
    if (!QFileInfo(path).isFile())
        return {false, failed, {}};
    // The copy is kept in the work folder under the file's own name: in the
    // live file's folder it would be the live file.
    const QString work = compactionFolder(path, workFolder);
    if (work.isEmpty())
        return {false, failed, sameFolderText(workFolder)};
    if (const QString odd = workFolderLinkRefusal(path, workFolder, work); !odd.isEmpty())
        return {false, failed, odd};
    // What a run that fails on the way (a full disk above all) leaves beside
    // the file goes again once its connection is closed.
    const QString real = resolvedPath(path);
    const bool hadWal = QFileInfo::exists(real + QStringLiteral("-wal"));
    const bool hadShm = QFileInfo::exists(real + QStringLiteral("-shm"));
    const Result r = [&]() -> Result {
        Connection db(path, true);
        // A failure in the system's words: a full disk by its folder.
        const auto why = [&db, &path] {
            const int code = db.code() == SQLITE_OK ? SQLITE_ERROR : db.code();
            return reasonAt(code, (code & 0xff) == SQLITE_FULL ? folderOfFile(path) : path);
        };
        const auto checkFailed = [&db, &why] { return (db.code() & 0xff) == SQLITE_FULL ? why() : db.error(); };
        if (!db.isOpen())
            return {false, failed, checkFailed()};
        if (!db.quickCheck() || !db.hasTables(kind))
            return {false, failed, checkFailed()};
        if (!QDir().mkpath(work))
            return {false, failed, QDir::toNativeSeparators(work)};
        removeStaleTemporaries(work);
        // A checked compacted copy first: VACUUM in place starts only when
        // the whole file could be read and written anew.
        const Result copy = writeCopy(db, QDir(work).filePath(fileName(kind)), kind, progress, true, path);
        if (!copy.ok)
            return {false, failed, copy.detail};
        db.setProgress(&progress);
        const bool vacuumed = db.exec(QStringLiteral("VACUUM"));
        db.setProgress(nullptr);
        if (!vacuumed)
            return {false, failed, why()};
        QStringList answer;
        if (!db.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QString(), &answer))
            return {false, failed, why()};
        if (!db.quickCheck())
            return {false, failed, why()};
        return {true, label(kind) + QStringLiteral("を最適化しました。"), {}};
    }();
    if (!r.ok)
        removeWorkingFilesLeft(real, hadWal, hadShm);
    return r;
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
    removeStaleTemporaries(dest.absolutePath());
    Connection db(source, false);
    if (!db.isOpen() || !db.hasTables(kind))
        return {false, failed, db.reasonNaming(source)};
    const Result copy = writeCopy(db, dest.absoluteFilePath(), kind, progress);
    if (!copy.ok)
        return {false, failed, copy.detail};
    return {true, label(kind) + QStringLiteral("のバックアップが完了しました！"), {}};
}

namespace {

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

QString temporaryCopyName(const QString &target, const QString &machine, qint64 pid, quint32 random)
{
    return SafeWrite::temporaryCopyName(target, machine, pid, random);
}

QString thisMachine()
{
    return SafeWrite::thisMachine();
}

void removeStaleTemporaries(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return;
    static const QRegularExpression temporary(
        QStringLiteral("^(.+\\.orvane-tmp-([0-9a-f]{8})-([1-9][0-9]{0,9})-[0-9a-f]{8})(-journal|-wal|-shm)?$"));
    const QDir dir(folder);
    // Each copy with the working files SQLite made beside it.
    QMap<QString, QStringList> copies;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = temporary.match(name);
        if (m.hasMatch())
            copies[m.captured(1)] << name;
    }
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        const QRegularExpressionMatch m = temporary.match(it.key());
        const qint64 pid = m.captured(3).toLongLong();
        const bool here = m.captured(2) == thisMachine();
        if (here && processRuns(pid))
            continue;
        if (writerHolds(dir.filePath(it.key())))
            continue;
        // A copy written on another computer may still be written there,
        // whatever runs here: it goes only once it has not changed for a day.
        bool young = false;
        QStringList files;
        for (const QString &name : it.value()) {
            QDateTime changed;
            if (!regularFile(dir.filePath(name), &changed))
                continue;
            young = young || changed > dayAgo;
            files << dir.filePath(name);
        }
        if (!here && young)
            continue;
        for (const QString &file : files)
            QFile::remove(file);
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
    removeStaleTemporaries(folder);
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
        if (g_afterRestoreCopy)
            g_afterRestoreCopy(fresh.path());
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
        Connection db(target, true);
        if (!db.isOpen() || !db.quickCheck() || !db.hasTables(kind))
            return failedAfterRename(reasonAt(db.code(), target));
    }
    const QString done = kind == Kind::Iryo ? QStringLiteral("Orvaneデータのリストアが完了しました。")
                                            : QStringLiteral("薬剤管理データのリストアが完了しました。");
    return ended(true, done, {});
}

namespace Testing {
void setAfterRestoreCopy(std::function<void(const QString &copy)> hook)
{
    g_afterRestoreCopy = std::move(hook);
}

void setBeforeSourceRead(std::function<void(const QString &source)> hook)
{
    g_beforeSourceRead = std::move(hook);
}

void setAfterCopyMade(std::function<void(const QString &copy)> hook)
{
    g_afterCopyMade = std::move(hook);
}
} // namespace Testing

} // namespace Maintenance
