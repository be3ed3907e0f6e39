#pragma once
#include "core/report/DisplayMask.h"
#include "core/report/ReportFont.h"
#include "core/report/ReportPage.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// A text box of a report panel: its text (through an optional display
// mask), font, colour, alignment, inner margins, background and the four
// rules around it. Geometry is relative to the panel (or grid cell) that
// prints it. A disabled item prints nothing, neither text nor rules.
// A line too long for its box is cut after its last whole character that
// fits, so the page holds exactly what prints (set word wrap where a box
// must hold several lines; wrapped lines are not cut). A fixed label of a
// form is never cut: fitted to its box, a text too large for it is drawn
// whole at the largest smaller size that it fits at. An entry of a form
// is never cut either: condensed to its box, a line too wide for it is
// drawn narrower at its own height. Rules lie on the
// box's edges; the second line of a double rule lies inside the box.
class ReportItem {
public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Center, Bottom };
    // Equal spacing spreads the characters over the box: Horizontal from
    // the left to the right edge (one line), Vertical from top to bottom
    // (one character per line, centred), as vertical captions print.
    enum class Spacing { None, Horizontal, Vertical };
    enum Side { Top = 0, Left = 1, Right = 2, Bottom = 3 };

    explicit ReportItem(QString name = QString(), QRectF rect = QRectF());

    const QString &name() const { return m_name; }

    QRectF rect() const { return m_rect; }
    void setRect(const QRectF &r) { m_rect = r; }
    void setRect(qreal left, qreal top, qreal width, qreal height) { m_rect = QRectF(left, top, width, height); }
    void setLeft(qreal l) { m_rect.moveLeft(l); }
    void setWidth(qreal w) { m_rect.setWidth(w); }

    const QString &text() const { return m_text; }
    ReportItem &setText(const QString &t) { m_text = t; return *this; }
    // Line breaks may be "\r\n", "\n\r", "\n" or "\r".

    const QString &mask() const { return m_mask; }
    ReportItem &setMask(const QString &m);
    // The text as printed: the mask applied.
    QString displayText() const;

    const ReportFont &font() const { return m_font; }
    ReportItem &setFont(const ReportFont &f);
    QColor color() const { return m_color; }
    ReportItem &setColor(QColor c) { m_color = c; return *this; }
    QColor lineColor() const { return m_lineColor; }
    ReportItem &setLineColor(QColor c) { m_lineColor = c; return *this; }
    QColor background() const { return m_background; }  // invalid = none
    ReportItem &setBackground(QColor c) { m_background = c; return *this; }

    ReportItem &setAlignment(HAlign h, VAlign v = VAlign::Center) { m_hAlign = h; m_vAlign = v; return *this; }
    HAlign hAlign() const { return m_hAlign; }
    VAlign vAlign() const { return m_vAlign; }
    ReportItem &setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }
    // Fitted to its box (without word wrap): a text wider than the box, or
    // written downwards and taller than it, is drawn at a smaller size,
    // whole, instead of being cut.
    ReportItem &setFitToBox(bool on) { m_fitToBox = on; return *this; }
    bool fitToBox() const { return m_fitToBox; }
    // Condensed to its box (one line, without word wrap or spacing): a line
    // wider than the box is drawn condensed sideways, its height kept, by
    // as much as it needs down to leastStretch percent of its width (the
    // font's stretch); a line still wider at that is cut. 0: never.
    ReportItem &setCondenseToBox(int leastStretch) { m_condenseLeast = leastStretch; return *this; }
    int condenseToBox() const { return m_condenseLeast; }
    ReportItem &setSpacing(Spacing s) { m_spacing = s; return *this; }
    Spacing spacing() const { return m_spacing; }
    // Inner margins between the box and its text.
    ReportItem &setMargins(qreal left, qreal right) { m_marginLeft = left; m_marginRight = right; return *this; }
    // Inner margins above and below the text (its rules stay on the box).
    ReportItem &setVMargins(qreal top, qreal bottom) { m_marginTop = top; m_marginBottom = bottom; return *this; }

    LineStyle line(Side s) const { return m_lines[s]; }
    ReportItem &setLine(Side s, LineStyle style) { m_lines[s] = style; return *this; }
    ReportItem &setLines(LineStyle top, LineStyle left, LineStyle right, LineStyle bottom);
    ReportItem &setFrame(LineStyle style) { return setLines(style, style, style, style); }
    // Rounds the corners of a frame of four equal single rules.
    ReportItem &setCornerRadius(qreal radius) { m_cornerRadius = radius; return *this; }
    qreal cornerRadius() const { return m_cornerRadius; }

    bool isEnabled() const { return m_enabled; }
    ReportItem &setEnabled(bool on) { m_enabled = on; return *this; }

    // Draws the item with its panel's origin at `origin`.
    void render(ReportPage &page, QPointF origin) const;

private:
    QString m_name;
    QRectF m_rect;
    QString m_text;
    QString m_mask;
    DisplayMask m_parsedMask;
    ReportFont m_font;
    // The font the text is drawn in: m_font, or for an item fitted to its
    // box the size its last text fitted at, with what it was fitted for.
    mutable ReportFont m_drawn;
    struct Fitted {
        QString text;
        qreal width = -1, height = -1;
        bool vertical = false;
        int size = 0;
    };
    mutable Fitted m_fitted;
    void useFittedFont(const QString &text, qreal width, qreal height) const;
    void useCondensedFont(const QString &text, qreal width) const;
    // The bounds of m_font itself, for a condensed item's measure.
    mutable const ReportFont::WidthBound *m_ownBound = nullptr;
    void drawIn(const ReportFont &font) const;
    // The font's metrics, looked up on the first render after a font change.
    mutable const QFontMetricsF *m_metrics = nullptr;
    mutable const ReportFont::WidthBound *m_widthBound = nullptr;
    // The lines of a text printed, cut to the box, with their widths (-1:
    // not measured yet, and surely narrower than the box): a form prints
    // the same labels on every sheet, and they are measured once.
    // The characters of a line spread over the box, with their widths.
    struct SpreadChars {
        bool measured = false;
        QStringList chars;
        std::vector<qreal> widths;
        qreal sum = 0;
    };
    struct MeasuredLines {
        QString text;
        qreal width = -1;
        QStringList lines;
        std::vector<qreal> widths;
        std::vector<SpreadChars> spread;  // per line, when spread
    };
    // The last few texts printed in the drawn font (forgotten when it or
    // the word wrap changes), by text and width: a grid prints the same
    // texts row after row in the items of its sub-panel, sheet after sheet.
    static constexpr size_t kKeptTexts = 8;
    mutable std::vector<MeasuredLines> m_measured;
    mutable size_t m_current = 0;  // the entry printed last
    mutable size_t m_next = 0;     // the entry a new text takes
    void forgetMeasured() const;
    // The same for a text printed one character under the other.
    mutable QString m_verticalText;
    mutable SpreadChars m_vertical;
    const SpreadChars &spreadChars(qsizetype line) const;
    const SpreadChars &verticalChars(const QString &text) const;
    const QFontMetricsF &metrics() const;
    const ReportFont::WidthBound &widthBound() const;
    MeasuredLines &measuredLines(const QString &text, qreal width) const;
    QColor m_color = Qt::black;
    QColor m_lineColor = Qt::black;
    QColor m_background;
    HAlign m_hAlign = HAlign::Left;
    VAlign m_vAlign = VAlign::Center;
    Spacing m_spacing = Spacing::None;
    bool m_wordWrap = false;
    bool m_fitToBox = false;
    int m_condenseLeast = 0;
    bool m_enabled = true;
    qreal m_marginLeft = 0, m_marginRight = 0, m_marginTop = 0, m_marginBottom = 0;
    qreal m_cornerRadius = 0;
    LineStyle m_lines[4] = {LineStyle::None, LineStyle::None, LineStyle::None, LineStyle::None};
};

// The inner margin that keeps a text at least 1 mm clear of a rule of the
// given style on its box's edge, drawn by the box itself (a double rule's
// second line lies inside the box) or by the neighbouring box.
qreal RuleClearance(LineStyle style = LineStyle::Solid);

// Breaks a text into lines: at its line breaks, and, when width > 0, where
// a line would grow wider than width (between characters; a blank at the
// break is dropped).
QStringList BreakTextLines(const QString &text, const QFontMetricsF &fm, qreal width);

// The line itself when it is no wider than width, else its longest start
// of whole characters that is.
QString FitTextToWidth(const QString &line, const QFontMetricsF &fm, qreal width);
