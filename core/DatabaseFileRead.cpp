#include "core/DatabaseFileRead.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace DatabaseFileRead {

namespace {

struct Kept {
    dev_t dev;
    ino_t ino;
    int fd;
};

std::mutex &keptLock()
{
    static std::mutex m;
    return m;
}

std::vector<Kept> &kept()
{
    static std::vector<Kept> files;
    return files;
}

// Descriptors of files no longer reachable by any name: no other program
// can open those, so their locks mean nothing any more.
void dropDeleted(std::vector<Kept> &files)
{
    for (auto it = files.begin(); it != files.end();) {
        struct stat st {};
        if (::fstat(it->fd, &st) == 0 && st.st_nlink == 0) {
            ::close(it->fd);
            it = files.erase(it);
        } else {
            ++it;
        }
    }
}

// A descriptor of the file at path, opened once and kept; -1 with errno.
int descriptorOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    std::lock_guard<std::mutex> guard(keptLock());
    std::vector<Kept> &files = kept();
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        for (const Kept &k : files) {
            if (k.dev == st.st_dev && k.ino == st.st_ino)
                return k.fd;
        }
    }
    // Without waiting: a pipe put under the name would hold the program
    // until someone wrote to it.
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int saved = errno;
        // Kept all the same: closing it could take a lock away.
        files.push_back({0, 0, fd});
        errno = saved;
        return -1;
    }
    if (!S_ISREG(opened.st_mode)) {
        // No database's file: nobody's lock is on it.
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    for (const Kept &k : files) {
        if (k.dev == opened.st_dev && k.ino == opened.st_ino) {
            // Replaced and back between the two looks: keep both open.
            files.push_back({opened.st_dev, opened.st_ino, fd});
            return k.fd;
        }
    }
    dropDeleted(files);
    files.push_back({opened.st_dev, opened.st_ino, fd});
    return fd;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

std::optional<QByteArray> Head(const QString &path, qint64 bytes, QString *error)
{
    const int fd = descriptorOf(path);
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return std::nullopt;
    }
    QByteArray head(qMax<qint64>(bytes, 0), Qt::Uninitialized);
    qint64 got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(head.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = systemError(errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    head.truncate(got);
    return head;
}

bool Through(const QString &path)
{
    const int fd = descriptorOf(path);
    if (fd < 0)
        return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n > 0) {
            at += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return true;
}

void ReleaseExcept(const QStringList &openFiles)
{
    std::vector<std::pair<dev_t, ino_t>> open;
    for (const QString &file : openFiles) {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) == 0)
            open.emplace_back(st.st_dev, st.st_ino);
    }
    std::lock_guard<std::mutex> guard(keptLock());
    std::vector<Kept> &files = kept();
    for (auto it = files.begin(); it != files.end();) {
        const bool inUse = std::find(open.begin(), open.end(), std::make_pair(it->dev, it->ino)) != open.end();
        if (inUse) {
            ++it;
        } else {
            ::close(it->fd);
            it = files.erase(it);
        }
    }
}

} // namespace DatabaseFileRead
