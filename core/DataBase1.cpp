#include "core/DataBase1.h"
#include "core/AppPaths.h"
#include "core/DatabaseError.h"
#include "core/DatabaseFileRead.h"
#include "core/DatabaseLock.h"
#include "core/Messages.h"
#include "core/PatientHold.h"
#include "core/SafeOpen.h"
#include "core/SideFile.h"
#include "core/SqlFunctions.h"
#include "core/SqliteStatement.h"
#include "core/StartCheckNote.h"
#include "core/UnitShare.h"
#include "core/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <sqlite3.h>

#include <map>

TDM1 *DM1 = nullptr;

namespace {
// The in-use mark of each open connection's file, held while it is open.
std::map<QString, DatabaseLock::Hold> &heldFiles()
{
    static std::map<QString, DatabaseLock::Hold> held;
    return held;
}
} // namespace

QString TDM1::DataFolder(const QString &iniValue)
{
    if (iniValue.trimmed().isEmpty())
        return AppPaths::programDir();
    return AppPaths::withTrailingSeparator(iniValue);
}

namespace {

const QByteArray kSqliteMagic("SQLite format 3", 16);   // with its closing NUL

quint32 bigEndian(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// What the file's first bytes and its size say, read without opening it as
// a database (which could leave working files beside a file we refuse).
TDM1::OpenResult checkFileBytes(const QFileInfo &info)
{
    using F = TDM1::OpenFault;
    QString why;
    const std::optional<QByteArray> read = DatabaseFileRead::Head(info.absoluteFilePath(), 100, &why);
    if (!read)
        return {F::CannotOpen, why};
    const QByteArray head = *read;
    const qint64 size = info.size();
    // An empty file is an empty database to SQLite: the table check decides.
    if (size == 0)
        return {};
    const qsizetype n = qMin<qsizetype>(head.size(), kSqliteMagic.size());
    if (head.left(n) != kSqliteMagic.left(n))
        return {F::NotOurs, {}};
    if (head.size() < 100)
        return {F::Damaged, {}};
    quint32 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return {F::Damaged, {}};
    // While another program has the file open, pages may still wait in its
    // log; the size says something only when no log or journal is there.
    const QString base = info.absoluteFilePath();
    if (QFileInfo::exists(base + QStringLiteral("-wal")) || QFileInfo::exists(base + QStringLiteral("-journal")))
        return {};
    const quint32 pages = bigEndian(head, 28, 4);
    const bool pagesValid = pages != 0 && head.mid(24, 4) == head.mid(92, 4);
    if (size % pageSize != 0 || (pagesValid && quint64(size) < quint64(pages) * pageSize))
        return {F::Damaged, {}};
    return {};
}

// The first of the database's working files (its log, its shared memory,
// its journal, its in-use mark) under whose name stands something other
// than a plain file: a link, a pipe, a folder. Empty when there is none.
QString workingFileNotPlain(const QString &file)
{
    for (const QString &base : {file, SideFile::pathOf(file, QString())}) {
        for (const char *suffix : {"-wal", "-shm", "-journal", "-lock"}) {
            const QString path = base + QLatin1String(suffix);
            if (SafeOpen::notPlainFile(path))
                return path;
        }
    }
    return {};
}

// The fault behind a failed statement, by SQLite's result code.
TDM1::OpenResult faultOf(const QSqlError &error, const QString &file)
{
    using F = TDM1::OpenFault;
    const QString why = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {F::InUse, why};
    case SQLITE_READONLY:
        return {F::ReadOnly, why};
    case SQLITE_CORRUPT:
        return {F::Damaged, why};
    case SQLITE_FULL:
        return {F::DiskFull, why};
    case SQLITE_NOTADB: {
        const bool looksLikeOne = DatabaseFileRead::Head(file, 16).value_or(QByteArray()) == kSqliteMagic;
        return {looksLikeOne ? F::Damaged : F::NotOurs, why};
    }
    default:
        return {F::CannotOpen, why};
    }
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Whether the last failure on the connection was a full disk: SQLite tells
// one met while its working files grow (the shared-memory file above all)
// only as an I/O error, with the system's error beside it.
bool failedOnFullDisk(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    if (!h)
        return false;
    const int errnum = sqlite3_system_errno(h);
    return (sqlite3_extended_errcode(h) & 0xff) == SQLITE_FULL || errnum == ENOSPC || errnum == EDQUOT;
}

bool handleReadOnly(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    return h && sqlite3_db_readonly(h, "main") == 1;
}

// Whether the name no longer leads to the file the connection opened (a
// restore put another file in its place).
bool fileReplaced(const QSqlDatabase &db)
{
    sqlite3 *h = handleOf(db);
    int moved = 0;
    return h && sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// The checks on an open connection, in the order that leaves a refused
// file untouched: the schema is read before anything is written.
TDM1::OpenResult checkConnection(QSqlDatabase &db, const QString &file, const QStringList &requiredTables,
                                 bool readPages, DatabaseLock::Hold *lock)
{
    using F = TDM1::OpenFault;
    if (!db.open())
        return faultOf(db.lastError(), file);
    if (!RegisterSqlFunctions(db)) {
        // Registered before any statement runs: SQLite refuses while one is active.
        return {F::CannotOpen, QStringLiteral("SQL functions could not be registered")};
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return faultOf(q.lastError(), file);
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    if (!RowsEnded(q))
        return faultOf(q.lastError(), file);
    q.finish();
    for (const QString &t : requiredTables) {
        if (!tables.contains(t, Qt::CaseInsensitive))
            return {F::NotOurs, QStringLiteral("no table ") + t};
    }
    if (handleReadOnly(db))
        return {F::ReadOnly, {}};
    // Damaged pages inside a file whose head and size look right show only
    // when they are read: every page is read once here, before any work
    // (unless the general menu has just done so on the file as it is).
    // The file is read front to back first, so that its pages are in the
    // system's cache when the check reads them in the order of its trees:
    // on a big file whose pages are on the disk only, that order costs
    // several times the one sweep.
    if (readPages) {
        DatabaseFileRead::Through(file);
        if (QFileInfo::exists(file + QStringLiteral("-wal")))
            DatabaseFileRead::Through(file + QStringLiteral("-wal"));
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check(1)")))
            return faultOf(check.lastError(), file);
        if (!check.next())
            return faultOf(check.lastError(), file);
        if (const QString verdict = check.value(0).toString(); verdict != QLatin1String("ok"))
            return {F::Damaged, verdict};
        check.finish();
    }
    // Only checked: nothing is marked or changed.
    if (!lock)
        return DatabaseLock::heldAlone(file) ? TDM1::OpenResult{F::InUse, {}} : TDM1::OpenResult{};
    // The file passed its checks: mark it in use before the first write.
    // The general menu holds it alone while it compacts or restores it.
    *lock = DatabaseLock::Hold::shared(file);
    if (lock->fileDenied())
        return {F::WorkingFileDenied, DatabaseLock::lockFilePath(file)};
    if (!lock->held())
        return {F::InUse, {}};
    // The mark is taken only now: a restore that ended meanwhile has put
    // another file under the name, and what this connection wrote to the
    // one it opened would reach no other program.
    if (fileReplaced(db))
        return {F::InUse, {}};
    // Several programs share the files: readers must not block the writer.
    QSqlQuery wal(db);
    if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return faultOf(wal.lastError(), file);
    if (!wal.next() || wal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return {F::CannotOpen, QStringLiteral("journal mode: ") + wal.value(0).toString()};
    return {};
}

} // namespace

TDM1::OpenResult TDM1::OpenDatabase(const QString &connection, const QString &file, const QStringList &requiredTables)
{
    // Taken whatever follows: a note serves one start.
    const bool checkedJustNow = StartCheckNote::take(file, StartCheckNote::stateOf(file));
    return openDatabase(connection, file, requiredTables, false, !checkedJustNow);
}

TDM1::OpenResult TDM1::CheckDatabase(const QString &file, const QStringList &requiredTables, bool noteForStart)
{
    const QString connection = QStringLiteral("OrvaneCheck");
    // Taken before and after: a file that changed meanwhile gets no note.
    const QByteArray before = noteForStart ? StartCheckNote::stateOf(file) : QByteArray();
    const OpenResult result = openDatabase(connection, file, requiredTables, true, true);
    CloseDatabase(connection);
    if (noteForStart && result.ok() && !before.isEmpty() && StartCheckNote::stateOf(file) == before)
        StartCheckNote::leave(file, before);
    return result;
}

TDM1::OpenResult TDM1::openDatabase(const QString &connection, const QString &file, const QStringList &requiredTables,
                                    bool checkOnly, bool readPages)
{
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
    heldFiles().erase(connection);
    TPatientHold::closeConnection(connection);
    const QFileInfo info(file);
    if (!info.exists() || info.isDir())
        return {OpenFault::Missing, {}};
    // A pipe or a device under the name would hold the program in SQLite's
    // open, or be read without end; through a link under the name the
    // program would work on the file it leads to, which may be another's.
    if (info.isSymLink() || !SafeOpen::leadsToPlainFile(info.absoluteFilePath()))
        return {OpenFault::NotAFile, info.absoluteFilePath()};
    // SQLite opens its working files by name, a pipe among them without a
    // word, and would wait on it: anything but a plain file there is refused
    // before SQLite looks, and so is one at the in-use mark, which the
    // program would refuse once the file had been checked.
    if (const QString odd = workingFileNotPlain(info.absoluteFilePath()); !odd.isEmpty())
        return {OpenFault::WorkingFileDenied, odd};
    OpenResult result = checkFileBytes(info);
    if (result.ok() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        result = {OpenFault::ReadOnly, {}};
    if (result.ok() && !QFileInfo(info.absolutePath()).isWritable())
        result = {OpenFault::FolderReadOnly, {}};
    if (!result.ok())
        return result;

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // mode=rw: opening must never create the file.
        const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
        db.setDatabaseName(uri + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        DatabaseLock::Hold lock;
        result = checkConnection(db, info.absoluteFilePath(), requiredTables, readPages, checkOnly ? nullptr : &lock);
        if (result.fault == OpenFault::CannotOpen && failedOnFullDisk(db))
            result.fault = OpenFault::DiskFull;
        if (result.ok() && !checkOnly) {
            heldFiles()[connection] = std::move(lock);
            return result;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

QString TDM1::OpenFaultReason(const QString &dataName, const OpenResult &result)
{
    switch (result.fault) {
    case OpenFault::None:
        return {};
    case OpenFault::Missing:
        return dataName + QStringLiteral("が見つかりませんでした");
    case OpenFault::NotAFile:
        return dataName + QStringLiteral("はファイルではありません");
    case OpenFault::NotOurs:
        return dataName + QStringLiteral("のファイルではありません");
    case OpenFault::Damaged:
        return dataName + QStringLiteral("のファイルが壊れています");
    case OpenFault::InUse:
        return dataName + QStringLiteral("のファイルは他のプログラムが使用中です");
    case OpenFault::ReadOnly:
        return dataName + QStringLiteral("のファイルは読み取り専用です");
    case OpenFault::FolderReadOnly:
        return dataName + QStringLiteral("のフォルダに書き込めません");
    case OpenFault::WorkingFileDenied:
        return dataName + QStringLiteral("の作業用のファイルを開けませんでした");
    case OpenFault::DiskFull:
        return QStringLiteral("ディスクの空き容量が足りないため，") + dataName + QStringLiteral("を開けませんでした");
    case OpenFault::CannotOpen:
        break;
    }
    return dataName + QStringLiteral("のファイルを開けませんでした");
}

QString TDM1::OpenFaultMessage(const QString &dataName, const QString &file, const OpenResult &result)
{
    if (result.ok())
        return {};
    const QString text = OpenFaultReason(dataName, result) + QStringLiteral("．．．プログラムを終了します。");
    if (result.fault == OpenFault::Missing)
        return text;
    if (result.fault == OpenFault::WorkingFileDenied || result.fault == OpenFault::NotAFile)
        return text + QLatin1Char('\n') + QDir::toNativeSeparators(result.detail) + QLatin1Char('\n')
            + SideFile::hintFor(result.detail);
    const QFileInfo info(file);
    const bool folder = result.fault == OpenFault::FolderReadOnly || result.fault == OpenFault::DiskFull;
    const QString where = QDir::toNativeSeparators(folder ? info.absolutePath() : info.absoluteFilePath());
    return text + QLatin1Char('\n') + where
        + (result.fault == OpenFault::CannotOpen ? QLatin1Char('\n') + result.detail : QString());
}

void TDM1::CloseDatabase(const QString &connection)
{
    if (QSqlDatabase::contains(connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            SqliteStatement::releaseAll(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    heldFiles().erase(connection);
    TPatientHold::closeConnection(connection);
    // The descriptors the checks read the file through may go once no
    // connection of the program has the file open any more.
    QStringList stillOpen;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase other = QSqlDatabase::database(name, false);
        if (!other.isOpen())
            continue;
        QString file = other.databaseName();
        if (file.startsWith(QLatin1String("file:")))
            file = QUrl(file.section(QLatin1Char('?'), 0, 0)).toLocalFile();
        stillOpen << file;
    }
    DatabaseFileRead::ReleaseExcept(stillOpen);
}

QStringList TDM1::IryoTables()
{
    return {QStringLiteral("T_患者"), QStringLiteral("T_傷病名"), QStringLiteral("T_月次診療"),
            QStringLiteral("T_月次診療明細"), QStringLiteral("T_月次診療点数"), QStringLiteral("TEMP_月次診療明細"),
            QStringLiteral("TEMP_月次診療点数"), QStringLiteral("T_医療機関マスター"), QStringLiteral("T_法別番号"),
            QStringLiteral("T_保険者マスター"), QStringLiteral("T_診療区分")};
}

QStringList TDM1::YakuzaiTables()
{
    return {QStringLiteral("T_薬剤"), QStringLiteral("Ｐコード"), QStringLiteral("T_約束処方名"),
            QStringLiteral("T_約束処方"), QStringLiteral("T_セット検査名"), QStringLiteral("T_セット検査")};
}

bool TDM1::DM1Create()
{
    DM1 = this;
    struct File {
        const char *connection;
        const char *iniKey;
        const char *fileName;
        QString dataName;
        QStringList tables;
    };
    const File files[] = {
        {IryoName, "IryoPath", "IryoData.Mdb", QStringLiteral("Orvaneデータ"), IryoTables()},
        {YakuzaiName, "YakuzaiPath", "YakuzaiData.Mdb", QStringLiteral("点数マスタデータ"), YakuzaiTables()},
    };
    // A settings file that is there but cannot be read is not a missing
    // one: the programs' own folder is then no data folder of the clinic's.
    if (const QString unreadable = IniFileUnreadableText(); !unreadable.isEmpty()) {
        Messages::show(Messages::Icon::Error, unreadable);
        return false;
    }
    for (const File &f : files) {
        const QString folder = DataFolder(IniReadString(QStringLiteral("MDBSetting"), QLatin1String(f.iniKey), QString()));
        const QString path = folder + QLatin1String(f.fileName);
        const OpenResult r = OpenDatabase(QLatin1String(f.connection), path, f.tables);
        if (!r.ok()) {
            Messages::show(r.fault == OpenFault::Missing ? Messages::Icon::Information : Messages::Icon::Error,
                           OpenFaultMessage(f.dataName, path, r));
            Close();
            return false;
        }
    }
    if (!UpdateTables().isEmpty()) {
        Close();
        return false;
    }
    return true;
}

QStringList TDM1::UpgradeStatements()
{
    return {
        QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 保険一部負担金額修正 INTEGER"),
        QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 全額自己負担 INTEGER"),
        QStringLiteral("ALTER TABLE T_患者 ADD COLUMN 診療区分 INTEGER"),
        QStringLiteral("ALTER TABLE T_月次診療点数 ADD COLUMN 内加算点数 INTEGER"),
        QStringLiteral("ALTER TABLE TEMP_月次診療点数 ADD COLUMN 内加算点数 INTEGER"),
        QStringLiteral("ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER"),
        QStringLiteral("ALTER TABLE T_患者 ADD COLUMN 老人年齢 INTEGER"),
        QStringLiteral("Create Table T_TMP\n"
                       "(市町村番号 Integer,レセプト様式 Integer,年齢種別 Integer,保険者外来負担割合 Integer,\n"
                       "本人家族区分 Integer,診療区分コード Integer,公費①法別番号 Integer,公費②法別番号 Integer,\n"
                       "患者IDのｶｳﾝﾄ Integer,保険診療日数の合計 Integer,保険請求点の合計 Integer,"
                       "保険薬剤一部負担金額の合計 Integer,保険一部負担金額の合計 Integer)"),
    };
}

QStringList TDM1::UpdateTables()
{
    QSqlDatabase db = DBIryo();
    QString failed;
    QSqlQuery q(db);
    // IMMEDIATE: waits for another program's write to end instead of failing.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        failed = DatabaseErrorText(q.lastError());
    } else {
        for (const QString &sql : UpgradeStatements()) {
            if (q.exec(sql))
                continue;
            const QString err = q.lastError().databaseText();
            // The usual case on an up-to-date file: nothing to do.
            if (err.contains(QLatin1String("duplicate column name")) || err.contains(QLatin1String("already exists")))
                continue;
            failed = DatabaseErrorText(q.lastError()) + QLatin1Char('\n') + sql.section(QLatin1Char('\n'), 0, 0);
            break;
        }
        if (failed.isEmpty() && !q.exec(QStringLiteral("COMMIT")))
            failed = DatabaseErrorText(q.lastError());
        if (!failed.isEmpty())
            q.exec(QStringLiteral("ROLLBACK"));
    }
    if (failed.isEmpty()) {
        UniquePatientNumbers(db);
        return {};
    }
    const QString text = UpgradeFailedMessage(db, failed);
    Messages::show(Messages::Icon::Error, text);
    return {text};
}

QString TDM1::UpgradeFailedMessage(const QSqlDatabase &db, const QString &failed)
{
    const QString file = QUrl(db.databaseName().section(QLatin1Char('?'), 0, 0)).toLocalFile();
    return QStringLiteral("データベースの更新に失敗しました．．．プログラムを終了します。\n")
        + QDir::toNativeSeparators(file) + QLatin1Char('\n') + failed;
}

bool TDM1::UniquePatientNumbers(const QSqlDatabase &db)
{
    // Files shipped before the number index was unique: it becomes unique
    // when no number is taken twice. A file that has such numbers keeps its
    // index as it is; the patient register still refuses a taken number.
    const QString unique = QStringLiteral("SELECT \"unique\" FROM pragma_index_list('T_患者') WHERE name = ?");
    auto isUnique = [&db, &unique] {
        QSqlQuery q(db);
        q.prepare(unique);
        q.addBindValue(QStringLiteral("IX_患者_患者ID"));
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    };
    auto exists = [&db] {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"));
        q.addBindValue(QStringLiteral("IX_患者_患者ID"));
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    };
    if (!exists() || isUnique())
        return true;
    TWriteTransaction t(db);
    if (!t.isOpen())
        return false;
    // Checked again under the lock: another program may be doing the same.
    if (!exists() || isUnique())
        return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM T_患者 WHERE 患者ID IS NOT NULL GROUP BY 患者ID HAVING count(*) > 1 LIMIT 1"))
        || q.next())
        return false;
    q.finish();
    const bool ok = q.exec(QStringLiteral("DROP INDEX IX_患者_患者ID"))
                    && q.exec(QStringLiteral("CREATE UNIQUE INDEX IX_患者_患者ID ON T_患者 (患者ID)"));
    return ok && t.commit();
}

void TDM1::Close()
{
    for (const char *name : {IryoName, YakuzaiName}) {
        CloseDatabase(QLatin1String(name));
    }
    if (DM1 == this)
        DM1 = nullptr;
}

QSqlDatabase TDM1::DBIryo() { return QSqlDatabase::database(QLatin1String(IryoName), false); }
QSqlDatabase TDM1::DBYakuzai() { return QSqlDatabase::database(QLatin1String(YakuzaiName), false); }
