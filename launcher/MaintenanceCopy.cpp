/*
 * Makes database copies beside their targets and keeps a live file's working files aside.
 * writeCopy has SQLite vacuum an open connection into a SafeWrite::NewFile, reached through the
 * file's descriptor; makeCopy reopens that copy to check it, and a commit renames it into place.
 * copyPages fills a caller-held NewFile with SQLite's backup API. keepAside places the file and
 * its working files under a name from freeNameBeside, by hard link or copy, then removes the
 * originals' working files. Three hooks, set through Maintenance::Testing, run at fixed points,
 * and failures in makeCopy and copyPages drop the copy.
 */
#include "launcher/MaintenanceCopy.h"
#include "core/Clock.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

namespace Maintenance {

namespace Internal {

namespace {

// Empty until a Testing setter fills them; each wrapper below calls its hook only when one is set,
// so normal runs do nothing at these points.
std::function<void(const QString &)> g_afterRestoreCopy;
std::function<void(const QString &)> g_beforeSourceRead;
std::function<void(const QString &)> g_afterCopyMade;

// A checked copy of the open database db in tmp, made empty and held by
// the caller, written and read through tmp's descriptor. False (with
// SQLite's code of the failure) leaves no file behind.
bool makeCopy(Connection &db, SafeWrite::NewFile &tmp, Kind kind, const Progress &progress, int *code)
{
    bool copied = false;
    {
        // through exists only inside this block, so it is gone before the copy is reopened below.
        const ThroughDescriptor through(tmp.path(), tmp.fd());
        // Progress is attached only for the vacuum and cleared before the caller's reference may
        // go out of scope.
        db.setProgress(&progress);
        copied = through.registered() && db.vacuumInto(QFile::decodeName(QByteArray::fromStdString(through.name())));
        db.setProgress(nullptr);
    }
    // A failure that SQLite reports as SQLITE_OK becomes SQLITE_CANTOPEN, so a false return never
    // carries an OK code.
    if (!copied) {
        *code = db.code() == SQLITE_OK ? SQLITE_CANTOPEN : db.code();
        dropCopy(tmp);
        return false;
    }
    *code = SQLITE_OK;
    {
        // The block's end closes the check connection before the working-file test below, which
        // depends on that close.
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
    // Reads go through a 64 KiB buffer; each chunk is written before the next read.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), size_t(buffer.size()));
        // A read interrupted by a signal is retried rather than failed.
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
    // commit(false) fails rather than replace a file that appeared at to.
    if (out.commit(false))
        return true;
    // A failure that reports no system error still sets errno, as EIO, for lastSystemError.
    errno = out.failure().error == 0 ? EIO : out.failure().error;
    return false;
}

// The file from also at to, never over a file there: a hard link, or a
// synced copy where the file system has none.
bool placeAlso(const QString &from, const QString &to, QString *why)
{
    // EEXIST means a file already holds to and is reported as it is. Any other link error falls
    // back to a byte copy, which also refuses an existing file.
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

} // namespace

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

void afterRestoreCopy(const QString &copy)
{
    if (g_afterRestoreCopy)
        g_afterRestoreCopy(copy);
}

void dropCopy(SafeWrite::NewFile &copy)
{
    // An empty path means the file was never made, so only the discard is needed.
    if (!copy.path().isEmpty())
        removeWorkingFiles(copy.path());
    copy.discard();
}

QString placingFailure(const SafeWrite::Failure &f, const QString &target)
{
    return SafeWrite::reasonText({f.step, f.error, target, f.renamed});
}

Result writeCopy(Connection &db, const QString &target, Kind kind, const Progress &progress, bool replace,
                 const QString &notBeside)
{
    // The copy takes the sharing of db's own file.
    const char *own = sqlite3_db_filename(db.handle(), "main");
    SafeWrite::NewFile tmp;
    if (!tmp.create(target, {own ? QFile::decodeName(own) : QString()}))
        return {false, {}, placingFailure(tmp.failure(), target)};
    int code = SQLITE_OK;
    // The hook sees the temporary file while it is still empty, before the vacuum writes it.
    afterCopyMade(tmp.path());
    if (!makeCopy(db, tmp, kind, progress, &code))
        return {false, {}, reasonAt(code, target)};
    const QString folder = QFileInfo(target).absolutePath();
    // Checked after the copy is made and just before the rename. When the folders match, the copy
    // is discarded and the failure names the folder.
    if (!notBeside.isEmpty() && sameFolder(folder, folderOfFile(notBeside))) {
        tmp.discard();
        return {false, {}, sameFolderText(folder)};
    }
    if (!tmp.commit(replace))
        return {false, {}, placingFailure(tmp.failure(), target)};
    return {true, {}, {}};
}

bool copyPages(const QString &source, SafeWrite::NewFile &fresh, const Progress &progress, int *code,
               QString *notPlain, QString *failedAt)
{
    *failedAt = fresh.target();
    {
        // With no working files beside it, the source is opened as immutable.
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
        // Each step copies up to kPagesPerStep pages, and progress runs after each step that
        // returns SQLITE_OK. The loop ends on SQLITE_DONE or on any error.
        while (copy && (rc = sqlite3_backup_step(copy, kPagesPerStep)) == SQLITE_OK) {
            if (progress)
                progress();
        }
        // finish runs whenever init succeeded. For example, a failed init leaves copy null and rc
        // as dst's error, so finished equals rc and the failure branch is taken.
        const int finished = copy ? sqlite3_backup_finish(copy) : rc;
        if (rc != SQLITE_DONE || finished != SQLITE_OK) {
            *code = plainerCode(rc == SQLITE_DONE ? finished : rc, sqlite3_system_errno(dst.handle()));
            // Guards against a success code reaching a caller that got false.
            if (*code == SQLITE_OK || *code == SQLITE_DONE)
                *code = SQLITE_ERROR;
            dropCopy(fresh);
            return false;
        }
    }
    *code = SQLITE_OK;
    return true;
}

QString freeNameBeside(const QString &path, const QString &tag)
{
    // For tag "bak", the first candidate is path + ".bak-" + the clock's time. Later candidates
    // append "-2", "-3", and so on.
    const QString base =
        path + QLatin1Char('.') + tag + QLatin1Char('-') + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The loop has no bound; it ends at the first name that has no file, link or working file.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        // A link, even one leading nowhere, takes the name too.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink() && !hasAnyWorkingFile(name))
            return name;
    }
}

bool keepAside(const QString &path, bool readable, QString *keptAt, QString *why)
{
    const QString name = freeNameBeside(path, readable ? QStringLiteral("kept") : QStringLiteral("unreadable"));
    QStringList moved;
    // The empty suffix places the file itself first, then each working file that exists. The first
    // failure returns at once, leaving names already placed.
    for (const QString &suffix : QStringList{QString()} + workingSuffixes()) {
        if (!QFileInfo::exists(path + suffix))
            continue;
        if (!placeAlso(path + suffix, name + suffix, why))
            return false;
        moved << suffix;
    }
    // Only working files that were placed are removed from path; the main file always stays.
    for (const QString &suffix : workingSuffixes()) {
        if (moved.contains(suffix) && !QFile::remove(path + suffix)) {
            *why = QStringLiteral("cannot remove ") + path + suffix;
            return false;
        }
    }
    // Named even when the folder's sync fails: its files have moved.
    if (!moved.isEmpty())
        *keptAt = name + moved.first();
    // The folder is synced so that the new links and the removals persist.
    if (!SafeWrite::syncFolder(QFileInfo(path).absolutePath())) {
        *why = QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QStringLiteral(": ") + lastSystemError();
        return false;
    }
    return true;
}

} // namespace Internal

using namespace Internal;

namespace Testing {
// A new hook replaces the previous one, and an empty function switches it off.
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
