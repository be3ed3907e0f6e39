/*
 * Lays out and fills the copayment list from rows handed in by the caller. Design builds the page
 * once. It creates a header panel filled on each page from the stored month, insurance index,
 * clinic and date. It adds a one-column grid of LinesPerPage lines, whose onCell takes the next
 * row by the cursor m_next. It adds a footer with the page subtotal and, once the rows run out,
 * the grand total. OpenData computes the grand totals and the progress before a pass, StartPass
 * resets the cursor and page sums, and HasMorePages stays true while rows remain.
 */
#include "prints/ui/RepSinryoFutankinList.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/IryoKikan.h"
#include "core/report/DisplayMask.h"

TrptSinryoFutankinList *rptSinryoFutankinList = nullptr;

namespace {

const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 9);
const ReportFont kHead(QStringLiteral("ＭＳ ゴシック"), 10);

// The last column ends at 625 + 68 = 693, inside this width.
constexpr qreal kWidth = 696;       // the content width inside the margins
constexpr qreal kLineHeight = 26;
constexpr qreal kAmountX = 353;     // first amount column
constexpr qreal kAmountWidth = 68;

struct Column {
    const char *heading;
    qreal x, width;
};
// Each x is the previous x plus its width: 0 + 41 = 41, 41 + 56 = 97, up to 321 + 32 = 353. The
// five amount columns thus sit at kAmountX + i * kAmountWidth, the positions amountBoxes uses, so
// the two must change together.
const Column kColumns[] = {
    {"", 0, 41},          {"患者番号", 41, 56}, {"氏　　名", 97, 112}, {"ﾌﾘｶﾞﾅ", 209, 112}, {"性別", 321, 32},
    {"医療費", 353, 68},  {"薬剤負担", 421, 68}, {"一部負担", 489, 68}, {"控除", 557, 68},     {"請求", 625, 68},
};

// The five amount boxes of a footer line under the amount columns.
std::array<ReportItem *, 5> amountBoxes(ReportPanel &panel, const QString &caption)
{
    // The caption spans x 97 to 321, under the name and furigana columns, right-aligned against
    // the first amount box.
    ReportItem &label = panel.addItem(QString(), 97, 0, 224, 25, caption);
    label.setFont(kHead).setAlignment(ReportItem::HAlign::Right).setMargins(4, 0);
    std::array<ReportItem *, 5> boxes{};
    for (int i = 0; i < 5; ++i) {
        // Box i starts at 353 + 68 * i, so box 4 starts at 625 under the 請求 column.
        ReportItem &box = panel.addItem(QString(), kAmountX + i * kAmountWidth, 0, kAmountWidth, 25);
        box.setFont(kBody).setAlignment(ReportItem::HAlign::Right).setFrame(LineStyle::Double);
        // Margins equal to the double rule's clearance keep the figures off the frame.
        box.setMargins(RuleClearance(LineStyle::Double), RuleClearance(LineStyle::Double));
        boxes[i] = &box;
    }
    return boxes;
}

} // namespace

// Delegates to the styled constructor with the default style, then registers the global; the
// protected constructor does not register it.
TrptSinryoFutankinList::TrptSinryoFutankinList(QObject *owner)
    : TrptSinryoFutankinList(TFutankinListStyle(), owner)
{
    rptSinryoFutankinList = this;
}

TrptSinryoFutankinList::TrptSinryoFutankinList(const TFutankinListStyle &style, QObject *owner)
    : TListReport(owner), Style(style)
{
    Design();
}

TrptSinryoFutankinList::~TrptSinryoFutankinList()
{
    if (rptSinryoFutankinList == this)
        rptSinryoFutankinList = nullptr;
}

// Each amount goes through the same CellAmount conversion as the page subtotals, so the grand
// total agrees with the subtotals.
TrptSinryoFutankinList::Sums TrptSinryoFutankinList::ComputeTotals(const QList<TFutankinRow> &rows)
{
    Sums sums{};
    for (const TFutankinRow &r : rows) {
        const std::array<QString, 5> cells = r.Amounts();
        // Cells are indexed 0..4 as 医療費, 薬剤負担, 一部負担, 控除, 請求.
        for (int i = 0; i < 5; ++i)
            sums[i] += SinryoFutankin::CellAmount(cells[i]);
    }
    return sums;
}

void TrptSinryoFutankinList::Design()
{
    LightRep1.title = QStringLiteral("診療負担金一覧印刷");
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    // Top, left, right, bottom: the list keeps 62 units on the left.
    LightRep1.page.setMargins(36, 62, 36, 36);

    ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 84);
    ReportItem &title = head.addItem(QStringLiteral("ItemTitle"), 0, 0, kWidth, 16);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 12, true)).setAlignment(ReportItem::HAlign::Center);
    ReportItem &clinic = head.addItem(QStringLiteral("ItemIryoKikan"), 0, 16, 231, 16);
    clinic.setFont(kHead);
    ReportItem &date = head.addItem(QStringLiteral("ItemDate"), kWidth - 150, 0, 150, 16);
    date.setFont(kHead).setAlignment(ReportItem::HAlign::Right);
    ReportItem &page = head.addItem(QStringLiteral("ItemPage"), kWidth - 150, 16, 150, 16);
    page.setFont(kHead).setAlignment(ReportItem::HAlign::Right);
    ReportItem &recept = head.addItem(QStringLiteral("ItemRecept"), 32, 32, 281, 16);
    recept.setFont(kHead);
    for (const Column &c : kColumns) {
        // The first heading is empty, above the running line number.
        ReportItem &h = head.addItem(QString(), c.x, 59, c.width, 25, QString::fromUtf8(c.heading));
        h.setFont(kHead).setAlignment(ReportItem::HAlign::Center);
        h.setLines(LineStyle::Double, LineStyle::None, LineStyle::None, LineStyle::Double);
    }
    head.beforePrint = [this, &title, &clinic, &date, &page, &recept](const PrintEvent &e) {
        // The header is filled each time a page prints, from the fields set by setData, so a
        // rebuild with new data shows the new title and insurance line.
        title.setText(Style.Title(m_yearMonth));
        clinic.setText(m_clinic);
        date.setText(m_today);
        // The page number is padded to three digits with zeros, so page 7 prints as ﾍﾟｰｼﾞ ：007 in
        // the default format.
        page.setText(Style.PageFormat.arg(e.report.pageNumber(), 3, 10, QLatin1Char('0')));
        recept.setText(Style.HokenLine(m_hokenIndex));
    };

    // Subtotal of the page and, on the last page, the total.
    ReportPanel &foot = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Bottom, 51);
    ReportPanel &subtotal = foot.addPanel(QStringLiteral("LRLayoutPanel4"), ReportPanel::Align::Top, 25);
    const std::array<ReportItem *, 5> sub = amountBoxes(subtotal, QStringLiteral("小　　計"));
    ReportPanel &sum = foot.addPanel(QStringLiteral("LayoutSum"), ReportPanel::Align::Top, 25);
    const std::array<ReportItem *, 5> total = amountBoxes(sum, QStringLiteral("合　　計"));
    // m_pageSums is ready here because the grid prints before the footer panels.
    subtotal.beforePrint = [this, sub](const PrintEvent &) {
        for (int i = 0; i < 5; ++i)
            sub[i]->setText(QString::number(m_pageSums[i]));
    };
    foot.beforePrint = [this, &sum, total](const PrintEvent &) {
        // last is true once the grid has used every row. With 70 rows and 35 lines a page, that
        // happens on page 2; with exactly 35 rows, on page 1.
        const bool last = m_next >= m_rows.size();
        sum.setEnabled(last);
        for (int i = 0; i < 5; ++i)
            total[i]->setText(!last                ? QString()
                              : Style.GroupedTotals ? FormatMask(QStringLiteral("#,##0"), double(m_grandSums[i]))
                                                    : QString::number(m_grandSums[i]));
    };

    // A single column of LinesPerPage cells: each page shows 35 lines.
    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("LRGridPanel1"), 1, LinesPerPage);
    // The body is filled first, so that the footer knows the last page.
    grid.setPrintOrder(-1);
    ReportPanel &line = grid.addSubPanel(QStringLiteral("SubPanelLine"), kWidth, kLineHeight);
    std::vector<ReportItem *> cells;
    // last is 9, the 請求 column.
    const int last = int(std::size(kColumns)) - 1;
    for (int c = 0; c <= last; ++c) {
        const Column &col = kColumns[c];
        ReportItem &cell = line.addItem(QString(), col.x, 0, col.width, kLineHeight);
        // A double rule left of the patient number and right of the claim,
        // half-tone rules between the other columns; every text keeps clear
        // of them.
        const LineStyle left = c == 1 ? LineStyle::Double : LineStyle::HalfTone;
        const LineStyle right = c == last ? LineStyle::Double : LineStyle::None;
        // The right margin clears a half-tone rule except in the last column, where it clears the
        // double rule. Column 0 also gets a half-tone rule on its left.
        cell.setFont(kBody).setMargins(RuleClearance(left), RuleClearance(c == last ? right : LineStyle::HalfTone));
        cell.setLines(LineStyle::None, left, right, LineStyle::HalfTone);
        // The line number and the five amounts align right, the sex column centres, and the text
        // columns keep the default alignment.
        if (c == 0 || c >= 5)
            cell.setAlignment(ReportItem::HAlign::Right);
        else if (c == 4)
            cell.setAlignment(ReportItem::HAlign::Center);
        cells.push_back(&cell);
    }
    grid.setSubPanel(&line);
    // Every cell is emptied first, so grid lines after the last row print blank.
    grid.onCell = [this, cells](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) {
        for (ReportItem *c : cells)
            c->setText(QString());
        if (m_next < m_rows.size()) {
            const TFutankinRow &r = m_rows.at(m_next);
            ++m_next;
            // The cursor has already been advanced, so the first row prints 1 and the 35th prints
            // 35.
            cells[0]->setText(QString::number(m_next));
            cells[1]->setText(r.KanjaID);
            cells[2]->setText(r.Simei);
            cells[3]->setText(r.Furigana);
            cells[4]->setText(SinryoFutankin::SexText(r.Sex));
            const std::array<QString, 5> amounts = r.Amounts();
            for (int i = 0; i < 5; ++i)
                cells[5 + i]->setText(amounts[i]);
        }
        // The page's subtotal: the amounts as printed, from the first line.
        for (int i = 0; i < 5; ++i) {
            const qint64 v = SinryoFutankin::CellAmount(cells[5 + i]->text());
            // Row 0 is a page's first line, so the sums restart on each page; amounts of 100 and
            // 200 on its first two lines make a subtotal of 300.
            m_pageSums[i] = row == 0 ? v : m_pageSums[i] + v;
        }
    };
}

void TrptSinryoFutankinList::setData(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth)
{
    // The rows are kept in the report, so the preview and the print pass both read the same lines.
    m_rows = rows;
    m_hokenIndex = hokenIndex;
    m_yearMonth = yearMonth;
}

bool TrptSinryoFutankinList::PreviewGrid(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth)
{
    setData(rows, hokenIndex, yearMonth);
    return Preview();
}

bool TrptSinryoFutankinList::BuildGrid(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth)
{
    setData(rows, hokenIndex, yearMonth);
    return Build();
}

bool TrptSinryoFutankinList::OpenData()
{
    // The date prints as a four-digit year with zero-padded month and day, separated by slashes.
    m_today = Clock::today().toString(QStringLiteral("yyyy/MM/dd"));
    // The list prints the clinic's name line 名称１, not its display name.
    TIryoKikan clinic;
    // The clinic line is left empty when the clinic record cannot be loaded.
    m_clinic = LoadIryoKikan(TDM1::DBIryo(), &clinic) ? clinic.名称１ : QString();
    m_grandSums = ComputeTotals(m_rows);
    ProgressMaximum = int(m_rows.size());
    // The progress advances one page of lines at a time.
    ProgressStep = LinesPerPage;
    // False when no rows were given.
    return !m_rows.isEmpty();
}

void TrptSinryoFutankinList::StartPass()
{
    m_next = 0;
    // Resetting here lets a later pass, such as printing after the preview, start again from the
    // first row with clean subtotals.
    m_pageSums = {};
}

bool TrptSinryoFutankinList::HasMorePages()
{
    return m_next < m_rows.size();
}
