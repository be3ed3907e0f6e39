/*
 * Checks the conversion between Japanese era dates and QDate. ReadEraDate takes an era index plus
 * a fixed-width "YY年MM月DD日" mask and returns a status with a date. Show goes the other way,
 * returning an era index and mask text. EraItems, EraOfKey and Age cover the era list, key lookup
 * and full-year age. Each data table feeds its slot row by row, and showRoundTrip feeds Show's
 * output back into ReadEraDate so the two directions must agree.
 */
#include "daily/KanjaBirthDate.h"

#include <QtTest>

class TestKanjaBirthDate : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void showRoundTrip_data();
    void showRoundTrip();
    void eraKeys();
};

void TestKanjaBirthDate::read_data()
{
    QTest::addColumn<int>("era");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("status");
    QTest::addColumn<QDate>("date");
    // The status enum is cast to int because the data column is declared int, so rows and results
    // compare as plain numbers.
    const int ok = int(TKanjaBirthDate::Status::Ok), empty = int(TKanjaBirthDate::Status::Empty),
              noEra = int(TKanjaBirthDate::Status::NoEra), invalid = int(TKanjaBirthDate::Status::Invalid);
    // Era index 2 with year 7 gives 1932. Single-digit fields may be blank-padded, as here, or
    // zero-padded, as in the next row, and both read the same.
    QTest::newRow("S 7 9 30") << 2 << QStringLiteral(" 7年 9月30日") << ok << QDate(1932, 9, 30);
    QTest::newRow("S 07 09 30") << 2 << QStringLiteral("07年09月30日") << ok << QDate(1932, 9, 30);
    QTest::newRow("R 1 5 1") << 4 << QStringLiteral(" 1年 5月 1日") << ok << QDate(2019, 5, 1);
    QTest::newRow("R 8 12 1") << 4 << QStringLiteral(" 8年12月 1日") << ok << QDate(2026, 12, 1);
    // A zero year alone is Invalid. Only an all-zero mask, as in the Heisei row below, reads as
    // Empty.
    QTest::newRow("R 0 12 1") << 4 << QStringLiteral(" 0年12月 1日") << invalid << QDate();
    // Heisei 31 still reads on 30 April 2019, the day before Reiwa 1 begins in the row for 1 May
    // 2019.
    QTest::newRow("H 31 4 30") << 3 << QStringLiteral("31年 4月30日") << ok << QDate(2019, 4, 30);
    QTest::newRow("M 1 9 8") << 0 << QStringLiteral(" 1年 9月 8日") << ok << QDate(1868, 9, 8);
    QTest::newRow("H 0 0 0 clears") << 3 << QStringLiteral(" 0年 0月 0日") << empty << QDate();
    // With no era chosen, a blank mask is Empty, while a filled mask is NoEra rather than Invalid.
    QTest::newRow("blank mask") << -1 << QStringLiteral("  年  月  日") << empty << QDate();
    QTest::newRow("no era") << -1 << QStringLiteral(" 7年 9月30日") << noEra << QDate();
    QTest::newRow("day 31 in September") << 2 << QStringLiteral(" 7年 9月31日") << invalid << QDate();
    // Heisei 4 falls in 1992, a leap year, so 29 February reads. Heisei 5 (1993) does not, and the
    // same day is Invalid.
    QTest::newRow("29 February leap") << 3 << QStringLiteral(" 4年 2月29日") << ok << QDate(1992, 2, 29);
    QTest::newRow("29 February common") << 3 << QStringLiteral(" 5年 2月29日") << invalid << QDate();
    QTest::newRow("month 13") << 2 << QStringLiteral("10年13月 1日") << invalid << QDate();
    QTest::newRow("day 0") << 2 << QStringLiteral("10年 1月 0日") << invalid << QDate();
}

void TestKanjaBirthDate::read()
{
    QFETCH(int, era);
    QFETCH(QString, mask);
    QFETCH(int, status);
    QFETCH(QDate, date);
    const TKanjaBirthDate::Read r = TKanjaBirthDate::ReadEraDate(era, mask);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.date, date);
}

void TestKanjaBirthDate::showRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("era");
    QTest::addColumn<QString>("mask");
    QTest::newRow("showa") << QDate(1932, 9, 30) << 2 << QStringLiteral(" 7年 9月30日");
    // The last Showa day and the first Heisei day pin the era boundary at 1989-01-07 and
    // 1989-01-08.
    QTest::newRow("last showa day") << QDate(1989, 1, 7) << 2 << QStringLiteral("64年 1月 7日");
    QTest::newRow("first heisei day") << QDate(1989, 1, 8) << 3 << QStringLiteral(" 1年 1月 8日");
    QTest::newRow("first reiwa day") << QDate(2019, 5, 1) << 4 << QStringLiteral(" 1年 5月 1日");
    // A null date and a date before the first era both give era -1 and the blank mask.
    QTest::newRow("invalid") << QDate() << -1 << QStringLiteral("  年  月  日");
    QTest::newRow("before meiji") << QDate(1860, 1, 1) << -1 << QStringLiteral("  年  月  日");
}

void TestKanjaBirthDate::showRoundTrip()
{
    QFETCH(QDate, date);
    QFETCH(int, era);
    QFETCH(QString, mask);
    const TKanjaBirthDate::Shown s = TKanjaBirthDate::Show(date);
    QCOMPARE(s.eraIndex, era);
    QCOMPARE(s.maskText, mask);
    // The read-back runs only when Show picked an era, because ReadEraDate of era -1 cannot give
    // back a date.
    if (era >= 0)
        QCOMPARE(TKanjaBirthDate::ReadEraDate(s.eraIndex, s.maskText).date, date);
}

void TestKanjaBirthDate::eraKeys()
{
    QCOMPARE(TKanjaBirthDate::EraItems(),
             (QStringList{"1:明治", "2:大正", "3:昭和", "4:平成", "5:令和"}));
    // Digit keys 1 to 5 and letter keys in either case map to indexes 0 to 4. Digits outside that
    // range, unknown letters and the empty key give -1.
    const QList<QPair<QString, int>> keys = {{"1", 0}, {"M", 0}, {"m", 0}, {"2", 1}, {"t", 1}, {"3", 2},
                                             {"S", 2}, {"4", 3}, {"h", 3}, {"5", 4}, {"R", 4}, {"r", 4},
                                             {"6", -1}, {"0", -1}, {"x", -1}, {"", -1}};
    for (const auto &k : keys)
        QCOMPARE(TKanjaBirthDate::EraOfKey(k.first), k.second);
    // Age counts full years only: 2002-09-29 is the day before the 70th birthday, so the result is
    // still 69.
    QCOMPARE(TKanjaBirthDate::Age(QDate(1932, 9, 30), QDate(2002, 9, 29)), 69);
    QCOMPARE(TKanjaBirthDate::Age(QDate(1932, 9, 30), QDate(2002, 9, 30)), 70);
}

QTEST_GUILESS_MAIN(TestKanjaBirthDate)
#include "tst_kanjabirthdate.moc"
