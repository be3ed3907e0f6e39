#include "core/report/ReportPage.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <numbers>

std::vector<ReportPage::Op> &ReportPage::spareOps()
{
    // Never freed: pages may outlive any other static.
    thread_local std::vector<Op> *spare = new std::vector<Op>();
    return *spare;
}

ReportPage::~ReportPage()
{
    // Pages are built one after the other and are much alike: the storage
    // of one is kept for the next, so that the heap does not shrink and
    // grow again for every page.
    std::vector<Op> &spare = spareOps();
    if (m_ops.capacity() > spare.capacity()) {
        m_ops.clear();
        spare.swap(m_ops);
    }
}

void ReportPage::reserve(size_t operations)
{
    std::vector<Op> &spare = spareOps();
    if (m_ops.empty() && m_ops.capacity() < operations && spare.capacity() >= operations)
        m_ops.swap(spare);
    m_ops.reserve(operations);
}

quint16 ReportPage::fontIndex(const ReportFont &f)
{
    // Texts in a row mostly share their font.
    if (m_lastFont < m_fonts.size() && m_fonts[m_lastFont] == f)
        return quint16(m_lastFont);
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == f) {
            m_lastFont = i;
            return quint16(i);
        }
    m_fonts.push_back(f);
    m_lastFont = m_fonts.size() - 1;
    return quint16(m_lastFont);
}

void ReportPage::addText(QPointF pos, const QString &text, const ReportFont &font, QColor color)
{
    if (!text.isEmpty())
        addText(pos, text, fontIndex(font), color.rgba());
}

void ReportPage::addText(QPointF pos, const QString &text, quint16 font, QRgb color)
{
    if (text.isEmpty())
        return;
    Op &op = m_ops.emplace_back();
    op.kind = Op::Text;
    op.font = font;
    op.color = color;
    op.geom = QRectF(pos, QSizeF(0, 0));
    op.text = text;
}

void ReportPage::addLine(QLineF line, LineStyle style, QColor color, QPointF inward)
{
    if (style != LineStyle::None)
        addRule(line, style, color.rgba(), inward);
}

void ReportPage::addRule(QLineF line, LineStyle style, QRgb color, QPointF inward)
{
    if (style == LineStyle::None)
        return;
    if (style == LineStyle::Double) {
        // Two thin rules; the second 2 units towards the inside.
        addRule(line, LineStyle::Thin, color);
        addRule(line.translated(inward * 2.0), LineStyle::Thin, color);
        return;
    }
    Op &op = m_ops.emplace_back();
    op.kind = Op::Line;
    op.style = style;
    op.color = color;
    op.geom = QRectF(line.p1(), line.p2());
}

void ReportPage::addRoundedFrame(const QRectF &rect, qreal radius, LineStyle style, QRgb color)
{
    if (style == LineStyle::None)
        return;
    const qreal r = qBound<qreal>(0, radius, qMin(rect.width(), rect.height()) / 2);
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    addRule(QLineF(l + r, t, rt - r, t), style, color);
    addRule(QLineF(rt, t + r, rt, b - r), style, color);
    addRule(QLineF(rt - r, b, l + r, b), style, color);
    addRule(QLineF(l, b - r, l, t + r), style, color);
    if (r <= 0)
        return;
    // Pieces of 7.5 degrees: no corner shows on paper at any radius a
    // form uses.
    constexpr int kPieces = 12;
    const QPointF centres[4] = {{l + r, t + r}, {rt - r, t + r}, {rt - r, b - r}, {l + r, b - r}};
    for (int c = 0; c < 4; ++c) {
        // The corners in turn, top left to bottom left, each from the
        // angle of its side before it (y grows downwards).
        const qreal start = std::numbers::pi + c * std::numbers::pi / 2;
        QPointF from = centres[c] + QPointF(r * std::cos(start), r * std::sin(start));
        for (int i = 1; i <= kPieces; ++i) {
            const qreal a = start + i * (std::numbers::pi / 2) / kPieces;
            const QPointF to = centres[c] + QPointF(r * std::cos(a), r * std::sin(a));
            addRule(QLineF(from, to), style, color);
            from = to;
        }
    }
}

void ReportPage::fillRect(const QRectF &rect, QColor color)
{
    Op op;
    op.kind = Op::Fill;
    op.color = color.rgba();
    op.geom = rect;
    m_ops.push_back(std::move(op));
}

namespace {

// How a rule of the given style and colour is drawn.
QPen rulePen(LineStyle style, QRgb color)
{
    QColor c = QColor::fromRgba(color);
    qreal width = 1.0;
    Qt::PenStyle ps = Qt::SolidLine;
    switch (style) {
    case LineStyle::Thin: width = 0.5; break;
    case LineStyle::Dashed: ps = Qt::DashLine; break;
    case LineStyle::HalfTone:
        width = 0.5;
        c = QColor(128, 128, 128, c.alpha());
        break;
    default: break;
    }
    return QPen(c, width, ps, Qt::FlatCap);
}

// The rules of a page waiting to be drawn, grouped by pen in the order the
// pens first came, so that each pen is set once and its rules go to the
// device in one call. A text or fill that would be drawn over a waiting
// rule draws the waiting rules first, and so does a rule that would cross
// a waiting rule of another colour drawn after its own pen's: what lay
// under something on the page stays under it. Rules of one colour may
// change places among themselves (the ink is the same whichever comes
// first). One per thread, kept from page to page with its pens.
class RuleBatch {
public:
    static RuleBatch &forThread()
    {
        // Never freed: pages may be painted while other statics go.
        thread_local RuleBatch *batch = new RuleBatch();
        return *batch;
    }

    void begin(QPainter &painter, QSizeF page, qreal scale, std::function<void()> beforeDrawing)
    {
        m_painter = &painter;
        m_beforeDrawing = std::move(beforeDrawing);
        // How far beyond its pen's width a rule's ink may reach: the edge
        // pixels the device smooths.
        m_margin = qMax<qreal>(0.5, 1.0 / scale);
        m_columns = size_t(qBound<qreal>(1, std::ceil(page.width() / kCellSize) + 1, 1024));
        m_rows = size_t(qBound<qreal>(1, std::ceil(page.height() / kCellSize) + 1, 4096));
        if (m_cells.size() < m_columns * m_rows)
            m_cells.resize(m_columns * m_rows);
    }

    // The page is painted: the hook goes with it.
    void end() { m_beforeDrawing = nullptr; }

    bool empty() const { return m_waiting.empty(); }

    void add(const QLineF &line, LineStyle style, QRgb color)
    {
        const size_t g = groupOf(style, color);
        Group &group = m_groups[g];
        const qreal reach = group.pen.widthF() / 2 + m_margin;
        const QRectF box(QPointF(qMin(line.x1(), line.x2()) - reach, qMin(line.y1(), line.y2()) - reach),
                         QPointF(qMax(line.x1(), line.x2()) + reach, qMax(line.y1(), line.y2()) + reach));
        if (group.order >= 0 && laterOtherColour(group)) {
            // Drawn with its pen's earlier rules it would go under a waiting
            // rule of another colour that it is to go over.
            const QRgb ink = group.ink;
            const int order = group.order;
            if (anyIn(box, [&](const Waiting &w) {
                    const Group &o = m_groups[w.group];
                    return o.order > order && o.ink != ink;
                }))
                flush();
        }
        if (group.order < 0) {
            group.order = int(m_order.size());
            m_order.push_back(g);
        }
        group.lines.push_back(line);
        if (m_waiting.empty()) {
            m_ink = group.ink;
            m_oneInk = true;
        } else if (group.ink != m_ink) {
            m_oneInk = false;
        }
        m_waiting.push_back({box, quint32(g)});
    }

    // Whether a waiting rule's ink may reach into rect.
    bool overlaps(const QRectF &rect)
    {
        return !empty() && anyIn(rect, [](const Waiting &) { return true; });
    }

    // Whether every waiting rule leaves the ink of an opaque colour: what
    // is drawn in that colour leaves the same ink before or after them.
    bool allOfInk(QRgb color) const { return !empty() && m_oneInk && m_ink == color && qAlpha(color) == 255; }

    // Whether rules were drawn, and so the painter's pen changed, since the
    // last time this was asked.
    bool drewSinceAsked()
    {
        const bool drew = m_drew;
        m_drew = false;
        return drew;
    }

    // Draws the waiting rules, pen by pen.
    void flush()
    {
        if (empty())
            return;
        // What was painted before the rules goes to the device before them.
        if (m_beforeDrawing)
            m_beforeDrawing();
        m_drew = true;
        for (size_t g : m_order) {
            Group &group = m_groups[g];
            m_painter->setPen(group.pen);
            m_painter->drawLines(group.lines.data(), int(group.lines.size()));
            group.lines.clear();
            group.order = -1;
        }
        m_order.clear();
        m_waiting.clear();
        m_listed = 0;
        ++m_epoch;
    }

private:
    // The page is cut into square cells; each waiting rule is listed in
    // the cells its ink may reach, so that a text or fill is compared only
    // with the rules near it.
    static constexpr qreal kCellSize = 32;
    struct Group {
        LineStyle style;
        QRgb color;
        QPen pen;
        QRgb ink;        // the pen's colour
        int order = -1;  // its place among the waiting pens, -1 none waiting
        std::vector<QLineF> lines;
    };
    struct Waiting {
        QRectF box;  // where its ink may reach
        quint32 group;
    };
    // The waiting rules that reach into a cell of the page.
    struct Cell {
        quint32 epoch = 0;
        std::vector<quint32> rules;
    };
    struct Span {
        size_t first, last;
    };

    size_t groupOf(LineStyle style, QRgb color)
    {
        if (m_last < m_groups.size() && m_groups[m_last].style == style && m_groups[m_last].color == color)
            return m_last;
        for (size_t i = 0; i < m_groups.size(); ++i)
            if (m_groups[i].style == style && m_groups[i].color == color)
                return m_last = i;
        const QPen pen = rulePen(style, color);
        m_groups.push_back({style, color, pen, pen.color().rgba(), -1, {}});
        return m_last = m_groups.size() - 1;
    }

    bool laterOtherColour(const Group &group) const
    {
        for (size_t i = size_t(group.order) + 1; i < m_order.size(); ++i)
            if (m_groups[m_order[i]].ink != group.ink)
                return true;
        return false;
    }

    // The cells from lo to hi along an axis of n cells; what lies beyond
    // the page falls in its edge cells.
    static Span span(qreal lo, qreal hi, size_t n)
    {
        // Truncation is the floor here, as nothing below 0 is cut.
        const auto cell = [n](qreal v) { return v > 0 ? std::min(size_t(qMin<qreal>(v / kCellSize, 1 << 20)), n - 1) : 0; };
        return {cell(lo), cell(hi)};
    }

    // Lists the rules added since the last question in the cells their ink
    // may reach (a page whose rules are never asked about lists none).
    void listWaiting()
    {
        for (; m_listed < m_waiting.size(); ++m_listed) {
            const QRectF &box = m_waiting[m_listed].box;
            const Span columns = span(box.left(), box.right(), m_columns);
            const Span rows = span(box.top(), box.bottom(), m_rows);
            for (size_t r = rows.first; r <= rows.last; ++r)
                for (size_t c = columns.first; c <= columns.last; ++c) {
                    Cell &cell = m_cells[r * m_columns + c];
                    if (cell.epoch != m_epoch) {
                        cell.epoch = m_epoch;
                        cell.rules.clear();
                    }
                    cell.rules.push_back(quint32(m_listed));
                }
        }
    }

    template<class Pred>
    bool anyIn(const QRectF &rect, Pred pred)
    {
        listWaiting();
        const Span columns = span(rect.left(), rect.right(), m_columns);
        const Span rows = span(rect.top(), rect.bottom(), m_rows);
        for (size_t r = rows.first; r <= rows.last; ++r)
            for (size_t c = columns.first; c <= columns.last; ++c) {
                const Cell &cell = m_cells[r * m_columns + c];
                if (cell.epoch != m_epoch)
                    continue;
                for (quint32 i : cell.rules) {
                    const Waiting &w = m_waiting[i];
                    if (w.box.left() < rect.right() && rect.left() < w.box.right() && w.box.top() < rect.bottom()
                        && rect.top() < w.box.bottom() && pred(w))
                        return true;
                }
            }
        return false;
    }

    QPainter *m_painter = nullptr;
    std::function<void()> m_beforeDrawing;
    qreal m_margin = 0.5;
    std::vector<Group> m_groups;
    size_t m_last = 0;
    std::vector<size_t> m_order;
    std::vector<Waiting> m_waiting;
    size_t m_listed = 0;  // the waiting rules listed in their cells
    // The ink of the waiting rules while they all have one.
    QRgb m_ink = 0;
    bool m_oneInk = true;
    std::vector<Cell> m_cells;
    size_t m_columns = 1, m_rows = 1;
    quint32 m_epoch = 1;
    bool m_drew = false;
};

struct PageRule {
    size_t op;  // its place among the page's operations
    QLineF line;
    QRgb color;
    LineStyle style;
};

// Per operation of a page, 1 for a rule drawn again later on the page. Of
// rules alike (the same ends, taken either way, the same style and colour)
// only the last is drawn: drawn over whatever covered the others, it
// leaves the same ink. A dashed rule is alike only taken the same way (its
// dashes start at its first end), and a rule that lets the paper show
// through is drawn every time, as each darkens it.
const std::vector<quint8> &repeatedRules(const std::vector<PageRule> &rules, size_t operations)
{
    struct Key {
        qreal x1, y1, x2, y2;
        QRgb color;
        LineStyle style;
        bool operator==(const Key &o) const
        {
            return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && color == o.color && style == o.style;
        }
    };
    // Never freed, like the batch.
    thread_local std::vector<quint8> *repeated = new std::vector<quint8>();
    thread_local std::vector<Key> *keys = new std::vector<Key>();
    thread_local std::vector<quint32> *table = new std::vector<quint32>();
    repeated->assign(operations, 0);
    if (rules.size() < 2)
        return *repeated;
    size_t size = 16;
    while (size < 2 * rules.size())
        size *= 2;
    table->assign(size, 0);
    keys->clear();
    const auto bits = [](qreal v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (auto r = rules.rbegin(); r != rules.rend(); ++r) {
        if (qAlpha(r->color) != 255)
            continue;
        QPointF a = r->line.p1(), b = r->line.p2();
        if (r->style != LineStyle::Dashed && (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y())))
            std::swap(a, b);
        // + 0.0 takes -0 as 0, for the hash of the bits.
        const Key key{a.x() + 0.0, a.y() + 0.0, b.x() + 0.0, b.y() + 0.0, r->color, r->style};
        quint64 h = 0x9E3779B97F4A7C15ull;
        for (quint64 v : {bits(key.x1), bits(key.y1), bits(key.x2), bits(key.y2),
                          quint64(key.color) << 8 | quint64(key.style)}) {
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 33;
        }
        size_t slot = size_t(h) & (size - 1);
        bool seen = false;
        while (const quint32 k = (*table)[slot]) {
            if ((*keys)[k - 1] == key) {
                seen = true;
                break;
            }
            slot = (slot + 1) & (size - 1);
        }
        if (seen) {
            (*repeated)[r->op] = 1;
        } else {
            keys->push_back(key);
            (*table)[slot] = quint32(keys->size());
        }
    }
    return *repeated;
}

} // namespace

void ReportPage::paint(QPainter &painter, qreal scale) const
{
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The page's fonts as they are kept per font, with the bounds of their
    // texts.
    thread_local std::vector<const ReportFont::WidthBound *> *bounds =
        new std::vector<const ReportFont::WidthBound *>();
    bounds->clear();
    for (const ReportFont &f : m_fonts)
        bounds->push_back(&f.widthBound());
    // The page's rules, by their places among its operations.
    thread_local std::vector<PageRule> *pageRules = new std::vector<PageRule>();
    pageRules->clear();
    for (size_t i = 0; i < m_ops.size(); ++i)
        if (m_ops[i].kind == Op::Line)
            pageRules->push_back({i, QLineF(m_ops[i].geom.topLeft(), m_ops[i].geom.bottomRight()), m_ops[i].color,
                                  m_ops[i].style});
    const std::vector<quint8> &repeated = repeatedRules(*pageRules, m_ops.size());
    RuleBatch &rules = RuleBatch::forThread();
    // Whether a text's ink may reach a waiting rule: its box from its
    // font's ascent to its descent and as wide as its advance, a unit more
    // around for the shapes of the glyphs.
    const auto textMeetsRules = [&](const Op &op) {
        const ReportFont::WidthBound &wb = *(*bounds)[op.font];
        const QPointF pos = op.geom.topLeft();
        return rules.overlaps(
            QRectF(pos.x() - 1, pos.y() - wb.ascent() - 1, wb.advance(op.text) + 2, wb.height() + 2));
    };
    // On the screen, an image, a printer and a PDF file each text is
    // drawn from its font's glyph runs, laid out once per font and text
    // (the same glyphs at the same places as drawText's). Any other device
    // (one that keeps what it is given) is handed the texts themselves,
    // which glyph runs do not carry.
    const QPaintEngine *engine = painter.paintEngine();
    const bool glyphRuns =
        engine && (engine->type() == QPaintEngine::Raster || engine->type() == QPaintEngine::Pdf);
    int currentFont = -1;
    // The painter's pen is the texts' colour (a rule's pen otherwise).
    bool textPen = false;
    QRgb textColor = 0;
    // Texts of one colour wait until something else is to be drawn (a
    // fill, the waiting rules, a text of another colour) and then go font
    // by font, each font set once: texts of one colour leave the same ink
    // in any order, and nothing else comes between them.
    thread_local std::vector<size_t> *pendingTexts = new std::vector<size_t>();
    thread_local std::vector<size_t> *byFont = new std::vector<size_t>();
    thread_local std::vector<quint32> *fontStart = new std::vector<quint32>();
    pendingTexts->clear();
    const auto drawTexts = [&] {
        if (pendingTexts->empty())
            return;
        if (rules.drewSinceAsked())
            textPen = false;
        const QRgb color = m_ops[pendingTexts->front()].color;
        if (!textPen || textColor != color) {
            painter.setPen(QColor::fromRgba(color));
            textPen = true;
            textColor = color;
        }
        // A counting sort by font, the texts of a font in their order, the
        // font set last first.
        std::vector<quint32> &start = *fontStart;
        start.assign(m_fonts.size(), 0);
        for (size_t i : *pendingTexts)
            ++start[m_ops[i].font];
        quint32 at = 0;
        const auto place = [&](size_t f) {
            const quint32 n = start[f];
            start[f] = at;
            at += n;
        };
        if (currentFont >= 0)
            place(size_t(currentFont));
        for (size_t f = 0; f < start.size(); ++f)
            if (int(f) != currentFont)
                place(f);
        byFont->resize(pendingTexts->size());
        for (size_t i : *pendingTexts)
            (*byFont)[start[m_ops[i].font]++] = i;
        for (size_t i : *byFont) {
            const Op &op = m_ops[i];
            if (currentFont != op.font) {
                painter.setFont((*bounds)[op.font]->font());
                currentFont = op.font;
            }
            if (glyphRuns)
                (*bounds)[op.font]->draw(painter, op.geom.topLeft(), op.text);
            else
                painter.drawText(op.geom.topLeft(), op.text);
        }
        pendingTexts->clear();
    };
    rules.begin(painter, m_size, scale, drawTexts);
    rules.drewSinceAsked();
    for (size_t i = 0; i < m_ops.size(); ++i) {
        const Op &op = m_ops[i];
        switch (op.kind) {
        case Op::Text:
            if (!pendingTexts->empty() && m_ops[pendingTexts->front()].color != op.color)
                drawTexts();
            // A text in the ink of all the waiting rules may go before
            // them: either way the page has the same ink.
            if (!rules.empty() && !rules.allOfInk(op.color) && textMeetsRules(op))
                rules.flush();
            pendingTexts->push_back(i);
            break;
        case Op::Line:
            if (!repeated[i])
                rules.add(QLineF(op.geom.topLeft(), op.geom.bottomRight()), op.style, op.color);
            break;
        case Op::Fill:
            if (rules.overlaps(op.geom.normalized()))
                rules.flush();
            drawTexts();
            painter.fillRect(op.geom, QColor::fromRgba(op.color));
            break;
        }
    }
    drawTexts();
    rules.flush();
    rules.end();
    painter.restore();
}

QImage ReportPage::toImage(qreal zoom) const
{
    QImage img(qMax(1, int(std::ceil(m_size.width() * zoom))), qMax(1, int(std::ceil(m_size.height() * zoom))),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p, zoom);
    return img;
}

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const Op &op : m_ops)
        if (op.kind == Op::Text)
            out << op.text;
    return out;
}

std::vector<ReportPage::TextRun> ReportPage::textRuns() const
{
    std::vector<TextRun> out;
    for (const Op &op : m_ops)
        if (op.kind == Op::Text) {
            const ReportFont &font = m_fonts[op.font];
            const QFontMetricsF &fm = font.metrics();
            const QPointF pos = op.geom.topLeft();
            out.push_back(TextRun{pos, op.text, font.size,
                                  QRectF(pos.x(), pos.y() - fm.ascent(), fm.horizontalAdvance(op.text), fm.height())});
        }
    return out;
}

