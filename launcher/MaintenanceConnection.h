#pragma once
// What the work of the general menu on the database files shares: SQLite
// connections through the descriptor that was checked, the names beside a
// database, and the reasons of failures in the system's words.
#include "launcher/Maintenance.h"
#include "launcher/SqliteDescriptor.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>

namespace Maintenance::Internal {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kPagesPerStep = 64;

// SQLite's code rc, or a plainer one where the system's error says more: a
// file that "cannot be opened" in a folder without write permission cannot
// be written, and an I/O error on a full disk is a full disk.
int plainerCode(int rc, int errnum);

// The reason of a failure in the system's words, naming the file the clerk
// knows (the destination chosen, the live file), never a temporary one.
QString reasonAt(int code, const QString &file);

// The files SQLite keeps beside a database while it works on it.
const QStringList &workingSuffixes();

// The first name SQLite would open for the database path, and wait on,
// that holds something other than a plain file: the file itself (a link to
// a plain file is one), then its working files by the name given and by
// its real path (there, a link is no working file of ours either). Empty
// when there is none. Only names are looked at: nothing is opened.
QString notPlainAt(const QString &path);

// Why a file named for the work cannot be opened: odd holds something
// other than a plain file.
QString notPlainText(const QString &odd, bool workingFile);

// The refusal of a path whose file or working files are no plain files;
// empty when there is none.
QString notPlainRefusal(const QString &path);

// The refusal of the live data file path, by its names alone: a link under
// the file's own name (the programs would work on, and restore replace,
// the file it leads to, which may be another's), or what is no plain file
// under its name or its working files'; empty when there is none.
QString liveNameRefusal(const QString &path);

// Whether a log or shared-memory file is beside the database path.
bool hasWorkingFiles(const QString &path);
// Whether any of its working files (a journal too) is beside it.
bool hasAnyWorkingFile(const QString &path);

// Removes the working files SQLite made beside a temporary copy.
void removeWorkingFiles(const QString &path);

// Whether two folders are one, named directly or through links; a folder
// that is not there is no other one.
bool sameFolder(const QString &a, const QString &b);

// The folder of the file a path names, its links resolved.
QString folderOfFile(const QString &path);

// The refusal of a work folder that is the live file's own folder.
QString sameFolderText(const QString &folder);

// The system's own text of errno.
QString lastSystemError();

// Whether a name is a regular file (not a link, a pipe or a folder), and
// when it last changed.
bool regularFile(const QString &path, QDateTime *changed = nullptr);

// Removes the working files a failed check left beside the live file path
// (hadWal, hadShm: whether they were there before), only while no
// connection has the file open: a connection in exclusive locking mode gets
// the file's exclusive lock or nothing, keeps the log's index in its own
// memory, and on closing removes the log it found empty. A log that was
// there before stays as it was.
void removeWorkingFilesLeft(const QString &path, bool hadWal, bool hadShm);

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
    // chosen for restore). linkFollowed false (a live data file): a link
    // under the file's own name is refused here too, one put there after
    // the flow looked at the name included.
    Connection(const QString &path, bool writable, bool immutable = false, bool linkFollowed = true)
    {
        m_notPlain = notPlainRefusal(path);
        if (!m_notPlain.isEmpty()) {
            m_code = SQLITE_CANTOPEN;
            m_error = m_notPlain;
            return;
        }
        m_fd = linkFollowed ? SafeOpen::openToRead(path) : SafeOpen::openFd(path, O_RDONLY, SafeOpen::Create::Never);
        if (m_fd < 0) {
            const int error = errno;
            m_code = plainerCode(SQLITE_CANTOPEN, error);
            if (error == ENXIO || error == ELOOP) {
                m_code = SQLITE_CANTOPEN;
                m_notPlain = notPlainText(path, false);
                m_error = m_notPlain;
            } else {
                m_error = QString::fromLocal8Bit(std::strerror(error));
            }
            return;
        }
        m_ownFd = true;
        open(LiveDataFiles::resolvedPath(path), writable, immutable && !writable);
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

} // namespace Maintenance::Internal
