/*
 * Tests the window that lists a month's bills and the A4 and B5 monthly bill reports, covering
 * what a form case cannot express: the grid contents per month and receipt type, the opening
 * choices and the stored date option, and how printing records bills as issued. init opens fresh
 * databases for each slot, and cleanup deletes the reports held by rptMonthSeikyuA4 and
 * rptMonthSeikyuB5. fill seeds six patients with April bills and one March bill. entrySavesADay
 * changes a patient's month between building a report and printing it.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/ui/FormCase.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include "core/DataBase1.h"
#include "core/UnitShare.h"
#include "daily/SinryoSections.h"
#include "daily/SinryoStore.h"
#include "prints/ui/FormSinryoSeikyuPrint.h"
#include "prints/ui/RepMonthSeikyu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

// The selection window of the bills and the issued marks of the form
// reports: what a form case cannot express.
class TestSinryoSeikyuPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyDatabaseAsksForAMonth();
    void gridListsPatientsToClaim();
    void openingChoicesAndDateOption();
    void previewMarksNothingPrintMarksItsPages();
    void failedMarkIsShownAndMarksNobody();
    void monthChangedDuringTheRunStaysUnissued();
    void gridShowsMarksAfterPrinting();

private:
    void fill();
    std::unique_ptr<TestEnv> m_env;
};

void TestSinryoSeikyuPrint::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestSinryoSeikyuPrint::cleanup()
{
    // Reports built in a slot are reached through these two pointers and must be gone before the
    // next slot's databases open.
    delete rptMonthSeikyuA4;
    delete rptMonthSeikyuB5;
    m_env.reset();
}

void TestSinryoSeikyuPrint::fill()
{
    // Patient 1's April bill is already marked 請求書発行済, and patient 6 alone has receipt type 2. The
    // March bill of patient 1 deducts 300, the whole 300 share.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式) VALUES "
        "(1, '青木', 'ｱｵｷ', 1, '06123456', '記号1', 0), (2, '伊藤', 'ｲﾄｳ', 2, '39123456', '記号2', 0), "
        "(3, '上田', 'ｳｴﾀﾞ', 1, '', '', 0), (4, '江口', 'ｴｸﾞﾁ', 2, '', '', 0), (5, '小川', 'ｵｶﾞﾜ', 1, '', '', 0), "
        "(6, '加藤', 'ｶﾄｳ', 2, '', '', 2);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額, 請求書発行済) VALUES "
        "(1, 202404, 1000, 0, 300, NULL, 1), (2, 202404, 2000, 0, 600, 0, 0), (3, 202404, 3000, 0, 900, 0, 0), "
        "(4, 202404, 4000, 0, 1200, 0, 0), (5, 202404, 5000, 0, 1500, 0, 0), (6, 202404, 1000, 0, 300, 0, 0), "
        "(1, 202403, 1000, 0, 300, 300, 0);\n")));
}

void TestSinryoSeikyuPrint::emptyDatabaseAsksForAMonth()
{
    TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.cmbYYMM->count(), 0);
    QCOMPARE(win.GridList->rowCount(), 1);
    // Eleven receipt types run from 0 to 10:その他, even when there are no months.
    QCOMPARE(win.cmbReceptType->count(), 11);
    QCOMPARE(win.cmbReceptType->itemText(10), QStringLiteral("10:その他"));
    win.btnPrint->click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("処理年月を指定してください。"));
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Warning);
    // A missing month stops the print before any report is built.
    QVERIFY(!rptMonthSeikyuA4 && !rptMonthSeikyuB5);
}

void TestSinryoSeikyuPrint::gridListsPatientsToClaim()
{
    fill();
    TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    // The newest month, 202404, comes first and is selected on opening.
    QCOMPARE(win.cmbYYMM->currentData().toInt(), 202404);
    QCOMPARE(win.cmbYYMM->currentText(), QStringLiteral("令和06年04月分"));
    QCOMPARE(win.GridList->rowCount(), 5);
    auto row = [&win](int r) {
        QStringList out;
        for (int c = 0; c < TfrmSinryoSeikyuPrint::ColIssued; ++c)
            out << win.GridList->item(r, c)->text();
        // The issued column is compared by its UserRole data, the bill's flag, and not by its
        // displayed text.
        out << win.GridList->item(r, TfrmSinryoSeikyuPrint::ColIssued)->data(Qt::UserRole).toString();
        return out;
    };
    // Issued and not issued alike; the column shows the bill's flag.
    QCOMPARE(row(0), QStringList({"1", "青木", "男", "06123456", "記号1", "1"}));
    QCOMPARE(row(1), QStringList({"2", "伊藤", "女", "39123456", "記号2", "0"}));

    // Another type; a month whose only patient has nothing to claim keeps one blank row.
    win.cmbReceptType->setCurrentIndex(2);
    emit win.cmbReceptType->activated(2);
    QCOMPARE(win.GridList->rowCount(), 1);
    QCOMPARE(win.GridList->item(0, TfrmSinryoSeikyuPrint::ColName)->text(), QStringLiteral("加藤"));
    win.cmbReceptType->setCurrentIndex(0);
    win.cmbYYMM->setCurrentIndex(1);
    emit win.cmbYYMM->activated(1);
    QCOMPARE(win.GridList->rowCount(), 1);
    QVERIFY(!win.GridList->item(0, TfrmSinryoSeikyuPrint::ColName));
}

void TestSinryoSeikyuPrint::openingChoicesAndDateOption()
{
    fill();
    {
        TfrmSinryoSeikyuPrint win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(win.RadioButtonNew->isChecked() && win.RadioButtonB5->isChecked());
        // New bills only gives mode 1; All gives mode 2, as checked below.
        QCOMPARE(win.GetPrintMode(), 1);
        QVERIFY(win.ckDatePrint->isChecked());
        win.ckDatePrint->click();
        // Stored at once, inverted: 1 prints without the date line.
        QCOMPARE(RegReadInteger(QStringLiteral("SinryoSeikyuPrintDateView"), -1), 1);
        win.RadioButtonA4->click();
        win.RadioButtonAll->click();
        QCOMPARE(win.GetPrintMode(), 2);
        win.close();
    }
    // Paper and mode start anew; the date option is remembered.
    TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(win.RadioButtonNew->isChecked() && win.RadioButtonB5->isChecked());
    QVERIFY(!win.ckDatePrint->isChecked());
    // Esc closes the window, which stores the option once more.
    win.show();
    win.ckDatePrint->setChecked(true);
    QTest::keyClick(&win, Qt::Key_Escape);
    QVERIFY(!win.isVisible());
    // Rechecking the option stores 0, meaning the date line prints.
    QCOMPARE(RegReadInteger(QStringLiteral("SinryoSeikyuPrintDateView"), -1), 0);
}

void TestSinryoSeikyuPrint::previewMarksNothingPrintMarksItsPages()
{
    fill();
    const QSqlDatabase db = TDM1::DBIryo();
    const QString marked = QStringLiteral(
        "SELECT group_concat(患者ID) FROM (SELECT 患者ID FROM T_月次診療 WHERE 診療年月 = 202404 "
        "AND 請求書発行済 = 1 AND 領収書発行済 = 1 ORDER BY 患者ID)");
    auto *rep = new TrptMonthSeikyuA4;
    // The guard shows whether BuildMonth deleted the report it was called on.
    const QPointer<TrptMonthSeikyuA4> guard(rep);
    QVERIFY(rep->BuildMonth(202404, 2, 0));
    QVERIFY(guard);
    QCOMPARE(rep->LRPreviewControl1.pageCount(), 3);
    // Building and previewing sets no mark; a patient counts as marked only when both 請求書発行済 and
    // 領収書発行済 are 1.
    QCOMPARE(scalar(db, marked).toString(), QString());

    // Sheets 2 and 3: patients 3, 4 and 5.
    const PrintedReport out = printListReportToPdf(*rep, 2, 3);
    QVERIFY(out.ok);
    QCOMPARE(out.pageCount, 2);
    QCOMPARE(scalar(db, marked).toString(), QStringLiteral("3,4,5"));
    // A second run of all pages marks the rest.
    QVERIFY(printListReportToPdf(*rep).ok);
    // Patient 1 had only 請求書発行済 before, so it appears only after this run.
    QCOMPARE(scalar(db, marked).toString(), QStringLiteral("1,2,3,4,5"));
}

// Treatment entry saves a day of the patient's month: one 再診料 row, with
// the month's figures that follow from the rows.
static bool entrySavesADay(int patient, int month, int day)
{
    // Each step must succeed before the next: the work tables, then the month copied into them,
    // then the page saved back. The first failure returns false.
    TSinryoStore store(TDM1::DBIryo(), TDM1::DBYakuzai());
    if (!store.PrepareWorkTables() || !store.CopyMonthToWork(patient, month))
        return false;
    TMonthFigureRules figures;
    figures.Sections = &DefaultSinryoSections();
    // A share of 3 matches the 保険者外来負担割合 set for patient 3 before the call.
    figures.OutpatientShare = 3;
    figures.Seikyu.PatientID = patient;
    figures.Seikyu.YearMonth = month;
    store.SetMonthFigureRules(figures);
    TSinryoPage page;
    page.Rows = store.LoadPage(patient, month, day);
    TSinryoRow r;
    r[ColName] = QStringLiteral("再診料");
    r[ColPCode] = QStringLiteral("1210");
    r[ColKeisan] = QStringLiteral("1");
    r[ColTensuYakka] = QStringLiteral("73");
    r[ColKaisu] = QStringLiteral("1");
    r[ColTensu] = QStringLiteral("0");
    r[ColSetKensa] = QStringLiteral("0");
    r[ColNissu] = QStringLiteral("1");
    r[ColIjiID] = QStringLiteral("1");
    // The new row goes ahead of any rows the day already had, and RecalcPage runs before saving so
    // the month's figures follow from it.
    page.Rows.insert(0, r);
    page.RecalcPage(DefaultSinryoSections());
    return store.SavePage(patient, month, day, page, DefaultSinryoSections());
}

void TestSinryoSeikyuPrint::monthChangedDuringTheRunStaysUnissued()
{
    fill();
    const QSqlDatabase db = TDM1::DBIryo();
    const QString marked = QStringLiteral(
        "SELECT group_concat(患者ID) FROM (SELECT 患者ID FROM T_月次診療 WHERE 診療年月 = 202404 "
        "AND 請求書発行済 = 1 AND 領収書発行済 = 1 ORDER BY 患者ID)");
    auto *rep = new TrptMonthSeikyuB5;
    // The report reads the bills here, before patient 3's month changes.
    QVERIFY(rep->BuildMonth(202404, 2, 0));
    // Between the read of the bills and the marks, treatment entry saves
    // a day of 上田 (a 30 % share) and its figures.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 保険者外来負担割合 = 3 WHERE 患者ID = 3")));
    QVERIFY(entrySavesADay(3, 202404, 12));
    QVERIFY(printListReportToPdf(*rep).ok);
    // Patient 3 changed after the read, so he alone stays unmarked, and the warning names him.
    QCOMPARE(scalar(db, marked).toString(), QStringLiteral("1,2,4,5"));
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("印刷中に変更された患者は発行済みにしませんでした：\n3　上田"));
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Warning);
    // Printed again from the month as it is now, he is marked too.
    delete rptMonthSeikyuB5;
    rep = new TrptMonthSeikyuB5;
    // Mode 1 prints only bills not yet issued, which rereads patient 3's changed month.
    QVERIFY(rep->BuildMonth(202404, 1, 0));
    QVERIFY(printListReportToPdf(*rep).ok);
    QCOMPARE(scalar(db, marked).toString(), QStringLiteral("1,2,3,4,5"));
}

void TestSinryoSeikyuPrint::failedMarkIsShownAndMarksNobody()
{
    fill();
    const QSqlDatabase db = TDM1::DBIryo();
    // The trigger refuses any update of patient 5's bill.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON T_月次診療 WHEN NEW.患者ID = 5 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    auto *rep = new TrptMonthSeikyuB5;
    QVERIFY(rep->BuildMonth(202404, 2, 0));
    QVERIFY(printListReportToPdf(*rep).ok);
    QVERIFY(m_env->messages.lastText().contains(QStringLiteral("発行済を記録できませんでした")));
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Error);
    // Because one patient's mark failed, no one is marked, including the patients whose updates
    // the trigger allowed.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 領収書発行済 = 1")).toInt(), 0);
}

void TestSinryoSeikyuPrint::gridShowsMarksAfterPrinting()
{
    fill();
    TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    win.RadioButtonA4->click();
    // Printing through the A4 report with the default choice marks all five rows.
    FormCase::PrintListReport(FormCase::PrintChoice{}, [&win] { win.btnPrint->click(); });
    QCOMPARE(win.GridList->rowCount(), 5);
    for (int r = 0; r < 5; ++r)
        QCOMPARE(win.GridList->item(r, TfrmSinryoSeikyuPrint::ColIssued)->data(Qt::UserRole).toString(), QStringLiteral("1"));
    // Nothing new is left: new only finds no form.
    m_env->messages.clear();
    FormCase::PrintListReport(FormCase::PrintChoice{}, [&win] { win.btnPrint->click(); });
    // With every bill issued, the new-only mode finds no form to print.
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("印刷するデータは見つかりませんでした．"));
}

QTEST_MAIN(TestSinryoSeikyuPrint)
#include "tst_sinryoseikyuprint.moc"
