/*
 * Drives the monthly treatment-record preview, its print-range dialog and its patient-jump dialog
 * through their widgets, on a fixture of three patients in month 202404. initTestCase opens the
 * databases once and fills them with detail rows, and each slot then builds its own dialogs or
 * listing. Some slots use a FakePreviewOwner that records page counts and print calls; others use
 * the real TrptSinryoKarte, which shows the global rptPreviewSinryo window. Slots run in
 * declaration order and share the database, so a slot that changes it puts back what later slots
 * read: treatmentEntryAndRefresh deletes its added rows, and noMonth re-inserts the month row that
 * ownerClosesPreview selects.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/FakePreviewOwner.h"

#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/report/ReportLayout.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/PrintFrameStyle.h"
#include "daily/SinryoPreviewLink.h"
#include "daily/ui/FormSinryo.h"
#include "prints/ui/FormSinryoKarte.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoKarte.h"
#include "prints/ui/SinryoKanjaMove.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

using namespace TestSupport;

namespace {

// A report of five pages showing page 2.
using FakeOwner = FakePreviewOwner;

// Candidates for the jump dialog as id, half-width reading and name. jump_data relies on ｱｵ
// matching only id 3, ｲﾄｳ matching ids 7 and 9 in this order, and nothing here starting with ﾝ.
const QList<TPreviewSinryoCandidate> kPatients{
    {3, QStringLiteral("ｱｵｷ"), QStringLiteral("青木")},
    {7, QStringLiteral("ｲﾄｳ ﾊﾅｺ"), QStringLiteral("伊藤花子")},
    {9, QStringLiteral("ｲﾄｳ ﾀﾛｳ"), QStringLiteral("伊藤太郎")},
};

} // namespace

// One Qt Test slot per behaviour. m_env lives from initTestCase to cleanupTestCase, so every slot
// works on the same opened databases and the same captured message list.
class TestPreviewSinryo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void printRange_data();
    void printRange();
    void currentPageIsThePageShown();
    void jump_data();
    void jump();
    void jumpOverThePreview();
    void jumpListChoiceAndEscape();
    void listingNavigationAndJump();
    void treatmentEntryAndRefresh();
    void noMonth();
    void ownerClosesPreview();

private:
    void insertRows(int patient, int count, const QString &name);
    // Owns the opened databases and the captured message boxes (messages) that printRange and
    // noMonth inspect after clicks.
    std::unique_ptr<TestEnv> m_env;
};

void TestPreviewSinryo::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    // Gives each patient a 202404 month row. noMonth later empties this table so that the month
    // combo of the selection window has no entries.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (1, '青木', 'ｱｵｷ'), (2, '伊藤', 'ｲﾄｳ'), (3, '上田', 'ｳｴﾀﾞ');\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202404), (2, 202404), (3, 202404);\n")));
    // Four pages: patient 1 on pages 1-2, patient 2 on 3, patient 3 on 4.
    insertRows(1, 60, QStringLiteral("青"));
    insertRows(2, 5, QStringLiteral("伊"));
    insertRows(3, 5, QStringLiteral("上"));
}

void TestPreviewSinryo::cleanupTestCase()
{
    // frmSinryo is the treatment-entry window that treatmentEntryAndRefresh leaves open. It is
    // deleted before m_env.reset(), so the window does not outlive the environment it was opened
    // against.
    delete frmSinryo;
    m_env.reset();
}

// Adds count rows to the patient's 202404 detail, all on page day 1 with the same code, count and
// points, numbered 1..count and named name plus that number (青1, 青2, ...). A failed insert marks
// the test failed, but QVERIFY returns only from this helper and the calling slot carries on.
void TestPreviewSinryo::insertRows(int patient, int count, const QString &name)
{
    for (int i = 1; i <= count; ++i)
        QVERIFY(exec(TDM1::DBIryo(),
                     QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 回数, 診療行為名, 点数, "
                                    "セット検査) VALUES (?, 202404, 1, ?, 1100, 1, ?, 10, 0)"),
                     {patient, i, name + QString::number(i)}));
}

void TestPreviewSinryo::printRange_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("first");   // 0: refused
    QTest::addColumn<int>("last");
    // Worked rows: start 0 is raised to 1, and an end above the page count is lowered to it (3-99
    // of 5 pages prints 3-5). A reversed range and a non-number are refused. The 12-page rows show
    // that the limit follows owner.pages and is not a fixed five.
    QTest::newRow("typed range") << 5 << "2" << "3" << 2 << 3;
    QTest::newRow("start 0 is 1") << 5 << "0" << "4" << 1 << 4;
    QTest::newRow("end past the last page") << 5 << "3" << "99" << 3 << 5;
    QTest::newRow("end before start") << 5 << "4" << "2" << 0 << 0;
    QTest::newRow("not a number") << 5 << "" << "2" << 0 << 0;
    QTest::newRow("12 pages, 5-99") << 12 << "5" << "99" << 5 << 12;
    QTest::newRow("12 pages, 0-3") << 12 << "0" << "3" << 1 << 3;
    QTest::newRow("12 pages, 9-4") << 12 << "9" << "4" << 0 << 0;
}

void TestPreviewSinryo::printRange()
{
    QFETCH(int, pages);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, first);
    QFETCH(int, last);
    FakeOwner owner;
    owner.pages = pages;
    // The dialog reads its page count from owner, which this row set to pages; the clamping
    // checked below is against that count.
    TfrmPrintSetSinryo dlg;
    dlg.SetOwner(&owner);
    dlg.show();
    // The range is chosen first, then typed anew: OK prints what is typed at that moment.
    dlg.RadioPage->click();
    dlg.EditStartPage->setText(start);
    dlg.EditEndPage->setText(end);
    // Cleared so that lastText and shown.last() refer only to the box this click raises.
    m_env->messages.clear();
    dlg.btnPrint->click();
    // Refused rows print nothing and show the range message. The same click under the print
    // program's frame style gives the box Messages::appTitle() as caption instead of none.
    if (first == 0) {
        QCOMPARE(owner.prints, 0);
        QCOMPARE(m_env->messages.lastText(), QStringLiteral("印刷範囲が正しくありません。"));
        // A box without a caption; the print program's frame gives its title.
        QCOMPARE(m_env->messages.shown.last().caption, QString());
        SetPrintFrameStyle(TPrintFrameStyle::PrintProgram());
        dlg.btnPrint->click();
        // Put back at once, before any QCOMPARE can return early, so the other rows and slots run
        // with the default frame style.
        SetPrintFrameStyle(TPrintFrameStyle());
        QCOMPARE(owner.prints, 0);
        QCOMPARE(m_env->messages.shown.last().caption, Messages::appTitle());
    } else {
        // Accepted rows print once with the clamped range, and the dialog's own StartPage and
        // EndPage report the same clamped numbers.
        QCOMPARE(owner.prints, 1);
        QCOMPARE(owner.printedFirst, first);
        QCOMPARE(owner.printedLast, last);
        QCOMPARE(dlg.StartPage(), first);
        QCOMPARE(dlg.EndPage(), last);
    }
}

// The page count is left at FakeOwner's default, which the dialog shows as /5. With RadioNow, both
// ends of the printed range are owner.current, here 4.
void TestPreviewSinryo::currentPageIsThePageShown()
{
    FakeOwner owner;
    owner.current = 4;
    TfrmPrintSetSinryo dlg;
    dlg.SetOwner(&owner);
    dlg.show();
    QCOMPARE(dlg.lblMaxPage->text(), QStringLiteral("/5"));
    dlg.RadioNow->click();
    dlg.btnPrint->click();
    QCOMPARE(owner.printedFirst, 4);
    QCOMPARE(owner.printedLast, 4);
}

void TestPreviewSinryo::jump_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("result");   // -1: not closed
    QTest::addColumn<int>("listed");
    // Result is the chosen id, or -1 while the dialog stays open. One match closes the dialog with
    // its id; zero or several matches keep it open, with the list holding the matches.
    QTest::newRow("one match returns at once") << "ｱｵ" << 3 << 1;
    QTest::newRow("several are listed") << "ｲﾄｳ" << -1 << 2;
    QTest::newRow("empty prefix lists all") << "" << -1 << 3;
    QTest::newRow("none changes nothing") << "ﾝ" << -1 << 0;
    QTest::newRow("typed in full width") << "アオ" << 3 << 1;
}

void TestPreviewSinryo::jump()
{
    QFETCH(QString, prefix);
    QFETCH(int, result);
    QFETCH(int, listed);
    TfrmSinryoKanjaMove dlg(kPatients);
    dlg.show();
    dlg.edtFurigana->setText(prefix);
    dlg.btnSearch->click();
    QCOMPARE(dlg.Result, result);
    QCOMPARE(dlg.isVisible(), result < 0);
    QCOMPARE(dlg.lstKanja->count(), listed);
    // The list panel shows only for two or more matches. A single match closes the dialog instead,
    // and no match leaves the list empty and the panel hidden.
    QCOMPARE(dlg.pnlList->isVisible(), listed > 1);
    if (listed > 1)
        QCOMPARE(dlg.lstKanja->currentRow(), 0);
}

// Places the jump dialog against the real preview window from EnsurePreviewSinryo, here driven by
// a fake owner.
void TestPreviewSinryo::jumpOverThePreview()
{
    FakeOwner owner;
    TrptPreviewSinryo *preview = EnsurePreviewSinryo();
    preview->SetOwner(&owner);
    preview->ShowMaximised();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // Over the screen's whole available area, also as it stands where no
    // window manager maximises it.
    QVERIFY(preview->isMaximized());
    // normalGeometry is the geometry the window keeps when not maximised; it must equal the
    // screen's available area as well.
    QCOMPARE(preview->normalGeometry(), preview->screen()->availableGeometry());
    TfrmSinryoKanjaMove dlg(kPatients);
    dlg.show();
    // Its top at the page area, its left at the jump button.
    QCOMPARE(dlg.frameGeometry().topLeft(), QPoint(preview->btnMovePage->mapToGlobal(QPoint(0, 0)).x(),
                                                   preview->ScrollBox1->mapToGlobal(QPoint(0, 0)).y()));
    // A listed patient carries the id, the reading and the name; the id is not drawn.
    dlg.edtFurigana->setText(QStringLiteral("ｲﾄｳ"));
    dlg.btnSearch->click();
    // Matches keep the candidate order of kPatients, so row 1 is id 9. The three fields are joined
    // by tabs.
    QCOMPARE(dlg.lstKanja->item(1)->text(), QStringLiteral("9\tｲﾄｳ ﾀﾛｳ\t伊藤太郎"));
    dlg.close();
    // owner lives on this slot's stack, so it is detached before the preview closes.
    preview->SetOwner(nullptr);
    preview->CloseFlag = 1;
    preview->close();
    // Waits in the event loop until the global preview pointer is cleared.
    QTRY_VERIFY(!rptPreviewSinryo);
}

// First block: the second listed match is picked by row and confirmed with OK, so Result is 9,
// that row's id. Second block: Escape is pressed with text typed but no search run; Result stays
// -1 and the dialog hides.
void TestPreviewSinryo::jumpListChoiceAndEscape()
{
    {
        TfrmSinryoKanjaMove dlg(kPatients);
        dlg.show();
        dlg.edtFurigana->setText(QStringLiteral("ｲﾄｳ"));
        dlg.btnSearch->click();
        dlg.lstKanja->setCurrentRow(1);
        dlg.btnOk->click();
        QCOMPARE(dlg.Result, 9);
    }
    {
        TfrmSinryoKanjaMove dlg(kPatients);
        dlg.show();
        dlg.edtFurigana->setText(QStringLiteral("ｱ"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.Result, -1);
        QVERIFY(!dlg.isVisible());
    }
}

void TestPreviewSinryo::listingNavigationAndJump()
{
    // The listing is created on the heap. PreviewMonth shows it in the global rptPreviewSinryo,
    // and the listing is deleted when that window closes, which the QPointer at the end checks.
    auto *rep = new TrptSinryoKarte;
    QVERIFY(rep->PreviewMonth(202404, 2, -1, -1));
    QVERIFY(rptPreviewSinryo && rptPreviewSinryo->isVisible());
    QCOMPARE(rptPreviewSinryo->windowTitle(), QStringLiteral("診療記録の印刷"));
    QCOMPARE(rptPreviewSinryo->GetMaxPage(), 4);
    QCOMPARE(rptPreviewSinryo->GetNowPage(), 1);
    // On page 1 Prior is off. Two Next clicks land on page 3, whose patient is 2, and Ed_Page
    // follows the page shown.
    QVERIFY(!rptPreviewSinryo->btnPrior->isEnabled());
    rptPreviewSinryo->btnNext->click();
    rptPreviewSinryo->btnNext->click();
    QCOMPARE(rep->CurrentPage(), 3);
    QCOMPARE(rep->ShownPatient(), 2);
    QCOMPARE(rptPreviewSinryo->Ed_Page->text(), QStringLiteral("3"));

    // A patient not in the listing leaves the view; one in it shows its first page.
    QVERIFY(!rep->MoveToPatient(42));
    QCOMPARE(rep->CurrentPage(), 3);
    QVERIFY(rep->MoveToPatient(1));
    QCOMPARE(rep->CurrentPage(), 1);
    // Patient 3's first page is 4, the last page, so Next turns off there.
    QVERIFY(rep->MoveToPatient(3));
    QCOMPARE(rep->CurrentPage(), 4);
    QVERIFY(!rptPreviewSinryo->btnNext->isEnabled());

    // Every page is drawn at the same zoom.
    const QSize last = rptPreviewSinryo->Image1->pixmap().size();
    // Stepping back from page 4 to page 3 must give a pixmap of the same size as page 4's.
    rptPreviewSinryo->btnPrior->click();
    QCOMPARE(rptPreviewSinryo->Image1->pixmap().size(), last);

    // Printing the current page prints the page shown, not digits left in the page box.
    rptPreviewSinryo->Ed_Page->setText(QStringLiteral("1"));
    // Both flags are set inside callbacks that run during the blocking print clicks, and they are
    // read only after btnPrint returns.
    bool printingSeen = false;
    bool modal = false;
    // btnPrint opens the print dialog, which blocks in its own event loop. This zero-delay timer,
    // queued before the click, runs inside that loop: it picks the PDF printer and the
    // current-page range, then presses Print.
    QTimer::singleShot(0, qApp, [rep, &printingSeen, &modal] {
        frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
        frmPrintSetSinryo->RadioNow->click();
        // While printing, navigation waits: the page shown stays.
        QTimer::singleShot(0, qApp, [rep, &printingSeen, &modal] {
            printingSeen = rep->IsPrinting();
            // The printing window, shown next, is modal to the whole program.
            QTimer::singleShot(0, qApp, [&modal] {
                modal = frmPrinting && frmPrinting->isVisible() && frmPrinting->windowModality() == Qt::ApplicationModal;
            });
            // Next and a jump to patient 1 are tried mid-print. MoveToPatient returns false, and
            // the page is still 3 when the print returns.
            rptPreviewSinryo->btnNext->click();
            QVERIFY(!rep->MoveToPatient(1));
        });
        frmPrintSetSinryo->btnPrint->click();
    });
    rptPreviewSinryo->btnPrint->click();
    QVERIFY(printingSeen);
    QVERIFY(modal);
    QCOMPARE(rep->CurrentPage(), 3);
    // The PDF written to LastPdfPath has exactly one page, and its text must contain 003.
    const QStringList pages = pdfPages(rep->LastPdfPath());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().contains(QStringLiteral("003")));

    // rep is deleted by closing the preview, not here. The guard only observes it, and QTRY waits
    // for the deferred deletion.
    QPointer<TrptSinryoKarte> guard(rep);
    rptPreviewSinryo->btnClose->click();
    QTRY_VERIFY(!guard);
    QVERIFY(!rptPreviewSinryo);
}

void TestPreviewSinryo::treatmentEntryAndRefresh()
{
    // Opens treatment entry from the preview on patient 2. The entry model gets that patient,
    // month 202404 and OpenedFromPreview 1, and the preview is hidden while entry is open.
    auto *rep = new TrptSinryoKarte;
    QVERIFY(rep->PreviewMonth(202404, 2, -1, -1));
    QVERIFY(rep->MoveToPatient(2));
    rptPreviewSinryo->btnSinryoInput->click();
    QVERIFY(frmSinryo);
    QCOMPARE(frmSinryo->Model().PatientID(), 2);
    QCOMPARE(frmSinryo->Model().CurrentYearMonth(), 202404);
    QCOMPARE(frmSinryo->Model().OpenedFromPreview, 1);
    QVERIFY(!rptPreviewSinryo->isVisible());

    // Treatment entry saved twice and lost the focus: one rebuild, after the calls.
    insertRows(2, 50, QStringLiteral("追加"));
    const auto removeAdded = qScopeGuard([] {
        exec(TDM1::DBIryo(), QStringLiteral("DELETE FROM T_月次診療明細 WHERE 診療行為名 LIKE '追加%'"));
    });
    // RefreshTarget must return the listing itself, seen through its TSinryoPreviewLink base.
    TSinryoPreviewLink *link = SinryoPreview::RefreshTarget();
    QCOMPARE(link, static_cast<TSinryoPreviewLink *>(rep));
    link->RefreshPreview();
    link->RefreshPreview();
    QCOMPARE(rep->PageCount(), 4);  // not inside the calls
    // After the rebuild the preview is shown again on patient 2's first page, still 3, with 5
    // pages.
    QTRY_COMPARE(rep->PageCount(), 5);
    QVERIFY(rptPreviewSinryo->isVisible());
    QCOMPARE(rep->ShownPatient(), 2);
    QCOMPARE(rep->CurrentPage(), 3);
    QCOMPARE(rptPreviewSinryo->GetMaxPage(), 5);

    QPointer<TrptSinryoKarte> guard(rep);
    // Close deletes the listing later. Once it is gone, RefreshTarget returns null, so treatment
    // entry finds no listing to refresh.
    rep->Close();
    QTRY_VERIFY(!guard);
    QVERIFY(!SinryoPreview::RefreshTarget());
}

// With no month rows the month combo is empty. Printing then shows the month message and creates
// no listing.
void TestPreviewSinryo::noMonth()
{
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral("DELETE FROM T_月次診療;")));
    TfrmSinryoKarte win;
    // Switched off so that closing can never delete a window that lives on the stack, or, in
    // ownerClosesPreview, one that is deleted explicitly.
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.cmbYYMM->count(), 0);
    m_env->messages.clear();
    win.btnPrintMeisai->click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("処理年月を指定してください。"));
    QVERIFY(!rptSinryoKarte);
    // Puts back a 202404 month row for patient 1, which ownerClosesPreview expects as the combo's
    // current month.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202404);")));
}

void TestPreviewSinryo::ownerClosesPreview()
{
    // The window opens on month 202404 with print order 2. rbType enables the type combo at index
    // 0, and rbAll disables it again.
    auto *win = new TfrmSinryoKarte;
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win->cmbYYMM->currentData().toInt(), 202404);
    QCOMPARE(win->GetPrintOrder(), 2);
    // The type combo is for the one-type choice only; choosing it untouched means 00.
    QVERIFY(!win->cmbReceptType->isEnabled());
    win->rbType->click();
    QVERIFY(win->cmbReceptType->isEnabled());
    QCOMPARE(win->cmbReceptType->currentIndex(), 0);
    win->rbAll->click();
    QVERIFY(!win->cmbReceptType->isEnabled());
    win->btnPrintMeisai->click();
    QVERIFY(rptSinryoKarte && rptPreviewSinryo);
    // The selection window goes: its listing and the preview go with it.
    QVERIFY(win->close());
    QVERIFY(!rptSinryoKarte);
    QTRY_VERIFY(!rptPreviewSinryo);
    QVERIFY(!SinryoPreview::RefreshTarget());
    delete win;
}

QTEST_MAIN(TestPreviewSinryo)
#include "tst_previewsinryo.moc"
