// Several programs on the same database files. The test program starts
// copies of itself as the other programs: ORVANE_CHILD names the role and
// ORVANE_CHILD_DIR the folder of the shared files.
#include "daily/ui/FormSinryo.h"
#include "daily/KanjaData.h"
#include "daily/KanjaRecord.h"
#include "daily/KanjaRegister.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoStore.h"
#include "daily/SinryoDayCopy.h"
#include "daily/SinryoModel.h"
#include "sinryo_support.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "core/PatientHold.h"
#include "core/WriteTransaction.h"
#include "testsupport/TestSupport.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace TestSupport;

namespace {

const QDateTime kNow(QDate(2002, 10, 1), QTime(9, 0));

// ---- the other programs ----

// Opens the shared files as the program does; the message boxes are
// recorded, and any box makes the role fail.
struct ChildProgram {
    FakeMessages messages;
    TDM1 dm;
    bool open = false;

    ChildProgram()
    {
        AppPaths::setProgramDir(qEnvironmentVariable("ORVANE_CHILD_DIR"));
        AppPaths::setUserConfigDir(qEnvironmentVariable("ORVANE_CHILD_DIR") + QStringLiteral("/user"));
        Messages::setBackend(&messages);
        Clock::setFixed(kNow);
        open = dm.DM1Create();
    }
    ~ChildProgram()
    {
        dm.Close();
        Messages::setBackend(nullptr);
    }
    int exitCode(bool ok) const
    {
        for (const FakeMessages::Shown &s : messages.shown)
            std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
        return ok && open && messages.shown.isEmpty() ? 0 : 1;
    }
};

// Takes the write lock, says so on its output and keeps it for 1.5 s.
int holdLock()
{
    ChildProgram p;
    TWriteTransaction t(TDM1::DBIryo());
    QSqlQuery q(TDM1::DBIryo());
    if (!t.isOpen() || !q.exec(QStringLiteral("UPDATE T_患者 SET 備考='held' WHERE 患者ID=102")))
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(1500);
    return p.exitCode(t.commit());
}

// Treatment entry on the patient's month: copies day 1 onto a day and goes
// back to the calendar (month summary), on three days.
int copyDaysAndSummaries(int patient, int firstDay)
{
    ChildProgram p;
    bool ok = p.open;
    TSinryoModel model(TDM1::DBIryo(), TDM1::DBYakuzai());
    model.SetCalendarDate(QDate(2002, 10, firstDay));
    model.LoadPatient(patient);
    for (int day = firstDay; ok && day < firstDay + 3; ++day) {
        model.SetCalendarDate(QDate(2002, 10, day));
        model.SetFocusArea(TSinryoModel::AreaItems);
        ok = TSinryoDayCopy(TDM1::DBIryo()).CopyIntoModel(model, 20021001);
        model.SetFocusArea(TSinryoModel::AreaPatient);
    }
    return p.exitCode(ok);
}

// The patient register adds patients without typed numbers.
int addPatients(int count, const QString &name)
{
    ChildProgram p;
    bool ok = p.open;
    for (int i = 0; ok && i < count; ++i) {
        TKanjaRecord rec;
        rec.Clear(TDM1::DBIryo());
        rec.setValue(QStringLiteral("氏名"), name + QString::number(i));
        ok = TKanjaData::Save(TDM1::DBIryo(), rec, TKanjaData::Mode::New, QString(), kNow.date()) > 0;
    }
    return p.exitCode(ok);
}

// A program that does not hold the patient (as one written before the
// holds) puts a revisit (72 points, a treatment day) on a day of patient
// 101's October and writes the month summary.
int addDay(int day)
{
    ChildProgram p;
    TSinryoStore store(TDM1::DBIryo(), TDM1::DBYakuzai());
    bool ok = store.CopyMonthToWork(101, 200210);
    TSinryoPage page;
    page.Rows = store.LoadPage(101, 200210, day);
    page.Rows.insert(page.Rows.size() - 1, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                                   QStringLiteral("1"), 0, 1, 1));
    page.RecalcPage(DefaultSinryoSections());
    ok = ok && store.SavePage(101, 200210, day, page, DefaultSinryoSections());
    TSeikyu s = store.LoadMonthSummary(101, 200210).value_or(TSeikyu{});
    s.PatientID = 101;
    s.YearMonth = 200210;
    TSummaryFromRows from;
    from.Sections = &DefaultSinryoSections();
    from.OutpatientShare = 3;
    from.DaysBase = s.TreatmentDays;
    s.TreatmentDays += 1;
    ok = ok && store.SaveMonthSummary(s, from) != TSinryoStore::SummaryWrite::Failed;
    return p.exitCode(ok);
}

// Treatment entry on patient 101, with an edit of day 1 under way, until
// the program is killed.
int holdPatient()
{
    ChildProgram p;
    TSinryoModel model(TDM1::DBIryo(), TDM1::DBYakuzai());
    model.SetCalendarDate(QDate(2002, 10, 1));
    model.LoadPatient(101);
    model.SetFocusArea(TSinryoModel::AreaItems);
    if (model.ReadOnly())
        return p.exitCode(false);
    std::printf("held\n");
    std::fflush(stdout);
    QThread::sleep(60);
    return p.exitCode(true);
}

int runChild(const QString &role, const QStringList &args)
{
    if (role == QLatin1String("holdpatient"))
        return holdPatient();
    if (role == QLatin1String("hold"))
        return holdLock();
    if (role == QLatin1String("copy"))
        return copyDaysAndSummaries(args.value(0).toInt(), args.value(1).toInt());
    if (role == QLatin1String("patients"))
        return addPatients(args.value(0).toInt(), args.value(1));
    if (role == QLatin1String("day"))
        return addDay(args.value(0).toInt());
    return 2;
}

// ---- the test side ----

std::unique_ptr<QProcess> startChild(const QString &dir, const QString &role, const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_CHILD"), role);
    env.insert(QStringLiteral("ORVANE_CHILD_DIR"), dir);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}

// Waits for the child's end; true when it ended well.
bool finished(QProcess &p)
{
    if (!p.waitForFinished(60000))
        return false;
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        qWarning().noquote() << QString::fromUtf8(err);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Starts the lock holder and returns once it holds the lock.
std::unique_ptr<QProcess> holdingLock(const QString &dir)
{
    std::unique_ptr<QProcess> holder = startChild(dir, QStringLiteral("hold"), {});
    while (holder->state() != QProcess::NotRunning && !holder->canReadLine())
        holder->waitForReadyRead(10000);
    return holder;
}

// Another program on the same files: its own connections, with its own
// work tables and its own holds.
struct OtherProgram {
    static constexpr const char *Iryo = "OtherIryo";
    static constexpr const char *Yakuzai = "OtherYakuzai";
    bool open = false;
    OtherProgram()
    {
        const QString iryo = TPatientHold::databaseFile(TDM1::DBIryo());
        const QString yakuzai = TPatientHold::databaseFile(TDM1::DBYakuzai());
        open = TDM1::OpenDatabase(QLatin1String(Iryo), iryo, TDM1::IryoTables()).ok()
               && TDM1::OpenDatabase(QLatin1String(Yakuzai), yakuzai, TDM1::YakuzaiTables()).ok();
    }
    ~OtherProgram()
    {
        for (const char *name : {Iryo, Yakuzai}) {
            QSqlDatabase::database(QLatin1String(name), false).close();
            QSqlDatabase::removeDatabase(QLatin1String(name));
            TPatientHold::closeConnection(QLatin1String(name));
        }
    }
    static QSqlDatabase iryo() { return QSqlDatabase::database(QLatin1String(Iryo), false); }
    static QSqlDatabase yakuzai() { return QSqlDatabase::database(QLatin1String(Yakuzai), false); }
};

// The other program changes a day of patient 101's October through its own
// work copy, as treatment entry writes it.
bool otherChangesDay(int day, const std::function<void(TSinryoPage &)> &change)
{
    TSinryoStore store(OtherProgram::iryo(), OtherProgram::yakuzai());
    if (!store.CopyMonthToWork(101, 200210))
        return false;
    TSinryoPage page;
    page.Rows = store.LoadPage(101, 200210, day);
    change(page);
    page.RecalcPage(DefaultSinryoSections());
    return store.SavePage(101, 200210, day, page, DefaultSinryoSections());
}

// Whether every stored points row of the patient's October is what its
// stored item rows give, day by day.
QString pointsDisagreeing(int patient)
{
    TSinryoStore store(OtherProgram::iryo(), OtherProgram::yakuzai());
    if (!store.CopyMonthToWork(patient, 200210))
        return QStringLiteral("no work copy");
    for (const int day : store.TreatmentDayList(patient, 200210)) {
        TSinryoPage page;
        page.Rows = store.LoadPage(patient, 200210, day);
        page.RecalcPage(DefaultSinryoSections());
        for (int s = 0; s < TSinryoSections::Count; ++s) {
            const int code = DefaultSinryoSections().CodeOf(s);
            const int stored = scalar(OtherProgram::iryo(),
                                      QStringLiteral("SELECT coalesce(Sum(点数), 0) FROM T_月次診療点数 "
                                                     "WHERE 患者ID=? AND 診療年月=200210 AND ページ日=? AND Ｐコード=?"),
                                      {patient, day, code})
                                   .toInt();
            if (stored != page.SectionTotals[s].Points)
                return QStringLiteral("day %1 code %2: %3 stored, %4 by the rows")
                    .arg(day).arg(code).arg(stored).arg(page.SectionTotals[s].Points);
        }
    }
    return {};
}

} // namespace

class TestSharedFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesWaitForAnotherProgramsLock();
    void patientNumbersAreNeverGivenTwice();
    void summaryFromStaleWorkCopyCountsStoredRows();
    // One patient open in two programs.
    void patientIsHeldByOneProgramAtATime();
    void killedHolderLeavesNoHold();
    void cellEditWritesItsSectionsOnly();
    void cellEditOverAnotherProgramsChangeIsRefused();
    void pageSaveKeepsAnotherProgramsEdit();
    void treatmentDaysFollowTheStoredRows();
    void nothingIsWrittenUnderAPatientGoneElsewhere_data();
    void nothingIsWrittenUnderAPatientGoneElsewhere();
    void diseaseSaveOverAnotherProgramsChangeIsRefused();
    void copayFollowsAShareChangedElsewhere();
    void registerKeepsAnotherProgramsChange();

private:
    QVariant summaryValue(const QString &column);
    std::unique_ptr<TestEnv> env;
};

void TestSharedFiles::init()
{
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    QVERIFY(loadSinryoFixture(TDM1::DBIryo(), TDM1::DBYakuzai()));
    Clock::setFixed(kNow);
}

void TestSharedFiles::cleanup()
{
    FreeHoubetuBango();
    env.reset();
}

QVariant TestSharedFiles::summaryValue(const QString &column)
{
    return scalar(TDM1::DBIryo(),
                  QStringLiteral("SELECT %1 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210").arg(column));
}

void TestSharedFiles::writesWaitForAnotherProgramsLock()
{
    std::unique_ptr<QProcess> holder = holdingLock(env->dir());
    QCOMPARE(holder->readLine().trimmed(), QByteArray("locked"));
    // Both start while the lock is held: day copies and month summaries of
    // two patients.
    std::unique_ptr<QProcess> a = startChild(env->dir(), QStringLiteral("copy"), {QStringLiteral("101"), QStringLiteral("10")});
    std::unique_ptr<QProcess> b = startChild(env->dir(), QStringLiteral("copy"), {QStringLiteral("102"), QStringLiteral("20")});
    QVERIFY(finished(*a));
    QVERIFY(finished(*b));
    QVERIFY(finished(*holder));

    const QSqlDatabase db = TDM1::DBIryo();
    QCOMPARE(scalar(db, QStringLiteral("SELECT 備考 FROM T_患者 WHERE 患者ID=102")).toString(), QStringLiteral("held"));
    // Day 1 copied onto three days each: its rows and points are there,
    // and each month summary counts them.
    // Day 1 holds 93 points for 101 (its month 165 before) and 72 for 102.
    for (const auto &[patient, first, points] : {std::tuple{101, 10, 165 + 3 * 93}, std::tuple{102, 20, 4 * 72}}) {
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT ページ日) FROM T_月次診療明細 "
                                           "WHERE 患者ID=? AND 診療年月=200210 AND ページ日 BETWEEN ? AND ?"),
                        {patient, first, first + 2})
                     .toInt(),
                 3);
        QCOMPARE(scalar(db, QStringLiteral("SELECT Sum(点数) FROM T_月次診療点数 "
                                           "WHERE 患者ID=? AND 診療年月=200210 AND ページ日>0"),
                        {patient})
                     .toInt(),
                 points);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=200210"),
                        {patient})
                     .toInt(),
                 points * 10);
        QCOMPARE(scalar(db, QStringLiteral("SELECT 保険診療日数 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=200210"),
                        {patient})
                     .toInt(),
                 3);
    }
}

void TestSharedFiles::patientNumbersAreNeverGivenTwice()
{
    std::unique_ptr<QProcess> a = startChild(env->dir(), QStringLiteral("patients"), {QStringLiteral("100"), QStringLiteral("甲")});
    std::unique_ptr<QProcess> b = startChild(env->dir(), QStringLiteral("patients"), {QStringLiteral("100"), QStringLiteral("乙")});
    QVERIFY(finished(*a));
    QVERIFY(finished(*b));
    const QSqlDatabase db = TDM1::DBIryo();
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt(), 202);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT 患者ID) FROM T_患者")).toInt(), 202);
    // Numbers follow on: 103 to 302.
    QCOMPARE(scalar(db, QStringLiteral("SELECT Max(患者ID) FROM T_患者")).toInt(), 302);
}

void TestSharedFiles::summaryFromStaleWorkCopyCountsStoredRows()
{
    TfrmSinryo w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.EditCode->setFocus();
    w.EditCode->setText(QStringLiteral("101"));
    QTest::keyClick(w.EditCode, Qt::Key_Return);
    QCOMPARE(w.Model().PatientID(), 101);
    TSinryoModel &a = w.Model();
    a.SetFocusArea(TSinryoModel::AreaItems);

    // Another program adds day 15 and writes its month summary.
    std::unique_ptr<QProcess> b = startChild(env->dir(), QStringLiteral("day"), {QStringLiteral("15")});
    QVERIFY(finished(*b));
    QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), (165 + 72) * 10);
    QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 1);

    // This window, on its old work copy, adds an examination to day 1 and
    // goes back to the patient number.
    QCOMPARE(a.Day(), 1);
    a.Page.Rows.insert(a.Page.Rows.size() - 1, makeRow(QStringLiteral("6020"), 1, QStringLiteral("150"),
                                                       QStringLiteral("-"), QStringLiteral("1"), 0, 0, 6));
    QVERIFY(a.SavePage());
    w.SetFocusArea(TSinryoModel::AreaPatient);

    const int stored = scalar(TDM1::DBIryo(), QStringLiteral("SELECT Sum(点数) FROM T_月次診療点数 "
                                                             "WHERE 患者ID=101 AND 診療年月=200210 AND ページ日>0"))
                           .toInt();
    QCOMPARE(stored, 165 + 72 + 150);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), stored * 10);
    QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額")).toInt(), 1160); // 387 x 3 = 1,161 yen
    QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 1);
    // The window was refilled: the other program's day is marked, the sums
    // are the stored ones.
    QVERIFY(a.TreatmentDayList.contains(15));
    QVERIFY(w.Calendar->dateTextFormat(QDate(2002, 10, 15)).background().style() != Qt::NoBrush);
    QCOMPARE(a.Month.MonthPoints, qint64(stored));

    // The user turns to another window while the other program adds a day;
    // back at treatment entry (waiting at the patient number), it shows it.
    w.EditCode->setFocus();
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    b = startChild(env->dir(), QStringLiteral("day"), {QStringLiteral("20")});
    QVERIFY(finished(*b));
    QVERIFY(!a.TreatmentDayList.contains(20));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(a.TreatmentDayList.contains(20));
    QVERIFY(w.Calendar->dateTextFormat(QDate(2002, 10, 20)).background().style() != Qt::NoBrush);
    QCOMPARE(a.Month.MonthPoints, qint64(stored + 72));
    QCOMPARE(a.TreatmentDays(), 2);
    QVERIFY(env->messages.shown.isEmpty());
    w.close();
}

void TestSharedFiles::patientIsHeldByOneProgramAtATime()
{
    OtherProgram other;
    QVERIFY(other.open);
    TSinryoModel a(TDM1::DBIryo(), TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    QVERIFY(!a.ReadOnly());
    // The same program's patient register edits the same patient.
    TKanjaRegister reception(TDM1::DBIryo());
    QVERIFY(reception.Open(101));
    QVERIFY(!reception.readOnly());

    // The other program shows the patient, read-only.
    TSinryoModel b(OtherProgram::iryo(), OtherProgram::yakuzai());
    b.SetCalendarDate(QDate(2002, 10, 1));
    b.LoadPatient(101);
    QVERIFY(b.ReadOnly());
    QCOMPARE(b.Page.Rows.size(), 4);
    b.SetFocusArea(TSinryoModel::AreaItems);
    b.Page.Rows[0][ColKaisu] = QStringLiteral("5");
    env->messages.shown.clear();
    QVERIFY(!b.SaveEditedRow(1));
    QCOMPARE(env->messages.lastText(), PatientHeldElsewhereMessage());
    QCOMPARE(b.Page.Rows[0][ColKaisu], QStringLiteral("1")); // shown as stored again
    TKanjaRegister otherReception(OtherProgram::iryo());
    QVERIFY(otherReception.Open(101));
    QVERIFY(otherReception.readOnly());
    QVERIFY(!otherReception.panelsEnabled());
    QVERIFY(!otherReception.deleteEnabled());
    otherReception.record().setValue(QStringLiteral("備考"), QStringLiteral("other"));
    QCOMPARE(otherReception.Save(), 0);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 回数 FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 "
                                                   "AND ページ日=1 AND 行=1")).toInt(), 1);
    QVERIFY(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 備考 FROM T_患者 WHERE 患者ID=101")).isNull());
    // Another patient is free.
    TSinryoModel b2(OtherProgram::iryo(), OtherProgram::yakuzai());
    b2.LoadPatient(102);
    QVERIFY(!b2.ReadOnly());

    // Both windows of the first program let go: the other can edit.
    QVERIFY(!b.RetryHold());
    a.LoadPatient(102);
    QVERIFY(!b.RetryHold());
    reception.StartNew();
    QVERIFY(b.RetryHold());
    QVERIFY(!b.ReadOnly());
    QVERIFY(otherReception.RetryHold());
    QVERIFY(otherReception.panelsEnabled());
    // 102 is held by the other program: this one shows it read-only.
    QVERIFY(a.ReadOnly());
}

void TestSharedFiles::killedHolderLeavesNoHold()
{
    std::unique_ptr<QProcess> holder = startChild(env->dir(), QStringLiteral("holdpatient"), {});
    while (holder->state() != QProcess::NotRunning && !holder->canReadLine())
        holder->waitForReadyRead(10000);
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    TSinryoModel a(TDM1::DBIryo(), TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    QVERIFY(a.ReadOnly());
    QVERIFY(!a.RetryHold());
    holder->kill(); // SIGKILL: the program ends without any of its own steps
    QVERIFY(holder->waitForFinished(10000));
    QVERIFY(a.RetryHold());
    QVERIFY(!a.ReadOnly());
    a.SetFocusArea(TSinryoModel::AreaItems);
    a.Page.Rows[0][ColKaisu] = QStringLiteral("2");
    QVERIFY(a.SaveEditedRow(1));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 点数 || '/' || 回数 FROM T_月次診療点数 WHERE 患者ID=101 "
                                                   "AND 診療年月=200210 AND ページ日=1 AND Ｐコード=1210")).toString(),
             QStringLiteral("144/2"));
}

void TestSharedFiles::cellEditWritesItsSectionsOnly()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    // A points row of another section that disagrees with its rows (as
    // stored by an older program) is left as it is by an edit elsewhere.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療点数 SET 点数=20 WHERE 患者ID=101 AND 診療年月=200210 "
                                    "AND ページ日=1 AND Ｐコード=2100")));
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    a.SetFocusArea(TSinryoModel::AreaItems);
    const qint64 drugRow = scalar(db, QStringLiteral("SELECT rowid FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 "
                                                     "AND ページ日=1 AND Ｐコード=2100")).toLongLong();
    a.Page.Rows[0][ColKaisu] = QStringLiteral("2");
    QVERIFY(a.SaveEditedRow(1));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 点数 || '/' || 回数 FROM T_月次診療点数 WHERE 患者ID=101 "
                                       "AND 診療年月=200210 AND ページ日=1 AND Ｐコード=1210")).toString(),
             QStringLiteral("144/2"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT rowid || ':' || 点数 FROM T_月次診療点数 WHERE 患者ID=101 "
                                       "AND 診療年月=200210 AND ページ日=1 AND Ｐコード=2100")).toString(),
             QString::number(drugRow) + QStringLiteral(":20"));
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSharedFiles::cellEditOverAnotherProgramsChangeIsRefused()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    a.SetFocusArea(TSinryoModel::AreaItems);
    int refilled = 0;
    a.OnRefilled = [&refilled] { ++refilled; };

    // The other program doubles the drug's count on the same day...
    QVERIFY(otherChangesDay(1, [](TSinryoPage &page) { page.Rows[2][ColKaisu] = QStringLiteral("14"); }));
    // ...and this one, on its old page, edits the revisit's count.
    a.Page.Rows[0][ColKaisu] = QStringLiteral("3");
    QVERIFY(!a.SaveEditedRow(1));
    QCOMPARE(env->messages.lastText(), ChangedElsewhereMessage());
    QCOMPARE(refilled, 1);
    // Nothing of the old page was written; the page shows what is stored.
    QCOMPARE(pointsDisagreeing(101), QString());
    QCOMPARE(scalar(db, QStringLiteral("SELECT Sum(点数) FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 "
                                       "AND ページ日=1")).toInt(), 72 + 42);
    QCOMPARE(a.Page.Rows[0][ColKaisu], QStringLiteral("1"));
    QCOMPARE(a.Page.Rows[2][ColKaisu], QStringLiteral("14"));
    QCOMPARE(a.Month.MonthPoints, qint64(72 + 42 + 72));
    // Typed again on the page as read, the edit is written.
    env->messages.shown.clear();
    a.Page.Rows[0][ColKaisu] = QStringLiteral("3");
    QVERIFY(a.SaveEditedRow(1));
    QCOMPARE(pointsDisagreeing(101), QString());
    QCOMPARE(scalar(db, QStringLiteral("SELECT Sum(点数) FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 "
                                       "AND ページ日=1")).toInt(), 216 + 42);
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSharedFiles::pageSaveKeepsAnotherProgramsEdit()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 8));
    a.LoadPatient(101);
    a.SetFocusArea(TSinryoModel::AreaItems);
    // The other program adds the management fee to day 8.
    QVERIFY(otherChangesDay(8, [](TSinryoPage &page) {
        page.Rows.insert(1, makeRow(QStringLiteral("1280"), 1, QStringLiteral("52"), QStringLiteral("-"),
                                    QStringLiteral("1"), 0, 0, 5));
    }));
    // This one adds an examination on its old page and saves the page.
    a.Page.Rows.insert(a.Page.Rows.size() - 1, makeRow(QStringLiteral("6020"), 1, QStringLiteral("150"),
                                                       QStringLiteral("-"), QStringLiteral("1"), 0, 0, 6));
    QVERIFY(!a.SavePage());
    QCOMPARE(env->messages.lastText(), ChangedElsewhereMessage());
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(医事ID) FROM (SELECT 医事ID FROM T_月次診療明細 "
                                       "WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=8 ORDER BY 行)")).toString(),
             QStringLiteral("1,5"));
    QCOMPARE(pointsDisagreeing(101), QString());
    // The page shows the other program's row: the examination is typed again.
    QCOMPARE(a.Page.Rows.size(), 3);
    QCOMPARE(a.Page.Rows[1][ColIjiID], QStringLiteral("5"));
}

void TestSharedFiles::treatmentDaysFollowTheStoredRows()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    // Days 1 and 8 hold a revisit: 2 treatment days, 165 points.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, "
                                    "保険一部負担金額, 修正) VALUES (101, 200210, 2, 1650, 500, 0)")));
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 15));
    a.LoadPatient(101);
    QCOMPARE(a.TreatmentDays(), 2);
    a.SetFocusArea(TSinryoModel::AreaItems);
    // This program adds a revisit on day 15 (a treatment day)...
    a.Page.Rows.insert(0, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                  QStringLiteral("1"), 0, 1, 1));
    QVERIFY(a.SavePage());
    a.SetTreatmentDays(a.TreatmentDays() + 1);
    // The days went with the rows.
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険診療日数 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toInt(), 3);
    // ...the other program takes the revisit off day 8, its days with it...
    QVERIFY(otherChangesDay(8, [](TSinryoPage &page) { page.Rows.removeFirst(); }));
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=保険診療日数-1 WHERE 患者ID=101 AND 診療年月=200210")));
    // ...and takes day 15's revisit count to 2, which this one then edits
    // on its old page.
    QVERIFY(otherChangesDay(15, [](TSinryoPage &page) { page.Rows[0][ColKaisu] = QStringLiteral("2"); }));
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=保険診療日数+1 WHERE 患者ID=101 AND 診療年月=200210")));
    a.Page.Rows[0][ColKaisu] = QStringLiteral("3");
    a.SetTreatmentDays(a.TreatmentDays() + 2);
    QVERIFY(!a.SaveEditedRow(1));
    // Read again: the stored 3, which holds this program's day 15 and the
    // other program's changes.
    QCOMPARE(a.TreatmentDays(), 3);
    a.SetFocusArea(TSinryoModel::AreaPatient);
    // Day 1 (1) and day 15 (2): 3 days, as the rows say.
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険診療日数 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toInt(), 3);
    QCOMPARE(scalar(db, QStringLiteral("SELECT Sum(回数) FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 "
                                       "AND ページ日>0 AND 医事ID=1")).toInt(), 3);
    QCOMPARE(pointsDisagreeing(101), QString());
}

void TestSharedFiles::nothingIsWrittenUnderAPatientGoneElsewhere_data()
{
    QTest::addColumn<bool>("renumbered");
    QTest::addColumn<bool>("diseases"); // the write: the diseases, else a cell edit
    QTest::newRow("deleted, cell edit") << false << false;
    QTest::newRow("renumbered, cell edit") << true << false;
    QTest::newRow("deleted, diseases") << false << true;
    QTest::newRow("renumbered, diseases") << true << true;
}

void TestSharedFiles::nothingIsWrittenUnderAPatientGoneElsewhere()
{
    QFETCH(bool, renumbered);
    QFETCH(bool, diseases);
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 転帰) VALUES (101, 1, '高血圧症', 0)")));
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    a.SetFocusArea(diseases ? TSinryoModel::AreaDiseases : TSinryoModel::AreaItems);
    int gone = 0;
    a.OnPatientGone = [&gone] { ++gone; };
    if (renumbered) {
        TKanjaRecord rec;
        QVERIFY(rec.Load(OtherProgram::iryo(), 101));
        QCOMPARE(TKanjaData::Save(OtherProgram::iryo(), rec, TKanjaData::Mode::Edit, QStringLiteral("150"), kNow.date()),
                 150);
    } else {
        QVERIFY(TKanjaData::Delete(OtherProgram::iryo(), 101));
    }
    const int rowsElsewhere = scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療明細")).toInt();
    if (diseases) {
        // A disease added, written when the grid is left.
        a.Diseases.last().Name = QStringLiteral("感冒");
        a.Diseases.append(TSyobyoGridRow{});
        a.SetFocusArea(TSinryoModel::AreaItems);
    } else {
        a.Page.Rows[0][ColKaisu] = QStringLiteral("2");
        QVERIFY(!a.SaveEditedRow(1));
    }
    QCOMPARE(env->messages.lastText(), PatientGoneMessage());
    QCOMPARE(gone, 1);
    QVERIFY(!a.HasPatient());
    for (const char *table : {"T_月次診療明細", "T_月次診療点数", "T_月次診療", "T_傷病名"})
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM %1 WHERE 患者ID=101").arg(QString::fromUtf8(table))).toInt(),
                 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療明細")).toInt(), rowsElsewhere);
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(患者ID || ':' || 傷病名) FROM T_傷病名")).toString(),
             renumbered ? QStringLiteral("150:高血圧症") : QString());
    // Closing writes nothing either.
    a.SaveBeforeClose();
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 患者ID=101")).toInt(), 0);
}

void TestSharedFiles::diseaseSaveOverAnotherProgramsChangeIsRefused()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 主傷病) "
                                    "VALUES (101, 1, '高血圧症', '2002-10-01', 0, 1)")));
    const auto stored = [&db] {
        return scalar(db, QStringLiteral("SELECT group_concat(d, ',') FROM (SELECT 行 || ':' || 傷病名 || ':' || 転帰 AS d "
                                         "FROM T_傷病名 WHERE 患者ID=101 ORDER BY 行)")).toString();
    };
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    a.SetFocusArea(TSinryoModel::AreaDiseases);
    int refilled = 0;
    a.OnRefilled = [&refilled] { ++refilled; };

    // The other program adds a cold through its own store...
    {
        TSinryoStore store(OtherProgram::iryo(), OtherProgram::yakuzai());
        QVector<TSyobyoRow> rows = store.LoadDiseases(101);
        rows.append(TSyobyoRow{QStringLiteral("感冒"), QStringLiteral("2002-10-05"), 0, QString(), 0});
        QVERIFY(store.SaveDiseases(101, rows));
    }
    // ...while this one, on its old grid, records the outcome of the first.
    a.Diseases[0].Tenki = QStringLiteral("1");
    a.SetFocusArea(TSinryoModel::AreaItems);
    QCOMPARE(env->messages.lastText(), ChangedElsewhereMessage());
    QCOMPARE(refilled, 1);
    // Nothing of the old grid was written; the grid shows what is stored.
    QCOMPARE(stored(), QStringLiteral("1:高血圧症:0,2:感冒:0"));
    QCOMPARE(a.Diseases.size(), 3);
    QCOMPARE(a.Diseases[0].Tenki, QStringLiteral("0"));
    QCOMPARE(a.Diseases[1].Name, QStringLiteral("感冒"));

    // Recorded again on the grid as read, it is written beside the other
    // change; and this program's own writes are no change of another.
    env->messages.shown.clear();
    for (const auto &[row, outcome, after] : {std::tuple{0, "1", "1:高血圧症:1,2:感冒:0"},
                                              std::tuple{1, "2", "1:高血圧症:1,2:感冒:2"}}) {
        a.SetFocusArea(TSinryoModel::AreaDiseases);
        a.Diseases[row].Tenki = QString::fromLatin1(outcome);
        a.SetFocusArea(TSinryoModel::AreaItems);
        QCOMPARE(stored(), QString::fromUtf8(after));
    }
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSharedFiles::copayFollowsAShareChangedElsewhere()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    TSinryoModel a(db, TDM1::DBYakuzai());
    a.SetCalendarDate(QDate(2002, 10, 1));
    a.LoadPatient(101);
    QCOMPARE(a.OutpatientShare, 3);
    a.SetFocusArea(TSinryoModel::AreaItems);
    a.Page.Rows[0][ColKaisu] = QStringLiteral("2");
    QVERIFY(a.SaveEditedRow(1));
    // 72 x 2 + 21 + 72 = 237 points.
    QCOMPARE(a.Seikyu.Copay, SinryoCalc::AutoCopay(237, 3));
    // The other program's register lowers the share to 1.
    TKanjaRecord rec;
    QVERIFY(rec.Load(OtherProgram::iryo(), 101));
    rec.setValue(QStringLiteral("保険者外来負担割合"), 1);
    QCOMPARE(TKanjaData::Save(OtherProgram::iryo(), rec, TKanjaData::Mode::Edit, QStringLiteral("101"), kNow.date()), 101);
    // Back at the calendar, the summary is refused, read again with the
    // share as stored, and written so.
    a.SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(env->messages.lastText(), SummaryChangedMessage(false));
    QCOMPARE(a.OutpatientShare, 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険一部負担金額 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toInt(),
             SinryoCalc::AutoCopay(237, 1));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 FROM T_月次診療 WHERE 患者ID=101 AND 診療年月=200210")).toInt(), 2370);
    QCOMPARE(a.Seikyu.Copay, SinryoCalc::AutoCopay(237, 1));
}

void TestSharedFiles::registerKeepsAnotherProgramsChange()
{
    OtherProgram other;
    QVERIFY(other.open);
    const QSqlDatabase db = TDM1::DBIryo();
    TKanjaRegister reception(db);
    QVERIFY(reception.Open(101));
    // The other program changes the insurer number.
    TKanjaRecord rec;
    QVERIFY(rec.Load(OtherProgram::iryo(), 101));
    rec.setValue(QStringLiteral("保険者番号"), QStringLiteral("06130012"));
    QCOMPARE(TKanjaData::Save(OtherProgram::iryo(), rec, TKanjaData::Mode::Edit, QStringLiteral("101"), kNow.date()), 101);
    // The register saves another field: refused, read again.
    reception.record().setValue(QStringLiteral("保険者記号・番号"), QStringLiteral("記号12・番号345"));
    QCOMPARE(reception.Save(), 0);
    QCOMPARE(env->messages.lastText(), TKanjaData::ChangedElsewhereMessage());
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険者番号 FROM T_患者 WHERE 患者ID=101")).toString(),
             QStringLiteral("06130012"));
    QVERIFY(scalar(db, QStringLiteral("SELECT 保険者記号・番号 FROM T_患者 WHERE 患者ID=101")).isNull());
    QCOMPARE(reception.record().text(QStringLiteral("保険者番号")), QStringLiteral("06130012"));
    QVERIFY(!reception.record().isModified());
    // Typed again on the record as read, it is saved beside the other change.
    reception.record().setValue(QStringLiteral("保険者記号・番号"), QStringLiteral("記号12・番号345"));
    QCOMPARE(reception.Save(), 101);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険者番号 || ' ' || 保険者記号・番号 FROM T_患者 WHERE 患者ID=101")).toString(),
             QStringLiteral("06130012 記号12・番号345"));

    // Deleted elsewhere: nothing is saved and the patient is shown no more.
    QVERIFY(TKanjaData::Delete(OtherProgram::iryo(), 101));
    reception.record().setValue(QStringLiteral("保険者記号・番号"), QStringLiteral("記号99"));
    QCOMPARE(reception.Save(), 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者 WHERE 患者ID=101")).toInt(), 0);
    QVERIFY(reception.mode() != TKanjaRegister::Mode::Edit || reception.record().loadedId() != 101);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString role = qEnvironmentVariable("ORVANE_CHILD");
    if (!role.isEmpty())
        return runChild(role, app.arguments().mid(1));
    TestSharedFiles t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sharedfiles.moc"
