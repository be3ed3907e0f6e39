/*
 * Lays out the insurer report page and fills it from m_sheet at print time. Design runs once from
 * the constructor: a page header, a two-tier column head, a social and a national block of
 * BlockRows rows each (a vertical caption beside a one-column grid whose last row is the
 * subtotal), a three-row totals grid, a four-row claims grid and a panel of welfare and
 * previous-month amounts. The grids' onCell callbacks and the panel's beforePrint read m_sheet,
 * m_style and m_month, so the sheet must be read before anything is painted.
 * TrptSinryoHokenSya::ReadMonth builds m_data, derives m_sheet from it, then warns about kinds
 * that have no row of their own.
 */
#include "prints/ui/HokenSyaReport.h"

#include "core/report/DisplayMask.h"

#include <stdexcept>

namespace {

constexpr qreal kWidth = 720;
const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 10);
// Texts of the ruled rows and of the narrow caption column: sizes that
// keep 1 mm clear of the rules above and below, left and right.
const ReportFont kRowFont(QStringLiteral("ＭＳ ゴシック"), 8);
const ReportFont kCaptionFont(QStringLiteral("ＭＳ ゴシック"), 8);
// Each column starts where the one before it ends, and the last ends at kWidth: 260+80=340,
// 340+80=420, 420+100=520, 520+100=620, 620+100=720.
const qreal kColX[5] = {260, 340, 420, 520, 620};
const qreal kColW[5] = {80, 80, 100, 100, 100};

// One set of items stands for every row of a grid; the callbacks rewrite their texts for each row,
// so a row shows only what is written for it.
struct RowItems {
    ReportItem *label;
    ReportItem *values[5];
    // Called before every row, so a row with no record does not keep the texts of the row painted
    // before it.
    void clear()
    {
        label->setText(QString());
        for (ReportItem *v : values)
            v->setText(QString());
    }
    void show(const QString &title, const THokenRecord &r)
    {
        label->setText(title);
        // The order matches kColX: count, real days, points, drug share, partial share.
        const qint64 sums[5] = {r.Kensu, r.JituNiti, r.Tensu, r.YakuzaiFutan, r.ItibuFutan};
        for (int i = 0; i < 5; ++i)
            values[i]->setText(QString::number(sums[i]));
    }
};

// The label and the five sums of a row, placed on the page's columns from
// the grid's left edge x0.
RowItems addRowItems(ReportPanel &grid, qreal x0, const QString &prefix, qreal rowHeight)
{
    RowItems r;
    // The label fills the space from the grid's left edge to the first sum column: 260-17=243 wide
    // in the blocks, 260 in the totals grid, so on the page it always ends at 260.
    r.label = &grid.addItem(QStringLiteral("FHoken") + prefix, 0, 0, kColX[0] - x0, rowHeight);
    r.label->setFont(kRowFont).setMargins(RuleClearance(LineStyle::Thin), RuleClearance(LineStyle::Thin))
        .setFrame(LineStyle::Thin);
    const QStringList names = {QStringLiteral("FKensu"), QStringLiteral("FJituniti"), QStringLiteral("FTensu"),
                               QStringLiteral("FYakuzai"), QStringLiteral("FItibu")};
    for (int i = 0; i < 5; ++i) {
        r.values[i] = &grid.addItem(names[i] + prefix, kColX[i] - x0, 0, kColW[i], rowHeight);
        r.values[i]->setFont(kRowFont).setMask(QStringLiteral("#,###")).setAlignment(ReportItem::HAlign::Right)
            .setMargins(RuleClearance(LineStyle::Thin), RuleClearance(LineStyle::Thin)).setFrame(LineStyle::Thin);
    }
    return r;
}

QString yen(qint64 v)
{
    return FormatMask(QStringLiteral("#,##0"), double(v)) + QStringLiteral(" 円");
}

} // namespace

// m_style is initialised before the body runs, so Design can read it; DateLabel and NoClinicName
// are also set before Design is called.
TrptHokenSyaSheet::TrptHokenSyaSheet(const THokenSyaStyle &style, QObject *owner)
    : TrptMonthPage(owner), m_style(style)
{
    DateLabel = style.DateLabel;
    NoClinicName = style.NoClinicName;
    Design();
}

// Uses the default style's texts and sizes.
TrptSinryoHokenSya::TrptSinryoHokenSya(QObject *owner) : TrptHokenSyaSheet(THokenSyaStyle(), owner) {}

void TrptHokenSyaSheet::Design()
{
    const qreal rowHeight = m_style.RowHeight;
    const int rows = m_style.BlockRows;
    LightRep1.title = QStringLiteral("保険者別報告書の印刷");
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Portrait;
    LightRep1.page.setMargins(36, 36, 36, 36);
    Cancellable = false;

    AddPageHeader(QStringLiteral("保険者別報告書"), kWidth, 36);

    // The head: its upper row under the double rule as tall as its caption
    // needs to keep clear of the rule's inner line and of the rule under it.
    constexpr qreal headTop = 19, headHeight = 36;
    ReportPanel &heads = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, headHeight);
    // Only the burden caption is lower than 20 (headTop 19), so it alone takes the 8 pt font; the
    // 36-high captions take kBody. Every caption made here gets a double rule on top.
    auto head1 = [&heads](qreal x, qreal y, qreal w, qreal h, const QString &t) {
        heads.addItem(QString(), x, y, w, h, t).setFont(h < 20 ? kRowFont : kBody).setAlignment(ReportItem::HAlign::Center)
            .setFrame(LineStyle::Thin).setLine(ReportItem::Top, LineStyle::Double)
            .setVMargins(RuleClearance(LineStyle::Double) - RuleClearance(LineStyle::Thin), 0);
    };
    head1(0, 0, 260, headHeight, QStringLiteral("保険種別"));
    head1(260, 0, 80, headHeight, QStringLiteral("件数"));
    head1(340, 0, 80, headHeight, QStringLiteral("実日数"));
    head1(420, 0, 100, headHeight, QStringLiteral("点　数"));
    // Spans both burden columns (520 to 720); the drug and partial captions sit under it in the
    // remaining 36-19=17.
    head1(520, 0, 200, headTop, QStringLiteral("負　担　金"));
    heads.addItem(QString(), 520, headTop, 100, headHeight - headTop, QStringLiteral("薬　剤")).setFont(kRowFont)
        .setAlignment(ReportItem::HAlign::Center).setFrame(LineStyle::Thin);
    heads.addItem(QString(), 620, headTop, 100, headHeight - headTop, QStringLiteral("一　部")).setFont(kRowFont)
        .setAlignment(ReportItem::HAlign::Center).setFrame(LineStyle::Thin);

    // The social and the national block: kinds in order, the subtotal on
    // the last row.
    auto block = [this, rowHeight, rows](const QString &panelName, const QString &caption, const QString &suffix,
                                    bool social) {
        ReportPanel &p = LightRep1.addPanel(panelName + QStringLiteral("Block"), ReportPanel::Align::Top,
                                            rows * rowHeight);
        // The caption written downwards keeps clear of its frame's top and
        // bottom rules.
        p.addItem(QString(), 0, 0, 17, rows * rowHeight, caption).setFont(kCaptionFont)
            .setSpacing(ReportItem::Spacing::Vertical).setFrame(LineStyle::Thin)
            .setVMargins(RuleClearance(LineStyle::Thin), RuleClearance(LineStyle::Thin));
        // The grid begins right of the 17-wide caption and runs 720-17=703 to the page's right
        // edge.
        ReportGrid &g = p.addGrid(panelName, 1, rows, QRectF(17, 0, kWidth - 17, rows * rowHeight));
        RowItems items = addRowItems(g, 17, suffix, rowHeight);
        // mutable because the lambda holds its own copy of items and clear and show are non-const.
        g.onCell = [this, items, social, rows](ReportGrid &, int, int row, const QRectF &,
                                               ReportGrid::CellStatus &) mutable {
            items.clear();
            const QList<THokenRecord> &list = social ? m_sheet.Syaho : m_sheet.Kokuho;
            // The last row is always the subtotal, Totals[0] for social and Totals[1] for
            // national; rows before it show the list entry with the same index, and rows past the
            // list's end stay blank. Entries at index rows-1 or beyond therefore never get a row
            // of their own.
            if (row == rows - 1)
                items.show(QStringLiteral("小　　計"), m_sheet.Totals[social ? 0 : 1]);
            else if (row < list.size())
                items.show(list[row].Title, list[row]);
        };
        // A 5-high strip ruled with double lines closes each block.
        LightRep1.addPanel(panelName + QStringLiteral("Rule"), ReportPanel::Align::Top, 5)
            .addItem(QString(), 0, 0, kWidth, 5).setLines(LineStyle::Double, LineStyle::None, LineStyle::None,
                                                            LineStyle::Double);
    };
    // The suffixes keep item names distinct between the blocks, e.g. FKensu1 and FKensu2.
    block(QStringLiteral("SyahoPanel"), QStringLiteral("社会保険"), QStringLiteral("1"), true);
    block(QStringLiteral("KokuhoPanel"), QStringLiteral("国民保険"), QStringLiteral("2"), false);

    ReportGrid &goukei = LightRep1.addGrid(QStringLiteral("GoukeiPanel"), 1, 3, ReportPanel::Align::Top, 3 * rowHeight);
    RowItems sums = addRowItems(goukei, 0, QStringLiteral("Sum"), rowHeight);
    // Row r of the totals takes Totals[r+2] and TotalTitles.value(r), an empty title when the list
    // is shorter; Totals thus holds the two subtotals first and the three totals after them.
    goukei.onCell = [this, sums](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) mutable {
        sums.clear();
        if (row >= 0 && row < 3)
            sums.show(m_style.TotalTitles.value(row), m_sheet.Totals[row + 2]);
    };
    LightRep1.addPanel(QStringLiteral("BandPanel"), ReportPanel::Align::Top, 17)
        .addItem(QString(), 0, 6, kWidth, 5).setLines(LineStyle::Double, LineStyle::None, LineStyle::None,
                                                        LineStyle::Double);

    // Rows: 0 headings, 1 social, 2 national, 3 their sum.
    ReportGrid &seikyu = LightRep1.addGrid(QStringLiteral("SeikyuPanel"), 1, 4, ReportPanel::Align::Top, 4 * rowHeight);
    // These columns also tile the full width: 0+140, 140+80, 220+120, 340+80, 420+150,
    // 570+150=720.
    const qreal sx[6] = {0, 140, 220, 340, 420, 570};
    const qreal sw[6] = {140, 80, 120, 80, 150, 150};
    const QStringList sNames = {QStringLiteral("FHokenEtc"), QStringLiteral("FSeikyuDate"),
                                QStringLiteral("FSeikyugaku"), QStringLiteral("FNyukinDate"),
                                QStringLiteral("FNyukingaku"), QStringLiteral("FSageku")};
    std::array<ReportItem *, 6> cells{};
    for (int i = 0; i < 6; ++i) {
        cells[size_t(i)] = &seikyu.addItem(sNames[i], sx[i], 0, sw[i], rowHeight);
        cells[size_t(i)]->setFont(kRowFont).setFrame(LineStyle::Thin).setMargins(RuleClearance(LineStyle::Thin),
                                                                               RuleClearance(LineStyle::Thin));
    }
    // Only the claim amount column is right-aligned.
    cells[2]->setAlignment(ReportItem::HAlign::Right);
    seikyu.onCell = [this, cells](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) {
        // Every row starts blank with the claim mask; the heading row then drops the mask so its
        // texts print as written.
        for (ReportItem *c : cells)
            c->setText(QString()).setMask(m_style.ClaimMask);
        switch (row) {
        case 0: {
            const QStringList h = {QStringLiteral("保険種別"), QStringLiteral("月・日"), m_style.ClaimHeading,
                                   QStringLiteral("月・日"), QStringLiteral("入金額"), QStringLiteral("差　額")};
            for (int i = 0; i < 6; ++i)
                cells[size_t(i)]->setMask(QString()).setText(h[i]);
            break;
        }
        // The data rows fill only the kind and the claim amount; the date, deposit and difference
        // cells stay empty.
        case 1:
            cells[0]->setText(QStringLiteral("社　保"));
            cells[2]->setText(QString::number(m_sheet.SyahoClaim));
            break;
        case 2:
            cells[0]->setText(QStringLiteral("国　保"));
            cells[2]->setText(QString::number(m_sheet.KokuhoClaim));
            break;
        case 3:
            cells[0]->setText(QStringLiteral("合　計"));
            // The total row adds the two claims, e.g. 120000 and 80000 give 200000.
            cells[2]->setText(QString::number(m_sheet.SyahoClaim + m_sheet.KokuhoClaim));
            break;
        default: break;
        }
    };

    // The previous month's claims: its month stands below the label.
    ReportPanel &sub = LightRep1.addPanel(QStringLiteral("SubPanel"), ReportPanel::Align::Top, 128);
    // Every text of the panel is one 17-high line in the body font.
    auto text = [&sub](qreal x, qreal y, qreal w, const QString &t) -> ReportItem & {
        return sub.addItem(QString(), x, y, w, 17, t).setFont(kBody);
    };
    text(0, 8, 100, QStringLiteral("福祉医療費："));
    ReportItem &welfare = text(100, 8, 140, QString());
    text(0, 30, 100, QStringLiteral("前月請求額"));
    // The month text has a 240-wide line of its own under its label.
    ReportItem &priorMonth = text(0, 48, 240, QString());
    text(0, 66, 100, QStringLiteral("社　保："));
    ReportItem &priorSyaho = text(100, 66, 140, QString());
    text(0, 84, 100, QStringLiteral("国　保："));
    ReportItem &priorKokuho = text(100, 84, 140, QString());
    // A 1-high item whose top rule underlines the two amounts above the total.
    sub.addItem(QString(), 0, 102, 240, 1).setLine(ReportItem::Top, LineStyle::Thin);
    text(0, 106, 100, QStringLiteral("合計"));
    ReportItem &priorTotal = text(100, 106, 140, QString());
    for (ReportItem *v : {&welfare, &priorSyaho, &priorKokuho, &priorTotal})
        v->setAlignment(ReportItem::HAlign::Right);
    // A framed box with fixed captions only; nothing fills its count and point fields.
    sub.addItem(QString(), 420, 8, 300, 96).setFrame(LineStyle::Thin);
    text(430, 12, 140, QStringLiteral("ショートステイ分"));
    text(430, 34, 140, QStringLiteral("グループホーム分"));
    text(430, 56, 200, QStringLiteral("（社・国保請求分のみ）"));
    text(640, 12, 20, QStringLiteral("件"));
    text(700, 12, 20, QStringLiteral("点"));
    // The amounts are written just before the panel prints, so they show the sheet as read for the
    // month; the total is the sum of the two previous-month claims.
    sub.beforePrint = [this, &welfare, &priorMonth, &priorSyaho, &priorKokuho, &priorTotal](const PrintEvent &) {
        welfare.setText(yen(m_sheet.Welfare));
        priorMonth.setText(HokenSya::PriorMonthText(m_month));
        priorSyaho.setText(yen(m_sheet.PriorSyaho));
        priorKokuho.setText(yen(m_sheet.PriorKokuho));
        priorTotal.setText(yen(m_sheet.PriorSyaho + m_sheet.PriorKokuho));
    };
}

// Both blocks are checked against the same row count; a warning is raised only when at least one
// kind is left out, listing one kind per line.
void TrptHokenSyaSheet::WarnLeftOutKinds()
{
    QStringList left = HokenSya::LeftOutKinds(m_sheet.Syaho, m_style.BlockRows);
    left += HokenSya::LeftOutKinds(m_sheet.Kokuho, m_style.BlockRows);
    if (!left.isEmpty())
        WarnAfterBuild(QStringLiteral("次の保険種別は行に入りきらないため、小計にのみ含まれています。\n")
                          + left.join(QStringLiteral("\n")));
}

void TrptSinryoHokenSya::ReadMonth(const QSqlDatabase &db, int yearMonth)
{
    QString error;
    // On failure the builder's message becomes the exception text and m_sheet keeps what it held.
    if (!HokenSya::Build(db, yearMonth, &m_data, &error))
        throw std::runtime_error(error.toStdString());
    m_sheet = HokenSya::Sheet(m_data);
    // Runs after m_sheet is replaced, since it checks the new sheet's lists.
    WarnLeftOutKinds();
}
