#include "core/DatabaseLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DatabaseLock {

QString lockFilePath(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-lock");
}

Hold &Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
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
    const QByteArray path = QFile::encodeName(lockFilePath(databaseFile));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return h;
    int rc;
    do {
        rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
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
    const QByteArray path = QFile::encodeName(lockFilePath(databaseFile));
    // Opened without creating: a file nobody has worked on gets no lock file.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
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

} // namespace DatabaseLock
