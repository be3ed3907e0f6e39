#include "master_support.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/report/ReportGrid.h"
#include "masters/ui/FormMasterListSel.h"
#include "masters/ui/RepMasterList.h"

#include <QComboBox>
#include <QRadioButton>
#include <QtTest>

using namespace TestSupport;

namespace {

// The boxes of a panel that draw rules (the texts may stand in boxes of
// their own within them).
std::vector<const ReportItem *> ruledBoxes(ReportLayout &layout, const QString &panel)
{
    std::vector<const ReportItem *> boxes;
    if (ReportPanel *p = layout.findPanel(panel))
        for (const auto &item : p->items())
            if (item->line(ReportItem::Top) != LineStyle::None || item->line(ReportItem::Left) != LineStyle::None
                || item->line(ReportItem::Right) != LineStyle::None || item->line(ReportItem::Bottom) != LineStyle::None)
                boxes.push_back(item.get());
    return boxes;
}

QList<qreal> widths(ReportLayout &layout, const QString &panel)
{
    QList<qreal> w;
    for (const ReportItem *item : ruledBoxes(layout, panel))
        w << item->rect().width();
    return w;
}

// Where a table's rules lie on a printed list (report units): its left
// edge, the top of its first row, the rows' height, and the column widths
// of each row, top to bottom; a row's top rule doubled (the second line 2
// units below) where doubleTops says.
struct ListRules {
    qreal left = 0;
    qreal top = 0;
    qreal rowHeight = 0;
    QList<QList<qreal>> rows;
    QList<int> doubleTops;
    QList<int> doubleBottoms;
};

// The first text of the table that comes closer than 1 mm to a rule of its
// row, described; empty when every text keeps clear.
QString textNearRules(const std::vector<PdfWord> &words, const ListRules &t)
{
    QList<double> ys;
    for (int r = 0; r < t.rows.size(); ++r) {
        const qreal y = t.top + r * t.rowHeight;
        ys << y * 0.75;
        if (t.doubleTops.contains(r))
            ys << (y + 2) * 0.75;
        if (t.doubleBottoms.contains(r))
            ys << (y + t.rowHeight - 2) * 0.75;
        QList<double> xs{t.left * 0.75};
        qreal x = t.left;
        for (qreal w : t.rows.at(r)) {
            x += w;
            xs << x * 0.75;
        }
        const QString fault = wordNearRule(words, xs, y * 0.75 + 0.5, (y + t.rowHeight) * 0.75 - 0.5, MmPoints + 0.25);
        if (!fault.isEmpty())
            return QStringLiteral("row %1: ").arg(r) + fault;
    }
    ys << (t.top + t.rows.size() * t.rowHeight) * 0.75;
    return wordNearRowRule(words, ys, MmPoints);
}

} // namespace

class TestRepMasterList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pointsMasterLayout();
    void presetAndSetLayouts();
    void selectionWindow();
    void presetListPrints();
    void printedTextsKeepClearOfRules_data();
    void printedTextsKeepClearOfRules();
    void everyLineOfAListInOneSize();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestRepMasterList::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
    Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(10, 0)));
}

void TestRepMasterList::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

void TestRepMasterList::pointsMasterLayout()
{
    std::unique_ptr<TrptYakuzaiList> rep(new TrptYakuzaiList(20));
    const PageSetup &page = rep->LightRep1.page;
    QCOMPARE(page.paper, PageSetup::Paper::A4);
    QCOMPARE(page.orientation, QPageLayout::Landscape);
    QCOMPARE(QList<qreal>({page.marginTop, page.marginLeft, page.marginRight, page.marginBottom}),
             QList<qreal>({54, 54, 49, 36}));
    // The last column takes the rest of the 1020 units inside the margins.
    QCOMPARE(widths(rep->LightRep1, QStringLiteral("LRLayoutPanel2")),
             QList<qreal>({225, 76, 56, 56, 56, 56, 56, 78, 98, 78, 25, 79, 81}));
    QCOMPARE(widths(rep->LightRep1, QStringLiteral("SubPanelLine")), widths(rep->LightRep1, QStringLiteral("LRLayoutPanel2")));
    auto *grid = static_cast<ReportGrid *>(rep->LightRep1.findPanel(QStringLiteral("GridList")));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 39);
    QCOMPARE(rep->LightRep1.title, QStringLiteral("医事登録の印刷"));
}

void TestRepMasterList::presetAndSetLayouts()
{
    std::unique_ptr<TrptMasterYakusoku> preset(new TrptMasterYakusoku(0));
    std::unique_ptr<TrptMasterSetKensa> set(new TrptMasterSetKensa(1));
    for (ReportLayout *l : {&preset->LightRep1, &set->LightRep1}) {
        QCOMPARE(l->page.orientation, QPageLayout::Portrait);
        QCOMPARE(QList<qreal>({l->page.marginTop, l->page.marginLeft, l->page.marginRight, l->page.marginBottom}),
                 QList<qreal>({36, 36, 36, 36}));
        QCOMPARE(static_cast<ReportGrid *>(l->findPanel(QStringLiteral("GridList")))->rowCount(), 60);
    }
    // 722 units inside the margins.
    QCOMPARE(widths(preset->LightRep1, QStringLiteral("subTitle")), QList<qreal>({57, 240, 80, 80, 265}));
    QCOMPARE(widths(preset->LightRep1, QStringLiteral("mainTitle")), QList<qreal>({57, 80, 93, 227, 69, 69, 127}));
    QCOMPARE(widths(set->LightRep1, QStringLiteral("subTitle")), QList<qreal>({57, 227, 93, 69, 80, 80, 116}));
    QCOMPARE(widths(set->LightRep1, QStringLiteral("mainTitle")), QList<qreal>({57, 320, 345}));
    QCOMPARE(preset->LightRep1.title, QStringLiteral("約束処方登録の印刷"));
    QCOMPARE(set->LightRep1.title, QStringLiteral("セット検査登録の印刷"));
    // Outer borders double on every band.
    for (const QString &band : {QStringLiteral("subTitle"), QStringLiteral("subDiteil"), QStringLiteral("mainTitle"),
                                QStringLiteral("mainDetail"), QStringLiteral("ClearLine")}) {
        const auto items = ruledBoxes(preset->LightRep1, band);
        QVERIFY(!items.empty());
        QCOMPARE(items.front()->line(ReportItem::Left), LineStyle::Double);
        QCOMPARE(items.back()->line(ReportItem::Right), LineStyle::Double);
    }
}

void TestRepMasterList::selectionWindow()
{
    TfrmMasterListSel win;
    QCOMPARE(win.JokenComboBox->count(), 12);
    QCOMPARE(win.JokenComboBox->currentText(), QStringLiteral("00|全印刷"));
    QCOMPARE(win.JokenComboBox->itemText(5), QStringLiteral("20|投薬"));
    QVERIFY(win.rbMaster->isChecked() && win.rbName->isChecked());
    QVERIFY(win.JokenComboBox->isEnabled());
    win.rbYakusoku->click();
    QVERIFY(!win.JokenComboBox->isEnabled());
    win.rbMaster->click();
    QVERIFY(win.JokenComboBox->isEnabled());
    win.JokenComboBox->setCurrentIndex(5);
    QCOMPARE(win.GroupCode(), 20);
    QCOMPARE(win.PrintOrder(), 0);
    win.rbCode->click();
    QCOMPARE(win.PrintOrder(), 1);
}

void TestRepMasterList::presetListPrints()
{
    auto *rep = new TrptMasterYakusoku(1);
    QVERIFY(rep->Build());
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    QCOMPARE(printed.pageCount, 1);
    const QString page = printed.pages.at(0);
    QVERIFY(page.contains(QStringLiteral("約 束 処 方 印 刷")));
    QVERIFY(page.contains(QStringLiteral("ﾍﾟｰｼﾞ ：001")));
    // Code order: preset 1 before preset 2.
    QVERIFY(page.indexOf(QStringLiteral("ｶｾﾞｾｯﾄ")) < page.indexOf(QStringLiteral("ｲﾁｮｳ")));
    QVERIFY(page.contains(QStringLiteral("ﾛｷｿﾆﾝ")));
    rep->Close();
}

void TestRepMasterList::printedTextsKeepClearOfRules_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("points master") << 0;
    QTest::newRow("presets") << 1;
    QTest::newRow("set examinations") << 2;
}

void TestRepMasterList::printedTextsKeepClearOfRules()
{
    // Every text of the tables keeps 1 mm from the rules left, right, above
    // and below it, with texts that fill their columns.
    QFETCH(int, form);
    QVERIFY(execScript(TDM1::DBYakuzai(), QStringLiteral(
        "UPDATE T_薬剤 SET 薬剤名 = 'ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶ', 単位 = 'ｱﾝﾌﾟﾙ', 重量 = 9999.99,"
        " 点数・薬価 = 99999.99, プリセット = 9999.99, 使用区分 = 5, 点麻区分 = 2, 診療日数 = 1 WHERE ID = 1;\n"
        "UPDATE T_約束処方名 SET 約束処方名 = 'ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ' WHERE ID = 1;\n"
        "UPDATE T_約束処方 SET 数量 = 999.999 WHERE ID = 1 AND 行 = 1;\n"
        "UPDATE T_セット検査名 SET 点数 = 99999 WHERE ID = 1;\n")));
    const QList<qreal> points{225, 76, 56, 56, 56, 56, 56, 78, 98, 78, 25, 79, 81};
    const QList<qreal> presetHeader{57, 240, 80, 80, 265}, presetLine{57, 80, 93, 227, 69, 69, 127};
    const QList<qreal> setHeader{57, 227, 93, 69, 80, 80, 116}, setLine{57, 320, 345};
    TListReport *rep = nullptr;
    ListRules rules;
    if (form == 0) {
        rep = new TrptYakuzaiList(0);
        // The column heads (22, a double top rule) under the page header,
        // then the first rows.
        rules = {54, 54 + 64, 22, {points}, {0}, {}};
    } else if (form == 1) {
        rep = new TrptMasterYakusoku(1);
        // Code order: each preset's titles, header data, line titles and
        // its two lines; the list ends in a double rule.
        rules = {36, 36 + 64, 16.3,
                 {presetHeader, presetHeader, presetLine, presetLine, presetLine,
                  presetHeader, presetHeader, presetLine, presetLine, presetLine},
                 {0, 5}, {}};
    } else {
        rep = new TrptMasterSetKensa(1);
        rules = {36, 36 + 64, 16.3, {setHeader, setHeader, setLine, setLine, setLine}, {0}, {}};
    }
    QVERIFY(rep->Build());
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    const std::vector<PdfWord> words = pdfWords(printed.pdfPath, 1);
    QVERIFY(!words.empty());
    QString fault = textNearRules(words, rules);
    if (form == 0 && fault.isEmpty()) {
        // The item rows below the heads, the longest name and the largest
        // amounts among them.
        ListRules lines{54, 54 + 64 + 22, 15.5, {}, {}, {}};
        for (int r = 0; r < 8; ++r)
            lines.rows << points;
        fault = textNearRules(words, lines);
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    rep->Close();
}

void TestRepMasterList::everyLineOfAListInOneSize()
{
    // A group's first line under the line titles, its other lines and the
    // list's last line over the closing double rule print in one size.
    for (int form : {1, 2}) {
        std::unique_ptr<TListReport> rep;
        QList<TMasterGroup> groups;
        if (form == 1) {
            rep.reset(new TrptMasterYakusoku(1));
            groups = BuildPresetList(TDM1::DBYakuzai(), 1);
        } else {
            rep.reset(new TrptMasterSetKensa(1));
            groups = BuildSetList(TDM1::DBYakuzai(), 1);
        }
        QStringList names;
        for (const TMasterGroup &g : groups)
            for (const TMasterGroupLine &l : g.Lines)
                names << l.Name;
        QVERIFY(names.size() >= 2);
        QVERIFY(rep->Build());
        const ReportPage *page = rep->LRPreviewControl1.page(1);
        QVERIFY(page);
        QMap<QString, QList<int>> sizes;
        for (const ReportPage::TextRun &r : page->textRuns())
            if (names.contains(r.text))
                sizes[r.text] << r.size;
        QList<int> all;
        QStringList shown;
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            for (int size : it.value()) {
                all << size;
                shown << QStringLiteral("%1 %2").arg(it.key()).arg(size);
            }
        QCOMPARE(all.size(), names.size());
        QVERIFY2(std::all_of(all.begin(), all.end(), [&all](int s) { return s == all.first(); }),
                 qPrintable(shown.join(QStringLiteral(", "))));
        rep->Close();
        rep.release();
    }
}

QTEST_MAIN(TestRepMasterList)
#include "tst_repmasterlist.moc"
