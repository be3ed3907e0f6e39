#include "core/NumberText.h"

#include <QtTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void zeroPad_data();
    void zeroPad();
};

void TestNumberText::zeroPad_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << qint64(7) << 2 << u"07"_s;
    QTest::newRow("zero") << qint64(0) << 4 << u"0000"_s;
    QTest::newRow("exact") << qint64(12) << 2 << u"12"_s;
    QTest::newRow("longer, not cut") << qint64(123) << 2 << u"123"_s;
    QTest::newRow("no digits asked") << qint64(5) << 0 << u"5"_s;
    QTest::newRow("negative, sign in front") << qint64(-5) << 3 << u"-005"_s;
    QTest::newRow("negative, longer") << qint64(-123) << 2 << u"-123"_s;
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 20 << u"-09223372036854775808"_s;
}

void TestNumberText::zeroPad()
{
    QFETCH(qint64, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(ZeroPad(value, digits), text);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
