#include "testsupport/PlantedFiles.h"
#include "testsupport/TestSupport.h"

#include "core/AppPaths.h"
#include "core/DataBase1.h"
#include "core/SqlFunctions.h"
#include "core/StartCheckNote.h"
#include "core/Clock.h"
#include "core/UnitShare.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the folder with its size, time and content.
QMap<QString, QString> folderState(const QString &dir)
{
    QMap<QString, QString> state;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        const QByteArray hash = QCryptographicHash::hash(readFile(fi.absoluteFilePath()), QCryptographicHash::Md5);
        state.insert(fi.fileName(), QStringLiteral("%1 %2 %3 %4")
                                        .arg(fi.size())
                                        .arg(fi.lastModified().toMSecsSinceEpoch())
                                        .arg(QString::number(fi.permissions(), 8), QString::fromLatin1(hash.toHex())));
    }
    return state;
}

// Holds a database file as another program can: every other connection
// is locked out until it lets go.
bool lockExclusively(const QString &connection, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) && q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

void unlock(const QString &connection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// 400 patients of long names: pages enough for one to be damaged inside.
void fillPatients(const QString &path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < 400) "
                                      "INSERT INTO T_患者 (患者ID, 氏名) SELECT n, printf('%.200c', '患') FROM p")));
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// Overwrites the start of a page in the middle of the file, in place: head
// and size stay right.
void damageMiddlePage(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(100);
    const qint64 page = (quint8(head.at(16)) << 8) | quint8(head.at(17));
    QVERIFY(f.size() > 8 * page);
    QVERIFY(f.seek(f.size() / page / 2 * page));
    QCOMPARE(f.write(QByteArray(64, char(0xff))), qint64(64));
}

const char *const kHoldOption = "--hold-lock";

// The child's side: holds the lock until its input closes.
int holdLockUntilInputEnds(const QString &path)
{
    const QString conn = QStringLiteral("held");
    if (!lockExclusively(conn, path))
        return 1;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    unlock(conn);
    return 0;
}

const char *const kWriteOption = "--write-patient";

// The child's side: another program that opens the file, stores a patient
// and closes it again, as the last program to leave it would.
int writePatientAndClose(const QString &path, int patientID)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        ok = db.open()
            && QSqlQuery(db).exec(QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (%1, 'W')").arg(patientID));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    return ok ? 0 : 1;
}

// The lock of another connection of this program, or of another process.
class LockHolder {
public:
    LockHolder(const QString &path, bool inChild)
    {
        if (!inChild) {
            m_held = lockExclusively(m_connection, path);
            return;
        }
        m_child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHoldOption), path});
        m_held = m_child.waitForStarted() && m_child.waitForReadyRead(60000)
            && m_child.readLine().trimmed() == "locked";
    }
    ~LockHolder()
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.closeWriteChannel();
            m_child.waitForFinished(60000);
        } else if (QSqlDatabase::contains(m_connection)) {
            unlock(m_connection);
        }
    }
    bool holding() const { return m_held; }

private:
    QString m_connection = QStringLiteral("lock-holder");
    QProcess m_child;
    bool m_held = false;
};

// A restore by the general menu that ends while a program opens the file:
// as the connection to the file at path opens, another file is renamed
// over it.
struct ReplaceAtOpen {
    static inline QByteArray path;
    static inline QByteArray replacement;
    static inline bool done = false;

    static int onOpen(sqlite3 *db, const char **, const sqlite3_api_routines *)
    {
        const char *file = sqlite3_db_filename(db, "main");
        if (!done && file && path == file)
            done = ::rename(replacement.constData(), path.constData()) == 0;
        return SQLITE_OK;
    }

    ReplaceAtOpen(const QString &live, const QString &restored)
    {
        path = QFile::encodeName(QFileInfo(live).canonicalFilePath());
        replacement = QFile::encodeName(restored);
        done = false;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ReplaceAtOpen::onOpen));
    }
    ~ReplaceAtOpen() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ReplaceAtOpen::onOpen)); }
};

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void folderRule_data();
    void folderRule();
    void opensShippedFilesAndUpgrades();
    void unusableFileEndsStart_data();
    void unusableFileEndsStart();
    void folderFromIni();
    void unreadableIniEndsStart_data();
    void unreadableIniEndsStart();
    void menuNoteSparesOnlyTheFileAsChecked_data();
    void menuNoteSparesOnlyTheFileAsChecked();
    void startNoteIsTheUsersAlone_data();
    void startNoteIsTheUsersAlone();
    void readsOfTheFileKeepTheProgramsMark_data();
    void readsOfTheFileKeepTheProgramsMark();
    void fileReplacedWhileOpeningIsRefused();
    void upgradeShowsOtherErrors();
    void unexpectedUpgradeFailureEndsStart();
    void patientNumberIndexBecomesUnique_data();
    void patientNumberIndexBecomesUnique();
};

void TestDatabase::folderRule_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ownFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << true << QString();
    QTest::newRow("blanks") << QStringLiteral("   ") << true << QString();
    QTest::newRow("no separator") << QStringLiteral("/data/iryo") << false << QStringLiteral("/data/iryo/");
    QTest::newRow("separator") << QStringLiteral("/data/iryo/") << false << QStringLiteral("/data/iryo/");
}

void TestDatabase::folderRule()
{
    QFETCH(QString, value);
    QFETCH(bool, ownFolder);
    QFETCH(QString, expected);
    TestEnv env;
    QCOMPARE(TDM1::DataFolder(value), ownFolder ? env.dir() : expected);
}

void TestDatabase::opensShippedFilesAndUpgrades()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(env.messages.shown.isEmpty());
    QSqlDatabase db = TDM1::DBIryo();
    const QSqlRecord monthly = db.record(QStringLiteral("T_月次診療"));
    QVERIFY(monthly.contains(QStringLiteral("保険一部負担金額修正")));
    QVERIFY(monthly.contains(QStringLiteral("全額自己負担")));
    QVERIFY(db.record(QStringLiteral("T_患者")).contains(QStringLiteral("老人年齢")));
    QVERIFY(db.record(QStringLiteral("TEMP_月次診療点数")).contains(QStringLiteral("内加算点数")));
    QCOMPARE(db.record(QStringLiteral("T_TMP")).count(), 13);
    // A second start changes nothing and shows nothing.
    const QVariant before = scalar(db, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"));
    QVERIFY(DM1->UpdateTables().isEmpty());
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")), before);
    QVERIFY(env.messages.shown.isEmpty());
    // The drug file is open too, with the functions registered.
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT IsNumeric('12')")).toInt(), 1);
}

// How a data file can be unusable at start-up.
enum class Damage {
    PagesInside,
    Missing,
    ReadOnly,
    Text,
    Empty,
    Truncated,
    CutInPage,
    Scrambled,
    Garbage,
    OtherSchema,
    LockedByConnection,
    LockedByProcess,
};

void TestDatabase::unusableFileEndsStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("damage");
    QTest::addColumn<QString>("message");
    const QString iryo = QStringLiteral("IryoData.Mdb");
    const QString drug = QStringLiteral("YakuzaiData.Mdb");
    const QString end = QStringLiteral("．．．プログラムを終了します。");
    const QString main = QStringLiteral("Orvaneデータ");
    const QString master = QStringLiteral("点数マスタデータ");
    auto row = [&](const char *name, const QString &file, Damage d, const QString &message) {
        QTest::newRow(name) << file << int(d) << message + end;
    };
    row("main missing", iryo, Damage::Missing, main + QStringLiteral("が見つかりませんでした"));
    row("drug missing", drug, Damage::Missing, master + QStringLiteral("が見つかりませんでした"));
    row("main read-only", iryo, Damage::ReadOnly, main + QStringLiteral("のファイルは読み取り専用です"));
    row("drug read-only", drug, Damage::ReadOnly, master + QStringLiteral("のファイルは読み取り専用です"));
    row("main text file", iryo, Damage::Text, main + QStringLiteral("のファイルではありません"));
    // SQLite takes an empty file for an empty database: it lacks the tables.
    row("main 0 bytes", iryo, Damage::Empty, main + QStringLiteral("のファイルではありません"));
    row("drug 0 bytes", drug, Damage::Empty, master + QStringLiteral("のファイルではありません"));
    row("main truncated", iryo, Damage::Truncated, main + QStringLiteral("のファイルが壊れています"));
    row("drug cut inside a page", drug, Damage::CutInPage, master + QStringLiteral("のファイルが壊れています"));
    row("main scrambled schema", iryo, Damage::Scrambled, main + QStringLiteral("のファイルが壊れています"));
    // Head and size are right; the damage shows only when the pages are read.
    row("main damaged pages inside", iryo, Damage::PagesInside, main + QStringLiteral("のファイルが壊れています"));
    row("drug garbage", drug, Damage::Garbage, master + QStringLiteral("のファイルではありません"));
    row("main of another schema", iryo, Damage::OtherSchema, main + QStringLiteral("のファイルではありません"));
    row("drug of another schema", drug, Damage::OtherSchema, master + QStringLiteral("のファイルではありません"));
    row("main locked by a connection", iryo, Damage::LockedByConnection,
        main + QStringLiteral("のファイルは他のプログラムが使用中です"));
    row("drug locked by a process", drug, Damage::LockedByProcess,
        master + QStringLiteral("のファイルは他のプログラムが使用中です"));
}

void TestDatabase::unusableFileEndsStart()
{
    QFETCH(QString, file);
    QFETCH(int, damage);
    QFETCH(QString, message);
    TestEnv env;
    env.copyShippedDatabases();
    const QString path = env.path(file);
    const QString other = env.path(file == QLatin1String("IryoData.Mdb") ? QStringLiteral("YakuzaiData.Mdb")
                                                                         : QStringLiteral("IryoData.Mdb"));
    std::unique_ptr<LockHolder> holder;
    switch (Damage(damage)) {
    case Damage::PagesInside:
        fillPatients(path);
        damageMiddlePage(path);
        break;
    case Damage::Missing:
        QVERIFY(QFile::remove(path));
        break;
    case Damage::ReadOnly:
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        break;
    case Damage::Text:
        writeFile(path, "[MDBSetting]\nIryoPath=/data\n");
        break;
    case Damage::Empty:
        writeFile(path, QByteArray());
        break;
    case Damage::Truncated:
        writeFile(path, readFile(path).left(2 * 4096));
        break;
    case Damage::CutInPage:
        writeFile(path, readFile(path).chopped(100));
        break;
    case Damage::Scrambled: {
        QByteArray bytes = readFile(path);
        for (qsizetype i = 100; i < 4096; ++i)
            bytes[i] = char(i * 7);
        writeFile(path, bytes);
        break;
    }
    case Damage::Garbage: {
        QByteArray bytes(20000, Qt::Uninitialized);
        QRandomGenerator gen(14);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        writeFile(path, bytes);
        break;
    }
    case Damage::OtherSchema:
        // The other file of the pair: a database of this system, but not this one.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(other, path));
        break;
    case Damage::LockedByConnection:
        holder = std::make_unique<LockHolder>(path, false);
        QVERIFY(holder->holding());
        break;
    case Damage::LockedByProcess:
        holder = std::make_unique<LockHolder>(path, true);
        QVERIFY(holder->holding());
        break;
    }
    const auto before = folderState(env.dir());

    TDM1 dm;
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
    const QStringList lines = env.messages.lastText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), message);
    if (Damage(damage) == Damage::Missing)
        QCOMPARE(lines.size(), 1);
    else
        QCOMPARE(lines.value(1), QDir::toNativeSeparators(path));
    QCOMPARE(env.messages.shown.first().caption, QStringLiteral("Orvane"));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::YakuzaiName)));
    // Nothing made, nothing changed: no working files left beside either file.
    // The good file of the pair may have been opened before: it keeps the
    // mark of its use (a lock file stays once made), the refused one gets none.
    auto after = folderState(env.dir());
    after.remove(QFileInfo(other).fileName() + QStringLiteral("-lock"));
    QCOMPARE(after, before);
    if (!holder) {
        for (const QString &name : before.keys())
            QVERIFY2(!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")), qPrintable(name));
    }
    holder.reset();
    // Mended, the same folder starts.
    if (Damage(damage) == Damage::LockedByConnection || Damage(damage) == Damage::LockedByProcess) {
        env.messages.clear();
        QVERIFY(dm.DM1Create());
        QVERIFY(env.messages.shown.isEmpty());
        dm.Close();
    }
}
void TestDatabase::menuNoteSparesOnlyTheFileAsChecked_data()
{
    QTest::addColumn<QString>("after");   // what happens between the menu's check and the start
    QTest::addColumn<bool>("opens");
    // The note stands for the pages as the menu read them: a file still in
    // that state is not read again (shown here by a file the note vouches
    // for although its pages are damaged).
    QTest::newRow("file as noted") << "as noted" << true;
    QTest::newRow("damaged in place, times put back") << "damaged" << false;
    QTest::newRow("replaced by a damaged copy") << "replaced" << false;
    QTest::newRow("note of a start long ago") << "old note" << false;
}

void TestDatabase::menuNoteSparesOnlyTheFileAsChecked()
{
    QFETCH(QString, after);
    QFETCH(bool, opens);
    TestEnv env;
    env.copyShippedDatabases();
    const QString path = env.path(QStringLiteral("IryoData.Mdb"));
    fillPatients(path);
    // Worked on once by the program: the file in the log mode it runs in.
    QVERIFY(TDM1::OpenDatabase(QStringLiteral("first"), path, TDM1::IryoTables()).ok());
    TDM1::CloseDatabase(QStringLiteral("first"));
    const QString note = StartCheckNote::notePath(path);

    // The menu's check leaves a note that fits the file as its check left it.
    QVERIFY(TDM1::CheckDatabase(path, TDM1::IryoTables(), true).ok());
    QVERIFY(StartCheckNote::take(path, StartCheckNote::stateOf(path)));
    QVERIFY(!QFileInfo::exists(note));   // a note serves one start
    // A check for anything but a start leaves none.
    QVERIFY(TDM1::CheckDatabase(path, TDM1::IryoTables()).ok());
    QVERIFY(!QFileInfo::exists(note));

    const QDateTime checkedAt(QDate(2024, 5, 1), QTime(9, 0));
    Clock::setFixed(checkedAt);
    if (after == QLatin1String("as noted") || after == QLatin1String("old note")) {
        damageMiddlePage(path);
        StartCheckNote::leave(path, StartCheckNote::stateOf(path));
        if (after == QLatin1String("old note"))
            Clock::setFixed(checkedAt.addSecs(180));
    } else {
        QVERIFY(TDM1::CheckDatabase(path, TDM1::IryoTables(), true).ok());
        QVERIFY(QFileInfo::exists(note));
        if (after == QLatin1String("damaged")) {
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            damageMiddlePage(path);
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        } else {
            const QString copy = env.path(QStringLiteral("copy.Mdb"));
            QVERIFY(QFile::copy(path, copy));
            damageMiddlePage(copy);
            QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
        }
    }

    const TDM1::OpenResult r = TDM1::OpenDatabase(QStringLiteral("start"), path, TDM1::IryoTables());
    TDM1::CloseDatabase(QStringLiteral("start"));
    QCOMPARE(r.ok(), opens);
    if (!opens)
        QCOMPARE(int(r.fault), int(TDM1::OpenFault::Damaged));
    QVERIFY(!QFileInfo::exists(note));
    // The next start has no note: the pages are read and the damage found.
    QCOMPARE(int(TDM1::OpenDatabase(QStringLiteral("again"), path, TDM1::IryoTables()).fault),
             int(TDM1::OpenFault::Damaged));
    Clock::setFixed({});
}

void TestDatabase::startNoteIsTheUsersAlone_data()
{
    QTest::addColumn<QString>("change");   // what happens to the note or its folder after it was left
    QTest::addColumn<bool>("taken");
    QTest::newRow("as left") << "" << true;
    QTest::newRow("note writable by the group") << "note 0620" << false;
    QTest::newRow("note writable by all") << "note 0602" << false;
    QTest::newRow("note of another user") << "note owner" << false;
    QTest::newRow("folder writable by the group") << "folder 0770" << false;
    QTest::newRow("folder of another user") << "folder owner" << false;
    QTest::newRow("note is a link to a note") << "note link" << false;
    QTest::newRow("note is a pipe") << "note pipe" << false;
    QTest::newRow("folder is a link to a folder") << "folder link" << false;
}

// The note that lets a start pass over reading the pages lies in a folder
// only the user may write (made 0700), readable and writable by the user
// alone (0600), whatever the umask. A note another user could have written
// or put there is passed over: the program reads the pages as if there
// were none (shown by a note that vouches for a damaged file).
void TestDatabase::startNoteIsTheUsersAlone()
{
    QFETCH(QString, change);
    QFETCH(bool, taken);
    const NoHang noHang;
    TestEnv env;
    env.copyShippedDatabases();
    const QString path = env.path(QStringLiteral("IryoData.Mdb"));
    fillPatients(path);
    QVERIFY(TDM1::OpenDatabase(QStringLiteral("first"), path, TDM1::IryoTables()).ok());
    TDM1::CloseDatabase(QStringLiteral("first"));
    damageMiddlePage(path);
    const mode_t mask = ::umask(0);
    StartCheckNote::leave(path, StartCheckNote::stateOf(path));
    ::umask(mask);
    const QString folder = StartCheckNote::noteFolder();
    const QString note = StartCheckNote::notePath(path);
    QCOMPARE(QFileInfo(note).absolutePath(), folder);
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(note), 0600);

    const QByteArray noteName = QFile::encodeName(note);
    const QByteArray folderName = QFile::encodeName(folder);
    const QString elsewhere = env.path(QStringLiteral("elsewhere"));
    if (change.endsWith(QLatin1String("owner"))) {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(change.startsWith(QLatin1String("note")) ? noteName.constData() : folderName.constData(), 65534,
                         65534),
                 0);
    } else if (change == QLatin1String("note 0620") || change == QLatin1String("note 0602")) {
        QCOMPARE(::chmod(noteName.constData(), mode_t(change.right(4).toInt(nullptr, 8))), 0);
    } else if (change == QLatin1String("folder 0770")) {
        QCOMPARE(::chmod(folderName.constData(), 0770), 0);
    } else if (change == QLatin1String("note link")) {
        QVERIFY(QFile::rename(note, elsewhere));
        QVERIFY(QFile::link(elsewhere, note));
    } else if (change == QLatin1String("note pipe")) {
        QVERIFY(QFile::remove(note));
        QCOMPARE(::mkfifo(noteName.constData(), 0600), 0);
    } else if (change == QLatin1String("folder link")) {
        QVERIFY(QDir().rename(folder, elsewhere));
        QVERIFY(QFile::link(elsewhere, folder));
    }

    const TDM1::OpenResult r = TDM1::OpenDatabase(QStringLiteral("start"), path, TDM1::IryoTables());
    TDM1::CloseDatabase(QStringLiteral("start"));
    QCOMPARE(r.ok(), taken);
    if (!taken)
        QCOMPARE(int(r.fault), int(TDM1::OpenFault::Damaged));
}

void TestDatabase::readsOfTheFileKeepTheProgramsMark_data()
{
    QTest::addColumn<QString>("read");
    QTest::newRow("opening") << QString();
    QTest::newRow("menu's check") << QStringLiteral("check");
    QTest::newRow("start note") << QStringLiteral("note");
    QTest::newRow("second connection") << QStringLiteral("open");
}

// Reading the file's bytes while the program has it open must not take
// away SQLite's mark of its use: another program leaving the file would
// then fold the log in and delete it under this one, and what this one
// writes afterwards would reach nobody.
void TestDatabase::readsOfTheFileKeepTheProgramsMark()
{
    QFETCH(QString, read);
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QString path = env.path(QStringLiteral("IryoData.Mdb"));
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, 'A')")));
    if (read == QLatin1String("check"))
        QVERIFY(TDM1::CheckDatabase(path, TDM1::IryoTables(), true).ok());
    else if (read == QLatin1String("note"))
        QVERIFY(!StartCheckNote::stateOf(path).isEmpty());
    else if (read == QLatin1String("open")) {
        QVERIFY(TDM1::OpenDatabase(QStringLiteral("second"), path, TDM1::IryoTables()).ok());
        TDM1::CloseDatabase(QStringLiteral("second"));
    }

    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QLatin1String(kWriteOption), path, QStringLiteral("2")});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    // The log is still there, and both programs' rows are in the file.
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者 WHERE 患者ID IN (1, 2)")).toInt(), 2);
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (3, 'C')")));
    other.start(QCoreApplication::applicationFilePath(), {QLatin1String(kWriteOption), path, QStringLiteral("4")});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者 WHERE 患者ID IN (1, 2, 3, 4)")).toInt(), 4);
}

// A restore that ends while a program checks the file at its start puts
// another file under the name before the program marks it in use: the
// program must not work on the file it opened, which no other program
// will see again.
void TestDatabase::fileReplacedWhileOpeningIsRefused()
{
    TestEnv env;
    env.copyShippedDatabases();
    const QString path = env.path(QStringLiteral("IryoData.Mdb"));
    const QString restored = env.path(QStringLiteral("restored.Mdb"));
    QVERIFY(QFile::copy(path, restored));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup"));
        db.setDatabaseName(restored);
        QVERIFY(db.open());
        QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (7, 'R')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup"));
    const QString connection = QStringLiteral("starting");
    {
        ReplaceAtOpen replace(path, restored);
        const TDM1::OpenResult r = TDM1::OpenDatabase(connection, path, TDM1::IryoTables());
        QVERIFY(ReplaceAtOpen::done);
        QCOMPARE(int(r.fault), int(TDM1::OpenFault::InUse));
    }
    QVERIFY(!QSqlDatabase::contains(connection));
    // The next start works on the restored file.
    QVERIFY(TDM1::OpenDatabase(connection, path, TDM1::IryoTables()).ok());
    QCOMPARE(scalar(QSqlDatabase::database(connection, false), QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID = 7"))
                 .toString(),
             QStringLiteral("R"));
    TDM1::CloseDatabase(connection);
}

void TestDatabase::folderFromIni()
{
    TestEnv env;
    env.copyShippedDatabases();
    // A folder name with the characters a settings parser might split on.
    const QString folder = QStringLiteral("da;ta, 1");
    QDir(env.dir()).mkdir(folder);
    QVERIFY(QFile::rename(env.path(QStringLiteral("IryoData.Mdb")), env.path(folder + QStringLiteral("/IryoData.Mdb"))));
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), env.path(folder)));
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("YakuzaiPath"), QStringLiteral("  ")));
    TDM1 dm;
    QVERIFY(dm.DM1Create());
    QVERIFY(env.messages.shown.isEmpty());
    dm.Close();

    // Edited by hand: other spellings, blanks around the value.
    writeFile(IniFilePath(), ("[mdbsetting]\r\niryopath =  " + env.path(folder) + "  \r\n").toUtf8());
    QVERIFY(dm.DM1Create());
    QVERIFY(env.messages.shown.isEmpty());
    dm.Close();
}

void TestDatabase::unreadableIniEndsStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    const QString denied = QStringLiteral("ファイルを読む権限がありません．");
    const QString notPlain =
        QStringLiteral("この名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．取り除いてください．");
    QTest::newRow("another clerk's, mode 600") << "600" << denied;
    QTest::newRow("link to another clerk's file") << "link to 600" << denied;
    QTest::newRow("pipe") << "pipe" << notPlain;
    QTest::newRow("folder") << "folder" << notPlain;
    QTest::newRow("dangling link") << "dangling link" << QStringLiteral("リンクの先にファイルがありません．");
    QTest::newRow("over 4 MB") << "large" << QStringLiteral("設定ファイルとしては大きすぎます．");
}

// IRYO.INI that is there but cannot be read is not a missing one: the
// program says so, naming it, and opens nothing (not the programs' own
// folder's files in place of the clinic's).
void TestDatabase::unreadableIniEndsStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    if (kind.contains(QLatin1String("600")) && ::geteuid() != 0)
        QSKIP("only root may read as another user here");
    const NoHang noHang;
    TestEnv env;
    env.copyShippedDatabases();
    const QString ini = IniFilePath();
    const QByteArray name = QFile::encodeName(ini);
    const QString other = env.path(QStringLiteral("theirs.ini"));
    writeFile(other, "[MDBSetting]\nIryoPath=/elsewhere\n");
    QCOMPARE(::chmod(QFile::encodeName(other).constData(), 0600), 0);
    if (kind == QLatin1String("600")) {
        QVERIFY(QFile::rename(other, ini));
    } else if (kind == QLatin1String("link to 600")) {
        QCOMPARE(::symlink(QFile::encodeName(other).constData(), name.constData()), 0);
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(ini));
    } else if (kind == QLatin1String("dangling link")) {
        QCOMPARE(::symlink("nowhere.ini", name.constData()), 0);
    } else {
        writeFile(ini, "[MDBSetting]\n" + QByteArray(4 * 1024 * 1024, ';'));
    }
    const auto before = folderState(env.dir());
    // Another clerk's file: this user is one who may not read it (the
    // tests run as root, whom no mode keeps out).
    const bool asClerk = kind.contains(QLatin1String("600"));
    if (asClerk) {
        QCOMPARE(::chmod(QFile::encodeName(env.dir()).constData(), 0755), 0);
        ::setfsuid(65534);
    }
    TDM1 dm;
    const bool started = dm.DM1Create();
    if (asClerk)
        ::setfsuid(::geteuid());
    QVERIFY(!started);
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(int(env.messages.shown.first().icon), int(Messages::Icon::Error));
    QCOMPARE(env.messages.lastText(), QStringLiteral("設定ファイルを読めませんでした．．．プログラムを終了します。\n")
                                          + QDir::toNativeSeparators(ini) + QLatin1Char('\n') + why);
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::YakuzaiName)));
    QCOMPARE(folderState(env.dir()), before);
}

void TestDatabase::upgradeShowsOtherErrors()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // A main file without the table the upgrade alters: that failure is shown.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("DROP TABLE TEMP_月次診療点数")));
    const QStringList shown = DM1->UpdateTables();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(QStringLiteral("TEMP_月次診療点数")));
    QCOMPARE(env.messages.shown.size(), 1);
}

// A file the upgrade cannot bring up to date: one message, the start
// ends, and the statements that did run are undone.
void TestDatabase::unexpectedUpgradeFailureEndsStart()
{
    TestEnv env;
    env.copyShippedDatabases();
    {
        const QString conn = QStringLiteral("prepare");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(env.path(QStringLiteral("IryoData.Mdb")));
            QVERIFY(db.open());
            QVERIFY(exec(db, QStringLiteral("CREATE INDEX T_TMP ON T_患者 (患者ID)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    TDM1 dm;
    QVERIFY(!dm.DM1Create());
    QCOMPARE(env.messages.shown.size(), 1);
    const QString text = env.messages.lastText();
    QVERIFY2(text.startsWith(QStringLiteral("データベースの更新に失敗しました．．．プログラムを終了します。\n")
                             + QDir::toNativeSeparators(env.path(QStringLiteral("IryoData.Mdb")))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("T_TMP")));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::YakuzaiName)));

    // The columns added before the failure were rolled back with it.
    const QString conn = QStringLiteral("look");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(env.path(QStringLiteral("IryoData.Mdb")));
        QVERIFY(db.open());
        QVERIFY(!db.record(QStringLiteral("T_月次診療")).contains(QStringLiteral("保険一部負担金額修正")));
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
}

static int patientIndexUnique(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT \"unique\" FROM pragma_index_list('T_患者') WHERE name = 'IX_患者_患者ID'"))
        .toInt();
}

void TestDatabase::patientNumberIndexBecomesUnique_data()
{
    QTest::addColumn<QString>("patients");
    QTest::addColumn<int>("unique");
    QTest::newRow("no number twice") << QStringLiteral("(1, 'A'), (2, 'B'), (NULL, 'C'), (NULL, 'D')") << 1;
    QTest::newRow("a number twice stays as it is") << QStringLiteral("(1, 'A'), (2, 'B'), (2, 'C')") << 0;
}

void TestDatabase::patientNumberIndexBecomesUnique()
{
    QFETCH(QString, patients);
    QFETCH(int, unique);
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // The shipped file refuses a number twice.
    QCOMPARE(patientIndexUnique(db), 1);
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, 'A')")));
    QVERIFY(!QSqlQuery(db).exec(QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, 'B')")));

    // A file of the time when the index was a plain one.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者")));
    QVERIFY(exec(db, QStringLiteral("DROP INDEX IX_患者_患者ID")));
    QVERIFY(exec(db, QStringLiteral("CREATE INDEX IX_患者_患者ID ON T_患者 (患者ID)")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES ") + patients));
    const int rows = scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt();
    QVERIFY(DM1->UpdateTables().isEmpty());
    QCOMPARE(patientIndexUnique(db), unique);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt(), rows);
    QVERIFY(env.messages.shown.isEmpty());
    // The next start finds it as it left it.
    QVERIFY(DM1->UpdateTables().isEmpty());
    QCOMPARE(patientIndexUnique(db), unique);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kHoldOption) == 0)
        return holdLockUntilInputEnds(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], kWriteOption) == 0)
        return writePatientAndClose(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    TestDatabase tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_database.moc"
