/*
 * Designs the bill and receipt form into a report layout and fills its cells while the grid
 * renders them. The constructor sets the page, builds one sub-panel of items repeated in every
 * grid cell, and keeps the items whose text changes in Items. The grid's onCell callback calls
 * fill for each cell, which writes the texts of TMonthSeikyu::Cell for the patient at m_next.
 * Rows, DateLine, Clinic, DatePrint and OnReceipt are read during rendering, so they must be set
 * before it; Rewind starts the patients over for another pass.
 */
#include "prints/MonthSeikyuSheet.h"

namespace {

const QString kMincho = QStringLiteral("ＭＳ 明朝");

} // namespace

// Pointers to the sub-panel items that fill rewrites before each cell prints; the fixed captions
// are not kept.
struct TMonthSeikyuSheet::Items {
    ReportItem *TopTitle, *Name, *Date, *IryoKikan, *Month;
    ReportItem *Title3, *Title6;
    ReportItem *IryoHi, *YakuzaiFutan, *ItibuFutan, *Sum, *KojoTitle, *Kojo, *KojoTani, *Seikyu;
};

TMonthSeikyuSheet::TMonthSeikyuSheet(ReportLayout &rep, TMonthSeikyuPaper paper)
    : m_paper(paper), m_items(std::make_shared<Items>())
{
    const bool a4 = paper == TMonthSeikyuPaper::A4;
    rep.title = QStringLiteral("診療月請求領収書発行");
    rep.page.paper = a4 ? PageSetup::Paper::A4 : PageSetup::Paper::B5;
    rep.page.orientation = a4 ? QPageLayout::Landscape : QPageLayout::Portrait;
    rep.page.setMargins(1, 1, 1, 1);

    ReportGrid &grid = rep.addGrid(QStringLiteral("GridRyosyu"), a4 ? 2 : 1, 2);
    // Down then across puts a column's bill cell directly before its receipt cell, which lets fill
    // give both the same patient.
    grid.setOrder(ReportGrid::Order::DownThenAcross);
    ReportPanel &sub = a4 ? grid.addSubPanel(QStringLiteral("SubRyosyu1"), 559, 395)
                          : grid.addSubPanel(QStringLiteral("SubRyosyu1"), 684, 483);
    grid.setSubPanel(&sub);

    // B5 moves everything right, the month line and the amounts down.
    const qreal dx = a4 ? 0 : 56;
    const qreal dyBlock = a4 ? 0 : 64;
    const ReportFont body(kMincho, 13);
    auto item = [&](const QString &name, qreal l, qreal t, qreal w, qreal h, const QString &text = QString()) -> ReportItem & {
        ReportItem &i = sub.addItem(name, l + dx, t, w, h, text);
        i.setFont(body);
        return i;
    };
    Items &it = *m_items;
    it.TopTitle = &item(QStringLiteral("ItemTopTitle"), 32, 40, 504, 25);
    it.TopTitle->setFont(ReportFont(kMincho, 19)).setAlignment(ReportItem::HAlign::Center);
    it.Name = &item(QStringLiteral("ItemName"), 64, 96, 193, 22);
    it.Name->setFont(ReportFont(kMincho, 16, false, false, true));
    item(QStringLiteral("LRItem3"), 256, 96, 25, 22, QStringLiteral("様")).setFont(ReportFont(kMincho, 16, false, false, true));
    it.Date = &item(QStringLiteral("LRItem14"), 333, 72, 199, 17);
    if (!a4)
        it.Date->setAlignment(ReportItem::HAlign::Right);
    // On B5 the clinic block is 20 lower, 233 wide instead of 256 and 72 tall instead of 57.
    it.IryoKikan = &item(QStringLiteral("ItemIryoKikan"), 299, 111 + (a4 ? 0 : 20), a4 ? 256 : 233, a4 ? 57 : 72);
    it.IryoKikan->setWordWrap(true).setAlignment(ReportItem::HAlign::Left, ReportItem::VAlign::Top);
    // The month line stands 1 mm over the amounts block.
    it.Month = &item(QStringLiteral("ItemMonth"), 80, MonthTop + dyBlock, 33, 17);
    item(QStringLiteral("LRItem5"), 112, MonthTop + dyBlock, 33, 17, QStringLiteral("月分"));

    // The amounts block: labels on the left, amounts on the right.
    auto label = [&](const QString &name, qreal top, qreal h, const QString &text = QString()) -> ReportItem & {
        // Labels span 80 to 220 and amounts 219 to 385, so the block runs from BlockLeft to
        // BlockRight (plus dx on B5).
        ReportItem &i = item(name, 80, top + dyBlock, 140, h, text);
        i.setLines(LineStyle::Solid, LineStyle::Solid, LineStyle::HalfTone, LineStyle::None).setMargins(6, 6);
        return i;
    };
    auto amount = [&](const QString &name, qreal top, qreal h) -> ReportItem & {
        ReportItem &i = item(name, 219, top + dyBlock, 166, h);
        // The right margin of 30 keeps the amount text off the unit "円", which yen places at 355 =
        // 385 - 30.
        i.setLines(LineStyle::Solid, LineStyle::None, LineStyle::Solid, LineStyle::None).setMargins(6, 30);
        // At the bottom of its row, its ink (a comma's tail) 1 mm over the
        // rule under it.
        i.setAlignment(ReportItem::HAlign::Right, ReportItem::VAlign::Bottom).setVMargins(0, RuleClearance(LineStyle::Solid));
        return i;
    };
    auto yen = [&](const QString &name, qreal top) -> ReportItem & {
        return item(name, 355, top + dyBlock, 17, 17, QStringLiteral("円"));
    };
    // The head row is as tall as its caption needs to keep 1 mm of ink
    // from the rules above and below it.
    label(QStringLiteral("LRItem6"), HeadTop, 192 - HeadTop);
    amount(QStringLiteral("LRItem7"), HeadTop, 192 - HeadTop)
        .setText(QStringLiteral("金　　　　　額"))
        .setAlignment(ReportItem::HAlign::Center)
        .setMargins(0, 0)
        .setVMargins(0, 0);
    label(QStringLiteral("ItemTitle1"), 192, 25, QStringLiteral("医療費")).setLine(ReportItem::Bottom, LineStyle::Solid);
    it.IryoHi = &amount(QStringLiteral("ItemIryoHi"), 192, 25);
    it.IryoHi->setLine(ReportItem::Bottom, LineStyle::Solid);
    label(QStringLiteral("ItemTitle2"), 232, 24, QStringLiteral("薬剤負担金"));
    it.YakuzaiFutan = &amount(QStringLiteral("ItemYakuzaiFutan"), 232, 24);
    it.Title3 = &label(QStringLiteral("ItemTitle3"), 256, 24, QStringLiteral("一部負担金"));
    it.ItibuFutan = &amount(QStringLiteral("ItemItibuFutan"), 256, 24);
    label(QStringLiteral("ItemTitle4"), 280, 24, QStringLiteral("計")).setAlignment(ReportItem::HAlign::Center);
    it.Sum = &amount(QStringLiteral("ItemSum"), 280, 24);
    it.KojoTitle = &label(QStringLiteral("ItemKojoTitle"), 304, 24);
    it.Kojo = &amount(QStringLiteral("ItemKojo"), 304, 24);
    // Drawn at 309, 5 below its row like the other units (197 for 192, 237 for 232); its text
    // comes from the cell, so it may be empty.
    it.KojoTani = &yen(QStringLiteral("ItemKojoTani"), 309);
    // The amount claimed, framed by double rules: the row is as tall as its
    // label needs to stand 1 mm clear of them at its own size.
    const qreal doubleClear = RuleClearance(LineStyle::Double);
    // The claimed-amount row runs from 328 to 362 (SeikyuTop plus SeikyuHeight).
    it.Title6 = &label(QStringLiteral("ItemTitle6"), SeikyuTop, SeikyuHeight);
    it.Title6->setFont(ReportFont(kMincho, 19)).setLines(LineStyle::Double, LineStyle::Double, LineStyle::HalfTone, LineStyle::Double);
    it.Title6->setMargins(doubleClear, RuleClearance(LineStyle::HalfTone)).setVMargins(doubleClear, doubleClear).setFitToBox(true);
    it.Seikyu = &amount(QStringLiteral("ItemSeikyu"), SeikyuTop, SeikyuHeight);
    it.Seikyu->setFont(ReportFont(kMincho, 16, false, true)).setLines(LineStyle::Double, LineStyle::None, LineStyle::Double, LineStyle::Double);
    it.Seikyu->setVMargins(doubleClear, doubleClear);
    yen(QStringLiteral("LRItem16"), 197);
    yen(QStringLiteral("LRItem18"), 237);
    yen(QStringLiteral("LRItem20"), 261);
    yen(QStringLiteral("LRItem21"), 285);
    // The unit of the amount claimed stands on the same line as the amount.
    ReportItem &seikyuYen = yen(QStringLiteral("LRItem23"), SeikyuTop);
    // The unit keeps its top-left and width but takes the full row height, so bottom alignment
    // with the same margins puts it on the amount's line.
    seikyuYen.setRect(QRectF(seikyuYen.rect().topLeft(), QSizeF(seikyuYen.rect().width(), SeikyuHeight)));
    seikyuYen.setAlignment(ReportItem::HAlign::Left, ReportItem::VAlign::Bottom).setVMargins(doubleClear, doubleClear);

    // Only the grid row matters: row 0 fills a bill, row 1 a receipt; the column and rect are not
    // used.
    grid.onCell = [this](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) { fill(row); };

    // A4: a blue dashed cut line down the middle of the sheet, before its cells.
    if (a4) {
        grid.beforePrint = [](const PrintEvent &e) {
            const qreal middle = e.rect.left() + e.rect.width() / 2;
            // The line is cut into 5-unit segments and every other one is drawn. For a height of
            // 390, dashes is 78, and i = 0, 2, …, 78 gives 40 segments; qMin clips the last at the
            // bottom.
            const int dashes = int(e.rect.height()) / 5;
            for (int i = 0; i <= dashes; i += 2) {
                const qreal y = e.rect.top() + 5 * i;
                e.page.addLine(QLineF(middle, y, middle, qMin(y + 5, e.rect.bottom())), LineStyle::Solid, Qt::blue);
            }
        };
    }
}

int TMonthSeikyuSheet::SheetCount() const
{
    const int per = TMonthSeikyu::PerSheet(m_paper);
    // Rounds up: 5 rows at 2 per sheet give (5 + 1) / 2 = 3 sheets.
    return int((Rows.size() + per - 1) / per);
}

void TMonthSeikyuSheet::fill(int row)
{
    const bool receipt = row == 1;
    // Past the last row r is nullptr and Cell gives blank texts. m_next stays put, so every later
    // cell is blank too.
    const TMonthSeikyuRow *r = m_next < Rows.size() ? &Rows.at(m_next) : nullptr;
    const TMonthSeikyuCell c = TMonthSeikyu::Cell(r, receipt, m_paper);
    Items &it = *m_items;
    it.TopTitle->setText(c.TopTitle);
    it.Title6->setText(c.SeikyuTitle);
    it.Title3->setText(c.Title3);
    // The text is set even when DatePrint is false; the item is only disabled.
    it.Date->setText(DateLine).setEnabled(DatePrint);
    it.IryoKikan->setText(Clinic);
    it.Month->setText(c.Month);
    it.Name->setText(c.Name);
    it.IryoHi->setText(c.IryoHi);
    it.YakuzaiFutan->setText(c.YakuzaiFutan);
    it.ItibuFutan->setText(c.ItibuFutan);
    it.Sum->setText(c.Sum);
    it.KojoTitle->setText(c.KojoTitle);
    it.Kojo->setText(c.Kojo);
    it.KojoTani->setText(c.KojoTani);
    it.Seikyu->setText(c.Seikyu);
    // The cursor moves on only after the receipt cell, so the bill before it showed the same
    // patient. OnReceipt runs once per real patient, after every item of that receipt cell has its
    // text.
    if (receipt && r) {
        if (OnReceipt)
            OnReceipt(*r);
        ++m_next;
    }
}
