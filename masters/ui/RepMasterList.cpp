#include "masters/ui/RepMasterList.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/IryoKikan.h"
#include "core/report/ReportGrid.h"

#include <cmath>

TrptYakuzaiList *rptYakuzaiList = nullptr;
TrptMasterYakusoku *rptMasterYakusoku = nullptr;
TrptMasterSetKensa *rptMasterSetKensa = nullptr;

namespace {

const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 9);
const ReportFont kHead(QStringLiteral("ＭＳ ゴシック"), 11);
// The texts of the ruled rows: sizes that keep 1 mm clear of the rules
// above and below, in a plain row and in a row beside a double rule. The
// bands of the preset and set lists print in the plain rows' size, every
// line of a group in one size, its first under the line titles' solid rule
// and the list's last too.
const ReportFont kRowFont(QStringLiteral("ＭＳ ゴシック"), 7);
const ReportFont kBesideDoubleFont(QStringLiteral("ＭＳ ゴシック"), 6);
// A row under a solid rule (a heading row, a group's first line, a ruled
// cell) holds its text this much lower: the characters' ink stands high in
// the font, and a solid rule reaches further into the row than a thin one.
constexpr qreal kUnderSolid = 0.55;
// A group's line under a thin rule holds its text this much lower, midway
// between the thin rules above and below by ink.
constexpr qreal kUnderThin = 0.5;

// The master list's item rows hold their text this much lower: by ink
// midway between the rules above and below, a kanji's top and a full-width
// letter's descender ("ｍｇ") both 1 mm clear.
constexpr qreal kItemRowTop = 0.3;

constexpr qreal kHeaderHeight = 64;
// The master list's rows: 39 in what the header, the column heads and the
// closing line leave of the page.
constexpr qreal kRowHeight = 15.5;

// The page header of the three lists: the title centred, the clinic and
// the group line on the left, the print date and page on the right.
void addPageHeader(ReportLayout &rep, qreal width, const QString &title, const std::function<QString()> &clinic,
                   const std::function<QString()> &groupLine, const std::function<int()> &today)
{
    ReportPanel &head = rep.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, kHeaderHeight);
    ReportItem &t = head.addItem(QStringLiteral("itemTitle"), width / 2 - 200, 0, 400, 28, title);
    t.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 18, true)).setAlignment(ReportItem::HAlign::Center);
    ReportItem &c = head.addItem(QStringLiteral("itemIryoKikan"), 0, 26, 400, 18);
    c.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 12));
    ReportItem &g = head.addItem(QStringLiteral("itemJoken"), 0, 44, 400, 18);
    g.setFont(kHead);
    ReportItem &d = head.addItem(QStringLiteral("itemDate"), width - 220, 26, 220, 18);
    d.setFont(kHead).setAlignment(ReportItem::HAlign::Right);
    ReportItem &p = head.addItem(QStringLiteral("itemPage"), width - 220, 44, 220, 18);
    p.setFont(kHead).setAlignment(ReportItem::HAlign::Right);
    head.beforePrint = [&c, &g, &d, &p, clinic, groupLine, today](const PrintEvent &e) {
        c.setText(clinic());
        g.setText(groupLine());
        d.setText(MasterPrintDate(today()));
        p.setText(MasterPageText(e.report.pageNumber()));
    };
}

// The closing double line below the grid.
void addClosingLine(ReportLayout &rep, qreal width)
{
    ReportPanel &end = rep.addPanel(QStringLiteral("LRLayoutPanelEnd"), ReportPanel::Align::Top, 4);
    end.addItem(QString(), 0, 0, width, 4).setLine(ReportItem::Top, LineStyle::Double);
}

// Columns of the points-master list, left to right.
const TMasterGroupColumn kPointsColumns[] = {
    {"医　事　名", 225}, {"医事区分", 76}, {"計算区分", 56}, {"使用区分", 56}, {"明細区分", 56},
    {"点麻区分", 56}, {"診療日数", 56}, {"重　量", 78}, {"薬価・点数・金額", 98}, {"ﾌﾟﾘｾｯﾄ使用量", 78},
    {"単", 25}, {"登録年月日", 79}, {"最終利用日", 0},
};
constexpr int kPointsColumnCount = int(sizeof(kPointsColumns) / sizeof(kPointsColumns[0]));

// Widths with the last one taking the rest of total.
template <typename Columns>
std::vector<qreal> columnWidths(const Columns &columns, qreal total)
{
    std::vector<qreal> widths;
    qreal used = 0;
    for (const auto &c : columns) {
        widths.push_back(c.Width > 0 ? c.Width : 0);
        used += widths.back();
    }
    if (!widths.empty() && widths.back() == 0)
        widths.back() = qMax<qreal>(0, total - used);
    return widths;
}

} // namespace

// ---------------------------------------------------------------------------

TrptYakuzaiList::TrptYakuzaiList(int groupCode, QObject *owner) : TListReport(owner), GroupCode(groupCode)
{
    rptYakuzaiList = this;
    NoDataIcon = Messages::Icon::None;
    Design();
}

TrptYakuzaiList::~TrptYakuzaiList()
{
    if (rptYakuzaiList == this)
        rptYakuzaiList = nullptr;
}

void TrptYakuzaiList::Design()
{
    LightRep1.title = QStringLiteral("医事登録の印刷");
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Landscape;
    LightRep1.page.setMargins(54, 54, 49, 36);
    const qreal width = LightRep1.page.contentRect().width();

    addPageHeader(LightRep1, width, QStringLiteral("医　事　登　録　印　刷"), [this] { return m_clinic; },
                  [this] { return MasterGroupLine(GroupCode); }, [this] { return m_today; });

    const std::vector<qreal> widths = columnWidths(kPointsColumns, width);

    ReportPanel &headings = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, 22);
    qreal x = 0;
    for (int i = 0; i < kPointsColumnCount; ++i) {
        ReportItem &h = headings.addItem(QStringLiteral("head%1").arg(i), x, 0, widths[i], 22,
                                         QString::fromUtf8(kPointsColumns[i].Heading));
        h.setFont(kBody).setAlignment(ReportItem::HAlign::Center).setFitToBox(true);
        h.setMargins(RuleClearance(LineStyle::Solid), RuleClearance(LineStyle::Solid));
        h.setLines(LineStyle::Double, LineStyle::Solid, LineStyle::Solid, LineStyle::Solid);
        x += widths[i];
    }

    const qreal rowHeight = kRowHeight;
    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), 1, RowsPerPage, ReportPanel::Align::Top,
                                         rowHeight * RowsPerPage);
    ReportPanel &line = grid.addSubPanel(QStringLiteral("SubPanelLine"), width, rowHeight);
    std::vector<ReportItem *> cells;
    x = 0;
    for (int i = 0; i < kPointsColumnCount; ++i) {
        ReportItem &cell = line.addItem(QStringLiteral("cell%1").arg(i), x, 0, widths[i], rowHeight);
        // The texts keep clear of the cell's rules.
        cell.setFont(kRowFont).setFrame(LineStyle::Solid);
        cell.setMargins(RuleClearance(LineStyle::Solid), RuleClearance(LineStyle::Solid));
        cell.setVMargins(kItemRowTop, 0);
        cells.push_back(&cell);
        x += widths[i];
    }
    cells[0]->setWordWrap(true);
    m_nameWidth = widths[0] - 2 * RuleClearance(LineStyle::Solid);
    for (int i : {7, 8, 9})
        cells[i]->setAlignment(ReportItem::HAlign::Right);
    cells[6]->setAlignment(ReportItem::HAlign::Center);
    grid.setSubPanel(&line);
    addClosingLine(LightRep1, width);

    grid.onCell = [this, cells, rowHeight](ReportGrid &, int, int row, const QRectF &,
                                           ReportGrid::CellStatus &status) {
        // A row under the taller row of a wrapped name: printed with it.
        if (m_covered > 0) {
            --m_covered;
            status = ReportGrid::CellStatus::Skip;
            return;
        }
        const int span = m_next < m_lines.size() ? m_spans[size_t(m_next)] : 1;
        // Past the last item, and below the last item that fits on the
        // page, the row prints its lines only.
        const bool fits = m_next < m_lines.size() && row + span <= RowsPerPage;
        for (ReportItem *c : cells) {
            c->setText(QString());
            const QRectF r = c->rect();
            c->setRect(r.x(), 0, r.width(), rowHeight * (fits ? span : 1));
        }
        if (!fits)
            return;
        m_covered = span - 1;
        const TYakuzaiListLine &l = m_lines.at(m_next++);
        const QString texts[kPointsColumnCount] = {l.Name,   l.IjiKubun, l.Keisan, l.Siyou,  l.Meisai, l.Tenma, l.Sinryo,
                                                   l.Juryo,  l.Tensu,    l.Preset, l.Tani,   l.Syusei, l.Saisyu};
        for (int i = 0; i < kPointsColumnCount; ++i)
            cells[i]->setText(texts[i]);
    };
}

bool TrptYakuzaiList::OpenData()
{
    m_today = DateToInt(Clock::today());
    m_clinic = CurrentClinicName(TDM1::DBIryo());
    m_lines = BuildYakuzaiList(TDM1::DBYakuzai(), GroupCode);
    // A name wider than its column wraps: its row grows by whole rows until
    // its lines stand 1 mm clear of the rules above and below. A single
    // line fits a plain row: its ink stands within its line's height.
    const QFontMetricsF &fm = kRowFont.metrics();
    const qreal lineHeight = kRowFont.widthBound().height();
    const qreal clear = 2 * RuleClearance(LineStyle::Solid) + kItemRowTop;
    m_spans.clear();
    for (const TYakuzaiListLine &l : m_lines) {
        const qsizetype lines = BreakTextLines(l.Name, fm, m_nameWidth).size();
        const int rows = lines <= 1 ? 1 : int(std::ceil((lines * lineHeight + clear) / kRowHeight));
        // No name is longer than a page holds.
        m_spans.push_back(qBound(1, rows, int(RowsPerPage)));
    }
    ProgressMaximum = int(m_lines.size());
    ProgressStep = RowsPerPage;
    return !m_lines.isEmpty();
}

void TrptYakuzaiList::StartPass()
{
    m_next = 0;
    m_covered = 0;
}

bool TrptYakuzaiList::HasMorePages() { return m_next < m_lines.size(); }

// ---------------------------------------------------------------------------

TrptMasterGroupList::TrptMasterGroupList(TMasterGroupReportRules rules, int order, QObject *owner)
    : TListReport(owner), m_rules(std::move(rules)), m_order(order)
{
    NoDataIcon = Messages::Icon::None;
    Design();
}

void TrptMasterGroupList::Design()
{
    LightRep1.title = m_rules.Caption;
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    LightRep1.page.setMargins(36, 36, 36, 36);
    const qreal width = LightRep1.page.contentRect().width();

    addPageHeader(LightRep1, width, m_rules.Title, [this] { return m_clinic; }, [] { return QString(); },
                  [this] { return m_today; });

    // 60 rows in what the header and the closing line leave of the page.
    const qreal rowHeight = 16.3;
    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), 1, RowsPerPage, ReportPanel::Align::Top,
                                         rowHeight * RowsPerPage);

    struct Band {
        ReportPanel *panel;
        std::vector<ReportItem *> cells;  // the rules
        std::vector<ReportItem *> texts;  // the texts, within the rules
    };
    // A band of columns; the outer borders double. The texts keep 1 mm
    // clear of every rule: a row under a double rule holds its text below
    // the rule's second line, in the smaller size that leaves room for.
    auto makeBand = [&grid, width, rowHeight](const QString &name, const std::vector<TMasterGroupColumn> &columns,
                                              bool headings, LineStyle top) {
        Band band;
        band.panel = &grid.addSubPanel(name, width, rowHeight);
        const std::vector<qreal> widths = columnWidths(columns, width);
        const qreal textTop = top == LineStyle::Double ? 2 : top == LineStyle::Solid ? kUnderSolid : 0;
        qreal x = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            const qreal w = widths[i];
            const LineStyle left = i == 0 ? LineStyle::Double : LineStyle::Solid;
            const LineStyle right = i + 1 == columns.size() ? LineStyle::Double : LineStyle::Solid;
            ReportItem &cell = band.panel->addItem(QString(), x, 0, w, rowHeight);
            cell.setLines(top, left, right, LineStyle::Solid);
            ReportItem &text = band.panel->addItem(QString(), x, textTop, w, rowHeight - textTop,
                                                   headings ? QString::fromUtf8(columns[i].Heading) : QString());
            text.setFont(top == LineStyle::Double ? kBesideDoubleFont : kRowFont)
                .setMargins(RuleClearance(left), RuleClearance(right));
            // A column title is a fixed label: drawn whole, smaller where
            // it would not fit.
            if (headings)
                text.setAlignment(ReportItem::HAlign::Center).setFitToBox(true);
            band.cells.push_back(&cell);
            band.texts.push_back(&text);
            x += w;
        }
        return band;
    };
    const Band subTitle = makeBand(QStringLiteral("subTitle"), m_rules.HeaderColumns, true, LineStyle::Double);
    const Band subDiteil = makeBand(QStringLiteral("subDiteil"), m_rules.HeaderColumns, false, LineStyle::Solid);
    const Band mainTitle = makeBand(QStringLiteral("mainTitle"), m_rules.LineColumns, true, LineStyle::Solid);
    const Band mainDetail = makeBand(QStringLiteral("mainDetail"), m_rules.LineColumns, false, LineStyle::None);
    // An empty row: only the outer borders.
    const Band clearLine = makeBand(QStringLiteral("ClearLine"), {{"", 0}}, false, LineStyle::None);
    clearLine.cells[0]->setLine(ReportItem::Bottom, LineStyle::None);
    addClosingLine(LightRep1, width);

    grid.onCell = [this, subTitle, subDiteil, mainTitle, mainDetail, clearLine,
                   rowHeight](ReportGrid &g, int, int row, const QRectF &, ReportGrid::CellStatus &) {
        const TMasterBandRow r = m_page < m_pages.size() && row < m_pages.at(m_page).size() ? m_pages.at(m_page).at(row)
                                                                                             : TMasterBandRow();
        auto fill = [](const Band &band, const QStringList &texts) {
            for (size_t i = 0; i < band.texts.size(); ++i)
                band.texts[i]->setText(int(i) < texts.size() ? texts.at(int(i)) : QString());
        };
        switch (r.Band) {
        case TMasterBand::SubTitle:
            g.setSubPanel(subTitle.panel);
            break;
        case TMasterBand::SubDetail:
            fill(subDiteil, m_rules.HeaderCells(m_groups.at(r.Group).Header));
            g.setSubPanel(subDiteil.panel);
            break;
        case TMasterBand::MainTitle:
            g.setSubPanel(mainTitle.panel);
            break;
        case TMasterBand::MainDetail: {
            fill(mainDetail, m_rules.LineCells(m_groups.at(r.Group).Lines.at(r.Line)));
            // Inner columns end in half lines; a group's last line is ruled.
            // The list's last line closes with the double rule over the row
            // below it (or the page's closing line): within, it is a line
            // as the others, in their size.
            const LineStyle bottom = r.DoubleBottom ? LineStyle::None : r.GroupEnds ? LineStyle::Solid : LineStyle::Thin;
            const bool underTitle = row > 0 && m_pages.at(m_page).at(row - 1).Band == TMasterBand::MainTitle;
            for (size_t i = 0; i < mainDetail.cells.size(); ++i) {
                mainDetail.cells[i]->setLine(ReportItem::Bottom, bottom);
                if (i + 1 < mainDetail.cells.size())
                    mainDetail.cells[i]->setLine(ReportItem::Right, LineStyle::Thin);
                ReportItem &text = *mainDetail.texts[i];
                const QRectF box = text.rect();
                const qreal textTop = underTitle ? kUnderSolid : kUnderThin;
                text.setRect(box.x(), textTop, box.width(), rowHeight - textTop);
                text.setFont(kRowFont);
            }
            g.setSubPanel(mainDetail.panel);
            break;
        }
        case TMasterBand::ClearLine:
        case TMasterBand::Empty:
            clearLine.cells[0]->setLine(ReportItem::Top, r.DoubleTop ? LineStyle::Double : LineStyle::None);
            g.setSubPanel(clearLine.panel);
            break;
        }
    };
}

bool TrptMasterGroupList::OpenData()
{
    m_today = DateToInt(Clock::today());
    m_clinic = CurrentClinicName(TDM1::DBIryo());
    m_groups = m_rules.Build(TDM1::DBYakuzai(), m_order);
    m_pages = LayoutMasterGroups(m_groups, RowsPerPage);
    int lines = 0;
    for (const TMasterGroup &g : m_groups)
        lines += int(g.Lines.size());
    ProgressMaximum = int(m_groups.size()) * 3 + lines;
    ProgressStep = RowsPerPage;
    return !m_pages.isEmpty();
}

void TrptMasterGroupList::StartPass() { m_page = 0; }

bool TrptMasterGroupList::HasMorePages() { return m_page < m_pages.size(); }

void TrptMasterGroupList::PageDone() { ++m_page; }

// ---------------------------------------------------------------------------

TMasterGroupReportRules TrptMasterYakusoku::Rules()
{
    TMasterGroupReportRules r;
    r.Title = QStringLiteral("約 束 処 方 印 刷");
    r.Caption = QStringLiteral("約束処方登録の印刷");
    r.HeaderColumns = {{"コード", 57}, {"約　束　処　方　名", 240}, {"登録年月日", 80}, {"最終利用日", 80}, {"", 0}};
    r.LineColumns = {{"NO.", 57},       {"薬剤コード", 80}, {"医事区分", 93}, {"薬　　剤　　名", 227},
                     {"数　量", 69},    {"単　位", 69},     {"", 0}};
    r.Build = [](const QSqlDatabase &db, int order) { return BuildPresetList(db, order); };
    r.HeaderCells = [](const TMasterGroupHeader &h) { return QStringList{h.Id, h.Name, h.Toroku, h.Saisyu}; };
    r.LineCells = [](const TMasterGroupLine &l) { return QStringList{l.No, l.ItemId, l.IjiKubun, l.Name, l.Suryo, l.Tani}; };
    return r;
}

TrptMasterYakusoku::TrptMasterYakusoku(int order, QObject *owner) : TrptMasterGroupList(Rules(), order, owner)
{
    rptMasterYakusoku = this;
}

TrptMasterYakusoku::~TrptMasterYakusoku()
{
    if (rptMasterYakusoku == this)
        rptMasterYakusoku = nullptr;
}

TMasterGroupReportRules TrptMasterSetKensa::Rules()
{
    TMasterGroupReportRules r;
    r.Title = QStringLiteral("セ ッ ト 検 査 印 刷");
    r.Caption = QStringLiteral("セット検査登録の印刷");
    r.HeaderColumns = {{"コード", 57},   {"セ　ッ　ト　検　査　名", 227}, {"医事区分", 93}, {"点　　数", 69},
                       {"登録年月日", 80}, {"最終利用日", 80},               {"", 0}};
    r.LineColumns = {{"NO.", 57}, {"処　　方　　名", 320}, {"", 0}};
    r.Build = [](const QSqlDatabase &db, int order) { return BuildSetList(db, order); };
    r.HeaderCells = [](const TMasterGroupHeader &h) {
        return QStringList{h.Id, h.Name, h.IjiKubun, h.Tensu, h.Toroku, h.Saisyu};
    };
    r.LineCells = [](const TMasterGroupLine &l) { return QStringList{l.No, l.Name}; };
    return r;
}

TrptMasterSetKensa::TrptMasterSetKensa(int order, QObject *owner) : TrptMasterGroupList(Rules(), order, owner)
{
    rptMasterSetKensa = this;
}

TrptMasterSetKensa::~TrptMasterSetKensa()
{
    if (rptMasterSetKensa == this)
        rptMasterSetKensa = nullptr;
}
