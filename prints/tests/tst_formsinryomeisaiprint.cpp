#include "testsupport/TestSupport.h"
#include "testsupport/WriteLockHolder.h"

#include "core/DataBase1.h"
#include "core/Printers.h"
#include "core/report/PrintJob.h"
#include "core/UnitShare.h"
#include "prints/ui/FormSinryoMeisaiPrint.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoKarte.h"
#include "prints/ui/RepSinryoNyuinGai.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptIssued.h"
#include "prints/ui/SinryoKanjaMove.h"
#include "core/ui/Common.h"
#include "core/ui/FormMenu.h"
#include "daily/ui/FormSinryo.h"
#include "daily/ui/FormSinryoSinryo.h"
#include "daily/ui/FormSinryoView.h"
#include "daily/SinryoPreviewLink.h"
#include "prints/ReceiptSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>

using namespace TestSupport;

class TestFormSinryoMeisaiPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typeTextsAndFocus();
    void typeGroupsList_data();
    void typeGroupsList();
    void emptyResultShowsOneEmptyRow();
    void flagToggleWritesAndShowsStoredFlagOnFailure();
    void settingsRoundTrip();
    void f6ShowsValuesAfterDiseaseOnlyRun();
    void oneTreatmentPreviewAtATime();
    void keyboardBackOnPrintAfterPreview();
    void keyboardStaysInTreatmentEntryAfterTheJump();
    void previewInDesignColoursAfterPrinting();
    void previewReachesEverySheet();
    void receiptRunOnAFullDiskSaysSo_data();
    void receiptRunOnAFullDiskSaysSo();
    void receiptRunMarksOnlyFilesOnTheDisk_data();
    void receiptRunMarksOnlyFilesOnTheDisk();
    void f6PreviewOfOnePatient();
    void f6ClosesQuietlyOnlyWithoutMonthRecord();
    void receiptRunStopsAtADamagedPage();
    void receiptRunStoppedSaysWhatItDid_data();
    void receiptRunStoppedSaysWhatItDid();
    void receiptRunNamesPatientsGoneSinceThePreview_data();
    void receiptRunNamesPatientsGoneSinceThePreview();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TfrmSinryoMeisaiPrint> m_win;
    TfrmSinryoMeisaiPrint &open();
    QStringList names() const;
};

void TestFormSinryoMeisaiPrint::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式, 本人家族区分) VALUES "
        "(1, '社保本人', 'ｱ', 1, 0, 1), (2, '国保本人', 'ｲ', 2, 2, 1), (3, '社保家族', 'ｳ', 1, 1, 2), "
        "(4, 'その他', 'ｴ', 1, 10, 1), (5, '国保退職', 'ｵ', 2, 4, 1);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, レセプト発行済) VALUES "
        "(1, 202404, 100, 1), (2, 202404, 200, NULL), (3, 202404, 300, 0), (4, 202404, 400, 0), (5, 202404, 500, 0);\n")));
}

void TestFormSinryoMeisaiPrint::cleanup()
{
    m_win.reset();
    delete rptSinryoNyuinGai;
    delete rptSinryoKarte;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

TfrmSinryoMeisaiPrint &TestFormSinryoMeisaiPrint::open()
{
    m_win = std::make_unique<TfrmSinryoMeisaiPrint>();
    m_win->setAttribute(Qt::WA_DeleteOnClose, false);
    return *m_win;
}

QStringList TestFormSinryoMeisaiPrint::names() const
{
    QStringList out;
    for (int r = 0; r < m_win->GridList->rowCount(); ++r)
        out << (m_win->GridList->item(r, 2) ? m_win->GridList->item(r, 2)->text() : QString());
    return out;
}

void TestFormSinryoMeisaiPrint::typeTextsAndFocus()
{
    TfrmSinryoMeisaiPrint &w = open();
    QCOMPARE(w.cmbReceptType->count(), 11);
    QCOMPARE(w.cmbReceptType->itemText(0), QStringLiteral("00:社保本人"));
    QCOMPARE(w.cmbReceptType->itemText(10), QStringLiteral("10:その他"));
    QCOMPARE(w.cmbReceptType->itemData(10).toInt(), 10);
    // Whenever the window comes to the front the receipt type has the focus.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE(QApplication::focusWidget(), w.cmbReceptType);
    w.btnPrint->setFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE(QApplication::focusWidget(), w.cmbReceptType);
}

void TestFormSinryoMeisaiPrint::typeGroupsList_data()
{
    QTest::addColumn<int>("choice");  // -1 social group, -2 national group, else the type
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("social") << -1 << QStringList{QStringLiteral("社保本人"), QStringLiteral("社保家族")};
    QTest::newRow("national") << -2 << QStringList{QStringLiteral("国保本人"), QStringLiteral("国保退職")};
    QTest::newRow("type 10 alone") << 10 << QStringList{QStringLiteral("その他")};
    QTest::newRow("type 2") << 2 << QStringList{QStringLiteral("国保本人")};
}

void TestFormSinryoMeisaiPrint::typeGroupsList()
{
    QFETCH(int, choice);
    QFETCH(QStringList, expected);
    TfrmSinryoMeisaiPrint &w = open();
    if (choice == -1) {
        w.btnSyaho->click();
    } else if (choice == -2) {
        w.btnKokuho->click();
    } else {
        w.btnKokuho->click();
        w.cmbReceptType->setCurrentIndex(choice);
        emit w.cmbReceptType->activated(choice);
        QCOMPARE(w.ReceiptGroup(), 0);
    }
    QCOMPARE(names(), expected);
    QCOMPARE(w.lblCount->text(), QStringLiteral("%1人").arg(QChar(char16_t(0xFF10 + expected.size()))));
}

void TestFormSinryoMeisaiPrint::emptyResultShowsOneEmptyRow()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.cmbReceptType->setCurrentIndex(5);
    emit w.cmbReceptType->activated(5);
    QCOMPARE(w.GridList->rowCount(), 1);
    QVERIFY(!w.GridList->item(0, 1) || w.GridList->item(0, 1)->text().isEmpty());
    QCOMPARE(w.lblCount->text(), QStringLiteral("０人"));
    // The empty row shows its row number.
    QVERIFY(w.GridList->item(0, 0));
    QCOMPARE(w.GridList->item(0, 0)->text(), QStringLiteral("1"));
    // A toggle on the empty row says that no flag could change, and writes nothing.
    const auto flags = [] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(IFNULL(レセプト発行済, 'N'), ',') FROM T_月次診療"), {});
    };
    const QVariant before = flags();
    w.GridList->setCurrentCell(0, 2);
    QTest::keyClick(w.GridList, Qt::Key_Space);
    QCOMPARE(m_env->messages.shown.size(), 1);
    QVERIFY(m_env->messages.lastText().startsWith(QStringLiteral("発行済みフラグを変更できませんでした。\n")));
    QCOMPARE(flags(), before);
}

void TestFormSinryoMeisaiPrint::flagToggleWritesAndShowsStoredFlagOnFailure()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.btnKokuho->click();
    QCOMPARE(names().first(), QStringLiteral("国保本人"));
    const auto stored = [] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT IFNULL(レセプト発行済, -1) FROM T_月次診療 WHERE 患者ID=2"), {})
            .toInt();
    };
    const QString before = w.GridList->item(0, 6)->text();
    // Space flips the flag whatever the column.
    w.GridList->setCurrentCell(0, 2);
    QTest::keyClick(w.GridList, Qt::Key_Space);
    QCOMPARE(stored(), 1);
    QVERIFY(w.GridList->item(0, 6)->text() != before);
    // A click on the flag column flips it back.
    emit w.GridList->cellClicked(0, 6);
    QCOMPARE(stored(), 0);
    QCOMPARE(w.GridList->item(0, 6)->text(), before);

    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "CREATE TRIGGER no_flag BEFORE UPDATE ON T_月次診療 BEGIN SELECT RAISE(ABORT, 'flag locked'); END;\n")));
    w.ToggleIssued(0);
    QCOMPARE(stored(), 0);
    QCOMPARE(w.GridList->item(0, 6)->text(), before);
    QVERIFY(m_env->messages.lastText().startsWith(QStringLiteral("発行済みフラグを変更できませんでした。\n")));
    QVERIFY(m_env->messages.lastText().contains(QStringLiteral("flag locked")));

    // Another program marked the receipt after the list was read: the
    // toggle is refused over it, and the grid shows the stored flag.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "DROP TRIGGER no_flag;\n"
        "UPDATE T_月次診療 SET レセプト発行済=1 WHERE 患者ID=2;\n")));
    const int shownBefore = m_env->messages.shown.size();
    w.ToggleIssued(0);
    QCOMPARE(stored(), 1);
    QVERIFY(w.GridList->item(0, 6)->text() != before);
    QCOMPARE(m_env->messages.shown.size(), shownBefore + 1);
    QCOMPARE(m_env->messages.lastText(), ChangedElsewhereMessage());

    // While another program writes, the message says so, its detail below.
    const QString shownStored = w.GridList->item(0, 6)->text();
    {
        WriteLockHolder other(TDM1::DBIryo());
        QVERIFY(other.held());
        w.ToggleIssued(0);
        QCOMPARE(anotherProgramWritingFault(m_env->messages.lastText(), QStringLiteral("発行済みフラグを変更できませんでした。")),
                 QString());
    }
    QCOMPARE(stored(), 1);
    QCOMPARE(w.GridList->item(0, 6)->text(), shownStored);
}

void TestFormSinryoMeisaiPrint::settingsRoundTrip()
{
    {
        TfrmSinryoMeisaiPrint &w = open();
        QVERIFY(w.RadioButtonNew->isChecked());
        QVERIFY(!w.chkTeikei->isChecked());
        QCOMPARE(w.GetPrintMode(), 1);
        w.RadioButtonSyobyo->click();
        w.chkTeikei->click();
    }
    QCOMPARE(RegReadUserInteger(QStringLiteral("MeisaiPrintMode"), -1), 2);
    QCOMPARE(RegReadUserInteger(QStringLiteral("TeikeiPrintMode"), -1), 1);
    TfrmSinryoMeisaiPrint &w = open();
    QVERIFY(w.RadioButtonSyobyo->isChecked());
    QVERIFY(w.chkTeikei->isChecked());
    QCOMPARE(w.GetPrintMode(), 3);
    // An unknown stored mode leaves new issues chosen.
    RegWriteUserInteger(QStringLiteral("MeisaiPrintMode"), 9);
    QVERIFY(open().RadioButtonNew->isChecked());
}

void TestFormSinryoMeisaiPrint::f6ShowsValuesAfterDiseaseOnlyRun()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.RadioButtonSyobyo->click();
    w.btnSyaho->click();
    w.btnPrint->click();
    QVERIFY(rptSinryoNyuinGai);
    RegisterReceiptPreview();
    // F6 from treatment entry: the patient-month with its values.
    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202404));
    QVERIFY(rptSinryoNyuinGai);
    QCOMPARE(rptSinryoNyuinGai->ShownPatient(), 1);
    QVERIFY(rptPreviewSinryo && rptPreviewSinryo->Owner() == rptSinryoNyuinGai);
    // Values are shown: not the disease-only mode of the run before.
    QCOMPARE(rptSinryoNyuinGai->PrintMode(), 0);
    QVERIFY(rptSinryoNyuinGai->ShownPage());
}

// The receipt and the medical-record listing share the treatment preview:
// whichever starts last has it, the other gives way.
void TestFormSinryoMeisaiPrint::oneTreatmentPreviewAtATime()
{
    RegisterReceiptPreview();
    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202404));
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo && rptPreviewSinryo->Owner() == rptSinryoNyuinGai);

    auto *karte = new TrptSinryoKarte;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rptSinryoNyuinGai);
    QCOMPARE(rptSinryoKarte, karte);

    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202404));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rptSinryoNyuinGai);
    QVERIFY(!rptSinryoKarte);
}

// Once the receipt preview closes, the keyboard is back on the 印刷 button
// that asked for it, although the window puts it on the receipt type
// whenever it comes to the front otherwise.
void TestFormSinryoMeisaiPrint::keyboardBackOnPrintAfterPreview()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.btnSyaho->click();
    w.btnPrint->setFocus();
    QTRY_VERIFY(w.btnPrint->hasFocus());
    w.btnPrint->click();
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
    QTRY_VERIFY(rptPreviewSinryo->isActiveWindow());
    rptPreviewSinryo->btnClose->click();
    QTRY_VERIFY(!rptPreviewSinryo);
    QTRY_VERIFY(w.isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), w.btnPrint);
    QTest::qWait(50);
    QCOMPARE(QApplication::focusWidget(), w.btnPrint);
}

// From the receipt preview into treatment entry, both task windows of the
// main window. The main window coming to the front again leaves the
// keyboard in treatment entry, and a click on a group button of the item
// picker (a control that takes no focus) is no leaving: the preview stays
// hidden and typed text goes into the picker, not into the selection
// window's receipt type, where Enter would start a print. Another task
// window brought to the front is a leaving: the preview comes back.
void TestFormSinryoMeisaiPrint::keyboardStaysInTreatmentEntryAfterTheJump()
{
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.resize(1200, 900);
    menu.show();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    auto *selection = new TfrmSinryoMeisaiPrint;
    OpenChildWindow(selection);
    const QPointer<TfrmSinryoMeisaiPrint> sel = selection;
    auto *selectionFrame = qobject_cast<QMdiSubWindow *>(selection->parentWidget());
    QVERIFY(selectionFrame);
    QTRY_COMPARE(QApplication::focusWidget(), selection->cmbReceptType);
    selection->btnSyaho->click();
    const int type = selection->cmbReceptType->currentIndex();
    selection->btnPrint->click();
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
    QTRY_VERIFY(rptPreviewSinryo->isActiveWindow());

    rptPreviewSinryo->btnSinryoInput->click();
    const QPointer<TfrmSinryo> entry = frmSinryo;
    QVERIFY(entry);
    const auto closeEntry = qScopeGuard([&entry] {
        if (entry)
            entry->close();
    });
    QVERIFY(qobject_cast<QMdiSubWindow *>(entry->parentWidget()));
    QVERIFY(!rptPreviewSinryo->isVisible());
    // The preview hidden, the main window comes to the front again.
    menu.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    QTest::qWait(50);
    QVERIFY(!rptPreviewSinryo->isVisible());
    QVERIFY(entry->isAncestorOf(QApplication::focusWidget()));

    // The item picker, and a click on its 60 検査 button.
    QTest::keyClick(entry, Qt::Key_F5);
    TfrmSinryoSinryo *page = entry->ItemPage();
    QVERIFY(page);
    const QRect cell = page->GridMeisai->visualItemRect(page->GridMeisai->item(0, 2));
    QTest::mouseClick(page->GridMeisai->viewport(), Qt::LeftButton, {}, cell.center());
    TfrmSinryoView *picker = page->Picker();
    QVERIFY(picker && picker->isVisible());
    QPushButton *kensa = nullptr;
    for (QPushButton *b : picker->btnSinryo)
        if (b->text().startsWith(QStringLiteral("60")))
            kensa = b;
    QVERIFY(kensa);
    QTest::mouseClick(kensa, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(!rptPreviewSinryo->isVisible());
    QVERIFY(menu.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), picker->EditSearch);
    // Typed into the receipt type, "10" would choose 10:その他.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    QCOMPARE(picker->EditSearch->text(), QStringLiteral("10"));
    QCOMPARE(selection->cmbReceptType->currentIndex(), type);
    QVERIFY(!rptPreviewSinryo->isVisible());

    // The selection window brought to the front takes the keyboard, and
    // treatment entry, left, has the preview shown again.
    picker->btnCancel->click();
    menu.MdiArea()->setActiveSubWindow(selectionFrame);
    QTRY_COMPARE(QApplication::focusWidget(), selection->cmbReceptType);
    QTRY_VERIFY(rptPreviewSinryo->isVisible());
}

// Pixels of the shown sheet in the form's design colour (its labels and
// lines), at a small zoom.
static int designPixels(const ReportPage *page)
{
    if (!page)
        return 0;
    const QImage img = page->toImage(0.5).convertToFormat(QImage::Format_RGB32);
    const QRgb design = TReceiptSheet::DesignColor().rgb();
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += line[x] == design;
    }
    return n;
}

// Printing draws the sheets in black for plain paper; afterwards the
// preview shows the same patient in the form's colours again.
void TestFormSinryoMeisaiPrint::previewInDesignColoursAfterPrinting()
{
    RegWriteUserInteger(QStringLiteral("TeikeiPrintMode"), 0);
    RegisterReceiptPreview();
    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202404));
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
    const int before = designPixels(rptSinryoNyuinGai->ShownPage());
    QVERIFY(before > 0);

    QTimer::singleShot(0, qApp, [] {
        QVERIFY(frmPrintSetSinryo);
        frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
        frmPrintSetSinryo->btnPrint->click();
    });
    rptPreviewSinryo->btnPrint->click();
    QTRY_VERIFY(!QDir(m_env->pdfDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());

    QVERIFY(rptSinryoNyuinGai);
    QCOMPARE(rptSinryoNyuinGai->ShownPatient(), 1);
    QCOMPARE(designPixels(rptSinryoNyuinGai->ShownPage()), before);
}

// Gives a patient of 202404 forty remark entries: two sheets.
static bool twoSheets(int patient)
{
    return execScript(TDM1::DBIryo(), QStringLiteral(
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 40)\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査)\n"
        " SELECT %1, 202404, 1, n, 4000, 0, 2, '処置' || n, 1, 1, 100 + n, 0 FROM d;\n").arg(patient));
}

// Where the receipt preview stands: patient, sheet, the page box, and
// whether next and prior can be pressed.
static QString previewAt()
{
    if (!rptSinryoNyuinGai || !rptPreviewSinryo)
        return QStringLiteral("no preview");
    return QStringLiteral("%1/%2 page %3 next %4 prior %5")
        .arg(rptSinryoNyuinGai->ShownPatient())
        .arg(rptSinryoNyuinGai->ShownSheet())
        .arg(rptPreviewSinryo->Ed_Page->text())
        .arg(rptPreviewSinryo->btnNext->isEnabled())
        .arg(rptPreviewSinryo->btnPrior->isEnabled());
}

// Two patients of two sheets each: next reaches every sheet, a
// continuation sheet under its patient's page number; prior goes back to
// each patient's first sheet.
void TestFormSinryoMeisaiPrint::previewReachesEverySheet()
{
    QVERIFY(twoSheets(1) && twoSheets(3));
    TfrmSinryoMeisaiPrint &w = open();
    w.RadioButtonAll->click();
    w.btnSyaho->click();
    QCOMPARE(names(), (QStringList{QStringLiteral("社保本人"), QStringLiteral("社保家族")}));
    w.btnPrint->click();
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
    QCOMPARE(rptPreviewSinryo->pnlMaxPage->text().trimmed(), QStringLiteral("2"));
    QCOMPARE(previewAt(), QStringLiteral("1/1 page 1 next 1 prior 0"));
    const QStringList forward = {QStringLiteral("1/2 page 1 next 1 prior 1"), QStringLiteral("3/1 page 2 next 1 prior 1"),
                                 QStringLiteral("3/2 page 2 next 0 prior 1")};
    for (const QString &expected : forward) {
        rptPreviewSinryo->btnNext->click();
        QCOMPARE(previewAt(), expected);
    }
    // Each sheet drawn is the one stood on: the continuation carries the mark.
    QVERIFY(rptSinryoNyuinGai->ShownPage()->texts().contains(QStringLiteral("※※※　前項のつづき　※※※")));
    // From the last patient's continuation sheet to the first patient's
    // first sheet, then to its own first sheet from its continuation.
    rptPreviewSinryo->btnPrior->click();
    QCOMPARE(previewAt(), QStringLiteral("1/1 page 1 next 1 prior 0"));
    QVERIFY(!rptSinryoNyuinGai->ShownPage()->texts().contains(QStringLiteral("※※※　前項のつづき　※※※")));
    rptPreviewSinryo->btnNext->click();
    rptPreviewSinryo->btnPrior->click();
    QCOMPARE(previewAt(), QStringLiteral("1/1 page 1 next 1 prior 0"));
    rptPreviewSinryo->btnNext->click();
    rptPreviewSinryo->btnNext->click();
    rptPreviewSinryo->btnPrior->click();
    QCOMPARE(previewAt(), QStringLiteral("1/1 page 1 next 1 prior 0"));
    // The patient jump lands on a first sheet; the buttons follow.
    QVERIFY(rptSinryoNyuinGai->MoveToPatient(3));
    QCOMPARE(previewAt(), QStringLiteral("3/1 page 2 next 1 prior 1"));
}

void TestFormSinryoMeisaiPrint::receiptRunOnAFullDiskSaysSo_data()
{
    QTest::addColumn<QString>("space");
    QTest::newRow("full from the start") << "none";
    QTest::newRow("fills with the file's last bytes") << "all but one";
}

// A receipt run to the PDF printer whose folder fills up says the disk is
// full, leaves no file and marks no receipt of the failed job as issued.
void TestFormSinryoMeisaiPrint::receiptRunOnAFullDiskSaysSo()
{
    QFETCH(QString, space);
    const auto unlimited = qScopeGuard([] { SetPdfSpaceLeft(-1); });
    QVERIFY(twoSheets(1) && twoSheets(3));
    const auto flags = [] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(IFNULL(レセプト発行済, 'N'), ',') FROM T_月次診療"), {});
    };
    const auto run = [this] {
        TfrmSinryoMeisaiPrint &w = open();
        w.RadioButtonAll->click();
        w.btnSyaho->click();
        w.btnPrint->click();
        QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
        QTimer::singleShot(0, qApp, [] {
            QVERIFY(frmPrintSetSinryo);
            frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
            frmPrintSetSinryo->btnPrint->click();
        });
        rptPreviewSinryo->btnPrint->click();
        delete rptSinryoNyuinGai;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The size of the run's file, from a run that has room.
    const QString pdfDir = m_env->pdfDir();
    const QVariant unprinted = flags();
    run();
    const QStringList files = QDir(pdfDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const qint64 size = QFileInfo(pdfDir + QLatin1Char('/') + files.first()).size();
    QVERIFY(QFile::remove(pdfDir + QLatin1Char('/') + files.first()));
    QVERIFY(flags() != unprinted);
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral("UPDATE T_月次診療 SET レセプト発行済 = 0 WHERE 患者ID = 3;\n")));
    const QVariant before = flags();
    m_env->messages.clear();

    SetPdfSpaceLeft(space == QLatin1String("none") ? 0 : size - 1);
    run();
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("プリンタ「Orvane PDF」への印刷に失敗しました。\nディスクの空き容量が足りません．\nフォルダ：")
                 + QDir::toNativeSeparators(QFileInfo(pdfDir + QStringLiteral("/x")).absolutePath()));
    QCOMPARE(QDir(pdfDir).entryList(QDir::Files), QStringList());
    QCOMPARE(flags(), before);
}

void TestFormSinryoMeisaiPrint::receiptRunMarksOnlyFilesOnTheDisk_data()
{
    QTest::addColumn<int>("failing");   // the step of putting the file in place that fails; -1: none
    QTest::newRow("file on the disk") << -1;
    QTest::newRow("file's sync fails") << int(PdfFileStep::SyncFile);
    QTest::newRow("folder's sync fails") << int(PdfFileStep::SyncFolder);
}

// A receipt run to the PDF printer marks its receipts as issued only once
// the file is on the disk under its name: at every step of putting it
// there the marks are still as before, and a step that fails leaves no
// file and no mark, so that an "unissued only" run prints them again.
void TestFormSinryoMeisaiPrint::receiptRunMarksOnlyFilesOnTheDisk()
{
    QFETCH(int, failing);
    const auto noHook = qScopeGuard([] { SetPdfFileStepHook({}); });
    QVERIFY(twoSheets(1) && twoSheets(3));
    const auto flags = [] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(IFNULL(レセプト発行済, 'N'), ',') FROM T_月次診療"), {});
    };
    const QVariant before = flags();
    QStringList stepsSeen;
    SetPdfFileStepHook([&](PdfFileStep step, const QString &) {
        stepsSeen << QString::number(int(step)) + (flags() == before ? QStringLiteral(" unmarked") : QStringLiteral(" marked"));
        return int(step) != failing;
    });
    TfrmSinryoMeisaiPrint &w = open();
    w.RadioButtonAll->click();
    w.btnSyaho->click();
    w.btnPrint->click();
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
    QTimer::singleShot(0, qApp, [] {
        QVERIFY(frmPrintSetSinryo);
        frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
        frmPrintSetSinryo->btnPrint->click();
    });
    rptPreviewSinryo->btnPrint->click();
    delete rptSinryoNyuinGai;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QStringList all{QStringLiteral("0 unmarked"), QStringLiteral("1 unmarked"), QStringLiteral("2 unmarked")};
    QCOMPARE(stepsSeen, failing < 0 ? all : all.mid(0, failing + 1));
    const QStringList files = QDir(m_env->pdfDir()).entryList(QDir::Files);
    if (failing < 0) {
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().endsWith(QLatin1String(".pdf")));
        QVERIFY(flags() != before);
        return;
    }
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("プリンタ「Orvane PDF」への印刷に失敗しました。\nディスクの読み書きに失敗しました．\nフォルダ：")
                 + QDir::toNativeSeparators(QFileInfo(m_env->pdfDir() + QStringLiteral("/x")).absolutePath()));
    QCOMPARE(files, QStringList());
    QCOMPARE(flags(), before);
}

// F6 of treatment entry: one patient, both its sheets, without the
// patient jump and treatment entry.
void TestFormSinryoMeisaiPrint::f6PreviewOfOnePatient()
{
    QVERIFY(twoSheets(1));
    RegisterReceiptPreview();
    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202404));
    QVERIFY(rptSinryoNyuinGai && rptPreviewSinryo);
    QCOMPARE(previewAt(), QStringLiteral("1/1 page 1 next 1 prior 0"));
    rptPreviewSinryo->btnNext->click();
    QCOMPARE(previewAt(), QStringLiteral("1/2 page 1 next 0 prior 1"));
    rptPreviewSinryo->btnPrior->click();
    QCOMPARE(previewAt(), QStringLiteral("1/1 page 1 next 1 prior 0"));

    QVERIFY(rptPreviewSinryo->btnMovePage->isHidden());
    QVERIFY(rptPreviewSinryo->btnSinryoInput->isHidden());
    // Neither the button nor Enter in the page box reaches them.
    rptPreviewSinryo->btnSinryoInput->click();
    QVERIFY(!frmSinryo);
    QVERIFY(rptPreviewSinryo->isVisible());
    QTest::keyClick(rptPreviewSinryo->Ed_Page, Qt::Key_Return);
    QVERIFY(!frmSinryoKanjaMove);

    // A run from the selection window shows both again.
    TfrmSinryoMeisaiPrint &w = open();
    w.RadioButtonAll->click();
    w.btnSyaho->click();
    w.btnPrint->click();
    QVERIFY(rptPreviewSinryo);
    QVERIFY(!rptPreviewSinryo->btnMovePage->isHidden());
    QVERIFY(!rptPreviewSinryo->btnSinryoInput->isHidden());
}

void TestFormSinryoMeisaiPrint::f6ClosesQuietlyOnlyWithoutMonthRecord()
{
    RegisterReceiptPreview();
    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202403));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rptSinryoNyuinGai);
    QVERIFY(!rptPreviewSinryo || !rptPreviewSinryo->isVisible());
    QVERIFY(m_env->messages.shown.isEmpty());
    // The report itself says false.
    auto *rep = new TrptSinryoNyuinGai;
    QVERIFY(!rep->PreviewPatient(2, 202403, false));
    QVERIFY(m_env->messages.shown.isEmpty());

    // A month's record that cannot be read is not taken for a missing one:
    // the failure is shown and nothing opens.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral("ALTER TABLE T_月次診療 RENAME TO T_月次診療_moved;\n")));
    QVERIFY(SinryoPreview::PreviewPatient(nullptr, 1, 202404));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!rptSinryoNyuinGai);
    QVERIFY(!rptPreviewSinryo || !rptPreviewSinryo->isVisible());
    QCOMPARE(m_env->messages.shown.size(), 1);
    QVERIFY(m_env->messages.lastText().contains(QStringLiteral("T_月次診療")));
}

// A page of a patient's items damaged while the program runs: the run
// stops at that patient with the file's fault; no sheet of the items read
// before the damage is printed and no receipt is marked as issued.
void TestFormSinryoMeisaiPrint::receiptRunStopsAtADamagedPage()
{
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 600)\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査)\n"
        " SELECT 2, 202404, 1 + n / 30, n, 4000, 0, 2, printf('処置%04d', n), 1, 1, 10, 0 FROM d;\n")));
    const auto flags = [] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(IFNULL(レセプト発行済, 'N'), ',') FROM T_月次診療"), {});
    };
    const QVariant before = flags();
    TReceiptChoice choice;
    choice.Month = 202404;
    choice.Group = 2; // patients 2 and 5, in that order
    auto *rep = new TrptSinryoNyuinGai;
    QVERIFY(rep->PreviewMonth(choice, true));
    QCOMPARE(rep->ShownPatient(), 2);
    const qint64 middle = scalar(TDM1::DBIryo(), QStringLiteral("SELECT rowid FROM T_月次診療明細 WHERE 行 = 300")).toLongLong();
    QVERIFY(DamagePageOfRow(m_env->path(QStringLiteral("IryoData.Mdb")), QStringLiteral("T_月次診療明細"), middle));
    m_env->messages.clear();

    EnsurePrintSetSinryo()->SetOwner(rep);
    frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    rep->PrintAll();
    QVERIFY(!m_env->messages.shown.isEmpty());
    for (const FakeMessages::Shown &m : m_env->messages.shown)
        QVERIFY2(m.text.startsWith(QStringLiteral("データベースのファイルが壊れています．")), qPrintable(m.text));
    QVERIFY(rep->LastPdfPaths().isEmpty());
    QVERIFY(QDir(m_env->pdfDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    QCOMPARE(flags(), before);
    // Nor does the preview show a sheet of the patient read in part.
    QVERIFY(!rep->ShownPage());
}

void TestFormSinryoMeisaiPrint::receiptRunStoppedSaysWhatItDid_data()
{
    // Jobs of two sheets over 21 (one sheet), 22 (two), 23 (one), 24 (two),
    // 25 (one) and 26 (600 items, many sheets): job 1 holds 21 and the first
    // sheet of 22, job 2 the second sheet of 22 and 23, job 3 24, job 4 25.
    QTest::addColumn<QString>("fault");       // what fails: marks, commit, step, full, damage
    QTest::addColumn<int>("atJob");           // in which job (damage: none)
    QTest::addColumn<QString>("error");       // how the message begins
    QTest::addColumn<QString>("summary");     // under the error; %1.. the PDF files
    QTest::addColumn<QString>("pages");       // the patients on each page of each file
    QTest::addColumn<QString>("flags");       // the issued flags afterwards

    const QString job1 = QStringLiteral("  %1\n    2枚（患者1人，患者番号 22 の1枚目）を印刷し，患者番号 22 のほかは発行済みにしました．\n");
    const QString job2 = QStringLiteral("  %2\n    2枚（患者番号 22 の2枚目，患者1人）を印刷し，発行済みにしました．\n");
    const QString pdfError = QStringLiteral("プリンタ「Orvane PDF」への印刷に失敗しました。\nディスクの読み書きに失敗しました．\n");
    // The marks' reason in the clinic's words alone, without the database's.
    const QString busy = QStringLiteral("発行済みフラグを変更できませんでした。\n"
                                        "他のプログラムがデータを書き込み中です．しばらくしてからやり直してください．\n\n");
    QTest::newRow("marks fail after the second job")
        << "marks" << 2 << busy
        << QStringLiteral("止まるまでに印刷したもの：\n") + job1
               + QStringLiteral("  %2\n    2枚（患者番号 22 の2枚目，患者1人）を印刷しましたが，発行済みにできませんでした．\n"
                                "印刷していないもの：\n"
                                "  患者番号 24 から後の3人は，印刷も発行済みにもしていません．")
        << "21,22|22,23" << "21:1,22:0,23:0,24:0,25:0,26:0";
    QTest::newRow("marks fail after the first job, a patient split")
        << "marks" << 1 << busy
        << QStringLiteral("止まるまでに印刷したもの：\n"
                          "  %1\n    2枚（患者1人，患者番号 22 の1枚目）を印刷しましたが，発行済みにできませんでした．\n"
                          "印刷していないもの：\n"
                          "  患者番号 22 は，2枚目から後を印刷しておらず，発行済みにもしていません．\n"
                          "  患者番号 23 から後の4人は，印刷も発行済みにもしていません．")
        << "21,22" << "21:0,22:0,23:0,24:0,25:0,26:0";
    // The marks' commit fails at the disk: it may yet be completed when the
    // file is next opened, so the words say neither marked nor unmarked.
    QTest::newRow("marks' commit fails after the second job")
        << "commit" << 2
        << QStringLiteral("発行済みフラグの書き込みを確定できませんでした。\nディスクの読み書きに失敗しました．\n\n")
        << QStringLiteral("止まるまでに印刷したもの：\n") + job1
               + QStringLiteral("  %2\n    2枚（患者番号 22 の2枚目，患者1人）を印刷しましたが，発行済みになったかどうかはわかりません"
                                "（診療報酬印刷の画面の「発行済」で確かめてください）．\n"
                                "印刷していないもの：\n"
                                "  患者番号 24 から後の3人は，印刷も発行済みにもしていません．")
        << "21,22|22,23" << "21:1,22:0,23:0,24:0,25:0,26:0";
    QTest::newRow("the second job's file not written, a patient split")
        << "step" << 2 << pdfError
        << QStringLiteral("止まるまでに印刷したもの：\n") + job1
               + QStringLiteral("印刷していないもの：\n"
                                "  印刷途中の2枚は取り消しました．\n"
                                "  患者番号 22 は，2枚目から後を印刷しておらず，発行済みにもしていません．\n"
                                "  患者番号 23 から後の4人は，印刷も発行済みにもしていません．")
        << "21,22" << "21:1,22:0,23:0,24:0,25:0,26:0";
    QTest::newRow("the third job's file not written")
        << "step" << 3 << pdfError
        << QStringLiteral("止まるまでに印刷したもの：\n") + job1 + job2
               + QStringLiteral("印刷していないもの：\n"
                                "  印刷途中の2枚は取り消しました．\n"
                                "  患者番号 24 から後の3人は，印刷も発行済みにもしていません．")
        << "21,22|22,23" << "21:1,22:1,23:1,24:0,25:0,26:0";
    QTest::newRow("the PDF folder full in the second job")
        << "full" << 2 << QStringLiteral("プリンタ「Orvane PDF」への印刷に失敗しました。\nディスクの空き容量が足りません．\n")
        << QStringLiteral("止まるまでに印刷したもの：\n") + job1
               + QStringLiteral("印刷していないもの：\n"
                                "  印刷途中の2枚は取り消しました．\n"
                                "  患者番号 22 は，2枚目から後を印刷しておらず，発行済みにもしていません．\n"
                                "  患者番号 23 から後の4人は，印刷も発行済みにもしていません．")
        << "21,22" << "21:1,22:0,23:0,24:0,25:0,26:0";
    QTest::newRow("a damaged page of the last patient")
        << "damage" << 0 << QStringLiteral("データベースのファイルが壊れています．")
        << QStringLiteral("止まるまでに印刷したもの：\n") + job1 + job2
               + QStringLiteral("  %3\n    2枚（患者1人）を印刷し，発行済みにしました．\n"
                                "印刷していないもの：\n"
                                "  印刷途中の1枚は取り消しました．\n"
                                "  患者番号 25 から後の2人は，印刷も発行済みにもしていません．")
        << "21,22|22,23|24,24" << "21:1,22:1,23:1,24:1,25:0,26:0";
}

// A receipt run that stops says under the error what it printed and
// marked: each file with its sheets, a patient whose sheets lie in two
// files named with the sheets in each, and from where nothing was printed.
// Every sentence is checked against the files on the disk (the patient on
// each page) and the issued flags in the file.
void TestFormSinryoMeisaiPrint::receiptRunStoppedSaysWhatItDid()
{
    QFETCH(QString, fault);
    QFETCH(int, atJob);
    QFETCH(QString, error);
    QFETCH(QString, summary);
    QFETCH(QString, pages);
    QFETCH(QString, flags);
    SetReceiptSheetsPerJob(2);
    // No file of the process may grow (nor be written) while the limit is 0.
    rlimit fileSize{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &fileSize), 0);
    const auto noFileLimit = [fileSize] { setrlimit(RLIMIT_FSIZE, &fileSize); };
    const auto restore = qScopeGuard([noFileLimit] {
        noFileLimit();
        SetReceiptSheetsPerJob(0);
        SetPdfFileStepHook({});
        SetPdfSpaceLeft(-1);
    });
    const QStringList names{QStringLiteral("青木一郎"), QStringLiteral("石井二郎"), QStringLiteral("上田三郎"),
                            QStringLiteral("遠藤四郎"), QStringLiteral("大野五郎"), QStringLiteral("小川六郎")};
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式, 本人家族区分) VALUES "
        "(21, '%1', 'ｶ', 1, 0, 1), (22, '%2', 'ｷ', 2, 0, 1), (23, '%3', 'ｸ', 1, 0, 1), "
        "(24, '%4', 'ｹ', 2, 0, 1), (25, '%5', 'ｺ', 1, 0, 1), (26, '%6', 'ﾝ', 2, 0, 1);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, レセプト発行済) VALUES "
        "(21, 202404, 137, 0), (22, 202404, 4463, 0), (23, 202404, 258, 0), (24, 202404, 4471, 0), "
        "(25, 202404, 391, 0), (26, 202404, 6000, 0);\n"
        "WITH RECURSIVE p(id) AS (VALUES (21), (23), (25)),\n"
        " d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 3)\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査)\n"
        " SELECT id, 202404, 1, n, 4000, 0, 2, '処置' || n, 1, 1, 40 + n, 0 FROM p, d;\n"
        "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 600)\n"
        "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査)\n"
        " SELECT 26, 202404, 1 + n / 30, n, 4000, 0, 2, '処置' || substr('000' || n, -4), 1, 1, 10, 0 FROM d;\n")
        .arg(names[0], names[1], names[2], names[3], names[4], names[5])));
    QVERIFY(twoSheets(22) && twoSheets(24));
    const auto storedFlags = [] {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(患者ID || ':' || IFNULL(レセプト発行済, 'N'), ',') "
                                                     "FROM (SELECT * FROM T_月次診療 WHERE 患者ID > 20 ORDER BY 患者ID)"),
                      {}).toString();
    };
    TReceiptChoice choice;
    choice.Month = 202404;
    choice.ReceiptType = 0;
    auto *rep = new TrptSinryoNyuinGai;
    QVERIFY(rep->PreviewMonth(choice, true));
    QCOMPARE(rep->Patients(), (QList<int>{21, 22, 23, 24, 25, 26}));

    // The fault, at its job: each job's file passes its three steps in turn.
    std::unique_ptr<WriteLockHolder> otherWriter;
    int job = 0;
    SetPdfFileStepHook([&](PdfFileStep step, const QString &) {
        if (step == PdfFileStep::SyncFile)
            ++job;
        // The folder fills up once the job before is on the disk.
        if (fault == QLatin1String("full") && job == atJob - 1 && step == PdfFileStep::SyncFolder)
            SetPdfSpaceLeft(0);
        if (job != atJob)
            return true;
        if (fault == QLatin1String("step"))
            return step != PdfFileStep::Rename;
        // The file is in place: the job's marks meet another program writing.
        if (fault == QLatin1String("marks") && step == PdfFileStep::SyncFolder)
            otherWriter = std::make_unique<WriteLockHolder>(TDM1::DBIryo());
        // The file is in place: the marks' commit then cannot write to the disk.
        if (fault == QLatin1String("commit") && step == PdfFileStep::SyncFolder) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit none = fileSize;
            none.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &none);
        }
        return true;
    });
    if (fault == QLatin1String("damage")) {
        const qint64 middle =
            scalar(TDM1::DBIryo(), QStringLiteral("SELECT rowid FROM T_月次診療明細 WHERE 患者ID = 26 AND 行 = 300")).toLongLong();
        QVERIFY(DamagePageOfRow(m_env->path(QStringLiteral("IryoData.Mdb")), QStringLiteral("T_月次診療明細"), middle));
    }
    m_env->messages.clear();

    EnsurePrintSetSinryo()->SetOwner(rep);
    frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    rep->PrintAll();
    noFileLimit();
    if (fault == QLatin1String("marks"))
        QVERIFY(otherWriter && otherWriter->held());
    otherWriter.reset();

    QCOMPARE(m_env->messages.shown.size(), 1);
    const QString text = m_env->messages.lastText();
    QVERIFY2(text.startsWith(error), qPrintable(text));
    // The files named are those on the disk, in the run's order.
    const QStringList pdfs = rep->LastPdfPaths();
    QCOMPARE(QDir(m_env->pdfDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), pdfs.size());
    QString expected = summary;
    for (const QString &pdf : pdfs)
        expected = expected.arg(QDir::toNativeSeparators(pdf));
    QVERIFY2(text.endsWith(QStringLiteral("\n\n") + expected), qPrintable(text));
    // Each file holds the sheets the message gives it, of those patients.
    QStringList printed;
    for (const QString &pdf : pdfs) {
        QStringList onPages;
        for (const QString &page : pdfPages(pdf)) {
            QStringList on;
            for (int i = 0; i < names.size(); ++i)
                if (page.contains(names[i]))
                    on << QString::number(21 + i);
            onPages << on.join(QLatin1Char('+'));
        }
        printed << onPages.join(QLatin1Char(','));
    }
    QCOMPARE(printed.join(QLatin1Char('|')), pages);
    // The marks are those the message gives.
    QCOMPARE(storedFlags(), flags);
}

void TestFormSinryoMeisaiPrint::receiptRunNamesPatientsGoneSinceThePreview_data()
{
    QTest::addColumn<QString>("change");  // made to 社保本人 (1) between the preview and the print
    QTest::addColumn<QString>("named");
    QTest::newRow("renumbered in the register") << QStringLiteral(
        "UPDATE T_患者 SET 患者ID = 11 WHERE 患者ID = 1;\n"
        "UPDATE T_月次診療 SET 患者ID = 11 WHERE 患者ID = 1;\n") << QStringLiteral("11　社保本人");
    QTest::newRow("deleted") << QStringLiteral(
        "DELETE FROM T_患者 WHERE 患者ID = 1;\n"
        "DELETE FROM T_月次診療 WHERE 患者ID = 1;\n") << QStringLiteral("1　社保本人");
    QTest::newRow("month record deleted") << QStringLiteral("DELETE FROM T_月次診療 WHERE 患者ID = 1;\n")
                                          << QStringLiteral("1　社保本人");
}

// A patient of the run whose patient-month is no longer under the number
// the preview read is not printed, and is named at the run's end as the
// patients changed during printing are; the others print and are marked.
void TestFormSinryoMeisaiPrint::receiptRunNamesPatientsGoneSinceThePreview()
{
    QFETCH(QString, change);
    QFETCH(QString, named);
    TReceiptChoice choice;
    choice.Month = 202404;
    choice.Group = 1;      // 社保本人 (1) and 社保家族 (3), in that order
    choice.PrintMode = 2;  // with reissues
    auto *rep = new TrptSinryoNyuinGai;
    QVERIFY(rep->PreviewMonth(choice, true));
    QCOMPARE(rep->Patients(), (QList<int>{1, 3}));
    QVERIFY(execScript(TDM1::DBIryo(), change));
    m_env->messages.clear();

    EnsurePrintSetSinryo()->SetOwner(rep);
    frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
    rep->PrintAll();
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("印刷の前に変更または削除された患者は印刷しませんでした：\n") + named);
    const QStringList pdfs = rep->LastPdfPaths();
    QCOMPARE(pdfs.size(), 1);
    const QStringList pages = pdfPages(pdfs.first());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().contains(QStringLiteral("社保家族")));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT レセプト発行済 FROM T_月次診療 WHERE 患者ID = 3")).toInt(), 1);
}

QTEST_MAIN(TestFormSinryoMeisaiPrint)
#include "tst_formsinryomeisaiprint.moc"
