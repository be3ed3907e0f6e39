#include "daily/ui/RepKanjaList.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/IryoKikan.h"

#include <utility>

TrptKanjaList *rptKanjaList = nullptr;

namespace {

struct Column {
    const char *heading;
    const char *heading2; // second heading line, or nullptr
    qreal width;
};

// Columns of a line, left to right; their widths fill the landscape page.
// A head too long for its narrow column stands on two lines, at the size of
// the others.
const Column kColumns[] = {
    {"No", nullptr, 30},          {"患者番号", nullptr, 70},     {"氏　名", "フリカナ", 120},
    {"生年月日", nullptr, 70},    {"年齢", nullptr, 30},         {"保険種別", nullptr, 80},
    {"保険者番号", nullptr, 65},  {"記号・番号", nullptr, 100},  {"本人", "家族", 36},
    {"割合", nullptr, 30},        {"診療区分", nullptr, 84},     {"年齢", "種別", 36},
    {"市町村", "受給者番号", 89}, {"公費①", "受給者番号", 89},   {"公費②", "受給者番号", 89},
    {"補助", "％", 30},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

const ReportFont kBody(QStringLiteral("ＭＳ ゴシック"), 11);
const ReportFont kSmall(QStringLiteral("ＭＳ ゴシック"), 10);
// The height of a kanji's ink, and how far its middle stands over the
// middle of the font's box, to the font's size.
constexpr qreal kInk = 0.89, kInkRise = 0.03;
// How much nearer each other the two lines of a head stand than that model
// places them: the upper line this much lower, the lower half as much
// higher.
constexpr qreal kPairCloser = 0.5;

// Texts are cut at their box's edge, but a heading must print whole: where
// a column is narrower than its heading, the heading takes a smaller size.
ReportFont headingFont(const QString &heading, qreal width)
{
    ReportFont f = kSmall;
    const auto widest = [&heading](const ReportFont &font) {
        qreal w = 0;
        for (const QString &line : BreakTextLines(heading, font.metrics(), 0))
            w = qMax(w, font.metrics().horizontalAdvance(line));
        return w;
    };
    while (f.size > 6 && widest(f) > width + 0.01)
        --f.size;
    return f;
}

// The sizes of two lines of a cell, upper and lower: the body's, or where
// they do not fit the room between the row's clearances with 0.5 mm
// between them, smaller, the lower line giving way first; never overlapping.
std::pair<ReportFont, ReportFont> pairFonts(qreal room)
{
    const qreal gap = 0.5 * 96.0 / 25.4 + 0.1;
    ReportFont upper = kSmall, lower = kSmall;
    while (lower.size > 6 && upper.metrics().height() + lower.metrics().height() + gap > room + 0.01) {
        if (lower.size == upper.size)
            --lower.size;
        else
            --upper.size;
    }
    return {upper, lower};
}

} // namespace

TrptKanjaList::TrptKanjaList(const TKanjaListOptions &options, QObject *owner)
    : TListReport(owner), m_options(options)
{
    rptKanjaList = this;
    Design();
}

TrptKanjaList::~TrptKanjaList()
{
    if (rptKanjaList == this)
        rptKanjaList = nullptr;
}

void TrptKanjaList::Design()
{
    LightRep1.title = QStringLiteral("患者登録一覧表");
    LightRep1.page.paper = PageSetup::Paper::A4;
    LightRep1.page.orientation = QPageLayout::Landscape;
    LightRep1.page.setMargins(54, 38, 37, 36);

    ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, HeaderHeight);
    const qreal width = 1048;
    ReportItem &title = head.addItem(QStringLiteral("itemTitle"), 250, 0, width - 500, 30);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 20, true)).setAlignment(ReportItem::HAlign::Center);
    ReportItem &clinic = head.addItem(QStringLiteral("itemIryoKikan"), 0, 36, 400, 20);
    clinic.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 14));
    ReportItem &type = head.addItem(QStringLiteral("itemType"), 0, 60, 400, 20);
    type.setFont(kBody);
    ReportItem &date = head.addItem(QStringLiteral("itemDate"), width - 250, 40, 250, 18);
    date.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    ReportItem &page = head.addItem(QStringLiteral("itemPage"), width - 250, 60, 250, 18);
    page.setFont(kBody).setAlignment(ReportItem::HAlign::Right);
    head.beforePrint = [this, &title, &clinic, &type, &date, &page](const PrintEvent &e) {
        title.setText(TKanjaList::Title(m_options.PrintOrder));
        clinic.setText(m_clinic);
        type.setText(TKanjaList::TypeLine(m_options));
        date.setText(TKanjaList::PrintDateText(m_today));
        page.setText(QString::asprintf("ﾍﾟｰｼﾞ ：%.3d", e.report.pageNumber()));
    };

    // Column headings, ruled as the lines below them.
    ReportPanel &headings = LightRep1.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, HeadingHeight);
    qreal x = 0;
    // Inside 1 mm clearances from the column rules, as the lines below.
    const qreal clear = RuleClearance(LineStyle::Solid);
    // A head of two lines: at the size of the others, its lines at even
    // distances by ink from the rules above and below and from each other,
    // each more than 1 mm.
    const ReportFont pairFont = kSmall;
    const qreal ruleHalf = RuleClearance(LineStyle::Solid) - RuleClearance(LineStyle::None);
    const qreal pairInk = kInk * pairFont.size;
    const qreal pairGap = (HeadingHeight - 2 * ruleHalf - 2 * pairInk) / 3;
    for (const Column &c : kColumns) {
        ReportItem &frame = headings.addItem(QString(), x, 0, c.width, HeadingHeight);
        frame.setFrame(LineStyle::Solid).setBackground(QColor(0xE8, 0xE8, 0xE8));
        const QString first = QString::fromUtf8(c.heading);
        if (!c.heading2) {
            ReportItem &h = headings.addItem(QString(), x, 0, c.width, HeadingHeight, first);
            h.setFont(headingFont(first, c.width - 2 * clear)).setMargins(clear, clear);
            h.setAlignment(ReportItem::HAlign::Center);
        } else {
            const QString lines[] = {first, QString::fromUtf8(c.heading2)};
            for (int i = 0; i < 2; ++i) {
                // The box's middle, a little under the ink's, which stands
                // high in the font; as measured at 600 dpi, the lines a
                // little nearer each other than the model of the ink says.
                const qreal middle = ruleHalf + pairGap + pairInk / 2 + i * (pairInk + pairGap)
                                     + kInkRise * pairFont.size + (i == 0 ? kPairCloser : -kPairCloser / 2);
                ReportItem &h = headings.addItem(QString(), x, middle - HeadingHeight / 4, c.width, HeadingHeight / 2,
                                                 lines[i]);
                ReportFont f = headingFont(lines[i], c.width - 2 * clear);
                f.size = qMin(f.size, pairFont.size);
                h.setFont(f).setMargins(clear, clear);
                h.setAlignment(ReportItem::HAlign::Center);
            }
        }
        x += c.width;
    }

    ReportGrid &grid = LightRep1.addGrid(QStringLiteral("GridList"), 1, LinesPerPage);
    ReportPanel &line = grid.addSubPanel(QStringLiteral("SubPanelLine"), width, 0);
    std::vector<ReportItem *> top, bottom;
    const qreal lineHeight = LinesHeight / LinesPerPage; // the grid's height over its lines
    // The texts keep 1 mm clear of the cell's rules. Of two lines (name over
    // reading, payer over recipient number) the upper hangs from the top
    // clearance and the lower stands on the bottom one, in a size that
    // leaves them apart; a single line is centred over the row.
    const auto [upper, lower] = pairFonts(lineHeight - 2 * clear);
    x = 0;
    for (const Column &c : kColumns) {
        ReportItem &cell = line.addItem(QString(), x, 0, c.width, lineHeight);
        cell.setFrame(LineStyle::Solid);
        const qreal upperHeight = upper.metrics().height(), lowerHeight = lower.metrics().height();
        ReportItem &t = line.addItem(QString(), x, clear, c.width, upperHeight);
        ReportItem &b = line.addItem(QString(), x, lineHeight - clear - lowerHeight, c.width, lowerHeight);
        t.setFont(upper).setMargins(clear, clear).setAlignment(ReportItem::HAlign::Left, ReportItem::VAlign::Top);
        b.setFont(lower).setMargins(clear, clear).setAlignment(ReportItem::HAlign::Left, ReportItem::VAlign::Bottom);
        top.push_back(&t);
        bottom.push_back(&b);
        x += c.width;
    }
    grid.setSubPanel(&line);
    grid.onCell = [this, top, bottom, lineHeight](ReportGrid &, int, int, const QRectF &, ReportGrid::CellStatus &) {
        for (int i = 0; i < kColumnCount; ++i) {
            top[i]->setText(QString());
            bottom[i]->setText(QString());
        }
        // Past the last patient the cell prints its rules only.
        if (m_next >= m_lines.size())
            return;
        const TKanjaListLine &l = m_lines.at(m_next);
        auto single = [&](int col, const QString &text, ReportItem::HAlign align = ReportItem::HAlign::Left) {
            // One line, centred vertically over both halves.
            top[col]->setText(QString());
            bottom[col]->setText(QString());
            top[col]->setRect(top[col]->rect().x(), 0, top[col]->rect().width(), lineHeight);
            top[col]->setFont(kSmall).setText(text).setAlignment(align);
        };
        ++m_next;
        single(0, QString::number(m_next), ReportItem::HAlign::Right);
        single(1, l.KanjaID);
        top[2]->setText(l.Simei);
        bottom[2]->setText(l.Furigana);
        single(3, l.Birth);
        single(4, l.Age, ReportItem::HAlign::Right);
        single(5, l.HokenType);
        single(6, l.HokenNo);
        single(7, l.Kigo);
        single(8, l.Honnin, ReportItem::HAlign::Center);
        single(9, l.Futan, ReportItem::HAlign::Right);
        single(10, l.SinryoKubun);
        single(11, l.AgeType, ReportItem::HAlign::Center);
        top[12]->setText(l.SichoFutanNo + QLatin1Char(' ') + l.SichoWari);
        bottom[12]->setText(l.SichoJukyuNo);
        top[13]->setText(l.Kouhi1FutanNo + QLatin1Char(' ') + l.Kouhi1Wari);
        bottom[13]->setText(l.Kouhi1JukyuNo);
        top[14]->setText(l.Kouhi2FutanNo + QLatin1Char(' ') + l.Kouhi2Wari);
        bottom[14]->setText(l.Kouhi2JukyuNo);
        single(15, l.Hojo, ReportItem::HAlign::Right);
    };
}

bool TrptKanjaList::OpenData()
{
    m_today = DateToInt(Clock::today());
    m_clinic = CurrentClinicName(TDM1::DBIryo());
    QString error;
    m_lines = TKanjaList::Build(TDM1::DBIryo(), m_options, m_today, &error);
    if (!error.isEmpty()) {
        Messages::error(error);
        return false;
    }
    ProgressMaximum = int(m_lines.size());
    ProgressStep = LinesPerPage;
    return !m_lines.isEmpty();
}

void TrptKanjaList::StartPass()
{
    // Every pass, the preview's and each print run's, numbers from 1.
    m_next = 0;
}

bool TrptKanjaList::HasMorePages()
{
    return m_next < m_lines.size();
}
