#include "daily/SinryoModel.h"
#include "sinryo_support.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "daily/KanjaData.h"
#include "daily/KanjaRecord.h"
#include "testsupport/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>

using namespace TestSupport;

class TestSinryoModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsPatientMonth();
    void noSummaryUntilCostExists();
    void deletingAllItemsDeletesSummary();
    void storedCopayThatDiffersCountsAsTyped();
    void focusAreaSaves();
    void editedRowSavesDayAndMonth();
    void calendarRewriteSumsMonthAgain();
    void monthSumsFollowEveryWrite();
    void summaryCountsWhatAnotherProgramStored();
    void patientListInReadingOrder();
    void showPatientMonth();
    void showPatientMonthSavesTheShownMonth();
    void treatmentDayNeighbours();
    void elderlyHighlight_data();
    void elderlyHighlight();
    void header();
    void diseaseDates_data();
    void diseaseDates();
    void diseasesSavedWhenLeavingTheirArea();
    void rowSavesKeepTheMonthRecordWithTheRows();
    void viewingWritesNoMonthRecord_data();
    void viewingWritesNoMonthRecord();
    void monthRecordTwoWriters_data();
    void monthRecordTwoWriters();
    void monthRecordRemovedOnlyByThisWindowsChange_data();
    void monthRecordRemovedOnlyByThisWindowsChange();
    void monthRecordWithoutRowsKeptByVisits();
    void issuedFlagsFollowWhatTheSheetsPrint_data();
    void issuedFlagsFollowWhatTheSheetsPrint();
    void issuedFlagsFollowASecondEdit_data();
    void issuedFlagsFollowASecondEdit();
    void diseaseChangeUnmarksEveryReceiptItChanges_data();
    void diseaseChangeUnmarksEveryReceiptItChanges();

private:
    QVariant summaryValue(const QString &column, int patient = 101, int month = 200210);
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TSinryoModel> model;
};

void TestSinryoModel::init()
{
    env = std::make_unique<TestEnv>();
    QVERIFY(env->openDatabases());
    QVERIFY(loadSinryoFixture(TDM1::DBIryo(), TDM1::DBYakuzai()));
    Clock::setFixed(QDateTime(QDate(2002, 10, 1), QTime(9, 0)));
    model = std::make_unique<TSinryoModel>(TDM1::DBIryo(), TDM1::DBYakuzai());
}

void TestSinryoModel::cleanup()
{
    model.reset();
    FreeHoubetuBango();
    env.reset();
}

QVariant TestSinryoModel::summaryValue(const QString &column, int patient, int month)
{
    return scalar(TDM1::DBIryo(), QStringLiteral("SELECT %1 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?").arg(column),
                  {patient, month});
}

void TestSinryoModel::loadsPatientMonth()
{
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    QCOMPARE(model->Page.Rows.size(), 4);
    QCOMPARE(model->Page.PageTotal, 72 + 21);
    // 72 + 21 on day 1, 72 on day 8.
    QCOMPARE(model->Month.MonthPoints, qint64(165));
    QCOMPARE(model->Seikyu.MedicalCost, 1650);
    QCOMPARE(model->Seikyu.Copay, 500); // 495 rounded to 10 yen
    QCOMPARE(model->TreatmentDayList, QVector<int>({1, 8}));
    // Another day of the month: its page, the same month sums.
    model->SetCalendarDate(QDate(2002, 10, 8));
    QCOMPARE(model->Page.Rows.size(), 2);
    QCOMPARE(model->Month.MonthPoints, qint64(165));
    // Another month: its own work copy and sums.
    model->SetCalendarDate(QDate(2002, 9, 3));
    QCOMPARE(model->Month.MonthPoints, qint64(72));
    QCOMPARE(model->TreatmentDayList, QVector<int>({3}));
}

void TestSinryoModel::noSummaryUntilCostExists()
{
    model->SetCalendarDate(QDate(2002, 11, 5));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 0);
    // An item: the next return to the calendar writes the row.
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->Page.Rows.insert(0, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                       QStringLiteral("1"), 0, 1, 1));
    QVERIFY(model->SavePage());
    model->SetTreatmentDays(model->TreatmentDays() + 1);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点"), 101, 200211).toInt(), 720);
    QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額"), 101, 200211).toInt(), 220);
    QCOMPARE(summaryValue(QStringLiteral("保険診療日数"), 101, 200211).toInt(), 1);
    QCOMPARE(model->TreatmentDayList, QVector<int>({5}));
}

void TestSinryoModel::deletingAllItemsDeletesSummary()
{
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, "
                                                "保険一部負担金額, 保険一部負担金額修正, 控除金額) VALUES (101, 200210, 2, 1650, 500, 0, 90)")));
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    QVERIFY(model->DeleteDay());
    model->SetCalendarDate(QDate(2002, 10, 8));
    QVERIFY(model->DeleteDay());
    QCOMPARE(model->Seikyu.MedicalCost, 0);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 0);
}

void TestSinryoModel::storedCopayThatDiffersCountsAsTyped()
{
    // 165 points at share 3 give 500; the stored 1,000 was typed.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, "
                                                "保険一部負担金額, 保険一部負担金額修正, 控除金額) VALUES (101, 200210, 2, 1650, 1000, 0, 90)")));
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->SetFocusArea(TSinryoModel::AreaPatient);
    model->LoadPatient(101);
    QCOMPARE(model->Seikyu.ManualCopay, 1);
    QCOMPARE(model->FocusArea(), int(TSinryoModel::AreaBilling));
    QCOMPARE(model->Seikyu.Copay, 1000); // the month sums leave a typed copay alone
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額修正")).toInt(), 1);
    QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額")).toInt(), 1000);
    QCOMPARE(summaryValue(QStringLiteral("控除金額")).toInt(), 90);
    // The copay that the points give is no correction.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_月次診療 SET 保険一部負担金額=500, 保険一部負担金額修正=0")));
    TSinryoModel fresh(TDM1::DBIryo(), TDM1::DBYakuzai());
    fresh.SetCalendarDate(QDate(2002, 10, 1));
    fresh.LoadPatient(101);
    QCOMPARE(fresh.Seikyu.ManualCopay, 0);
}

void TestSinryoModel::focusAreaSaves()
{
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    int hidden = 0, removed = 0;
    model->OnHideEditors = [&] { ++hidden; };
    model->OnRemovePendingItemRow = [&] { ++removed; };
    model->SetFocusArea(TSinryoModel::AreaDiseases);
    model->Diseases.first().Name = QStringLiteral("高血圧症");
    model->Diseases.append(TSyobyoGridRow{});
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_傷病名")).toInt(), 0);
    // Leaving the diseases saves them; the summary waits for area 0.
    model->SetFocusArea(TSinryoModel::AreaItems);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 傷病名 FROM T_傷病名 WHERE 患者ID=101")).toString(),
             QStringLiteral("高血圧症"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 0);
    QCOMPARE(hidden, 0);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), 1650);
    QCOMPARE(hidden, 1);
    QCOMPARE(removed, 3); // every change of area
    // Staying in an area saves nothing again.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("DELETE FROM T_月次診療")));
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 0);
}

void TestSinryoModel::editedRowSavesDayAndMonth()
{
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    // The count of the row that closes the drug block: 3 points a day.
    model->Page.Rows[2][ColKaisu] = QStringLiteral("14");
    QVERIFY(model->SaveEditedRow(3));
    for (const QString &t : {QStringLiteral("main.T_月次診療点数"), QStringLiteral("temp.TEMP_月次診療点数")})
        QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 点数 || '/' || 回数 FROM %1 WHERE 患者ID=101 AND 診療年月=200210 "
                                                       "AND ページ日=1 AND Ｐコード=2100").arg(t)).toString(),
                 QStringLiteral("42/14"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 回数 FROM T_月次診療明細 WHERE 患者ID=101 AND 診療年月=200210 "
                                                   "AND ページ日=1 AND 行=3")).toInt(), 14);
    QCOMPARE(model->Month.MonthPoints, qint64(72 + 42 + 72));
    QCOMPARE(model->Seikyu.MedicalCost, 1860);
    QCOMPARE(model->Seikyu.Copay, 560); // 558 rounded to 10 yen
}

void TestSinryoModel::calendarRewriteSumsMonthAgain()
{
    // 薬Ａ left the master: day 1 shows 再診 and 薬Ｃ alone, whose block is
    // now 1 point a day (7 for the day, 21 before).
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("DELETE FROM T_薬剤 WHERE ID=2")));
    model->SetCalendarDate(QDate(2002, 10, 8));
    model->LoadPatient(101);
    QCOMPARE(model->Month.MonthPoints, qint64(165));
    // Moving the calendar onto day 1 rewrites its points.
    model->SetCalendarDate(QDate(2002, 10, 1));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT Sum(点数) FROM T_月次診療点数 WHERE 患者ID=101 "
                                                   "AND 診療年月=200210 AND ページ日>0")).toInt(),
             151);
    QCOMPARE(model->Month.MonthPoints, qint64(151));
    QCOMPARE(model->Seikyu.MedicalCost, 1510);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), 1510);
    QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額")).toInt(), 450); // 453 rounded
}

void TestSinryoModel::monthSumsFollowEveryWrite()
{
    // After each write the month sums are what summing every points row of
    // the work copy gives, also when only the written day was read again.
    const auto fullSum = [this] {
        TMonthSum sum;
        sum.Sum(model->Store().MonthPointsRows(model->PatientID(), model->CurrentYearMonth()), model->Sections());
        return sum;
    };
    const auto check = [&](const char *step) {
        const TMonthSum want = fullSum();
        QVERIFY2(model->Month.MonthPoints == want.MonthPoints, step);
        for (size_t i = 0; i < want.Sections.size(); ++i) {
            const TMonthSection &got = model->Month.Sections[i], &w = want.Sections[i];
            QVERIFY2(got.HasUnitPrice == w.HasUnitPrice && got.UnitPrice == w.UnitPrice && got.Count == w.Count
                         && got.Total == w.Total,
                     qPrintable(QStringLiteral("%1: section %2").arg(QLatin1String(step)).arg(i)));
        }
        QCOMPARE(model->Seikyu.MedicalCost, int(want.MonthPoints * 10));
    };
    const TSinryoRow kanri = makeRow(QStringLiteral("1280"), 1, QStringLiteral("52"), QStringLiteral("-"),
                                     QStringLiteral("1"), 0, 0, 5);
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    check("loaded");
    model->Page.Rows[2][ColKaisu] = QStringLiteral("14");
    QVERIFY(model->SaveEditedRow(3));
    check("count edited");
    QCOMPARE(model->Month.MonthPoints, qint64(72 + 42 + 72));
    // A section new to the month, on a day of its own.
    model->SetCalendarDate(QDate(2002, 10, 8));
    model->Page.Rows.insert(1, kanri);
    QVERIFY(model->SavePage());
    check("page saved");
    model->SetCalendarDate(QDate(2002, 10, 20));
    model->Page.Rows.insert(0, kanri);
    QVERIFY(model->SaveEditedRow(1));
    check("new day");
    // Its points move: the price of the row.
    model->Page.Rows[0][ColTensuYakka] = QStringLiteral("62");
    model->RecalcPage();
    check("recalculated");
    // Another program adds day 25; the refill reads the whole month again.
    const QString otherName = QStringLiteral("another program");
    QVERIFY(TDM1::OpenDatabase(otherName, env->path(QStringLiteral("IryoData.Mdb")), TDM1::IryoTables()).ok());
    {
        // It does not hold the patient (as one written before the holds):
        // it writes through its own store.
        TSinryoStore other(QSqlDatabase::database(otherName, false), TDM1::DBYakuzai());
        QVERIFY(other.CopyMonthToWork(101, 200210));
        TSinryoPage page;
        page.Rows = other.LoadPage(101, 200210, 25);
        page.Rows.insert(0, kanri);
        page.RecalcPage(DefaultSinryoSections());
        QVERIFY(other.SavePage(101, 200210, 25, page, DefaultSinryoSections()));
    }
    QSqlDatabase::database(otherName, false).close();
    QSqlDatabase::removeDatabase(otherName);
    QVERIFY(model->RefillIfChanged());
    check("refilled");
    QCOMPARE(model->Month.MonthPoints, qint64(72 + 42 + 72 + 52 + 62 + 52));
    // The section leaves the month again: its days deleted.
    QVERIFY(model->DeleteDay());
    model->SetCalendarDate(QDate(2002, 10, 8));
    QVERIFY(model->DeleteDay());
    check("days deleted");
    model->SetCalendarDate(QDate(2002, 10, 25));
    QVERIFY(model->DeleteDay());
    check("last of the section deleted");
    QCOMPARE(model->Month.MonthPoints, qint64(72 + 42));
    QVERIFY(!model->Month.Sections[size_t(model->Sections().IndexOf(1280))].HasUnitPrice);
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoModel::summaryCountsWhatAnotherProgramStored()
{
    // A second connection to the same file stands for another program.
    const QString otherName = QStringLiteral("another program");
    QVERIFY(TDM1::OpenDatabase(otherName, env->path(QStringLiteral("IryoData.Mdb")), TDM1::IryoTables()).ok());
    {
        // The other program does not hold the patient (as one written
        // before the holds): it writes through its own store.
        TSinryoStore other(QSqlDatabase::database(otherName, false), TDM1::DBYakuzai());
        const auto otherSummary = [&other](int moreDays) {
            TSeikyu s = other.LoadMonthSummary(101, 200210).value_or(TSeikyu{});
            s.PatientID = 101;
            s.YearMonth = 200210;
            TSummaryFromRows from;
            from.Sections = &DefaultSinryoSections();
            from.OutpatientShare = 3;
            from.DaysBase = s.TreatmentDays;
            s.TreatmentDays += moreDays;
            return other.SaveMonthSummary(s, from) != TSinryoStore::SummaryWrite::Failed;
        };
        model->SetCalendarDate(QDate(2002, 10, 1));
        model->LoadPatient(101);
        model->SetFocusArea(TSinryoModel::AreaItems);

        // The other program adds day 15 (one treatment day) and writes the summary.
        QVERIFY(other.CopyMonthToWork(101, 200210));
        TSinryoPage page;
        page.Rows = other.LoadPage(101, 200210, 15);
        page.Rows.insert(0, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                    QStringLiteral("1"), 0, 1, 1));
        page.RecalcPage(DefaultSinryoSections());
        QVERIFY(other.SavePage(101, 200210, 15, page, DefaultSinryoSections()));
        QVERIFY(otherSummary(1));
        QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 1);

        // This one adds a treatment day of its own and a copay typed by hand.
        // It read the month before the other program made its record: the
        // copay is not written over the other's, the month is read again.
        const auto typeAmounts = [this] {
            model->SetTreatmentDays(model->TreatmentDays() + 1);
            model->Seikyu.ManualCopay = 1;
            model->Seikyu.Copay = 990;
            model->Seikyu.DrugCopay = 120;
        };
        typeAmounts();
        model->SetFocusArea(TSinryoModel::AreaPatient);
        QCOMPARE(env->messages.lastText(), SummaryChangedMessage(false));
        QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 1);
        QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額")).toInt(), 710);
        QCOMPARE(model->Seikyu.Copay, 710);
        env->messages.clear();
        // Typed again over what it now shows, they are written.
        model->SetFocusArea(TSinryoModel::AreaBilling);
        typeAmounts();
        model->SetFocusArea(TSinryoModel::AreaPatient);
        QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 2);
        QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), (165 + 72) * 10);
        QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額")).toInt(), 990);
        QCOMPARE(summaryValue(QStringLiteral("保険薬剤一部負担金額")).toInt(), 120);
        QCOMPARE(model->Seikyu.MedicalCost, 2370);
        QCOMPARE(model->TreatmentDays(), 2);
        QVERIFY(model->TreatmentDayList.contains(15));
        QVERIFY(env->messages.shown.isEmpty());

        // Days typed over days the other program changed meanwhile are
        // refused and read again; typed again, they are written as typed.
        model->SetFocusArea(TSinryoModel::AreaBilling);
        model->TypeTreatmentDays(5);
        QVERIFY(otherSummary(1));
        QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 3);
        model->SetFocusArea(TSinryoModel::AreaPatient);
        QCOMPARE(env->messages.lastText(), SummaryChangedMessage(false));
        QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 3);
        QCOMPARE(model->TreatmentDays(), 3);
        model->SetFocusArea(TSinryoModel::AreaBilling);
        model->TypeTreatmentDays(5);
        model->SetFocusArea(TSinryoModel::AreaPatient);
        QCOMPARE(summaryValue(QStringLiteral("保険診療日数")).toInt(), 5);
        QCOMPARE(env->messages.shown.size(), 1);
        env->messages.shown.clear();
    }
    QSqlDatabase::database(otherName, false).close();
    QSqlDatabase::removeDatabase(otherName);
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoModel::patientListInReadingOrder()
{
    // ｱｵｷ (102) comes before ﾔﾏﾀﾞ (101).
    QVERIFY(!model->PrevPatient());
    QVERIFY(model->NextPatient());
    QCOMPARE(model->PatientID(), 102);
    QVERIFY(model->NextPatient());
    QCOMPARE(model->PatientID(), 101);
    QVERIFY(!model->NextPatient());
    QCOMPARE(model->PatientID(), 101);
    QVERIFY(model->PrevPatient());
    QCOMPARE(model->PatientID(), 102);
    QVERIFY(!model->LocatePatient(999));
    QCOMPARE(model->PatientID(), 102);
}

void TestSinryoModel::showPatientMonth()
{
    model->ShowPatientMonth(101, 200209);
    QCOMPARE(model->OpenedFromPreview, 1);
    QCOMPARE(model->PatientID(), 101);
    QCOMPARE(model->CurrentYearMonth(), 200209);
    QCOMPARE(model->Month.MonthPoints, qint64(72));
    TSinryoModel other(TDM1::DBIryo(), TDM1::DBYakuzai());
    other.ShowPatientMonth(999, -1);
    QCOMPARE(other.CurrentYearMonth(), 200210);
    QVERIFY(!other.HasPatient());
    QVERIFY(!other.PatientListOpen());
}

void TestSinryoModel::showPatientMonthSavesTheShownMonth()
{
    // Opened from the menu; the billing of 101's October was changed when
    // a preview asks for another patient and month.
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaBilling);
    model->Seikyu.DrugCopay = 100;
    model->ShowPatientMonth(102, 200209);
    QCOMPARE(model->PatientID(), 102);
    QCOMPARE(summaryValue(QStringLiteral("保険薬剤一部負担金額")).toInt(), 100);
}

void TestSinryoModel::treatmentDayNeighbours()
{
    model->TreatmentDayList = {3, 8, 20};
    model->SetCalendarDate(QDate(2002, 10, 8));
    QCOMPARE(model->PrevTreatmentDay(), 3);
    QCOMPARE(model->NextTreatmentDay(), 20);
    model->SetCalendarDate(QDate(2002, 10, 2));
    QCOMPARE(model->PrevTreatmentDay(), 0);
    model->SetCalendarDate(QDate(2002, 10, 25));
    QCOMPARE(model->NextTreatmentDay(), 0);
}

void TestSinryoModel::elderlyHighlight_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QString>("age");
    QTest::newRow("1932-09-30, 70") << "1932-09-30" << 200210 << true << "70歳";
    QTest::newRow("1932-10-01, 70") << "1932-10-01" << 200210 << false << "70歳";
    QTest::newRow("1932-09-30, 69") << "1932-09-30" << 200208 << false << "69歳";
    QTest::newRow("1927-01-10, 75") << "1927-01-10" << 200210 << false << "75歳";
    QTest::newRow("1928-01-10, 74") << "1928-01-10" << 200210 << true << "74歳";
    QTest::newRow("no birth date") << "" << 200210 << false << "";
    QTest::newRow("not a date") << "1932-13-45" << 200210 << false << "";
}

void TestSinryoModel::elderlyHighlight()
{
    QFETCH(QString, birth);
    QFETCH(int, month);
    QFETCH(bool, highlighted);
    QFETCH(QString, age);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 生年月日=? WHERE 患者ID=101"),
                 {birth.isEmpty() ? QVariant() : QVariant(birth)}));
    model->SetMonth(month);
    // The previous patient was highlighted: a new one never keeps it.
    model->LoadPatient(102);
    model->SetMonth(200210);
    model->LoadPatient(102);
    QVERIFY(model->Header.Elderly);
    model->SetMonth(month);
    model->LoadPatient(101);
    QCOMPARE(model->Header.Elderly, highlighted);
    QCOMPARE(model->Header.Nenrei, age);
}

void TestSinryoModel::header()
{
    CreateHoubetuBango(nullptr);
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 1, '協会'), (2, 12, '生保'), (3, 39, '老人');\n"
        "UPDATE T_患者 SET 生年月日='1957-11-15', 保険者番号='1234', 保険者法別番号=39, 公費①負担番号='1213141516', "
        "公費①法別番号=12, 特記事項=0, 特記事項１=2, レセプト様式=1, 本人家族区分=2, 年齢種別=1 WHERE 患者ID=101;\n")));
    RebuildHoubetuBango();
    model->SetMonth(200210);
    model->LoadPatient(101);
    const TKanjaHeader &h = model->Header;
    QCOMPARE(h.BirthDay, QStringLiteral("昭和32年11月15日"));
    QCOMPARE(h.Nenrei, QStringLiteral("44歳"));
    QCOMPARE(h.Sex, QStringLiteral("男"));
    QCOMPARE(h.HokenHoubetu, QStringLiteral("協会")); // four characters: law 1
    QCOMPARE(h.Kouhi1Bango, QStringLiteral("12131415"));
    QCOMPARE(h.Kouhi1Houbetu, QStringLiteral("生保"));
    QCOMPARE(h.Tokki, QStringLiteral("02:長  "));
    QCOMPARE(h.ReceptType, QStringLiteral("01:社保家族"));
    QCOMPARE(h.FutanKubun, QStringLiteral("家族"));
    QCOMPARE(h.Wariai, QStringLiteral("3割"));
    QCOMPARE(h.AgeType, QStringLiteral("1:老８"));
}

void TestSinryoModel::diseaseDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("era letter, lower case") << "h14.10.1" << "H14.10.01" << "2002-10-01";
    QTest::newRow("era name") << "平成14/10/1" << "H14.10.01" << "2002-10-01";
    QTest::newRow("western") << "2002/10/01" << "H14.10.01" << "2002-10-01";
    QTest::newRow("showa") << "S64.1.7" << "S64.01.07" << "1989-01-07";
    QTest::newRow("reiwa as shown") << "R08.12.01" << "R08.12.01" << "2026-12-01";
    QTest::newRow("reiwa, lower case, no zeros") << "r8.12.1" << "R08.12.01" << "2026-12-01";
    QTest::newRow("not a date") << "H14.13.1" << "" << "";
    // Dates the short era form cannot show again as the same day.
    QTest::newRow("before the first era") << "1868/09/07" << "" << "";
    QTest::newRow("first meiji day") << "1868/09/08" << "M01.09.08" << "1868-09-08";
    QTest::newRow("era year past 99") << "2118/01/01" << "" << "";
    QTest::newRow("reiwa 99") << "2117/12/31" << "R99.12.31" << "2117-12-31";
    QTest::newRow("empty") << " " << "" << "";
}

void TestSinryoModel::diseaseDates()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    const QString n = TSinryoModel::NormalizeDiseaseDate(typed);
    QCOMPARE(n, shown);
    QCOMPARE(TSinryoModel::StoredDiseaseDate(n), stored);
}

void TestSinryoModel::diseasesSavedWhenLeavingTheirArea()
{
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES\n"
        " (101, 1, '高血圧症', '2002-10-01', 0, NULL, 1);\n")));
    model->SetMonth(200210);
    model->LoadPatient(101);
    QCOMPARE(model->Diseases.size(), 2);
    QCOMPARE(model->Diseases[0].StartDate, QStringLiteral("H14.10.01"));
    QCOMPARE(model->Diseases[0].Tenki, QStringLiteral("0"));
    model->SetFocusArea(TSinryoModel::AreaDiseases);
    model->Diseases[1].Name = QStringLiteral("感冒");
    model->Diseases[1].StartDate = TSinryoModel::NormalizeDiseaseDate(QStringLiteral("h14.10.1"));
    model->Diseases[1].Tenki = QStringLiteral("1");
    model->Diseases.append(TSyobyoGridRow{});
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(行 || ':' || 傷病名 || ':' || 診療開始日 || ':' || 転帰 "
                                                   "|| ':' || ifnull(主傷病, '-'), ',') FROM T_傷病名")).toString(),
             QStringLiteral("1:高血圧症:2002-10-01:0:1,2:感冒:2002-10-01:1:-"));
}

QTEST_GUILESS_MAIN(TestSinryoModel)
#include "tst_sinryomodel.moc"

void TestSinryoModel::rowSavesKeepTheMonthRecordWithTheRows()
{
    // Printed before: a day's change starts the issued flags again.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                                "保険一部負担金額修正, 控除金額, レセプト発行済, 請求書発行済) "
                                                "VALUES (101, 200210, 2, 1650, 500, 0, 0, 1, 1)")));
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->Page.Rows[2][ColKaisu] = QStringLiteral("14");
    QVERIFY(model->SaveEditedRow(3));
    // The program stops here (a kill, a power cut): the record went with
    // the rows in their transaction.
    const auto record = [this] {
        return summaryValue(QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険診療日数 || '/' || 修正 || '/' "
                                           "|| レセプト発行済 || 請求書発行済"))
            .toString();
    };
    QCOMPARE(record(), QStringLiteral("1860/560/2/1/00"));
    model.reset();
    model = std::make_unique<TSinryoModel>(TDM1::DBIryo(), TDM1::DBYakuzai());
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    QCOMPARE(model->Seikyu.MedicalCost, 1860);
    QCOMPARE(model->Seikyu.Copay, 560);
    QCOMPARE(model->Seikyu.ManualCopay, 0);

    // A cut before a paste takes the month's cost to 0: the record stays
    // until the patient area is entered.
    model->SetFocusArea(TSinryoModel::AreaItems);
    QVERIFY(model->DeleteDay());
    model->SetCalendarDate(QDate(2002, 10, 8));
    QVERIFY(model->DeleteDay());
    // A stop here leaves the days with the points, as the window shows them.
    QCOMPARE(summaryValue(QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険診療日数")).toString(),
             QStringLiteral("0/0/0"));
    QCOMPARE(model->TreatmentDays(), 0);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 診療年月=200210")).toInt(), 0);

    // A month without a record gets one with its first day's rows.
    model->SetCalendarDate(QDate(2002, 11, 5));
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->Page.Rows.insert(0, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                       QStringLiteral("1"), 0, 1, 1));
    QVERIFY(model->SavePage());
    model->SetTreatmentDays(model->TreatmentDays() + 1);
    // Its days with it: a stop after the first day save leaves 1 day.
    const auto november = [this] {
        return summaryValue(QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険診療日数"), 101, 200211).toString();
    };
    QCOMPARE(november(), QStringLiteral("720/220/1"));
    // A second day, and one of them taken away again.
    model->SetCalendarDate(QDate(2002, 11, 12));
    model->Page.Rows.insert(0, makeRow(QStringLiteral("1210"), 1, QStringLiteral("72"), QStringLiteral("-"),
                                       QStringLiteral("1"), 0, 1, 1));
    QVERIFY(model->SavePage());
    model->SetTreatmentDays(model->TreatmentDays() + 1);
    QCOMPARE(november(), QStringLiteral("1440/430/2"));
    QVERIFY(model->DeleteDay());
    QCOMPARE(november(), QStringLiteral("720/220/1"));
    QCOMPARE(model->TreatmentDays(), 1);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(november(), QStringLiteral("720/220/1"));
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoModel::viewingWritesNoMonthRecord_data()
{
    QTest::addColumn<QString>("stored");   // 保険請求点, 保険一部負担金額, 保険一部負担金額修正 of October
    QTest::addColumn<QString>("expected"); // the same after the next day save, with 保険診療日数 and the flags
    // Left behind by a stop between a row save and the patient area in an
    // older version: the rows hold 165 points, the record the 142 of before.
    QTest::newRow("behind its rows, computed copay") << "1420, 430, 0" << "1650/500/0/2/000";
    // Corrected in the copay list after an assessment, and printed.
    QTest::newRow("cost and copay typed in the copay list") << "1340, 777, 1" << "1650/777/1/2/000";
    QTest::newRow("in agreement") << "1650, 500, 0" << "1650/500/0/2/111";
}

// Opening a patient, moving through months and the receipt preview's call
// read and sum in memory: the month record stays as stored, flags and all,
// until a day of the month is saved.
void TestSinryoModel::viewingWritesNoMonthRecord()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                    "保険一部負担金額修正, 控除金額, 修正, レセプト発行済, 請求書発行済, 領収書発行済) "
                                    "VALUES (101, 200210, 2, %1, 37, 1, 1, 1, 1)").arg(stored)));
    // September typed in the copay list too: 72 points give 720 yen.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                    "保険一部負担金額修正, 控除金額, 修正, レセプト発行済, 請求書発行済, 領収書発行済) "
                                    "VALUES (101, 200209, 1, 1380, 410, 1, 0, 1, 1, 1, 1)")));
    const auto records = [&db] {
        QStringList out;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM T_月次診療 ORDER BY 患者ID, 診療年月")))
            return QStringList{QStringLiteral("error")};
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.record().count(); ++c)
                values << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList before = records();
    model->SetFocusArea(TSinryoModel::AreaPatient);
    model->SetCalendarDate(QDate(2002, 11, 5));
    model->LoadPatient(101);
    model->SetCalendarDate(QDate(2002, 10, 8));
    QCOMPARE(model->Seikyu.MedicalCost, 1650); // summed in memory
    model->SetCalendarDate(QDate(2002, 9, 3));
    QCOMPARE(model->Seikyu.MedicalCost, 720);
    model->SetCalendarDate(QDate(2002, 11, 5));
    model->ShowPatientMonth(101, 200210);
    model->SetCalendarDate(QDate(2002, 10, 8));
    QCOMPARE(records(), before);
    QVERIFY(env->messages.shown.isEmpty());

    // The next day save of the month puts its figures right with its rows.
    model->SetFocusArea(TSinryoModel::AreaItems);
    QVERIFY(model->SavePage());
    QCOMPARE(summaryValue(QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険一部負担金額修正 || '/' "
                                         "|| 保険診療日数 || '/' || レセプト発行済 || 請求書発行済 || 領収書発行済"))
                 .toString(),
             expected);
    // September, not saved, stays as typed.
    QCOMPARE(summaryValue(QStringLiteral("保険請求点 || '/' || 保険一部負担金額"), 101, 200209).toString(),
             QStringLiteral("1380/410"));
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoModel::monthRecordTwoWriters_data()
{
    QTest::addColumn<QString>("other");    // what the other writer does after treatment entry read the month
    QTest::addColumn<bool>("edit");        // treatment entry then changes an item of day 1
    QTest::addColumn<QString>("expected"); // 保険請求点/保険一部負担金額/保険一部負担金額修正/生保受給者番号
    QTest::addColumn<int>("messages");     // SummaryChangedMessage shown
    QTest::addColumn<bool>("thisProgram"); // the other writer is a window of this program
    const QString copayList = QStringLiteral("UPDATE T_月次診療 SET 保険一部負担金額=777, 保険一部負担金額修正=1");
    QTest::newRow("copay list, no edit") << copayList << false << "1650/777/1/" << 0 << false;
    QTest::newRow("copay list, then an edit") << copayList << true << "1860/777/1/" << 1 << false;
    QTest::newRow("copay list of this program, then an edit") << copayList << true << "1860/777/1/" << 1 << true;
    const QString welfare = QStringLiteral("UPDATE T_月次診療 SET 生保受給者番号='  34567'");
    QTest::newRow("print program's number") << welfare << false << "1650/500/0/34567" << 0 << false;
    QTest::newRow("print program's number, then an edit") << welfare << true << "1860/560/0/34567" << 0 << false;
    // The register changes the share from 3 to 1: the copay stays computed,
    // now with share 1.
    const QString share = QStringLiteral("UPDATE T_患者 SET 保険者外来負担割合=1 WHERE 患者ID=101");
    QTest::newRow("register's share, then an edit") << share << true << "1860/190/0/" << 1 << false;
    QTest::newRow("register of this program, then an edit") << share << true << "1860/190/0/" << 1 << true;
}

void TestSinryoModel::monthRecordTwoWriters()
{
    QFETCH(QString, other);
    QFETCH(bool, edit);
    QFETCH(QString, expected);
    QFETCH(int, messages);
    QFETCH(bool, thisProgram);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                                "保険一部負担金額修正, 控除金額) VALUES (101, 200210, 2, 1650, 500, 0, 0)")));
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    if (thisProgram) {
        // A window of this program writes through its connection.
        QVERIFY(exec(TDM1::DBIryo(), other));
    } else {
        // Another program's connection to the same file.
        const QString otherName = QStringLiteral("another writer");
        QVERIFY(TDM1::OpenDatabase(otherName, env->path(QStringLiteral("IryoData.Mdb")), TDM1::IryoTables()).ok());
        QVERIFY(exec(QSqlDatabase::database(otherName, false), other));
        QSqlDatabase::database(otherName, false).close();
        QSqlDatabase::removeDatabase(otherName);
    }
    if (edit) {
        model->Page.Rows[2][ColKaisu] = QStringLiteral("14");
        QVERIFY(model->SaveEditedRow(3));
    }
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険一部負担金額修正 || '/' "
                                         "|| trim(ifnull(生保受給者番号, ''))"))
                 .toString(),
             expected);
    QCOMPARE(int(env->messages.shown.size()), messages);
    // The row edit was saved: the words say so, and who changed the month.
    if (messages)
        QCOMPARE(env->messages.lastText(), SummaryChangedMessage(thisProgram));
    // What treatment entry shows is what is stored, and the next return
    // to the patient area writes nothing over it.
    const QStringList parts = expected.split(QLatin1Char('/'));
    QCOMPARE(model->Seikyu.MedicalCost, parts[0].toInt());
    QCOMPARE(model->Seikyu.Copay, parts[1].toInt());
    QCOMPARE(model->Seikyu.ManualCopay, parts[2].toInt());
    env->messages.clear();
    model->SetFocusArea(TSinryoModel::AreaBilling);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QVERIFY(env->messages.shown.isEmpty());
    QCOMPARE(summaryValue(QStringLiteral("保険一部負担金額")).toInt(), parts[1].toInt());
}

void TestSinryoModel::monthRecordRemovedOnlyByThisWindowsChange_data()
{
    // October holds days 1 and 8 (165 points); its record 1,650 yen, a
    // copay of 500 yen, 2 days and a deduction of 90 yen.
    QTest::addColumn<QString>("other");    // what another writer does after treatment entry read the month
    QTest::addColumn<bool>("thisProgram"); // the other writer is a window of this program
    QTest::addColumn<bool>("empty");       // treatment entry deletes both days, before the other writer
    QTest::addColumn<bool>("emptyAfter");  // treatment entry deletes both days, after the other writer
    QTest::addColumn<QString>("expected"); // 保険請求点/保険一部負担金額/保険一部負担金額修正/保険診療日数, "none": no record
    QTest::addColumn<int>("messages");     // SummaryChangedMessage shown
    const QString cost = QStringLiteral("UPDATE T_月次診療 SET 保険請求点=0");
    const QString allFour = QStringLiteral("UPDATE T_月次診療 SET 保険請求点=0, 保険薬剤一部負担金額=0, "
                                           "保険一部負担金額=0, 控除金額=0");
    const QString typedCopay = QStringLiteral("UPDATE T_月次診療 SET 保険一部負担金額=220, 保険一部負担金額修正=1");
    // Treatment entry changed nothing: the cost the copay list wrote
    // stays, and so does the record with its copay and days.
    QTest::newRow("cost zeroed in the copay list of this program") << cost << true << false << false << "0/500/0/2" << 0;
    QTest::newRow("cost zeroed by another program") << cost << false << false << false << "0/500/0/2" << 0;
    QTest::newRow("all four amounts zeroed by another program") << allFour << false << false << false << "0/0/0/2" << 0;
    // Treatment entry deleted the month's last rows: the month has no cost
    // and keeps no record.
    QTest::newRow("rows deleted here") << QString() << false << true << false << "none" << 0;
    QTest::newRow("rows deleted here after the cost was zeroed elsewhere") << cost << false << false << true << "none" << 0;
    // Emptied here, but changed elsewhere since: refused with the words of
    // any changed record; the record is read again and kept as now stored.
    QTest::newRow("emptied here, copay typed in the copay list of this program")
        << typedCopay << true << true << false << "0/220/1/0" << 1;
    QTest::newRow("emptied here, copay typed by another program")
        << typedCopay << false << true << false << "0/220/1/0" << 1;
}

// The month record goes only when this window's own change takes the
// month's cost to nothing; a cost another window or program zeroed is
// never the reason.
void TestSinryoModel::monthRecordRemovedOnlyByThisWindowsChange()
{
    QFETCH(QString, other);
    QFETCH(bool, thisProgram);
    QFETCH(bool, empty);
    QFETCH(bool, emptyAfter);
    QFETCH(QString, expected);
    QFETCH(int, messages);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                                "保険一部負担金額修正, 控除金額) VALUES (101, 200210, 2, 1650, 500, 0, 90)")));
    const auto emptyMonth = [this] {
        for (const int day : {1, 8}) {
            model->SetCalendarDate(QDate(2002, 10, day));
            QVERIFY(model->DeleteDay());
        }
    };
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    if (empty)
        emptyMonth();
    if (other.isEmpty()) {
    } else if (thisProgram) {
        QVERIFY(exec(TDM1::DBIryo(), other));
    } else {
        const QString otherName = QStringLiteral("another writer");
        QVERIFY(TDM1::OpenDatabase(otherName, env->path(QStringLiteral("IryoData.Mdb")), TDM1::IryoTables()).ok());
        QVERIFY(exec(QSqlDatabase::database(otherName, false), other));
        QSqlDatabase::database(otherName, false).close();
        QSqlDatabase::removeDatabase(otherName);
    }
    if (emptyAfter)
        emptyMonth();
    const QString record = QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険一部負担金額修正 || '/' || 保険診療日数");
    const auto stored = [&] {
        const QVariant v = summaryValue(record);
        return v.isNull() ? QStringLiteral("none") : v.toString();
    };
    // Back to the patient number, then away and back once more: the second
    // return finds the record as the first left it.
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(stored(), expected);
    QCOMPARE(int(env->messages.shown.size()), messages);
    if (messages)
        QCOMPARE(env->messages.lastText(), SummaryChangedMessage(thisProgram));
    env->messages.clear();
    model->SetFocusArea(TSinryoModel::AreaBilling);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(stored(), expected);
    QVERIFY2(env->messages.shown.isEmpty(), qPrintable(env->messages.lastText()));
}

// November has no rows; the copay list keeps its record for the 3 days
// and the issued bill. Treatment entry visiting the month removes nothing
// and moves no days, however often it comes back to the patient number.
void TestSinryoModel::monthRecordWithoutRowsKeptByVisits()
{
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, "
                                                "保険一部負担金額修正, 控除金額, 請求書発行済) VALUES (101, 200211, 3, 0, 0, 0, 0, 1)")));
    const QString record = QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険診療日数 || '/' || 請求書発行済");
    model->SetCalendarDate(QDate(2002, 11, 5));
    model->LoadPatient(101);
    for (int visit = 0; visit < 3; ++visit) {
        model->SetFocusArea(TSinryoModel::AreaItems);
        model->SetFocusArea(TSinryoModel::AreaPatient);
        QCOMPARE(summaryValue(record, 101, 200211).toString(), QStringLiteral("0/0/3/1"));
    }
    QCOMPARE(model->TreatmentDays(), 3);
    QVERIFY(env->messages.shown.isEmpty());
}

void TestSinryoModel::issuedFlagsFollowWhatTheSheetsPrint_data()
{
    // A change made in treatment entry (or the patient register) after the
    // month's three sheets were issued, then the return to the patient
    // number: the flags (レセプト, 請求書, 領収書 in that order) of the
    // sheets that would print otherwise are cleared, the others kept.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("flags");
    QTest::newRow("row saved again") << "row again" << "111";
    QTest::newRow("page saved again") << "page again" << "111";
    QTest::newRow("rows of two codes swapped, printed in the same order") << "swap across" << "111";
    QTest::newRow("disease pane entered and left") << "diseases visited" << "111";
    QTest::newRow("disease of a later month added") << "later disease" << "111";
    QTest::newRow("patient register: insurer number") << "register" << "111";
    QTest::newRow("item replaced by one of the same price") << "item replaced" << "011";
    QTest::newRow("quantity of a drug, its block's points unchanged") << "quantity" << "011";
    QTest::newRow("rows of one code swapped") << "swap within" << "011";
    QTest::newRow("item without points on a new row") << "row of no points" << "011";
    QTest::newRow("item of another section, the same points") << "section moved" << "000";
    QTest::newRow("count: the points and the figures") << "count" << "000";
    QTest::newRow("row deleted") << "row deleted" << "000";
    QTest::newRow("day deleted") << "day deleted" << "000";
    QTest::newRow("disease added") << "disease added" << "011";
    QTest::newRow("disease renamed") << "disease renamed" << "011";
    QTest::newRow("disease deleted") << "disease deleted" << "011";
    QTest::newRow("diseases reordered") << "diseases reordered" << "011";
    QTest::newRow("outcome set") << "outcome" << "011";
}

void TestSinryoModel::issuedFlagsFollowWhatTheSheetsPrint()
{
    QFETCH(QString, change);
    QFETCH(QString, flags);
    QSqlDatabase db = TDM1::DBIryo();
    // Day 8 holds three codes; two diseases are listed in October, a
    // third ended in September is not.
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
        " (101, 200210, 8, 2, 1280, 5, 52, 0, 1, 1, '外来管理加算', 52, 0),\n"
        " (101, 200210, 8, 3, 6020, 6, 150, 0, 1, 1, '検査', 150, 0);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES\n"
        " (101, 200210, 8, 1280, 52, 1, 0), (101, 200210, 8, 6020, 150, 1, 0);\n"
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES\n"
        " (101, 1, '高血圧症', '2002-04-01', 0, NULL, 1), (101, 2, '感冒', '2002-09-05', 1, '2002-09-20', 0),\n"
        " (101, 3, '腰痛症', '2002-10-08', 0, NULL, 0);\n")));
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), 3670);
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1, 請求書発行済=1, 領収書発行済=1")));
    const QString record = QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険診療日数 || '/' || ifnull(修正, '')");
    const QString figures = summaryValue(record).toString();
    model->LoadPatient(101);

    const auto day8 = [this] { model->SetCalendarDate(QDate(2002, 10, 8)); };
    const auto diseases = [this](const std::function<void()> &edit) {
        model->SetFocusArea(TSinryoModel::AreaDiseases);
        edit();
        model->SetFocusArea(TSinryoModel::AreaItems);
    };
    model->SetFocusArea(TSinryoModel::AreaItems);
    if (change == QStringLiteral("row again")) {
        QVERIFY(model->SaveEditedRow(3));
    } else if (change == QStringLiteral("page again")) {
        QVERIFY(model->SavePage());
    } else if (change == QStringLiteral("swap across")) {
        // 検査 (60..) put first: the receipt groups the rows by their
        // code's first two figures, and prints 再診 and 外来管理 (12..)
        // in their order before it all the same.
        day8();
        model->Page.Rows.move(2, 0);
        QVERIFY(model->SavePage());
    } else if (change == QStringLiteral("swap within")) {
        day8();
        std::swap(model->Page.Rows[0], model->Page.Rows[1]);
        QVERIFY(model->SavePage());
    } else if (change == QStringLiteral("diseases visited")) {
        diseases([] {});
    } else if (change == QStringLiteral("later disease")) {
        diseases([this] {
            model->Diseases[3] = TSyobyoGridRow{QStringLiteral("胃炎"), QStringLiteral("H14.11.02"), QStringLiteral("0"),
                                                QString(), QVariant()};
            model->Diseases.append(TSyobyoGridRow{});
        });
    } else if (change == QStringLiteral("register")) {
        TKanjaRecord rec;
        QVERIFY(rec.Load(db, 101));
        rec.setValue(QStringLiteral("保険者番号"), QStringLiteral("06139012"));
        QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("101"), QDate(2002, 10, 9)), 101);
    } else if (change == QStringLiteral("item replaced")) {
        model->Page.Rows[1][ColIjiID] = QStringLiteral("3");
        model->Page.Rows[1][ColName] = QStringLiteral("薬Ｂ");
        QVERIFY(model->SaveEditedRow(2));
    } else if (change == QStringLiteral("row of no points")) {
        // Nothing stored under row 4 yet; the day's points stay as they were.
        QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数) "
                                                       "VALUES (8, 2100, '残薬調整', NULL, 0, 0, 0)")));
        QCOMPARE(model->Page.Rows.size(), 4);
        TSinryoRow &r = model->Page.Rows[3];
        r[ColIjiID] = QStringLiteral("8");
        r[ColPCode] = QStringLiteral("2100");
        r[ColName] = QStringLiteral("残薬調整");
        r[ColTensuYakka] = QStringLiteral("0");
        r[ColKeisan] = QStringLiteral("0");
        r[ColKaisu] = QStringLiteral("0");
        r[ColSetKensa] = QStringLiteral("0");
        QVERIFY(model->SaveEditedRow(4));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療明細 WHERE 診療行為名 = '残薬調整'")).toInt(), 1);
    } else if (change == QStringLiteral("quantity")) {
        // 12.3 x 2 + 10 x 1 and 12.3 x 2.01 + 10 x 1 both give 3 points.
        model->Page.Rows[1][ColSuryo] = QStringLiteral("2.01");
        QVERIFY(model->SaveEditedRow(2));
    } else if (change == QStringLiteral("section moved")) {
        // 外来管理加算 (52 points, 初・再診料) replaced by a test of 52
        // points: the print program's bill prints the points by section.
        QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数) "
                                                       "VALUES (7, 6020, '検査Ｂ', NULL, 52, 1, 0)")));
        day8();
        TSinryoRow &r = model->Page.Rows[1];
        r[ColIjiID] = QStringLiteral("7");
        r[ColPCode] = QStringLiteral("6020");
        r[ColName] = QStringLiteral("検査Ｂ");
        QVERIFY(model->SaveEditedRow(2));
    } else if (change == QStringLiteral("count")) {
        model->Page.Rows[2][ColKaisu] = QStringLiteral("14");
        QVERIFY(model->SaveEditedRow(3));
    } else if (change == QStringLiteral("row deleted")) {
        day8();
        model->Page.Rows.remove(1);
        QVERIFY(model->SavePage());
    } else if (change == QStringLiteral("day deleted")) {
        day8();
        QVERIFY(model->DeleteDay());
    } else if (change == QStringLiteral("disease added")) {
        diseases([this] {
            model->Diseases[3] = TSyobyoGridRow{QStringLiteral("胃炎"), QStringLiteral("H14.10.02"), QStringLiteral("0"),
                                                QString(), QVariant()};
            model->Diseases.append(TSyobyoGridRow{});
        });
    } else if (change == QStringLiteral("disease renamed")) {
        diseases([this] { model->Diseases[2].Name = QStringLiteral("腰椎症"); });
    } else if (change == QStringLiteral("disease deleted")) {
        diseases([this] { model->Diseases.remove(2); });
    } else if (change == QStringLiteral("diseases reordered")) {
        diseases([this] { std::swap(model->Diseases[0], model->Diseases[2]); });
    } else if (change == QStringLiteral("outcome")) {
        diseases([this] { model->Diseases[0].Tenki = QStringLiteral("1"); });
    } else {
        QFAIL("unknown change");
    }
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("レセプト発行済 || 請求書発行済 || 領収書発行済")).toString(), flags);
    // A change that prints nothing rewrites nothing of the record.
    if (flags == QStringLiteral("111") || change.startsWith(QStringLiteral("disease"))
        || change == QStringLiteral("outcome") || change == QStringLiteral("item replaced")
        || change == QStringLiteral("quantity") || change == QStringLiteral("swap within")
        || change == QStringLiteral("row of no points")
        || change == QStringLiteral("section moved"))
        QCOMPARE(summaryValue(record).toString(), figures);
    QVERIFY2(env->messages.shown.isEmpty(), qPrintable(env->messages.lastText()));
}

void TestSinryoModel::issuedFlagsFollowASecondEdit_data()
{
    // The day saved once without a change of what prints (the flags stay),
    // then edited again: the second save goes from what the first one left
    // (the rows it wrote, the record's figures), not from reading them.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("flags"); // レセプト, 請求書, 領収書
    QTest::addColumn<bool>("costMoves");
    QTest::newRow("another row saved again") << "again" << "111" << false;
    QTest::newRow("the name of the row saved first") << "name" << "011" << false;
    QTest::newRow("the row saved first moved to another section") << "section" << "000" << false;
    QTest::newRow("the count of the row saved first") << "count" << "000" << true;
}

void TestSinryoModel::issuedFlagsFollowASecondEdit()
{
    QFETCH(QString, change);
    QFETCH(QString, flags);
    QFETCH(bool, costMoves);
    QSqlDatabase db = TDM1::DBIryo();
    // Day 8: 外来管理加算 (row 2) and 検査 (row 3) besides the fixture's row.
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
        " (101, 200210, 8, 2, 1280, 5, 52, 0, 1, 1, '外来管理加算', 52, 0),\n"
        " (101, 200210, 8, 3, 6020, 6, 150, 0, 1, 1, '検査', 150, 0);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES\n"
        " (101, 200210, 8, 1280, 52, 1, 0), (101, 200210, 8, 6020, 150, 1, 0);\n")));
    QVERIFY(execScript(TDM1::DBYakuzai(), QStringLiteral(
        "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数) VALUES (7, 6020, '検査Ｂ', NULL, 52, 1, 0);\n")));
    model->SetCalendarDate(QDate(2002, 10, 1));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(QStringLiteral("保険請求点")).toInt(), 3670);
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1, 請求書発行済=1, 領収書発行済=1")));
    model->LoadPatient(101);
    model->SetFocusArea(TSinryoModel::AreaItems);
    model->SetCalendarDate(QDate(2002, 10, 8));
    QCOMPARE(model->Page.Rows[1][ColName], QStringLiteral("外来管理加算"));
    QVERIFY(model->SaveEditedRow(2));
    const QString issued = QStringLiteral("レセプト発行済 || 請求書発行済 || 領収書発行済");
    QCOMPARE(summaryValue(issued).toString(), QStringLiteral("111"));

    TSinryoRow &r = model->Page.Rows[1];
    if (change == QStringLiteral("again")) {
        QVERIFY(model->SaveEditedRow(3));
    } else if (change == QStringLiteral("name")) {
        r[ColName] = QStringLiteral("外来管理加算２");
        QVERIFY(model->SaveEditedRow(2));
    } else if (change == QStringLiteral("section")) {
        r[ColIjiID] = QStringLiteral("7");
        r[ColPCode] = QStringLiteral("6020");
        r[ColName] = QStringLiteral("検査Ｂ");
        QVERIFY(model->SaveEditedRow(2));
    } else if (change == QStringLiteral("count")) {
        r[ColKaisu] = QStringLiteral("4");
        QVERIFY(model->SaveEditedRow(2));
    } else {
        QFAIL("unknown change");
    }
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QCOMPARE(summaryValue(issued).toString(), flags);
    // The points rows follow the rows (the old section's too), the record
    // follows the points rows, and the work copy is the stored rows.
    const QString dayPoints = QStringLiteral("SELECT group_concat(Ｐコード || ':' || 点数) FROM (SELECT Ｐコード, 点数 FROM %1 "
                                             "WHERE 患者ID=101 AND 診療年月=200210 AND ページ日=8 ORDER BY Ｐコード)");
    const QString points = scalar(db, dayPoints.arg(QStringLiteral("T_月次診療点数"))).toString();
    if (change == QStringLiteral("section"))
        QVERIFY2(!points.contains(QStringLiteral("1280:")), qPrintable(points));
    QCOMPARE(scalar(db, dayPoints.arg(QStringLiteral("temp.TEMP_月次診療点数"))).toString(), points);
    const int cost = summaryValue(QStringLiteral("保険請求点")).toInt();
    QCOMPARE(cost != 3670, costMoves);
    QCOMPARE(scalar(db, QStringLiteral("SELECT Sum(点数) * 10 FROM T_月次診療点数 WHERE 患者ID=101 AND 診療年月=200210 AND ページ日>0"))
                 .toInt(),
             cost);
    QVERIFY(model->Store().WorkCopyCurrent(101, 200210));
    QVERIFY2(env->messages.shown.isEmpty(), qPrintable(env->messages.lastText()));
}

void TestSinryoModel::diseaseChangeUnmarksEveryReceiptItChanges_data()
{
    // The patient's diseases: 高血圧症 from August, 感冒 in September
    // only (cured 9/20), 腰痛症 from August with an outcome date in
    // September but no outcome. The main receipt lists 腰痛症 until
    // September, the 2008 receipt (the outcome date counts only with an
    // outcome) in every month:
    //            main            2008
    //   August   高血圧症 腰痛症   高血圧症 腰痛症
    //   Sept.    all three       all three
    //   October  高血圧症         高血圧症 腰痛症
    //   November 高血圧症         高血圧症 腰痛症
    // August to November were issued; December is shown and has no record.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("receipts"); // レセプト発行済 of August, September, October, November after the save
    QTest::newRow("nothing changed") << "none" << "1111";
    QTest::newRow("高血圧症 renamed: every month") << "rename 0" << "0000";
    QTest::newRow("感冒 renamed: September") << "rename 1" << "1011";
    QTest::newRow("感冒's outcome from cured to stopped: September") << "outcome 1" << "1011";
    QTest::newRow("感冒 deleted: September") << "delete 1" << "1011";
    QTest::newRow("高血圧症 and 感冒 swapped: September lists them in another order") << "swap" << "1011";
    // October and November change on the 2008 receipt alone.
    QTest::newRow("腰痛症 renamed: both receipts, then the 2008 one") << "rename 2" << "0000";
    QTest::newRow("腰痛症 cured in September: both, then the 2008 one") << "outcome 2" << "0000";
    QTest::newRow("disease begun in November added") << "add 11" << "1110";
    QTest::newRow("disease added without outcome, its outcome date before its start: 2008 receipt only")
        << "add dated" << "1100";
    QTest::newRow("disease cured before August added") << "add ended" << "1111";
}

// The diseases belong to the patient: a save clears the receipt flag of
// every month whose main or 2008 receipt lists other diseases after it,
// whichever month is shown, and of no other month; the bills' flags stay.
void TestSinryoModel::diseaseChangeUnmarksEveryReceiptItChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, receipts);
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_傷病名 (患者ID, 行, 傷病名, 診療開始日, 転帰, 転帰年月日, 主傷病) VALUES\n"
        " (101, 1, '高血圧症', '2002-08-01', 0, NULL, 1), (101, 2, '感冒', '2002-09-05', 1, '2002-09-20', 0),\n"
        " (101, 3, '腰痛症', '2002-08-10', 0, '2002-09-15', 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険一部負担金額, レセプト発行済, 請求書発行済, 領収書発行済) VALUES\n"
        " (101, 200208, 1, 720, 220, 1, 1, 1), (101, 200209, 1, 720, 220, 1, 1, 1),\n"
        " (101, 200210, 2, 1650, 500, 1, 1, 1), (101, 200211, 1, 720, 220, 1, 1, 1);\n")));
    model->SetCalendarDate(QDate(2002, 12, 5));
    model->LoadPatient(101);
    QCOMPARE(model->Diseases.size(), 4);
    model->SetFocusArea(TSinryoModel::AreaDiseases);
    QVector<TSyobyoGridRow> &d = model->Diseases;
    const auto add = [&d](const TSyobyoGridRow &row) {
        d.last() = row;
        d.append(TSyobyoGridRow{});
    };
    if (change == QStringLiteral("rename 0"))
        d[0].Name = QStringLiteral("本態性高血圧症");
    else if (change == QStringLiteral("rename 1"))
        d[1].Name = QStringLiteral("急性上気道炎");
    else if (change == QStringLiteral("rename 2"))
        d[2].Name = QStringLiteral("腰椎症");
    else if (change == QStringLiteral("outcome 1"))
        d[1].Tenki = QStringLiteral("2");
    else if (change == QStringLiteral("outcome 2"))
        d[2].Tenki = QStringLiteral("1");
    else if (change == QStringLiteral("delete 1"))
        d.remove(1);
    else if (change == QStringLiteral("swap"))
        std::swap(d[0], d[1]);
    else if (change == QStringLiteral("add 11"))
        add({QStringLiteral("胃炎"), QStringLiteral("H14.11.02"), QStringLiteral("0"), QString(), QVariant()});
    else if (change == QStringLiteral("add dated"))
        add({QStringLiteral("胃潰瘍"), QStringLiteral("H14.10.01"), QStringLiteral("0"), QStringLiteral("H14.09.30"), QVariant()});
    else if (change == QStringLiteral("add ended"))
        add({QStringLiteral("咽頭炎"), QStringLiteral("H14.05.01"), QStringLiteral("1"), QStringLiteral("H14.06.10"), QVariant()});
    else
        QCOMPARE(change, QStringLiteral("none"));
    model->SetFocusArea(TSinryoModel::AreaPatient);
    QVERIFY2(env->messages.shown.isEmpty(), qPrintable(env->messages.lastText()));
    const auto flags = [&db](const QString &column) {
        QString out;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT %1 FROM T_月次診療 WHERE 患者ID=101 ORDER BY 診療年月").arg(column));
        if (!q.exec())
            return QStringLiteral("error");
        while (q.next())
            out += q.value(0).toString();
        return out;
    };
    QCOMPARE(flags(QStringLiteral("レセプト発行済")), receipts);
    QCOMPARE(flags(QStringLiteral("請求書発行済 || 領収書発行済")), QStringLiteral("11111111"));
    // Only the flags: no figure of any month was rewritten, and December
    // still has no record.
    QCOMPARE(flags(QStringLiteral("保険請求点 || '/' || 保険一部負担金額 || '/' || ifnull(修正, '') || ' '")),
             QStringLiteral("720/220/ 720/220/ 1650/500/ 720/220/ "));
}
