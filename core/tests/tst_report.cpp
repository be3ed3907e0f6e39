/*
 * Tests the report layer end to end: display masks, print-range resolution and the start/end page
 * field checks, face-name mapping, paper sizes and margins, where panels and grid cells land and
 * in what order their hooks run, and how item text is cut, wrapped, spread, fitted or condensed.
 * Pages are compared by their text runs (position, text, size) and by painted images. Later tests
 * drive PrintJob on the PDF printer: a finish note, a full disk, the file-sync/rename/folder-sync
 * order, names planted or taken by others, and two jobs under one name. A test creates TestEnv
 * where it uses fonts, the PDF folder or notices, and the PDF tests check env.pdfDir() and
 * env.messages. Hooks that change global behaviour (clock, free space, file-step hook) are reset
 * by a qScopeGuard so a failing check cannot leak them.
 */
#include "testsupport/PlantedFiles.h"
#include "testsupport/ReportTestSupport.h"
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/Printers.h"
#include "core/report/DisplayMask.h"
#include "core/report/PageRange.h"
#include "core/report/ReportFont.h"
#include "core/report/ReportLayout.h"
#include "core/report/PrintJob.h"
#include "core/report/ReportPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

using namespace TestSupport;

// The report layer: masks, page ranges, fonts, panel placement, grid
// printing and what comes out of the PDF printer.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void pageRange_data();
    void pageRange();
    void startField_data();
    void startField();
    void endField_data();
    void endField();
    void fontFaces_data();
    void fontFaces();
    void paperSizes_data();
    void paperSizes();
    void panelsStackAndGridCells();
    void gridOrderStatusAndSubPanels();
    void textLayout();
    void textKeepsToItsBox_data();
    void textKeepsToItsBox();
    void labelFitsItsBox_data();
    void labelFitsItsBox();
    void entryCondensedToItsBox_data();
    void entryCondensedToItsBox();
    void reusedItemPrintsAsNew();
    void pagesAfterLargerPagesHoldTheirOwn();
    void labelsBuiltAnewFitTheirOwnBoxes();
    void ruleStyles();
    void pdfReadsBackJapanese();
    void pdfJobSaysWhereItsFileWent();
    void pdfJobOnAFullDiskSaysSo_data();
    void pdfJobOnAFullDiskSaysSo();
    void pdfJobIsOnTheDiskBeforeItSucceeds_data();
    void pdfJobIsOnTheDiskBeforeItSucceeds();
    void pdfJobNeverWritesThroughAPlantedName_data();
    void pdfJobNeverWritesThroughAPlantedName();
    void twoJobsOfOneNameKeepBothFiles();
    void previewNavigationAndImage();
};

void TestReport::masks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A '0' forces a digit where '#' does not, so zero prints as "0" here and as nothing in the
    // next row.
    QTest::newRow("#,##0 zero") << "#,##0" << "0" << "0";
    QTest::newRow("#,### zero is empty") << "#,###" << "0" << "";
    QTest::newRow("#,### thousands") << "#,###" << "1234567" << "1,234,567";
    QTest::newRow("#,##0 negative") << "#,##0" << "-1234" << "-1,234";
    // Halves round away from zero for both signs, unlike round-half-to-even.
    QTest::newRow("#,##0 rounds half away") << "#,##0" << "2.5" << "3";
    QTest::newRow("#,##0 negative rounds half away") << "#,##0" << "-2.5" << "-3";
    // -0.4 rounds to zero, and zero is printed without a minus.
    QTest::newRow("tiny negative has no sign") << "#,##0" << "-0.4" << "0";
    QTest::newRow("###0.## fraction") << "###0.##" << "1.5" << "1.5";
    QTest::newRow("###0.## whole") << "###0.##" << "2" << "2";
    // The nearest double to 2.345 lies just below it, so this row expects rounding on the decimal
    // digits as written.
    QTest::newRow("###0.## rounding") << "###0.##" << "2.345" << "2.35";
    QTest::newRow("###0.## zero") << "###0.##" << "0" << "0";
    QTest::newRow("0000 pads") << "0000" << "12" << "0012";
    QTest::newRow("0.00 pads decimals") << "#,##0.00" << "1234.5" << "1,234.50";
    QTest::newRow("literal suffix") << "#,##0円" << "1500" << "1,500円";
    QTest::newRow("quoted literal") << "\"△\"#,##0" << "20" << "△20";
    // A second section, separated by ';', formats negatives and prints the value without its own
    // minus sign.
    QTest::newRow("negative section") << "#,##0;△#,##0" << "-5" << "△5";
    // A third section replaces zero entirely.
    QTest::newRow("zero section") << "#,##0;-#,##0;なし" << "0" << "なし";
    QTest::newRow("blanks around number") << "#,##0" << " 1000 " << "1,000";
    QTest::newRow("not a number unchanged") << "#,##0" << "abc" << "abc";
    // Only ASCII digits count as a number; anything else comes back as it was given.
    QTest::newRow("full-width digits unchanged") << "#,##0" << "１２３" << "１２３";
    QTest::newRow("empty text unchanged") << "#,##0" << "" << "";
    QTest::newRow("no mask") << "" << "1234" << "1234";
    // "-0" counts as zero and therefore takes the zero section.
    QTest::newRow("minus zero") << "#,##0;△#,##0;なし" << "-0" << "なし";
    QTest::newRow("leading zeros") << "#,##0" << "007" << "7";
    QTest::newRow("plus sign") << "#,##0" << "+1234" << "1,234";
    QTest::newRow("minus alone unchanged") << "#,##0" << "-" << "-";
    QTest::newRow("sixteen digits") << "#,##0" << "1234567890123456" << "1,234,567,890,123,456";
    QTest::newRow("negative integer") << "#,##0;△#,##0" << "-1234567" << "△1,234,567";
}

void TestReport::masks()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ApplyDisplayMask(mask, text), expected);
}

void TestReport::pageRange_data()
{
    // The enum is passed as an int column, and pageRange casts it back to PageRangeKind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const int all = int(PageRangeKind::All), now = int(PageRangeKind::Current), pages = int(PageRangeKind::Pages);
    // All ignores both fields, even a start after the end, and spans 1 to count.
    QTest::newRow("all") << all << 7 << 3 << "5" << "2" << true << 1 << 7;
    QTest::newRow("all one page") << all << 1 << 1 << "" << "" << true << 1 << 1;
    QTest::newRow("current") << now << 7 << 3 << "" << "" << true << 3 << 3;
    QTest::newRow("pages") << pages << 7 << 1 << "2" << "5" << true << 2 << 5;
    // A start of 0 is raised to 1 and still succeeds.
    QTest::newRow("start 0 is 1") << pages << 7 << 1 << "0" << "4" << true << 1 << 4;
    // An end past the page count is cut down to the count rather than refused.
    QTest::newRow("end past count") << pages << 7 << 1 << "2" << "99" << true << 2 << 7;
    QTest::newRow("one page range") << pages << 7 << 1 << "4" << "4" << true << 4 << 4;
    QTest::newRow("end before start") << pages << 7 << 1 << "5" << "3" << false << 0 << 0;
    // A start beyond the count fails, even though an end beyond it would be cut down.
    QTest::newRow("start past count") << pages << 3 << 1 << "5" << "9" << false << 0 << 0;
    QTest::newRow("empty start") << pages << 7 << 1 << "" << "3" << false << 0 << 0;
    QTest::newRow("empty end") << pages << 7 << 1 << "1" << "" << false << 0 << 0;
    QTest::newRow("not a number") << pages << 7 << 1 << "1a" << "3" << false << 0 << 0;
    // A number too large for an int fails instead of being cut down to the count like "99".
    QTest::newRow("too large a number") << pages << 7 << 1 << "1" << "99999999999" << false << 0 << 0;
}

void TestReport::pageRange()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, last);
    const PageRangeResult r = ResolvePageRange(PageRangeKind(kind), count, current, start, end);
    QCOMPARE(r.ok, ok);
    if (ok) {
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
        QVERIFY(r.message.isEmpty());
    } else {
        // Every failed range carries this one message, whatever the cause.
        QCOMPARE(r.message, QStringLiteral("印刷範囲が正しくありません。"));
    }
}

void TestReport::startField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<int>("repFirst");
    QTest::addColumn<int>("repLast");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keepFocus");
    // The last two columns are the report's first and last page; they are what an empty field is
    // reset to.
    QTest::newRow("inside") << "2" << "3" << 1 << 3 << "2" << 2 << "" << false;
    QTest::newRow("zero becomes 1") << "0" << "3" << 1 << 3 << "1" << 1 << "" << false;
    // A start beyond the end field takes the end field's value, and its message keeps focus in the
    // field.
    QTest::newRow("beyond the last page takes the end field")
        << "5" << "3" << 1 << 3 << "3" << 3 << "終了ページを超えています。" << true;
    // Empty is reset to the report's first page (2 here), not to 1.
    QTest::newRow("empty is reset to the first page") << "" << "3" << 2 << 3 << "2" << 2 << "ページ数を指定してください。" << true;
}

void TestReport::startField()
{
    QFETCH(QString, text);
    QFETCH(QString, endText);
    QFETCH(int, repFirst);
    QFETCH(int, repLast);
    QFETCH(QString, newText);
    QFETCH(int, value);
    QFETCH(QString, message);
    QFETCH(bool, keepFocus);
    const PageFieldResult r = CheckStartPage(text, endText, repFirst, repLast);
    QCOMPARE(r.text, newText);
    QCOMPARE(r.value, value);
    QCOMPARE(r.message, message);
    QCOMPARE(r.keepFocus, keepFocus);
}

void TestReport::endField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("repFirst");
    QTest::addColumn<int>("repLast");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("inside") << "3" << 5 << 1 << 5 << "3" << 3 << "";
    // Cut down to the page count without a message, so focus is free to leave.
    QTest::newRow("past the count becomes the count") << "9" << 5 << 1 << 5 << "5" << 5 << "";
    // Checked against the report's first page column (3): 2 is raised to 3 with a message.
    QTest::newRow("below the first page") << "2" << 5 << 3 << 5 << "3" << 3 << "開始ページより小さい値になっています。";
    // Empty is reset to the report's last page (4), not to the count (5).
    QTest::newRow("empty is reset to the last page") << "" << 5 << 1 << 4 << "4" << 4 << "ページ数を指定してください。";
}

void TestReport::endField()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, repFirst);
    QFETCH(int, repLast);
    QFETCH(QString, newText);
    QFETCH(int, value);
    QFETCH(QString, message);
    const PageFieldResult r = CheckEndPage(text, count, repFirst, repLast);
    QCOMPARE(r.text, newText);
    QCOMPARE(r.value, value);
    QCOMPARE(r.message, message);
    // For the end field, focus stays exactly when there is something to say.
    QCOMPARE(r.keepFocus, !message.isEmpty());
}

void TestReport::fontFaces_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("family");
    QTest::newRow("明朝") << "ＭＳ 明朝" << "IPAMincho";
    // A full-width blank between the words maps the same as an ASCII one.
    QTest::newRow("明朝 full-width blank") << "ＭＳ　明朝" << "IPAMincho";
    QTest::newRow("Ｐ明朝") << "ＭＳ Ｐ明朝" << "IPAPMincho";
    QTest::newRow("ゴシック") << "ＭＳ ゴシック" << "IPAGothic";
    QTest::newRow("Ｐゴシック") << "ＭＳ Ｐゴシック" << "IPAPGothic";
    // The half-width spelling of a name maps to the same family.
    QTest::newRow("half-width name") << "MS PGothic" << "IPAPGothic";
    // Names not in the map pass through as they are.
    QTest::newRow("other face unchanged") << "DejaVu Sans" << "DejaVu Sans";
}

void TestReport::fontFaces()
{
    QFETCH(QString, face);
    QFETCH(QString, family);
    QCOMPARE(MapFontFace(face), family);
    if (family.startsWith(QLatin1String("IPA")))
        QCOMPARE(QFontInfo(ReportFont(face, 13).toQFont()).family(), family);
}

void TestReport::paperSizes_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSizeF>("units");
    QTest::addColumn<QString>("pdfSize");
    // Layout units work out at 96 per inch: A4 is 210 x 297 mm, which is 793.7 x 1122.5, written
    // as 794 x 1123. The PDF gives the same paper at 72 per inch, 595 x 842 points.
    QTest::newRow("A4 portrait") << int(PageSetup::Paper::A4) << false << QSizeF(794, 1123) << "595 x 842 pts (A4)";
    QTest::newRow("A4 landscape") << int(PageSetup::Paper::A4) << true << QSizeF(1123, 794) << "842 x 595 pts (A4)";
    // JIS B5 is 182 x 257 mm: 687.9 x 971.3 units and 515.9 x 728.5 points, rounded to 688 x 971
    // and 516 x 729.
    QTest::newRow("JIS B5 portrait") << int(PageSetup::Paper::B5) << false << QSizeF(688, 971) << "516 x 729 pts";
}

void TestReport::paperSizes()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, units);
    QFETCH(QString, pdfSize);
    TestEnv env;
    ReportLayout rep;
    rep.page.paper = PageSetup::Paper(paper);
    rep.page.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Read from the expected rectangle, the order is top, left, right, bottom: x is 20 and y is
    // 10, width loses 20 + 30 and height loses 10 + 40.
    rep.page.setMargins(10, 20, 30, 40);
    QCOMPARE(rep.page.pageSize(), units);
    QCOMPARE(rep.page.contentRect(), QRectF(20, 10, units.width() - 50, units.height() - 50));
    rep.addPanel(QStringLiteral("P"), ReportPanel::Align::Top, 20).addItem(QStringLiteral("I"), 0, 0, 200, 20, QStringLiteral("用紙"));
    bool once = true;
    // The callback answers whether another page is printed; std::exchange returns true at the
    // first call only, so exactly one page goes out.
    const PrintedReport out = printLayoutToPdf(rep, [&] { return std::exchange(once, false); });
    QVERIFY(out.ok);
    QProcess info;
    // Needs the pdfinfo tool on the PATH.
    info.start(QStringLiteral("pdfinfo"), {out.pdfPath});
    QVERIFY(info.waitForFinished());
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The size text contains parentheses, so it is escaped and matched literally.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + QRegularExpression::escape(pdfSize))),
             qPrintable(text));
    QVERIFY(out.text().contains(QStringLiteral("用紙")));
}

void TestReport::panelsStackAndGridCells()
{
    // Header on top, footer at the bottom, the grid takes the rest and
    // divides it evenly; hooks see the places on the page.
    ReportLayout rep;
    rep.page.setMargins(36, 36, 36, 36);  // A4 portrait: content 722 x 1051
    ReportPanel &head = rep.addPanel(QStringLiteral("Head"), ReportPanel::Align::Top, 40);
    ReportPanel &cols = rep.addPanel(QStringLiteral("Cols"), ReportPanel::Align::Top, 20);
    ReportPanel &foot = rep.addPanel(QStringLiteral("Foot"), ReportPanel::Align::Bottom, 31);
    // One column of 56 rows, 17 high each: 96 + 952 ends at 1048, above the footer's top at 1056,
    // so every row fits on the page.
    ReportGrid &grid = rep.addGrid(QStringLiteral("Grid"), 1, 56, ReportPanel::Align::Top, 56 * 17);
    QRectF headRect, colsRect, footRect;
    QList<QRectF> cells;
    head.beforePrint = [&](const PrintEvent &e) { headRect = e.rect; };
    cols.beforePrint = [&](const PrintEvent &e) { colsRect = e.rect; };
    foot.beforePrint = [&](const PrintEvent &e) { footRect = e.rect; };
    grid.onCell = [&](ReportGrid &, int, int, const QRectF &r, ReportGrid::CellStatus &) { cells << r; };
    QList<int> printed;
    head.afterPrint = [&](const PrintEvent &) { printed << 1; };
    foot.afterPrint = [&](const PrintEvent &) { printed << 3; };
    grid.afterPrint = [&](const PrintEvent &) { printed << 2; };
    // The footer prints after the body, so it can see the whole page.
    foot.setPrintOrder(1);
    // The header gets order 1 too, so the grid (order 0) prints first. Head and foot then follow
    // in the order they were added, giving {2, 1, 3}.
    head.setPrintOrder(1);

    const ReportPage page = rep.renderPage();
    QCOMPARE(page.number(), 1);
    QCOMPARE(headRect, QRectF(36, 36, 722, 40));
    // Top-aligned panels stack: the column panel starts where the header's 40 units end.
    QCOMPARE(colsRect, QRectF(36, 76, 722, 20));
    // 36 + 1051 = 1087 is the bottom of the content area, and the footer takes its last 31 units.
    QCOMPARE(footRect, QRectF(36, 1087 - 31, 722, 31));
    QCOMPARE(cells.size(), 56);
    // The grid starts under both top panels (76 + 20) and spans the full content width.
    QCOMPARE(cells.first(), QRectF(36, 96, 722, 17));
    QCOMPARE(cells.last().bottom(), 96.0 + 56 * 17);
    QCOMPARE(printed, (QList<int>{2, 1, 3}));
    // Each render raises the page number until resetPageCounter starts it again at 1.
    QCOMPARE(rep.renderPage().number(), 2);
    rep.resetPageCounter();
    QCOMPARE(rep.renderPage().number(), 1);
}

void TestReport::gridOrderStatusAndSubPanels()
{
    ReportLayout rep;
    // Two columns by two rows in a fixed rectangle. A sub-panel is what fills a cell, and onCell
    // picks it per cell.
    ReportGrid &grid = rep.addGrid(QStringLiteral("Grid"), 2, 2, QRectF(0, 0, 400, 200));
    grid.setOrder(ReportGrid::Order::DownThenAcross);
    ReportPanel &a = grid.addSubPanel(QStringLiteral("SubA"), 200, 100);
    ReportItem &itemA = a.addItem(QStringLiteral("ItemA"), 0, 0, 200, 20);
    ReportPanel &b = grid.addSubPanel(QStringLiteral("SubB"), 200, 100);
    b.addItem(QStringLiteral("ItemB"), 0, 0, 200, 20, QStringLiteral("B"));
    int afterA = 0;
    a.afterPrint = [&](const PrintEvent &) { ++afterA; };
    QStringList order;
    // Column 0 prints SubA with its row's text, cell (1,0) is skipped, and cell (1,1) prints SubB.
    // The page therefore reads A0, A1, B, and SubA's afterPrint runs once for each of its two
    // cells.
    grid.onCell = [&](ReportGrid &g, int col, int row, const QRectF &, ReportGrid::CellStatus &status) {
        order << QStringLiteral("%1,%2").arg(col).arg(row);
        if (col == 0) {
            g.setSubPanel(&a);
            // Set before the cell is drawn, so each cell prints the text of its own row even
            // though both share itemA.
            itemA.setText(QStringLiteral("A%1").arg(row));
        } else if (row == 0) {
            status = ReportGrid::CellStatus::Skip;
        } else {
            g.setSubPanel(&b);
        }
    };
    // Lookups on the layout also reach items and panels that live inside grid sub-panels.
    QCOMPARE(rep.findItem(QStringLiteral("ItemB")), b.findItem(QStringLiteral("ItemB")));
    QCOMPARE(rep.findPanel(QStringLiteral("SubA")), &a);
    ReportPage page = rep.renderPage();
    QCOMPARE(order, (QStringList{"0,0", "0,1", "1,0", "1,1"}));
    QCOMPARE(page.texts(), (QStringList{"A0", "A1", "B"}));
    QCOMPARE(afterA, 2);

    // EndGrid stops the grid; a disabled item prints nothing.
    grid.onCell = [&](ReportGrid &g, int, int row, const QRectF &, ReportGrid::CellStatus &status) {
        g.setSubPanel(&a);
        itemA.setText(QStringLiteral("R%1").arg(row));
        // The cell given EndGrid is not printed: column 0 row 1 is next in down-then-across order,
        // so only R0 appears and column 1 is never visited.
        if (row == 1)
            status = ReportGrid::CellStatus::EndGrid;
    };
    page = rep.renderPage();
    QCOMPARE(page.texts(), QStringList{"R0"});
    itemA.setEnabled(false);
    // With its only item disabled, nothing at all is added to the page.
    QVERIFY(rep.renderPage().isEmpty());
}

void TestReport::textLayout()
{
    // Line breaks in every order, word wrap, masks and equal spacing.
    ReportLayout rep;
    ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 700, 300));
    const ReportFont font(QStringLiteral("ＭＳ 明朝"), 13);
    // "\n\r" counts as one break, as does "\r\n" below, so neither leaves an empty line between
    // its two parts.
    p.addItem(QStringLiteral("Title"), 0, 0, 700, 60, QStringLiteral("月次報告\n\r（平成１４年）")).setFont(font);
    p.addItem(QStringLiteral("Crlf"), 0, 60, 700, 40, QStringLiteral("一\r\n二")).setFont(font);
    const qreal charWidth = font.metrics().horizontalAdvance(QStringLiteral("あ"));
    // One unit wider than three characters, so the six characters wrap as three and three.
    p.addItem(QStringLiteral("Wrap"), 0, 100, charWidth * 3 + 1, 80, QStringLiteral("あいうえおか")).setWordWrap(true).setFont(font);
    // The mask is applied before drawing, so the right alignment is measured on "1,234,567".
    p.addItem(QStringLiteral("Money"), 0, 180, 100, 17, QStringLiteral("1234567")).setMask(QStringLiteral("#,##0"))
        .setAlignment(ReportItem::HAlign::Right).setFont(font);
    // Equal spacing draws every character as its own run, which is why the expected list splits
    // these words apart.
    p.addItem(QStringLiteral("Equal"), 0, 200, 200, 17, QStringLiteral("外来管理")).setSpacing(ReportItem::Spacing::Horizontal).setFont(font);
    p.addItem(QStringLiteral("Vertical"), 300, 0, 17, 216, QStringLiteral("社会保険")).setSpacing(ReportItem::Spacing::Vertical).setFont(font);
    const ReportPage page = rep.renderPage();
    QCOMPARE(page.texts(), (QStringList{"月次報告", "（平成１４年）", "一", "二", "あいう", "えおか", "1,234,567",
                                        "外", "来", "管", "理", "社", "会", "保", "険"}));
    const std::vector<ReportPage::TextRun> runs = page.textRuns();
    // Right alignment ends at the box's edge.
    const ReportPage::TextRun &money = runs[6];
    QCOMPARE(money.pos.x() + font.metrics().horizontalAdvance(money.text), 100.0);
    // Equal spacing: the first character at the left edge, the last ending at the right edge.
    QCOMPARE(runs[7].pos.x(), 0.0);
    QCOMPARE(runs[10].pos.x() + charWidth, 200.0);
    // The gaps between neighbouring characters are equal, checked on the first and last pairs.
    QCOMPARE(runs[8].pos.x() - runs[7].pos.x(), runs[10].pos.x() - runs[9].pos.x());
    // Vertical: one character under the other over the whole height, centred.
    QCOMPARE(runs[11].pos.y(), font.metrics().ascent());
    QCOMPARE(runs[14].pos.y() + font.metrics().descent(), 216.0);
    QCOMPARE(runs[11].pos.x(), 300 + (17 - charWidth) / 2);
    // Lines of a text follow each other by the font's height; centred vertically by default.
    QCOMPARE(runs[3].pos.y() - runs[2].pos.y(), font.metrics().height());
    // Two lines of height h in a 40-high box start (40 - 2h) / 2 below its top; the baseline adds
    // the ascent.
    QCOMPARE(runs[2].pos.y(), 60 + (40 - 2 * font.metrics().height()) / 2 + font.metrics().ascent());
}

void TestReport::textKeepsToItsBox_data()
{
    // Widths in full-width (F) and half-width (H) characters of the font;
    // a little slack keeps a row off the exact edge unless it is meant to be.
    QTest::addColumn<QString>("text");
    // The box's usable width is fulls full-width characters plus halves half-width ones.
    QTest::addColumn<qreal>("fulls");
    QTest::addColumn<qreal>("halves");
    QTest::addColumn<int>("align");  // ReportItem::HAlign
    QTest::addColumn<bool>("spread");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("expected");
    const int left = int(ReportItem::HAlign::Left), centre = int(ReportItem::HAlign::Center),
              right = int(ReportItem::HAlign::Right);
    QTest::newRow("fits whole") << "山田太郎" << 4.0 << 0.0 << left << false << false << QStringList{"山田太郎"};
    QTest::newRow("fits with room, right") << "山田" << 5.0 << 0.0 << right << false << false << QStringList{"山田"};
    QTest::newRow("cut full-width") << "寿限無寿限無" << 3.0 << 1.5 << left << false << false << QStringList{"寿限無"};
    QTest::newRow("cut mixed widths") << "ｱｲｳ記号123" << 2.0 << 4.5 << left << false << false << QStringList{"ｱｲｳ記号1"};
    QTest::newRow("half-width after full") << "記号１２３・番号1234" << 8.0 << 3.5 << left << false << false
                                           << QStringList{"記号１２３・番号123"};
    QTest::newRow("cut centred") << "あいうえお" << 2.5 << 0.0 << centre << false << false << QStringList{"あい"};
    QTest::newRow("cut right") << "あいうえお" << 2.5 << 0.0 << right << false << false << QStringList{"あい"};
    // Each line of the text is cut on its own; a cut line does not spill into the next.
    QTest::newRow("each line cut") << "あいうえ\nかき" << 2.0 << 1.0 << left << false << false << QStringList{"あい", "かき"};
    // Room for half a full-width character only, so nothing is printed rather than a clipped
    // glyph.
    QTest::newRow("nothing fits") << "あい" << 0.0 << 1.0 << left << false << false << QStringList{};
    // Cut to the three characters that fit in 3.5, then spread over the whole box.
    QTest::newRow("equal spacing cut, then spread") << "外来管理料" << 3.5 << 0.0 << left << true << false
                                                   << QStringList{"外", "来", "管"};
    QTest::newRow("equal spacing fits") << "外来" << 3.5 << 0.0 << left << true << false << QStringList{"外", "来"};
    // Wrapping at two characters per line turns five characters into three lines, none of them
    // cut.
    QTest::newRow("wrap keeps its lines") << "あいうえお" << 2.0 << 1.0 << left << false << true
                                          << QStringList{"あい", "うえ", "お"};
}

void TestReport::textKeepsToItsBox()
{
    QFETCH(QString, text);
    QFETCH(qreal, fulls);
    QFETCH(qreal, halves);
    QFETCH(int, align);
    QFETCH(bool, spread);
    QFETCH(bool, wrap);
    QFETCH(QStringList, expected);
    TestEnv env;
    const ReportFont font(QStringLiteral("ＭＳ ゴシック"), 10);
    const QFontMetricsF &fm = font.metrics();
    const qreal width = fulls * fm.horizontalAdvance(QStringLiteral("あ")) + halves * fm.horizontalAdvance(QStringLiteral("ｱ"));
    ReportLayout rep;
    ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 700, 300));
    // Neighbours on both sides, as in a row of columns; margins narrow the box.
    p.addItem(QStringLiteral("Before"), 0, 0, 10, 60, QStringLiteral("前")).setFont(font);
    // Box at x 10 with 2-unit margins on both sides, so text may run only from 12 to 12 + width;
    // the right neighbour starts right where this box ends.
    ReportItem &item = p.addItem(QStringLiteral("Item"), 10, 0, width + 4, 60, text);
    item.setFont(font).setMargins(2, 2).setWordWrap(wrap)
        .setAlignment(ReportItem::HAlign(align)).setSpacing(spread ? ReportItem::Spacing::Horizontal : ReportItem::Spacing::None);
    p.addItem(QStringLiteral("After"), 14 + width, 0, 50, 60, QStringLiteral("後")).setFont(font);

    const ReportPage page = rep.renderPage();
    QStringList texts = page.texts();
    // The neighbours are drawn first and last, so taking them off leaves just this item's runs.
    QCOMPARE(texts.takeFirst(), QStringLiteral("前"));
    QCOMPARE(texts.takeLast(), QStringLiteral("後"));
    QCOMPARE(texts, expected);
    // What is kept lies inside the box, between its margins, aligned on the kept text.
    const std::vector<ReportPage::TextRun> runs = page.textRuns();
    // Skips the first and last runs, which belong to the neighbours.
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        const qreal start = runs[i].pos.x(), end = start + fm.horizontalAdvance(runs[i].text);
        QVERIFY2(start >= 12 - 0.01 && end <= 12 + width + 0.01, qPrintable(runs[i].text));
    }
    if (expected.size() == 1 && !spread) {
        const qreal w = fm.horizontalAdvance(expected.first());
        const qreal x = runs[1].pos.x();
        if (align == int(ReportItem::HAlign::Center))
            QCOMPARE(x, 12 + (width - w) / 2);
        else if (align == int(ReportItem::HAlign::Right))
            QCOMPARE(x + w, 12 + width);
        else
            QCOMPARE(x, 12.0);
    }
    if (spread && expected.size() > 1) {
        // Spread over the whole box: first at the left margin, last ending at the right one.
        QCOMPARE(runs[1].pos.x(), 12.0);
        // Index expected.size() is the item's last run, because index 0 is the left neighbour.
        QCOMPARE(runs[expected.size()].pos.x() + fm.horizontalAdvance(expected.last()), 12 + width);
    }
    // The PDF's text is the kept text.
    if (!wrap && !spread && !expected.isEmpty()) {
        const PrintedReport pdf = printPagesToPdf({page}, rep.page);
        QVERIFY(pdf.ok);
        // The first character after the kept part of the first line, e.g. "う" for the row cut to
        // "あい". The PDF must not contain the kept text followed by it, which shows the cut text
        // was left out of the PDF rather than hidden by clipping.
        const QString dropped = text.mid(expected.first().size(), 1);
        QVERIFY2(simplifiedText(pdf.text()).contains(expected.first()), qPrintable(pdf.text()));
        if (!dropped.isEmpty())
            QVERIFY2(!pdf.text().contains(expected.first() + dropped), qPrintable(pdf.text()));
    }
}

void TestReport::labelFitsItsBox_data()
{
    // The box in full-width characters of the design size (10) across and
    // in lines down.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("fulls");
    QTest::addColumn<qreal>("lines");
    QTest::addColumn<int>("align");    // ReportItem::HAlign
    QTest::addColumn<int>("spacing");  // ReportItem::Spacing
    QTest::addColumn<bool>("smaller");
    const int left = int(ReportItem::HAlign::Left), centre = int(ReportItem::HAlign::Center),
              right = int(ReportItem::HAlign::Right);
    const int none = int(ReportItem::Spacing::None), spread = int(ReportItem::Spacing::Horizontal),
              down = int(ReportItem::Spacing::Vertical);
    QTest::newRow("fits: design size") << "静脈内" << 4.7 << 1.5 << left << spread << false;
    QTest::newRow("too wide: smaller, spread") << "皮下筋肉内" << 4.7 << 1.5 << left << spread << true;
    QTest::newRow("too wide: smaller, left") << "外来管理加算" << 4.7 << 1.5 << left << none << true;
    QTest::newRow("too wide: smaller, centred") << "診療報酬" << 2.5 << 1.5 << centre << none << true;
    QTest::newRow("too wide: smaller, right") << "一部負担金額" << 3.0 << 1.5 << right << none << true;
    QTest::newRow("each line whole") << "保険医\n療機関の所在" << 4.0 << 3.0 << left << none << true;
    QTest::newRow("downwards: fits") << "投薬" << 1.2 << 3.0 << centre << down << false;
    QTest::newRow("downwards: too tall") << "診療開始日" << 1.2 << 3.0 << centre << down << true;
}

void TestReport::labelFitsItsBox()
{
    QFETCH(QString, text);
    QFETCH(qreal, fulls);
    QFETCH(qreal, lines);
    QFETCH(int, align);
    QFETCH(int, spacing);
    QFETCH(bool, smaller);
    TestEnv env;
    const ReportFont font(QStringLiteral("ＭＳ 明朝"), 10);
    // A box fulls characters wide and lines lines high, both measured at the design size 10.
    const QRectF box(20, 30, fulls * font.metrics().horizontalAdvance(QStringLiteral("あ")),
                     lines * font.metrics().height());
    ReportItem item(QStringLiteral("Label"), box);
    item.setText(text).setFont(font).setAlignment(ReportItem::HAlign(align))
        .setSpacing(ReportItem::Spacing(spacing)).setFitToBox(true);
    ReportPage page(QSizeF(400, 200));
    item.render(page, QPointF());

    // Whole: every character printed, in its order, all at one size.
    const std::vector<ReportPage::TextRun> runs = page.textRuns();
    QString printed;
    for (const ReportPage::TextRun &r : runs)
        printed += r.text;
    // Lines print as separate runs, so the newline is not in the joined text.
    QCOMPARE(printed, QString(text).remove(QLatin1Char('\n')));
    const int size = runs.front().size;
    for (const ReportPage::TextRun &r : runs)
        QCOMPARE(r.size, size);
    if (smaller)
        QVERIFY(size < font.size);
    else
        QCOMPARE(size, font.size);
    // Inside the box, and no larger than needed: one size up would not fit.
    ReportFont drawn = font;
    drawn.size = size;
    const QFontMetricsF &fm = drawn.metrics();
    for (const ReportPage::TextRun &r : runs) {
        QVERIFY2(r.pos.x() >= box.left() - 0.01 && r.pos.x() + fm.horizontalAdvance(r.text) <= box.right() + 0.01,
                 qPrintable(r.text));
        QVERIFY2(r.pos.y() - fm.ascent() >= box.top() - 0.01 && r.pos.y() + fm.descent() <= box.bottom() + 0.01,
                 qPrintable(r.text));
    }
    if (smaller) {
        // One size larger would not fit.
        const QFontMetricsF &up = ReportFont(font.face, size + 1).metrics();
        bool fitsUp = true;
        if (spacing == int(ReportItem::Spacing::Vertical))
            fitsUp = runs.size() * up.height() <= box.height();
        for (const QString &line : text.split(QLatin1Char('\n')))
            fitsUp = fitsUp && (spacing == int(ReportItem::Spacing::Vertical) || up.horizontalAdvance(line) <= box.width());
        // The size chosen is the largest that fits: the check is that one size up fails.
        QVERIFY(!fitsUp);
    }
    // Without the fit the same label is cut (or runs out of its box downwards).
    if (smaller && spacing != int(ReportItem::Spacing::Vertical)) {
        // A copy with the same settings, only without fitting.
        ReportItem plain = item;
        plain.setFitToBox(false);
        ReportPage cut(QSizeF(400, 200));
        plain.render(cut, QPointF());
        QString kept;
        for (const ReportPage::TextRun &r : cut.textRuns())
            kept += r.text;
        QVERIFY(kept.size() < printed.size());
    }
}

void TestReport::entryCondensedToItsBox_data()
{
    // The box in full-width characters of the font (11); the line's width
    // as a share of the box.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("fulls");
    QTest::addColumn<bool>("condensed");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits: as drawn") << QStringLiteral("*カロナール錠２００ 3錠") << 14.0 << false << true;
    QTest::newRow("wider: condensed whole")
        << QStringLiteral("*ロキソプロフェンナトリウム錠６０ｍｇ「サワイ」 3錠") << 21.0 << true << true;
    QTest::newRow("twice as wide: condensed to half")
        << QStringLiteral("*ヒアルロン酸ナトリウム関節注２５ｍｇシリンジ 1筒") << 12.5 << true << true;
    QTest::newRow("wider still: cut at half") << QStringLiteral("*ヒアルロン酸ナトリウム関節注２５ｍｇシリンジ 1筒")
                                              << 9.0 << true << false;
}

void TestReport::entryCondensedToItsBox()
{
    QFETCH(QString, text);
    QFETCH(qreal, fulls);
    QFETCH(bool, condensed);
    QFETCH(bool, whole);
    TestEnv env;
    const ReportFont font(QStringLiteral("ＭＳ 明朝"), 11);
    // The box is fulls full-width characters wide and 16 high, one line at size 11.
    const QRectF box(20, 30, fulls * font.metrics().horizontalAdvance(QStringLiteral("あ")), 16);
    ReportItem item(QStringLiteral("Entry"), box);
    // 50 lets the line be drawn down to half its natural width; past that it is cut.
    item.setText(text).setFont(font).setCondenseToBox(50);
    ReportPage page(QSizeF(400, 100));
    item.render(page, QPointF());
    const std::vector<ReportPage::TextRun> runs = page.textRuns();
    // Condensed or not, the entry stays one run.
    QCOMPARE(runs.size(), size_t(1));
    const ReportPage::TextRun &run = runs.front();
    QCOMPARE(run.text == text, whole);
    // Whatever is cut comes off the end: the run is always a prefix of the text.
    QVERIFY(text.startsWith(run.text));
    // Its height kept, its width within the box; narrower only as needed.
    QCOMPARE(run.size, font.size);
    QCOMPARE(run.box.height(), font.metrics().height());
    QVERIFY2(run.box.right() <= box.right() + 0.01, qPrintable(QString::number(run.box.right())));
    const qreal natural = font.metrics().horizontalAdvance(run.text);
    if (condensed) {
        // The run is narrower than its natural width by no more than half, allowing half a unit
        // for rounding.
        QVERIFY(run.box.width() < natural);
        QVERIFY(run.box.width() >= natural * 0.5 - 0.5);
        if (whole)
            QVERIFY2(run.box.width() > box.width() - font.size, qPrintable(QString::number(run.box.width())));
    } else {
        QCOMPARE(run.box.width(), natural);
    }
    // The preview's pixels keep to the box too.
    const QImage img = page.toImage(2.0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = int(std::ceil((box.right() + 0.5) * 2)); x < img.width(); ++x)
            QVERIFY2(QColor(img.pixel(x, y)).lightness() > 160, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    // An item without the setting cuts the same line.
    if (condensed) {
        ReportItem plain = item;
        plain.setCondenseToBox(0);
        ReportPage cut(QSizeF(400, 100));
        plain.render(cut, QPointF());
        // The check is made only for rows whose text stays whole; for the row cut even when
        // condensed, the "|| !whole" lets it pass.
        QVERIFY(cut.textRuns().front().text.size() < run.text.size() || !whole);
    }
}

void TestReport::labelsBuiltAnewFitTheirOwnBoxes()
{
    // Forms build their labels anew for every sheet and the sizes found are
    // kept between items: the same text in another box, downwards or in
    // another font still gets the size of its own box.
    TestEnv env;
    const QString text = QStringLiteral("皮下筋肉内");
    const ReportFont plain(QStringLiteral("ＭＳ 明朝"), 12);
    const ReportFont bold(QStringLiteral("ＭＳ 明朝"), 12, true);
    const qreal full = plain.metrics().horizontalAdvance(text);
    struct Box {
        ReportFont font;
        qreal width, height;
        bool vertical;
    };
    // The third box repeats the first after a wider one, the fourth differs only in weight, and
    // the vertical boxes differ only in height. A size kept from an earlier box would show as a
    // wrong size here.
    const Box boxes[] = {{plain, full * 0.6, 20, false}, {plain, full + 2, 20, false}, {plain, full * 0.6, 20, false},
                         {bold, full * 0.6, 20, false},  {plain, 20, 90, true},        {plain, 20, 300, true},
                         {plain, full * 0.8, 20, false}};
    for (const Box &b : boxes) {
        const int ownSize = [&] {
            // Tries sizes from the font's own down to 2: the first where the text fits is the
            // expected size. A vertical box needs the stacked heights and the width of one
            // character to fit.
            for (int size = b.font.size; size > 1; --size) {
                ReportFont f = b.font;
                f.size = size;
                const QFontMetricsF &fm = f.metrics();
                if (b.vertical ? text.size() * fm.height() <= b.height + 0.01 && fm.horizontalAdvance(QStringLiteral("筋")) <= b.width + 0.01
                               : fm.horizontalAdvance(text) <= b.width + 0.01)
                    return size;
            }
            // Nothing from the font's size down to 2 fits, so the smallest size is expected.
            return 1;
        }();
        // A new item each sheet; the second must match the first, so kept sizes never change what
        // a new item prints.
        for (int sheet = 0; sheet < 2; ++sheet) {
            ReportItem item(QStringLiteral("Label"), QRectF(0, 0, b.width, b.height));
            item.setText(text).setFont(b.font).setFitToBox(true);
            if (b.vertical)
                item.setSpacing(ReportItem::Spacing::Vertical);
            ReportPage page(QSizeF(400, 400));
            item.render(page, QPointF());
            QVERIFY(!page.textRuns().empty());
            for (const ReportPage::TextRun &r : page.textRuns())
                QCOMPARE(r.size, ownSize);
        }
    }
}

void TestReport::reusedItemPrintsAsNew()
{
    // A form prints the same items sheet after sheet with new contents: each
    // print must be what a freshly made item with those settings prints.
    struct Settings {
        QString text;
        ReportFont font;
        qreal width;
        bool wrap;
        QString mask;
        ReportItem::Spacing spacing = ReportItem::Spacing::None;
        bool fit = false;
    };
    const ReportFont small(QStringLiteral("ＭＳ 明朝"), 12), large(QStringLiteral("ＭＳ 明朝"), 20),
        gothic(QStringLiteral("ＭＳ Ｐゴシック"), 12);
    const QList<Settings> steps = {
        {QStringLiteral("山田太郎"), small, 80, false, QString()},
        {QStringLiteral("山田太郎"), large, 80, false, QString()},        // font: cut shorter
        {QStringLiteral("山田太郎"), large, 200, false, QString()},       // wider box: whole again
        {QStringLiteral("山田太郎"), large, 45, true, QString()},         // wrap: broken into lines
        {QStringLiteral("山田太郎"), large, 45, false, QString()},        // wrap off: cut
        {QStringLiteral("山田太郎"), large, 200, false, QString()},       // only the box wider: whole
        {QStringLiteral("佐藤花子様"), gothic, 45, false, QString()},     // text and font
        {QStringLiteral("1234567"), small, 80, false, QStringLiteral("#,##0")},
        {QStringLiteral("7654321"), small, 80, false, QStringLiteral("#,##0")},
        {QStringLiteral("7654321"), small, 80, false, QStringLiteral("0000")},  // mask changed
        {QStringLiteral("7654321"), small, 80, false, QString()},               // mask removed
        {QString(), small, 80, false, QString()},
        {QStringLiteral("山田"), small, 80, false, QString()},
        {QStringLiteral("外来管理"), small, 80, false, QString(), ReportItem::Spacing::Horizontal},
        {QStringLiteral("外来管理料金"), small, 80, false, QString(), ReportItem::Spacing::Horizontal},  // cut, spread
        {QStringLiteral("外来管理料金"), large, 200, false, QString(), ReportItem::Spacing::Horizontal},
        {QStringLiteral("社会保険"), small, 80, false, QString(), ReportItem::Spacing::Vertical},
        {QStringLiteral("国民健康保険"), small, 80, false, QString(), ReportItem::Spacing::Vertical},
        {QStringLiteral("国民健康保険"), large, 80, false, QString(), ReportItem::Spacing::Vertical},
        {QStringLiteral("国民健康保険"), large, 80, false, QString()},
        {QStringLiteral("国民健康保険"), large, 80, false, QString(), ReportItem::Spacing::None, true},  // fitted
        {QStringLiteral("皮下筋肉内"), small, 50, false, QString(), ReportItem::Spacing::Horizontal, true},
        {QStringLiteral("静脈内"), small, 50, false, QString(), ReportItem::Spacing::Horizontal, true},
        {QStringLiteral("国民健康保険"), large, 80, false, QString(), ReportItem::Spacing::Vertical, true},
        {QStringLiteral("国民健康保険"), large, 80, false, QString()},  // fit off: cut again
    };
    // Applies every setting each time, so the reused item and a fresh one get the same settings.
    // It then renders at (10, 10) and returns each run's position, text and size for an exact
    // comparison.
    const auto print = [](ReportItem &item, const Settings &s) {
        item.setText(s.text).setFont(s.font).setWordWrap(s.wrap).setMask(s.mask).setSpacing(s.spacing).setWidth(s.width);
        item.setFitToBox(s.fit);
        ReportPage page(QSizeF(400, 200));
        item.render(page, QPointF(10, 10));
        std::vector<std::tuple<QPointF, QString, int>> runs;
        for (const ReportPage::TextRun &r : page.textRuns())
            runs.emplace_back(r.pos, r.text, r.size);
        return runs;
    };
    // Left, right, and the alignment changing between prints.
    for (int mode : {0, 1, 2}) {
        ReportItem reused(QStringLiteral("Reused"), QRectF(0, 0, 80, 60));
        for (int step = 0; step < steps.size(); ++step) {
            const Settings &s = steps.at(step);
            // Mode 0 is all left, mode 1 all right, and mode 2 switches on odd steps, so the
            // alignment changes between prints.
            const bool right = mode == 1 || (mode == 2 && step % 2 == 1);
            const ReportItem::HAlign align = right ? ReportItem::HAlign::Right : ReportItem::HAlign::Left;
            reused.setAlignment(align);
            ReportItem fresh(QStringLiteral("Fresh"), QRectF(0, 0, 80, 60));
            fresh.setAlignment(align);
            const auto expected = print(fresh, s);
            QVERIFY2(print(reused, s) == expected, qPrintable(s.text + QLatin1Char(' ') + QString::number(s.width)));
            // Printed again unchanged, it is the same again.
            QVERIFY(print(reused, s) == expected);
            if (mode == 2) {
                // The same text in the other alignment.
                const ReportItem::HAlign other = right ? ReportItem::HAlign::Left : ReportItem::HAlign::Right;
                ReportItem otherFresh(QStringLiteral("Fresh"), QRectF(0, 0, 80, 60));
                otherFresh.setAlignment(other);
                reused.setAlignment(other);
                // The reused item changes only its alignment here, and must still match a fresh
                // item that had that alignment from the start.
                QVERIFY(print(reused, s) == print(otherFresh, s));
            }
        }
        // The item keeps the last few texts it printed: texts that come
        // back, between others and in other settings, print as new.
        for (int round = 0; round < 2; ++round)
            for (qsizetype step = steps.size() - 1; step >= 0; --step) {
                // Walks the steps backwards, each followed by another step picked by (step * 7 +
                // round) modulo the 25 steps. For example step 24 in round 0 picks step 18, so
                // texts come back out of their first order and next to different neighbours.
                for (const Settings &s : {steps.at(step), steps.at((step * 7 + round) % steps.size())}) {
                    const ReportItem::HAlign align =
                        (mode == 1 || (mode == 2 && (step + round) % 2 == 1)) ? ReportItem::HAlign::Right
                                                                            : ReportItem::HAlign::Left;
                    reused.setAlignment(align);
                    ReportItem fresh(QStringLiteral("Fresh"), QRectF(0, 0, 80, 60));
                    fresh.setAlignment(align);
                    QVERIFY2(print(reused, s) == print(fresh, s),
                             qPrintable(s.text + QLatin1Char(' ') + QString::number(s.width)));
                }
            }
    }
}

void TestReport::pagesAfterLargerPagesHoldTheirOwn()
{
    // A page takes over the storage of a page gone before it: it holds
    // only what it printed, and copies keep theirs when the first goes.
    ReportLayout rep;
    ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 700, 400));
    QList<ReportItem *> items;
    for (int i = 0; i < 40; ++i)
        items << &p.addItem(QString(), 17 * i, 0, 17, 20, QString::number(i)).setFrame(LineStyle::Double);
    QStringList all;
    for (int i = 0; i < 40; ++i)
        all << QString::number(i);
    ReportPage copy;
    {
        const ReportPage large = rep.renderPage();
        QCOMPARE(large.texts(), all);
        // Copied while the large page exists; the scope then ends it, so the next page is made
        // after it is gone.
        copy = large;
    }
    for (int i = 1; i < 40; ++i)
        items[i]->setEnabled(false);
    const ReportPage small = rep.renderPage();
    QCOMPARE(small.texts(), QStringList{QStringLiteral("0")});
    // One text plus a double frame, drawn as two lines on each of four sides: 1 + 4 * 2.
    QCOMPARE(small.operationCount(), size_t(1 + 4 * 2));
    QCOMPARE(copy.texts(), all);
    for (int i = 1; i < 40; ++i)
        items[i]->setEnabled(true);
    ReportPage again = rep.renderPage();
    QCOMPARE(again.texts(), all);
    ReportPage moved = std::move(again);
    QCOMPARE(moved.texts(), all);
    // The copy and the moved page paint identically, so neither lost content to the other.
    QCOMPARE(copy.toImage(1.0), moved.toImage(1.0));
}

void TestReport::ruleStyles()
{
    // Bottom rules at y = 50 of boxes side by side, painted at zoom 4
    // (one unit = 4 pixels): rows of dark pixels across the rule at x.
    ReportLayout rep;
    ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 700, 100));
    const LineStyle styles[] = {LineStyle::Solid, LineStyle::Thin, LineStyle::Double, LineStyle::Dashed,
                                LineStyle::HalfTone, LineStyle::None};
    for (int i = 0; i < 6; ++i)
        p.addItem(QString(), 100 * i, 0, 100, 50).setLine(ReportItem::Bottom, styles[i]);
    p.addItem(QStringLiteral("Green"), 600, 0, 100, 50).setLine(ReportItem::Bottom, LineStyle::Solid).setLineColor(Qt::darkGreen);
    const QImage img = rep.renderPage().toImage(4.0);
    // Scans column x from unit 40 to 60 at zoom 4 and records each run of pixels darker than grey
    // 200, along with the darkest grey met.
    auto runs = [&](int x) {
        // Dark stretches in the column x around the rule, and the darkest grey.
        QList<int> lengths;
        int run = 0, darkest = 255;
        for (int y = 4 * 40; y < 4 * 60; ++y) {
            const int g = qGray(img.pixel(x, y));
            darkest = qMin(darkest, g);
            if (g < 200) {
                ++run;
            } else if (run) {
                lengths << run;
                run = 0;
            }
        }
        if (run)
            lengths << run;
        return std::make_pair(lengths, darkest);
    };
    QCOMPARE(runs(4 * 50).first, QList<int>{4});                         // solid: one rule of 1 unit
    // A thin rule, half a unit, is at most 3 pixels once antialiased, against 4 for solid.
    QCOMPARE(runs(4 * 150).first.size(), 1);                             // thin: one rule of half a unit
    QVERIFY(runs(4 * 150).first.first() <= 3);
    QCOMPARE(runs(4 * 250).first.size(), 2);                             // double: two rules
    // Half-tone is grey: never as dark as a solid rule and never light enough to vanish.
    QVERIFY(runs(4 * 450).second > 64 && runs(4 * 450).second < 200);   // half-tone: grey
    QVERIFY(runs(4 * 550).first.isEmpty());                              // none
    const QRgb green = img.pixel(4 * 650, 4 * 50);
    QVERIFY(qGreen(green) > qRed(green) + 50);
    // Dashed: gaps along the rule.
    int gaps = 0;
    // Along the dashed box's rule, 2 units (8 pixels) in from each end to keep clear of the
    // corners; the solid box below counts no light pixels over the same span.
    for (int x = 4 * 300 + 8; x < 4 * 400 - 8; ++x)
        gaps += qGray(img.pixel(x, 4 * 50)) > 200;
    QVERIFY(gaps > 20);
    int solidGaps = 0;
    for (int x = 8; x < 4 * 100 - 8; ++x)
        solidGaps += qGray(img.pixel(x, 4 * 50)) > 200;
    QCOMPARE(solidGaps, 0);
}

void TestReport::pdfJobSaysWhereItsFileWent()
{
    // Each finished job on the PDF printer names its folder and file in a
    // passing note (no box to click); a job that is stopped writes none.
    TestEnv env;
    PageSetup setup;
    ReportPage page;
    PrintJob stopped;
    QVERIFY(stopped.begin(Printers::pdfPrinterName(), QStringLiteral("中止"), setup));
    QVERIFY(stopped.printPage(page));
    stopped.abort();
    // An aborted job writes no note.
    QVERIFY(env.messages.notices.isEmpty());

    const PrintedReport out = printPagesToPdf({page, page}, setup, QStringLiteral("領収書"));
    QVERIFY(out.ok);
    QCOMPARE(env.messages.notices.size(), 1);
    const QFileInfo file(out.pdfPath);
    const QString note = env.messages.notices.first();
    QVERIFY2(note.contains(QStringLiteral("フォルダ：") + QDir::toNativeSeparators(file.absolutePath())), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("ファイル名：") + file.fileName()), qPrintable(note));
    // The note gives the page count, 2 here.
    QVERIFY2(note.contains(QStringLiteral("2ページ")), qPrintable(note));
    // canonicalPath on both sides, so links in the temporary folder's path do not make equal
    // folders differ.
    QCOMPARE(QDir(file.absolutePath()).canonicalPath(), QDir(env.pdfDir()).canonicalPath());
    // Only the passing note was used; no box was shown.
    QVERIFY(env.messages.shown.isEmpty());
}

// Pages that each add a few kilobytes to a PDF file.
static std::vector<ReportPage> numberedPages(int count)
{
    std::vector<ReportPage> pages;
    const ReportFont font(QStringLiteral("IPAmincho"), 9);
    for (int n = 0; n < count; ++n) {
        ReportPage page;
        for (int line = 0; line < 60; ++line)
            page.addText(QPointF(40, 40 + 16 * line),
                         QStringLiteral("%1-%2 診療報酬明細 %3").arg(n).arg(line).arg((n * 7919 + line * 104729) % 1000003),
                         font, Qt::black);
        pages.push_back(std::move(page));
    }
    return pages;
}

void TestReport::pdfJobOnAFullDiskSaysSo_data()
{
    QTest::addColumn<QString>("space");
    QTest::addColumn<bool>("atASheet");
    QTest::newRow("no space at all") << "none" << true;
    QTest::newRow("fills during the sheets") << "some" << true;
    // All but one byte: every sheet goes through, and only writing the end of the file fails.
    QTest::newRow("fills with the file's last bytes") << "all but one" << false;
}

void TestReport::pdfJobOnAFullDiskSaysSo()
{
    // A disk that fills while a job is written: the job fails where the
    // write failed (at the next sheet, or at its end), says the disk is
    // full and where, and leaves no file.
    QFETCH(QString, space);
    QFETCH(bool, atASheet);
    TestEnv env;
    // -1 removes the limit again, even if a check below fails.
    const auto unlimited = qScopeGuard([] { SetPdfSpaceLeft(-1); });
    PageSetup setup;
    const std::vector<ReportPage> pages = numberedPages(60);
    // An unlimited run first, only to learn how large the 60 pages come out.
    const PrintedReport whole = printPagesToPdf(pages, setup, QStringLiteral("全体"));
    QVERIFY(whole.ok);
    const qint64 size = QFileInfo(whole.pdfPath).size();
    QVERIFY(QFile::remove(whole.pdfPath));
    QVERIFY2(size > 100 * 1024, qPrintable(QString::number(size)));
    // No room at all, 20 KiB, or one byte less than the whole file.
    SetPdfSpaceLeft(space == QLatin1String("none") ? 0 : space == QLatin1String("some") ? 20 * 1024 : size - 1);

    PrintJob job;
    QVERIFY(job.begin(Printers::pdfPrinterName(), QStringLiteral("満杯"), setup));
    bool sheetFailed = false;
    for (const ReportPage &page : pages) {
        if (!job.printPage(page)) {
            sheetFailed = true;
            break;
        }
    }
    // A job whose sheet failed is aborted; end() is reached only when every sheet went through,
    // and there it must fail.
    if (sheetFailed)
        job.abort();
    else
        QVERIFY(!job.end());
    const QString message = job.failureMessage(Printers::pdfPrinterName());
    QCOMPARE(sheetFailed, atASheet);
    // Names the printer, says the disk is full and gives the folder, the same folder as the
    // measuring run's file.
    QCOMPARE(message, QStringLiteral("プリンタ「Orvane PDF」への印刷に失敗しました。\nディスクの空き容量が足りません．\nフォルダ：")
                          + QDir::toNativeSeparators(QFileInfo(whole.pdfPath).absolutePath()));
    // Nothing left behind, temporary file included.
    QCOMPARE(QDir(env.pdfDir()).entryList(QDir::Files), QStringList());
    // The measuring run's note only; the failed job adds none.
    QVERIFY(env.messages.notices.size() == 1);   // the whole job's note alone
}

void TestReport::pdfJobIsOnTheDiskBeforeItSucceeds_data()
{
    // Step numbers run 0, 1, 2 for file sync, rename and folder sync, as the expected records
    // show.
    QTest::addColumn<int>("failing");   // the step that fails; -1: none
    QTest::newRow("every step done") << -1;
    QTest::newRow("file's sync fails") << int(PdfFileStep::SyncFile);
    QTest::newRow("rename fails") << int(PdfFileStep::Rename);
    QTest::newRow("folder's sync fails") << int(PdfFileStep::SyncFolder);
}

// A job on the PDF printer ends well only once its file is on the disk
// under its name: the file synced under its temporary name, renamed, the
// folder synced, in that order. A step that fails fails the job, in the
// words of a file that could not be written, and leaves no file: what a
// run marks as printed after a job that ended well has its file.
void TestReport::pdfJobIsOnTheDiskBeforeItSucceeds()
{
    QFETCH(int, failing);
    TestEnv env;
    const auto noHook = qScopeGuard([] { SetPdfFileStepHook({}); });
    PageSetup setup;
    PrintJob job;
    QVERIFY(job.begin(Printers::pdfPrinterName(), QStringLiteral("同期"), setup));
    const QString path = job.outputPath();
    const QString folder = QFileInfo(path).absolutePath();
    // The job's file under its temporary name of its own.
    const auto partThere = [&] {
        // Looks for the job's file under its own temporary name.
        return !QDir(folder).entryList({QFileInfo(path).fileName() + QStringLiteral(".orvane-tmp-*")}, QDir::Files).isEmpty();
    };
    QStringList steps;
    SetPdfFileStepHook([&](PdfFileStep step, const QString &at) {
        // Where the file is at each step: under its temporary name until the
        // rename, under its own name at the folder's sync.
        const bool expected = step == PdfFileStep::SyncFile ? at.startsWith(path + QStringLiteral(".orvane-tmp-"))
                              : step == PdfFileStep::Rename ? at == path
                                                            : at == folder;
        steps << QStringLiteral("%1 %2 part:%3 file:%4")
                     .arg(int(step))
                     .arg(expected ? QStringLiteral("ok") : at)
                     .arg(partThere())
                     .arg(QFileInfo::exists(path));
        // Returning false fails only the chosen step; -1 fails none.
        return int(step) != failing;
    });
    for (const ReportPage &page : numberedPages(3))
        QVERIFY(job.printPage(page));
    const bool ended = job.end();

    const QStringList all{QStringLiteral("0 ok part:1 file:0"), QStringLiteral("1 ok part:1 file:0"),
                          QStringLiteral("2 ok part:0 file:1")};
    // The step that fails is the last recorded: failing rename (1) keeps the first two records and
    // nothing runs after it.
    QCOMPARE(steps, failing < 0 ? all : all.mid(0, failing + 1));
    QCOMPARE(ended, failing < 0);
    if (ended) {
        QCOMPARE(QDir(env.pdfDir()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(pdfPageCount(path), 3);
        return;
    }
    QCOMPARE(job.failureMessage(Printers::pdfPrinterName()),
             QStringLiteral("プリンタ「Orvane PDF」への印刷に失敗しました。\nディスクの読み書きに失敗しました．\nフォルダ：")
                 + QDir::toNativeSeparators(folder));
    QCOMPARE(QDir(env.pdfDir()).entryList(QDir::Files), QStringList());
    // A job that failed leaves no note.
    QVERIFY(env.messages.notices.isEmpty());
}

void TestReport::pdfJobNeverWritesThroughAPlantedName_data()
{
    // Adds a row per kind of planted entry, and the test reads it from the "kind" column.
    addPlantedRows({QStringLiteral("job's name")});
}

// Another user of the PDF folder puts a link or a pipe under the name a job
// chose while it is printed: the job takes the next free name at its end,
// writes there, and leaves what was planted and where it leads as it was.
void TestReport::pdfJobNeverWritesThroughAPlantedName()
{
    QFETCH(QString, kind);
    const NoHang noHang;
    TestEnv env;
    // The fixed clock makes the planned name predictable: the document name, then date and time.
    Clock::setFixed(QDateTime(QDate(2024, 6, 3), QTime(10, 15, 7)));
    const auto realClock = qScopeGuard([] { Clock::setFixed({}); });
    PageSetup setup;
    PrintJob job;
    QVERIFY(job.begin(Printers::pdfPrinterName(), QStringLiteral("明細書"), setup));
    const QString planned = job.outputPath();
    QCOMPARE(QFileInfo(planned).fileName(), QStringLiteral("明細書-20240603-101507.pdf"));
    Planted planted{kind, {}, {}};
    // Planted after begin() has picked the name and before any page is written.
    QVERIFY(planted.plant(planned));
    QVERIFY(job.printPage(numberedPages(1).front()));
    QVERIFY(job.end());
    // The next free name adds "-2" before the extension.
    QCOMPARE(QFileInfo(job.outputPath()).fileName(), QStringLiteral("明細書-20240603-101507-2.pdf"));
    QCOMPARE(pdfPageCount(job.outputPath()), 1);
    // The planted entry and what it leads to are unchanged.
    QVERIFY(planted.untouched());
    QVERIFY(env.messages.notices.last().contains(QStringLiteral("明細書-20240603-101507-2.pdf")));
}

// Two programs print to one PDF folder in the same second under one
// document name: each job keeps its own file, and each names the file it
// wrote. Neither replaces the other's, whichever ends first.
void TestReport::twoJobsOfOneNameKeepBothFiles()
{
    TestEnv env;
    Clock::setFixed(QDateTime(QDate(2024, 6, 3), QTime(10, 15, 7)));
    const auto realClock = qScopeGuard([] { Clock::setFixed({}); });
    PageSetup setup;
    PrintJob first;
    PrintJob second;
    QVERIFY(first.begin(Printers::pdfPrinterName(), QStringLiteral("請求書"), setup));
    // Both jobs begin in the same fixed second under one name; the checks below show neither has
    // claimed a final name yet.
    QVERIFY(second.begin(Printers::pdfPrinterName(), QStringLiteral("請求書"), setup));
    // Another program's job of that second finishes first under the name.
    const QString taken = first.outputPath();
    // Another program's file written under the first job's planned name before either job ends.
    const QByteArray theirs("%PDF-1.4 another program's job\n");
    {
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
    }
    const std::vector<ReportPage> pages = numberedPages(3);
    QVERIFY(first.printPage(pages[0]));
    QVERIFY(second.printPage(pages[1]));
    QVERIFY(second.printPage(pages[2]));
    // The second job ends first, and the first job must still find a name of its own.
    QVERIFY(second.end());
    QVERIFY(first.end());
    // The other program's file keeps its bytes.
    QCOMPARE(TestSupport::contentOf(taken), theirs);
    QVERIFY(first.outputPath() != second.outputPath());
    QVERIFY(first.outputPath() != taken && second.outputPath() != taken);
    QCOMPARE(pdfPageCount(first.outputPath()), 1);
    QCOMPARE(pdfPageCount(second.outputPath()), 2);
    // Three files: the other program's and one for each job.
    QCOMPARE(QDir(env.pdfDir()).entryList(QDir::Files).size(), 3);
}

void TestReport::pdfReadsBackJapanese()
{
    // Japanese text, full-width digits, half-width katakana and masked
    // numbers come back from the PDF unchanged, in every face.
    TestEnv env;
    ReportLayout rep;
    rep.title = QStringLiteral("読み戻し");
    rep.page.orientation = QPageLayout::Landscape;
    rep.page.setMargins(54, 38, 37, 36);
    ReportPanel &head = rep.addPanel(QStringLiteral("Head"), ReportPanel::Align::Top, 60);
    ReportItem &title = head.addItem(QStringLiteral("ItemTitle"), 0, 0, 1000, 30);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 19)).setAlignment(ReportItem::HAlign::Center);
    ReportItem &pageNo = head.addItem(QStringLiteral("ItemPage"), 850, 30, 190, 16);
    pageNo.setFont(ReportFont(QStringLiteral("ＭＳ ゴシック"), 12)).setAlignment(ReportItem::HAlign::Right);
    head.beforePrint = [&](const PrintEvent &e) {
        title.setText(QStringLiteral("登 録 患 者 一 覧 表（フリガナ順）"));
        // "%.3d" pads the page number to three digits: 001, 002.
        pageNo.setText(QStringLiteral("ﾍﾟｰｼﾞ ：") + QString::asprintf("%.3d", e.report.pageNumber()));
    };
    ReportGrid &grid = rep.addGrid(QStringLiteral("Grid"), 1, 3);
    ReportItem &name = grid.addItem(QStringLiteral("Name"), 0, 0, 300, 20);
    name.setFont(ReportFont(QStringLiteral("ＭＳ Ｐ明朝"), 13)).setLines(LineStyle::None, LineStyle::Double,
                                                                       LineStyle::Thin, LineStyle::HalfTone);
    ReportItem &kana = grid.addItem(QStringLiteral("Kana"), 300, 0, 300, 20);
    kana.setFont(ReportFont(QStringLiteral("ＭＳ Ｐゴシック"), 13)).setLine(ReportItem::Bottom, LineStyle::Dashed);
    ReportItem &money = grid.addItem(QStringLiteral("Money"), 600, 0, 120, 20);
    money.setMask(QStringLiteral("#,##0")).setAlignment(ReportItem::HAlign::Right).setFrame(LineStyle::Solid);
    int row = 0;
    grid.onCell = [&](ReportGrid &, int, int, const QRectF &, ReportGrid::CellStatus &) {
        ++row;
        // U+FF10 is the full-width digit zero, so row 1 gets a full-width one.
        name.setText(QStringLiteral("山田　太郎%1").arg(QChar(0xFF10 + row)));
        kana.setText(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
        // row keeps counting across pages, 3 rows each: row 3 gives 370,368 on page 1, and row 6
        // gives 740,736 on page 2.
        money.setText(QString::number(row * 123456));
    };
    int pages = 0;
    // True for the first two calls only, so two pages are printed.
    const PrintedReport out = printLayoutToPdf(rep, [&] { return pages++ < 2; });
    QVERIFY(out.ok);
    QCOMPARE(out.pageCount, 2);
    QCOMPARE(out.pages.size(), 2);
    const QString p1 = out.pages.at(0), p2 = out.pages.at(1);
    QVERIFY2(p1.contains(QStringLiteral("登 録 患 者 一 覧 表（フリガナ順）")), qPrintable(p1));
    QVERIFY2(p1.contains(QStringLiteral("ﾍﾟｰｼﾞ ：001")), qPrintable(p1));
    QVERIFY2(p2.contains(QStringLiteral("ﾍﾟｰｼﾞ ：002")), qPrintable(p2));
    QVERIFY2(simplifiedText(p1).contains(simplifiedText(QStringLiteral("山田　太郎１"))), qPrintable(p1));
    QVERIFY(p1.contains(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")));
    QVERIFY(p1.contains(QStringLiteral("370,368")));
    QVERIFY(simplifiedText(p2).contains(simplifiedText(QStringLiteral("山田　太郎６"))));
    QVERIFY(p2.contains(QStringLiteral("740,736")));
    // Fonts are embedded.
    QProcess fonts;
    // Needs the pdffonts tool on the PATH.
    fonts.start(QStringLiteral("pdffonts"), {out.pdfPath});
    QVERIFY(fonts.waitForFinished());
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    for (const char *family : {"IPAMincho", "IPAGothic", "IPAPMincho", "IPAPGothic"})
        QVERIFY2(list.contains(QLatin1String(family)), qPrintable(list));
    // The first two lines are the table's header and rule.
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The embedded column is counted from the end because font types may contain blanks. The
        // last five fields are emb, sub, uni and the object number and generation.
        QVERIFY2(cols.size() >= 5 && cols.at(cols.size() - 5) == QLatin1String("yes"), qPrintable(line));
    }
}

void TestReport::previewNavigationAndImage()
{
    ReportLayout rep;
    rep.addPanel(QStringLiteral("P"), ReportPanel::Align::Top, 40)
        .addItem(QStringLiteral("I"), 0, 0, 400, 40, QStringLiteral("黒"))
        .setFont(ReportFont(QStringLiteral("ＭＳ ゴシック"), 40));
    ReportPreview preview;
    // An empty preview has page 0 and nothing to paint.
    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(preview.renderCurrent(1.0).isNull());
    for (int i = 0; i < 3; ++i)
        preview.addPage(rep.renderPage());
    preview.first();
    QCOMPARE(preview.pageCount(), 3);
    // first() makes page numbering start at 1.
    QCOMPARE(preview.currentPage(), 1);
    QVERIFY(!preview.prior());
    QVERIFY(preview.next());
    QVERIFY(preview.next());
    QVERIFY(!preview.next());
    // Navigation that would move past either end returns false and leaves the page as it was.
    QCOMPARE(preview.currentPage(), 3);
    QVERIFY(preview.gotoPage(2));
    QVERIFY(!preview.gotoPage(4));
    // The pages keep the numbers renderPage gave them: 1, 2, 3.
    QCOMPARE(preview.current()->number(), 2);

    // The page paints at any zoom; the glyph is there at both.
    for (qreal zoom : {1.0, 0.5}) {
        const QImage img = preview.renderCurrent(zoom);
        // The image is the A4 page scaled and rounded up: at 0.5, 794 x 1123 becomes 397 x 562.
        QCOMPARE(img.size(), QSize(qCeil(794 * zoom), qCeil(1123 * zoom)));
        int dark = 0;
        for (int y = 0; y < int(60 * zoom); ++y)
            for (int x = 0; x < int(100 * zoom); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        // The dark-pixel threshold scales with the area: 20 at zoom 1, 5 at zoom 0.5.
        QVERIFY2(dark > 20 * zoom * zoom, qPrintable(QString::number(dark)));
    }
}

// Unlike the GUI-less tests, this creates a GUI application object, which font metrics and
// painting need.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
