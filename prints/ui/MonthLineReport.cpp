/*
 * Lays out and pages a line-list monthly report. Design builds the fixed parts once: a header
 * filled at each print, the column headings, and a grid of RowsPerPage rows whose cells each pick
 * a sub-panel by line kind. OpenData runs the builder for m_month, splits the lines into pages
 * with PaginateMonthLines and sets the progress. StartPass, HasMorePages and PageDone step m_page,
 * and the grid's onCell reads it to find each row's entry.
 */
#include "prints/ui/MonthLineReport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/IryoKikan.h"

#include <stdexcept>

namespace {

// The printable width: every row and the header span it, and the date and page items start at
// kWidth - 252.
constexpr qreal kWidth = 720;
// The height of every grid row; the grid is RowsPerPage rows of it.
constexpr qreal kRow = 17;
const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 10);
// The lines' texts: a size that keeps 1 mm above and below in a row of 17.
constexpr int kLineFontSize = 8;
const ReportFont kLineFont(QStringLiteral("ＭＳ ゴシック"), kLineFontSize);

} // namespace

TrptMonthLines::TrptMonthLines(const TMonthLayout &layout, Builder builder, QObject *owner)
    : TListReport(owner), m_layout(layout), m_builder(std::move(builder))
{
    // m_layout is already set by the initialisers, and Design reads it throughout.
    Design();
}

void TrptMonthLines::Design()
{
    LightRep1.title = m_layout.Caption;
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    LightRep1.page.setMargins(36, 36, 36, 36);
    NoDataIcon = Messages::Icon::Warning;

    ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 70);
    ReportItem &title = head.addItem(QStringLiteral("ItemTitle"), 0, 0, kWidth, 36);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 12, true))
        .setAlignment(ReportItem::HAlign::Center, ReportItem::VAlign::Bottom)
        .setWordWrap(true);
    ReportItem &clinic = head.addItem(QStringLiteral("itemIryoKikan"), 0, 36, 252, 17);
    clinic.setFont(kBody);
    ReportItem &date = head.addItem(QStringLiteral("itemDate"), kWidth - 252, 36, 252, 17);
    date.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    ReportItem &page = head.addItem(QStringLiteral("itemPage"), kWidth - 252, 53, 252, 17);
    page.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    // Runs before each header print, so the title and clinic come from the values OpenData set.
    // With PageDigits 3, page 7 prints PagePrefix followed by "007". When PageNumber is off, the
    // item is blank.
    head.beforePrint = [this, &title, &clinic, &date, &page](const PrintEvent &e) {
        title.setText(MonthReportTitle(m_layout.Name, m_month));
        clinic.setText(m_clinic);
        date.setText(m_layout.DateLabel + Clock::today().toString(QStringLiteral("yyyy/MM/dd")));
        page.setText(m_layout.PageNumber ? m_layout.PagePrefix
                                               + QStringLiteral("%1").arg(e.report.pageNumber(), m_layout.PageDigits, 10,
                                                                          QLatin1Char('0'))
                                         : QString());
    };

    ReportPanel &headings = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, 20);
    // The blank heading box runs from BlankHeadingX to the first value column. A negative
    // BlankHeadingX leaves it out.
    if (m_layout.BlankHeadingX >= 0 && !m_layout.ColumnX.isEmpty())
        headings.addItem(QString(), m_layout.BlankHeadingX, 0, m_layout.ColumnX.first() - m_layout.BlankHeadingX, 20)
            .setFrame(LineStyle::Solid);
    const QStringList names = {QStringLiteral("件　数"), QStringLiteral("実日数"), QStringLiteral("点　数"),
                               QStringLiteral("薬剤負担金"), QStringLiteral("一部負担金")};
    // Headings stop at the shorter list, so a layout with three columns heads only 件数, 実日数 and 点数.
    for (int i = 0; i < m_layout.ColumnX.size() && i < names.size(); ++i)
        headings.addItem(QString(), m_layout.ColumnX[i], 0, m_layout.ColumnWidth, 20, names[i])
            .setFont(kBody)
            .setAlignment(ReportItem::HAlign::Center)
            .setFrame(LineStyle::Solid);

    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), 1, m_layout.RowsPerPage,
                                         ReportPanel::Align::Top, m_layout.RowsPerPage * kRow);

    // One sub-panel per line kind, filled from the line of its row.
    struct Filled {
        ReportItem *item;
        TMonthTextItem source;
    };
    struct Panel {
        ReportPanel *panel;
        std::vector<Filled> texts;
        std::vector<ReportItem *> values;
        std::vector<ReportItem *> all;  // every item, for the closing rule
    };
    // Held by a shared pointer so the onCell lambda keeps the map alive after Design returns.
    auto panels = std::make_shared<std::map<int, Panel>>();
    // An empty ValueFont keeps the line font. A named face keeps the 8-point size.
    const ReportFont valueFont = m_layout.ValueFont.isEmpty() ? kLineFont : ReportFont(m_layout.ValueFont, kLineFontSize);
    for (const TMonthSubPanel &sub : m_layout.Panels) {
        Panel p;
        // Kind 1 gives SubPanelA, kind 2 gives SubPanelB, and so on.
        p.panel = &grid.addSubPanel(QStringLiteral("SubPanel%1").arg(QChar(u'A' + sub.Kind - 1)), kWidth, kRow);
        const LineStyle top = sub.SolidTop ? LineStyle::Solid : LineStyle::Thin;
        ReportItem *last = nullptr;
        // When the first text starts right of 0, an empty item fills the gap so the row's left
        // rule sits at the edge.
        if (!sub.Items.isEmpty() && sub.Items.first().x > 0)
            p.panel->addItem(QString(), 0, 0, sub.Items.first().x, kRow).setLine(ReportItem::Left, LineStyle::Thin);
        qreal right = 0;
        for (const TMonthTextItem &t : sub.Items) {
            ReportItem &item = p.panel->addItem(QString(), t.x, 0, t.width, kRow, t.text);
            item.setFont(kLineFont).setLine(ReportItem::Top, top);
            // City numbers and codes are kept clear of the thin rules by the rule's clearance on
            // each side.
            if (t.source == TMonthTextItem::Source::CityNo || t.source == TMonthTextItem::Source::Code)
                item.setMargins(RuleClearance(LineStyle::Thin), 0);
            p.texts.push_back({&item, t});
            last = &item;
            // right ends at the last text item's end; a kind without values is filled from there.
            right = t.x + t.width;
        }
        if (sub.Values) {
            // One value item per column; onCell fills them in heading order.
            for (int i = 0; i < m_layout.ColumnX.size(); ++i) {
                ReportItem &v = p.panel->addItem(QString(), m_layout.ColumnX[i], 0, m_layout.ColumnWidth, kRow);
                // Right-aligned under the heading, clear of the column's rules.
                v.setFont(valueFont).setMask(m_layout.Mask).setAlignment(ReportItem::HAlign::Right);
                v.setMargins(RuleClearance(LineStyle::Thin), RuleClearance(LineStyle::Thin));
                v.setLine(ReportItem::Top, top);
                p.values.push_back(&v);
                last = &v;
            }
        } else if (right < kWidth) {
            last = &p.panel->addItem(QString(), right, 0, kWidth - right, kRow);
            last->setLine(ReportItem::Top, top);
        }
        // Only the rightmost item gets the right rule, which closes the row's box.
        if (last)
            last->setLine(ReportItem::Right, LineStyle::Thin);
        // Collected after every item exists, gap item included, so the bottom rule set in onCell
        // covers the whole row.
        for (const auto &item : p.panel->items())
            p.all.push_back(item.get());
        if (sub.Shaded)
            p.panel->setBackground(QColor(0xe0, 0xe0, 0xe0));
        (*panels)[sub.Kind] = p;
    }
    // The rule row: a single solid top rule across the width, printed where the paging put
    // MonthRuleRow.
    ReportPanel &clear = grid.addSubPanel(QStringLiteral("SubClearPanel"), kWidth, kRow);
    clear.addItem(QString(), 0, 0, kWidth, kRow).setLine(ReportItem::Top, LineStyle::Solid);

    grid.onCell = [this, panels, &clear](ReportGrid &g, int, int row, const QRectF &, ReportGrid::CellStatus &status) {
        // Cleared first so a skipped cell never prints the previous row's panel.
        g.setSubPanel(nullptr);
        // Rows past the page's entries, as on a short last page, print nothing.
        if (m_page >= m_pages.size() || row >= m_pages[m_page].size()) {
            status = ReportGrid::CellStatus::Skip;
            return;
        }
        const int entry = m_pages[m_page][row];
        if (entry == MonthRuleRow) {
            g.setSubPanel(&clear);
            return;
        }
        const TMonthLine &line = m_lines.at(entry);
        const auto it = panels->find(line.Kind);
        // A line kind the layout has no panel for prints nothing.
        if (it == panels->end()) {
            status = ReportGrid::CellStatus::Skip;
            return;
        }
        Panel &p = it->second;
        // A kind's panel is shared by all its rows, so every text is rewritten for each cell.
        for (Filled &f : p.texts) {
            switch (f.source.source) {
            case TMonthTextItem::Source::Literal: f.item->setText(f.source.text); break;
            case TMonthTextItem::Source::Title: f.item->setText(line.Title); break;
            case TMonthTextItem::Source::BracketTitle:
                f.item->setText(QStringLiteral("【") + line.Title + QStringLiteral("】"));
                break;
            case TMonthTextItem::Source::CityNo: f.item->setText(QString::number(line.CityNo)); break;
            case TMonthTextItem::Source::TopLabel: f.item->setText(line.TopLabel); break;
            case TMonthTextItem::Source::MidLabel: f.item->setText(line.MidLabel); break;
            case TMonthTextItem::Source::Code: f.item->setText(line.Code); break;
            }
        }
        // With ClosingRule set, the designed rules stay. Otherwise each line's BottomLine turns
        // the thin rule under the row on or off, and it is reset every time because the panel is
        // reused.
        if (!m_layout.ClosingRule)
            for (ReportItem *item : p.all)
                item->setLine(ReportItem::Bottom, line.BottomLine ? LineStyle::Thin : LineStyle::None);
        // The same order as the headings. A kind with three value columns shows only the first
        // three sums.
        const qint64 sums[5] = {line.Kensu, line.JituNiti, line.Tensu, line.YakuzaiFutan, line.ItibuFutan};
        for (size_t i = 0; i < p.values.size() && i < 5; ++i)
            p.values[i]->setText(QString::number(sums[i]));
        g.setSubPanel(p.panel);
    };
}

bool TrptMonthLines::PreviewMonth(int yearMonth)
{
    // False when the builder gave no lines.
    if (!BuildMonth(yearMonth))
        return false;
    ShowPreview();
    return true;
}

bool TrptMonthLines::BuildMonth(int yearMonth)
{
    // Set before Build, since OpenData and the header read m_month.
    m_month = yearMonth;
    return Build();
}

bool TrptMonthLines::OpenData()
{
    m_clinic = CurrentClinicName(TDM1::DBIryo(), m_layout.NoClinicName);
    QString error;
    QStringList warnings;
    // A failed builder throws with the builder's text; PreviewMonth lets it reach its caller.
    if (!m_builder(TDM1::DBIryo(), m_month, &m_lines, &warnings, &error))
        throw std::runtime_error(error.toStdString());
    // Each warning goes to WarnAfterBuild.
    for (const QString &w : warnings)
        WarnAfterBuild(w);
    m_pages = PaginateMonthLines(m_lines, m_layout);
    // For example, 120 lines on 56 rows give a maximum of 121 and a step of 56.
    ProgressMaximum = int(m_lines.size()) + 1;
    ProgressStep = m_layout.RowsPerPage;
    // An empty month returns false.
    return !m_lines.isEmpty();
}

void TrptMonthLines::StartPass()
{
    // Each pass starts again at the first page list.
    m_page = 0;
}

bool TrptMonthLines::HasMorePages()
{
    return m_page < m_pages.size();
}

void TrptMonthLines::PageDone()
{
    ++m_page;
}
