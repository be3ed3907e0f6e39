#include "core/report/ReportFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

bool familyInstalled(const QString &family)
{
    static QHash<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end())
        it = known.insert(family, QFontDatabase::hasFamily(family));
    return *it;
}

QString firstInstalled(std::initializer_list<const char *> families)
{
    for (const char *f : families) {
        const QString name = QString::fromLatin1(f);
        if (familyInstalled(name))
            return name;
    }
    return QString::fromLatin1(*families.begin());
}

} // namespace

QString MapFontFace(const QString &windowsFace)
{
    // Half- and full-width letters and blanks both occur in the designs.
    QString f = windowsFace;
    f.replace(QChar(0xFF30), QLatin1Char('P'));  // Ｐ
    f.replace(QChar(0xFF2D), QLatin1Char('M'));  // Ｍ
    f.replace(QChar(0xFF33), QLatin1Char('S'));  // Ｓ
    f.remove(QChar(0x3000));
    f.remove(QLatin1Char(' '));
    const bool proportional = f.contains(QStringLiteral("P明朝")) || f.contains(QStringLiteral("Pゴシック"))
                              || f.contains(QLatin1String("PMincho"), Qt::CaseInsensitive)
                              || f.contains(QLatin1String("PGothic"), Qt::CaseInsensitive);
    if (f.contains(QStringLiteral("明朝")) || f.contains(QLatin1String("Mincho"), Qt::CaseInsensitive))
        return proportional ? firstInstalled({"IPAPMincho", "IPAexMincho"})
                            : firstInstalled({"IPAMincho", "IPAexMincho"});
    if (f.contains(QStringLiteral("ゴシック")) || f.contains(QLatin1String("Gothic"), Qt::CaseInsensitive))
        return proportional ? firstInstalled({"IPAPGothic", "IPAexGothic"})
                            : firstInstalled({"IPAGothic", "IPAexGothic"});
    return windowsFace;
}

QFont ReportFont::toQFont() const
{
    QFont f(MapFontFace(face));
    f.setPixelSize(qMax(1, size));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    if (stretch != 100)
        f.setStretch(qBound(1, stretch, 4000));
    // Unhinted metrics are the same on screen, printer and PDF, so a line
    // breaks and aligns alike in the preview and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

const QFontMetricsF &ReportFont::metrics() const
{
    static QHash<ReportFont, std::shared_ptr<QFontMetricsF>> cache;
    auto it = cache.find(*this);
    if (it == cache.end())
        it = cache.insert(*this, std::make_shared<QFontMetricsF>(toQFont()));
    return **it;
}

const ReportFont::WidthBound &ReportFont::widthBound() const
{
    static QHash<ReportFont, std::shared_ptr<WidthBound>> cache;
    auto it = cache.find(*this);
    if (it == cache.end())
        it = cache.insert(*this, std::make_shared<WidthBound>(toQFont()));
    return **it;
}

ReportFont::WidthBound::WidthBound(const QFont &font)
    : m_font(font), m_metrics(font), m_raw(QRawFont::fromFont(font)), m_own(0x10000, 0)
{
    // The widest advance of the font as its metrics give it, rounded to a
    // whole unit: half a unit more keeps the bound above every glyph.
    m_charBound = QFontMetricsF(font).maxWidth() + 0.5;
    m_height = m_metrics.height();
    m_ascent = m_metrics.ascent();
    if (!m_raw.isValid())
        m_charBound = 0;
}

qreal ReportFont::WidthBound::advance(const QString &text) const
{
    auto it = m_advances.constFind(text);
    if (it != m_advances.constEnd())
        return *it;
    // Bounded, so that a long run of different texts keeps memory flat.
    if (m_advances.size() >= 4096)
        m_advances.clear();
    const qreal w = m_metrics.horizontalAdvance(text);
    m_advances.insert(text, w);
    return w;
}

bool ReportFont::WidthBound::surelyFits(const QString &text, qreal width) const
{
    if (m_charBound <= 0 || text.size() * m_charBound > width)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSurrogate())
            return false;
        quint8 &own = m_own[u];
        if (own == 0)
            own = m_raw.supportsCharacter(c) ? 1 : 2;
        if (own != 1)
            return false;
    }
    return true;
}

int ReportFont::stretchToFit(const QString &line, qreal width) const
{
    ReportFont f = *this;
    f.stretch = 100;
    const qreal full = f.widthBound().advance(line);
    if (full <= width + 0.01)
        return 100;
    if (width <= 0)
        return 0;
    // The advance shrinks with the stretch about in proportion; the
    // glyphs' rounding may want a percent less.
    for (int s = qMin(99, int(std::floor(100 * width / full))); s >= 1; --s) {
        f.stretch = s;
        if (f.widthBound().advance(line) <= width + 0.01)
            return s;
    }
    return 0;
}

namespace {

// Characters that are written right to left, or turn the text's direction
// (a painter places them its own way).
bool rightToLeft(QChar::Direction d)
{
    switch (d) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDF:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

} // namespace

const ReportFont::WidthBound::Shaped &ReportFont::WidthBound::shaped(const QString &text) const
{
    auto it = m_shaped.constFind(text);
    if (it != m_shaped.constEnd())
        return *it;
    // Bounded, so that a long run of different texts keeps memory flat.
    if (m_shaped.size() >= 2048)
        m_shaped.clear();
    Shaped s;
    // drawText draws a decoration over the whole text, and places line
    // and tab characters its own way: such texts are left to it.
    s.byDrawText = m_font.underline() || m_font.overline() || m_font.strikeOut();
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || rightToLeft(c.direction()))
            s.byDrawText = true;
    if (!s.byDrawText) {
        // One line, its direction taken from the text as a painter takes
        // it for drawText, trailing blanks kept (drawText draws them too).
        QTextLayout layout(text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setPosition(QPointF(0, 0));
        layout.endLayout();
        if (layout.lineCount() != 1 || line.textStart() != 0 || line.textLength() != text.size()) {
            s.byDrawText = true;
        } else {
            // The glyphs placed from the baseline start: the layout puts
            // the baseline at the line's ascent (both whole 64ths of a
            // unit, so the difference is exact).
            const qreal ascent = line.ascent();
            s.runs = line.glyphRuns();
            for (QGlyphRun &run : s.runs) {
                QList<QPointF> positions = run.positions();
                for (QPointF &p : positions)
                    p.ry() -= ascent;
                run.setPositions(positions);
            }
        }
    }
    return *m_shaped.insert(text, std::move(s));
}

void ReportFont::WidthBound::draw(QPainter &painter, QPointF pos, const QString &text) const
{
    const Shaped &s = shaped(text);
    if (s.byDrawText || painter.layoutDirection() != Qt::LayoutDirectionAuto) {
        painter.drawText(pos, text);
        return;
    }
    // drawText starts its glyphs at the text's x in 64ths of a unit, cut
    // towards zero, and at its y as given.
    const QPointF start(qreal(qint64(pos.x() * 64)) / 64, pos.y());
    for (const QGlyphRun &run : s.runs)
        painter.drawGlyphRun(start, run);
}

size_t qHash(const ReportFont &f, size_t seed)
{
    return qHashMulti(seed, f.face, f.size, f.bold, f.italic, f.underline, f.stretch);
}
