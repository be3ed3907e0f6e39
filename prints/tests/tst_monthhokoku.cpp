#include "testsupport/InkClearance.h"
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/ui/ButtonKeys.h"
#include "core/ui/Common.h"
#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/RepPreview.h"
#include "prints/ui/HokenSyuruiReport.h"
#include "prints/ui/MonthHokoku.h"
#include "prints/ui/MonthLineReport.h"
#include "prints/ui/SichosonReport.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;

class TestMonthHokoku : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noMonth();
    void monthsNewestFirst();
    void versionByMonth_data();
    void versionByMonth();
    void failedBuildIsDropped();
    void mainWindowOffWhileReportIsOpen();
    void keyboardBackOnTheReportButton_data();
    void keyboardBackOnTheReportButton();
    void amountsKeepClearOfTheRightRule();
    void kindSummaryTotalsLevelWithTheirLabels();

private:
    std::unique_ptr<TestEnv> m_env;
};

namespace {

// A national and a social insurance patient of April 2024.
bool twoPatientsOfApril()
{
    return execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 本人家族区分) VALUES "
        "(1, '青木', '01138057', 2, 3, 1), (2, '井上', '06131234', 0, 3, 1);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額) VALUES "
        "(1, 202404, 2, 12340, 0, 3700), (2, 202404, 1, 5430, 0, 1630);\n"));
}

} // namespace

void TestMonthHokoku::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestMonthHokoku::cleanup() { m_env.reset(); }

void TestMonthHokoku::noMonth()
{
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.cmbYYMM->count(), 0);
    for (QPushButton *b : {win.btnSichoSon, win.BitBtn4}) {
        m_env->messages.clear();
        b->click();
        QCOMPARE(m_env->messages.lastText(), QStringLiteral("処理年月を指定してください。"));
        QVERIFY(win.findChildren<TrptMonthLines *>().isEmpty());
    }
}

void TestMonthHokoku::monthsNewestFirst()
{
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 200209), (2, 201905), (1, 200210), (3, 201905);\n")));
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.cmbYYMM->count(), 3);
    QCOMPARE(win.cmbYYMM->itemText(0), QStringLiteral("令和01年05月分"));
    QCOMPARE(win.cmbYYMM->itemData(0).toInt(), 201905);
    QCOMPARE(win.cmbYYMM->itemText(2), QStringLiteral("平成14年09月分"));
    QCOMPARE(win.cmbYYMM->currentIndex(), 0);
}

void TestMonthHokoku::versionByMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("version2");
    QTest::newRow("200209") << 200209 << false;
    QTest::newRow("200210") << 200210 << true;
    QTest::newRow("202404") << 202404 << true;
    QTest::newRow("199904") << 199904 << false;
}

void TestMonthHokoku::versionByMonth()
{
    QFETCH(int, month);
    QFETCH(bool, version2);
    QCOMPARE(TfrmSinryoMonthHokoku::IsVersion2(month), version2);
}

void TestMonthHokoku::failedBuildIsDropped()
{
    // A query that fails shows its error; no report is left to print.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202404);\n"
        "DROP TABLE T_保険者マスター;\n")));
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    for (QPushButton *b : {win.btnSichoSon, win.BitBtn4}) {
        m_env->messages.clear();
        b->click();
        QCOMPARE(m_env->messages.shown.size(), 1);
        QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
        QVERIFY(m_env->messages.lastText().contains(QStringLiteral("T_保険者マスター")));
        QVERIFY(win.findChildren<TrptMonthLines *>().isEmpty());
        QVERIFY(!rptPreview || !rptPreview->isVisible());
    }
}

void TestMonthHokoku::mainWindowOffWhileReportIsOpen()
{
    // While a report builds and while its preview is open the main window
    // takes no input, so no second report can start; it comes back when the
    // preview closes. The preparing window, modal, shows only for the
    // reports that show their progress.
    QVERIFY(twoPatientsOfApril());
    TfrmMenu menu;
    QCOMPARE(frmMenu, &menu);
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    struct Case {
        QPushButton *button;
        bool progress;
    };
    const QList<Case> cases = {{win.btnSichoSon, true},  {win.BitBtn2, true},  {win.BitBtn3, true},
                               {win.BitBtn1, false},     {win.btnSinryoHousyu, false}};
    for (const Case &c : cases) {
        bool building = false, progressShown = false, progressModal = true, previewed = false, menuOn = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (rptPreview && rptPreview->isVisible()) {
                previewed = true;
                menuOn = menuOn || menu.isEnabled();
                rptPreview->btnClose->click();
                return;
            }
            building = true;
            menuOn = menuOn || menu.isEnabled();
            if (frmPreviewing && frmPreviewing->isVisible()) {
                progressShown = true;
                progressModal = progressModal && frmPreviewing->isModal();
            }
        });
        watch.start();
        c.button->click();
        watch.stop();
        QVERIFY2(building && previewed, qPrintable(c.button->text()));
        QVERIFY2(!menuOn, qPrintable(c.button->text()));
        QCOMPARE(progressShown, c.progress);
        QVERIFY(progressModal);
        QVERIFY(menu.isEnabled());
    }
    // A month with nothing to print gives the main window back as well.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral("DELETE FROM T_患者 WHERE 患者ID = 1;\n")));
    m_env->messages.clear();
    win.btnSichoSon->click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("印刷するデータは見つかりませんでした．"));
    QVERIFY(menu.isEnabled());
}

void TestMonthHokoku::keyboardBackOnTheReportButton_data()
{
    QTest::addColumn<bool>("keys");  // the report asked for and the preview closed by keys, else by the mouse
    QTest::newRow("mouse") << false;
    QTest::newRow("keys") << true;
}

// Once a report's preview closes, the keyboard is back on the button that
// asked for it, although the main window, this window with it, took no
// input while the report was open: Enter runs the same report again.
void TestMonthHokoku::keyboardBackOnTheReportButton()
{
    QFETCH(bool, keys);
    InstallButtonKeys();
    QVERIFY(twoPatientsOfApril());
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    ShowMaximizedOnScreen(&menu);
    menu.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    TfrmSinryoMonthHokoku::Execute(&menu);
    const QPointer<TfrmSinryoMonthHokoku> win = frmSinryoMonthHokoku;
    QVERIFY(win);
    QTRY_VERIFY(win->isVisible());

    int previews = 0;
    bool menuOn = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, &closer, [&] {
        if (!rptPreview || !rptPreview->isVisible() || !rptPreview->isActiveWindow())
            return;
        ++previews;
        menuOn = menuOn || menu.isEnabled();
        if (keys) {
            rptPreview->btnClose->setFocus();
            QTest::keyClick(rptPreview->btnClose, Qt::Key_Return);
        } else
            QTest::mouseClick(rptPreview->btnClose, Qt::LeftButton);
    });
    closer.start(10);
    const QList<QPushButton *> buttons{win->btnSichoSon, win->BitBtn1, win->BitBtn2, win->btnSinryoHousyu, win->BitBtn3};
    for (QPushButton *button : buttons) {
        const int before = previews;
        if (keys) {
            button->setFocus();
            QTRY_VERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Return);
        } else {
            win->cmbYYMM->setFocus();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QVERIFY2(previews == before + 1, qPrintable(button->text()));
        QVERIFY(!menuOn);
        QVERIFY(menu.isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
        // Still there once the closed report is gone and the events have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
    }
    closer.stop();
    win->close();
    QTRY_VERIFY(!win);
}

void TestMonthHokoku::amountsKeepClearOfTheRightRule()
{
    // Right-aligned sums stand 1 mm inside the table's right rule.
    QString sql;
    for (int i = 1; i <= 9; ++i) {
        sql += QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 保険者番号, レセプト様式, 保険者外来負担割合, 本人家族区分) "
                              "VALUES (%1, 'p', '01138057', 2, 3, 1);\n").arg(i);
        sql += QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, "
                              "保険一部負担金額) VALUES (%1, 202404, 3, 1234560, 98760, 370370);\n").arg(i);
    }
    QVERIFY(execScript(TDM1::DBIryo(), sql));
    auto *report = new TrptSinryoSichoson2;
    QVERIFY(report->BuildMonth(202404));
    const PrintedReport printed = printListReportToPdf(*report);
    QVERIFY(printed.ok);
    const std::vector<PdfWord> words = pdfWords(printed.pdfPath, 1);
    QVERIFY(std::any_of(words.begin(), words.end(), [](const PdfWord &w) { return w.text == QStringLiteral("3,333,330"); }));
    // The right rule at 720 units from the left margin of 36; the lines
    // start under the header (70) and the column heads (20).
    const QString fault = wordNearRule(words, {(36 + 720) * 0.75}, (36 + 90) * 0.75, 1123 * 0.75, MmPoints + 0.25);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Each line of 17 keeps its texts 1 mm from the rules above and below.
    QList<double> rows;
    for (int r = 0; r <= 12; ++r)
        rows << (36 + 90 + r * 17) * 0.75;
    const QString rowFault = wordNearRowRule(words, rows, MmPoints);
    QVERIFY2(rowFault.isEmpty(), qPrintable(rowFault));
    report->Close();
}

void TestMonthHokoku::kindSummaryTotalsLevelWithTheirLabels()
{
    // The bottom block of the kind summary: each total (人, 点, 円, 円, 日)
    // stands on its label's line, on both sides (the label's face and the
    // figures' differ a little in their metrics: within half a unit), and
    // every text keeps 1 mm from the rules.
    QVERIFY(twoPatientsOfApril());
    auto *report = new TrptSinryoHokenSyurui;
    QVERIFY(report->BuildMonth(202404));
    const ReportPage *page = report->LRPreviewControl1.page(1);
    QVERIFY(page);
    // The labels' column ends 134 units from the left margin of 40.
    constexpr qreal labelsEnd = 40 + 134;
    const std::vector<ReportPage::TextRun> runs = page->textRuns();
    qreal firstTotal = -1;
    for (const ReportPage::TextRun &r : runs)
        if (r.pos.x() < labelsEnd && r.text == QStringLiteral("合") && firstTotal < 0)
            firstTotal = r.pos.y();
    QVERIFY(firstTotal > 0);
    QList<qreal> labels;
    for (const ReportPage::TextRun &r : runs)
        if (r.pos.x() < labelsEnd && r.pos.y() >= firstTotal - 0.01 && !labels.contains(r.pos.y()))
            labels << r.pos.y();
    std::sort(labels.begin(), labels.end());
    QCOMPARE(labels.size(), 5);
    for (int side = 0; side < 2; ++side) {
        const qreal left = labelsEnd + side * 3 * 97, right = left + 3 * 97;
        QList<qreal> totals;
        for (const ReportPage::TextRun &r : runs)
            if (r.pos.x() >= left && r.pos.x() < right && r.pos.y() >= firstTotal - 3
                && QRegularExpression(QStringLiteral(" [人点円日]$")).match(r.text).hasMatch())
                totals << r.pos.y();
        std::sort(totals.begin(), totals.end());
        QCOMPARE(totals.size(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(qAbs(totals.at(i) - labels.at(i)) < 0.5,
                     qPrintable(QStringLiteral("side %1 total %2: %3 against the label's %4")
                                    .arg(side).arg(i).arg(totals.at(i)).arg(labels.at(i))));
    }
    const QStringList faults = TestSupport::inkClearanceFaults(*page);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    report->Close();
}

QTEST_MAIN(TestMonthHokoku)
#include "tst_monthhokoku.moc"
