/*
 * Tests the copayment list window against a small April 2024 month record set, driving its grid
 * through cell texts, current-cell moves and button clicks, then reading the stored figures, the
 * recorded messages and the remembered view mode. Each test opens a new window through open() on
 * databases that init() fills fresh. Editing follows one order throughout: a view radio button,
 * then btnEdit to start; a row's edits are written when the current cell leaves that row or when
 * btnEdit is clicked again. stored() reads back the April record of one patient.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include "core/DataBase1.h"
#include "core/PatientHold.h"
#include "core/UnitShare.h"
#include "daily/SinryoStore.h"
#include "prints/ui/FormSinryoFutankinList.h"
#include "prints/ui/RepSinryoFutankinList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

// QTest runs the private slots in turn, calling init before each and cleanup after, so no window,
// hold or database row carries from one test to the next.
class TestFormSinryoFutankinList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedViewIsShownAndRemembered();
    void copayEditMarksTheRowWhenLeft();
    void costEditIsNoCopayCorrection();
    void typedDecimalIsRefused();
    void emptyListLineIsReadOnly();
    void unsavedEditsPrint();
    void printedTextsKeepClearOfRules();
    void recalculationReloadsTheView();
    void closingAMonthWithoutRowsAsks();
    void rowsMovedThroughWriteNothingTypedRowOverNewerFiguresIsRefused();
    void patientHeldElsewhereIsNotEditable();

private:
    // Owns the test databases and the message recorder: messages.shown and questions collect what
    // the code displayed or asked, and answers queues the replies to questions.
    std::unique_ptr<TestEnv> m_env;
    // The window under test; open() replaces it, and tests reset it to destroy it early.
    std::unique_ptr<TfrmSinryoFutankinList> m_win;
    TfrmSinryoFutankinList &open();
    QVariant stored(const QString &column, int patient) const;
};

// Fixture: 青木 (11) and 井上 (12) have April records, while 上田 (13) has only a March one, so he shows
// up only in the all-patients view. 青木's 補助割合 of 50 feeds the deduction recalculation; his claim
// as stored is 200 + 3,700 − 0 = 3,900.
void TestFormSinryoFutankinList::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式, 補助割合) VALUES "
        "(11, '青木', 'ｱｵｷ', 1, 0, 50), (12, '井上', 'ｲﾉｳｴ', 2, 1, 0), (13, '上田', 'ｳｴﾀﾞ', 1, 0, 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, "
        "控除金額, 保険一部負担金額修正) VALUES "
        "(11, 202404, 2, 12340, 200, 3700, 0, 0), (12, 202404, 1, 5000, 0, 1500, 0, 0), (13, 202403, 1, 900, 0, 300, 0, 0);\n")));
}

// The window is destroyed before the environment, so it goes away while the databases it uses are
// still open.
void TestFormSinryoFutankinList::cleanup()
{
    m_win.reset();
    m_env.reset();
}

TfrmSinryoFutankinList &TestFormSinryoFutankinList::open()
{
    m_win = std::make_unique<TfrmSinryoFutankinList>();
    // The unique_ptr owns the window, so delete-on-close is turned off; otherwise close() would
    // free it and the later reset would delete it again.
    m_win->setAttribute(Qt::WA_DeleteOnClose, false);
    return *m_win;
}

QVariant TestFormSinryoFutankinList::stored(const QString &column, int patient) const
{
    // The column is pasted into the SQL text so callers can pass expressions such as
    // concatenations or count(*); only the patient is bound.
    return scalar(TDM1::DBIryo(), QStringLiteral("SELECT %1 FROM T_月次診療 WHERE 患者ID=? AND 診療年月=202404").arg(column),
                  {patient});
}

void TestFormSinryoFutankinList::storedViewIsShownAndRemembered()
{
    // A stored mode of 7 opens the window with rbHutanZero checked, listing the two April rows;
    // clicking rbAll stores mode 0 and lists all three patients.
    RegWriteInteger(QStringLiteral("FutanListMode"), 7);
    TfrmSinryoFutankinList &w = open();
    QVERIFY(w.rbHutanZero->isChecked());
    QCOMPARE(w.Month(), 202404);
    QCOMPARE(w.cmbMonth->currentText(), QStringLiteral("令和06年04月分"));
    QCOMPARE(w.GridList->rowCount(), 2);
    w.rbAll->click();
    QCOMPARE(RegReadInteger(QStringLiteral("FutanListMode"), -1), 0);
    // 上田 has a row of another month only: listed with empty amounts.
    QCOMPARE(w.GridList->rowCount(), 3);
    QCOMPARE(w.GridList->item(2, TfrmSinryoFutankinList::ColName)->text(), QStringLiteral("上田"));
    QCOMPARE(w.GridList->item(2, TfrmSinryoFutankinList::ColIryoHi)->text(), QString());
    // Index 2 narrows the list to one receipt type, which leaves only 井上, the patient stored with
    // レセプト様式 1.
    w.cmbHoken->setCurrentIndex(2); // 01:社保家族
    w.ReloadView();
    QCOMPARE(w.GridList->rowCount(), 1);
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColName)->text(), QStringLiteral("井上"));
}

void TestFormSinryoFutankinList::copayEditMarksTheRowWhenLeft()
{
    TfrmSinryoFutankinList &w = open();
    // Editing starts in the medical-cost view with the 修正中 caption, the check-box panel disabled
    // and the cursor on the cost column.
    w.rbIryoHi->click();
    w.btnEdit->click();
    QCOMPARE(w.btnEdit->text(), QStringLiteral("修正中"));
    QVERIFY(!w.pnlCheckBox->isEnabled());
    QCOMPARE(w.GridList->currentColumn(), int(TfrmSinryoFutankinList::ColIryoHi));
    // A copay of 3,000 plus the drug copay of 200 makes the claim 3,200 at once, and CopayEdited
    // marks the row as corrected.
    w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->setText(QStringLiteral("3000"));
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColSeikyu)->text(), QStringLiteral("3200"));
    QCOMPARE(w.CopayEdited, quint8(1));
    // Nothing is written until the row is left.
    QCOMPARE(stored(QStringLiteral("保険一部負担金額"), 11).toInt(), 3700);
    // Leaving row 0 writes the new copay with 保険一部負担金額修正 set to 1 and the days left at 2, then
    // clears CopayEdited.
    w.GridList->setCurrentCell(1, TfrmSinryoFutankinList::ColName);
    // A click outside the amounts lands on the medical cost.
    QCOMPARE(w.GridList->currentColumn(), int(TfrmSinryoFutankinList::ColIryoHi));
    QCOMPARE(stored(QStringLiteral("保険一部負担金額"), 11).toInt(), 3000);
    QCOMPARE(stored(QStringLiteral("保険一部負担金額修正"), 11).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("保険診療日数"), 11).toInt(), 2);
    QCOMPARE(w.CopayEdited, quint8(0));
    // Leaving a row unchanged leaves its mark alone.
    w.btnEdit->click();
    // Clicking btnEdit again ends editing; 井上's row was left unchanged, so its correction flag
    // stays 0.
    QCOMPARE(w.btnEdit->text(), QStringLiteral("修正開始"));
    QCOMPARE(stored(QStringLiteral("保険一部負担金額修正"), 12).toInt(), 0);
}

void TestFormSinryoFutankinList::costEditIsNoCopayCorrection()
{
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    w.btnEdit->click();
    // A cost of 20,000 and a deduction of 100 give 200 + 3,700 − 100 = 3,800. Changing these
    // fields does not set the copay correction flag.
    w.GridList->item(0, TfrmSinryoFutankinList::ColIryoHi)->setText(QStringLiteral("20000"));
    w.GridList->item(0, TfrmSinryoFutankinList::ColKojo)->setText(QStringLiteral("100"));
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColSeikyu)->text(), QStringLiteral("3800"));
    // The same claim typed again through the copay is no correction either.
    w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->setText(QStringLiteral("3,700"));
    QCOMPARE(w.CopayEdited, quint8(0));
    w.btnEdit->click();
    QCOMPARE(stored(QStringLiteral("保険請求点 || '|' || 控除金額 || '|' || 保険一部負担金額修正"), 11).toString(),
             QStringLiteral("20000|100|0"));
}

void TestFormSinryoFutankinList::typedDecimalIsRefused()
{
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    w.btnEdit->click();
    // A decimal copay is refused with AmountRefusal(), and the cell goes back to 3,700; the claim
    // stays at 200 + 3,700 = 3,900 and nothing is written.
    w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->setText(QStringLiteral("12.5"));
    QCOMPARE(m_env->messages.lastText(), SinryoFutankin::AmountRefusal());
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->text(), QStringLiteral("3700"));
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColSeikyu)->text(), QStringLiteral("3900"));
    w.btnEdit->click();
    QCOMPARE(stored(QStringLiteral("保険一部負担金額"), 11).toInt(), 3700);
}

void TestFormSinryoFutankinList::emptyListLineIsReadOnly()
{
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    // Index 10 selects a type with no rows, and the grid shows one placeholder line. None of its
    // cells can be edited, and toggling edit mode adds no record and shows no message.
    w.cmbHoken->setCurrentIndex(10); // 09:公費単独
    w.ReloadView();
    QCOMPARE(w.GridList->rowCount(), 1);
    for (int c = 0; c < TfrmSinryoFutankinList::ColCount; ++c)
        QVERIFY(!(w.GridList->item(0, c)->flags() & Qt::ItemIsEditable));
    const int before = scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt();
    w.btnEdit->click();
    w.btnEdit->click();
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), before);
    QVERIFY(m_env->messages.shown.isEmpty());
}

void TestFormSinryoFutankinList::unsavedEditsPrint()
{
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    w.btnEdit->click();
    w.GridList->item(0, TfrmSinryoFutankinList::ColYakuzai)->setText(QStringLiteral("4321"));
    // The report is built from w.Rows(), that is, from the grid's unsaved figures: 4,321 + 3,700 =
    // 8,021 for 青木, and 9,521 in total once 井上's 1,500 is added. Meanwhile the file still holds
    // 200.
    auto *rep = new TrptSinryoFutankinList(&w);
    QVERIFY(rep->BuildGrid(w.Rows(), w.cmbHoken->currentIndex(), w.Month()));
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    QCOMPARE(printed.pageCount, 1);
    QVERIFY(printed.text().contains(QStringLiteral("4321")));
    QVERIFY(printed.text().contains(QStringLiteral("8021")));
    QVERIFY(printed.text().contains(QStringLiteral("9,521"))); // total claim: 4,321 + 3,700 + 1,500
    QCOMPARE(stored(QStringLiteral("保険薬剤一部負担金額"), 11).toInt(), 200);
    delete rep;
}

void TestFormSinryoFutankinList::printedTextsKeepClearOfRules()
{
    // Line numbers, patient numbers and amounts keep 1 mm from the column
    // rules: "1" and "11" never read as one word "111", the claim stays
    // inside its double rule.
    QList<TFutankinRow> rows;
    // Twelve rows of wide values; each patient number is 100000 + 7i, so the first is 100007, and
    // the last claim is 280250 + 12 = 280262.
    for (int i = 1; i <= 12; ++i) {
        TFutankinRow r;
        r.KanjaID = QString::number(100000 + i * 7);
        r.Simei = QStringLiteral("青木一郎");
        r.Furigana = QStringLiteral("ｱｵｷ ｲﾁﾛｳ");
        r.Sex = QString::number(1 + i % 2);
        r.IryoHi = QString::number(1234567 + i);
        r.Yakuzai = QString::number(9870 + i);
        r.Itibu = QString::number(370370 + i);
        r.Kojo = QString::number(99990 + i);
        r.Seikyu = QString::number(280250 + i);
        rows << r;
    }
    auto *rep = new TrptSinryoFutankinList;
    QVERIFY(rep->BuildGrid(rows, 0, 202404));
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    // Rules of the lines in points: the page's left margin is 62 units.
    QList<double> xs;
    // Rule positions in report units, shifted by the 62-unit margin and turned into points at 0.75
    // points per unit.
    for (double x : {0.0, 41.0, 43.0, 97.0, 209.0, 321.0, 353.0, 421.0, 489.0, 557.0, 625.0, 691.0, 693.0})
        xs << (62 + x) * 0.75;
    // The body lies below the column heads (36 + 84 units) and above the
    // footer.
    const std::vector<PdfWord> words = pdfWords(printed.pdfPath, 1);
    QVERIFY(!words.empty());
    // The check runs from the body's top down through 12 lines of 26 units each; a word closer to
    // a rule than one millimetre plus 0.25 pt counts as a fault.
    const QString fault = wordNearRule(words, xs, (36 + 84) * 0.75, (36 + 84 + 12 * 26) * 0.75, MmPoints + 0.25);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const auto found = [&words](const QString &text) {
        return std::any_of(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == text; });
    };
    // "1" and "100007" must come out as separate words, which shows the line number and the
    // patient number did not run together.
    QVERIFY(found(QStringLiteral("1")) && found(QStringLiteral("100007")));
    QVERIFY(found(QStringLiteral("280262")));
    delete rep;
}

void TestFormSinryoFutankinList::recalculationReloadsTheView()
{
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    // The first click is answered no, which leaves the deduction at 0; the second click
    // recalculates it to (200 + 3,700) × 50 % = 1,950 and reloads the grid.
    m_env->messages.answers = {false};
    w.btnKoujyoCal->click();
    QCOMPARE(m_env->messages.questions.last(), QStringLiteral("令和06年04月分の控除額を再計算します。よろしいですか？"));
    QCOMPARE(stored(QStringLiteral("控除金額"), 11).toInt(), 0);
    w.btnKoujyoCal->click();
    // (200 + 3,700) at 50 %.
    QCOMPARE(stored(QStringLiteral("控除金額"), 11).toInt(), 1950);
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColKojo)->text(), QStringLiteral("1950"));
    QVERIFY(w.isEnabled());
}

void TestFormSinryoFutankinList::closingAMonthWithoutRowsAsks()
{
    // Every amount of both rows typed as 0, each row saved when left.
    const auto clearRows = [](TfrmSinryoFutankinList &w) {
        w.rbIryoHi->click();
        w.btnEdit->click();
        // The current cell is moved to row r before typing, so the move to row 1 saves row 0; the
        // btnEdit click at the end saves row 1.
        for (int r = 0; r < 2; ++r) {
            w.GridList->setCurrentCell(r, TfrmSinryoFutankinList::ColIryoHi);
            for (int c = TfrmSinryoFutankinList::ColIryoHi; c <= TfrmSinryoFutankinList::ColKojo; ++c)
                w.GridList->item(r, c)->setText(QStringLiteral("0"));
        }
        w.btnEdit->click();
    };
    // Rows that hold treatment days stay, with their amounts 0.
    clearRows(open());
    // With treatment days still stored, a row whose amounts are all typed as 0 is kept, and
    // closing asks nothing.
    QCOMPARE(stored(QStringLiteral("count(*)"), 11).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("保険一部負担金額"), 12).toInt(), 0);
    QVERIFY(m_win->close());
    QVERIFY(m_env->messages.questions.isEmpty());

    // Without days (and with their figures again: a cell typed as it
    // stands changes nothing), the rows go.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=0, 保険請求点=保険請求点+10")));
    // The +10 gives each claim a stored value of 10, so typing 0 again counts as a change. Without
    // days the zeroed rows are deleted, and close() then asks; a no keeps the window open.
    clearRows(open());
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 診療年月=202404")).toInt(), 0);
    m_env->messages.answers = {false};
    QVERIFY(!m_win->close());
    QCOMPARE(m_env->messages.questions.last(),
             QStringLiteral("『令和06年04月分』は作成されたデータはありません。この画面を閉じますか？"));
    m_env->messages.answers = {true};
    QVERIFY(m_win->close());
}

void TestFormSinryoFutankinList::rowsMovedThroughWriteNothingTypedRowOverNewerFiguresIsRefused()
{
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    w.btnEdit->click();
    // Treatment entry saves a day of 青木 after the list was read.
    TSinryoStore store(TDM1::DBIryo(), TDM1::DBYakuzai());
    // This summary is saved through the store after the list was read, so the list's copy of 青木's
    // figures is now older than the file.
    TSeikyu entry;
    entry.PatientID = 11;
    entry.YearMonth = 202404;
    entry.TreatmentDays = 3;
    entry.MedicalCost = 14870;
    entry.DrugCopay = 200;
    entry.Copay = 4460;
    QCOMPARE(store.SaveMonthSummary(entry), TSinryoStore::SummaryWrite::Updated);
    const QString figures = QStringLiteral("保険請求点 || '|' || 保険一部負担金額 || '|' || 保険一部負担金額修正");
    // Down and up again: nothing of the list is written.
    w.GridList->setCurrentCell(1, TfrmSinryoFutankinList::ColIryoHi);
    w.GridList->setCurrentCell(0, TfrmSinryoFutankinList::ColIryoHi);
    w.GridList->setCurrentCell(1, TfrmSinryoFutankinList::ColIryoHi);
    QCOMPARE(stored(figures, 11).toString(), QStringLiteral("14870|4460|0"));
    QVERIFY(m_env->messages.shown.isEmpty());

    // A copay typed over the old figures: refused, the row shown as stored,
    // and the change said to come from this program's other window.
    w.GridList->setCurrentCell(0, TfrmSinryoFutankinList::ColIryoHi);
    // A copay typed over the stale figures is refused when the row is left.
    // ChangedElsewhereMessage(true) is shown and the row reloads as stored, giving a claim of 200
    // + 4,460 − 2,330 = 2,330, where 2,330 is 4,660 at 50 %. Typed again over the reloaded
    // figures, the copay is saved with the flag set to 1.
    w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->setText(QStringLiteral("3,480"));
    w.GridList->setCurrentCell(1, TfrmSinryoFutankinList::ColIryoHi);
    QCOMPARE(m_env->messages.lastText(), ChangedElsewhereMessage(true));
    QCOMPARE(stored(figures, 11).toString(), QStringLiteral("14870|4460|0"));
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColIryoHi)->text(), QStringLiteral("14870"));
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->text(), QStringLiteral("4460"));
    // 200 + 4,460 less the deduction treatment entry recomputed (50 %).
    QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColSeikyu)->text(), QStringLiteral("2330"));
    // Typed again over what is shown now, it is written.
    w.GridList->setCurrentCell(0, TfrmSinryoFutankinList::ColIryoHi);
    w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->setText(QStringLiteral("3,480"));
    w.btnEdit->click();
    QCOMPARE(stored(figures, 11).toString(), QStringLiteral("14870|3480|1"));
}

void TestFormSinryoFutankinList::patientHeldElsewhereIsNotEditable()
{
    const QString file = scalar(TDM1::DBIryo(), QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                             .toString();
    {
        // A second connection to the same SQLite file takes the part of another program, which can
        // take and test the patient hold independently of the window.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
    }
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
    {
        // Treatment entry of another program has 青木 open.
        TPatientHold entry = TPatientHold::take(other, 11);
        QVERIFY(entry.held());
        TfrmSinryoFutankinList &w = open();
        w.rbIryoHi->click();
        w.btnEdit->click();
        // A key typed into his row: the editor closes, the row stays.
        w.show();
        w.GridList->setCurrentCell(0, TfrmSinryoFutankinList::ColItibu);
        w.GridList->editItem(w.GridList->item(0, TfrmSinryoFutankinList::ColItibu));
        auto *editor = qobject_cast<QLineEdit *>(w.GridList->indexWidget(w.GridList->currentIndex()));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_5);
        QCOMPARE(m_env->messages.lastText(), PatientHeldElsewhereMessage());
        QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColItibu)->text(), QStringLiteral("3700"));
        // A cell changed any other way is put back the same.
        w.GridList->item(0, TfrmSinryoFutankinList::ColKojo)->setText(QStringLiteral("1,950"));
        QCOMPARE(m_env->messages.shown.size(), 2);
        QCOMPARE(w.GridList->item(0, TfrmSinryoFutankinList::ColKojo)->text(), QStringLiteral("0"));
        QCOMPARE(w.HeldPatient(), 0);
        w.btnEdit->click();
        QCOMPARE(stored(QStringLiteral("保険一部負担金額 || '|' || 控除金額"), 11).toString(), QStringLiteral("3700|0"));
        m_win.reset();
    }
    // Free again: the list holds him from the first key until the row is left.
    TfrmSinryoFutankinList &w = open();
    w.rbIryoHi->click();
    w.btnEdit->click();
    // Once the other hold is gone, the first edit makes the window hold 11, so the other
    // connection cannot take him. Leaving the row saves 1,950 and frees him.
    w.GridList->item(0, TfrmSinryoFutankinList::ColKojo)->setText(QStringLiteral("1,950"));
    QCOMPARE(w.HeldPatient(), 11);
    QVERIFY(!TPatientHold::take(other, 11).held());
    w.GridList->setCurrentCell(1, TfrmSinryoFutankinList::ColIryoHi);
    QCOMPARE(w.HeldPatient(), 0);
    QCOMPARE(stored(QStringLiteral("控除金額"), 11).toInt(), 1950);
    QVERIFY(TPatientHold::take(other, 11).held());
    // The window is destroyed before the other connection is closed.
    m_win.reset();
    QSqlDatabase::database(QStringLiteral("other")).close();
}

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFormSinryoFutankinList)
#include "tst_formsinryofutankinlist.moc"
