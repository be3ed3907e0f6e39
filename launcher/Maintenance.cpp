#include "launcher/Maintenance.h"
#include "core/AppPaths.h"
#include "core/DataBase1.h"
#include "core/DatabaseLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Maintenance {

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kPagesPerStep = 64;

// One connection of the C interface, closed at the end of its scope.
class Connection {
public:
    Connection(const QString &path, bool writable)
    {
        // Never SQLITE_OPEN_CREATE: a missing file stays missing.
        const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_error; }

    // Runs statements without results; false (with error()) on failure.
    bool exec(const QString &sql)
    {
        char *msg = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
            return true;
        m_error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(msg);
        return false;
    }

    // The first column of every row; false on failure.
    bool rows(const QString &sql, const QString &bound, QStringList *out)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const QByteArray value = bound.toUtf8();
        if (!bound.isNull())
            sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            *out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    // quick_check answers one row "ok" on a sound file.
    bool quickCheck()
    {
        QStringList answer;
        if (!rows(QStringLiteral("PRAGMA quick_check"), QString(), &answer))
            return false;
        if (answer == QStringList{QStringLiteral("ok")})
            return true;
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
        if (sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        const QByteArray name = QFile::encodeName(target);
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

    void setProgress(const Progress *progress)
    {
        if (progress && *progress)
            sqlite3_progress_handler(m_db, 100, &Connection::onProgress, const_cast<Progress *>(progress));
        else
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

private:
    static int onProgress(void *p)
    {
        (*static_cast<Progress *>(p))();
        return 0;
    }

    sqlite3 *m_db = nullptr;
    QString m_error;
};

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool hasWorkingFiles(const QString &path)
{
    return QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-shm"));
}

void removeWithWorkingFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A checked copy of the open database db at target, through a temporary
// file in target's folder; the old target stays until the rename.
Result writeCopy(Connection &db, const QString &target, Kind kind, const Progress &progress)
{
    const QString tmp = target + QStringLiteral(".tmp") + QString::number(::getpid());
    removeWithWorkingFiles(tmp);
    db.setProgress(&progress);
    const bool copied = db.vacuumInto(tmp);
    db.setProgress(nullptr);
    if (!copied) {
        const QString why = db.error();
        removeWithWorkingFiles(tmp);
        return {false, {}, why};
    }
    QString why;
    {
        Connection copy(tmp, false);
        if (!copy.isOpen() || !copy.quickCheck() || !copy.hasTables(kind))
            why = copy.error();
    }
    if (why.isEmpty() && !syncPath(tmp, false))
        why = QString::fromLocal8Bit(strerror(errno));
    if (why.isEmpty() && ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
        why = QString::fromLocal8Bit(strerror(errno));
    if (!why.isEmpty()) {
        removeWithWorkingFiles(tmp);
        return {false, {}, why};
    }
    syncPath(QFileInfo(target).absolutePath(), true);
    return {true, {}, {}};
}

} // namespace

QString fileName(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("IryoData.Mdb") : QStringLiteral("YakuzaiData.Mdb");
}

QString label(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("医療データ") : QStringLiteral("薬剤データ");
}

QStringList markerTables(Kind kind)
{
    return kind == Kind::Iryo ? TDM1::IryoTables() : TDM1::YakuzaiTables();
}

QString databasePath(const QString &folderText, Kind kind)
{
    return TDM1::DataFolder(folderText.trimmed()) + fileName(kind);
}

FileCheck checkFile(const QString &path, Kind kind)
{
    // The main program's own checks: what it would refuse is refused here,
    // before the menu hands over to it.
    const TDM1::OpenResult r =
        TDM1::CheckDatabase(path, kind == Kind::Iryo ? TDM1::IryoTables() : TDM1::YakuzaiTables());
    if (r.ok())
        return {};
    if (r.fault == TDM1::OpenFault::Missing)
        return {FileCheck::State::Missing, {}};
    const QString reason = TDM1::OpenFaultReason(label(kind), r);
    return {FileCheck::State::Unusable, r.detail.isEmpty() ? reason : reason + QLatin1Char('\n') + r.detail};
}

QString inUseMessage(Kind kind)
{
    return label(kind) + QStringLiteral("は他のプログラムが使用中です．\nOrvaneを終了してから実行してください．");
}

Result compact(const QString &path, Kind kind, const QString &workFolder, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("の最適化に失敗しました。");
    // Held to the end: no program opens the file while it is compacted.
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(path);
    if (!alone.held())
        return {false, inUseMessage(kind), {}};
    if (!QFileInfo(path).isFile())
        return {false, failed, {}};
    Connection db(path, true);
    if (!db.isOpen())
        return {false, failed, db.error()};
    if (!db.quickCheck() || !db.hasTables(kind))
        return {false, failed, db.error()};
    if (!QDir().mkpath(workFolder))
        return {false, failed, workFolder};
    // A checked compacted copy first: VACUUM in place starts only when the
    // whole file could be read and written anew.
    const Result copy = writeCopy(db, AppPaths::withTrailingSeparator(workFolder) + fileName(kind), kind, progress);
    if (!copy.ok)
        return {false, failed, copy.detail};
    db.setProgress(&progress);
    const bool vacuumed = db.exec(QStringLiteral("VACUUM"));
    db.setProgress(nullptr);
    if (!vacuumed)
        return {false, failed, db.error()};
    QStringList answer;
    if (!db.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), QString(), &answer))
        return {false, failed, db.error()};
    if (!db.quickCheck())
        return {false, failed, db.error()};
    return {true, label(kind) + QStringLiteral("を最適化しました。"), {}};
}

Result backUp(const QString &source, const QString &destination, Kind kind, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("のバックアップに失敗しました．");
    const QFileInfo dest(destination);
    if (dest.exists() && (!dest.isFile() || sameFile(source, destination)))
        return {false, QStringLiteral("バックアップ先にデータベースそのものは選べません．\n別の保存先を選んでください．"), {}};
    if (hasWorkingFiles(destination) || DatabaseLock::inUse(destination))
        return {false, QStringLiteral("バックアップ先は使用中のデータベースです．\n別の保存先を選んでください．"), {}};
    Connection db(source, false);
    if (!db.isOpen())
        return {false, failed, db.error()};
    if (!db.hasTables(kind))
        return {false, failed, db.error()};
    const Result copy = writeCopy(db, dest.absoluteFilePath(), kind, progress);
    if (!copy.ok)
        return {false, failed, copy.detail};
    return {true, label(kind) + QStringLiteral("のバックアップが完了しました！"), {}};
}

Result checkRestoreSource(const QString &source, const QString &live, Kind kind)
{
    const QString notUsable = QStringLiteral("リストア元のファイルは") + label(kind)
        + QStringLiteral("のバックアップではありません．\nリストアを中止します．");
    const QFileInfo info(source);
    if (!info.isFile())
        return {false, QStringLiteral("リストア元のファイルが見つかりません．"), {}};
    if (sameFile(source, live))
        return {false, QStringLiteral("リストア元にデータベースそのものは選べません．"), {}};
    Connection db(source, false);
    if (!db.isOpen())
        return {false, notUsable, db.error()};
    if (!db.quickCheck() || !db.hasTables(kind))
        return {false, notUsable, db.error()};
    return {true, {}, {}};
}

QString safetyCopyPath(const QString &live)
{
    return live + QStringLiteral(".bak");
}

Result restore(const QString &source, const QString &live, Kind kind, const Progress &progress)
{
    const QString failed = label(kind) + QStringLiteral("のリストアに失敗しました．");
    Result check = checkRestoreSource(source, live, kind);
    if (!check.ok)
        return check;
    DatabaseLock::Hold alone = DatabaseLock::Hold::exclusive(live);
    if (!alone.held())
        return {false, inUseMessage(kind), {}};
    Connection dest(live, true);
    if (!dest.isOpen())
        return {false, failed, dest.error()};
    // The file as it was, before anything is written to it.
    const Result saved = writeCopy(dest, safetyCopyPath(live), kind, progress);
    if (!saved.ok)
        return {false, failed, saved.detail};
    Connection src(source, false);
    if (!src.isOpen())
        return {false, failed, src.error()};
    sqlite3_backup *b = sqlite3_backup_init(dest.handle(), "main", src.handle(), "main");
    if (!b)
        return {false, failed, QString::fromUtf8(sqlite3_errmsg(dest.handle()))};
    // The destination's pages are written in one transaction that commits
    // when the last step is done; an end before that leaves the file as it was.
    int rc;
    do {
        rc = sqlite3_backup_step(b, kPagesPerStep);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED))
            progress();
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return {false, failed, QString::fromUtf8(sqlite3_errstr(rc)) + QLatin1Char('\n') + QString::fromUtf8(sqlite3_errmsg(dest.handle()))};
    if (!dest.quickCheck() || !dest.hasTables(kind))
        return {false, failed, dest.error()};
    const QString done = kind == Kind::Iryo ? QStringLiteral("Orvaneデータのリストアが完了しました。")
                                            : QStringLiteral("薬剤管理データのリストアが完了しました。");
    return {true, done, {}};
}

} // namespace Maintenance
