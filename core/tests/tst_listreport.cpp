/*
 * Tests a list report end to end against the shared preview, print-settings, printing and
 * preparing windows. TSampleList builds a header panel and a five-row grid in its constructor and
 * feeds one record per grid cell through onCell. It also records what its hooks saw: CloseData,
 * PageDone and PrintFinished. Each test builds or previews the report and then drives those global
 * windows as a user would. Where a PDF is written to the TestEnv directory, the test reads it
 * back. cleanup deletes whatever windows a test left and resets the menu printer, so later tests
 * start from the same state.
 */
#include "testsupport/ui/ListReportTestSupport.h"
#include "testsupport/TestSupport.h"

#include "core/ui/FormPreviewing.h"
#include "core/ui/FormPrintSet.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/ListReport.h"
#include "core/ui/RepPreview.h"
#include "core/report/MenuPrinter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace TestSupport;

namespace {

// A small list report: a page header with the page number and a grid of
// five lines, one record per line.
class TSampleList : public TListReport {
public:
    // The header and grid hooks capture the addItem results by reference and set their text just
    // before each is drawn, so the same items serve every page.
    explicit TSampleList(QStringList records) : m_records(std::move(records))
    {
        LightRep1.title = QStringLiteral("患者登録一覧表");
        LightRep1.page.orientation = QPageLayout::Landscape;
        LightRep1.page.setMargins(54, 38, 37, 36);
        ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 50);
        head.addItem(QStringLiteral("ItemTitle"), 0, 0, 1048, 25, QStringLiteral("登 録 患 者 一 覧 表"))
            .setAlignment(ReportItem::HAlign::Center);
        ReportItem &page = head.addItem(QStringLiteral("ItemPage"), 848, 25, 200, 16);
        page.setAlignment(ReportItem::HAlign::Right);
        // Runs for each page; %.3d pads the page number to three digits, e.g. page 2 prints "ﾍﾟｰｼﾞ
        // ：002", which printRanges looks for.
        head.beforePrint = [&page](const PrintEvent &e) {
            page.setText(QStringLiteral("ﾍﾟｰｼﾞ ：") + QString::asprintf("%.3d", e.report.pageNumber()));
        };
        // One column by five rows, 5 * 30 = 150 high, so five 30-high rows fill the grid and each
        // page holds five records.
        ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), 1, 5, ReportPanel::Align::Top, 5 * 30);
        ReportItem &no = grid.addItem(QStringLiteral("ItemNo"), 0, 0, 60, 30);
        no.setAlignment(ReportItem::HAlign::Right).setLine(ReportItem::Bottom, LineStyle::HalfTone);
        ReportItem &name = grid.addItem(QStringLiteral("ItemName"), 70, 0, 400, 30);
        name.setLine(ReportItem::Bottom, LineStyle::HalfTone);
        // Each call takes the next record; past the end it blanks both items so unused rows print
        // empty, e.g. with 13 records rows 4 and 5 of page 3. StartPass resets m_index, so every
        // pass starts at record 1.
        grid.onCell = [this, &no, &name](ReportGrid &, int, int, const QRectF &, ReportGrid::CellStatus &) {
            if (m_index >= m_records.size()) {
                no.setText(QString());
                name.setText(QString());
                return;
            }
            // Shown numbers are 1-based while m_index is 0-based.
            no.setText(QString::number(m_index + 1));
            name.setText(m_records.at(m_index));
            ++m_index;
        };
    }

    // Test hook called from PageDone with the page just finished; tests use it to read the
    // printing window, cancel mid-run or throw.
    std::function<void(int page)> pageDone;
    bool closed = false;
    // One entry per PrintFinished call, true for a successful run; a cancelled, failed or empty
    // run appends false.
    QList<bool> finished;             // PrintFinished's calls
    // Sticky: set once PrintFinished runs while Printing is still set or the printing window is
    // still shown; tests expect it to stay false.
    bool finishedWhilePrinting = false;

protected:
    bool OpenData() override
    {
        // Progress counts records and steps five at a time, one page's worth; printRanges expects
        // maximum and value both 15 after Build.
        ProgressMaximum = int(m_records.size());
        ProgressStep = 5;
        // False with no records; emptyReportShowsNoDataAndNoPreview expects Preview then to fail
        // with the no-data message.
        return !m_records.isEmpty();
    }
    void CloseData() override { closed = true; }
    void StartPass() override { m_index = 0; }
    // Pages continue while records remain: 15 records at five per page give 3 pages, 6 give 2.
    bool HasMorePages() override { return m_index < m_records.size(); }
    void PageDone() override
    {
        if (pageDone)
            pageDone(LightRep1.pageNumber());
    }
    void PrintFinished(bool ok) override
    {
        finished << ok;
        finishedWhilePrinting = finishedWhilePrinting || Printing || (frmPrinting && frmPrinting->isVisible());
    }

private:
    QStringList m_records;
    qsizetype m_index = 0;
};

// 5 records per page: n pages of records 山田太郎０１ .. with full-width numbers.
QStringList records(int count)
{
    QStringList out;
    // Builds count records numbered from 1.
    for (int i = 1; i <= count; ++i) {
        QString n = QString::asprintf("%02d", i);
        // Maps each ASCII digit to its full-width form by offset from U+FF10, e.g. 7 gives "07"
        // and then "０７".
        for (QChar &c : n)
            c = QChar(0xFF10 + (c.unicode() - '0'));
        out << QStringLiteral("山田太郎") + n + QStringLiteral(" ﾔﾏﾀﾞ ﾀﾛｳ");
    }
    return out;
}

// The i-th record, counting from 1, built as the last of the first i records.
QString recordOf(int i) { return records(i).last(); }

// Runs pending deleteLater calls so QPointers to deleted reports and windows read null before the
// checks.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs action once cond holds, polling from the event loop (inside a
// modal loop as well).
void whenReady(const std::function<bool()> &cond, const std::function<void()> &action)
{
    // Has no parent and deletes itself after firing; a 10 ms timer also fires inside a nested
    // modal loop, which is how checks reach a modal preview.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, cond, action] {
        if (!cond())
            return;
        // Stopped before action runs, so the action runs once even if it enters its own event
        // loop.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(10);
}

QStringList pdfFiles(const TestEnv &env)
{
    // Matches only finished .pdf files; a job still being written carries a temporary suffix and
    // is not counted.
    return QDir(env.pdfDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

} // namespace

class TestListReport : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void printRanges_data();
    void printRanges();
    void cancelAfterFirstPage();
    void onePageReportInModalPreview();
    void printDialogKeepsTypedPages();
    void emptyReportShowsNoDataAndNoPreview();
    void menuPrinterAtBuild();
    void printerFailureIsShown();
    void printFinishedFalseWithoutPagesOrOnThrow();
};

void TestListReport::cleanup()
{
    // QtTest calls cleanup after each test function; deleting the shared windows and flushing
    // deferred deletes keeps one test's windows out of the next.
    delete rptPreview;
    delete frmPrintSet;
    delete frmPrinting;
    delete frmPreviewing;
    flushDeletes();
    // Undoes the menu printer set by menuPrinterAtBuild.
    SetMenuPrinterName(QString());
}

void TestListReport::printRanges_data()
{
    // range picks the dialog mode, shownPage is the preview page before printing, start and end
    // are typed, and pages lists the pages expected in the PDF.
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("shownPage");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("all") << "all" << 1 << "" << "" << QList<int>{1, 2, 3};
    QTest::newRow("current page 3") << "now" << 3 << "" << "" << QList<int>{3};
    QTest::newRow("pages 2-3") << "pages" << 1 << "2" << "3" << QList<int>{2, 3};
    // Typed pages 0 to 99 print the report's three pages.
    QTest::newRow("pages 0-99") << "pages" << 2 << "0" << "99" << QList<int>{1, 2, 3};
}

void TestListReport::printRanges()
{
    QFETCH(QString, range);
    QFETCH(int, shownPage);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QList<int>, pages);
    TestEnv env;
    // QPointer lets the test see the report delete itself when the preview closes.
    QPointer<TSampleList> rep = new TSampleList(records(15));
    QVERIFY(rep->Build());
    QVERIFY(rptPreview && frmPrintSet);
    // The preparing window stepped one page's records per page.
    QVERIFY(frmPreviewing);
    QCOMPARE(frmPreviewing->ProgressBar1->maximum(), 15);
    QCOMPARE(frmPreviewing->ProgressBar1->value(), 15);
    rptPreview->show();
    QCOMPARE(rep->LRPreviewControl1.pageCount(), 3);
    // Next is clicked shownPage - 1 times to reach the page that "now" prints.
    for (int i = 1; i < shownPage; ++i)
        rptPreview->btnNext->click();
    QCOMPARE(rptPreview->PanelPage->text(), QString::number(shownPage) + QStringLiteral("ﾍﾟｰｼﾞ"));

    frmPrintSet->show();
    QCOMPARE(frmPrintSet->ComboPrinter->currentText(), QStringLiteral("Printer B"));  // the default printer
    frmPrintSet->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    if (range == QLatin1String("now")) {
        frmPrintSet->RadioNow->click();
    } else if (range == QLatin1String("pages")) {
        frmPrintSet->EditStartPage->setText(start);
        frmPrintSet->EditEndPage->setText(end);
        frmPrintSet->RadioPage->click();
    }
    QStringList progress;
    // Collects the printing window's label at each finished page, one entry per rendered page.
    rep->pageDone = [&](int) { progress << (frmPrinting ? frmPrinting->PanelPrinting->text() : QString()); };
    frmPrintSet->btnPrint->click();

    QVERIFY(env.messages.shown.isEmpty());
    QVERIFY(!frmPrintSet->isVisible());
    flushDeletes();
    // The printing window deletes itself after the run.
    QVERIFY(!frmPrinting);
    const PrintedReport out = readPdf(rep->LastPdfPath());
    QVERIFY(out.ok);
    QCOMPARE(pdfFiles(env).size(), 1);
    QCOMPARE(out.pageCount, int(pages.size()));
    for (int i = 0; i < pages.size(); ++i) {
        const QString text = out.pages.at(i);
        const int p = pages.at(i);
        QVERIFY2(text.contains(QStringLiteral("登 録 患 者 一 覧 表")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("ﾍﾟｰｼﾞ ：00") + QString::number(p)), qPrintable(text));
        // Page p holds records 5p-4 to 5p and not 5p+1, e.g. page 2 has records 6 to 10 but not
        // 11.
        QVERIFY2(text.contains(recordOf(p * 5 - 4)) && text.contains(recordOf(p * 5)), qPrintable(text));
        QVERIFY(!text.contains(recordOf(p * 5 + 1)));
    }
    // The printing window names the page being printed, full width; the
    // pages before the range are only prepared.
    for (int i = 0; i < progress.size(); ++i) {
        // Entry i is page i + 1: pages before the range show the preparing text, and pages in it
        // show the full-width page number, e.g. range 2-3 gives preparing for page 1 and
        // "２ページ目を印刷中です．．．" for page 2.
        const int p = i + 1;
        QCOMPARE(progress.at(i), p < pages.first() ? QStringLiteral("印刷の準備中です．．．しばらくお待ちください")
                                                   : QChar(0xFF10 + p) + QStringLiteral("ページ目を印刷中です．．．"));
    }
    // Rendering stops at the last page of the range: range 2-3 and "now" on page 3 both render 3
    // pages, so pages before the range are rendered too.
    QCOMPARE(progress.size(), pages.last());  // nothing is rendered past the range
    QCOMPARE(rep->finished, QList<bool>{true});
    QVERIFY(!rep->finishedWhilePrinting);

    // The preview is unchanged, and closing it closes the report.
    QCOMPARE(rptPreview->Preview->currentPage(), shownPage);
    rptPreview->btnClose->click();
    // Closing the preview runs CloseData before the report is deleted.
    QVERIFY(rep && rep->closed);
    flushDeletes();
    QVERIFY(!rep);
    QVERIFY(!rptPreview);
    QVERIFY(!frmPrintSet);
}

void TestListReport::cancelAfterFirstPage()
{
    TestEnv env;
    QPointer<TSampleList> rep = new TSampleList(records(15));
    QVERIFY(rep->Build());
    rptPreview->show();
    frmPrintSet->show();
    frmPrintSet->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    int rendered = 0;
    // Cancels from inside the run, while page 1 is done; rendered shows that no later page is
    // drawn.
    rep->pageDone = [&](int page) {
        ++rendered;
        if (page == 1) {
            QVERIFY(frmPrinting && frmPrinting->isVisible());
            // The job being written has no job name yet: a program ended
            // now leaves no file that looks finished.
            QVERIFY(pdfFiles(env).isEmpty());
            // Exactly one temporary file exists mid-job, and it does not match *.pdf.
            QCOMPARE(QDir(env.pdfDir()).entryList({QStringLiteral("*.pdf.orvane-tmp-*")}, QDir::Files).size(), 1);
            frmPrinting->btnPrintCancel->click();
        }
    };
    frmPrintSet->btnPrint->click();
    QCOMPARE(rendered, 1);
    QVERIFY(QDir(env.pdfDir()).entryList(QDir::Files).isEmpty());
    // CancelFlag is 1 after the cancel; the later full run shows it back at 0.
    QCOMPARE(rep->CancelFlag, quint8(1));
    // No half-written job is left, no message, the windows are closed.
    QVERIFY(rep->LastPdfPath().isEmpty());
    QVERIFY(pdfFiles(env).isEmpty());
    QVERIFY(env.messages.shown.isEmpty());
    QVERIFY(!frmPrintSet->isVisible());
    flushDeletes();
    QVERIFY(!frmPrinting);
    QCOMPARE(rep->finished, QList<bool>{false});

    // A later run prints in full.
    rep->pageDone = nullptr;
    const PrintedReport out = printListReportToPdf(*rep);
    QVERIFY(out.ok);
    QCOMPARE(out.pageCount, 3);
    // Only the finished PDF remains, so the cancelled job's temporary file is gone.
    QCOMPARE(QDir(env.pdfDir()).entryList(QDir::Files), pdfFiles(env));
    QCOMPARE(rep->CancelFlag, quint8(0));
    QCOMPARE(rep->finished, (QList<bool>{false, true}));
    // Closing the window directly, not through btnClose, also runs CloseData.
    rptPreview->close();  // the window's own close closes the report too
    QVERIFY(rep->closed);
    flushDeletes();
    QVERIFY(!rep);
    QVERIFY(!rptPreview);
}

void TestListReport::onePageReportInModalPreview()
{
    TestEnv env;
    QPointer<TSampleList> rep = new TSampleList(records(3));
    bool checked = false;
    // Preview blocks in its own loop, so the checks run from a timer once the preview shows, and
    // btnClose ends that loop; checked proves the checks ran.
    whenReady([] { return rptPreview && rptPreview->isVisible(); },
              [&] {
                  // Showing the preview closes the preparing window.
                  QVERIFY(!frmPreviewing || !frmPreviewing->isVisible());
                  QVERIFY(rptPreview->windowState() & Qt::WindowMaximized);
                  QCOMPARE(rptPreview->windowTitle(), QStringLiteral("患者登録一覧表"));
                  QCOMPARE(rptPreview->PanelPage->text(), QStringLiteral("1ﾍﾟｰｼﾞ"));
                  QCOMPARE(rptPreview->lblMaxPage->text(), QStringLiteral("/1"));
                  QVERIFY(!rptPreview->btnPrior->isEnabled());
                  QVERIFY(!rptPreview->btnNext->isEnabled());
                  QVERIFY(!rptPreview->Image1->pixmap().isNull());
                  // The print dialog proposes 1 to 1.
                  frmPrintSet->show();
                  QCOMPARE(frmPrintSet->EditStartPage->text(), QStringLiteral("1"));
                  QCOMPARE(frmPrintSet->EditEndPage->text(), QStringLiteral("1"));
                  QCOMPARE(frmPrintSet->lblMaxPage->text(), QStringLiteral("/1"));
                  QVERIFY(frmPrintSet->RadioAll->isChecked());
                  QVERIFY(!frmPrintSet->EditStartPage->isEnabled());
                  frmPrintSet->btnCancel->click();
                  QVERIFY(frmPrintSet->Cancelled);
                  // Esc does not close the preview behind the report's back.
                  QTest::keyClick(rptPreview, Qt::Key_Escape);
                  QVERIFY(rptPreview->isVisible());
                  checked = true;
                  rptPreview->btnClose->click();
              });
    QVERIFY(rep->Preview());
    QVERIFY(checked);
    flushDeletes();
    QVERIFY(!rep);
    QVERIFY(!rptPreview);
    QVERIFY(!frmPrintSet);
    QVERIFY(!frmPreviewing);
    QVERIFY(pdfFiles(env).isEmpty());
}

void TestListReport::printDialogKeepsTypedPages()
{
    TestEnv env;
    QPointer<TSampleList> rep = new TSampleList(records(15));
    QVERIFY(rep->Build());
    rptPreview->show();
    frmPrintSet->show();
    QCOMPARE(frmPrintSet->EditEndPage->text(), QStringLiteral("3"));
    frmPrintSet->RadioPage->click();
    QVERIFY(frmPrintSet->EditStartPage->isEnabled());
    frmPrintSet->EditStartPage->setText(QStringLiteral("2"));
    frmPrintSet->EditEndPage->setText(QStringLiteral("3"));
    // The exit handlers validate the typed pages and copy them into LightRep1.firstPage and
    // lastPage.
    QVERIFY(frmPrintSet->EditStartPageExit());
    QVERIFY(frmPrintSet->EditEndPageExit());
    QCOMPARE(rep->LightRep1.firstPage, 2);
    QCOMPARE(rep->LightRep1.lastPage, 3);
    frmPrintSet->btnCancel->click();
    QVERIFY(!frmPrintSet->isVisible());

    // Reopening keeps the typed text but returns to All, and the report's range goes back to 1 to
    // 3.
    frmPrintSet->show();
    QCOMPARE(frmPrintSet->EditStartPage->text(), QStringLiteral("2"));
    QCOMPARE(frmPrintSet->EditEndPage->text(), QStringLiteral("3"));
    QVERIFY(frmPrintSet->RadioAll->isChecked());
    QVERIFY(!frmPrintSet->EditStartPage->isEnabled());
    QCOMPARE(rep->LightRep1.firstPage, 1);
    QCOMPARE(rep->LightRep1.lastPage, 3);

    // A start past the report's last page takes the end field's value.
    frmPrintSet->RadioPage->click();
    frmPrintSet->EditStartPage->setText(QStringLiteral("5"));
    // Start 5 is past the last page, 3: the check fails, a message shows and the start takes the
    // end field's value.
    QVERIFY(!frmPrintSet->EditStartPageExit());
    QCOMPARE(env.messages.lastText(), QStringLiteral("終了ページを超えています。"));
    QCOMPARE(frmPrintSet->EditStartPage->text(), QStringLiteral("3"));
    // An invalid typed range does not print.
    frmPrintSet->EditStartPage->setText(QStringLiteral("3"));
    frmPrintSet->EditEndPage->setText(QStringLiteral("2"));
    frmPrintSet->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    // Start 3 after end 2: nothing prints and the dialog stays open.
    frmPrintSet->btnPrint->click();
    QCOMPARE(env.messages.lastText(), QStringLiteral("印刷範囲が正しくありません。"));
    QVERIFY(pdfFiles(env).isEmpty());
    QVERIFY(frmPrintSet->isVisible());
    rep->Close();
    flushDeletes();
    QVERIFY(!rep);
    QVERIFY(!rptPreview);
}

void TestListReport::emptyReportShowsNoDataAndNoPreview()
{
    TestEnv env;
    QPointer<TSampleList> rep = new TSampleList({});
    // An empty report fails Preview, shows one information message, never creates a preview and
    // still closes its data.
    QVERIFY(!rep->Preview());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.lastText(), QStringLiteral("印刷するデータは見つかりませんでした．"));
    QCOMPARE(env.messages.shown.first().icon, Messages::Icon::Information);
    QVERIFY(!rptPreview);
    QVERIFY(!frmPreviewing || !frmPreviewing->isVisible());
    QVERIFY(rep->closed);
    flushDeletes();
    QVERIFY(!rep);
    QVERIFY(!frmPreviewing);
    // The busy cursor is restored on this path as well.
    QVERIFY(!QApplication::overrideCursor());
}

void TestListReport::menuPrinterAtBuild()
{
    TestEnv env;
    QCOMPARE(MenuPrinterName(), QStringLiteral("Printer B"));  // the default until the menu sets one
    SetMenuPrinterName(QStringLiteral("Printer A"));
    QPointer<TSampleList> rep = new TSampleList(records(2));
    // Build copies the menu printer into LightRep1.printerName.
    QVERIFY(rep->Build());
    QCOMPARE(rep->LightRep1.printerName, QStringLiteral("Printer A"));
    rep->Close();
    flushDeletes();

    QPointer<TSampleList> other = new TSampleList(records(2));
    // With UseMenuPrinter off, the name stays empty until printing sets it to the dialog's choice.
    other->UseMenuPrinter = false;
    QVERIFY(other->Build());
    QVERIFY(other->LightRep1.printerName.isEmpty());
    // The print dialog's printer is the one printed on.
    rptPreview->show();
    frmPrintSet->show();
    frmPrintSet->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    frmPrintSet->btnPrint->click();
    QCOMPARE(other->LightRep1.printerName, Printers::pdfPrinterName());
    QCOMPARE(pdfFiles(env).size(), 1);
    other->Close();
    flushDeletes();
    QVERIFY(!other);
}

void TestListReport::printerFailureIsShown()
{
    // A printer that cannot be opened: the failure is said, nothing is
    // written, the windows close; a run that cannot be cancelled shows a
    // disabled cancel button.
    TestEnv env;
    QPointer<TSampleList> rep = new TSampleList(records(6));
    // With Cancellable off, the printing window's cancel button is expected disabled.
    rep->Cancellable = false;
    QVERIFY(rep->Build());
    rptPreview->show();
    frmPrintSet->show();
    frmPrintSet->ComboPrinter->setCurrentText(QStringLiteral("Printer A"));
    bool cancelEnabled = true;
    // Holds the state from the last rendered page; it is checked only after the later PDF run.
    rep->pageDone = [&](int) { cancelEnabled = frmPrinting && frmPrinting->btnPrintCancel->isEnabled(); };
    frmPrintSet->btnPrint->click();
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.first().icon, Messages::Icon::Error);
    QVERIFY(env.messages.lastText().contains(QStringLiteral("Printer A")));
    QVERIFY(pdfFiles(env).isEmpty());
    QVERIFY(!frmPrintSet->isVisible());
    flushDeletes();
    QVERIFY(!frmPrinting);
    // A failed open still clears Printing and reports false.
    QVERIFY(!rep->Printing);
    QCOMPARE(rep->finished, QList<bool>{false});

    // Six records give two pages.
    const PrintedReport out = printListReportToPdf(*rep);
    QVERIFY(out.ok);
    QCOMPARE(out.pageCount, 2);
    QVERIFY(!cancelEnabled);
    QCOMPARE(rep->finished, (QList<bool>{false, true}));
    rep->Close();
    flushDeletes();
}

void TestListReport::printFinishedFalseWithoutPagesOrOnThrow()
{
    // Bills write their printed marks in PrintFinished: a run that printed
    // nothing, or broke off in a hook, must not report success.
    TestEnv env;
    QPointer<TSampleList> rep = new TSampleList(records(15));
    QVERIFY(rep->Build());
    // A range past the last page writes nothing and still calls PrintFinished(false).
    rep->PrintPages(Printers::pdfPrinterName(), 5, 6);  // the report has 3 pages
    QVERIFY(pdfFiles(env).isEmpty());
    QCOMPARE(rep->finished, QList<bool>{false});

    // A throw at page 2 leaves PrintPages; PrintFinished still runs with false, after Printing is
    // cleared and the printing window is gone.
    rep->pageDone = [](int page) {
        if (page == 2)
            throw std::runtime_error("render failed");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rep->PrintPages(Printers::pdfPrinterName(), 1, 3));
    QCOMPARE(rep->finished, (QList<bool>{false, false}));
    QVERIFY(!rep->Printing);
    QVERIFY(!rep->finishedWhilePrinting);
    rep->Close();
    flushDeletes();
}

QTEST_MAIN(TestListReport)
#include "tst_listreport.moc"
