#pragma once
#include "core/report/ReportFont.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;
class QImage;

// Styles of the rules drawn on forms.
enum class LineStyle : quint8 {
    None,
    Solid,     // single rule, 1 unit wide
    Thin,      // half-width rule, 0.5 unit
    Double,    // two thin rules 2 units apart (the second inside the box)
    Dashed,    // single dashed rule
    HalfTone,  // thin grey rule
};

// One finished page: what the layout produced, as positioned text runs,
// rules and filled boxes in report units. The same page paints the
// preview at any zoom, a printer and a PDF file, so the preview shows
// exactly what prints.
class ReportPage {
public:
    ReportPage() = default;
    explicit ReportPage(QSizeF size) : m_size(size) {}
    ReportPage(const ReportPage &) = default;
    ReportPage(ReportPage &&) noexcept = default;
    ReportPage &operator=(const ReportPage &) = default;
    ReportPage &operator=(ReportPage &&) noexcept = default;
    ~ReportPage();

    QSizeF size() const { return m_size; }
    int number() const { return m_number; }
    void setNumber(int n) { m_number = n; }

    // Text with its baseline starting at pos.
    void addText(QPointF pos, const QString &text, const ReportFont &font, QColor color);
    // A rule; inward is the direction a double rule's second line lies in.
    void addLine(QLineF line, LineStyle style, QColor color, QPointF inward = QPointF());
    void fillRect(const QRectF &rect, QColor color);
    // The same for an item that draws several texts or rules: its font as
    // fontIndex() gives it and its colours as ARGB values, looked up once.
    quint16 fontIndex(const ReportFont &f);
    void addText(QPointF pos, const QString &text, quint16 font, QRgb color);
    void addRule(QLineF line, LineStyle style, QRgb color, QPointF inward = QPointF());
    // A frame whose corners are quarter circles of the given radius (a
    // stamp box), drawn as rules: the arcs in short straight pieces.
    void addRoundedFrame(const QRectF &rect, qreal radius, LineStyle style, QRgb color);

    // Paints the page with its top-left corner at the painter's origin,
    // one report unit being `scale` device pixels of the painter.
    void paint(QPainter &painter, qreal scale) const;
    // The page as an image at the given zoom (1.0 = 96 dpi), white paper.
    QImage toImage(qreal zoom) const;

    // Every text of the page in drawing order (for tests and searches).
    QStringList texts() const;
    // The texts with their baseline starts, in drawing order.
    struct TextRun {
        QPointF pos;
        QString text;
        int size = 0;  // the font's size
        // The text's box: its advance wide, from the font's ascent above
        // the baseline to its descent below.
        QRectF box;
    };
    std::vector<TextRun> textRuns() const;
    bool isEmpty() const { return m_ops.empty(); }
    size_t operationCount() const { return m_ops.size(); }
    // Room for that many operations, taken from the storage of a page that
    // is gone where it is large enough.
    void reserve(size_t operations);

private:
    struct Op {
        enum Kind : quint8 { Text, Line, Fill } kind = Text;
        LineStyle style = LineStyle::None;
        quint16 font = 0;
        QRgb color = 0;
        QRectF geom;   // Text: pos in topLeft; Line: p1 topLeft, p2 bottomRight; Fill: rect
        QString text;
    };
    QSizeF m_size;
    int m_number = 0;
    std::vector<Op> m_ops;
    std::vector<ReportFont> m_fonts;
    size_t m_lastFont = 0;

    // The largest storage of the pages gone on this thread, emptied.
    static std::vector<Op> &spareOps();
};
