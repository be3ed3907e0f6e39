#include "testsupport/InkClearance.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBoundaryFinder>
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

// A character in a font, drawn at a position within a pixel of 600 dpi
// (in eighths).
struct InkKey {
    QFont font;
    QString ch;
    int phaseX = 0, phaseY = 0;
    bool operator==(const InkKey &o) const
    {
        return phaseX == o.phaseX && phaseY == o.phaseY && font == o.font && ch == o.ch;
    }
};

size_t qHash(const InkKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.ch, k.phaseX, k.phaseY);
}

constexpr int kPhases = 8;

// The pixels of 600 dpi a character darkens (grey below half) when its
// baseline starts `phase` pixels (in eighths) into the pixel at (0, 0):
// its first and last column and row; empty (x1 < x0) when it leaves no
// ink. The page's pixels fall where the character stands on the page, so
// the character is drawn at its own place within a pixel: the box is the
// one a render of the page at 600 dpi shows. Forms print the same
// characters on every sheet: each is drawn once a place.
QRect charInkPixels(const QFont &font, const QString &ch, int phaseX, int phaseY)
{
    static QHash<InkKey, QRect> known;
    InkKey key{font, ch, phaseX, phaseY};
    if (const auto it = known.constFind(key); it != known.cend())
        return it.value();
    const QFontMetricsF fm(font);
    // Room around the font's box for italics and accents beyond it.
    const qreal pad = fm.height();
    const int originX = int(std::ceil(pad * kScale)), originY = int(std::ceil((pad + fm.ascent()) * kScale));
    const qreal width = fm.horizontalAdvance(ch) + 2 * pad, height = fm.height() + 2 * pad;
    QImage image(int(std::ceil(width * kScale)) + 1, int(std::ceil(height * kScale)) + 1, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.translate(originX + qreal(phaseX) / kPhases, originY + qreal(phaseY) / kPhases);
        p.scale(kScale, kScale);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(0, 0), ch);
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
    const QRect box = x1 >= 0 ? QRect(QPoint(x0 - originX, y0 - originY), QPoint(x1 - originX, y1 - originY)) : QRect();
    if (known.size() >= 200000)
        known.clear();
    known.insert(std::move(key), box);
    return box;
}

// The ink of each character of a text (a letter with its accents, a
// surrogate pair) whose baseline starts at `pos` on the page, in report
// units, as whole pixels of 600 dpi; characters without ink are left
// out. A rule beside one character of a long text keeps its distance from
// that character as much as from a text of one.
struct CharInk {
    QString ch;
    QRectF ink;
};

std::vector<CharInk> charInks(const QFont &font, const QString &text, QPointF pos)
{
    std::vector<CharInk> out;
    const QFontMetricsF fm(font);
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    while (chars.toNextBoundary() != -1) {
        const qsizetype to = chars.position();
        const QString ch = text.mid(from, to - from);
        if (!ch.trimmed().isEmpty()) {
            const QPointF at = (pos + QPointF(from == 0 ? 0 : fm.horizontalAdvance(text.left(from)), 0)) * kScale;
            // The pixel the baseline starts in, and the eighth within it.
            qreal cellX = std::floor(at.x()), cellY = std::floor(at.y());
            int phaseX = int(std::lround((at.x() - cellX) * kPhases)), phaseY = int(std::lround((at.y() - cellY) * kPhases));
            if (phaseX == kPhases) {
                phaseX = 0;
                cellX += 1;
            }
            if (phaseY == kPhases) {
                phaseY = 0;
                cellY += 1;
            }
            const QRect px = charInkPixels(font, ch, phaseX, phaseY);
            if (!px.isEmpty())
                out.push_back({ch, QRectF((cellX + px.left()) / kScale, (cellY + px.top()) / kScale,
                                          px.width() / kScale, px.height() / kScale)});
        }
        from = to;
    }
    return out;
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
    // The check is stricter than the paper by a pixel of 600 dpi: a
    // character is drawn here by Qt, on paper (and by a PDF viewer) by
    // another rasteriser, whose smoothing darkens a pixel more or less at
    // the edge of a stroke.
    const qreal least = (InkClearanceMm + 25.4 / 600) * kUnitsPerMm;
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
        qreal worst = least;
        QString where, which;
        for (const CharInk &c : charInks(t.font, t.text, t.pos)) {
            const QRectF &ink = c.ink;
            for (const Rule *r : near) {
                const qreal along0 = r->horizontal ? ink.left() : ink.top();
                const qreal along1 = r->horizontal ? ink.right() : ink.bottom();
                if (r->to <= along0 || r->from >= along1 || coverage(near, *r, along0, along1) < 0.6)
                    continue;
                const qreal lo = r->horizontal ? ink.top() : ink.left();
                const qreal hi = r->horizontal ? ink.bottom() : ink.right();
                // The rule as a render shows it: the pixels it covers by
                // more than half.
                const qreal ruleLo = std::round((r->at - r->half) * kScale) / kScale;
                const qreal ruleHi = std::round((r->at + r->half) * kScale) / kScale;
                qreal gap = 0;
                QString side;
                if (ruleHi <= lo) {
                    gap = lo - ruleHi;
                    side = r->horizontal ? QStringLiteral("the rule above") : QStringLiteral("the rule to its left");
                } else if (ruleLo >= hi) {
                    gap = ruleLo - hi;
                    side = r->horizontal ? QStringLiteral("the rule below") : QStringLiteral("the rule to its right");
                } else {
                    gap = -std::min(hi - ruleLo, ruleHi - lo);
                    side = QStringLiteral("a rule across it");
                }
                if (gap < worst) {
                    worst = gap;
                    where = side;
                    which = c.ch;
                }
            }
        }
        if (where.isEmpty())
            continue;
        const QString what = which == t.text ? QStringLiteral("\"%1\"").arg(t.text)
                                             : QStringLiteral("\"%1\" of \"%2\"").arg(which, t.text);
        faults << QStringLiteral("%1 at %2, %3 mm: ink %4 mm from %5")
                      .arg(what, mm(t.pos.x()), mm(t.pos.y()), mm(worst), where);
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
