#include "testsupport/TestSupport.h"
#include "testsupport/FakePreviewOwner.h"

#include "core/report/ReportLayout.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/FormPrintSet.h"
#include "core/ui/PrintFrameStyle.h"
#include "core/ui/RepPreview.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

using namespace TestSupport;

// Reports of twelve pages unless told otherwise.
class FakeOwner : public FakePreviewOwner {
public:
    FakeOwner()
    {
        pages = 12;
        current = 1;
    }
};

class TestSubPrintFrame : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void leavingThePageFields();
    void printerChoiceAppliesAtOnce();
    void pagePreviewWithoutPatientButtons();
    void priorNextAtTheEnds_data();
    void priorNextAtTheEnds();
    void listPreviewOwnsItsDialog();
    void printingWindowStaysCentred();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestSubPrintFrame::init()
{
    m_env = std::make_unique<TestEnv>();
    SetPrintFrameStyle(TPrintFrameStyle::PrintProgram());
}

void TestSubPrintFrame::cleanup()
{
    SetPrintFrameStyle(TPrintFrameStyle{});
    m_env.reset();
}

void TestSubPrintFrame::leavingThePageFields()
{
    FakeOwner owner;
    TfrmPrintSetSinryo dlg;
    dlg.SetOwner(&owner);
    dlg.show();
    dlg.RadioPage->click();
    // 9 to 4: leaving the end field refuses and puts the start page back in it.
    dlg.EditStartPage->setText(QStringLiteral("9"));
    QVERIFY(dlg.EditStartPageExit());
    dlg.EditEndPage->setText(QStringLiteral("4"));
    m_env->messages.clear();
    QVERIFY(!dlg.EditEndPageExit());
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("開始ページより小さい値になっています。"));
    QCOMPARE(dlg.EditEndPage->text(), QStringLiteral("9"));
    QCOMPARE(owner.layout.lastPage, 9);
    // An end past the page count becomes the page count, silently.
    dlg.EditEndPage->setText(QStringLiteral("99"));
    m_env->messages.clear();
    QVERIFY(dlg.EditEndPageExit());
    QCOMPARE(dlg.EditEndPage->text(), QStringLiteral("12"));
    QVERIFY(m_env->messages.shown.isEmpty());
    // Not a number: the message and the report's page back.
    dlg.EditStartPage->setText(QString());
    QVERIFY(!dlg.EditStartPageExit());
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("ページ数を指定してください。"));
    QCOMPARE(dlg.EditStartPage->text(), QStringLiteral("9"));
    dlg.btnPrint->click();
    QCOMPARE(owner.printedFirst, 9);
    QCOMPARE(owner.printedLast, 12);
}

void TestSubPrintFrame::printerChoiceAppliesAtOnce()
{
    FakeOwner owner;
    owner.layout.printerName = QStringLiteral("Printer B");
    TfrmPrintSetSinryo dlg;
    dlg.SetOwner(&owner);
    dlg.show();
    // The system's default printer is proposed.
    QCOMPARE(dlg.ComboPrinter->currentText(), QStringLiteral("Printer B"));
    dlg.ComboPrinter->setCurrentIndex(dlg.ComboPrinter->findText(QStringLiteral("Printer A")));
    // The report's printer changes before OK.
    QCOMPARE(owner.layout.printerName, QStringLiteral("Printer A"));
    QCOMPARE(owner.prints, 0);

    // The main program's frame reads the choice only at OK.
    SetPrintFrameStyle(TPrintFrameStyle{});
    dlg.ComboPrinter->setCurrentIndex(dlg.ComboPrinter->findText(QStringLiteral("Printer B")));
    QCOMPARE(owner.layout.printerName, QStringLiteral("Printer A"));
}

void TestSubPrintFrame::pagePreviewWithoutPatientButtons()
{
    FakeOwner owner;
    // A landscape page, wider than the screen.
    owner.layout.page.orientation = QPageLayout::Landscape;
    QPointer<TrptPreviewSinryo> preview = EnsurePreviewSinryo();
    preview->SetOwner(&owner);
    preview->ShowPage();
    preview->show();
    // The page at its own size, never scaled to the screen.
    QVERIFY(owner.layout.page.pageSize().width() > preview->screen()->availableGeometry().width());
    QCOMPARE(preview->Zoom, 1.0);
    // No treatment entry behind the preview: the two buttons are not there
    // and Enter in the page field does nothing.
    QVERIFY(preview->btnMovePage->isHidden());
    QVERIFY(preview->btnSinryoInput->isHidden());
    QVERIFY(!preview->btnPrint->isHidden());
    QTest::keyClick(preview->Ed_Page, Qt::Key_Return);
    preview->btnMovePage->click();
    preview->btnSinryoInput->click();
    QCOMPARE(owner.jumpLists, 0);
    QCOMPARE(owner.treatmentEntries, 0);
    // Its print dialog belongs to it.
    QVERIFY(frmPrintSetSinryo);
    QCOMPARE(frmPrintSetSinryo->parentWidget(), preview.data());
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(preview.isNull());
    QVERIFY(!frmPrintSetSinryo);

    // The main program's frame scales the same page and keeps its buttons.
    SetPrintFrameStyle(TPrintFrameStyle{});
    preview = EnsurePreviewSinryo();
    preview->SetOwner(&owner);
    QVERIFY(preview->Zoom < 1.0);
    QVERIFY(!preview->btnMovePage->isHidden());
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

void TestSubPrintFrame::priorNextAtTheEnds_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("prior");
    QTest::addColumn<bool>("next");
    QTest::newRow("first page") << 12 << 1 << false << true;
    QTest::newRow("middle page") << 12 << 6 << true << true;
    QTest::newRow("last page") << 12 << 12 << true << false;
    QTest::newRow("one page") << 1 << 1 << false << false;
}

void TestSubPrintFrame::priorNextAtTheEnds()
{
    QFETCH(int, pages);
    QFETCH(int, current);
    QFETCH(bool, prior);
    QFETCH(bool, next);
    FakeOwner owner;
    owner.pages = pages;
    owner.current = current;
    QPointer<TrptPreviewSinryo> preview = EnsurePreviewSinryo();
    preview->SetOwner(&owner);
    preview->ShowPage();
    QCOMPARE(preview->btnPrior->isEnabled(), prior);
    QCOMPARE(preview->btnNext->isEnabled(), next);
    QCOMPARE(preview->Ed_Page->text(), QString::number(current));
    QCOMPARE(preview->pnlMaxPage->text().trimmed(), QString::number(pages));
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

void TestSubPrintFrame::listPreviewOwnsItsDialog()
{
    QPointer<TrptPreview> preview = EnsurePreview();
    QVERIFY(frmPrintSet);
    QCOMPARE(frmPrintSet->parentWidget(), preview.data());
    // The printer chosen there is the previewed report's at once.
    ReportLayout layout;
    preview->SetReport(&layout, nullptr);
    frmPrintSet->SetPreviewed(&layout, nullptr);
    frmPrintSet->ComboPrinter->setCurrentIndex(frmPrintSet->ComboPrinter->findText(Printers::pdfPrinterName()));
    QCOMPARE(layout.printerName, Printers::pdfPrinterName());
    preview->SetReport(nullptr, nullptr);
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(preview.isNull());
    QTRY_VERIFY(!frmPrintSet);

    // The main program's list preview leaves the dialog a window of its own.
    SetPrintFrameStyle(TPrintFrameStyle{});
    preview = EnsurePreview();
    QVERIFY(frmPrintSet);
    QCOMPARE(frmPrintSet->parentWidget(), nullptr);
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(preview.isNull());
    QTRY_VERIFY(!frmPrintSet);
}

void TestSubPrintFrame::printingWindowStaysCentred()
{
    QPointer<TfrmPrinting> printing = EnsurePrinting();
    printing->show();
    const QRect area = printing->screen()->availableGeometry();
    QCOMPARE(printing->pos(), area.center() - printing->rect().center());
    printing->close();
    QTRY_VERIFY(printing.isNull());

    SetPrintFrameStyle(TPrintFrameStyle{});
    printing = EnsurePrinting();
    printing->show();
    QCOMPARE(printing->pos(), area.topLeft());
    printing->close();
    QTRY_VERIFY(printing.isNull());
}

QTEST_MAIN(TestSubPrintFrame)
#include "tst_subprintframe.moc"
