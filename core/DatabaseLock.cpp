#include "core/DatabaseLock.h"
#include "core/SafeOpen.h"
#include "core/SideFile.h"

#include <QFile>

#include <functional>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseLock {

QString lockFilePath(const QString &databaseFile)
{
    return SideFile::pathOf(databaseFile, QStringLiteral("-lock"));
}

QString deniedText(const QString &databaseFile)
{
    return SideFile::cannotOpenText(lockFilePath(databaseFile));
}

Hold &Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_denied = other.m_denied;
        other.m_fd = -1;
    }
    return *this;
}

void Hold::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);   // closing drops the lock
        m_fd = -1;
    }
}

Hold Hold::take(const QString &databaseFile, bool exclusive)
{
    Hold h;
    const QString path = lockFilePath(databaseFile);
    int fd = SideFile::open(databaseFile, path, !exclusive);
    // A lock file of another user that this one may only read still takes
    // the exclusive lock where the file system lets it.
    if (fd < 0 && exclusive && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = SideFile::open(databaseFile, path, true);
    if (fd < 0) {
        h.m_denied = true;
        return h;
    }
    int rc;
    do {
        rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        h.m_denied = errno == EBADF;   // a lock the file's open mode does not allow
        ::close(fd);
        return h;
    }
    h.m_fd = fd;
    return h;
}

Hold Hold::shared(const QString &databaseFile) { return take(databaseFile, false); }
Hold Hold::exclusive(const QString &databaseFile) { return take(databaseFile, true); }

namespace {
// Whether a lock of the kind could not be had now.
bool conflicts(const QString &databaseFile, int operation)
{
    // Opened without creating: a file nobody has worked on gets no lock file.
    // Nor through a link or into a pipe: neither is a mark of ours.
    const int fd = SafeOpen::openFd(lockFilePath(databaseFile), O_RDONLY, SafeOpen::Create::Never);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const bool busy = rc != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}
} // namespace

bool inUse(const QString &databaseFile) { return conflicts(databaseFile, LOCK_EX); }
bool heldAlone(const QString &databaseFile) { return conflicts(databaseFile, LOCK_SH); }

namespace {
QString &locksTable()
{
    static QString path;
    return path;
}
} // namespace

namespace {
std::function<void()> &beforeLocksRead()
{
    static std::function<void()> hook;
    return hook;
}

// Whether the system's list of locks holds a program's lock of the whole
// lock file (inode): a lock of this computer. Nothing when the list cannot
// be read.
std::optional<bool> listedHere(const QByteArray &inode)
{
    if (beforeLocksRead())
        beforeLocksRead()();
    const QString table = locksTable().isEmpty() ? QStringLiteral("/proc/locks") : locksTable();
    const SafeOpen::Read read = SafeOpen::readFile(table, 64 * 1024 * 1024);
    if (!read.ok())
        return std::nullopt;
    // Lines "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiting
    // lock has "->" before its kind. The file is told by its inode number:
    // the device may be numbered otherwise where folders are layered.
    for (const QByteArray &line : read.bytes.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> place = fields.at(5).split(':');
        if (place.size() == 3 && place.at(2) == inode)
            return true;
    }
    return false;
}
} // namespace

bool heldByAnotherComputer(const QString &databaseFile)
{
    if (!inUse(databaseFile))
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(lockFilePath(databaseFile)).constData(), &st) != 0)
        return false;
    const QByteArray inode = QByteArray::number(qulonglong(st.st_ino));
    // A program of this computer that ended (or started) between the look
    // at the lock and the read of the list is in neither: the file must be
    // in use between two reads of the list that both show no lock of here.
    const std::optional<bool> before = listedHere(inode);
    if (!before || *before || !inUse(databaseFile))
        return false;
    const std::optional<bool> after = listedHere(inode);
    return after && !*after;
}

namespace Testing {
void setLocksTable(const QString &path) { locksTable() = path; }
void setBeforeLocksRead(std::function<void()> hook) { beforeLocksRead() = std::move(hook); }
} // namespace Testing

} // namespace DatabaseLock
