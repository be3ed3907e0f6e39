#include "core/report/ReportLayout.h"
#include "core/report/ReportPage.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

Q_DECLARE_METATYPE(ReportFont)

// How the report layer hands a page to the device: each rule once, the
// rules of one pen in one call, a rule under a fill or text kept under it,
// and texts without a pen change of their own.

namespace {

// A device that keeps what was drawn on it, in order.
class RecordingEngine : public QPaintEngine {
public:
    struct Event {
        enum Kind { Lines, Text, Fill } kind;
        QPen pen;
        std::vector<QLineF> lines;  // Lines: in page units
        QString text;
        QRectF rect;  // Fill
        QFont font;   // Text
    };
    std::vector<Event> events;
    int penChanges = 0;
    qreal scale = 1;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyPen) {
            m_pen = state.pen();
            ++penChanges;
        }
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawLines(const QLineF *lines, int count) override
    {
        Event e{Event::Lines, m_pen, {}, {}, {}};
        const QTransform back = m_transform.inverted();
        for (int i = 0; i < count; ++i)
            e.lines.push_back(back.map(lines[i]));
        events.push_back(std::move(e));
    }
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        events.push_back({Event::Text, m_pen, {}, item.text(), {}, item.font()});
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            events.push_back({Event::Fill, m_pen, {}, {}, m_transform.inverted().mapRect(rects[i])});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}

private:
    QPen m_pen;
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 800;
        case PdmHeight: return 1100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }
};

// The page painted on a recording device at the given scale.
std::vector<RecordingEngine::Event> painted(const ReportPage &page, qreal scale = 1, int *penChanges = nullptr)
{
    RecordingDevice device;
    {
        QPainter p(&device);
        page.paint(p, scale);
    }
    if (penChanges)
        *penChanges = device.engine.penChanges;
    return device.engine.events;
}

// A rule as a comparable value: its ends in order, rounded to 1/1000 unit.
QString segment(const QLineF &l)
{
    QPointF a = l.p1(), b = l.p2();
    if (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y()))
        std::swap(a, b);
    return QString::asprintf("%.3f,%.3f-%.3f,%.3f", a.x(), a.y(), b.x(), b.y());
}

QStringList paintedRules(const std::vector<RecordingEngine::Event> &events, int *calls = nullptr)
{
    QStringList out;
    int n = 0;
    for (const auto &e : events)
        if (e.kind == RecordingEngine::Event::Lines) {
            ++n;
            for (const QLineF &l : e.lines)
                out << segment(l) + QLatin1Char(' ') + QString::number(e.pen.widthF()) + QLatin1Char(' ')
                           + e.pen.color().name() + QLatin1Char(' ') + QString::number(int(e.pen.style()));
        }
    if (calls)
        *calls = n;
    out.sort();
    return out;
}

// Where in the painted events the rule with these ends was drawn, -1 not at all.
int eventOf(const std::vector<RecordingEngine::Event> &events, const QLineF &rule)
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == RecordingEngine::Event::Lines)
            for (const QLineF &l : events[i].lines)
                if (segment(l) == segment(rule))
                    return int(i);
    return -1;
}

int eventOf(const std::vector<RecordingEngine::Event> &events, RecordingEngine::Event::Kind kind,
            const QString &text = QString())
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].kind == kind && (text.isEmpty() || events[i].text == text))
            return int(i);
    return -1;
}

// A text drawn on white paper as QPainter::drawText draws it, in the
// page's image at the given zoom: the reference of what a page paints.
QImage drawnByDrawText(QSizeF size, qreal zoom, QPointF pos, const QString &text, const ReportFont &font,
                       QColor color)
{
    QImage img(qMax(1, int(std::ceil(size.width() * zoom))), qMax(1, int(std::ceil(size.height() * zoom))),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(zoom, zoom);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font.toQFont());
    p.setPen(color);
    p.drawText(pos, text);
    return img;
}

QImage pageImage(QSizeF size, qreal zoom, QPointF pos, const QString &text, const ReportFont &font, QColor color)
{
    ReportPage page(size);
    page.addText(pos, text, font, color);
    return page.toImage(zoom);
}

} // namespace

class TestReportPaint : public QObject {
    Q_OBJECT
private slots:
    void sharedEdgesPaintedOnce_data();
    void sharedEdgesPaintedOnce();
    void rulesKeepTheirPlaceUnderFillsAndTexts();
    void textsShareTheirPen();
    void textsGoFontByFont();
    void glyphRunsDrawAsDrawText_data();
    void glyphRunsDrawAsDrawText();
    void glyphRunsKeptPerFont_data();
    void glyphRunsKeptPerFont();
};

void TestReportPaint::sharedEdgesPaintedOnce_data()
{
    QTest::addColumn<std::function<void(ReportPage &)>>("build");
    QTest::addColumn<int>("rules");  // distinct rules painted
    QTest::addColumn<int>("calls");  // drawLines calls, one per pen

    // A 3 x 3 table of framed cells: 36 sides, 24 edges.
    QTest::newRow("framed cells") << std::function<void(ReportPage &)>([](ReportPage &page) {
        ReportLayout rep;
        ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 300, 90));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.addItem(QString(), 100 * c, 30 * r, 100, 30, QStringLiteral("x")).setFrame(LineStyle::Solid);
        page = rep.renderPage();
    }) << 24 << 1;
    // Framed cells of a grid in a frame of its own: the cells' sides
    // along the frame are other rules (other ends) and stay.
    QTest::newRow("grid in a frame") << std::function<void(ReportPage &)>([](ReportPage &page) {
        ReportLayout rep;
        ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 400, 100));
        p.addItem(QString(), 0, 0, 400, 100).setFrame(LineStyle::Solid);
        ReportGrid &g = p.addGrid(QStringLiteral("G"), 4, 5, QRectF(0, 0, 400, 100));
        g.addItem(QString(), 0, 0, 100, 20, QStringLiteral("1"))
            .setFrame(LineStyle::Solid)
            .setAlignment(ReportItem::HAlign::Center);
        page = rep.renderPage();
    }) << (4 * 6 + 5 * 5 + 4) << 1;
    // Double rules between neighbours: the outer lines meet, the inner
    // lines lie inside each box.
    QTest::newRow("double rules") << std::function<void(ReportPage &)>([](ReportPage &page) {
        ReportLayout rep;
        ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 200, 40));
        p.addItem(QString(), 0, 0, 100, 40).setFrame(LineStyle::Double);
        p.addItem(QString(), 100, 0, 100, 40).setFrame(LineStyle::Double);
        page = rep.renderPage();
    }) << (2 * 8 - 1) << 1;
    // The same ends taken the other way round, drawn by a hook.
    QTest::newRow("reversed") << std::function<void(ReportPage &)>([](ReportPage &page) {
        page = ReportPage(QSizeF(200, 200));
        page.addLine(QLineF(10, 10, 90, 10), LineStyle::Solid, Qt::black);
        page.addLine(QLineF(90, 10, 10, 10), LineStyle::Solid, Qt::black);
        page.addLine(QLineF(10, 10, 10, 90), LineStyle::Solid, Qt::black);
    }) << 2 << 1;
    // Another style, width or colour on the same ends is another rule;
    // a dashed rule taken the other way round starts its dashes elsewhere.
    QTest::newRow("other pens") << std::function<void(ReportPage &)>([](ReportPage &page) {
        page = ReportPage(QSizeF(200, 200));
        const QLineF l(10, 10, 90, 10);
        page.addLine(l, LineStyle::Solid, Qt::black);
        page.addLine(l, LineStyle::Thin, Qt::black);
        page.addLine(l, LineStyle::HalfTone, Qt::black);
        page.addLine(l, LineStyle::Solid, Qt::blue);
        page.addLine(l, LineStyle::Dashed, Qt::black);
        page.addLine(QLineF(l.p2(), l.p1()), LineStyle::Dashed, Qt::black);
        page.addLine(l, LineStyle::Dashed, Qt::black);
        page.addLine(l, LineStyle::Thin, Qt::black);
    }) << 6 << 5;
    // A text in the ink of the waiting rules leaves the same ink before or
    // after them: the rules still go in one call. A text the paper shows
    // through, or in another colour, is drawn over the rules it meets.
    const auto textOverRule = [](QColor color) {
        return std::function<void(ReportPage &)>([color](ReportPage &page) {
            page = ReportPage(QSizeF(200, 200));
            page.addLine(QLineF(10, 50, 190, 50), LineStyle::Solid, Qt::black);
            page.addText(QPointF(20, 54), QStringLiteral("上書き"), ReportFont(QStringLiteral("ＭＳ ゴシック"), 12), color);
            page.addLine(QLineF(10, 100, 190, 100), LineStyle::Solid, Qt::black);
        });
    };
    QTest::newRow("text in the rules' ink") << textOverRule(Qt::black) << 2 << 1;
    QTest::newRow("text in another colour") << textOverRule(Qt::red) << 2 << 2;
    QTest::newRow("translucent text") << textOverRule(QColor(0, 0, 0, 128)) << 2 << 2;
    // A rule the paper shows through is darker drawn twice: kept twice.
    QTest::newRow("translucent") << std::function<void(ReportPage &)>([](ReportPage &page) {
        page = ReportPage(QSizeF(200, 200));
        page.addLine(QLineF(10, 10, 90, 10), LineStyle::Solid, QColor(0, 0, 0, 128));
        page.addLine(QLineF(10, 10, 90, 10), LineStyle::Solid, QColor(0, 0, 0, 128));
    }) << 2 << 1;
}

void TestReportPaint::sharedEdgesPaintedOnce()
{
    QFETCH(std::function<void(ReportPage &)>, build);
    QFETCH(int, rules);
    QFETCH(int, calls);
    ReportPage page;
    build(page);
    for (const qreal scale : {1.0, 12.5}) {
        int made = 0;
        const QStringList drawn = paintedRules(painted(page, scale), &made);
        QCOMPARE(drawn.size(), rules);
        QCOMPARE(made, calls);
    }
}

void TestReportPaint::rulesKeepTheirPlaceUnderFillsAndTexts()
{
    // In the order added: a rule, a grey box over part of it, a rule
    // beside the box, a red text over a rule, a rule the box does not
    // reach, then the first rule's twin, which comes over the box again.
    ReportPage page(QSizeF(400, 300));
    const QLineF under(10, 50, 200, 50), beside(10, 150, 200, 150), away(300, 10, 300, 290);
    const QLineF underText(10, 240, 200, 240);
    page.addLine(under, LineStyle::Solid, Qt::black);
    page.addLine(beside, LineStyle::Solid, Qt::black);
    page.addLine(underText, LineStyle::Solid, Qt::black);
    page.fillRect(QRectF(50, 30, 100, 40), QColor(0xe0, 0xe0, 0xe0));
    const ReportFont font(QStringLiteral("ＭＳ ゴシック"), 12);
    page.addText(QPointF(20, 244), QStringLiteral("上書き"), font, Qt::red);
    page.addLine(away, LineStyle::Solid, Qt::black);
    // A grey rule, then a black one across it: black over grey.
    const QLineF grey(250, 100, 250, 200), across(240, 150, 260, 150);
    page.addLine(grey, LineStyle::HalfTone, Qt::black);
    page.addLine(across, LineStyle::Solid, Qt::black);
    // Texts after rules drawn in between keep their own colour.
    page.addText(QPointF(20, 120), QStringLiteral("黒"), font, Qt::black);

    const auto events = painted(page);
    const int fill = eventOf(events, RecordingEngine::Event::Fill);
    const int text = eventOf(events, RecordingEngine::Event::Text);
    QVERIFY(fill >= 0 && text > fill);
    QVERIFY(eventOf(events, under) >= 0 && eventOf(events, under) < fill);
    QVERIFY(eventOf(events, underText) >= 0 && eventOf(events, underText) < text);
    QVERIFY(eventOf(events, grey) >= 0 && eventOf(events, grey) < eventOf(events, across));
    QCOMPARE(events[size_t(text)].pen.color(), QColor(Qt::red));
    const int black = eventOf(events, RecordingEngine::Event::Text, QStringLiteral("黒"));
    QVERIFY(black > eventOf(events, grey));
    QCOMPARE(events[size_t(black)].pen.color(), QColor(Qt::black));
    // What the box and the text do not touch may wait and go with its pen.
    QVERIFY(eventOf(events, away) > text);
    QCOMPARE(paintedRules(events).size(), 6);

    // The twin of a rule under the box, added after it, is drawn over it
    // (the last of rules alike is the one drawn).
    page.addLine(QLineF(under.p2(), under.p1()), LineStyle::Solid, Qt::black);
    const auto again = painted(page);
    QVERIFY(eventOf(again, under) > eventOf(again, RecordingEngine::Event::Fill));
    QCOMPARE(paintedRules(again).size(), 6);
}

void TestReportPaint::textsShareTheirPen()
{
    // A row of framed cells with a number each, as a table prints them:
    // the texts' colour is set once for each run of texts between rules
    // drawn, not for each text.
    ReportLayout rep;
    ReportPanel &p = rep.addPanel(QStringLiteral("P"), QRectF(0, 0, 800, 60));
    for (int c = 0; c < 20; ++c) {
        p.addItem(QString(), 40 * c, 0, 40, 30, QString::number(c))
            .setFrame(LineStyle::Solid)
            .setAlignment(ReportItem::HAlign::Center);
        p.addItem(QString(), 40 * c, 30, 40, 30, QString::number(100 + c)).setAlignment(ReportItem::HAlign::Center);
    }
    int penChanges = 0;
    const auto events = painted(rep.renderPage(), 1, &penChanges);
    int texts = 0;
    for (const auto &e : events)
        texts += e.kind == RecordingEngine::Event::Text;
    QCOMPARE(texts, 40);
    QVERIFY2(penChanges <= 3, qPrintable(QString::number(penChanges)));
}

void TestReportPaint::textsGoFontByFont()
{
    // A table whose columns alternate two fonts, then a red text and one
    // more black text: the black texts before the red one go font by font
    // (one change of font), the red text after all of them, the last black
    // text after the red one.
    ReportPage page(QSizeF(800, 400));
    const ReportFont mincho(QStringLiteral("ＭＳ 明朝"), 10), gothic(QStringLiteral("ＭＳ ゴシック"), 12);
    QStringList black;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            black << QStringLiteral("%1-%2").arg(r).arg(c);
            page.addText(QPointF(10 + 150 * c, 30 + 40 * r), black.last(), c % 2 ? gothic : mincho, Qt::black);
        }
    page.addText(QPointF(10, 300), QStringLiteral("赤"), gothic, Qt::red);
    page.addText(QPointF(200, 300), QStringLiteral("後"), mincho, Qt::black);
    const auto events = painted(page);
    QStringList texts;
    int fontChanges = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != RecordingEngine::Event::Text)
            continue;
        if (!texts.isEmpty() && texts.size() < black.size() && events[i].font != events[i - 1].font)
            ++fontChanges;
        texts << events[i].text;
    }
    QCOMPARE(texts.size(), black.size() + 2);
    QCOMPARE(fontChanges, 1);
    QStringList first = texts.mid(0, black.size());
    first.sort();
    black.sort();
    QCOMPARE(first, black);
    QCOMPARE(texts.mid(black.size()), QStringList({QStringLiteral("赤"), QStringLiteral("後")}));
}

void TestReportPaint::glyphRunsDrawAsDrawText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReportFont>("font");
    QTest::addColumn<QPointF>("pos");
    const ReportFont mincho(QStringLiteral("ＭＳ 明朝"), 12), gothicBold(QStringLiteral("ＭＳ ゴシック"), 16, true),
        pMinchoItalic(QStringLiteral("ＭＳ Ｐ明朝"), 9, false, true), pGothic(QStringLiteral("ＭＳ Ｐゴシック"), 13),
        underlined(QStringLiteral("ＭＳ 明朝"), 16, false, false, true);
    // Positions off the 64ths of a unit, as a layout's millimetres give them.
    QTest::newRow("kanji label") << QStringLiteral("再診料") << mincho << QPointF(10.0137, 20.4521);
    QTest::newRow("drug name, full-width digits") << QStringLiteral("ムコダイン錠５００ｍｇ") << gothicBold
                                                   << QPointF(3.7795275590551185, 30.236220472440948);
    QTest::newRow("figures") << QStringLiteral("12,345") << pGothic << QPointF(41.58, 18.9);
    QTest::newRow("era date") << QStringLiteral("令和 6年 4月30日") << pMinchoItalic << QPointF(0.99999, 15.5);
    QTest::newRow("kerning pairs") << QStringLiteral("AV To, Wa fi") << pGothic << QPointF(12.345678, 22.1);
    QTest::newRow("trailing blanks") << QStringLiteral("記号3・3　 ") << mincho << QPointF(7.25, 16.0);
    QTest::newRow("leading blanks") << QStringLiteral("  72") << mincho << QPointF(7.2, 16.3);
    QTest::newRow("half-width kana") << QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ") << pGothic << QPointF(5.5, 19.01);
    QTest::newRow("characters of another face") << QStringLiteral("①㈱髙﨑𠮷") << mincho << QPointF(8.1, 21.7);
    QTest::newRow("tab") << QStringLiteral("a\tb") << mincho << QPointF(8.1, 21.7);
    QTest::newRow("underlined") << QStringLiteral("山田 太郎 様") << underlined << QPointF(6.66, 25.05);
    QTest::newRow("left of the page") << QStringLiteral("端") << mincho << QPointF(-0.4, 14.2);
    ReportFont condensed(QStringLiteral("ＭＳ ゴシック"), 11);
    condensed.stretch = 63;
    QTest::newRow("condensed sideways") << QStringLiteral("*ロキソプロフェンナトリウム錠６０ｍｇ「サワイ」 3錠") << condensed
                                        << QPointF(4.3, 18.6);
}

void TestReportPaint::glyphRunsDrawAsDrawText()
{
    // A page draws a text's glyphs exactly where drawText draws them, at
    // the preview's zooms and at 600 dpi.
    QFETCH(QString, text);
    QFETCH(ReportFont, font);
    QFETCH(QPointF, pos);
    const QSizeF size(160, 40);
    for (const qreal zoom : {1.0, 1.25, 2.0, 600.0 / 96.0}) {
        // Twice: the second time from the kept glyph runs.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage page = pageImage(size, zoom, pos, text, font, Qt::black);
            QVERIFY2(page == drawnByDrawText(size, zoom, pos, text, font, Qt::black),
                     qPrintable(QStringLiteral("zoom %1, pass %2").arg(zoom).arg(pass + 1)));
        }
    }
}

void TestReportPaint::glyphRunsKeptPerFont_data()
{
    // A text painted first in one font and colour, then in another: the
    // second is drawn as drawText draws it in its own font and colour,
    // never from the first one's glyphs.
    QTest::addColumn<ReportFont>("first");
    QTest::addColumn<QColor>("firstColor");
    QTest::addColumn<ReportFont>("second");
    QTest::addColumn<QColor>("secondColor");
    const QString mincho = QStringLiteral("ＭＳ 明朝"), gothic = QStringLiteral("ＭＳ ゴシック");
    QTest::newRow("face") << ReportFont(mincho, 12) << QColor(Qt::black) << ReportFont(gothic, 12)
                          << QColor(Qt::black);
    QTest::newRow("proportional face") << ReportFont(gothic, 12) << QColor(Qt::black)
                                       << ReportFont(QStringLiteral("ＭＳ Ｐゴシック"), 12) << QColor(Qt::black);
    QTest::newRow("size") << ReportFont(mincho, 12) << QColor(Qt::black) << ReportFont(mincho, 11)
                          << QColor(Qt::black);
    QTest::newRow("bold") << ReportFont(mincho, 12) << QColor(Qt::black) << ReportFont(mincho, 12, true)
                          << QColor(Qt::black);
    QTest::newRow("italic") << ReportFont(mincho, 12) << QColor(Qt::black) << ReportFont(mincho, 12, false, true)
                            << QColor(Qt::black);
    QTest::newRow("underline") << ReportFont(mincho, 12) << QColor(Qt::black)
                               << ReportFont(mincho, 12, false, false, true) << QColor(Qt::black);
    QTest::newRow("colour") << ReportFont(mincho, 12) << QColor(Qt::black) << ReportFont(mincho, 12)
                            << QColor(Qt::red);
    QTest::newRow("half-tone") << ReportFont(gothic, 14) << QColor(Qt::red) << ReportFont(gothic, 14)
                               << QColor(128, 128, 128);
    ReportFont condensed(gothic, 12);
    condensed.stretch = 70;
    QTest::newRow("stretch") << ReportFont(gothic, 12) << QColor(Qt::black) << condensed << QColor(Qt::black);
}

void TestReportPaint::glyphRunsKeptPerFont()
{
    QFETCH(ReportFont, first);
    QFETCH(QColor, firstColor);
    QFETCH(ReportFont, second);
    QFETCH(QColor, secondColor);
    const QSizeF size(200, 40);
    const QPointF pos(10.3, 25.7);
    // A text of its own per row, so that no other row's glyphs are kept.
    const QString text = QStringLiteral("整形外科 12,345点 ") + QString::fromLatin1(QTest::currentDataTag());
    for (const qreal zoom : {1.0, 600.0 / 96.0}) {
        const QImage one = pageImage(size, zoom, pos, text, first, firstColor);
        QVERIFY(one == drawnByDrawText(size, zoom, pos, text, first, firstColor));
        const QImage other = pageImage(size, zoom, pos, text, second, secondColor);
        QVERIFY(other == drawnByDrawText(size, zoom, pos, text, second, secondColor));
        QVERIFY(other != one);
        // And the first again, after the second was kept.
        QVERIFY(pageImage(size, zoom, pos, text, first, firstColor) == one);
    }
}

QTEST_MAIN(TestReportPaint)
#include "tst_reportpaint.moc"
