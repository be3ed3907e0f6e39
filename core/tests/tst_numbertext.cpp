/*
 * Table-driven tests for the number helpers: ZeroPad pads an integer to a minimum count of digits,
 * PlainNumber writes a double without exponent notation, and DigitsValue accepts only ASCII digit
 * strings up to a given length.
 */
#include "core/NumberText.h"

#include <QtTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void zeroPad_data();
    void zeroPad();
    void plainNumber_data();
    void plainNumber();
    void digitsValue();
};

void TestNumberText::zeroPad_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << qint64(7) << 2 << u"07"_s;
    QTest::newRow("zero") << qint64(0) << 4 << u"0000"_s;
    QTest::newRow("exact") << qint64(12) << 2 << u"12"_s;
    // The width is a minimum: longer numbers come out whole, never cut.
    QTest::newRow("longer, not cut") << qint64(123) << 2 << u"123"_s;
    QTest::newRow("no digits asked") << qint64(5) << 0 << u"5"_s;
    // The minus sign goes in front and does not count toward the width: -5 at 3 digits gives
    // "-005".
    QTest::newRow("negative, sign in front") << qint64(-5) << 3 << u"-005"_s;
    QTest::newRow("negative, longer") << qint64(-123) << 2 << u"-123"_s;
    // The absolute value of the smallest qint64 does not fit in a qint64; its 19 digits padded to
    // 20 give one leading zero after the sign.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 20 << u"-09223372036854775808"_s;
}

void TestNumberText::zeroPad()
{
    QFETCH(qint64, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(ZeroPad(value, digits), text);
}

void TestNumberText::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("100000") << 100000.0 << u"100000"_s;
    QTest::newRow("200000") << 200000.0 << u"200000"_s;
    // Default QString::number formatting would switch to exponent form here, and also at 1e15;
    // both rows expect every digit written out.
    QTest::newRow("1000000") << 1000000.0 << u"1000000"_s;
    QTest::newRow("1e15") << 1e15 << u"1000000000000000"_s;
    QTest::newRow("fraction") << 12.3 << u"12.3"_s;
    QTest::newRow("small") << 0.00005 << u"0.00005"_s;
    QTest::newRow("negative") << -250000.5 << u"-250000.5"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    // Negative zero drops its sign and reads the same as zero.
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
}

void TestNumberText::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(PlainNumber(value), text);
}

void TestNumberText::digitsValue()
{
    QCOMPARE(DigitsValue(u"120440"_s, 6), std::optional<qint64>(120440));
    // Leading zeros are accepted, and a string exactly as long as the limit passes.
    QCOMPARE(DigitsValue(u"007"_s, 3), std::optional<qint64>(7));
    // All of these are refused: empty, longer than 6, signed, with a blank, decimal point or
    // exponent, and full-width digits.
    for (const QString &no : {u""_s, u"1234567"_s, u"-5"_s, u"+5"_s, u"1 2"_s, u"1.5"_s, u"1e5"_s, u"１２"_s})
        QVERIFY2(!DigitsValue(no, 6), qPrintable(no));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
