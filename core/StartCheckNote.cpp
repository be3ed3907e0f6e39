#include "core/StartCheckNote.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DatabaseFileRead.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"
#include "core/SideFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StartCheckNote {

namespace {

// A note older than this was not left for the program starting now.
constexpr qint64 kFreshMs = 120 * 1000;

QByteArray statText(const struct stat &st)
{
    return QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino)) + ' '
        + QByteArray::number(qlonglong(st.st_size)) + ' ' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qlonglong(st.st_ctim.tv_sec))
        + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// The file's times and size, and its first bytes; "-" when it is not there.
QByteArray fileText(const QString &path, qint64 headBytes)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArrayLiteral("-");
    // Read without closing a descriptor of the file: see DatabaseFileRead.
    const std::optional<QByteArray> head = DatabaseFileRead::Head(path, headBytes);
    if (!head)
        return {};
    return statText(st) + ' ' + head->toHex();
}

} // namespace

QByteArray stateOf(const QString &databaseFile)
{
    const QString real = SideFile::pathOf(databaseFile, QString());
    // The database head holds its page count and change counter; the log's
    // head its checkpoint number and salts, new at every restart of the log.
    const QByteArray main = fileText(real, 100);
    const QByteArray wal = fileText(real + QStringLiteral("-wal"), 32);
    const QByteArray journal = fileText(real + QStringLiteral("-journal"), 0);
    if (main.isEmpty() || main == "-" || wal.isEmpty() || journal.isEmpty())
        return {};
    return real.toUtf8() + '\n' + main + '\n' + wal + '\n' + journal + '\n';
}

QString noteFolder()
{
    return AppPaths::userConfigDir() + QStringLiteral("StartCheck");
}

QString notePath(const QString &databaseFile)
{
    const QByteArray real = SideFile::pathOf(databaseFile, QString()).toUtf8();
    const QByteArray key = QCryptographicHash::hash(real, QCryptographicHash::Sha1).toHex().left(16);
    return noteFolder() + QStringLiteral("/StartCheck-") + QString::fromLatin1(key);
}

namespace {

// Whether the user alone may write it: the user's own, and neither the
// group nor the others may write it.
bool usersAlone(const struct stat &st)
{
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder of the notes, a folder of the user's own that nobody else may
// write (made so when make is set); false when it is not such a folder,
// and then no note is left or taken.
bool folderReady(bool make)
{
    const QByteArray folder = QFile::encodeName(noteFolder());
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0) {
        if (errno != ENOENT || !make || !QDir().mkpath(AppPaths::userConfigDir()))
            return false;
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(folder.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && usersAlone(st);
}

} // namespace

void leave(const QString &databaseFile, const QByteArray &state)
{
    // Without its note the program checks the file itself: nothing to say.
    if (state.isEmpty() || !folderReady(true))
        return;
    const QString path = notePath(databaseFile);
    const QByteArray text = QByteArray::number(Clock::now().toMSecsSinceEpoch()) + '\n' + state;
    // A note that could not be left only means a full check at the start.
    SafeWrite::Options options;
    options.sharing.likeReplaced = false;
    options.sharing.fresh = 0600;
    SafeWrite::writeFile(path, text, options);
}

bool take(const QString &databaseFile, const QByteArray &state)
{
    if (!folderReady(false))
        return false;
    const QString path = notePath(databaseFile);
    const SafeOpen::File f = SafeOpen::open(path, O_RDONLY, SafeOpen::Create::Never);
    if (!f.ok())
        return false;
    // Only a note the user left counts: one another user could have
    // written would let a file start unchecked.
    struct stat st {};
    const bool own = ::fstat(f.fd, &st) == 0 && usersAlone(st);
    QByteArray note;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || note.size() > (1 << 16))
            break;
        note.append(buffer, n);
    }
    ::close(f.fd);
    const bool gone = QFile::remove(path);
    const qsizetype lineEnd = note.indexOf('\n');
    if (!own || !gone || lineEnd < 0 || state.isEmpty())
        return false;
    bool isNumber = false;
    const qint64 left = note.left(lineEnd).toLongLong(&isNumber);
    const qint64 age = Clock::now().toMSecsSinceEpoch() - left;
    return isNumber && age >= 0 && age <= kFreshMs && note.mid(lineEnd + 1) == state;
}

void drop(const QString &databaseFile)
{
    QFile::remove(notePath(databaseFile));
}

} // namespace StartCheckNote
