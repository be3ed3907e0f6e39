/*
 * Tests the print program's bill window and copayment-list window, each against a fresh test
 * environment. init opens the test databases, and fill adds four patients with month rows for
 * 202404 and 200603. Each test builds a window on the stack, clicks its buttons and checks grid
 * rows, stored settings, shown messages, written PDFs and database rows. cleanup deletes the
 * report globals a print may have created, flushes deferred deletes and only then drops the
 * environment, so no report object outlives the databases it read.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/ui/FormCase.h"

#include "core/DataBase1.h"
#include "core/UnitShare.h"
#include "core/ui/RepPreview.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/RepMonthSeikyu.h"
#include "subprint/ui/FormSinryoFutankinList.h"
#include "subprint/ui/FormSinryoSeikyuPrint.h"
#include "subprint/ui/RepMonthSeikyuA4_H1804.h"
#include "subprint/ui/RepSinryoFutankinList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

// The print program's bill window and copayment list: their settings, the
// list of patient months, the refusals and the page preview of the list,
// which a form case cannot express.
class TestSubBillWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void billWindowKeepsPaperAndDate();
    void billWindowListsEveryPatientMonth();
    void billWindowRefusals();
    void olderMonthsMarkNothing();
    void copayListOnlyReads();
    void copayListPreviewsPageByPage();

private:
    void fill();
    // Owns the databases, the message log and the PDF folder for one test; made in init and reset
    // in cleanup.
    std::unique_ptr<TestEnv> m_env;
};

void TestSubBillWindows::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestSubBillWindows::cleanup()
{
    // A test may leave any of these report globals unset; delete on a null pointer does nothing,
    // so cleanup needs no checks.
    delete rptMonthSeikyuA4_H1804;
    delete rptMonthSeikyuA4;
    delete rptMonthSeikyuB5;
    delete Sub::rptSinryoFutankinList;
    // Objects queued with deleteLater are destroyed here, before the environment and its databases
    // go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

void TestSubBillWindows::fill()
{
    // Patient 1 in 202404 has copay 300 fully deducted and is already billed, 2 is a zero bill, 3
    // has copay 900 with a NULL deduction, and 4 uses a different receipt style. The bill window
    // lists 1, 2 and 3, and the copay list lists 1, 3 and 4. Two more rows in 200603 serve the
    // older-month test, for six rows in all.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式) VALUES "
        "(1, '青木', 'ｱｵｷ', 1, '06123456', '記号1', 0), (2, '伊藤', 'ｲﾄｳ', 2, '39123456', '記号2', 0), "
        "(3, '上田', 'ｳｴﾀﾞ', 1, '', '', 0), (4, '加藤', 'ｶﾄｳ', 2, '', '', 2);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額, 請求書発行済) VALUES "
        "(1, 202404, 1000, 0, 300, 300, 1), (2, 202404, 0, 0, 0, 0, 0), (3, 202404, 3000, NULL, 900, NULL, 0), "
        "(4, 202404, 1000, 0, 300, 0, 0), (1, 200603, 1000, 0, 300, 0, 0), (2, 200603, 0, 0, 0, 0, 0);\n")));
}

void TestSubBillWindows::billWindowKeepsPaperAndDate()
{
    {
        // Nothing kept: B5 without the date; no new/reissue choice here.
        Sub::TfrmSinryoSeikyuPrint win;
        // The window lives on the stack, so close() must not also delete it; every window below
        // turns this off for the same reason.
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(win.RadioButtonB5->isChecked());
        QVERIFY(!win.ckDatePrint->isChecked());
        QVERIFY(win.RadioButtonNew->parentWidget()->isHidden());
        // A click is kept only when the window closes.
        win.ckDatePrint->click();
        // -1 is the read default, so getting -1 back means the key was never written.
        QCOMPARE(RegReadInteger(QStringLiteral("SeikyuDatePrint"), -1), -1);
        win.RadioButtonA4->click();
        win.close();
    }
    // After close, A4 was stored as 1 and the date box as 1; the next block shows B5 stored as 2
    // and an unticked box as 0.
    QCOMPARE(RegReadInteger(QStringLiteral("SeikyuPaperSize"), -1), 1);
    QCOMPARE(RegReadInteger(QStringLiteral("SeikyuDatePrint"), -1), 1);
    // The main program's date setting is not this window's.
    QCOMPARE(RegReadInteger(QStringLiteral("SinryoSeikyuPrintDateView"), -1), -1);
    {
        Sub::TfrmSinryoSeikyuPrint win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(win.RadioButtonA4->isChecked());
        QVERIFY(win.ckDatePrint->isChecked());
        win.RadioButtonB5->click();
        win.ckDatePrint->click();
        win.close();
    }
    QCOMPARE(RegReadInteger(QStringLiteral("SeikyuPaperSize"), -1), 2);
    QCOMPARE(RegReadInteger(QStringLiteral("SeikyuDatePrint"), -1), 0);
    // Another stored value counts as no date.
    RegWriteInteger(QStringLiteral("SeikyuDatePrint"), 2);
    Sub::TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(win.RadioButtonB5->isChecked());
    QVERIFY(!win.ckDatePrint->isChecked());
}

void TestSubBillWindows::billWindowListsEveryPatientMonth()
{
    fill();
    Sub::TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    // The combo starts on 202404, the later of the two months fill adds.
    QCOMPARE(win.cmbYYMM->currentData().toInt(), 202404);
    // Nothing to claim (1: all deducted, 2: a zero bill) is listed too.
    QCOMPARE(win.GridList->rowCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << win.GridList->item(r, TfrmSinryoSeikyuPrint::ColName)->text();
    QCOMPARE(names, QStringList({"青木", "伊藤", "上田"}));
    // The issued column keeps the raw flag in UserRole; patient 1's row has the flag 1, which
    // reads back as "1".
    QCOMPARE(win.GridList->item(0, TfrmSinryoSeikyuPrint::ColIssued)->data(Qt::UserRole).toString(), QStringLiteral("1"));
}

void TestSubBillWindows::billWindowRefusals()
{
    {
        // No month at all.
        Sub::TfrmSinryoSeikyuPrint win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        // With no rows the month combo is empty, so Print stops with an error message before
        // building any report.
        win.btnPrint->click();
        QCOMPARE(m_env->messages.lastText(), QStringLiteral("処理年月は正しくありません。"));
        QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Error);
    }
    fill();
    Sub::TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    // B5 for a 2024 month is refused with an information message, and none of the three bill
    // report globals is created.
    win.RadioButtonB5->click();
    win.btnPrint->click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("平成18年4月以降の帳票はＡ４対応となります。"));
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Information);
    QVERIFY(!rptMonthSeikyuA4_H1804 && !rptMonthSeikyuB5 && !rptMonthSeikyuA4);
}

void TestSubBillWindows::olderMonthsMarkNothing()
{
    fill();
    const QSqlDatabase db = TDM1::DBIryo();
    // Joins both issued flags of every month row in rowid order, so a change to any flag on any
    // row changes this string.
    const QString flags = QStringLiteral("SELECT group_concat(f) FROM (SELECT COALESCE(請求書発行済, 0) || '/' || "
                                         "COALESCE(領収書発行済, 0) AS f FROM T_月次診療 ORDER BY rowid)");
    const QString before = scalar(db, flags).toString();
    Sub::TfrmSinryoSeikyuPrint win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    win.RadioButtonA4->click();
    // The 200603 month with A4 paper, which the refusal above does not block.
    win.cmbYYMM->setCurrentIndex(win.cmbYYMM->findData(200603));
    // The main program's A4 form, both patient months (one a zero bill) on one sheet.
    FormCase::PrintListReport(FormCase::PrintChoice{}, [&win] { win.btnPrint->click(); });
    QCOMPARE(m_env->messages.shown.size(), 0);
    const QStringList pdfs = QDir(m_env->pdfDir()).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(pdfs.size(), 1);
    const QStringList pages = pdfPages(m_env->pdfDir() + pdfs.first());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().contains(QStringLiteral("青木")));
    QVERIFY(pages.first().contains(QStringLiteral("伊藤")));
    // Printing the older month leaves every issued flag as it was.
    QCOMPARE(scalar(db, flags).toString(), before);
}

void TestSubBillWindows::copayListOnlyReads()
{
    fill();
    {
        Sub::TfrmSinryoFutankinList win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        // View 1 when none is kept; no editing, no recalculation: the two
        // buttons stand, disabled, beside "(ESC)" and the close button.
        QVERIFY(win.rbIryoHi->isChecked());
        QVERIFY(!win.btnEdit->isHidden() && !win.btnKoujyoCal->isHidden());
        QVERIFY(!win.btnEdit->isEnabled() && !win.btnKoujyoCal->isEnabled());
        QCOMPARE(win.btnKoujyoCal->text(), QStringLiteral("控除額再計算"));
        QCOMPARE(win.btnEdit->text(), QStringLiteral("修正開始"));
        QCOMPARE(win.lblEsc->text(), QStringLiteral("(ESC)"));
        QVERIFY(!win.lblEsc->isHidden());
        // click() does nothing on a disabled button, so these two clicks cannot open a question.
        win.btnEdit->click();
        win.btnKoujyoCal->click();
        QVERIFY(m_env->messages.questions.isEmpty());
        // The handler is called directly to show that it also refuses: EditMode stays 0 and the
        // grid stays read-only.
        win.btnEditClick();
        QCOMPARE(int(win.EditMode), 0);
        QCOMPARE(win.GridList->editTriggers(), QAbstractItemView::NoEditTriggers);
        // 1, 3 and 4 have a medical cost; the zero bill of 2 is left out.
        QCOMPARE(win.GridList->rowCount(), 3);
        // The deduction and the claim are grey on every row.
        for (int row = 0; row < 3; ++row)
            for (int col : {TfrmSinryoFutankinList::ColKojo, TfrmSinryoFutankinList::ColSeikyu})
                QCOMPARE(win.GridList->item(row, col)->background().color(), QColor(0xF2, 0xF2, 0xF2));
        // Switching the view refilters the grid at once, but the choice is written only when the
        // window closes, as 3.
        win.rbHutanZero->click();
        QCOMPARE(RegReadInteger(QStringLiteral("FutanListMode"), -1), -1);
        // 1's copay is all deducted: only 3 and 4 have a claim above 0.
        QCOMPARE(win.GridList->rowCount(), 2);
        QCOMPARE(win.GridList->item(0, TfrmSinryoFutankinList::ColName)->text(), QStringLiteral("上田"));
        QCOMPARE(win.GridList->item(1, TfrmSinryoFutankinList::ColName)->text(), QStringLiteral("加藤"));
        win.close();
    }
    QCOMPARE(RegReadInteger(QStringLiteral("FutanListMode"), -1), 3);
    Sub::TfrmSinryoFutankinList win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(win.rbHutanZero->isChecked());
    // The month's rows were not touched.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 6);
}

void TestSubBillWindows::copayListPreviewsPageByPage()
{
    {
        Sub::TfrmSinryoFutankinList win;
        win.setAttribute(Qt::WA_DeleteOnClose, false);
        // Entering the list without a month asks nothing here.
        win.show();
        QApplication::setActiveWindow(&win);
        win.btnClose->setFocus();
        win.GridList->setFocus();
        QTRY_VERIFY(win.GridList->hasFocus());
        QVERIFY(m_env->messages.shown.isEmpty());
        win.btnPrint->click();
        QCOMPARE(m_env->messages.lastText(), QStringLiteral("請求年月が不正です。"));
        QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Error);
        QVERIFY(!Sub::rptSinryoFutankinList);
    }
    // 36 patients, each with one 202404 row of copay 300, which is enough rows for the list to run
    // to two pages.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 36) "
        "SELECT i, '患者' || i, 'ｶﾝｼﾞｬ' || printf('%02d', i), 1, 0 FROM n;\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 36) "
        "SELECT i, 202404, 1000, 0, 300, 0 FROM n;\n")));
    Sub::TfrmSinryoFutankinList win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    win.btnPrint->click();
    // A QPointer turns null when the report is deleted, which the end of the test relies on.
    QPointer<Sub::TrptSinryoFutankinList> rep = Sub::rptSinryoFutankinList;
    QVERIFY(rep);
    QVERIFY(rptPreviewSinryo);
    // The page preview is driven by the list report as its owner, not by the main program's
    // preview.
    QCOMPARE(rptPreviewSinryo->Owner(), static_cast<TPreviewSinryoOwner *>(rep.data()));
    QCOMPARE(rep->PageCount(), 2);
    QCOMPARE(rep->CurrentPage(), 1);
    // On page 1 Prior is disabled; after Next, page 2 is the last one, so Next is disabled and the
    // total line appears there.
    QVERIFY(!rptPreviewSinryo->btnPrior->isEnabled());
    rptPreviewSinryo->btnNext->click();
    QCOMPARE(rep->CurrentPage(), 2);
    QVERIFY(!rptPreviewSinryo->btnNext->isEnabled());
    QVERIFY(rep->ShownPage()->texts().contains(QStringLiteral("合　　計")));
    // The list preview of the main program is not shown.
    QVERIFY(!rptPreview || !rptPreview->isVisible());
    // Closing the preview frees the list.
    rptPreviewSinryo->btnClose->click();
    // Closing the preview queues the report for deferred deletion; the flush destroys it, which
    // nulls both the QPointer and the global.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rep);
    QVERIFY(!Sub::rptSinryoFutankinList);
}

// QTEST_MAIN supplies main, runs init before and cleanup after each private slot, and ends with
// the moc include that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestSubBillWindows)
#include "tst_subbillwindows.moc"
