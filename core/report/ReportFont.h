#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <vector>

class QPainter;

// A font of a report item. The face may be given by its Windows name as
// the form designs use it ("ＭＳ 明朝", "ＭＳ Ｐゴシック" ...); it is mapped to
// the IPA font of the same kind. size is the character height in report
// units (a 9 point font is 12 units).
struct ReportFont {
    QString face = QStringLiteral("ＭＳ 明朝");
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The characters' width in percent of their own, their height kept: a
    // line condensed sideways to fit its box (100: as the face draws it).
    int stretch = 100;

    ReportFont() = default;
    ReportFont(QString f, int s, bool b = false, bool i = false, bool u = false)
        : face(std::move(f)), size(s), bold(b), italic(i), underline(u) {}

    // Size in report units of a font given in points.
    static int fromPoints(qreal points) { return qRound(points * 96.0 / 72.0); }

    // The Qt font, with its size in pixels of the painter's coordinates
    // (report units while a page is painted).
    QFont toQFont() const;
    // Metrics in report units; cached per font.
    const QFontMetricsF &metrics() const;
    // Tells without laying a text out that it is no wider than width:
    // every character is drawn by the font itself (no fallback face) and
    // none is wider than the font's widest glyph. False says nothing: the
    // text must be measured. Cached per font, like the metrics.
    class WidthBound;
    const WidthBound &widthBound() const;
    // The largest stretch up to 100 at which the line, drawn in this font,
    // is no wider than width (100 when it fits as it is, 0 when it fits at
    // no stretch).
    int stretchToFit(const QString &line, qreal width) const;

    bool operator==(const ReportFont &o) const
    {
        // The face last: fonts of a form mostly differ in size, and compare often.
        return size == o.size && bold == o.bold && italic == o.italic && underline == o.underline
               && stretch == o.stretch && face == o.face;
    }
};

size_t qHash(const ReportFont &f, size_t seed = 0);

class ReportFont::WidthBound {
public:
    explicit WidthBound(const QFont &font);
    bool surelyFits(const QString &text, qreal width) const;
    // The text's advance as the font's metrics give it, kept for the texts
    // that come again (digits, single characters of spread text).
    qreal advance(const QString &text) const;
    // The font's line height and ascent, as its metrics give them (asked
    // for every text printed; the metrics would look them up every time).
    qreal height() const { return m_height; }
    qreal ascent() const { return m_ascent; }
    // The Qt font itself, as toQFont() gives it (painted with, kept so
    // that a page does not build its fonts again).
    const QFont &font() const { return m_font; }
    // Draws text in this font with its baseline starting at pos, as
    // QPainter::drawText(pos, text) draws it in font(), which the painter
    // must have: glyph for glyph at the same places. The text is laid out
    // once into glyph runs and kept (a form prints its labels, names and
    // figures again on every sheet); a text whose glyph runs could differ
    // from drawText's (an underlined font, line or tab characters,
    // right-to-left writing, a painter set to a direction of its own) is
    // drawn by drawText.
    void draw(QPainter &painter, QPointF pos, const QString &text) const;

private:
    // A text laid out in this font: its glyph runs, the glyphs placed from
    // its baseline start, or none where drawText draws it.
    struct Shaped {
        QList<QGlyphRun> runs;
        bool byDrawText = false;
    };
    const Shaped &shaped(const QString &text) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_height = 0, m_ascent = 0;
    mutable QHash<QString, qreal> m_advances;
    QRawFont m_raw;
    qreal m_charBound = 0;
    // Per character of the basic plane: 0 not asked yet, 1 the font's own, 2 not.
    mutable std::vector<quint8> m_own;
    // The texts laid out in this font, by text: kept per font, so that a
    // text is never drawn with another font's glyphs.
    mutable QHash<QString, Shaped> m_shaped;
};

// The IPA family for a Windows face: 明朝 -> IPAMincho (IPAexMincho when that
// is missing), Ｐ明朝 -> IPAPMincho, ゴシック -> IPAGothic, Ｐゴシック -> IPAPGothic.
// Other names are returned unchanged.
QString MapFontFace(const QString &windowsFace);
