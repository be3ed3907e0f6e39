/*
 * Checks SeikyuH1804 and TMonthSeikyuH1804Sheet, which print a patient's month bill with its
 * payment receipt. BoxOfSection maps section numbers to the ten point boxes, and LoadTensu sums
 * each patient's points of a month into those boxes. MakeCell makes the texts of one half of the
 * sheet, and the receipt half differs from the bill half only in its titles and the Han flag.
 * Rendering through ReportLayout gives one page per patient, with the bill above the receipt.
 * Further cases check where both halves lie on the page, how the stamp box is drawn, and that the
 * columns the bill prints match the table of sheets.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/report/ReportGrid.h"
#include "prints/tests/sheettable_support.h"
#include "subprint/MonthSeikyuH1804.h"
#include "subprint/SubSchema.h"

#include <QImage>
#include <QtTest>

using namespace TestSupport;

// The 2006 bill: the section boxes, the texts of a half and the sheet's
// two halves, without windows.
class TestMonthSeikyuH1804 : public QObject {
    Q_OBJECT
private slots:
    void boxOfSection_data();
    void boxOfSection();
    void cellTexts_data();
    void cellTexts();
    void loadTensuSumsEachPatientsSections();
    void sheetPrintsBillAboveReceipt_data();
    void sheetPrintsBillAboveReceipt();
    void halvesKeepTheirSizeOnThePage();
    void stampBoxRoundedWithItsCaptionInside();
    void tableOfSheetsListsWhatTheBillPrints();
};

void TestMonthSeikyuH1804::boxOfSection_data()
{
    // Each row lists the section numbers expected in one box, numbered 0 to 9 in the order of the
    // bill's boxes.
    QTest::addColumn<QList<int>>("sections");
    QTest::addColumn<int>("box");
    QTest::newRow("初・再診料") << QList<int>{11, 12} << 0;
    QTest::newRow("医学管理等") << QList<int>{13} << 1;
    QTest::newRow("在宅医療") << QList<int>{14} << 2;
    QTest::newRow("検査") << QList<int>{60} << 3;
    QTest::newRow("画像診断") << QList<int>{70} << 4;
    QTest::newRow("投薬") << QList<int>{20, 21, 22, 23, 25, 26, 27} << 5;
    QTest::newRow("注射") << QList<int>{30, 31, 32, 33} << 6;
    QTest::newRow("処置") << QList<int>{40} << 7;
    QTest::newRow("手術") << QList<int>{50} << 8;
    QTest::newRow("その他") << QList<int>{80} << 9;
    // Neighbouring and unlisted numbers such as 0, 24, 41 or 90 belong to no box and give -1.
    QTest::newRow("no box") << QList<int>{0, 10, 15, 16, 19, 24, 28, 29, 34, 41, 61, 81, 90} << -1;
}

void TestMonthSeikyuH1804::boxOfSection()
{
    QFETCH(QList<int>, sections);
    QFETCH(int, box);
    for (int s : sections)
        QCOMPARE(SeikyuH1804::BoxOfSection(s), box);
}

void TestMonthSeikyuH1804::cellTexts_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<qint64>("cost");
    QTest::addColumn<qint64>("drug");
    QTest::addColumn<qint64>("copay");
    QTest::addColumn<qint64>("kojo");
    QTest::addColumn<int>("hojo");
    QTest::addColumn<QStringList>("expected"); // month, 合計点数, 計, 控除 label, 控除, unit, 請求
    // The expected texts for cost 12345, drug 100, copay 3700 and deduction 1330 at rate 0 are:
    // month "４" in full-width digits, total points "1,234", sum "3,800" (100 + 3700), label "控除
    // ０割", "△ 1,330", unit "円", and the amount to pay "2,470" (3800 − 1330).
    QTest::newRow("deduction, no rate")
        << 202404 << qint64(12345) << qint64(100) << qint64(3700) << qint64(1330) << 0
        << QStringList{"４", "1,234", "3,800", "控除 ０割", "△ 1,330", "円", "2,470"};
    // The rate of 50 shows as "５割". The amount to pay is 12,340 − 6,170 = 6,170.
    QTest::newRow("deduction of half")
        << 202412 << qint64(41130) << qint64(0) << qint64(12340) << qint64(6170) << 50
        << QStringList{"１２", "4,113", "12,340", "控除 ５割", "△ 6,170", "円", "6,170"};
    QTest::newRow("no deduction")
        << 202410 << qint64(3000) << qint64(0) << qint64(900) << qint64(0) << 30
        << QStringList{"１０", "300", "900", "", "", "", "900"};
    // A negative deduction is no deduction to print; the amount keeps it.
    QTest::newRow("negative deduction")
        << 202401 << qint64(9) << qint64(0) << qint64(0) << qint64(-10) << 0
        << QStringList{"１", "0", "0", "", "", "", "10"};
}

void TestMonthSeikyuH1804::cellTexts()
{
    QFETCH(int, month);
    QFETCH(qint64, cost);
    QFETCH(qint64, drug);
    QFETCH(qint64, copay);
    QFETCH(qint64, kojo);
    QFETCH(int, hojo);
    QFETCH(QStringList, expected);
    TMonthSeikyuRow r;
    r.Month = month;
    r.Simei = QStringLiteral("青木一郎");
    r.IryoHi = cost;
    r.YakuzaiFutan = drug;
    r.ItibuFutan = copay;
    r.Kojo = kojo;
    r.HojoWari = hojo;
    // Box 0 gets 1500 and box 5 stays 0. The checks below expect 1500 to show as "1,500" and a
    // zero box to show as nothing.
    SeikyuH1804::Tensu t{};
    t[0] = 1500;
    t[5] = 0;
    // Both halves are made from the same row and points. The figures must match, and only Han,
    // TopTitle and SeikyuTitle may differ between bill and receipt.
    for (bool receipt : {false, true}) {
        const SeikyuH1804::Cell c = SeikyuH1804::MakeCell(r, t, receipt);
        QCOMPARE(QStringList({c.Month, c.Goukei, c.Sum, c.KojoTitle, c.Kojo, c.KojoYen, c.Seikyu}), expected);
        QCOMPARE(c.Name, QStringLiteral("青木一郎"));
        QCOMPARE(c.Boxes[0], QStringLiteral("1,500"));
        QCOMPARE(c.Boxes[5], QString());
        QCOMPARE(c.Han, receipt);
        QCOMPARE(c.TopTitle, receipt ? QStringLiteral("医 療 負 担 金 領 収 書") : QStringLiteral("医 療 負 担 金 請 求 書"));
        QCOMPARE(c.SeikyuTitle, receipt ? QStringLiteral("領収金額") : QStringLiteral("請求金額"));
    }
}

void TestMonthSeikyuH1804::loadTensuSumsEachPatientsSections()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // Read with the section as the first two digits of Ｐコード, patient 1 gets box 0 = 900 + 600 (11
    // and 12) and box 5 = 1200 + 300 (21 and 23). 2400 and 1500 fall in no box, the NULL points of
    // 8000 add nothing, and the 202403 row is another month. Patient 2's 3300 gives box 6 = 40.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数) VALUES "
        "(1, 202404, 1, 1110, 900), (1, 202404, 8, 1210, 600), (1, 202404, 1, 2100, 1200), (1, 202404, 9, 2300, 300), "
        "(1, 202404, 1, 2400, 700), (1, 202404, 1, 1500, 50), (1, 202404, 2, 8000, NULL), (1, 202403, 1, 1110, 900), "
        "(2, 202404, 1, 3300, 40);\n")));
    QHash<int, SeikyuH1804::Tensu> points;
    QString error;
    QVERIFY2(SeikyuH1804::LoadTensu(TDM1::DBIryo(), 202404, &points, &error), qPrintable(error));
    QCOMPARE(points.size(), 2);
    SeikyuH1804::Tensu one{};
    one[0] = 1500;
    one[5] = 1500;
    // Boxes that received nothing stay 0, so the whole array compares equal.
    QCOMPARE(points.value(1), one);
    SeikyuH1804::Tensu two{};
    two[6] = 40;
    QCOMPARE(points.value(2), two);
}

void TestMonthSeikyuH1804::sheetPrintsBillAboveReceipt_data()
{
    QTest::addColumn<bool>("datePrint");
    QTest::newRow("date box") << true;
    QTest::newRow("no date box") << false;
}

void TestMonthSeikyuH1804::sheetPrintsBillAboveReceipt()
{
    QFETCH(bool, datePrint);
    ReportLayout rep;
    TMonthSeikyuH1804Sheet sheet(rep);
    TMonthSeikyuRow a, b;
    a.KanjaID = 1;
    a.Month = 202404;
    a.Simei = QStringLiteral("青木一郎");
    b.KanjaID = 2;
    b.Month = 202404;
    b.Simei = QStringLiteral("伊藤二郎");
    // Only patient 2 has points. Patient 1 is missing from Points, so its boxes are expected
    // blank.
    sheet.Rows = {a, b};
    SeikyuH1804::Tensu t{};
    t[9] = 77;
    sheet.Points.insert(2, t);
    sheet.DatePrint = datePrint;
    sheet.DateLine = QStringLiteral("令和　　　年　　　月　　　日");

    std::vector<ReportPage> pages;
    // Rewind and resetPageCounter come before the loop. Each renderPage then takes the next row
    // until HasMore is false, giving one page per row.
    sheet.Rewind();
    rep.resetPageCounter();
    while (sheet.HasMore())
        pages.push_back(rep.renderPage());
    QCOMPARE(int(pages.size()), 2);
    const QStringList first = pages[0].texts();
    const QStringList second = pages[1].texts();
    // The same patient on both halves, the bill above the receipt.
    QCOMPARE(first.count(QStringLiteral("青木一郎")), 2);
    QVERIFY(first.indexOf(QStringLiteral("医 療 負 担 金 請 求 書")) < first.indexOf(QStringLiteral("医 療 負 担 金 領 収 書")));
    QCOMPARE(first.count(QStringLiteral("請求金額")), 1);
    QCOMPARE(first.count(QStringLiteral("領収金額")), 1);
    // The stamp box on the receipt only; the date box on both halves or on neither.
    QCOMPARE(first.count(QStringLiteral("領収印")), 1);
    QCOMPARE(first.count(QStringLiteral("令和　　　年　　　月　　　日")), datePrint ? 2 : 0);
    QCOMPARE(first.count(QStringLiteral("発　行　日")), datePrint ? 2 : 0);
    // Each patient's own points.
    QVERIFY(!first.contains(QStringLiteral("77")));
    QCOMPARE(second.count(QStringLiteral("伊藤二郎")), 2);
    QCOMPARE(second.count(QStringLiteral("77")), 2);
}

void TestMonthSeikyuH1804::halvesKeepTheirSizeOnThePage()
{
    ReportLayout rep;
    TMonthSeikyuH1804Sheet sheet(rep);
    // The page margins that TMonthSeikyuH1804Sheet sets when it is built: 1 unit at top and
    // bottom, 72 at the sides.
    QCOMPARE(rep.page.marginTop, 1.0);
    QCOMPARE(rep.page.marginLeft, 72.0);
    QCOMPARE(rep.page.marginRight, 72.0);
    QCOMPARE(rep.page.marginBottom, 1.0);
    TMonthSeikyuRow r;
    r.KanjaID = 1;
    r.Month = 202404;
    r.Simei = QStringLiteral("青木一郎");
    sheet.Rows = {r};
    sheet.DatePrint = true;
    sheet.ClinicAddr = QStringLiteral("東京都千代田区神田1-2-3\n青空ビル2階");
    sheet.ClinicName = QStringLiteral("青空医院\nVelmora診療所");
    sheet.ClinicTel = QStringLiteral("03-3251-4417");

    // Each half where the form puts it, at its full size.
    auto *grid = dynamic_cast<ReportGrid *>(rep.findPanel(QStringLiteral("GridRyosyu")));
    QVERIFY(grid);
    QList<QRectF> cells;
    // The grid's own hook is kept and called from the wrapper, so the cells still get filled while
    // their rectangles are recorded.
    const ReportGrid::CellHook fill = grid->onCell;
    grid->onCell = [&cells, fill](ReportGrid &g, int col, int row, const QRectF &rect, ReportGrid::CellStatus &status) {
        cells << rect;
        fill(g, col, row, rect, status);
    };
    sheet.Rewind();
    rep.resetPageCounter();
    const ReportPage page = rep.renderPage();
    // Two cells of 648 × 559, the bill at y 1 and the receipt at y 560 (1 + 559). Together they
    // span from 1 to 1119, which must fit inside the page size.
    QCOMPARE(cells, QList<QRectF>({QRectF(72, 1, 648, 559), QRectF(72, 560, 648, 559)}));
    QVERIFY(QRectF(QPointF(0, 0), page.size()).contains(QRectF(72, 1, 648, 2 * 559)));

    // Every item of both halves lies inside the page's printable area.
    const QRectF content = rep.page.contentRect();
    const ReportPanel *half = grid->findPanel(QStringLiteral("SubRyosyu1"));
    QVERIFY(half);
    QCOMPARE(half->geometry().size(), QSizeF(648, 559));
    int items = 0;
    grid->forEachItem([&](ReportItem &item) {
        ++items;
        for (const QRectF &cell : cells) {
            const QRectF onPage = item.rect().translated(cell.topLeft());
            QVERIFY2(content.contains(onPage), qPrintable(item.name() + QLatin1Char(' ') + item.text()));
        }
    });
    QVERIFY(items > 40);

    // The receipt half's last line, the clinic's telephone, is printed on the page.
    QList<QPointF> tel;
    for (const ReportPage::TextRun &run : page.textRuns())
        if (run.text == QStringLiteral("03-3251-4417"))
            tel << run.pos;
    QCOMPARE(tel.size(), 2);
    // The second run of the telephone number is the receipt half's. It must lie between 515 and
    // 532 units below that half's top at 560, and above the page's last unit.
    QVERIFY(tel[1].y() > 560 + 515 && tel[1].y() <= 560 + 532);
    QVERIFY(tel[1].y() < page.size().height() - 1);
}

void TestMonthSeikyuH1804::stampBoxRoundedWithItsCaptionInside()
{
    ReportLayout rep;
    TMonthSeikyuH1804Sheet sheet(rep);
    TMonthSeikyuRow r;
    r.KanjaID = 1;
    r.Month = 202404;
    r.Simei = QStringLiteral("青木一郎");
    r.ItibuFutan = 1430;
    sheet.Rows = {r};
    sheet.Rewind();
    rep.resetPageCounter();
    const ReportPage page = rep.renderPage();

    // The box of the receipt half (the lower one, at 72, 560 of the page).
    const QRectF box = TMonthSeikyuH1804Sheet::HanBox.translated(72, 560);
    // The caption by its box as painted: 1 mm inside the box's rules (1 unit
    // wide) on the top and both sides.
    const qreal clear = 96.0 / 25.4 + 0.5;
    // At 96 units to the inch, 1 mm is 96/25.4 ≈ 3.78 units. Adding half the 1-unit rule gives
    // clear ≈ 4.28 units inside the box's edge.
    int captions = 0;
    for (const ReportPage::TextRun &run : page.textRuns()) {
        if (run.text != QStringLiteral("領収印"))
            continue;
        ++captions;
        QVERIFY2(run.box.top() >= box.top() + clear && run.box.left() >= box.left() + clear
                     && run.box.right() <= box.right() - clear && run.box.bottom() <= box.bottom() - clear,
                 qPrintable(QStringLiteral("caption at %1,%2 %3 x %4 in the box at %5,%6")
                                .arg(run.box.left()).arg(run.box.top()).arg(run.box.width()).arg(run.box.height())
                                .arg(box.left()).arg(box.top())));
    }
    QCOMPARE(captions, 1);

    // On paper: the middle of each side is ruled, the corners are rounded
    // off (the corner points stay white); the bill half has no box.
    constexpr qreal zoom = 2;
    // The page is rendered at twice its size. inkAt scales each point by zoom and looks at the 2 ×
    // 2 pixels up and left of it, so a 1-unit rule lands on at least one of them.
    const QImage image = page.toImage(zoom);
    const auto inkAt = [&image](QPointF p) {
        // The darkest of the pixels around the point.
        int darkest = 255;
        for (int dx = -1; dx <= 0; ++dx)
            for (int dy = -1; dy <= 0; ++dy)
                darkest = qMin(darkest, qGray(image.pixel(int(p.x() * zoom) + dx, int(p.y() * zoom) + dy)));
        return darkest < 128;
    };
    const QPointF middles[] = {{box.center().x(), box.top()},
                               {box.center().x(), box.bottom()},
                               {box.left(), box.center().y()},
                               {box.right(), box.center().y()}};
    for (const QPointF &m : middles) {
        QVERIFY2(inkAt(m), qPrintable(QStringLiteral("no rule at %1,%2").arg(m.x()).arg(m.y())));
        // The same point one HalfHeight higher lies in the bill half, where no box is drawn, so it
        // must stay white.
        QVERIFY(!inkAt(m - QPointF(0, TMonthSeikyuH1804Sheet::HalfHeight)));
    }
    // A square box would put ink on its corner points. Rounded corners leave them white.
    for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        QVERIFY2(!inkAt(corner), qPrintable(QStringLiteral("a square corner at %1,%2").arg(corner.x()).arg(corner.y())));
}

void TestMonthSeikyuH1804::tableOfSheetsListsWhatTheBillPrints()
{
    // Every column of the month record and of the patient whose value the
    // 2006 bill or its payment receipt prints is in its row of the table
    // of sheets, and no other.
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    QCOMPARE(AddSubColumns(db), QString());
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 補助割合, 保険者外来負担割合) VALUES "
        "(1, '青木', 'ｱｵｷ', 0, 50, 3), (2, '井上', 'ｲﾉｳｴ', 3, 0, 1);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額) VALUES "
        "(1, 202404, 2, 14870, 120, 4460, 2290), (2, 202404, 1, 6530, 0, 650, 0);\n"
        "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES "
        "(1, 202404, 3, 1210, 73, 1, 0), (1, 202404, 3, 6020, 1414, 1, 0), (2, 202404, 5, 1210, 73, 1, 0);\n")));
    // read makes, for each patient-month row, every text that both halves carry, boxes included.
    // LoadTensu runs inside read, so every call sees the points as they stand in the database at
    // that moment.
    const auto read = [&db] {
        QHash<int, SeikyuH1804::Tensu> points;
        SeikyuH1804::LoadTensu(db, 202404, &points);
        return SheetTable::BillTexts(db, 202404, [&points](const TMonthSeikyuRow &r) {
            QStringList texts;
            for (const bool receipt : {false, true}) {
                const SeikyuH1804::Cell c = SeikyuH1804::MakeCell(r, points.value(r.KanjaID), receipt);
                texts << c.TopTitle << c.SeikyuTitle << QString::number(c.Han) << c.Month << c.Name << c.Goukei
                      << c.Yakuzai << c.Itibu << c.Sum << c.KojoTitle << c.Kojo << c.KojoYen << c.Seikyu;
                for (const QString &box : c.Boxes)
                    texts << box;
            }
            return texts;
        });
    };
    // The columns found to reach these texts must equal exactly the columns listed in the SubBill
    // row of the table of sheets.
    QCOMPARE(SheetTable::ColumnsThatPrint(db, SheetTable::FromTheFile(db, read)),
             SheetTable::ColumnsOfTable(GetujiSheet(TGetujiSheetKind::SubBill)));
}

QTEST_MAIN(TestMonthSeikyuH1804)
#include "tst_monthseikyuh1804.moc"
