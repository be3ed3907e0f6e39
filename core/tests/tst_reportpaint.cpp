#include "core/report/ReportLayout.h"
#include "core/report/ReportPage.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QtTest>

#include <algorithm>
#include <functional>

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

} // namespace

class TestReportPaint : public QObject {
    Q_OBJECT
private slots:
    void sharedEdgesPaintedOnce_data();
    void sharedEdgesPaintedOnce();
    void rulesKeepTheirPlaceUnderFillsAndTexts();
    void textsShareTheirPen();
    void textsGoFontByFont();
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

QTEST_MAIN(TestReportPaint)
#include "tst_reportpaint.moc"
