#include "core/report/ReportPage.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>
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

void ReportPage::paint(QPainter &painter, qreal scale) const
{
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    std::vector<QFont> fonts;
    fonts.reserve(m_fonts.size());
    for (const ReportFont &f : m_fonts)
        fonts.push_back(f.toQFont());
    int currentFont = -1;
    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    for (const Op &op : m_ops) {
        switch (op.kind) {
        case Op::Text:
            if (currentFont != op.font) {
                painter.setFont(fonts[op.font]);
                currentFont = op.font;
            }
            painter.setPen(QColor::fromRgba(op.color));
            painter.drawText(op.geom.topLeft(), op.text);
            break;
        case Op::Line: {
            QColor c = QColor::fromRgba(op.color);
            qreal width = 1.0;
            Qt::PenStyle ps = Qt::SolidLine;
            switch (op.style) {
            case LineStyle::Thin: width = 0.5; break;
            case LineStyle::Dashed: ps = Qt::DashLine; break;
            case LineStyle::HalfTone:
                width = 0.5;
                c = QColor(128, 128, 128, c.alpha());
                break;
            default: break;
            }
            pen.setColor(c);
            pen.setWidthF(width);
            pen.setStyle(ps);
            painter.setPen(pen);
            painter.drawLine(QLineF(op.geom.topLeft(), op.geom.bottomRight()));
            break;
        }
        case Op::Fill:
            painter.fillRect(op.geom, QColor::fromRgba(op.color));
            break;
        }
    }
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
