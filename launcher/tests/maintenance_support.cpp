/*
 * Test helpers for the launcher's maintenance tests. Some read, build, damage and dump database
 * files directly through SQLite. Child reruns the test binary with ORVANE_LAUNCHER_CHILD set, the
 * variable isChild looks for, and talks to it one line at a time over stdin and stdout. The child
 * says "ready" before its work and "busy" where it stops to wait for SIGKILL. childMain holds the
 * child-side modes. FailingDisk registers a default VFS whose files fail writes when their name
 * contains a given part; all its state lives in one static Disk shared by every shim file.
 */
#include "maintenance_support.h"
#include "core/DatabaseLock.h"
#include "launcher/Maintenance.h"
#include "testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sqlite3.h>
#include <string>

namespace LauncherTest {

namespace {

// sqlite3_open_v2 can leave a handle even on failure, so it is closed before returning null. The
// busy timeout lets a test wait up to 10 s for locks a child holds.
sqlite3 *openFile(const QString &file, bool writable)
{
    sqlite3 *db = nullptr;
    const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK) {
        qWarning() << "cannot open" << file << (db ? sqlite3_errmsg(db) : "");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    return db;
}

// sqlite3_exec runs each semicolon-separated statement in turn and stops at the first error, which
// is logged with its message.
bool run(sqlite3 *db, const QString &statements)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    qWarning() << "failed:" << statements << msg;
    sqlite3_free(msg);
    return false;
}

// Returns an empty string for a null db, a bad query or no row, as well as for a NULL value.
QString firstColumn(sqlite3 *db, const QString &query)
{
    sqlite3_stmt *st = nullptr;
    if (!db || sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString();
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

// -1 on any failure, because an empty result does not convert.
qint64 countOn(sqlite3 *db, const QString &table)
{
    bool ok = false;
    const qint64 n = firstColumn(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong(&ok);
    return ok ? n : -1;
}

void say(const char *line)
{
    // endl flushes, so the parent's readLine sees each line at once.
    std::cout << line << std::endl;
}

// Stops the step where it is: the test kills the process now.
void stopHere()
{
    // After "busy" the process blocks reading stdin until end of input. If the parent closes the
    // pipe instead of killing, _Exit(3) ends it without running destructors or atexit handlers.
    say("busy");
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    std::_Exit(3);
}

} // namespace

QString freshLive(TestSupport::TestEnv &env)
{
    env.copyShippedDatabases();
    return env.path(QStringLiteral("IryoData.Mdb"));
}

bool sql(const QString &file, const QString &statements)
{
    sqlite3 *db = openFile(file, true);
    const bool ok = db && run(db, statements);
    sqlite3_close(db);
    return ok;
}

qint64 count(const QString &file, const QString &table)
{
    sqlite3 *db = openFile(file, false);
    const qint64 n = db ? countOn(db, table) : -1;
    sqlite3_close(db);
    return n;
}

QString pragmaValue(const QString &file, const QString &pragma)
{
    sqlite3 *db = openFile(file, false);
    const QString v = firstColumn(db, QStringLiteral("PRAGMA ") + pragma);
    sqlite3_close(db);
    return v;
}

QString integrity(const QString &file)
{
    return pragmaValue(file, QStringLiteral("integrity_check"));
}

qint64 countWithoutLog(const QString &file, const QString &table)
{
    sqlite3 *db = nullptr;
    // The URI form needs SQLITE_OPEN_URI and a percent-encoded file: URL. immutable=1 has SQLite
    // treat the file as unchanging, with no locking.
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    if (sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const qint64 n = countOn(db, table);
    sqlite3_close(db);
    return n;
}

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each table appears as a "table name" line followed by its rows, columns joined by '|', NULL
// shown as <null> and blobs as x'hex'. Any failure gives an empty list.
QStringList content(const QString &file)
{
    sqlite3 *db = openFile(file, false);
    if (!db)
        return {};
    // The rows of one query, each as its columns' text.
    const auto rows = [db](const QString &query, QStringList *out) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    cols << QStringLiteral("<null>");
                    break;
                case SQLITE_BLOB:
                    cols << QStringLiteral("x'")
                            + QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c))
                                  .toHex()
                            + QLatin1Char('\'');
                    break;
                default:
                    cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
                }
            }
            *out << cols.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    QStringList tables;
    QStringList out;
    bool ok = rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), &tables);
    for (int i = 0; ok && i < tables.size(); ++i) {
        QStringList table;
        ok = rows(QStringLiteral("SELECT * FROM \"%1\"").arg(tables.at(i)), &table);
        // Rows are sorted so two dumps compare equal whatever order the rows were stored in.
        table.sort();
        out << QStringLiteral("table ") + tables.at(i) << table;
    }
    sqlite3_close(db);
    return ok ? out : QStringList();
}

// Inserts ids firstId to firstId + n − 1 in one IMMEDIATE transaction, each name being nameLength
// repeats of 患. On a failed step COMMIT is skipped and the transaction is left to the close.
bool addPatients(const QString &file, int firstId, int n, int nameLength)
{
    sqlite3 *db = openFile(file, true);
    if (!db || !run(db, QStringLiteral("BEGIN IMMEDIATE"))) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT INTO T_患者 (患者ID, 氏名) VALUES (?, ?)", -1, &st, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < n; ++i) {
        const QByteArray name = QString(nameLength, QChar(u'患')).toUtf8();
        sqlite3_bind_int(st, 1, firstId + i);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    sqlite3_finalize(st);
    ok = ok && run(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok;
}

// "readable" changes nothing, "missing" deletes the file, "truncated" halves it, "empty" cuts it
// to zero, and an unknown mode returns false.
bool spoil(const QString &file, const QString &how)
{
    if (how == QLatin1String("readable"))
        return true;
    if (how == QLatin1String("missing"))
        return QFile::remove(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    if (how == QLatin1String("page"))
        return f.seek(4096 * 2) && f.write(QByteArray(4096, '\xff')) == 4096;
    if (how == QLatin1String("truncated"))
        return f.resize(f.size() / 2);
    // Zeros the first 100 bytes, the size of SQLite's file header.
    if (how == QLatin1String("header"))
        return f.write(QByteArray(100, '\0')) == 100;
    if (how == QLatin1String("text"))
        return f.resize(0) && f.write(QStringLiteral("患者データ\n").toUtf8()) > 0;
    if (how == QLatin1String("empty"))
        return f.resize(0);
    return false;
}

// Leaves a backup with `before` patients and a live file holding `after` more, whose ids continue
// from before + 1. The second batch is added without passing nameLength.
bool liveWithBackup(const QString &live, const QString &backup, int before, int after, int nameLength)
{
    if (!addPatients(live, 1, before, nameLength))
        return false;
    const Maintenance::Result r = Maintenance::backUp(live, backup, Maintenance::Kind::Iryo, {live});
    if (!r.ok) {
        qWarning() << r.message << r.detail;
        return false;
    }
    return addPatients(live, before + 1, after);
}

Child::~Child()
{
    // Kills a child still running, so none outlives its test.
    if (m_p.state() != QProcess::NotRunning)
        killHard();
}

bool Child::start(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_LAUNCHER_CHILD"), QStringLiteral("1"));
    m_p.setProcessEnvironment(env);
    m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_p.start(QCoreApplication::applicationFilePath(), args);
    // Succeeds only if the child starts within 60 s and its first line is "ready".
    return m_p.waitForStarted(60000) && readLine() == "ready";
}

QByteArray Child::readLine()
{
    // Returns empty when no full line arrives within 60 s, for example because the child died.
    while (!m_p.canReadLine()) {
        if (!m_p.waitForReadyRead(60000))
            return QByteArray();
    }
    return m_p.readLine().trimmed();
}

QByteArray Child::ask(const QByteArray &line)
{
    // Sends one command line and returns the one reply line.
    m_p.write(line + '\n');
    m_p.waitForBytesWritten(60000);
    return readLine();
}

void Child::killHard()
{
    ::kill(pid_t(m_p.processId()), SIGKILL);
    m_p.waitForFinished(60000);
}

bool isChild()
{
    return qEnvironmentVariableIsSet("ORVANE_LAUNCHER_CHILD");
}

int childMain(const QStringList &args)
{
    // Arguments are mode, file, then other and a stop count for some modes. 2 means they were
    // wrong.
    if (args.size() < 2)
        return 2;
    const QString mode = args.at(0);
    const QString file = args.at(1);
    if (mode == QLatin1String("hold")) {
        // Holds a shared lock mark and an open connection, then serves release, close, "count T"
        // and check. After close, count answers -1 and check answers empty, because db is null.
        DatabaseLock::Hold mark = DatabaseLock::Hold::shared(file);
        sqlite3 *db = openFile(file, true);
        if (!mark.held() || !db)
            return 1;
        say("ready");
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString cmd = QString::fromStdString(line);
            if (cmd == QLatin1String("release")) {
                mark.release();
                say("released");
            } else if (cmd == QLatin1String("close")) {
                sqlite3_close(db);
                db = nullptr;
                mark.release();
                say("closed");
            } else if (cmd.startsWith(QLatin1String("count "))) {
                say(QByteArray::number(countOn(db, cmd.mid(6))).constData());
            } else if (cmd == QLatin1String("check")) {
                say(firstColumn(db, QStringLiteral("PRAGMA integrity_check")).toUtf8().constData());
            }
        }
        sqlite3_close(db);
        return 0;
    }
    if (mode == QLatin1String("walrow")) {
        sqlite3 *db = openFile(file, true);
        // With automatic checkpoints off, this connection does not copy the new row back into the
        // main file. The child then stops with the connection still open.
        if (!db || !run(db, QStringLiteral("PRAGMA wal_autocheckpoint=0; CREATE TABLE probe (x TEXT);"
                                           "INSERT INTO probe VALUES ('only in the log')")))
            return 1;
        say("ready");
        stopHere();
    }
    if (args.size() < 3)
        return 2;
    const QString other = args.at(2);
    if (mode == QLatin1String("backup")) {
        say("ready");
        // stopHere is the progress callback, so the first call stops the backup there.
        const auto r = Maintenance::backUp(file, other, Maintenance::Kind::Iryo, {file}, stopHere);
        return r.ok ? 0 : 1;
    }
    if (mode == QLatin1String("compact") && args.size() > 3) {
        const qint64 stopAt = args.at(3).toLongLong();
        qint64 calls = 0;
        say("ready");
        const auto r = Maintenance::compact(file, Maintenance::Kind::Iryo, other, [&calls, stopAt] {
            // The callback stops on its stopAt-th call. A count of 0, or one above the number of
            // calls, never stops.
            if (++calls == stopAt)
                stopHere();
        });
        return r.ok ? 0 : 1;
    }
    if (mode == QLatin1String("restore") && args.size() > 3) {
        const qint64 stopAt = args.at(3).toLongLong();
        qint64 calls = 0;
        say("ready");
        const auto r = Maintenance::restore(file, other, Maintenance::Kind::Iryo, [&calls, stopAt] {
            if (++calls == stopAt)
                stopHere();
        });
        // Reports how many callbacks restore made, from which a test can choose its stop counts.
        say(QByteArray("calls " + QByteArray::number(calls)).constData());
        return r.ok ? 0 : 1;
    }
    return 2;
}

namespace {

// The failing disk: every file goes through these, which pass each call on
// to SQLite's own file, except the writes of a failing one.
struct ShimFile {
    // base comes first, so SQLite's sqlite3_file pointer is the ShimFile. The real file lies right
    // after it in the same block, whose size szOsFile covers.
    sqlite3_file base;
    sqlite3_file *real;
    bool failing;
};

struct Disk {
    sqlite3_vfs vfs{};
    sqlite3_vfs *real = nullptr;
    sqlite3_io_methods methods{};
    // The fault applies to files whose name contains part. lastErrno stays set until a new
    // FailingDisk resets it.
    FailingDisk::Fault fault = FailingDisk::Fault::Full;
    QByteArray part;
    int lastErrno = 0;
};

Disk &disk()
{
    static Disk d;
    return d;
}

sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<ShimFile *>(f)->real; }

int shimClose(sqlite3_file *f)
{
    sqlite3_file *r = real(f);
    // pMethods stays null when the real file was never opened, and then there is nothing to close.
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int shimRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
int shimWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    // A failing file's writes report SQLITE_FULL, and xGetLastError then gives ENOSPC.
    if (reinterpret_cast<ShimFile *>(f)->failing) {
        disk().lastErrno = ENOSPC;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int shimTruncate(sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int shimSync(sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int shimFileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shimUnlock(sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **p)
{
    // A full disk lets the shared-memory file be made, not grown: SQLite
    // writes a byte into each new page of it.
    if (extend && reinterpret_cast<ShimFile *>(f)->failing && disk().fault == FailingDisk::Fault::Full) {
        // Retries without extend: an existing region is returned as is, while a missing one is
        // reported as a size error.
        const int rc = real(f)->pMethods->xShmMap(real(f), page, size, 0, p);
        if (rc != SQLITE_OK || *p != nullptr)
            return rc;
        disk().lastErrno = ENOSPC;
        return SQLITE_IOERR_SHMSIZE;
    }
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
}
int shimShmLock(sqlite3_file *f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void shimShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int shimFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **p) { return real(f)->pMethods->xFetch(real(f), at, n, p); }
int shimUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    Disk &d = disk();
    auto *shim = reinterpret_cast<ShimFile *>(f);
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file *>(shim + 1);
    shim->real->pMethods = nullptr;
    // A file fails when its name contains part. Under NoWrite it cannot even be opened and reports
    // EACCES.
    shim->failing = name && std::strstr(name, d.part.constData()) != nullptr;
    if (shim->failing && d.fault == FailingDisk::Fault::NoWrite) {
        d.lastErrno = EACCES;
        return SQLITE_CANTOPEN;
    }
    const int rc = d.real->xOpen(d.real, name, shim->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // The shared methods take the version of the most recently opened real file, so SQLite calls
    // the optional methods only as far as that version provides them.
    d.methods.iVersion = shim->real->pMethods->iVersion;
    shim->base.pMethods = &d.methods;
    return SQLITE_OK;
}

int shimLastError(sqlite3_vfs *, int n, char *out)
{
    Disk &d = disk();
    if (d.lastErrno != 0)
        return d.lastErrno;
    // A fault's errno takes precedence; otherwise the real VFS answers.
    return d.real->xGetLastError ? d.real->xGetLastError(d.real, n, out) : 0;
}

} // namespace

FailingDisk::FailingDisk(Fault fault, const QString &part)
{
    Disk &d = disk();
    // Copies the current default VFS, replaces xOpen and xGetLastError, and registers the copy as
    // the default.
    d.real = sqlite3_vfs_find(nullptr);
    d.fault = fault;
    d.part = QFile::encodeName(part);
    d.lastErrno = 0;
    d.vfs = *d.real;
    d.vfs.zName = "orvane-failing-disk";
    // Leaves room for the ShimFile followed by the real VFS's own file.
    d.vfs.szOsFile = int(sizeof(ShimFile)) + d.real->szOsFile;
    d.vfs.xOpen = shimOpen;
    d.vfs.xGetLastError = shimLastError;
    d.vfs.pNext = nullptr;
    d.methods = {3,           shimClose,     shimRead,      shimWrite,      shimTruncate,
                 shimSync,    shimFileSize,  shimLock,      shimUnlock,     shimCheckReservedLock,
                 shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap, shimShmLock,
                 shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};
    sqlite3_vfs_register(&d.vfs, 1);
}

FailingDisk::~FailingDisk()
{
    Disk &d = disk();
    // Puts the VFS that was the default at construction back as the default.
    sqlite3_vfs_unregister(&d.vfs);
    sqlite3_vfs_register(d.real, 1);
}

} // namespace LauncherTest
