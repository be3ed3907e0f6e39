#include "core/report/ReportItem.h"
#include "core/report/DisplayMask.h"

#include <QHash>
#include <QStringList>

ReportItem::ReportItem(QString name, QRectF rect) : m_name(std::move(name)), m_rect(rect) {}

QString ReportItem::displayText() const { return m_parsedMask.apply(m_text); }

ReportItem &ReportItem::setMask(const QString &m)
{
    if (m != m_mask) {
        m_mask = m;
        m_parsedMask = DisplayMask(m);
    }
    return *this;
}

ReportItem &ReportItem::setFont(const ReportFont &f)
{
    if (!(f == m_font)) {
        m_font = f;
        m_fitted = Fitted();
        m_ownBound = nullptr;
        drawIn(f);
    }
    return *this;
}

void ReportItem::drawIn(const ReportFont &font) const
{
    if (font == m_drawn)
        return;
    m_drawn = font;
    m_metrics = nullptr;
    m_widthBound = nullptr;
    forgetMeasured();
    m_verticalText.clear();
    m_vertical = SpreadChars();
}

namespace {

// What a text fitted to a box depends on. Forms build their items anew for
// every sheet while their labels and boxes stay the same, so the sizes
// found are kept for all items, not only for the item that found them.
struct FitKey {
    ReportFont font;
    bool vertical = false;
    QString text;
    qreal width = 0, height = 0;
    bool operator==(const FitKey &o) const
    {
        return font == o.font && vertical == o.vertical && text == o.text && width == o.width && height == o.height;
    }
};

size_t qHash(const FitKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.font.face, k.font.size, k.font.bold, k.font.italic, k.font.stretch, k.vertical, k.text,
                      k.width, k.height);
}

QHash<FitKey, int> &fittedSizes()
{
    static QHash<FitKey, int> sizes;
    return sizes;
}

// The largest size, down from the font's own, at which the text fits the
// box: each line within the width; downwards, each character within the
// width and all of them one under the other within the height.
int fittedSize(const FitKey &k)
{
    const QStringList lines = k.vertical ? QStringList() : BreakTextLines(k.text, k.font.metrics(), 0);
    QStringList chars;
    if (k.vertical)
        for (const QChar c : k.text)
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                chars << QString(c);
    const auto fits = [&](int size) {
        ReportFont f = k.font;
        f.size = size;
        const ReportFont::WidthBound &wb = f.widthBound();
        if (k.vertical && chars.size() * wb.height() > k.height + 0.01)
            return false;
        for (const QString &line : k.vertical ? chars : lines)
            if (!wb.surelyFits(line, k.width) && wb.advance(line) > k.width + 0.01)
                return false;
        return true;
    };
    int size = k.font.size;
    while (size > 1 && !fits(size))
        --size;
    return size;
}

} // namespace

void ReportItem::useFittedFont(const QString &text, qreal width, qreal height) const
{
    const bool vertical = m_spacing == Spacing::Vertical;
    if (m_fitted.text != text || m_fitted.width != width || m_fitted.height != height
        || m_fitted.vertical != vertical) {
        // A line that surely fits at the item's own size needs no search
        // (a grid gives its labels a new text in every row).
        const bool oneLine = !vertical && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
        if (oneLine && m_drawn == m_font && widthBound().surelyFits(text, width)) {
            m_fitted = {text, width, height, vertical, m_font.size};
            return;
        }
        FitKey key{m_font, vertical, text, width, height};
        QHash<FitKey, int> &known = fittedSizes();
        int size = 0;
        if (const auto it = known.constFind(key); it != known.cend()) {
            size = it.value();
        } else {
            size = fittedSize(key);
            // Bounded: texts that change from sheet to sheet do not pile up.
            if (known.size() >= 4096)
                known.clear();
            known.insert(std::move(key), size);
        }
        m_fitted = {text, width, height, vertical, size};
    }
    // Drawn in the fitted size already: nothing to copy or compare but the size.
    const ReportFont &d = m_drawn;
    if (d.size == m_fitted.size && d.bold == m_font.bold && d.italic == m_font.italic
        && d.underline == m_font.underline && d.stretch == m_font.stretch && d.face == m_font.face)
        return;
    ReportFont f = m_font;
    f.size = m_fitted.size;
    drawIn(f);
}

void ReportItem::useCondensedFont(const QString &text, qreal width) const
{
    if (!m_ownBound)
        m_ownBound = &m_font.widthBound();
    // Most lines fit as they are, and are not measured.
    int stretch = 100;
    if (!m_ownBound->surelyFits(text, width) && m_ownBound->advance(text) > width + 0.01)
        stretch = qMax(m_condenseLeast, m_font.stretchToFit(text, width));
    if (stretch == 100 || stretch == m_font.stretch) {
        drawIn(m_font);
        return;
    }
    ReportFont f = m_font;
    f.stretch = stretch;
    drawIn(f);
}

ReportItem &ReportItem::setWordWrap(bool on)
{
    if (on != m_wordWrap) {
        m_wordWrap = on;
        forgetMeasured();
    }
    return *this;
}

const QFontMetricsF &ReportItem::metrics() const
{
    if (!m_metrics)
        m_metrics = &m_drawn.metrics();
    return *m_metrics;
}

const ReportFont::WidthBound &ReportItem::widthBound() const
{
    if (!m_widthBound)
        m_widthBound = &m_drawn.widthBound();
    return *m_widthBound;
}

void ReportItem::forgetMeasured() const
{
    m_measured.clear();
    m_current = m_next = 0;
}

ReportItem::MeasuredLines &ReportItem::measuredLines(const QString &text, qreal width) const
{
    for (size_t i = 0; i < m_measured.size(); ++i)
        if (m_measured[i].width == width && m_measured[i].text == text) {
            m_current = i;
            return m_measured[i];
        }
    // A new text takes the place of the oldest; its storage is reused.
    if (m_measured.size() < kKeptTexts)
        m_measured.emplace_back();
    m_current = m_next < m_measured.size() ? m_next : m_measured.size() - 1;
    m_next = (m_current + 1) % kKeptTexts;
    MeasuredLines &m = m_measured[m_current];
    m.text = text;
    m.width = width;
    if (!m_wordWrap && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        m.lines.clear();
        m.lines.append(text);
    } else {
        m.lines = BreakTextLines(text, metrics(), m_wordWrap ? width : 0);
    }
    m.widths.clear();
    m.spread.clear();
    // A left-aligned line needs its width only to know that it fits, a
    // line spread over the box only to know that it fits (of more than one
    // character); a line that surely fits is not measured (its width is
    // then -1 and is measured when asked for).
    const bool widthUnused = !m_wordWrap && (m_spacing == Spacing::Horizontal
                                             || (m_hAlign == HAlign::Left && m_spacing == Spacing::None));
    for (QString &line : m.lines) {
        if (widthUnused && widthBound().surelyFits(line, width)) {
            m.widths.push_back(-1);
            continue;
        }
        qreal w = widthBound().advance(line);
        // Without wrap a line keeps to its box: it is cut where it would
        // cross into the neighbouring box.
        if (!m_wordWrap && w > width + 0.01) {
            line = FitTextToWidth(line, metrics(), width);
            w = widthBound().advance(line);
        }
        m.widths.push_back(w);
    }
    return m;
}

const ReportItem::SpreadChars &ReportItem::spreadChars(qsizetype line) const
{
    MeasuredLines &m = m_measured[m_current];
    std::vector<SpreadChars> &spread = m.spread;
    if (spread.size() < size_t(m.lines.size()))
        spread.resize(size_t(m.lines.size()));
    SpreadChars &c = spread[size_t(line)];
    if (c.measured)
        return c;
    const QString &text = m.lines.at(line);
    c.chars.reserve(text.size());
    c.widths.reserve(size_t(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        c.chars << text.mid(i, len);
        c.widths.push_back(widthBound().advance(c.chars.last()));
        c.sum += c.widths.back();
        i += len - 1;
    }
    c.measured = true;
    return c;
}

const ReportItem::SpreadChars &ReportItem::verticalChars(const QString &text) const
{
    if (m_vertical.measured && m_verticalText == text)
        return m_vertical;
    SpreadChars &c = m_vertical;
    c = SpreadChars();
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            continue;
        if (ch.isHighSurrogate() && i + 1 < text.size()) {
            c.chars << text.mid(i, 2);
            ++i;
        } else {
            c.chars << QString(ch);
        }
        c.widths.push_back(widthBound().advance(c.chars.last()));
    }
    c.measured = true;
    m_verticalText = text;
    return c;
}

ReportItem &ReportItem::setLines(LineStyle top, LineStyle left, LineStyle right, LineStyle bottom)
{
    m_lines[Top] = top;
    m_lines[Left] = left;
    m_lines[Right] = right;
    m_lines[Bottom] = bottom;
    return *this;
}

qreal RuleClearance(LineStyle style)
{
    // 1 mm and a hair more, for the rounding of the printer's glyph
    // positions.
    constexpr qreal kGap = 96.0 / 25.4 + 0.1;
    switch (style) {
    case LineStyle::None: return kGap;
    case LineStyle::Thin:
    case LineStyle::HalfTone: return kGap + 0.25;
    case LineStyle::Double: return kGap + 2.25;
    case LineStyle::Solid:
    case LineStyle::Dashed: return kGap + 0.5;
    }
    return kGap + 0.5;
}

QStringList BreakTextLines(const QString &text, const QFontMetricsF &fm, qreal width)
{
    if (width <= 0 && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return QStringList{text};
    QStringList paragraphs;
    {
        QString cur;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                paragraphs << cur;
                cur.clear();
                // "\r\n" and "\n\r" are one break.
                if (i + 1 < text.size()) {
                    const QChar n = text.at(i + 1);
                    if ((n == QLatin1Char('\r') || n == QLatin1Char('\n')) && n != c)
                        ++i;
                }
            } else {
                cur += c;
            }
        }
        paragraphs << cur;
    }
    if (width <= 0)
        return paragraphs;
    QStringList lines;
    for (const QString &p : paragraphs) {
        if (fm.horizontalAdvance(p) <= width + 0.01) {
            lines << p;
            continue;
        }
        QString cur;
        for (int i = 0; i < p.size(); ++i) {
            int len = (p.at(i).isHighSurrogate() && i + 1 < p.size()) ? 2 : 1;
            const QString ch = p.mid(i, len);
            if (!cur.isEmpty() && fm.horizontalAdvance(cur + ch) > width + 0.01) {
                lines << cur;
                cur.clear();
                if (ch == QLatin1String(" ")) {
                    i += len - 1;
                    continue;
                }
            }
            cur += ch;
            i += len - 1;
        }
        lines << cur;
    }
    return lines;
}

QString FitTextToWidth(const QString &line, const QFontMetricsF &fm, qreal width)
{
    if (fm.horizontalAdvance(line) <= width + 0.01)
        return line;
    qsizetype end = 0;
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype len = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        if (fm.horizontalAdvance(line.left(i + len)) > width + 0.01)
            break;
        i += len;
        end = i;
    }
    return line.left(end);
}

void ReportItem::render(ReportPage &page, QPointF origin) const
{
    if (!m_enabled)
        return;
    const QRectF r = m_rect.translated(origin);
    if (m_background.isValid())
        page.fillRect(r, m_background);

    QString masked;
    const QString &text = m_parsedMask.isEmpty() ? m_text : (masked = m_parsedMask.apply(m_text));
    if (!text.isEmpty()) {
        // The text's room: the box less its margins above and below.
        const QRectF room = m_marginTop > 0 || m_marginBottom > 0 ? r.adjusted(0, m_marginTop, 0, -m_marginBottom) : r;
        const qreal left = r.left() + m_marginLeft;
        const qreal width = r.width() - m_marginLeft - m_marginRight;
        if (m_fitToBox && !m_wordWrap)
            useFittedFont(text, width, room.height());
        else if (m_condenseLeast > 0 && !m_wordWrap && m_spacing == Spacing::None && !text.contains(QLatin1Char('\r'))
                 && !text.contains(QLatin1Char('\n')))
            useCondensedFont(text, width);
        else
            drawIn(m_font);
        const ReportFont::WidthBound &wb = widthBound();
        const qreal lineHeight = wb.height();
        const qreal ascent = wb.ascent();
        // The font and colour of all the item's texts, looked up once.
        int font = -1;
        const QRgb color = m_color.rgba();
        const auto addText = [&](QPointF pos, const QString &t) {
            if (t.isEmpty())
                return;
            if (font < 0)
                font = page.fontIndex(m_drawn);
            page.addText(pos, t, quint16(font), color);
        };
        if (m_spacing == Spacing::Vertical) {
            const SpreadChars &v = verticalChars(text);
            const int n = int(v.chars.size());
            const qreal gap = n > 1 ? (room.height() - n * lineHeight) / (n - 1) : 0;
            const qreal step = lineHeight + qMax<qreal>(0, gap);
            qreal top = n > 1 && gap >= 0 ? room.top() : room.top() + (room.height() - n * lineHeight) / 2;
            for (int i = 0; i < n; ++i) {
                const qreal x = left + (width - v.widths[size_t(i)]) / 2;
                addText(QPointF(x, top + ascent), v.chars.at(i));
                top += step;
            }
        } else {
            MeasuredLines &measured = measuredLines(text, width);
            const QStringList &lines = measured.lines;
            const qreal block = lines.size() * lineHeight;
            qreal top = room.top();
            if (m_vAlign == VAlign::Center)
                top = room.top() + (room.height() - block) / 2;
            else if (m_vAlign == VAlign::Bottom)
                top = room.bottom() - block;
            for (qsizetype n = 0; n < lines.size(); ++n) {
                const QString &line = lines.at(n);
                const qreal baseline = top + ascent;
                // The width, measured here when it was not yet: a
                // left-aligned line is drawn without it, and a spread line
                // that surely fits (-1) is narrower than its box.
                const auto lineWidth = [&] {
                    qreal &w = measured.widths[size_t(n)];
                    if (w < 0)
                        w = widthBound().advance(line);
                    return w;
                };
                if (m_spacing == Spacing::Horizontal && line.size() > 1
                    && (measured.widths[size_t(n)] < 0 || lineWidth() < width)) {
                    // Spread the characters so the first starts at the left edge
                    // and the last ends at the right edge.
                    const SpreadChars &c = spreadChars(n);
                    const qreal gap = c.chars.size() > 1 ? (width - c.sum) / (c.chars.size() - 1) : 0;
                    qreal x = left;
                    for (qsizetype i = 0; i < c.chars.size(); ++i) {
                        addText(QPointF(x, baseline), c.chars.at(i));
                        x += c.widths[size_t(i)] + gap;
                    }
                } else {
                    qreal x = left;
                    if (m_hAlign == HAlign::Center || (m_spacing == Spacing::Horizontal && line.size() == 1))
                        x = left + (width - lineWidth()) / 2;
                    else if (m_hAlign == HAlign::Right)
                        x = left + width - lineWidth();
                    addText(QPointF(x, baseline), line);
                }
                top += lineHeight;
            }
        }
    }

    if (m_lines[Top] == LineStyle::None && m_lines[Left] == LineStyle::None && m_lines[Right] == LineStyle::None
        && m_lines[Bottom] == LineStyle::None)
        return;
    const QRgb lineColor = m_lineColor.rgba();
    if (m_cornerRadius > 0 && m_lines[Top] != LineStyle::Double && m_lines[Top] == m_lines[Left]
        && m_lines[Top] == m_lines[Right] && m_lines[Top] == m_lines[Bottom]) {
        page.addRoundedFrame(r, m_cornerRadius, m_lines[Top], lineColor);
        return;
    }
    const auto rule = [&](Side side, QPointF from, QPointF to, QPointF inward) {
        if (m_lines[side] != LineStyle::None)
            page.addRule(QLineF(from, to), m_lines[side], lineColor, inward);
    };
    rule(Top, r.topLeft(), r.topRight(), QPointF(0, 1));
    rule(Left, r.topLeft(), r.bottomLeft(), QPointF(1, 0));
    rule(Right, r.topRight(), r.bottomRight(), QPointF(-1, 0));
    rule(Bottom, r.bottomLeft(), r.bottomRight(), QPointF(0, -1));
}
