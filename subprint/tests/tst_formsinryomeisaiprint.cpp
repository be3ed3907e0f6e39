/*
 * Tests the receipt-print selection window against four patients of month 200804: the grid's
 * columns, the month list, the social and national group lists, and the storing of a typed
 * recipient number. The window must store the number before it prints, reloads or closes. The
 * tests also cover the seven-digit limit, which cells take the cursor, the empty placeholder row,
 * and a write refused because the patient-month vanished. Each test opens its own window through
 * open(), and cleanup tears down the window, the report and the environment in that order.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "daily/GetujiWriter.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "subprint/ui/FormSinryoMeisaiPrint.h"
#include "subprint/ui/RepSinryoNyuinGai.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;
using Sub::TfrmSinryoMeisaiPrint;

class TestSubFormSinryoMeisaiPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridColumns();
    void monthList();
    void groupsList_data();
    void groupsList();
    void typedNumberStoredBeforePrint();
    void typedNumberStoredBeforeReloadAndClose();
    void eighthDigitRefused();
    void onlyRecipientColumnTakesTheCursor();
    void emptyRowNotEditable();
    void failedWriteShownAndPutBack();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TfrmSinryoMeisaiPrint> m_win;
    TfrmSinryoMeisaiPrint &open();
    QLineEdit *editRecipient(int row);
    QString stored(int kanjaId) const;
    QStringList names() const;
};

void TestSubFormSinryoMeisaiPrint::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    QSqlQuery q(TDM1::DBIryo());
    // The test file lacks the columns this program adds at start, so the fixture adds them. The
    // exec results go unchecked, so a column that already exists does not stop the test.
    q.exec(QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT"));
    q.exec(QStringLiteral("ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER"));
    // Receipt types 9 and 0 fall in the social group, and 2 and 10 in the national group. Patient
    // 1 alone is issued and corrected and has public-expense numbers stored with a trailing "$".
    // Patient 4 has a month number of blanks.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, レセプト様式, 本人家族区分, 公費①法別番号,"
        " 公費①負担番号, 公費①受給番号) VALUES "
        "(1, '公費一郎', 'ｱ', 1, '06130012', 9, 1, 12, '12123456$', '7654321$'), "
        "(2, '国保次郎', 'ｲ', 2, '138123', 2, 1, 0, NULL, NULL), "
        "(3, 'その他三郎', 'ｳ', 1, '138123', 10, 1, 0, NULL, NULL), "
        "(4, '社保四郎', 'ｴ', 1, '06130012', 0, 1, 0, NULL, NULL);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, レセプト発行済, 修正, 生保受給者番号) VALUES "
        "(1, 200804, 1, 1000, 1, 1, NULL), (2, 200804, 1, 2000, 0, 0, NULL), (3, 200804, 1, 3000, 0, 0, NULL),"
        " (4, 200804, 1, 4000, 0, 0, '  ');\n")));
}

void TestSubFormSinryoMeisaiPrint::cleanup()
{
    // The window and the global report go first, and posted deferred deletes are flushed, so no
    // widget is left over when the environment is reset last.
    m_win.reset();
    delete Sub::rptSinryoNyuinGai;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

TfrmSinryoMeisaiPrint &TestSubFormSinryoMeisaiPrint::open()
{
    m_win = std::make_unique<TfrmSinryoMeisaiPrint>();
    // With delete-on-close off, a close button only hides the window and the unique_ptr stays its
    // one owner.
    m_win->setAttribute(Qt::WA_DeleteOnClose, false);
    m_win->show();
    return *m_win;
}

QLineEdit *TestSubFormSinryoMeisaiPrint::editRecipient(int row)
{
    // Reaching the cell opens its editor.
    m_win->GridList->setCurrentCell(row, TfrmSinryoMeisaiPrint::ColJukyu);
    // When moving to the cell has not opened an editor, editItem opens one, so both paths end with
    // RecipientEditor available.
    if (!m_win->RecipientEditor())
        m_win->GridList->editItem(m_win->GridList->item(row, TfrmSinryoMeisaiPrint::ColJukyu));
    return m_win->RecipientEditor();
}

QString TestSubFormSinryoMeisaiPrint::stored(int kanjaId) const
{
    // A NULL number reads back as an empty string.
    return scalar(TDM1::DBIryo(), QStringLiteral("SELECT 生保受給者番号 FROM T_月次診療 WHERE 患者ID=?"), {kanjaId})
        .toString();
}

QStringList TestSubFormSinryoMeisaiPrint::names() const
{
    QStringList out;
    for (int r = 0; r < m_win->GridList->rowCount(); ++r)
        out << m_win->GridList->item(r, TfrmSinryoMeisaiPrint::ColSimei)->text();
    return out;
}

void TestSubFormSinryoMeisaiPrint::gridColumns()
{
    TfrmSinryoMeisaiPrint &w = open();
    // Index 9 with group 0 lists only patient 1, the one patient of receipt type 9.
    w.cmbReceptType->setCurrentIndex(9);
    w.SetGroup(0);
    w.LoadPatients();
    // Eleven columns, with the patient ID column kept but hidden.
    QCOMPARE(w.GridList->columnCount(), 11);
    QVERIFY(w.GridList->isColumnHidden(TfrmSinryoMeisaiPrint::ColKanjaID));
    const auto cell = [&w](int c) { return w.GridList->item(0, c); };
    QCOMPARE(cell(TfrmSinryoMeisaiPrint::ColSimei)->text(), QStringLiteral("公費一郎"));
    QCOMPARE(cell(TfrmSinryoMeisaiPrint::ColIssued)->checkState(), Qt::Checked);
    QCOMPARE(cell(TfrmSinryoMeisaiPrint::ColCorrected)->checkState(), Qt::Checked);
    QCOMPARE(cell(TfrmSinryoMeisaiPrint::ColKouhi)->text(), QStringLiteral("12"));
    QCOMPARE(cell(TfrmSinryoMeisaiPrint::ColFutan)->text(), QStringLiteral("12123456"));
    // No number of the month: the patient's, without its "$".
    QCOMPARE(cell(TfrmSinryoMeisaiPrint::ColJukyu)->text(), QStringLiteral("7654321"));
    // The count label uses full-width digits.
    QCOMPARE(w.lblCount->text(), QStringLiteral("１ 人"));
}

void TestSubFormSinryoMeisaiPrint::monthList()
{
    // A second month for patient 4 gives the combo two entries, shown newest first.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (4, 200712)")));
    TfrmSinryoMeisaiPrint &w = open();
    // Newest first, a leading zero shown as a blank, as the menu's date.
    QCOMPARE(w.cmbYYMM->count(), 2);
    QCOMPARE(w.cmbYYMM->itemText(0), QStringLiteral("平成20年 4月"));
    QCOMPARE(w.cmbYYMM->itemData(0).toInt(), 200804);
    QCOMPARE(w.cmbYYMM->itemText(1), QStringLiteral("平成19年12月"));
    QCOMPARE(w.cmbYYMM->currentIndex(), 0);
}

void TestSubFormSinryoMeisaiPrint::groupsList_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("expected");
    // Group 1 holds types 0 and 9 here, so patients 1 and 4 appear, in that order.
    QTest::newRow("social") << 1 << QStringList{QStringLiteral("公費一郎"), QStringLiteral("社保四郎")};
    // Type 10 belongs to the national group alongside type 2.
    QTest::newRow("national with 10") << 2 << QStringList{QStringLiteral("国保次郎"), QStringLiteral("その他三郎")};
}

void TestSubFormSinryoMeisaiPrint::groupsList()
{
    QFETCH(int, group);
    QFETCH(QStringList, expected);
    TfrmSinryoMeisaiPrint &w = open();
    (group == 1 ? w.btnSyaho : w.btnKokuho)->click();
    QCOMPARE(w.ReceiptGroup(), group);
    // Choosing a group clears the single receipt type, leaving the combo at -1.
    QCOMPARE(w.cmbReceptType->currentIndex(), -1);
    QCOMPARE(names(), expected);
}

void TestSubFormSinryoMeisaiPrint::typedNumberStoredBeforePrint()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.btnSyaho->click();
    // In the social list, row 0 is patient 1 and row 1 is patient 4.
    QLineEdit *edit = editRecipient(1);  // 社保四郎: a blank month number
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("123"));
    // 印刷 straight from the cell: the number is stored, then printed.
    w.btnPrint->click();
    QCOMPARE(stored(4), QStringLiteral("123"));
    QVERIFY(Sub::rptSinryoNyuinGai);
    QVERIFY(rptPreviewSinryo);
    // Two pages, one per listed patient; the second page is patient 4 with the number just typed.
    QCOMPARE(Sub::rptSinryoNyuinGai->PageCount(), 2);
    // No patient jump or treatment entry from this receipt.
    QVERIFY(!rptPreviewSinryo->btnMovePage->isEnabled());
    QVERIFY(!rptPreviewSinryo->btnSinryoInput->isEnabled());
    // The zero timer is queued before the click, so it runs during that click once the
    // print-setting window is up. It picks the PDF printer there and presses print.
    QTimer::singleShot(0, qApp, [] {
        frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
        frmPrintSetSinryo->btnPrint->click();
    });
    rptPreviewSinryo->btnPrint->click();
    const QStringList pages = pdfPages(Sub::rptSinryoNyuinGai->LastPdfPath());
    QCOMPARE(pages.size(), 2);
    QString second = pages.at(1);
    // Whitespace is removed so the check does not depend on how the extracted PDF text spaces the
    // label and the number.
    second.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(second.contains(QStringLiteral("公受①123")), qPrintable(second));
    // Nothing issued by the print.
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT group_concat(IFNULL(レセプト発行済, 0)) FROM T_月次診療")).toString(),
             QStringLiteral("1,0,0,0"));
    // Closing the preview deletes the report later, so the guard is polled until it clears.
    QPointer<Sub::TrptSinryoNyuinGai> guard(Sub::rptSinryoNyuinGai);
    rptPreviewSinryo->btnClose->click();
    QTRY_VERIFY(!guard);
}

void TestSubFormSinryoMeisaiPrint::typedNumberStoredBeforeReloadAndClose()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.btnSyaho->click();
    QLineEdit *edit = editRecipient(0);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("55"));
    // Switching groups stores the open edit before the list reloads.
    w.btnKokuho->click();
    QCOMPARE(stored(1), QStringLiteral("55"));

    // Back in the social list, the stored month number now replaces the patient's 7654321 in the
    // grid.
    w.btnSyaho->click();
    QCOMPARE(w.GridList->item(0, TfrmSinryoMeisaiPrint::ColJukyu)->text(), QStringLiteral("55"));
    edit = editRecipient(0);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("66"));
    w.btnClose->click();
    QCOMPARE(stored(1), QStringLiteral("66"));
}

void TestSubFormSinryoMeisaiPrint::eighthDigitRefused()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.btnSyaho->click();
    QLineEdit *edit = editRecipient(0);
    edit->selectAll();
    // The editor accepts at most seven digits, so the eighth is dropped.
    QTest::keyClicks(edit, QStringLiteral("12345678"));
    QCOMPARE(edit->text(), QStringLiteral("1234567"));
    // Enter stores the number once the editor has taken the key.
    QTest::keyClick(edit, Qt::Key_Return);
    // Polled, because the store can take place after the key event returns.
    QTRY_COMPARE(stored(1), QStringLiteral("1234567"));
    // After a reload the stored number is there and takes no eighth digit.
    w.LoadPatients();
    edit = editRecipient(0);
    QCOMPARE(edit->text(), QStringLiteral("1234567"));
    // Moves the cursor to the end without a selection, so the typed keys append instead of
    // replacing the text.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("8x"));
    QCOMPARE(edit->text(), QStringLiteral("1234567"));
}

void TestSubFormSinryoMeisaiPrint::onlyRecipientColumnTakesTheCursor()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.btnSyaho->click();
    w.GridList->setCurrentCell(0, TfrmSinryoMeisaiPrint::ColJukyu);
    w.GridList->setCurrentCell(1, TfrmSinryoMeisaiPrint::ColSimei);
    // Moving to a name cell is refused, and the cursor stays on the recipient cell of row 0.
    QCOMPARE(w.GridList->currentRow(), 0);
    QCOMPARE(w.GridList->currentColumn(), int(TfrmSinryoMeisaiPrint::ColJukyu));
    QVERIFY(!(w.GridList->item(0, TfrmSinryoMeisaiPrint::ColSimei)->flags() & Qt::ItemIsEditable));
}

void TestSubFormSinryoMeisaiPrint::emptyRowNotEditable()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.cmbReceptType->setCurrentIndex(5);
    w.SetGroup(0);
    w.LoadPatients();
    // No patient has type 5, yet the grid keeps one empty row, and the label counts zero people.
    QCOMPARE(w.GridList->rowCount(), 1);
    QCOMPARE(w.lblCount->text(), QStringLiteral("０ 人"));
    QVERIFY(!(w.GridList->item(0, TfrmSinryoMeisaiPrint::ColJukyu)->flags() & Qt::ItemIsEditable));
    w.GridList->setCurrentCell(0, TfrmSinryoMeisaiPrint::ColJukyu);
    QVERIFY(!w.RecipientEditor());
    // Saving on that placeholder row is refused without showing a message.
    QVERIFY(!w.SaveKouhiNumber(0, QStringLiteral("1")));
    QVERIFY(m_env->messages.shown.isEmpty());
}

void TestSubFormSinryoMeisaiPrint::failedWriteShownAndPutBack()
{
    TfrmSinryoMeisaiPrint &w = open();
    w.btnSyaho->click();
    // The patient-month is gone meanwhile: changed elsewhere, nothing written.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("DELETE FROM T_月次診療 WHERE 患者ID=1")));
    QLineEdit *edit = editRecipient(0);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The refused write ends in one warning, the changed-elsewhere message.
    QTRY_COMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Warning);
    QCOMPARE(m_env->messages.shown.first().text, ChangedElsewhereMessage());
    // The cell goes back to the number it showed before the typing.
    QCOMPARE(w.GridList->item(0, TfrmSinryoMeisaiPrint::ColJukyu)->text(), QStringLiteral("7654321"));
}

QTEST_MAIN(TestSubFormSinryoMeisaiPrint)
#include "tst_formsinryomeisaiprint.moc"
