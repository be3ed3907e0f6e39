// The form-case runner's measure of a text's ink against the rules around
// it: each character is measured against the rules along it, so a short
// rule beside one character of a long text counts as much as a rule beside
// a text of one character.
#include "testsupport/InkClearance.h"

#include <QtTest>

namespace {

constexpr qreal kMm = 96.0 / 25.4;

const ReportFont kFont(QStringLiteral("ＭＳ 明朝"), 11);

} // namespace

class TestInkClearance : public QObject {
    Q_OBJECT
private slots:
    void ruleBesideOneCharacter_data();
    void ruleBesideOneCharacter();
};

void TestInkClearance::ruleBesideOneCharacter_data()
{
    QTest::addColumn<int>("from");    // first character the rule runs over
    QTest::addColumn<int>("to");      // and the one after its last
    QTest::addColumn<qreal>("over");  // its distance over the font's box, mm
    QTest::addColumn<QString>("fault");

    // Over the last character only: an eighth of the text's width, yet
    // nearer that character's ink than 1 mm.
    QTest::newRow("last character, near") << 7 << 8 << 0.3 << QStringLiteral("\"八\" of \"国二三四五六七八\"");
    QTest::newRow("first character, near") << 0 << 1 << 0.3 << QStringLiteral("\"国\" of \"国二三四五六七八\"");
    QTest::newRow("whole text, near") << 0 << 8 << 0.3 << QStringLiteral("of \"国二三四五六七八\"");
    // 1.5 mm over the box is more than 1 mm over the ink, which lies inside.
    QTest::newRow("last character, clear") << 7 << 8 << 1.5 << QString();
    QTest::newRow("whole text, clear") << 0 << 8 << 1.5 << QString();
}

void TestInkClearance::ruleBesideOneCharacter()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(qreal, over);
    QFETCH(QString, fault);

    const QString text = QStringLiteral("国二三四五六七八");
    const QFontMetricsF &fm = kFont.metrics();
    ReportPage page(QSizeF(200 * kMm, 100 * kMm));
    const QPointF start(20 * kMm, 50 * kMm);
    page.addText(start, text, kFont, Qt::black);
    const qreal x0 = start.x() + fm.horizontalAdvance(text.left(from));
    const qreal x1 = start.x() + fm.horizontalAdvance(text.left(to));
    const qreal y = start.y() - fm.ascent() - over * kMm;
    page.addLine(QLineF(x0, y, x1, y), LineStyle::Solid, Qt::black);

    const QStringList faults = TestSupport::inkClearanceFaults(page);
    if (fault.isEmpty()) {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.first().contains(fault), qPrintable(faults.first()));
        QVERIFY2(faults.first().contains(QStringLiteral("the rule above")), qPrintable(faults.first()));
    }
}

QTEST_MAIN(TestInkClearance)
#include "tst_inkclearance.moc"
