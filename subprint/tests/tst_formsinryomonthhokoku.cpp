/*
 * Tests the monthly report window. Only the insurer and national category buttons are live, and
 * months are listed newest first. A missing month, an Esc key and a second Execute are each
 * handled. The tests check that a failed query leaves no report, that 25 insurer lines fit one
 * page, that an empty category previews zero pages, and that the missing-insurer warning appears
 * only once the preparing window has gone. Some tests build the window on the stack with
 * delete-on-close off; others open the global instance through Execute, which cleanup deletes.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include "core/DataBase1.h"
#include "core/report/ReportPreview.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/RepPreview.h"
#include "subprint/ui/FormSinryoMonthHokoku.h"
#include "subprint/ui/RepSinryoHokenSya2.h"
#include "subprint/ui/RepSinryoKubunKokuho2.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;

class TestSubMonthHokoku : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonsAndMonths();
    void noMonth();
    void escapeKeepsWindow();
    void executeOnce();
    void failedBuildIsDropped();
    void insurerFitsOnePage();
    void categoryWithoutLinesPreviewsNoPage();
    void warningStandsBeforePreparing();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestSubMonthHokoku::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestSubMonthHokoku::cleanup()
{
    // Only the Execute tests set this global; deleting it also covers a window a test left open.
    delete Sub::frmSinryoMonthHokoku;
    m_env.reset();
}

// Two live buttons; months newest first, drawn without "分".
void TestSubMonthHokoku::buttonsAndMonths()
{
    // Two rows for 200801 still make one entry; months appear zero-padded as 平成20年01月, unlike the
    // receipt window.
    QVERIFY(execScript(TDM1::DBIryo(), u"INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 200712), (2, 200801), (1, 200801);\n"_s));
    Sub::TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.windowTitle(), u"月次報告書"_s);
    // All four of the other report buttons stay disabled.
    for (QPushButton *b : {win.btnSichoSon, win.BitBtn1, win.btnSinryoHousyu, win.BitBtn3})
        QVERIFY(!b->isEnabled());
    QVERIFY(win.BitBtn2->isEnabled());
    QVERIFY(win.BitBtn4->isEnabled());
    QCOMPARE(win.BitBtn2->text(), u"保険者別報告書"_s);
    QCOMPARE(win.BitBtn4->text(), u"診療区分別総括(国保)"_s);
    QCOMPARE(win.cmbYYMM->count(), 2);
    QCOMPARE(win.cmbYYMM->itemText(0), u"平成20年01月"_s);
    QCOMPARE(win.cmbYYMM->itemData(0).toInt(), 200801);
    QCOMPARE(win.cmbYYMM->itemText(1), u"平成19年12月"_s);
    QCOMPARE(win.cmbYYMM->currentIndex(), 0);
}

void TestSubMonthHokoku::noMonth()
{
    Sub::TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    // With no T_月次診療 rows there is no month, so each live button shows the same error and creates
    // no TListReport child.
    for (QPushButton *b : {win.BitBtn2, win.BitBtn4}) {
        m_env->messages.clear();
        b->click();
        QCOMPARE(m_env->messages.shown.size(), 1);
        QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
        QCOMPARE(m_env->messages.lastText(), u"請求年月が正常に取得できませんでした。"_s);
        QVERIFY(win.findChildren<TListReport *>().isEmpty());
    }
}

// The "(ESC)" label notwithstanding, Esc does not close the window.
void TestSubMonthHokoku::escapeKeepsWindow()
{
    // Execute with no owner creates and shows the global window.
    Sub::TfrmSinryoMonthHokoku::Execute(nullptr);
    QPointer<Sub::TfrmSinryoMonthHokoku> win = Sub::frmSinryoMonthHokoku;
    QVERIFY(win && win->isVisible());
    QTest::keyClick(win.data(), Qt::Key_Escape);
    QVERIFY(win && win->isVisible());
    // Closing deletes the window later, so the test polls the QPointer, and the global pointer
    // must be reset too.
    win->btnClose->click();
    QTRY_VERIFY(!win);
    QVERIFY(!Sub::frmSinryoMonthHokoku);
}

void TestSubMonthHokoku::executeOnce()
{
    QWidget owner;
    Sub::TfrmSinryoMonthHokoku::Execute(&owner);
    Sub::TfrmSinryoMonthHokoku *first = Sub::frmSinryoMonthHokoku;
    QVERIFY(first && first->isWindow());
    // A second Execute reuses the open window, and exactly one such top-level window exists.
    Sub::TfrmSinryoMonthHokoku::Execute(&owner);
    QCOMPARE(Sub::frmSinryoMonthHokoku, first);
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        open += qobject_cast<Sub::TfrmSinryoMonthHokoku *>(w) != nullptr;
    QCOMPARE(open, 1);
}

// A query that fails shows its error; no report is left to print.
void TestSubMonthHokoku::failedBuildIsDropped()
{
    // Dropping both tables makes each report's query fail, and the error text must name the table
    // that report reads.
    QVERIFY(execScript(TDM1::DBIryo(), u"INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202404);\n"
                                       u"DROP TABLE T_診療区分;\nDROP TABLE T_法別番号;\n"_s));
    Sub::TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    const QList<QPair<QPushButton *, QString>> cases = {{win.BitBtn2, u"T_法別番号"_s}, {win.BitBtn4, u"T_診療区分"_s}};
    for (const auto &[button, table] : cases) {
        m_env->messages.clear();
        button->click();
        QCOMPARE(m_env->messages.shown.size(), 1);
        QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
        QVERIFY2(m_env->messages.lastText().contains(table), qPrintable(m_env->messages.lastText()));
        QVERIFY(win.findChildren<TListReport *>().isEmpty());
        QVERIFY(!rptPreview || !rptPreview->isVisible());
    }
}

// Blocks of 20 rows still make one page.
void TestSubMonthHokoku::insurerFitsOnePage()
{
    QString sql;
    for (int i = 1; i <= 25; ++i) {
        // Odd IDs get receipt type 0 and even IDs type 2, each with its own law number and 1000 in
        // claims.
        sql += u"INSERT INTO T_患者 (患者ID, 氏名, レセプト様式, 保険者外来負担割合, 公費①法別番号) VALUES (%1, 'p', %2, 3, %3);\n"_s
                   .arg(i).arg(i % 2 ? 0 : 2).arg(i);
        sql += u"INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (%1, 202404, 1, 1000);\n"_s.arg(i);
    }
    QVERIFY(execScript(TDM1::DBIryo(), sql));
    auto *report = new Sub::TrptSinryoHokenSya2;
    QVERIFY(report->BuildMonth(202404));
    const PrintedReport printed = printListReportToPdf(*report);
    QVERIFY(printed.ok);
    QCOMPARE(printed.pageCount, 1);
    QVERIFY(printed.text().contains(u"ショートステイ分"_s));
    report->Close();
}

// A month without national patients and without late-stage elderly
// insurers shows an empty preview, no message.
void TestSubMonthHokoku::categoryWithoutLinesPreviewsNoPage()
{
    QVERIFY(execScript(TDM1::DBIryo(), u"INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式) VALUES (1, 'a', '06130001', 0);\n"
                                       u"INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 4430);\n"_s));
    Sub::TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    bool previewed = false;
    int pages = -1;
    QTimer watch;
    watch.setInterval(0);
    // The click does not return while the preview is open, so a zero-interval timer records the
    // page count and presses close from within that wait.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (rptPreview && rptPreview->isVisible()) {
            previewed = true;
            pages = rptPreview->Preview ? rptPreview->Preview->pageCount() : -1;
            rptPreview->btnClose->click();
        }
    });
    watch.start();
    win.BitBtn4->click();
    watch.stop();
    QVERIFY(previewed);
    // The preview opens with zero pages and no message is shown.
    QCOMPARE(pages, 0);
    QCOMPARE(m_env->messages.shown.size(), 0);
}

// The warning naming patients that no line counts shows once the
// preparing window has gone, never behind it.
void TestSubMonthHokoku::warningStandsBeforePreparing()
{
    QVERIFY(execScript(TDM1::DBIryo(), u"INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市');\n"
                                       u"INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科');\n"
                                       u"INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 診療区分) VALUES "
                                       u"(1, 'a', '138057', 2, 3, 1), (2, 'b', NULL, 2, 3, 1);\n"
                                       u"INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (1, 202404, 4430), (2, 202404, 2170);\n"_s));
    // Records, at each message shown, whether the preparing window is still visible.
    struct Watching : public FakeMessages {
        QList<bool> preparingShown;
        void show(Messages::Icon icon, const QString &text, const QString &caption) override
        {
            preparingShown << (frmPreviewing && frmPreviewing->isVisible());
            FakeMessages::show(icon, text, caption);
        }
    } watching;
    // The previous backend is kept so it can be put back after the click.
    Messages::Backend *before = Messages::setBackend(&watching);
    Sub::TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [] {
        if (rptPreview && rptPreview->isVisible())
            rptPreview->btnClose->click();
    });
    watch.start();
    win.BitBtn4->click();
    watch.stop();
    Messages::setBackend(before);
    QCOMPARE(watching.shown.size(), 1);
    QVERIFY(watching.lastText().contains(u"保険者番号がない患者：1件"_s));
    // One message in all, shown while the preparing window was not visible.
    QCOMPARE(watching.preparingShown, QList<bool>{false});
}

QTEST_MAIN(TestSubMonthHokoku)
#include "tst_formsinryomonthhokoku.moc"
