#include "prints/ui/HokenSyuruiReport.h"


#include <stdexcept>

namespace {

constexpr qreal kWidth = 716;
constexpr qreal kRow = 17;
constexpr qreal kLabelWidth = 134;
constexpr qreal kCell = 97;
const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 10);
// The rows of 17: a size that keeps 1 mm above and below.
const ReportFont kRowFont(QStringLiteral("ＭＳ ゴシック"), 8);

// Where the texts of a row stand, the label's and the values' on one line.
// The totals' block: the first under the double rule at its row's bottom,
// clear of the rule's inner line, the last over the closing double rule at
// its top, and the three between them at even steps (the second and fourth
// a quarter of a line off their rows' middle).
struct RowPlace {
    ReportItem::VAlign v = ReportItem::VAlign::Center;
    qreal top = 0, bottom = 0;  // vertical margins
};
RowPlace rowPlace(int row)
{
    constexpr qreal kShift = 2 * 2.25;
    switch (row) {
    case 36: return {ReportItem::VAlign::Bottom, 0, 0};
    case 37: return {ReportItem::VAlign::Center, kShift, 0};
    case 39: return {ReportItem::VAlign::Center, 0, kShift};
    case 40: return {ReportItem::VAlign::Top, 0, 0};
    default: return {};
    }
}

} // namespace

TrptSinryoHokenSyurui::TrptSinryoHokenSyurui(QObject *owner) : TrptMonthPage(owner)
{
    ShowProgress = BuildProgress::Hidden;
    Design();
}

void TrptSinryoHokenSyurui::Design()
{
    LightRep1.title = QStringLiteral("総括表の印刷");
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    // Top, left, right, bottom: 40 units on the left.
    LightRep1.page.setMargins(36, 40, 36, 36);

    AddPageHeader(QStringLiteral("総　括　表"), kWidth, 28);

    ReportPanel &headings = LightRep1.addPanel(QStringLiteral("LRLayoutPanel4"), ReportPanel::Align::Top, 40);
    headings.addItem(QString(), 0, 0, kLabelWidth, 40).setLines(LineStyle::Double, LineStyle::Double, LineStyle::Double,
                                                                 LineStyle::None);
    const QStringList sides = {QStringLiteral("国　　　保"), QStringLiteral("社　　　保")};
    const QStringList columns = {QStringLiteral("基本点数"), QStringLiteral("点数"), QStringLiteral("回数")};
    for (int s = 0; s < 2; ++s) {
        const qreal x = kLabelWidth + s * 3 * kCell;
        // Centred between the double rule's inner line and the rule under it,
        // by ink: the characters stand high in the font, so a little lower.
        headings.addItem(QString(), x, 0, 3 * kCell, 20, sides[s])
            .setFont(kBody)
            .setAlignment(ReportItem::HAlign::Center)
            .setVMargins(RuleClearance(LineStyle::Double) - RuleClearance(LineStyle::Thin) + 0.5, 0)
            .setLines(LineStyle::Double, LineStyle::None, LineStyle::Double, LineStyle::Solid);
        for (int c = 0; c < 3; ++c)
            headings.addItem(QString(), x + c * kCell, 20, kCell, 20, columns[c])
                .setFont(kBody)
                .setAlignment(ReportItem::HAlign::Center)
                .setLine(ReportItem::Right, c == 2 ? LineStyle::Double : LineStyle::Thin);
    }

    ReportPanel &body = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top,
                                           HokenSyurui::Rows * kRow);
    ReportGrid &names = body.addGrid(QStringLiteral("GridSinryo"), 1, HokenSyurui::Rows,
                                     QRectF(0, 0, kLabelWidth, HokenSyurui::Rows * kRow));
    ReportItem &name = names.addItem(QStringLiteral("ItemSinryoName"), 18, 0, 98, kRow);
    name.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 8)).setSpacing(ReportItem::Spacing::Horizontal);
    ReportItem &space = names.addItem(QStringLiteral("ItemSpace"), 128, 0, 6, kRow);
    names.onCell = [&name, &space](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) {
        const RowPlace place = rowPlace(row);
        name.setText(HokenSyurui::RowLabel(row))
            .setAlignment(ReportItem::HAlign::Left, place.v)
            .setVMargins(place.top, place.bottom);
        const bool ruled = (row >= 0 && row <= 34) || (row >= 36 && row <= 40);
        space.setLine(ReportItem::Right, ruled ? LineStyle::Double : LineStyle::None);
    };

    ReportGrid &values = body.addGrid(QStringLiteral("GridSyokei"), 2, HokenSyurui::Rows,
                                      QRectF(kLabelWidth, 0, 6 * kCell, HokenSyurui::Rows * kRow));
    ReportItem *items[3];
    const QStringList itemNames = {QStringLiteral("ItemKihon"), QStringLiteral("ItemTensu"),
                                   QStringLiteral("ItemKaisu")};
    for (int c = 0; c < 3; ++c) {
        items[c] = &values.addItem(itemNames[c], c * kCell, 0, kCell, kRow);
        items[c]->setFont(kRowFont).setAlignment(ReportItem::HAlign::Right);
        items[c]->setMargins(RuleClearance(LineStyle::Double), RuleClearance(LineStyle::Double));
    }
    values.onCell = [this, items](ReportGrid &, int col, int row, const QRectF &, ReportGrid::CellStatus &) {
        // The rows under a double rule stand clear of its inner line: the
        // first of them centred between it and the next double rule under
        // it, the others as their labels (rowPlace).
        const qreal inner = RuleClearance(LineStyle::Double) - RuleClearance(LineStyle::Thin);
        const RowPlace place = rowPlace(row);
        const qreal above = row == 35 ? inner : place.top;
        for (ReportItem *it : items)
            it->setText(QString())
                .setLines(LineStyle::None, LineStyle::None, LineStyle::None, LineStyle::None)
                .setVMargins(above, place.bottom)
                .setAlignment(ReportItem::HAlign::Right, place.v);
        const THokenSyuruiCell cell = HokenSyurui::Cell(col == 0 ? m_kokuho : m_syaho, row);
        items[0]->setText(cell.Kihon);
        items[1]->setText(cell.Tensu);
        items[2]->setText(cell.Kaisu);
        if (row <= 34) {
            items[0]->setLine(ReportItem::Right, LineStyle::Thin);
            items[1]->setLine(ReportItem::Right, LineStyle::Thin);
            items[2]->setLine(ReportItem::Right, LineStyle::Double);
        } else if (row <= 40) {
            if (row == 35 || row == 36)
                for (ReportItem *it : items)
                    it->setLine(ReportItem::Top, LineStyle::Double);
            if (row >= 36)
                items[2]->setLine(ReportItem::Right, LineStyle::Double);
            if (row == 40)
                for (ReportItem *it : items)
                    it->setLine(ReportItem::Bottom, LineStyle::Double);
        }
    };

    LightRep1.addPanel(QStringLiteral("LRLayoutPanel3"), ReportPanel::Align::Top, 32);
}

void TrptSinryoHokenSyurui::ReadMonth(const QSqlDatabase &db, int yearMonth)
{
    QString error;
    if (!HokenSyurui::Build(db, yearMonth, &m_kokuho, &m_syaho, &error))
        throw std::runtime_error(error.toStdString());
}
