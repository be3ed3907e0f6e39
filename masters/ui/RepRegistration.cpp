/*
 * Prints a registration table as an A4 portrait list in which several column groups stand side by
 * side, one record in each group's cell. Design lays out a header, a row of column titles for each
 * group, a grid of groups by Rows cells with one sub-panel for each group, and a double-ruled
 * footer. OpenData loads the clinic name, today's date and the record lines. At print time the
 * grid's onCell callback hands out m_lines in order, one record per cell, and advances m_next.
 * StartPass rewinds m_next, and HasMorePages asks for another page while records remain.
 */
#include "masters/ui/RepRegistration.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/IryoKikan.h"
#include "masters/RegistrationTables.h"

#include <vector>

namespace {

const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 10);

// Left, and any value not listed, falls through to left alignment.
ReportItem::HAlign itemAlign(TRegAlign a)
{
    switch (a) {
    case TRegAlign::Center:
        return ReportItem::HAlign::Center;
    case TRegAlign::Right:
        return ReportItem::HAlign::Right;
    case TRegAlign::Left:
        break;
    }
    return ReportItem::HAlign::Left;
}

// The widths of one group's columns: the weights shared out over the width.
std::vector<qreal> columnWidths(const QList<TRegColumn> &columns, qreal width)
{
    // The weights are integers. Because width is multiplied first, the division is done in
    // floating point. For example, weights 2, 3 and 5 over a group width of 200 give 40, 60 and
    // 100. A total of 0 makes every width 0.
    int total = 0;
    for (const TRegColumn &c : columns)
        total += c.Width;
    std::vector<qreal> widths;
    for (const TRegColumn &c : columns)
        widths.push_back(total > 0 ? width * c.Width / total : 0);
    return widths;
}

} // namespace

TrptRegistration::TrptRegistration(const TRegTable &table, QObject *owner) : TListReport(owner), m_table(table)
{
    Design();
}

void TrptRegistration::Design()
{
    LightRep1.title = m_table.PreviewCaption;
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    LightRep1.page.setMargins(50, 50, 30, 50);
    const qreal width = LightRep1.page.contentRect().width();
    const int groups = m_table.PrintGroups;
    // The page width is split evenly among the groups, and every group uses the same column
    // widths.
    const qreal groupWidth = width / groups;
    const std::vector<qreal> widths = columnWidths(m_table.PrintColumns, groupWidth);
    const int columns = int(widths.size());

    ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 96);
    ReportItem &title = head.addItem(QStringLiteral("itemTitle"), width / 4, 0, width / 2, 34, m_table.PrintTitle);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 18, true)).setAlignment(ReportItem::HAlign::Center);
    title.setLine(ReportItem::Bottom, LineStyle::Double);
    ReportItem &clinic = head.addItem(QStringLiteral("itemIryoKikan"), 0, 50, width / 2, 20);
    clinic.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 12));
    ReportItem &date = head.addItem(QStringLiteral("itemDate"), width - 260, 50, 260, 18);
    date.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    ReportItem &page = head.addItem(QStringLiteral("itemPage"), width - 260, 70, 260, 18);
    page.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    // Filled in as each page prints: the clinic and date come from OpenData, and the page number
    // comes from the running report. "%.3d" prints page 7 as "007".
    head.beforePrint = [this, &clinic, &date, &page](const PrintEvent &e) {
        clinic.setText(m_clinic);
        date.setText(TRegistration::PrintDateText(m_today));
        page.setText(QString::asprintf("ﾍﾟｰｼﾞ ：%.3d", e.report.pageNumber()));
    };

    // The column titles, once for each group.
    ReportPanel &titles = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, 24);
    for (int g = 0; g < groups; ++g) {
        // Each group's titles start at that group's left edge, so they line up over its grid
        // column.
        qreal x = g * groupWidth;
        for (int c = 0; c < columns; ++c) {
            ReportItem &t = titles.addItem(QString(), x, 0, widths[c], 24, m_table.PrintColumns.at(c).Title);
            t.setFont(kBody).setAlignment(ReportItem::HAlign::Center).setFrame(LineStyle::Solid).setFitToBox(true);
            t.setMargins(RuleClearance(LineStyle::Solid), RuleClearance(LineStyle::Solid));
            x += widths[c];
        }
    }

    // The records, filled across: one cell of the grid is one record.
    const qreal rowHeight = 24;
    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), groups, Rows, ReportPanel::Align::Top,
                                         Rows * rowHeight);
    std::vector<std::vector<ReportItem *>> cells(groups);
    std::vector<ReportPanel *> panels;
    for (int g = 0; g < groups; ++g) {
        ReportPanel &sub = grid.addSubPanel(QStringLiteral("SubPanel%1").arg(g + 1), groupWidth, rowHeight);
        qreal x = 0;
        for (int c = 0; c < columns; ++c) {
            ReportItem &item = sub.addItem(QString(), x, 0, widths[c], rowHeight);
            item.setFont(kBody).setAlignment(itemAlign(m_table.PrintColumns.at(c).Align)).setFrame(LineStyle::Solid);
            // The texts keep 1 mm clear of the cell's rules, the double
            // rule at the right edge included.
            const bool edge = g == groups - 1 && c == columns - 1;
            item.setMargins(RuleClearance(LineStyle::Solid), RuleClearance(edge ? LineStyle::Double : LineStyle::Solid));
            if (edge)
                item.setLine(ReportItem::Right, LineStyle::Double);
            cells[g].push_back(&item);
            x += widths[c];
        }
        panels.push_back(&sub);
    }
    // Each call takes the next record, whichever cell the grid asks for. The column index picks
    // that group's sub-panel and items.
    grid.onCell = [this, cells, panels](ReportGrid &grid, int col, int, const QRectF &, ReportGrid::CellStatus &) {
        grid.setSubPanel(panels[col]);
        // Past the last record a cell prints its rules only.
        const QStringList line = m_next < m_lines.size() ? m_lines.at(m_next++) : QStringList();
        for (int c = 0; c < int(cells[col].size()); ++c)
            cells[col][c]->setText(line.value(c));
    };

    // Placed at the page bottom, so the closing double rule sits at the foot of every page.
    ReportPanel &foot = LightRep1.addPanel(QStringLiteral("LRLayoutPanel3"), ReportPanel::Align::Bottom, 8);
    foot.addItem(QString(), 0, 0, width, 4).setLine(ReportItem::Bottom, LineStyle::Double);
}

bool TrptRegistration::OpenData()
{
    m_today = DateToInt(Clock::today());
    m_clinic = CurrentClinicName(TDM1::DBIryo());
    QString error;
    // A failure whose error text is empty shows no message.
    if (!TRegistration::PrintLines(m_table, m_lines, &error) && !error.isEmpty())
        Messages::error(error);
    ProgressMaximum = int(m_lines.size());
    ProgressStep = PerPage();
    // With no records, OpenData returns false.
    return !m_lines.isEmpty();
}

void TrptRegistration::StartPass()
{
    // Each pass, such as a preview followed by printing, starts again from the first record.
    m_next = 0;
}

bool TrptRegistration::HasMorePages()
{
    return m_next < m_lines.size();
}

// Each subclass only binds the shared report to one registration table.
TrptHobetuMei::TrptHobetuMei(QObject *owner) : TrptRegistration(HobetuTable(), owner) {}
TrptIjiToroku::TrptIjiToroku(QObject *owner) : TrptRegistration(IjiTable(), owner) {}
TrptSinryoKubunMei::TrptSinryoKubunMei(QObject *owner) : TrptRegistration(SinryoKubunTable(), owner) {}
TrptSichosonMaster::TrptSichosonMaster(QObject *owner) : TrptRegistration(SichosonTable(), owner) {}
