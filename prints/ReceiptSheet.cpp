/*
 * Builds the receipt form once and fills it for each sheet. The constructor lays out every band,
 * grid and remark row as ReportLayout items, then keeps a copy of each item's design text,
 * colours, rules and enabled state. BuildSheet records the sheet's options and remark rows, and
 * applyPaper resets every item from that copy, adjusted for the paper. fill then writes the
 * patient's header, numbers, diseases, days, totals and marks and computes the section rows, and
 * renderPage draws. During the draw the grids' onCell callbacks read m_rows and m_remarkRows, so
 * both must be set before rendering; m_remarkRows is valid only inside BuildSheet.
 */
#include "prints/ReceiptSheet.h"

#include "core/Cp932.h"
#include "core/Gengou.h"
#include "prints/ReceiptGeometry.h"
#include "prints/ReceiptText.h"

#include <algorithm>
#include <cmath>

namespace G = ReceiptGeometry;

namespace {

using HA = ReportItem::HAlign;
using VA = ReportItem::VAlign;

// These are the two font families of every text on the form.
const QString kMincho = QStringLiteral("ＭＳ 明朝");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

ReportFont mincho(int size, bool bold = false, bool italic = false) { return ReportFont(kMincho, size, bold, italic); }
ReportFont gothic(int size) { return ReportFont(kGothic, size); }

// A fixed label of the form: green in the design, with its rules, never
// cut (a label too large for its box prints smaller).
ReportItem &label(ReportPanel &p, const QString &name, const QRectF &r, const QString &text,
                  const ReportFont &font = gothic(G::FontLabel), HA h = HA::Center)
{
    // Labels get DesignColor for text and rules, and applyPaper relies on that colour to blank
    // them on pre-printed paper. setFitToBox shrinks a label that would overflow instead of
    // cutting it.
    ReportItem &it = p.addItem(name, r, text);
    it.setFont(font).setAlignment(h).setColor(TReceiptSheet::DesignColor()).setLineColor(TReceiptSheet::DesignColor());
    it.setFitToBox(true);
    return it;
}

// A box that carries data: black text, the form's rules in green.
ReportItem &data(ReportPanel &p, const QString &name, const QRectF &r, const ReportFont &font = mincho(G::FontData),
                 HA h = HA::Left)
{
    ReportItem &it = p.addItem(name, r);
    // Data text is black, so pre-printed paper keeps it; only its green rules are dropped there.
    it.setFont(font).setAlignment(h).setColor(Qt::black).setLineColor(TReceiptSheet::DesignColor());
    return it;
}

// A frame drawn only.
ReportItem &frame(ReportPanel &p, const QString &name, const QRectF &r, LineStyle style = LineStyle::Solid)
{
    // Built as an empty label, the frame takes the design colour, so its rules go black on plain
    // paper and vanish on pre-printed paper.
    ReportItem &it = label(p, name, r, QString());
    it.setFrame(style);
    return it;
}

// A caption written downwards in its ruled strip: its characters spread
// from 1 mm under the top rule to 1 mm over the bottom one, 1 mm clear of
// the sides. A strip open at the top (under its block's number) has no
// rule there and spreads from its top edge.
ReportItem &strip(ReportPanel &p, const QString &name, const QRectF &r, const QString &text, int size = G::FontSmall,
                  LineStyle topRule = LineStyle::Solid)
{
    // The frame carries the strip's rules. A strip under its block's number passes LineStyle::None
    // for the top.
    frame(p, name + QStringLiteral("Frame"), r).setLine(ReportItem::Top, topRule);
    const qreal side = RuleClearance(LineStyle::Solid);
    // The text is inset by the clearance of the solid side rules on the sides and at the bottom,
    // and at the top by that of topRule (none when there is no rule).
    const qreal above = topRule == LineStyle::None ? 0 : RuleClearance(topRule);
    ReportItem &it = label(p, name, r.adjusted(side, above, -side, -side), text, gothic(size));
    it.setSpacing(ReportItem::Spacing::Vertical);
    return it;
}

// The pointers to one section row's items are copied into the grid callbacks, which restyle them
// for each row.
struct RowItems {
    ReportItem *id, *name, *tanka, *kake, *count, *tani, *gokei;
};

} // namespace

TReceiptSheet::TReceiptSheet(const TReceiptRules &rules) : m_rules(rules)
{
    // The form must exist before the loop below can record its items.
    buildForm();
    // Each item's state as designed is recorded, so every sheet starts from the same form.
    m_layout.forEachItem([this](ReportItem &it) {
        m_design.push_back({&it, it.text(), it.color(), it.lineColor(),
                            {it.line(ReportItem::Top), it.line(ReportItem::Left), it.line(ReportItem::Right),
                             it.line(ReportItem::Bottom)},
                            it.isEnabled()});
    });
    m_onPaper = m_design;
}

// The item is looked up in the form only on the first call. A name not in the form stores nullptr
// and trips the assertion in debug builds.
ReportItem &TReceiptSheet::item(const QString &name)
{
    // Every sheet fills the same items: each is looked up in the form once.
    auto found = m_items.constFind(name);
    if (found == m_items.cend())
        found = m_items.insert(name, m_layout.findItem(name));
    ReportItem *it = *found;
    Q_ASSERT_X(it, "TReceiptSheet::item", qPrintable(name));
    return *it;
}

const std::vector<ReportItem *> &TReceiptSheet::numbered(const QString &prefix, qsizetype count)
{
    // Items are named prefix1, prefix2 and so on, and the list only grows: a later call with a
    // smaller count gets the same, longer list.
    std::vector<ReportItem *> &boxes = m_numbered[prefix];
    while (qsizetype(boxes.size()) < count)
        boxes.push_back(&item(prefix + QString::number(boxes.size() + 1)));
    return boxes;
}

void TReceiptSheet::buildForm()
{
    // A4 portrait, with margins from ReceiptGeometry.
    m_layout.page.paper = PageSetup::Paper::A4;
    m_layout.page.orientation = QPageLayout::Portrait;
    m_layout.page.setMargins(G::MarginTop, G::MarginLeft, G::MarginRight, G::MarginBottom);
    m_layout.title = QStringLiteral("診療明細書の印刷");
    ReportPanel &form = m_layout.addPanel(QStringLiteral("LayoutForm"), G::Form);

    // National mark.
    ReportPanel &mark = form.addPanel(QStringLiteral("LRLayoutPanel5"), ReportPanel::Align::Top, G::BandMark);
    // The national mark is enabled or disabled per patient in fill from Marks().Kokuho.
    label(mark, QStringLiteral("ItemMarukoku"), G::Marukoku, QStringLiteral("○"), mincho(G::FontMaru));
    label(mark, QStringLiteral("ItemKoku"), G::Koku, QStringLiteral("国"), mincho(G::FontData, true));
    label(mark, QStringLiteral("ItemMarkRight"), G::MarkRightEnd, QString());

    // Header.
    ReportPanel &top = form.addPanel(QStringLiteral("LayoutTop"), ReportPanel::Align::Top, G::BandTop);
    label(top, QStringLiteral("LabelTitle"), G::Title, QStringLiteral("　診療報酬明細書"), mincho(G::FontTitle, true), HA::Left);
    label(top, QStringLiteral("LabelTitleKind"), G::TitleKind, QStringLiteral("（医科入院外）"), mincho(G::FontLabel), HA::Left);
    // The era label is empty in the design; fill writes the month's era except on pre-printed
    // paper.
    label(top, QStringLiteral("LabelEra"), G::Era, QString(), mincho(G::FontLabel));
    data(top, QStringLiteral("ItemYear"), G::Year, mincho(G::FontData), HA::Center);
    label(top, QStringLiteral("LabelYear"), G::YearLabel, QStringLiteral("年"), mincho(G::FontLabel));
    data(top, QStringLiteral("ItemMonth"), G::Month, mincho(G::FontData), HA::Center);
    label(top, QStringLiteral("LabelMonth"), G::MonthLabel, QStringLiteral("月分"), mincho(G::FontLabel));
    label(top, QStringLiteral("LabelKen"), G::KenLabel, QStringLiteral("県番"), gothic(G::FontSmall)).setFrame(LineStyle::Thin);
    // The clinic's codes in the size that keeps clear of their boxes'
    // rules, a little under the middle, as the digits' ink stands high.
    data(top, QStringLiteral("ItemKenCode"), G::KenCode, mincho(G::FontRow, true), HA::Center)
        .setFrame(LineStyle::Thin)
        .setVMargins(1, 0);
    label(top, QStringLiteral("LabelIka"), G::IkaLabel, QStringLiteral("医コ"), gothic(G::FontSmall)).setFrame(LineStyle::Thin);
    data(top, QStringLiteral("ItemIkaCode"), G::IkaCode, mincho(G::FontRow, true, true), HA::Center)
        .setFrame(LineStyle::Thin)
        .setVMargins(1, 0);
    label(top, QStringLiteral("LabelIka1"), G::Ika, QStringLiteral("1 医科"), gothic(G::FontLabel)).setFrame(LineStyle::Thin);
    // The three boxes that take HeaderBoxes; their margins keep the text clear of the rules, and
    // longer texts shrink to fit.
    for (int i = 0; i < 3; ++i)
        data(top, QStringLiteral("ItemIka%1").arg(i + 1),
             QRectF(G::IkaBoxLeft + i * G::IkaBoxWidth, 0, G::IkaBoxWidth, G::BandTop), gothic(G::FontLabel), HA::Center)
            .setFrame(LineStyle::Solid)
            .setMargins(RuleClearance(LineStyle::Solid), RuleClearance(LineStyle::Solid))
            .setFitToBox(true);

    // Insurance numbers.
    ReportPanel &hoken = form.addPanel(QStringLiteral("LayoutHoken"), ReportPanel::Align::Top, G::BandHoken);
    // Each call draws a caption box, then the given count of digit boxes named prefix1.. so that
    // numbered() finds them.
    const auto digitRow = [&hoken](const QString &caption, const QString &captionName, const QString &prefix, int boxes,
                                   qreal left, qreal top) {
        label(hoken, captionName, QRectF(left, top, G::HokenCaptionWidth, G::HokenRow), caption, gothic(G::FontSmall))
            .setFrame(LineStyle::Solid);
        for (int i = 0; i < boxes; ++i)
            data(hoken, prefix + QString::number(i + 1),
                 QRectF(left + G::HokenCaptionWidth + i * G::HokenDigitWidth, top, G::HokenDigitWidth, G::HokenRow),
                 mincho(G::FontDigit), HA::Center)
                .setFrame(LineStyle::Thin);
    };
    // The recipient rows start after a caption and the 8 boxes of a payer row; payer rows have 8
    // boxes and recipient rows 7, the counts that fill asks NumberBoxes for.
    const qreal jukyuLeft = G::HokenCaptionWidth + 8 * G::HokenDigitWidth;
    digitRow(QStringLiteral("市町村"), QStringLiteral("LabelSFutan"), QStringLiteral("ItemSFutan"), 8, 0, 0);
    digitRow(QStringLiteral("老人受"), QStringLiteral("LabelSJukyu"), QStringLiteral("ItemSJukyu"), 7, jukyuLeft, 0);
    digitRow(QStringLiteral("公負①"), QStringLiteral("Label1Futan"), QStringLiteral("Item1Futan"), 8, 0, G::HokenRow);
    digitRow(QStringLiteral("公受①"), QStringLiteral("Label1Jukyu"), QStringLiteral("Item1Jukyu"), 7, jukyuLeft, G::HokenRow);
    digitRow(QStringLiteral("公負②"), QStringLiteral("Label2Futan"), QStringLiteral("Item2Futan"), 8, 0, 2 * G::HokenRow);
    digitRow(QStringLiteral("公受②"), QStringLiteral("Label2Jukyu"), QStringLiteral("Item2Jukyu"), 7, jukyuLeft, 2 * G::HokenRow);
    label(hoken, QStringLiteral("LabelHoken"), QRectF(G::HokenRight, 0, G::HokenRightCaption, G::HokenRow),
          QStringLiteral("保　険"), gothic(G::FontSmall))
        .setFrame(LineStyle::Solid);
    const qreal insurerLeft = G::HokenRight + G::HokenRightCaption;
    // The 8 insurer boxes that InsurerBoxes fills.
    for (int i = 0; i < 8; ++i)
        data(hoken, QStringLiteral("ItemHoken%1").arg(i + 1),
             QRectF(insurerLeft + i * G::InsurerDigitWidth, 0, G::InsurerDigitWidth, G::HokenRow), mincho(G::FontDigit),
             HA::Center)
            .setFrame(LineStyle::Thin);
    // The ratio box follows directly after the last insurer box.
    data(hoken, QStringLiteral("ItemWariai"),
         QRectF(insurerLeft + 8 * G::InsurerDigitWidth, 0, G::WariaiWidth, G::HokenRow), mincho(G::FontData), HA::Center)
        .setFrame(LineStyle::Solid);
    label(hoken, QStringLiteral("LabelKigo"), QRectF(G::HokenRight, G::HokenRow, G::HokenRightCaption, 2 * G::HokenRow),
          QStringLiteral("記号・番号"), gothic(G::FontSmall))
        .setMargins(RuleClearance(LineStyle::Solid), RuleClearance(LineStyle::Solid))
        .setFrame(LineStyle::Solid);
    frame(hoken, QStringLiteral("FrameKigo"), G::KigoFrame, LineStyle::Double);
    data(hoken, QStringLiteral("ItemKigo"), G::Kigo, mincho(G::FontDigit));

    // Patient and clinic.
    ReportPanel &name = form.addPanel(QStringLiteral("LRLayoutPanelName"), ReportPanel::Align::Top, G::BandName);
    strip(name, QStringLiteral("LabelSimei"), G::NameStrip, QStringLiteral("氏名"), G::FontLabel);
    // The left margin is the clearance minus the gap between the strip's rule and the box, so the
    // name starts 1 mm from that rule whatever the gap; a gap wider than the clearance gives a
    // negative margin.
    data(name, QStringLiteral("ItemName"), G::Name, mincho(G::FontName))
        .setMargins(RuleClearance(LineStyle::Solid) - (G::Name.left() - G::NameStrip.right()), 0);
    data(name, QStringLiteral("ItemSex"), G::Sex, mincho(G::FontData), HA::Center);
    data(name, QStringLiteral("ItemBirthDay"), G::BirthDay, mincho(G::FontData), HA::Right);
    label(name, QStringLiteral("LabelBirth"), G::BirthLabel, QStringLiteral("生"), mincho(G::FontLabel));
    label(name, QStringLiteral("LabelSyokumu"), G::SyokumuLabel, QStringLiteral("職務上の事由"), gothic(G::FontSmall))
        .setFrame(LineStyle::Thin);
    // 1 mm clear of the caption's rule at its left and of the special
    // remarks' at its right; a longer text prints smaller.
    data(name, QStringLiteral("ItemSyokumuJiyu"), G::Syokumu, mincho(G::FontLabel))
        .setLine(ReportItem::Top, LineStyle::Thin)
        .setMargins(RuleClearance(LineStyle::Thin), RuleClearance(LineStyle::Solid))
        .setFitToBox(true);
    label(name, QStringLiteral("LabelTokki"), G::TokkiLabel, QStringLiteral("特記事項"), gothic(G::FontSmall))
        .setLines(LineStyle::None, LineStyle::Solid, LineStyle::None, LineStyle::None)
        .setAlignment(HA::Center, VA::Bottom);
    data(name, QStringLiteral("ItemTokki"), G::Tokki, mincho(G::FontData)).setAlignment(HA::Left, VA::Top);
    label(name, QStringLiteral("LabelIryoKikan"), G::ClinicStrip,
          QStringLiteral("保険医\n療機関\nの所在\n地およ\nび名称"), gothic(G::FontSmall))
        .setFrame(LineStyle::Solid);
    data(name, QStringLiteral("ItemIryoKikanName"), G::IryoKikanName, mincho(G::FontRow))
        .setMargins(RuleClearance(LineStyle::Solid) - (G::IryoKikanName.left() - G::ClinicStrip.right()), 0)
        .setWordWrap(true)
        .setAlignment(HA::Left, VA::Top);
    // The bed box exists only under such rules; fill checks HasBedBox again before asking item()
    // for it.
    if (m_rules.HasBedBox())
        data(name, QStringLiteral("itmBed"), G::BedCount, mincho(G::FontRow), HA::Right).setAlignment(HA::Right, VA::Top);
    // The continuation note is enabled as designed. fill disables it on the first sheet, so it
    // prints only on later sheets.
    data(name, QStringLiteral("ItemZenko"), G::Zenko, mincho(G::FontData), HA::Center)
        .setText(QStringLiteral("※※※　前項のつづき　※※※"));

    // Diseases and days.
    ReportPanel &syobyo = form.addPanel(QStringLiteral("LayoutSyobyo"), ReportPanel::Align::Top, G::BandSyobyo);
    frame(syobyo, QStringLiteral("ItemSyobyoWaku"), QRectF(0, 0, G::Form.width(), G::BandSyobyo));
    strip(syobyo, QStringLiteral("LabelSyobyo"), G::SyobyoStrip, QStringLiteral("傷　病　名"));
    strip(syobyo, QStringLiteral("LabelStart"), G::StartStrip, QStringLiteral("診療開始日"));
    strip(syobyo, QStringLiteral("LabelTenki"), G::TenkiStrip, m_rules.OutcomeCaption());
    strip(syobyo, QStringLiteral("LabelNisu"), G::NisuStrip, QStringLiteral("診療実日数"));
    // The entries keep 1 mm from the strips' rules on either side, the
    // first row 1 mm under the band's top rule and the fifth 1 mm over its
    // bottom one, the rows between evenly apart.
    const qreal syobyoClear = RuleClearance(LineStyle::Solid);
    // Each of the five rows is as tall as one line of the row font.
    const qreal syobyoText = mincho(G::FontRow).metrics().height();
    // Four equal steps share the height left after both clearances and one text height. A band of
    // 30 with clearance 1 and text 4 gives (30 − 2 − 4) / 4 = 6, so rows start at 1, 7, 13, 19 and
    // 25, and the last ends at 29.
    const qreal syobyoStep = (G::BandSyobyo - 2 * syobyoClear - syobyoText) / 4;
    for (int i = 0; i < 5; ++i) {
        const qreal y = syobyoClear + i * syobyoStep;
        data(syobyo, QStringLiteral("ItemSyobyo%1").arg(i + 1), QRectF(G::SyobyoNameLeft, y, G::SyobyoNameWidth, syobyoText),
             mincho(G::FontRow))
            .setMargins(syobyoClear, syobyoClear)
            .setCondenseToBox(RemarkLeastStretch);
        data(syobyo, QStringLiteral("ItemSinryoStart%1").arg(i + 1), QRectF(G::StartLeft, y, G::StartWidth, syobyoText),
             mincho(G::FontRow))
            .setMargins(syobyoClear, syobyoClear);
        data(syobyo, QStringLiteral("ItemSinryoTenki%1").arg(i + 1), QRectF(G::TenkiLeft, y, G::TenkiWidth, syobyoText),
             mincho(G::FontRow))
            .setMargins(syobyoClear, syobyoClear);
    }
    // Captions and item names follow TReceiptDays' order: Hoken, Kohi1, Kohi2.
    const QStringList nisuCaptions = {QStringLiteral("保"), QStringLiteral("①"), QStringLiteral("②")};
    const QStringList nisuItems = {QStringLiteral("ItemHokenNisu"), QStringLiteral("ItemKohi_1_Nisu"),
                                   QStringLiteral("ItemKohi_2_Nisu")};
    for (int i = 0; i < 3; ++i) {
        const qreal y = i * G::NisuRow;
        label(syobyo, QStringLiteral("LabelNisu%1").arg(i + 1), QRectF(G::NisuLeft, y, G::NisuCaptionWidth, G::NisuRow),
              nisuCaptions[i], gothic(G::FontLabel))
            .setLine(ReportItem::Bottom, LineStyle::Thin);
        data(syobyo, nisuItems[i], QRectF(G::NisuLeft + G::NisuCaptionWidth, y, G::NisuValueWidth, G::NisuRow),
             mincho(G::FontData), HA::Right)
            .setLine(ReportItem::Bottom, LineStyle::Thin);
        label(syobyo, QStringLiteral("LabelNisuDay%1").arg(i + 1),
              QRectF(G::NisuLeft + G::NisuCaptionWidth + G::NisuValueWidth, y, G::NisuUnitWidth, G::NisuRow),
              QStringLiteral("日"), gothic(G::FontLabel))
            .setLine(ReportItem::Bottom, LineStyle::Thin);
    }

    // Middle: the section grids and the remark column.
    ReportPanel &middle = form.addPanel(QStringLiteral("LayoutMiddle"), ReportPanel::Align::Top, G::BandMiddle);
    ReportPanel &sections = middle.addPanel(QStringLiteral("LayoutSinryoTensu"), G::SectionArea);
    // The remark panel is kept so that buildRemarkColumn, called next, can add its grid to it.
    m_remark = &middle.addPanel(QStringLiteral("LayoutTekiyou"), G::RemarkArea);
    frame(*m_remark, QStringLiteral("FrameTekiyou"), QRectF(0, 0, G::RemarkArea.width(), G::RemarkArea.height()));
    buildRemarkColumn();
    // firstRow is the index in m_rows of each block's first row, advanced by the block's code
    // count; ReceiptSectionRows emits rows in this same order.
    size_t firstRow = 0;
    qreal blockTop = 0;
    for (const TReceiptSection &sec : ReceiptSections()) {
        const int rows = int(sec.Codes.size());
        // Section 80 is the last block; it is aligned to fill the rest of the area, so its real
        // height may exceed the computed one.
        const bool last = sec.Section == 80;
        const qreal height = G::SectionBlockHeight(sec.Section, rows);
        const qreal cell = height / rows;
        ReportPanel &block = sections.addPanel(QStringLiteral("LayoutSection%1").arg(sec.Section),
                                               last ? ReportPanel::Align::Client : ReportPanel::Align::Top, height);
        const qreal blockHeight = last ? G::SectionArea.height() - blockTop : height;
        blockTop += height;
        // The block's number near the bottom of its box, clear of the rule
        // above and, by more than 1 mm of ink, of the caption under it (no
        // rule between); a block of one row has its number in the middle
        // between its two rules.
        const qreal numberHeight = rows == 1 ? height : G::SectionRow;
        label(block, QStringLiteral("LabelSection%1").arg(sec.Section), QRectF(0, 0, G::SectionStrip, numberHeight),
              sec.Strip.first(), gothic(G::FontSmall))
            .setLines(LineStyle::Solid, LineStyle::Solid, LineStyle::Solid, LineStyle::None)
            .setAlignment(HA::Center, rows == 1 ? VA::Center : VA::Bottom)
            .setVMargins(0, rows == 1 ? 0 : G::SectionNumberLift);
        strip(block, QStringLiteral("LabelSectionName%1").arg(sec.Section),
              QRectF(0, numberHeight, G::SectionStrip, blockHeight - numberHeight), sec.Strip.mid(1).join(QString()),
              G::FontSmall, LineStyle::None);
        frame(block, QStringLiteral("FrameSection%1").arg(sec.Section),
              QRectF(G::SectionStrip + G::SectionGridWidth, 0, G::SectionBox, blockHeight));
        ReportGrid &grid = block.addGrid(QStringLiteral("Grid%1").arg(sec.Section), 1, rows,
                                         QRectF(G::SectionStrip, 0, G::SectionGridWidth, height));
        // One sub-panel serves every cell; onCell restyles and refills its items for each row.
        ReportPanel &sub = grid.addSubPanel(QStringLiteral("SubPanelSinryo%1").arg(sec.Section), G::SectionGridWidth, cell);
        // The row's items, as tall as its cell.
        const auto inRow = [cell](const QRectF &r) { return QRectF(r.left(), 0, r.width(), cell); };
        RowItems r;
        r.id = &label(sub, QStringLiteral("SinryoItemID%1").arg(sec.Section), inRow(G::RowID), QString(), mincho(G::FontRow));
        r.name = &label(sub, QStringLiteral("SinryoItemName%1").arg(sec.Section),
                        QRectF(G::NameLeft, 0, G::NameWidth, cell), QString(), mincho(G::FontRow), HA::Left);
        r.tanka = &data(sub, QStringLiteral("ItemSinryoTanka%1").arg(sec.Section), inRow(G::RowTanka), mincho(G::FontRow), HA::Right);
        r.kake = &label(sub, QStringLiteral("SinryoItemKake%1").arg(sec.Section), inRow(G::RowKake), QString(), mincho(G::FontRow));
        r.count = &data(sub, QStringLiteral("ItemSinryoCount%1").arg(sec.Section), inRow(G::RowCount), mincho(G::FontRow), HA::Right);
        r.tani = &label(sub, QStringLiteral("SinryoItemTani%1").arg(sec.Section), inRow(G::RowTani), QString(), mincho(G::FontRow));
        r.gokei = &data(sub, QStringLiteral("ItemSinryoGokei%1").arg(sec.Section), inRow(G::RowGokei), mincho(G::FontRow), HA::Right);
        r.gokei->setMargins(0, G::RowGokeiMargin);
        grid.setSubPanel(&sub);
        const int section = sec.Section;
        // The rows' characters stand at even distances from each other and
        // from the solid rule over the block and the thin rule closing it,
        // each more than 1 mm of ink; a block of two rows prints in a size
        // a little smaller, the only one leaving that room twice over and
        // once between.
        const RowItems rowItems = r;
        // Places a row's text vertically. gap spreads the room left after the rows' ink and the
        // two half-rules over rows + 1 spaces. With room 20, 2 rows, ink 3, over 0.5 and under
        // 0.3: gap = (20 − 6 − 0.8) / 3 = 4.4, and row 0's ink centre is 0.5 + 4.4 + 1.5 = 6.4.
        const auto placeRow = [rowItems, rows, last, blockHeight, height, cell](int row) {
            const int size = rows == 2 ? G::FontTwoRows : G::FontRow;
            const ReportFont font = mincho(size);
            qreal top = 0, bottom = 0;
            // The rows' room, and half the width of the rule over the
            // block and of the one closing it (the band's own where it
            // closes the last block).
            const qreal room = std::min(blockHeight, height);
            // The last block, when it is no taller than computed (0.01 tolerance), closes on the
            // band's solid rule rather than its own thin one.
            const bool bandUnder = last && blockHeight <= height + 0.01;
            const qreal over = RuleClearance(LineStyle::Solid) - RuleClearance(LineStyle::None);
            const qreal under = RuleClearance(bandUnder ? LineStyle::Solid : LineStyle::Thin) - RuleClearance(LineStyle::None);
            const qreal ink = G::RowInk * size;
            const qreal gap = (room - rows * ink - over - under) / (rows + 1);
            const qreal inkCentre = over + gap + ink / 2 + row * (ink + gap);
            // A centred text's box moves by half the difference of its
            // margins.
            const qreal shift = inkCentre + G::RowInkRise * size - (row + 0.5) * cell;
            (shift > 0 ? top : bottom) = 2 * std::abs(shift);
            for (ReportItem *it : {rowItems.id, rowItems.name, rowItems.tanka, rowItems.kake, rowItems.count,
                                   rowItems.tani, rowItems.gokei})
                it->setAlignment(it->hAlign(), VA::Center).setFont(font).setVMargins(top, bottom);
        };
        // Called while the page renders, after fill has set m_rows. A row index past m_rows only
        // gets its vertical placement.
        grid.onCell = [this, r, firstRow, section, placeRow](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) {
            placeRow(row);
            const size_t i = firstRow + size_t(row);
            if (i >= m_rows.size())
                return;
            const TReceiptSectionRow &v = m_rows[i];
            // On pre-printed paper the fixed texts and closing rules come from the form, so they
            // are disabled or omitted below.
            const bool preprinted = m_options.Paper == TReceiptPaper::Preprinted;
            // Sections without a column text give its room to the name.
            const bool withColumn = section == 20 || section == 30;
            const qreal left = withColumn ? G::NameLeft : G::NameLeft - G::NameShift;
            qreal width = withColumn ? G::NameWidth : G::NameWidth + G::NameShift;
            // The single-row sections 11 and 13 print their names unspaced; the others spread them
            // across the box.
            ReportItem::Spacing spacing = section == 11 || section == 13 ? ReportItem::Spacing::None
                                                                         : ReportItem::Spacing::Horizontal;
            // A name longer than 12 CP932 bytes (7 full-width characters make 14) gets no spacing
            // and extra width.
            if (Cp932Length(v.Name) > 12) {
                spacing = ReportItem::Spacing::None;
                width += G::NameLongExtra;
            }
            // Left, width and spacing are set on every call, because the shared items still hold
            // the previous row's values.
            r.name->setLeft(left);
            r.name->setWidth(width);
            r.name->setSpacing(spacing);
            r.id->setText(v.Column);
            r.name->setText(v.Name);
            r.kake->setText(v.Mark);
            r.tani->setText(v.Unit);
            for (ReportItem *fixed : {r.id, r.name, r.kake, r.tani})
                fixed->setEnabled(!preprinted);
            r.tanka->setText(v.UnitPrice);
            r.count->setText(v.Count);
            r.gokei->setText(v.Points);
            // A thin rule closes each block under its last row, except on pre-printed paper.
            const LineStyle closing = v.LastOfBlock && !preprinted ? LineStyle::Thin : LineStyle::None;
            for (ReportItem *it : {r.id, r.name, r.tanka, r.kake, r.count, r.tani, r.gokei})
                it->setLine(ReportItem::Bottom, closing);
        };
        firstRow += sec.Codes.size();
    }

    // Totals.
    ReportPanel &syukei = form.addPanel(QStringLiteral("LayoutSyukei"), ReportPanel::Align::Top, G::BandSyukei);
    strip(syukei, QStringLiteral("LabelKyufu"), G::SyukeiStrip, QStringLiteral("療　費　の　給　付"));
    const QStringList rowLabels = {QStringLiteral("保険"), QStringLiteral("①"), QStringLiteral("②")};
    const QStringList rowNames = {QStringLiteral("Hoken"), QStringLiteral("Kohi_1_"), QStringLiteral("Kohi_2_")};
    struct Column {
        qreal left, width;
        QString caption, item;
    };
    // Each column gets a caption and three value boxes named Item + row + column, for example
    // ItemKohi_1_Seikyu, the names fill writes.
    const Column columns[] = {
        {G::SeikyuLeft, G::SeikyuWidth, QStringLiteral("請　　　求　　　点"), QStringLiteral("Seikyu")},
        {G::KetteiLeft, G::KetteiWidth, QStringLiteral("※　　決　　定　　点"), QStringLiteral("Kettei")},
        {G::YakuzaiLeft, G::YakuzaiWidth, QStringLiteral("薬剤一部負担金額　円"), QStringLiteral("YakuzaiFutan")},
        {G::ItibuLeft, G::ItibuWidth, QStringLiteral("一部負担金額　円"), QStringLiteral("ItibuFutan")},
    };
    for (const Column &c : columns) {
        label(syukei, QStringLiteral("Label") + c.item, QRectF(c.left, 0, c.width, G::SyukeiHead), c.caption,
              gothic(G::FontSmall))
            .setFrame(LineStyle::Solid);
        for (int i = 0; i < 3; ++i)
            data(syukei, QStringLiteral("Item") + rowNames[i] + c.item,
                 QRectF(c.left, G::SyukeiHead + i * G::SyukeiRow, c.width, G::SyukeiRow), mincho(G::FontDigit), HA::Right)
                .setMargins(0, G::ValueMargin)
                .setFrame(LineStyle::Thin);
    }
    for (int i = 0; i < 3; ++i)
        label(syukei, QStringLiteral("LabelSyukeiRow%1").arg(i + 1),
              QRectF(G::SyukeiLabelLeft, G::SyukeiHead + i * G::SyukeiRow, G::SyukeiLabelWidth, G::SyukeiRow), rowLabels[i],
              gothic(G::FontLabel))
            .setFrame(LineStyle::Thin);
    frame(syukei, QStringLiteral("FrameSonota"), QRectF(G::SonotaLeft, 0, G::SonotaWidth, G::BandSyukei));
    const QStringList marks = {QStringLiteral("交"), QStringLiteral("乳"), QStringLiteral("障"), QStringLiteral("母")};
    const QStringList markNames = {QStringLiteral("ItemSyahoKo"), QStringLiteral("ItemSyahoNyuji"),
                                   QStringLiteral("ItemSyahoSyogai"), QStringLiteral("ItemSyahoBosi")};
    // The four marks stand side by side from 4 past the box's left edge; fill enables them
    // together.
    for (int i = 0; i < 4; ++i)
        label(syukei, markNames[i],
              QRectF(G::SonotaLeft + 4 + i * G::SonotaMarkWidth, G::SonotaMarkTop, G::SonotaMarkWidth, G::SonotaMarkHeight),
              marks[i], gothic(G::FontLabel));
    // The circle round a mark, in the size that keeps clear of the box's
    // top rule and of the rule under the marks.
    data(syukei, QStringLiteral("ItemMaru"), QRectF(G::SonotaLeft + 4, G::SonotaMarkTop, G::SonotaMarkWidth, G::SonotaMarkHeight),
         mincho(G::FontCircle), HA::Center)
        .setText(QStringLiteral("○"));
    // The captions start and the units end 1 mm inside the box's rules.
    const QStringList sonota = {QStringLiteral("※高額"), QStringLiteral("※公"), QStringLiteral("※公")};
    const qreal sonotaClear = RuleClearance(LineStyle::Solid);
    for (int i = 0; i < 3; ++i) {
        const qreal y = G::SyukeiHead + i * G::SyukeiRow;
        // Each caption spans 40 from the box's left edge and each 点 unit spans 16 up to its right
        // edge.
        label(syukei, QStringLiteral("LabelSonota%1").arg(i + 1), QRectF(G::SonotaLeft, y, 40, G::SyukeiRow), sonota[i],
              gothic(G::FontSmall), HA::Left)
            .setMargins(sonotaClear, 0)
            .setLine(ReportItem::Top, LineStyle::Thin);
        label(syukei, QStringLiteral("LabelSonotaTen%1").arg(i + 1),
              QRectF(G::SonotaLeft + G::SonotaWidth - 16, y, 16, G::SyukeiRow), QStringLiteral("点"), gothic(G::FontSmall),
              HA::Right)
            .setMargins(0, sonotaClear);
    }

    ReportPanel &end1 = form.addPanel(QStringLiteral("LayoutEnd1"), ReportPanel::Align::Top, G::BandEnd1);
    label(end1, QStringLiteral("LabelEnd1"), G::End1Box, QStringLiteral("交"), gothic(G::FontLabel)).setFrame(LineStyle::Solid);
    // The Genbaku box sits in a band of its own, the last on the form.
    ReportPanel &genbaku = form.addPanel(QStringLiteral("LayoutGenbaku"), ReportPanel::Align::Top, G::BandGenbaku);
    // At the bottom of its band, clear of the box over it.
    data(genbaku, QStringLiteral("ItemGenbaku"), G::Genbaku, mincho(G::FontData), HA::Center).setAlignment(HA::Center, VA::Bottom);
}

void TReceiptSheet::buildRemarkColumn()
{
    const qreal width = G::RemarkArea.width();
    const qreal full = G::RemarkArea.height();
    // The remark column has a fixed number of rows, which RemarkRows of the split fills.
    const qreal rows = G::RemarkRows;
    // The texts keep 1 mm from the rules: the rows stand so far inside the
    // frame that the first and the last, their texts centred, keep it from
    // the frame's top and bottom; the texts after the code column start
    // 1 mm right of its rule, and the outcome ends 1 mm left of the frame's.
    const qreal clear = RuleClearance(LineStyle::Solid);
    const qreal textHeight = mincho(G::FontRow).metrics().height();
    // The inset makes the first and last rows' centred texts keep the clearance from the frame.
    // Solving inset + ((full − 2·inset) / rows − text) / 2 = clear gives this formula. For full
    // 175, 35 rows, text 4 and clear 1: (1 − 0.5) / (1 − 1/35) ≈ 0.51. When the rows already leave
    // that room, the inset is 0.
    const qreal inset = qMax<qreal>(0, (clear - (full / rows - textHeight) / 2) / (1 - 1 / rows));
    // Each row's height after the inset is taken off at the top and bottom.
    const qreal height = (full - 2 * inset) / rows;
    // The code column's rule runs the frame's full height.
    label(*m_remark, QStringLiteral("FrameTekiyouCode"), QRectF(0, 0, G::RemarkCode, full), QString())
        .setLines(LineStyle::None, LineStyle::None, LineStyle::Solid, LineStyle::None);
    ReportGrid &grid = m_remark->addGrid(QStringLiteral("GridMeisai"), 1, G::RemarkRows,
                                         QRectF(0, inset, width, full - 2 * inset));
    // The code column at the left.
    const auto codeColumn = [height](ReportPanel &p, const QString &name, HA h = HA::Left) -> ReportItem & {
        return data(p, name, QRectF(0, 0, G::RemarkCode, height), mincho(G::FontRow), h);
    };

    // The column has three kinds of row panel: disease, dotted line and entry. onCell picks one
    // for each row.
    ReportPanel *syobyoPanel = &grid.addSubPanel(QStringLiteral("SubPanelSyobyo"), width, height);
    ReportPanel &syobyo = *syobyoPanel;
    codeColumn(syobyo, QStringLiteral("ItemSyobyoDummy"));
    ReportItem *syobyoName = &data(syobyo, QStringLiteral("ItemMeisaiSyobyo"),
                                   QRectF(G::RemarkCode, 0, G::RemarkSyobyoName, height), mincho(G::FontRow));
    ReportItem *syobyoDate = &data(syobyo, QStringLiteral("ItemMeisaiSyobyoDate"),
                                   QRectF(G::RemarkCode + G::RemarkSyobyoName, 0, G::RemarkSyobyoDate, height),
                                   mincho(G::FontRow), HA::Right);
    ReportItem *syobyoTenki = &data(syobyo, QStringLiteral("ItemMeisaiSyobyoTenki"),
                                    QRectF(width - G::RemarkSyobyoTenki, 0, G::RemarkSyobyoTenki, height),
                                    mincho(G::FontRow), HA::Right);
    // Disease names start 1 mm clear of the code column's rule and condense as far as the entry
    // lines do; the outcome ends 1 mm from the frame.
    syobyoName->setMargins(clear, 0).setCondenseToBox(RemarkLeastStretch);
    syobyoTenki->setMargins(0, clear);

    ReportPanel *linePanel = &grid.addSubPanel(QStringLiteral("subPanelLine"), width, height);
    ReportPanel &line = *linePanel;
    codeColumn(line, QStringLiteral("LRItem1"));
    data(line, QStringLiteral("LRItem2"), QRectF(G::RemarkCode, 0, width - G::RemarkCode, height));
    // The dotted line is data: black on every paper.
    ReportItem *dots = &data(line, QStringLiteral("LRItemDots"), QRectF(0, height / 2, width, height / 2));

    ReportPanel *meisaiPanel = &grid.addSubPanel(QStringLiteral("SubPanelMeisai"), width, height);
    ReportPanel &meisai = *meisaiPanel;
    ReportItem *code = &codeColumn(meisai, QStringLiteral("ItemYakuzaiCode"), HA::Center);
    // An entry prints whole: condensed sideways to its room, as far as the
    // split of the column said it would (what goes further is on the next row).
    ReportItem *name = &data(meisai, QStringLiteral("ItemYakuzaiName"), QRectF(G::RemarkCode, 0, G::RemarkName, height),
                             ReceiptRemarkFont());
    // The left margin leaves the name exactly ReceiptRemarkTextRoom wide, the room RemarkRowText
    // split the lines for, so each printed row needs no more condensing than the split allowed.
    name->setMargins(G::RemarkName - ReceiptRemarkTextRoom(), 0).setCondenseToBox(RemarkLeastStretch);
    ReportItem *gokei = &data(meisai, QStringLiteral("ItemYakuzaiGokei"),
                              QRectF(width - G::RemarkGokei, 0, G::RemarkGokei, height), mincho(G::FontRow), HA::Right);
    gokei->setMargins(0, G::RemarkGokeiMargin);

    // The panel and item pointers are captured by copy; this gives access to m_remarkRows while
    // rendering.
    grid.onCell = [=, this](ReportGrid &g, int, int row, const QRectF &, ReportGrid::CellStatus &) {
        using Kind = TReceiptRemarkRow::Kind;
        const TReceiptRemarkRow empty;
        // Without remark rows, or past their end, a row prints as Empty.
        const TReceiptRemarkRow &r =
            m_remarkRows && size_t(row) < m_remarkRows->size() ? (*m_remarkRows)[size_t(row)] : empty;
        switch (r.kind) {
        case Kind::Disease:
            g.setSubPanel(syobyoPanel);
            // The width is set every time, so a narrow disease after a wide one does not keep the
            // date column's room.
            syobyoName->setWidth(G::RemarkSyobyoName + (r.Wide ? G::RemarkSyobyoDate : 0));
            syobyoName->setText(r.Text);
            syobyoDate->setText(r.Date);
            syobyoTenki->setText(r.Outcome);
            break;
        case Kind::Line:
            g.setSubPanel(linePanel);
            // The dashed rule is set here, after applyPaper has cleared all rules, so the dotted
            // line prints in black on every paper.
            dots->setLine(ReportItem::Top, LineStyle::Dashed).setLineColor(Qt::black);
            break;
        case Kind::Entry:
        // Empty rows use the entry panel with empty texts, which clears what the previous row left
        // in the shared items.
        case Kind::Empty:
            g.setSubPanel(meisaiPanel);
            code->setText(r.Code);
            name->setText(r.Text);
            gokei->setText(r.Total);
            break;
        }
    };
}

void TReceiptSheet::applyPaper(TReceiptPaper paper)
{
    // The design on this paper, worked out when the paper changes.
    if (paper != m_onPaperKind) {
        m_onPaperKind = paper;
        m_onPaper = m_design;
        for (DesignCopy &c : m_onPaper) {
            if (paper == TReceiptPaper::Plain) {
                // On plain paper every text and rule is black.
                c.color = c.lineColor = Qt::black;
            } else if (paper == TReceiptPaper::Preprinted) {
                // The pre-printed form has the labels and rules: data only.
                if (c.color == DesignColor())
                    c.text.clear();
                c.lines.fill(LineStyle::None);
            }
        }
    }
    // Every sheet starts from it (a text that is still the design's is kept).
    for (const DesignCopy &c : m_onPaper) {
        ReportItem &it = *c.item;
        // A text still sharing the design string's data, with the same length, is not set again;
        // any other text, such as the previous sheet's data, is replaced.
        if (it.text().constData() != c.text.constData() || it.text().size() != c.text.size())
            it.setText(c.text);
        // Colours, enabled state and rules are reset on every item, so nothing set for an earlier
        // sheet carries over.
        it.setColor(c.color).setLineColor(c.lineColor).setEnabled(c.enabled);
        it.setLines(c.lines[0], c.lines[1], c.lines[2], c.lines[3]);
    }
}

void TReceiptSheet::fill(const TReceiptData &d, const TReceiptSheetOptions &o)
{
    // A sheet number of 0 or below counts as the first sheet. Values print only on the first sheet
    // and never in print mode 3.
    const bool first = o.SheetNo <= 1;
    const bool values = first && o.PrintMode != 3;

    // National mark: for national receipts, never on pre-printed forms.
    const TReceiptMarks marks = m_rules.Marks(d);
    item(QStringLiteral("ItemMarukoku")).setEnabled(marks.Kokuho);
    item(QStringLiteral("ItemKoku")).setEnabled(marks.Kokuho);

    // Header: the era of the receipt month.
    const TWarekiStr era = WarekiNengetuStr(d.Month);
    // Pre-printed paper has its own era label, so only the year and month are written there.
    if (o.Paper != TReceiptPaper::Preprinted)
        set(QStringLiteral("LabelEra"), era.Name);
    set(QStringLiteral("ItemYear"), era.Year);
    set(QStringLiteral("ItemMonth"), era.Month);
    // Without clinic data the codes keep their design state, empty.
    if (d.HasClinic) {
        set(QStringLiteral("ItemKenCode"), d.Clinic.県番号);
        set(QStringLiteral("ItemIkaCode"), d.Clinic.機関コード);
    }
    const std::array<QString, 3> boxes = m_rules.HeaderBoxes(d);
    const std::vector<ReportItem *> &ika = numbered(QStringLiteral("ItemIka"), 3);
    for (size_t i = 0; i < 3; ++i)
        ika[i]->setText(boxes[i]);

    // Insurance numbers.
    const auto digits = [this](const QString &prefix, const QStringList &texts) {
        const std::vector<ReportItem *> &items = numbered(prefix, texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            items[size_t(i)]->setText(texts[i]);
    };
    digits(QStringLiteral("ItemSFutan"), m_rules.NumberBoxes(d.kanjaText(QStringLiteral("市町村負担番号")), 8));
    digits(QStringLiteral("ItemSJukyu"), m_rules.NumberBoxes(d.kanjaText(QStringLiteral("市町村受給番号")), 7));
    const TReceiptPublicNumbers pub = m_rules.PublicNumbers(d);
    digits(QStringLiteral("Item1Futan"), m_rules.NumberBoxes(pub.Futan1, 8));
    digits(QStringLiteral("Item1Jukyu"), m_rules.NumberBoxes(pub.Jukyu1, 7));
    digits(QStringLiteral("Item2Futan"), m_rules.NumberBoxes(pub.Futan2, 8));
    digits(QStringLiteral("Item2Jukyu"), m_rules.NumberBoxes(pub.Jukyu2, 7));
    digits(QStringLiteral("ItemHoken"), m_rules.InsurerBoxes(d.kanjaText(QStringLiteral("保険者番号"))));
    set(QStringLiteral("ItemKigo"), d.kanjaText(QStringLiteral("保険者記号・番号")));
    set(QStringLiteral("ItemWariai"), m_rules.RatioText(d));

    // Patient and clinic.
    set(QStringLiteral("ItemName"), d.kanjaText(QStringLiteral("氏名")));
    // The continuation note is disabled, and the clinic's name and bed count are written, only on
    // the first sheet.
    if (first) {
        item(QStringLiteral("ItemZenko")).setEnabled(false);
        if (d.HasClinic)
            set(QStringLiteral("ItemIryoKikanName"), ReceiptClinicText(d.Clinic));
        if (m_rules.HasBedBox())
            set(QStringLiteral("itmBed"), m_rules.BedText(d));
    }
    set(QStringLiteral("ItemSex"), ReceiptSexText(d.kanjaInt(QStringLiteral("性別"))));
    set(QStringLiteral("ItemBirthDay"), m_rules.BirthDayText(d));
    set(QStringLiteral("ItemSyokumuJiyu"), ReceiptSyokumuText(d.kanjaInt(QStringLiteral("職務上の事由"))));
    set(QStringLiteral("ItemTokki"), m_rules.TokkiText(d));

    // Diseases on the first sheet; under rules that say so also on later
    // ones, unless the remark column has taken diseases beyond the band.
    if (first || (m_rules.DiseaseBandOnContinuation() && d.Diseases.size() <= 5)) {
        const TReceiptDiseaseSlots place = m_rules.DiseaseSlots(d);
        const std::vector<ReportItem *> &names = numbered(QStringLiteral("ItemSyobyo"), 5);
        const std::vector<ReportItem *> &starts = numbered(QStringLiteral("ItemSinryoStart"), 5);
        const std::vector<ReportItem *> &outcomes = numbered(QStringLiteral("ItemSinryoTenki"), 5);
        for (size_t i = 0; i < 5; ++i) {
            names[i]->setText(place.Names[i]);
            starts[i]->setText(place.Starts[i]);
            outcomes[i]->setText(place.Outcomes[i]);
        }
    }

    // Days and totals.
    if (values || (o.PrintMode != 3 && m_rules.DaysOnEverySheet())) {
        const TReceiptDays days = m_rules.Days(d);
        set(QStringLiteral("ItemHokenNisu"), days.Hoken);
        set(QStringLiteral("ItemKohi_1_Nisu"), days.Kohi1);
        set(QStringLiteral("ItemKohi_2_Nisu"), days.Kohi2);
    }
    if (values) {
        const TReceiptTotals t = m_rules.Totals(d);
        set(QStringLiteral("ItemHokenSeikyu"), t.HokenSeikyu);
        set(QStringLiteral("ItemKohi_1_Seikyu"), t.Kohi1Seikyu);
        set(QStringLiteral("ItemKohi_2_Seikyu"), t.Kohi2Seikyu);
        set(QStringLiteral("ItemHokenYakuzaiFutan"), t.HokenYakuzai);
        set(QStringLiteral("ItemKohi_1_YakuzaiFutan"), t.Kohi1Yakuzai);
        set(QStringLiteral("ItemKohi_2_YakuzaiFutan"), t.Kohi2Yakuzai);
        set(QStringLiteral("ItemHokenItibuFutan"), t.HokenItibu);
        set(QStringLiteral("ItemKohi_1_ItibuFutan"), t.Kohi1Itibu);
        set(QStringLiteral("ItemKohi_2_ItibuFutan"), t.Kohi2Itibu);
    }

    // Other expenses: the marks of social receipts, the circle of a local subsidy.
    for (const QString &n : {QStringLiteral("ItemSyahoKo"), QStringLiteral("ItemSyahoNyuji"),
                             QStringLiteral("ItemSyahoSyogai"), QStringLiteral("ItemSyahoBosi")})
        item(n).setEnabled(marks.OtherExpense);
    ReportItem &maru = item(QStringLiteral("ItemMaru"));
    // The circle shows only with the other-expense marks and a chosen place.
    maru.setEnabled(marks.OtherExpense && marks.Circle != TReceiptMarks::Place::None);
    // Syo puts it on 障 and Bo on 母; Nyu and any other place put it on 乳.
    const QString circleOn = marks.Circle == TReceiptMarks::Place::Syo  ? QStringLiteral("ItemSyahoSyogai")
                             : marks.Circle == TReceiptMarks::Place::Bo ? QStringLiteral("ItemSyahoBosi")
                                                                         : QStringLiteral("ItemSyahoNyuji");
    maru.setRect(item(circleOn).rect());

    set(QStringLiteral("ItemGenbaku"), m_rules.GenbakuText(d));

    // The section rows are computed last; the grids' onCell reads them while renderPage draws.
    m_rows = ReceiptSectionRows(d, m_rules, values);
}

ReportPage TReceiptSheet::BuildSheet(const TReceiptSplit &split, TReceiptPaper paper, int sheetNo)
{
    // The options and remark rows must be set first: fill and the remark grid's callback read
    // them.
    m_options = {paper, split.PrintMode(), sheetNo};
    m_remarkRows = &split.RemarkRows(sheetNo);
    // The paper reset must come before fill, which writes this sheet's data over the design.
    applyPaper(paper);
    fill(split.data(), m_options);
    ReportPage page = m_layout.renderPage();
    // The pointer is cleared once the page is drawn, since the rows belong to the split.
    m_remarkRows = nullptr;
    return page;
}
