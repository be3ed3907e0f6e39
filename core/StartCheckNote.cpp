#include "core/StartCheckNote.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DatabaseFileRead.h"
#include "core/SideFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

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

QString notePath(const QString &databaseFile)
{
    const QByteArray real = SideFile::pathOf(databaseFile, QString()).toUtf8();
    const QByteArray key = QCryptographicHash::hash(real, QCryptographicHash::Sha1).toHex().left(16);
    return AppPaths::userConfigDir() + QStringLiteral("StartCheck-") + QString::fromLatin1(key);
}

void leave(const QString &databaseFile, const QByteArray &state)
{
    if (state.isEmpty())
        return;
    const QString path = notePath(databaseFile);
    // Without its note the program checks the file itself: nothing to say.
    if (!QDir().mkpath(AppPaths::userConfigDir()))
        return;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QByteArray::number(Clock::now().toMSecsSinceEpoch()) + '\n' + state);
    f.commit();
}

bool take(const QString &databaseFile, const QByteArray &state)
{
    const QString path = notePath(databaseFile);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray note = f.readAll();
    f.close();
    const bool gone = QFile::remove(path);
    const qsizetype lineEnd = note.indexOf('\n');
    if (!gone || lineEnd < 0 || state.isEmpty())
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
