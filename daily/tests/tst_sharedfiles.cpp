// Several programs on the same database files. The test program starts
// copies of itself as the other programs: ORVANE_CHILD names the role and
// ORVANE_CHILD_DIR the folder of the shared files.
#include "daily/ui/FormSinryo.h"
#include "daily/KanjaData.h"
#include "daily/KanjaRecord.h"
#include "daily/SinryoDayCopy.h"
#include "daily/SinryoModel.h"
#include "sinryo_support.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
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

// Treatment entry puts a revisit (72 points, a treatment day) on a day of
// patient 101's October and goes back to the calendar.
int addDay(int day)
{
    ChildProgram p;
    TSinryoModel model(TDM1::DBIryo(), TDM1::DBYakuzai());
    model.SetCalendarDate(QDate(2002, 10, day));
    model.LoadPatient(101);
    model.SetFocusArea(TSinryoModel::AreaItems);
    model.Page.Rows.insert(model.Page.Rows.size() - 1, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"),
                                                               QStringLiteral("-"), QStringLiteral("1"), 0, 1, 1));
    bool ok = model.SavePage();
    model.SetTreatmentDays(model.TreatmentDays() + 1);
    model.SetFocusArea(TSinryoModel::AreaPatient);
    return p.exitCode(ok);
}

int runChild(const QString &role, const QStringList &args)
{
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

} // namespace

class TestSharedFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesWaitForAnotherProgramsLock();
    void patientNumbersAreNeverGivenTwice();
    void summaryFromStaleWorkCopyCountsStoredRows();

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
