/*
 * Tests the monthly bill. TMonthSeikyu loads the patient-months to bill, builds the texts of one
 * bill or receipt cell for A4 or B5 paper along with the date line, and marks printed
 * patient-months as issued, while TMonthSeikyuSheet places cells on pages through a ReportLayout.
 * MarkIssued takes the Printed values read by LoadForPrint, leaves out patients whose billed
 * values changed in between, and lists them in changed. init rebuilds the environment and seeds
 * six patients before each test and cleanup releases it, so every test starts from the same rows.
 * The sheet tests render pages and check their texts and text boxes.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "prints/MonthSeikyu.h"
#include "prints/MonthSeikyuSheet.h"
#include "core/report/ReportGrid.h"
#include "prints/tests/sheettable_support.h"

#include <QHash>
#include <QtTest>

using namespace TestSupport;

// The bill rows, the texts of a form cell, the issued marks and the sheet
// layout's paging, without windows.
class TestMonthSeikyu : public QObject {
    Q_OBJECT
private slots:
    // Runs before every slot, unlike initTestCase in the line tests.
    void init();
    void cleanup();
    void loadChoosesPatientMonths();
    void cellTexts_data();
    void cellTexts();
    void futanTitleB5_data();
    void futanTitleB5();
    void dateLineTakesTheEraOfToday();
    void markIssuedIsAllOrNothing();
    void markIssuedFollowsWhatTheBillPrints_data();
    void markIssuedFollowsWhatTheBillPrints();
    void sheetsHoldTwoPatientsOnA4();
    void amountClaimedKeepsClearOfItsDoubleRules_data();
    void amountClaimedKeepsClearOfItsDoubleRules();
    void tableOfSheetsListsWhatTheBillPrints();

private:
    // Owns the environment for one slot, from init to cleanup.
    std::unique_ptr<TestEnv> m_env;
};

void TestMonthSeikyu::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    // Patient 1 has subsidy share 50 and deduction 100, and also a 202405 month. Patient 2 has
    // NULL drug copay, deduction and flag; patient 3's deduction equals its copay, 900, leaving
    // nothing to claim. Patient 4 is already issued, 5 has NULL points and copay, and 6 has レセプト様式
    // 1.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 補助割合) VALUES "
        "(1, '一', 'ｲﾁ', 0, 50), (2, '二', 'ﾆ', 0, 0), (3, '三', 'ｻﾝ', 0, 0), (4, '四', 'ﾖﾝ', 0, 0), "
        "(5, '五', 'ｺﾞ', 0, 0), (6, '六', 'ﾛｸ', 1, 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額, 請求書発行済) VALUES "
        "(1, 202404, 1000, 0, 300, 100, 0), (2, 202404, 2000, NULL, 600, NULL, NULL), (3, 202404, 3000, 0, 900, 900, 0), "
        "(4, 202404, 4000, 0, 1200, 0, 1), (5, 202404, NULL, 0, NULL, 0, 0), (6, 202404, 1000, 0, 300, 0, 0), "
        "(1, 202405, 1000, 0, 300, 0, 0);\n")));
}

void TestMonthSeikyu::cleanup() { m_env.reset(); }

void TestMonthSeikyu::tableOfSheetsListsWhatTheBillPrints()
{
    // Every column of the month record and of the patient whose value the
    // bill or its payment receipt prints, on either paper, is in the
    // bill's row of the table of sheets, and no other.
    const QSqlDatabase db = TDM1::DBIryo();
    // Collects all thirteen texts of the bill and the receipt on both papers, so a column that
    // feeds any of them counts as printed.
    const auto cell = [](const TMonthSeikyuRow &r) {
        QStringList texts;
        for (const bool receipt : {false, true})
            for (const TMonthSeikyuPaper paper : {TMonthSeikyuPaper::A4, TMonthSeikyuPaper::B5}) {
                const TMonthSeikyuCell c = TMonthSeikyu::Cell(&r, receipt, paper);
                texts << c.TopTitle << c.SeikyuTitle << c.Title3 << c.Month << c.Name << c.IryoHi << c.YakuzaiFutan
                      << c.ItibuFutan << c.Sum << c.KojoTitle << c.Kojo << c.KojoTani << c.Seikyu;
            }
        return texts;
    };
    const auto printed = SheetTable::FromTheFile(db, [&] { return SheetTable::BillTexts(db, 202404, cell); });
    QCOMPARE(SheetTable::ColumnsThatPrint(db, printed), SheetTable::ColumnsOfTable(GetujiSheet(TGetujiSheetKind::Bill)));
}

void TestMonthSeikyu::loadChoosesPatientMonths()
{
    // Returns the IDs read for 202404 and type 0 joined by commas, or the error text, so a failed
    // load shows in the comparison.
    auto ids = [](bool newOnly) {
        QList<TMonthSeikyuRow> rows;
        QString error;
        if (!TMonthSeikyu::Load(TDM1::DBIryo(), 202404, 0, newOnly, &rows, &error))
            return QStringLiteral("error: ") + error;
        QStringList out;
        for (const TMonthSeikyuRow &r : rows)
            out << QString::number(r.KanjaID);
        return out.join(QLatin1Char(','));
    };
    // By reading; empty amounts and flags count as 0; nothing to claim (3,
    // 5), another type (6) and another month are left out.
    QCOMPARE(ids(false), QStringLiteral("1,2,4"));
    // With newOnly, patient 4, already issued, drops out.
    QCOMPARE(ids(true), QStringLiteral("1,2"));

    QList<TMonthSeikyuRow> rows;
    // Load without the error pointer; rows come in the order 1, 2, 4.
    QVERIFY(TMonthSeikyu::Load(TDM1::DBIryo(), 202404, 0, false, &rows));
    // Patient 2's NULL drug copay and deduction read as 0.
    const TMonthSeikyuRow &two = rows.at(1);
    QCOMPARE(two.YakuzaiFutan, qint64(0));
    QCOMPARE(two.Kojo, qint64(0));
    // Seikyu is drug copay plus copay minus deduction: 0 + 600 − 0 = 600; for patient 3 the same
    // sum is 0 + 900 − 900 = 0.
    QCOMPARE(two.Seikyu(), qint64(600));
    QVERIFY(!two.SeikyuIssued);
    // rows.at(2) is patient 4, stored as issued.
    QVERIFY(rows.at(2).SeikyuIssued);
}

void TestMonthSeikyu::cellTexts_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<qint64>("drug");
    QTest::addColumn<qint64>("copay");
    QTest::addColumn<qint64>("kojo");
    QTest::addColumn<int>("hojo");
    QTest::addColumn<QStringList>("texts"); // month, sum, kojo title, kojo, kojo unit, claimed

    // The month prints in full-width digits, padded with a full-width space when it has one digit,
    // and money gets thousands separators and a trailing space. Sum is drug copay plus copay; the
    // deduction title shows HojoWari / 10 in full width, with 8 giving ０割; the claim is sum minus
    // deduction, e.g. 5,010 − 2,500 = 2,510.
    QTest::newRow("one-digit month, deduction at 50%")
        << 202404 << qint64(0) << qint64(12340) << qint64(615) << 50
        << QStringList{"　４", "12,340 ", "控除 ５割", "△ 615 ", "円", "11,725 "};
    // A deduction of 0 blanks its title, amount and unit.
    QTest::newRow("no deduction") << 202412 << qint64(1500) << qint64(1234567) << qint64(0) << 30
                                  << QStringList{"１２", "1,236,067 ", "", "", "", "1,236,067 "};
    QTest::newRow("subsidy below 10%") << 202410 << qint64(0) << qint64(900) << qint64(100) << 8
                                       << QStringList{"１０", "900 ", "控除 ０割", "△ 100 ", "円", "800 "};
    QTest::newRow("deduction of thousands") << 202401 << qint64(10) << qint64(5000) << qint64(2500) << 100
                                            << QStringList{"　１", "5,010 ", "控除 １０割", "△ 2,500 ", "円", "2,510 "};
}

void TestMonthSeikyu::cellTexts()
{
    QFETCH(int, month);
    QFETCH(qint64, drug);
    QFETCH(qint64, copay);
    QFETCH(qint64, kojo);
    QFETCH(int, hojo);
    QFETCH(QStringList, texts);
    TMonthSeikyuRow r;
    r.Month = month;
    r.Simei = QStringLiteral("山田 太郎");
    // IryoHi prints the same way in every case, with a separator and a trailing space.
    r.IryoHi = 41130;
    r.YakuzaiFutan = drug;
    r.ItibuFutan = copay;
    r.Kojo = kojo;
    r.HojoWari = hojo;
    const TMonthSeikyuCell bill = TMonthSeikyu::Cell(&r, false, TMonthSeikyuPaper::A4);
    QCOMPARE(bill.TopTitle, QStringLiteral("医 療 負 担 金 請 求 書"));
    QCOMPARE(bill.SeikyuTitle, QStringLiteral("請求金額"));
    QCOMPARE(bill.Name, r.Simei);
    QCOMPARE(bill.IryoHi, QStringLiteral("41,130 "));
    QCOMPARE(QStringList({bill.Month, bill.Sum, bill.KojoTitle, bill.Kojo, bill.KojoTani, bill.Seikyu}), texts);

    // The receipt differs from the bill in its titles only; the claimed amount is the same.
    const TMonthSeikyuCell receipt = TMonthSeikyu::Cell(&r, true, TMonthSeikyuPaper::A4);
    QCOMPARE(receipt.TopTitle, QStringLiteral("医 療 負 担 金 領 収 書"));
    QCOMPARE(receipt.SeikyuTitle, QStringLiteral("領収金額"));
    QCOMPARE(receipt.Seikyu, bill.Seikyu);

    // Past the last patient: titles only, a blank form.
    const TMonthSeikyuCell blank = TMonthSeikyu::Cell(nullptr, true, TMonthSeikyuPaper::A4);
    QCOMPARE(blank.TopTitle, receipt.TopTitle);
    QVERIFY(blank.Name.isEmpty() && blank.Month.isEmpty() && blank.Seikyu.isEmpty() && blank.Kojo.isEmpty());
}

void TestMonthSeikyu::futanTitleB5_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("law1");
    QTest::addColumn<int>("law2");
    QTest::addColumn<QString>("title");
    // On B5, Title3 reads 一部負担金 for types 3 and 4 and when law 41 is in either slot, and 負担金 in
    // the other rows here.
    QTest::newRow("社保本人") << 0 << 0 << 0 << QStringLiteral("負担金");
    QTest::newRow("老人社保") << 3 << 0 << 0 << QStringLiteral("一部負担金");
    QTest::newRow("老人国保") << 4 << 0 << 0 << QStringLiteral("一部負担金");
    QTest::newRow("law 41 first") << 7 << 41 << 0 << QStringLiteral("一部負担金");
    QTest::newRow("law 41 second") << 2 << 12 << 41 << QStringLiteral("一部負担金");
    QTest::newRow("other law") << 9 << 51 << 0 << QStringLiteral("負担金");
}

void TestMonthSeikyu::futanTitleB5()
{
    QFETCH(int, type);
    QFETCH(int, law1);
    QFETCH(int, law2);
    QFETCH(QString, title);
    TMonthSeikyuRow r;
    r.Month = 202404;
    r.ReceptType = type;
    r.Kouhi1Houbetu = law1;
    r.Kouhi2Houbetu = law2;
    // Only the receipt type and the two law numbers are set.
    QCOMPARE(TMonthSeikyu::Cell(&r, false, TMonthSeikyuPaper::B5).Title3, title);
    // A4 always says 一部負担金.
    QCOMPARE(TMonthSeikyu::Cell(&r, false, TMonthSeikyuPaper::A4).Title3, QStringLiteral("一部負担金"));
}

void TestMonthSeikyu::dateLineTakesTheEraOfToday()
{
    // The era comes from the date passed in: 20240510 is 令和 and 20190430 is 平成. A4 leaves three
    // full-width spaces before each unit, B5 two.
    QCOMPARE(TMonthSeikyu::DateLine(20240510, TMonthSeikyuPaper::A4), QStringLiteral("令和　　　年　　　月　　　日"));
    QCOMPARE(TMonthSeikyu::DateLine(20240510, TMonthSeikyuPaper::B5), QStringLiteral("令和　　年　　月　　日"));
    QCOMPARE(TMonthSeikyu::DateLine(20190430, TMonthSeikyuPaper::B5), QStringLiteral("平成　　年　　月　　日"));
}

void TestMonthSeikyu::markIssuedIsAllOrNothing()
{
    const QSqlDatabase db = TDM1::DBIryo();
    // Lists the patient:month pairs that have both the bill and the receipt flag set, in order.
    const QString marked = QStringLiteral(
        "SELECT group_concat(k) FROM (SELECT 患者ID || ':' || 診療年月 AS k FROM T_月次診療 "
        "WHERE 請求書発行済 = 1 AND 領収書発行済 = 1 ORDER BY 患者ID, 診療年月)");
    QList<TMonthSeikyuRow> rows;
    QString error;
    // Type 0 of 202404 gives patients 1, 2 and 4; their Printed values are kept by patient ID.
    QVERIFY(TMonthSeikyu::LoadForPrint(db, 202404, 0, false, &rows, &error));
    QHash<int, TGetujiPrinted> printed;
    for (const TMonthSeikyuRow &r : rows)
        printed.insert(r.KanjaID, r.Printed);
    QList<TGetujiChangedPatient> changed;
    // Nothing changed since the load, so both are marked and nobody is listed.
    QVERIFY2(TMonthSeikyu::MarkIssued(db, {printed.value(1), printed.value(2)}, &changed, &error), qPrintable(error));
    QCOMPARE(scalar(db, marked).toString(), QStringLiteral("1:202404,2:202404"));
    QVERIFY(changed.isEmpty());

    // A write that fails part of the way marks nobody.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON T_月次診療 WHEN NEW.患者ID = 6 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    error.clear();
    QList<TMonthSeikyuRow> other;
    // Type 1 holds patient 6 alone.
    QVERIFY(TMonthSeikyu::LoadForPrint(db, 202404, 1, false, &other, &error));
    QCOMPARE(other.size(), 1);
    // Patient 4 comes first in the call but stays unmarked, and the error carries the trigger's
    // message.
    QVERIFY(!TMonthSeikyu::MarkIssued(db, {printed.value(4), other.at(0).Printed}, &changed, &error));
    QVERIFY(error.contains(QStringLiteral("refused")));
    QCOMPARE(scalar(db, marked).toString(), QStringLiteral("1:202404,2:202404"));
}

void TestMonthSeikyu::markIssuedFollowsWhatTheBillPrints_data()
{
    QTest::addColumn<QString>("change");  // made to 二 (2) between the read and the marks
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("listed");
    QTest::newRow("nothing") << QString() << QStringLiteral("1,2,4") << QString();
    QTest::newRow("receipt marked") << QStringLiteral("UPDATE T_月次診療 SET レセプト発行済 = 1 WHERE 患者ID = 2")
                                    << QStringLiteral("1,2,4") << QString();
    QTest::newRow("insurer number, not on the bill")
        << QStringLiteral("UPDATE T_患者 SET 保険者番号 = '06139012' WHERE 患者ID = 2") << QStringLiteral("1,2,4") << QString();
    QTest::newRow("a day's rows, not on the bill")
        << QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 点数) VALUES (2, 202404, 9, 1, 1210, 73)")
        << QStringLiteral("1,2,4") << QString();
    QTest::newRow("deduction recalculated") << QStringLiteral("UPDATE T_月次診療 SET 控除金額 = 180 WHERE 患者ID = 2")
                                            << QStringLiteral("1,4") << QStringLiteral("2　二");
    QTest::newRow("cost") << QStringLiteral("UPDATE T_月次診療 SET 保険請求点 = 2170 WHERE 患者ID = 2")
                          << QStringLiteral("1,4") << QStringLiteral("2　二");
    QTest::newRow("subsidy share") << QStringLiteral("UPDATE T_患者 SET 補助割合 = 30 WHERE 患者ID = 2")
                                   << QStringLiteral("1,4") << QStringLiteral("2　二");
    // Listed as the bill printed him: a new name cannot be told from a new
    // patient who took the row of one deleted meanwhile.
    QTest::newRow("name") << QStringLiteral("UPDATE T_患者 SET 氏名 = '二宮' WHERE 患者ID = 2")
                          << QStringLiteral("1,4") << QStringLiteral("2　二");
    QTest::newRow("renumbered") << QStringLiteral("UPDATE T_患者 SET 患者ID = 12 WHERE 患者ID = 2;\n"
                                                  "UPDATE T_月次診療 SET 患者ID = 12 WHERE 患者ID = 2")
                                << QStringLiteral("1,4") << QStringLiteral("12　二");
}

void TestMonthSeikyu::markIssuedFollowsWhatTheBillPrints()
{
    QFETCH(QString, change);
    QFETCH(QString, marked);
    QFETCH(QString, listed);
    const QSqlDatabase db = TDM1::DBIryo();
    QList<TMonthSeikyuRow> rows;
    QString error;
    // The bill is read before the change.
    QVERIFY(TMonthSeikyu::LoadForPrint(db, 202404, 0, false, &rows, &error));
    QList<TGetujiPrinted> printed;
    for (const TMonthSeikyuRow &r : rows)
        printed << r.Printed;
    // Clears every bill flag, patient 4's too, so the marks counted below come from MarkIssued
    // alone.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 請求書発行済 = 0")));
    if (!change.isEmpty())
        QVERIFY(execScript(db, change + QLatin1Char('\n')));
    QList<TGetujiChangedPatient> changed;
    QVERIFY2(TMonthSeikyu::MarkIssued(db, printed, &changed, &error), qPrintable(error));
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(患者ID) FROM (SELECT 患者ID FROM T_月次診療 "
                                       "WHERE 請求書発行済 = 1 AND 領収書発行済 = 1 ORDER BY 患者ID)")).toString(),
             marked);
    // The message is empty when nobody is listed.
    QCOMPARE(ChangedDuringPrintMessage(changed),
             listed.isEmpty() ? QString() : QStringLiteral("印刷中に変更された患者は発行済みにしませんでした：\n") + listed);
}

void TestMonthSeikyu::sheetsHoldTwoPatientsOnA4()
{
    QList<TMonthSeikyuRow> rows;
    // Five patients of 202404 with copays of 100 to 500.
    for (int i = 1; i <= 5; ++i) {
        TMonthSeikyuRow r;
        r.KanjaID = i;
        r.Month = 202404;
        r.Simei = QStringLiteral("患者%1").arg(i);
        r.ItibuFutan = 100 * i;
        rows << r;
    }
    struct Case {
        TMonthSeikyuPaper paper;
        QList<int> monthItems;  // cells with a patient's month, page by page
    };
    // On A4 each page takes two patients, each with a bill and a receipt, so five patients give 4,
    // 4 and 2 month cells. On B5 each of the 5 pages takes one patient and shows 2.
    for (const Case &c : {Case{TMonthSeikyuPaper::A4, {4, 4, 2}}, Case{TMonthSeikyuPaper::B5, {2, 2, 2, 2, 2}}}) {
        ReportLayout rep;
        TMonthSeikyuSheet sheet(rep, c.paper);
        sheet.Rows = rows;
        sheet.DatePrint = false;
        sheet.DateLine = TMonthSeikyu::DateLine(20240510, c.paper);
        QList<int> receipts;
        // Collects patients in the order their receipts are produced; each of the five is reported
        // once on either paper.
        sheet.OnReceipt = [&receipts](const TMonthSeikyuRow &r) { receipts << r.KanjaID; };
        // SheetCount must agree with the number of pages rendered below.
        QCOMPARE(sheet.SheetCount(), c.monthItems.size());
        // The sheet is rewound and the page counter reset before rendering.
        sheet.Rewind();
        rep.resetPageCounter();
        std::vector<ReportPage> pages;
        while (sheet.HasMore())
            pages.push_back(rep.renderPage());
        QCOMPARE(int(pages.size()), c.monthItems.size());
        QCOMPARE(receipts, QList<int>({1, 2, 3, 4, 5}));
        for (size_t p = 0; p < pages.size(); ++p) {
            const QStringList texts = pages[p].texts();
            QCOMPARE(texts.count(QStringLiteral("　４")), c.monthItems.at(int(p)));
            // Every cell, a blank one too, prints its title; no date line
            // without the date option.
            const int cells = c.paper == TMonthSeikyuPaper::A4 ? 2 : 1;
            QCOMPARE(texts.count(QStringLiteral("医 療 負 担 金 請 求 書")), cells);
            QCOMPARE(texts.count(QStringLiteral("医 療 負 担 金 領 収 書")), cells);
            QVERIFY(!texts.contains(sheet.DateLine));
        }
        // The last A4 sheet: patient 5 on the left, a blank form on the right.
        if (c.paper == TMonthSeikyuPaper::A4) {
            const QStringList last = pages.back().texts();
            // The name appears on the bill and the receipt, and 請求金額 on both bill forms, the blank
            // one included.
            QCOMPARE(last.count(QStringLiteral("患者5")), 2);
            QCOMPARE(last.count(QStringLiteral("請求金額")), 2);
        }
    }
}

void TestMonthSeikyu::amountClaimedKeepsClearOfItsDoubleRules_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QPointF>("shift");  // of the amounts block in a cell
    // shift moves the block's bounds inside each recorded cell; it is zero on A4.
    QTest::newRow("A4") << int(TMonthSeikyuPaper::A4) << QPointF(0, 0);
    QTest::newRow("B5") << int(TMonthSeikyuPaper::B5) << QPointF(56, 64);
}

void TestMonthSeikyu::amountClaimedKeepsClearOfItsDoubleRules()
{
    // By the texts as painted, on the bill and the receipt: 請求金額 and
    // 領収金額 at their own size, the amount and its unit, each 1 mm from the
    // row's double rules (the inner line of each, half a unit wide).
    QFETCH(int, paper);
    QFETCH(QPointF, shift);
    ReportLayout rep;
    TMonthSeikyuSheet sheet(rep, TMonthSeikyuPaper(paper));
    TMonthSeikyuRow r;
    r.KanjaID = 1;
    r.Month = 202404;
    r.Simei = QStringLiteral("青木花子");
    r.IryoHi = 48370;
    r.YakuzaiFutan = 120;
    r.ItibuFutan = 14510;
    r.Kojo = 7255;
    r.HojoWari = 50;
    sheet.Rows = {r};
    // The grid named GridRyosyu paints the cells; the slot fails if it is missing.
    auto *grid = dynamic_cast<ReportGrid *>(rep.findPanel(QStringLiteral("GridRyosyu")));
    QVERIFY(grid);
    QList<QRectF> cells;
    // Keeps the grid's own hook and wraps it, so each cell rectangle is recorded and then painted
    // as before.
    const ReportGrid::CellHook fill = grid->onCell;
    grid->onCell = [&cells, fill](ReportGrid &g, int col, int row, const QRectF &rect, ReportGrid::CellStatus &status) {
        cells << rect;
        fill(g, col, row, rect, status);
    };
    // One page: the patient's cell and, on A4, the blank form beside it.
    sheet.Rewind();
    rep.resetPageCounter();
    const ReportPage page = rep.renderPage();
    const std::vector<ReportPage::TextRun> runs = page.textRuns();
    // pt scales text boxes and bounds into the units that wordNearRowRule and wordNearRule take.
    constexpr double pt = 0.75;
    const double gap = MmPoints + 0.25 * pt;
    QStringList titles;
    int amounts = 0;
    // Each block's bounds come from the recorded cell's top left plus the paper's shift and the
    // sheet's constants.
    for (const QRectF &cell : cells) {
        const QPointF at = cell.topLeft() + shift;
        const double top = at.y() + TMonthSeikyuSheet::SeikyuTop, bottom = top + TMonthSeikyuSheet::SeikyuHeight;
        const double left = at.x() + TMonthSeikyuSheet::BlockLeft, right = at.x() + TMonthSeikyuSheet::BlockRight;
        std::vector<PdfWord> row;
        QStringList texts;
        for (const ReportPage::TextRun &run : runs) {
            const QPointF c = run.box.center();
            // A text belongs to the block only when its centre lies strictly inside it.
            if (c.x() <= left || c.x() >= right || c.y() <= top || c.y() >= bottom)
                continue;
            texts << run.text;
            row.push_back({run.box.left() * pt, run.box.top() * pt, run.box.right() * pt, run.box.bottom() * pt, run.text});
            if (run.text.endsWith(QStringLiteral("金額"))) {
                titles << run.text;
                // Both labels are checked at size 19.
                QCOMPARE(run.size, 19);
            }
        }
        // The blank form beside the patient on A4 has its label and unit only.
        QVERIFY2(texts.contains(QStringLiteral("円")), qPrintable(texts.join(u'|')));
        // The claim is 120 + 14,510 − 7,255 = 7,375; only the patient's bill and receipt show it,
        // hence 2 in all.
        amounts += int(texts.count(TMonthSeikyu::MoneyText(r.Seikyu())));
        // The horizontal rules are taken 2 units inside the block's top and bottom, and no word
        // may come within gap of them.
        QString fault = wordNearRowRule(row, {(top + 2) * pt, (bottom - 2) * pt}, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The label's double rule at the left, its half-tone rule at the right, the amount's double rule.
        fault = wordNearRule(row, {(left + 2) * pt, (left + 140) * pt, (right - 2) * pt}, top * pt, bottom * pt, gap);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // Every recorded cell has exactly one label.
    QCOMPARE(titles.size(), cells.size());
    // There are as many bills as receipts.
    QCOMPARE(titles.count(QStringLiteral("請求金額")), titles.count(QStringLiteral("領収金額")));
    QCOMPARE(amounts, 2);
}

// Pages are rendered here, so the full application variant of the test main is used.
QTEST_MAIN(TestMonthSeikyu)
#include "tst_monthseikyu.moc"
