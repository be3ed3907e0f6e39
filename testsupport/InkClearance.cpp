#include "testsupport/InkClearance.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace TestSupport {

namespace {

constexpr qreal kUnitsPerMm = 96.0 / 25.4;
// 600 dpi in pixels per report unit (96 to the inch).
constexpr qreal kScale = 600.0 / 96.0;

// An upright rule: its position across, its extent along, and half its
// width.
struct Rule {
    bool horizontal = true;
    qreal at = 0, from = 0, to = 0, half = 0;
    QRectF bounds() const
    {
        return horizontal ? QRectF(from, at - half, to - from, 2 * half) : QRectF(at - half, from, 2 * half, to - from);
    }
};

// What a page paints, as its painter hands it to the paint engine: each
// text item with its font and baseline start, each upright rule with its
// pen's width. The page is taken as it paints, whatever way it draws.
struct Painted {
    struct Text {
        QPointF pos;
        QString text;
        QFont font;
    };
    std::vector<Text> texts;
    std::vector<Rule> rules;
};

class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(Painted *out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawLines(const QLineF *lines, int count) override
    {
        if (m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0)
            return;
        // A text's underline is drawn as a line right after the text: it
        // is the text's ink, not a rule.
        if (m_decorated) {
            m_decorated = false;
            return;
        }
        const qreal half = m_pen.widthF() * std::sqrt(std::abs(m_transform.determinant())) / 2;
        for (int i = 0; i < count; ++i) {
            const QLineF l = m_transform.map(lines[i]);
            if (std::abs(l.dy()) < 0.01)
                m_out->rules.push_back({true, l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2()), half});
            else if (std::abs(l.dx()) < 0.01)
                m_out->rules.push_back({false, l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2()), half});
            // A slanting piece (a rounded corner) runs along no text.
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFont font = item.font();
        m_decorated = font.underline() || font.strikeOut() || font.overline();
        if (!item.text().trimmed().isEmpty())
            m_out->texts.push_back({m_transform.map(p), item.text(), font});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawPath(const QPainterPath &) override {}

private:
    Painted *m_out;
    QPen m_pen;
    QTransform m_transform;
    bool m_decorated = false;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QSizeF size, Painted *out) : m_size(size), m_engine(out) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return qMax(1, int(std::ceil(m_size.width())));
        case PdmHeight: return qMax(1, int(std::ceil(m_size.height())));
        case PdmWidthMM: return qMax(1, int(std::ceil(m_size.width() / kUnitsPerMm)));
        case PdmHeightMM: return qMax(1, int(std::ceil(m_size.height() / kUnitsPerMm)));
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    QSizeF m_size;
    mutable RecordingEngine m_engine;
};

Painted painted(const ReportPage &page)
{
    Painted out;
    RecordingDevice device(page.size(), &out);
    QPainter p(&device);
    page.paint(p, 1.0);
    p.end();
    return out;
}

struct InkKey {
    QFont font;
    QString text;
    bool operator==(const InkKey &o) const { return font == o.font && text == o.text; }
};

size_t qHash(const InkKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text);
}

// The box of a text's dark pixels (grey below half) at 600 dpi, relative to
// the start of its baseline, in report units; empty when it leaves no ink.
// Forms print the same labels and figures on every sheet: each is drawn
// once.
QRectF inkBox(const QFont &font, const QString &text)
{
    static QHash<InkKey, QRectF> known;
    InkKey key{font, text};
    if (const auto it = known.constFind(key); it != known.cend())
        return it.value();
    const QFontMetricsF fm(font);
    // Room around the font's box for italics and accents beyond it.
    const qreal pad = fm.height();
    const qreal width = fm.horizontalAdvance(text) + 2 * pad, height = fm.height() + 2 * pad;
    QImage image(int(std::ceil(width * kScale)), int(std::ceil(height * kScale)), QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.scale(kScale, kScale);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(pad, pad + fm.ascent()), text);
    }
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    QRectF box;
    if (x1 >= 0)
        box = QRectF(x0 / kScale - pad, y0 / kScale - pad - fm.ascent(), (x1 + 1 - x0) / kScale,
                     (y1 + 1 - y0) / kScale);
    if (known.size() >= 50000)
        known.clear();
    known.insert(std::move(key), box);
    return box;
}

// How much of [from, to] the rules at the same place as `rule` cover
// together, as a share.
qreal coverage(const std::vector<const Rule *> &near, const Rule &rule, qreal from, qreal to)
{
    std::vector<std::pair<qreal, qreal>> spans;
    for (const Rule *r : near)
        if (r->horizontal == rule.horizontal && std::abs(r->at - rule.at) < 0.05)
            spans.emplace_back(std::max(r->from, from), std::min(r->to, to));
    std::sort(spans.begin(), spans.end());
    qreal covered = 0, end = from;
    for (const auto &[a, b] : spans) {
        const qreal start = std::max(a, end);
        if (b > start) {
            covered += b - start;
            end = b;
        }
    }
    return to > from ? covered / (to - from) : 0;
}

QString mm(qreal units)
{
    return QString::number(units / kUnitsPerMm, 'f', 2);
}

} // namespace

QStringList inkClearanceFaults(const ReportPage &page)
{
    QStringList faults;
    const Painted p = painted(page);
    if (p.rules.empty())
        return faults;
    // Measured only for a text whose font box lies this near a rule: its
    // ink keeps to that box within a fraction of this.
    const qreal reach = 2 * kUnitsPerMm;
    const qreal least = InkClearanceMm * kUnitsPerMm;
    std::vector<const Rule *> near;
    for (const Painted::Text &t : p.texts) {
        const QFontMetricsF fm(t.font);
        const QRectF box(t.pos.x(), t.pos.y() - fm.ascent(), fm.horizontalAdvance(t.text), fm.height());
        const QRectF around = box.adjusted(-reach, -reach, reach, reach);
        near.clear();
        for (const Rule &r : p.rules)
            if (r.bounds().intersects(around))
                near.push_back(&r);
        if (near.empty())
            continue;
        QRectF ink = inkBox(t.font, t.text);
        if (ink.isNull())
            continue;
        ink.translate(t.pos);
        qreal worst = least;
        QString where;
        for (const Rule *r : near) {
            const qreal along0 = r->horizontal ? ink.left() : ink.top();
            const qreal along1 = r->horizontal ? ink.right() : ink.bottom();
            if (r->to <= along0 || r->from >= along1 || coverage(near, *r, along0, along1) < 0.6)
                continue;
            const qreal lo = r->horizontal ? ink.top() : ink.left();
            const qreal hi = r->horizontal ? ink.bottom() : ink.right();
            qreal gap = 0;
            QString side;
            if (r->at + r->half <= lo) {
                gap = lo - (r->at + r->half);
                side = r->horizontal ? QStringLiteral("the rule above") : QStringLiteral("the rule to its left");
            } else if (r->at - r->half >= hi) {
                gap = (r->at - r->half) - hi;
                side = r->horizontal ? QStringLiteral("the rule below") : QStringLiteral("the rule to its right");
            } else {
                gap = -std::min(hi - (r->at - r->half), (r->at + r->half) - lo);
                side = QStringLiteral("a rule across it");
            }
            if (gap < worst - 0.005 * kUnitsPerMm) {
                worst = gap;
                where = side;
            }
        }
        if (!where.isEmpty())
            faults << QStringLiteral("\"%1\" at %2, %3 mm: ink %4 mm from %5")
                          .arg(t.text, mm(t.pos.x()), mm(t.pos.y()), mm(worst), where);
    }
    return faults;
}

QString inkClearanceFault(const std::vector<ReportPage> &pages)
{
    QString first;
    int more = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QStringList faults = inkClearanceFaults(pages[i]);
        if (faults.isEmpty())
            continue;
        if (first.isEmpty()) {
            first = QStringLiteral("page %1: %2").arg(i + 1).arg(faults.first());
            more += int(faults.size()) - 1;
        } else {
            more += int(faults.size());
        }
    }
    if (!first.isEmpty() && more > 0)
        first += QStringLiteral(" (and %1 more)").arg(more);
    return first;
}

} // namespace TestSupport
