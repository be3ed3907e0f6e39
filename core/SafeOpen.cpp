#include "core/SafeOpen.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeOpen {

namespace {

int openRetrying(const char *path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opened without waiting (a pipe would hold the program until someone
// writes to it): a plain file only, then made blocking again as usual.
// Truncated only once it is known to be one.
bool takeOpened(File &f, int fd, bool truncate)
{
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        f.error = statted ? ENXIO : errno;
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 || (truncate && ::ftruncate(fd, 0) != 0)) {
        f.error = errno;
        ::close(fd);
        return false;
    }
    f.fd = fd;
    return true;
}

} // namespace

File open(const QString &path, int access, Create create, mode_t newMode, bool setMode)
{
    File f;
    const QByteArray name = QFile::encodeName(path);
    const bool truncate = (access & O_TRUNC) != 0;
    const int flags = (access & ~(O_TRUNC | O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Another program may make or remove the file between two tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (create != Create::New) {
            const int fd = openRetrying(name.constData(), flags, 0);
            if (fd >= 0) {
                takeOpened(f, fd, truncate);
                return f;
            }
            if (errno != ENOENT || create == Create::Never) {
                f.error = errno == EISDIR ? ENXIO : errno;   // a folder is no plain file either
                return f;
            }
        }
        // O_EXCL: a link under the name, even one leading nowhere, is
        // refused as a file already there.
        const int fd = openRetrying(name.constData(), flags | O_CREAT | O_EXCL, newMode);
        if (fd >= 0) {
            // Only this file, made just now, is given a mode.
            if (setMode && ::fchmod(fd, newMode) != 0) {
                f.error = errno;
                ::close(fd);
                ::unlink(name.constData());
                return f;
            }
            if (takeOpened(f, fd, false))
                f.created = true;
            return f;
        }
        if (errno != EEXIST || create == Create::New) {
            f.error = errno;
            return f;
        }
    }
    f.error = EAGAIN;
    return f;
}

int openFd(const QString &path, int access, Create create, mode_t newMode, bool setMode)
{
    const File f = open(path, access, create, newMode, setMode);
    if (!f.ok())
        errno = f.error;
    return f.fd;
}

bool notPlainFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QString notPlainFileHint()
{
    return QStringLiteral("この名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．取り除いてください．");
}

int openToRead(const QString &path)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EISDIR)
            errno = ENXIO;
        return -1;
    }
    File f;
    if (!takeOpened(f, fd, false)) {
        errno = f.error;
        return -1;
    }
    return f.fd;
}

Read readFile(const QString &path, qint64 limit)
{
    const int fd = openToRead(path);
    if (fd < 0) {
        Read r;
        r.error = errno;
        r.fault = errno == ENOENT ? Read::Fault::Missing
                  : errno == ENXIO  ? Read::Fault::NotPlainFile
                                    : Read::Fault::Failed;
        return r;
    }
    return readOpened(fd, limit);
}

Read readOpened(int fd, qint64 limit)
{
    Read r;
    const auto fail = [&r, fd](Read::Fault fault, int error) {
        r.fault = fault;
        r.error = error;
        r.bytes.clear();
        ::close(fd);
        return r;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(Read::Fault::Failed, errno);
    if (st.st_size > limit)
        return fail(Read::Fault::TooLarge, EFBIG);
    // The size the file had is a guess only: it may grow meanwhile, and
    // some files tell none. One byte past the limit tells a larger file.
    r.bytes.resize(qsizetype(qMin<qint64>(qMax<qint64>(st.st_size, 0), limit) + 1));
    qint64 got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            if (got > limit)
                return fail(Read::Fault::TooLarge, EFBIG);
            r.bytes.resize(qsizetype(qMin<qint64>(limit + 1, qMax<qint64>(got * 2, 4096))));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + got, size_t(r.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(Read::Fault::Failed, errno);
        if (n == 0)
            break;
        got += n;
    }
    if (got > limit)
        return fail(Read::Fault::TooLarge, EFBIG);
    r.bytes.truncate(qsizetype(got));
    ::close(fd);
    return r;
}

bool leadsToPlainFile(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace SafeOpen
