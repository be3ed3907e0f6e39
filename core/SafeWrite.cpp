#include "core/SafeWrite.h"
#include "core/SafeOpen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace SafeWrite {

namespace {

std::function<int(Testing::ModeCall, const QString &)> &modeHook()
{
    static std::function<int(Testing::ModeCall, const QString &)> hook;
    return hook;
}

std::function<int(Step, const QString &)> &stepHook()
{
    static std::function<int(Step, const QString &)> hook;
    return hook;
}

// A step as the test hook lets it happen; false with errno set.
bool run(Step step, const QString &path, const std::function<bool()> &call)
{
    if (stepHook()) {
        if (const int error = stepHook()(step, path)) {
            errno = error;
            return false;
        }
    }
    return call();
}

int modeCall(Testing::ModeCall call, const QString &path, const std::function<int()> &real)
{
    if (modeHook()) {
        if (const int error = modeHook()(call, path)) {
            errno = error;
            return -1;
        }
    }
    return real();
}

// A file system that holds no modes or owners (FAT, some FUSE file systems)
// answers so: the file keeps the mode it was made with.
bool modesNotHeld(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes all of bytes at the file's position, or from its start when
// fromStart (a write in place).
bool writeAll(int fd, const QByteArray &bytes, bool fromStart = false)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const char *from = bytes.constData() + written;
        const size_t size = size_t(bytes.size() - written);
        const ssize_t n = fromStart ? ::pwrite(fd, from, size, off_t(written)) : ::write(fd, from, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += n;
    }
    return true;
}

bool syncFd(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// A plain file under the name that this user may not write.
bool readOnlyFile(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    return ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool preadAll(int fd, QByteArray &bytes, qint64 size)
{
    bytes.resize(qsizetype(size));
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(size - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        got += n;
    }
    return true;
}

// The bytes of an open file as they are, with its length, written and
// synced: what a failed write in place puts back.
bool putBack(int fd, const QByteArray &bytes)
{
    return writeAll(fd, bytes, true) && ::ftruncate(fd, off_t(bytes.size())) == 0 && syncFd(fd);
}

// Written over in place: only a plain file there, opened without following
// a link or waiting on a pipe. The new length is reserved on the disk
// before a byte changes, where the file system can reserve it; a write or
// a sync that fails all the same puts the old bytes back, which were read
// just before: the file holds the old bytes or the new ones, never a part.
// denied: why the new file could not be made, said when none is there.
bool writeInPlace(const QString &target, const QByteArray &bytes, int denied, Failure *failure)
{
    const SafeOpen::File f = SafeOpen::open(target, O_RDWR, SafeOpen::Create::Never);
    if (f.error == ENOENT) {
        // No file to write in place: the folder refused the new one.
        *failure = {Step::Create, denied, target};
        return false;
    }
    if (!f.ok()) {
        *failure = {Step::InPlace, f.error, target};
        return false;
    }
    const auto failed = [&](int error) {
        ::close(f.fd);
        *failure = {Step::InPlace, error, target};
        return false;
    };
    struct stat st {};
    QByteArray old;
    if (::fstat(f.fd, &st) != 0 || !preadAll(f.fd, old, st.st_size))
        return failed(errno);
    if (bytes.size() > old.size()) {
        int rc;
        do {
            rc = ::fallocate(f.fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size()));
        } while (rc != 0 && errno == EINTR);
        // A file system that cannot reserve is written all the same.
        if (rc != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            return failed(errno);
    }
    const bool written = writeAll(f.fd, bytes, true) && ::ftruncate(f.fd, off_t(bytes.size())) == 0
                         && run(Step::SyncFile, target, [&f] { return syncFd(f.fd); });
    if (!written) {
        const int error = errno;
        putBack(f.fd, old);
        return failed(error);
    }
    if (::close(f.fd) != 0) {
        *failure = {Step::InPlace, errno, target};
        return false;
    }
    return true;
}

// A name's longest that the file systems take, in bytes, and the longest
// ending SQLite gives a working file beside a database ("-journal").
constexpr qsizetype kNameMax = 255;
constexpr qsizetype kWorkingEndingMax = 8;

// Whether the writer of a temporary holds its lock: the file may still be
// written. A file that cannot be opened to look counts as held.
bool writerHolds(const QString &path)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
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

// Whether a name is a plain file (not a link, a pipe or a folder), and
// when it last changed.
bool regularFile(const QString &path, QDateTime *changed)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *changed = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
    return true;
}

// The stopped temporaries of a folder are removed the first time this
// process writes there: those of a write killed before it started, at the
// cost of one look at the folder, however many files are then written.
QMutex &lookedMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &lookedAt()
{
    static QSet<QString> folders;
    return folders;
}

void removeStoppedOnce(const QString &folder)
{
    {
        const QMutexLocker lock(&lookedMutex());
        if (lookedAt().contains(folder))
            return;
        lookedAt().insert(folder);
    }
    removeStoppedTemporaries(folder);
}

} // namespace

NewFile::~NewFile()
{
    discard();
}

bool NewFile::fail(Step step, int error, bool renamed)
{
    m_failure = {step, error, m_target, renamed};
    return false;
}

void NewFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);   // lets go of the lock too
    m_fd = -1;
}

bool NewFile::create(const QString &target, const Sharing &sharing, const QString &tempName)
{
    discard();
    m_failure = {};
    m_target = target;
    m_path = tempName.isEmpty() ? temporaryName(target) : tempName;
    // The model: the file named, or the plain file replaced (never one a
    // link leads to).
    struct stat model {};
    bool hasModel = sharing.like.isEmpty()
                        ? sharing.likeReplaced && ::lstat(QFile::encodeName(target).constData(), &model) == 0 && S_ISREG(model.st_mode)
                        : ::stat(QFile::encodeName(sharing.like).constData(), &model) == 0
                              && S_ISREG(model.st_mode);
    if (!hasModel && sharing.freshLikeFolder) {
        struct stat folder {};
        if (::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder) == 0) {
            model.st_gid = folder.st_gid;
            model.st_mode = S_IFREG | 0600 | (folder.st_mode & 0060) | (folder.st_mode & 0004);
            hasModel = true;
        }
    }
    if (sharing.sharedFolder)
        removeStoppedOnce(QFileInfo(target).absolutePath());
    // The owner's bits only until the model's mode is given: never more
    // open than the model, whatever the file system then holds.
    SafeOpen::File f;
    const bool made = run(Step::Create, m_target, [&] {
        f = SafeOpen::open(m_path, O_RDWR, SafeOpen::Create::New, hasModel ? 0600 : sharing.fresh);
        errno = f.error;
        return f.ok();
    });
    if (!made) {
        m_path.clear();
        return fail(Step::Create, errno);
    }
    m_fd = f.fd;
    if (::fstat(m_fd, &m_made) != 0) {
        const int error = errno;
        discard();
        return fail(Step::Create, error);
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (hasModel) {
        mode_t mode = (model.st_mode & 0666) | 0600;
        if (m_made.st_gid != model.st_gid
            && modeCall(Testing::ModeCall::Chown, m_path, [&] { return ::fchown(m_fd, uid_t(-1), model.st_gid); }) != 0)
            mode &= ~mode_t(0070);   // a group that cannot be given gets no rights
        if (modeCall(Testing::ModeCall::Chmod, m_path, [&] { return ::fchmod(m_fd, mode); }) != 0
            && !modesNotHeld(errno)) {
            const int error = errno;
            discard();
            return fail(Step::Mode, error);
        }
    }
    return true;
}

bool NewFile::write(const QByteArray &bytes)
{
    if (m_fd < 0)
        return fail(Step::Write, EBADF);
    if (writeAll(m_fd, bytes))
        return true;
    const int error = errno;
    discard();
    return fail(Step::Write, error);
}

bool NewFile::stillMade() const
{
    struct stat now {};
    return m_fd >= 0 && ::lstat(QFile::encodeName(m_path).constData(), &now) == 0 && S_ISREG(now.st_mode)
        && sameFile(now, m_made);
}

bool NewFile::commit(bool replace)
{
    return commitAs(replace, {});
}

bool NewFile::commitUnderFreeName(const std::function<QString(const QString &taken)> &nameAfter)
{
    return commitAs(false, nameAfter);
}

bool NewFile::commitAs(bool replace, const std::function<QString(const QString &taken)> &nameAfter)
{
    if (m_fd < 0)
        return fail(Step::Create, EBADF);
    const auto failHere = [this](Step step, int error) {
        discard();
        return fail(step, error);
    };
    if (!run(Step::SyncFile, m_path, [this] { return syncFd(m_fd); }))
        return failHere(Step::SyncFile, errno);
    if (!stillMade())
        return failHere(Step::Check, 0);
    const QString folder = QFileInfo(m_target).absolutePath();
    for (;;) {
        const bool renamed = run(Step::Rename, m_target, [&] {
            return replace ? ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) == 0
                           : renameNoReplace(m_path, m_target);
        });
        if (renamed)
            break;
        const int error = errno;
        const QString next = error == EEXIST && nameAfter ? nameAfter(m_target) : QString();
        if (next.isEmpty() || next == m_target)
            return failHere(Step::Rename, error);
        m_target = next;
    }
    // From here the file is the target's: nothing removes it.
    m_path = m_target;
    if (!stillMade()) {
        close();
        return fail(Step::Check, 0, true);
    }
    const bool synced = run(Step::SyncFolder, folder, [&folder] { return syncFolder(folder); });
    const int error = errno;
    close();
    if (!synced)
        return fail(Step::SyncFolder, error, true);
    m_path.clear();
    return true;
}

void NewFile::discard()
{
    if (m_fd >= 0 && m_path != m_target && stillMade())
        ::unlink(QFile::encodeName(m_path).constData());
    close();
    m_path.clear();
}

bool writeFile(const QString &target, const QByteArray &bytes, const Options &options, Failure *failure)
{
    Failure ignored;
    Failure *out = failure ? failure : &ignored;
    *out = {};
    if (options.refuseReadOnly && readOnlyFile(target)) {
        *out = {Step::Create, EACCES, target};
        return false;
    }
    if (options.refuseNotPlain && SafeOpen::notPlainFile(target)) {
        *out = {Step::Create, ENXIO, target};
        return false;
    }
    NewFile file;
    if (!file.create(target, options.sharing)) {
        const int error = file.failure().error;
        // A folder that cannot be written, as the settings' folder may be.
        if (options.inPlaceWhenFolderLocked && (error == EACCES || error == EPERM))
            return writeInPlace(target, bytes, error, out);
        *out = file.failure();
        return false;
    }
    if (file.write(bytes) && file.commit())
        return true;
    *out = file.failure();
    return false;
}

std::optional<QByteArray> readReplaced(const QString &target, qint64 limit, Failure *failure)
{
    Failure ignored;
    Failure *out = failure ? failure : &ignored;
    *out = {};
    const SafeOpen::File f = SafeOpen::open(target, O_RDONLY, SafeOpen::Create::Never);
    if (!f.ok()) {
        if (f.error == ENOENT)
            return QByteArray();
        *out = {Step::Create, f.error, target};
        return std::nullopt;
    }
    const SafeOpen::Read read = SafeOpen::readOpened(f.fd, limit);
    if (read.ok())
        return read.bytes;
    *out = {Step::Create, read.error, target};
    return std::nullopt;
}

QString errorText(int error, Step step)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("ディスクの空き容量が足りません．");
    case EACCES:
    case EPERM:
    case EROFS:
        return step == Step::InPlace ? QStringLiteral("ファイルに書き込む権限がありません．")
                                     : QStringLiteral("ファイルまたはそのフォルダに書き込む権限がありません．");
    case ELOOP:
    case ENXIO:
    case EISDIR:
    case ENOTEMPTY:
        return SafeOpen::notPlainFileHint();
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("保存先のフォルダが見つかりません．");
    default:
        return step == Step::Check ? QStringLiteral("書き込み中のファイルが他のものに置き換えられました．")
                                   : QStringLiteral("ディスクの読み書きに失敗しました．");
    }
}

QString reasonText(const Failure &failure)
{
    return errorText(failure.error, failure.step) + QLatin1Char('\n') + QDir::toNativeSeparators(failure.path);
}

QString temporaryCopyName(const QString &target, const QString &machine, qint64 pid, quint32 random)
{
    const QString suffix = QStringLiteral(".orvane-tmp-") + machine + QLatin1Char('-') + QString::number(pid)
        + QLatin1Char('-') + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0'));
    const QFileInfo info(target);
    const QString name = info.fileName();
    const qsizetype room = kNameMax - kWorkingEndingMax - QFile::encodeName(suffix).size();
    if (QFile::encodeName(name).size() <= room)
        return target + suffix;
    // Cut at a whole character: a pair of surrogates stays whole.
    QString kept;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype n = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype size = QFile::encodeName(name.mid(i, n)).size();
        if (bytes + size > room)
            break;
        kept += name.mid(i, n);
        bytes += size;
        i += n;
    }
    const QString folder = target.left(target.size() - name.size());
    return folder + kept + suffix;
}

QString thisMachine()
{
    static const QString machine = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return machine;
}

QString temporaryName(const QString &target)
{
    return temporaryCopyName(target, thisMachine(), ::getpid(), QRandomGenerator::system()->generate());
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system that cannot refuse a taken name in the rename itself:
    // the name is looked at first (a link, even one leading nowhere, takes
    // it too).
    struct stat st {};
    if (::lstat(b.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

std::optional<Temporary> parseTemporary(const QString &fileName)
{
    static const QRegularExpression temporary(
        QStringLiteral("^(.+\\.orvane-tmp-([0-9a-f]{8})-([1-9][0-9]{0,9})-[0-9a-f]{8})(-journal|-wal|-shm)?$"));
    const QRegularExpressionMatch m = temporary.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return Temporary{m.captured(1), m.captured(2), m.captured(3).toLongLong()};
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (pid == ::getpid())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QStringList removeStoppedTemporaries(const QString &folder)
{
    QStringList removed;
    if (folder.trimmed().isEmpty())
        return removed;
    const QDir dir(folder);
    // Each temporary with the working files SQLite made beside it.
    QMap<QString, QStringList> copies;
    QMap<QString, Temporary> parsed;
    QStringList parts;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
        const QString name = it.next().section(QLatin1Char('/'), -1);
        if (const auto t = parseTemporary(name)) {
            copies[t->copy] << name;
            parsed.insert(t->copy, *t);
        } else if (name.endsWith(QLatin1String(".pdf.part"))) {
            parts << name;
        }
    }
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    const auto removeAll = [&](const QStringList &names, bool unlessYoung) {
        bool young = false;
        QStringList files;
        for (const QString &name : names) {
            QDateTime changed;
            if (!regularFile(dir.filePath(name), &changed))
                continue;
            young = young || changed > dayAgo;
            files << name;
        }
        if (unlessYoung && young)
            return;
        for (const QString &name : files) {
            if (::unlink(QFile::encodeName(dir.filePath(name)).constData()) == 0)
                removed << name;
        }
    };
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        const Temporary &t = parsed[it.key()];
        const bool here = t.machine == thisMachine();
        if (here && processRuns(t.pid))
            continue;
        if (writerHolds(dir.filePath(it.key())))
            continue;
        // One written on another computer may still be written there,
        // whatever runs here: it goes only once it has not changed for a day.
        removeAll(it.value(), !here);
    }
    // Nothing in the name tells where or by whom: the day's rule.
    for (const QString &name : parts) {
        if (!writerHolds(dir.filePath(name)))
            removeAll({name}, true);
    }
    return removed;
}

bool syncFolder(const QString &folder)
{
    // The folder itself, a link to it resolved.
    const QString real = QFileInfo(folder).canonicalFilePath();
    const QByteArray name = QFile::encodeName(real.isEmpty() ? folder : real);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool ok = syncFd(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

namespace Testing {
void setModeHook(std::function<int(ModeCall, const QString &)> hook) { modeHook() = std::move(hook); }
void setStepHook(std::function<int(Step, const QString &)> hook) { stepHook() = std::move(hook); }
void lookForStoppedAgain()
{
    const QMutexLocker lock(&lookedMutex());
    lookedAt().clear();
}
} // namespace Testing

} // namespace SafeWrite
