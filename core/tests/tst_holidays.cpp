/*
 * Checks the holiday functions IsHoliday, HolidayName and CalendarDayColor. A table of ISO date
 * strings lists every holiday of a run of years, substitute and in-between days included. A
 * data-driven case walks each day of one year and requires IsHoliday to agree with the table, so a
 * missing holiday and an extra one both fail. Further rows pin the name returned for dates under
 * older rules, with an empty name meaning no holiday. The last case ties Sundays, Saturdays, plain
 * days and holidays to their calendar colours.
 */
#include "core/Holidays.h"

#include <QtTest>

#include <set>

using namespace Qt::Literals::StringLiterals;

class TestHolidays : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheRealList_data();
    void agreesWithTheRealList();
    void olderRules_data();
    void olderRules();
    void names();
    void calendarColours();
};

namespace {
// The holidays announced for 2019 to 2027, substitute and in-between days included.
const char *const kRealHolidays[] = {
    "2019-01-01", "2019-01-14", "2019-02-11", "2019-03-21", "2019-04-29", "2019-04-30",
    "2019-05-01", "2019-05-02", "2019-05-03", "2019-05-04", "2019-05-05", "2019-05-06",
    "2019-07-15", "2019-08-11", "2019-08-12", "2019-09-16", "2019-09-23", "2019-10-14",
    "2019-10-22", "2019-11-03", "2019-11-04", "2019-11-23",
    "2020-01-01", "2020-01-13", "2020-02-11", "2020-02-23", "2020-02-24", "2020-03-20",
    "2020-04-29", "2020-05-03", "2020-05-04", "2020-05-05", "2020-05-06", "2020-07-23",
    "2020-07-24", "2020-08-10", "2020-09-21", "2020-09-22", "2020-11-03", "2020-11-23",
    "2021-01-01", "2021-01-11", "2021-02-11", "2021-02-23", "2021-03-20", "2021-04-29",
    "2021-05-03", "2021-05-04", "2021-05-05", "2021-07-22", "2021-07-23", "2021-08-08",
    "2021-08-09", "2021-09-20", "2021-09-23", "2021-11-03", "2021-11-23",
    "2022-01-01", "2022-01-10", "2022-02-11", "2022-02-23", "2022-03-21", "2022-04-29",
    "2022-05-03", "2022-05-04", "2022-05-05", "2022-07-18", "2022-08-11", "2022-09-19",
    "2022-09-23", "2022-10-10", "2022-11-03", "2022-11-23",
    "2023-01-01", "2023-01-02", "2023-01-09", "2023-02-11", "2023-02-23", "2023-03-21",
    "2023-04-29", "2023-05-03", "2023-05-04", "2023-05-05", "2023-07-17", "2023-08-11",
    "2023-09-18", "2023-09-23", "2023-10-09", "2023-11-03", "2023-11-23",
    "2024-01-01", "2024-01-08", "2024-02-11", "2024-02-12", "2024-02-23", "2024-03-20",
    "2024-04-29", "2024-05-03", "2024-05-04", "2024-05-05", "2024-05-06", "2024-07-15",
    "2024-08-11", "2024-08-12", "2024-09-16", "2024-09-22", "2024-09-23", "2024-10-14",
    "2024-11-03", "2024-11-04", "2024-11-23",
    "2025-01-01", "2025-01-13", "2025-02-11", "2025-02-23", "2025-02-24", "2025-03-20",
    "2025-04-29", "2025-05-03", "2025-05-04", "2025-05-05", "2025-05-06", "2025-07-21",
    "2025-08-11", "2025-09-15", "2025-09-23", "2025-10-13", "2025-11-03", "2025-11-23",
    "2025-11-24",
    "2026-01-01", "2026-01-12", "2026-02-11", "2026-02-23", "2026-03-20", "2026-04-29",
    "2026-05-03", "2026-05-04", "2026-05-05", "2026-05-06", "2026-07-20", "2026-08-11",
    "2026-09-21", "2026-09-22", "2026-09-23", "2026-10-12", "2026-11-03", "2026-11-23",
    "2027-01-01", "2027-01-11", "2027-02-11", "2027-02-23", "2027-03-21", "2027-03-22",
    "2027-04-29", "2027-05-03", "2027-05-04", "2027-05-05", "2027-07-19", "2027-08-11",
    "2027-09-20", "2027-09-23", "2027-10-11", "2027-11-03", "2027-11-23",
};
} // namespace

void TestHolidays::agreesWithTheRealList_data()
{
    QTest::addColumn<int>("year");
    // One row per year; this range has to match the years the table covers, or the count check
    // below fails for a year without entries.
    for (int y = 2019; y <= 2027; ++y)
        QTest::addRow("%d", y) << y;
}

// Every day of the year: a holiday exactly when the real list has it.
void TestHolidays::agreesWithTheRealList()
{
    QFETCH(int, year);
    // A std::set ordered by QDate, so real.count(d) is 0 or 1 and a date listed twice is harmless.
    std::set<QDate> real;
    for (const char *d : kRealHolidays) {
        const QDate date = QDate::fromString(QString::fromLatin1(d), Qt::ISODate);
        // A mistyped string would give an invalid date that never matches any day; failing here
        // points at the table instead of at IsHoliday.
        QVERIFY(date.isValid());
        if (date.year() == year)
            real.insert(date);
    }
    // Each year in the table is expected to list at least 16 days, a check on the table itself
    // before any day is compared.
    QVERIFY(real.size() >= 16);
    // The loop ends when addDays crosses into the next year, so a leap year gets 366 checks; the
    // ISO date passed to QVERIFY2 names the failing day.
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        QVERIFY2(IsHoliday(d) == (real.count(d) == 1), qPrintable(d.toString(Qt::ISODate)));
}

void TestHolidays::olderRules_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    // Each row pairs a date with the name HolidayName should return; a null QString means the date
    // must not be a holiday.
    QTest::newRow("1999 adult day fixed") << QDate(1999, 1, 15) << u"成人の日"_s;
    QTest::newRow("2000 adult day Monday") << QDate(2000, 1, 10) << u"成人の日"_s;
    QTest::newRow("1988 emperor birthday") << QDate(1988, 4, 29) << u"天皇誕生日"_s;
    QTest::newRow("1989 funeral") << QDate(1989, 2, 24) << u"昭和天皇の大喪の礼"_s;
    QTest::newRow("2018 emperor birthday") << QDate(2018, 12, 23) << u"天皇誕生日"_s;
    QTest::newRow("2018 substitute") << QDate(2018, 12, 24) << u"振替休日"_s;
    // The rows named "no" and "not" guard the other side of a rule: a date that was a holiday in
    // another year, or the day beside an equinox, must return no name.
    QTest::newRow("2019 no Dec 23") << QDate(2019, 12, 23) << QString();
    QTest::newRow("2006 May 4 between") << QDate(2006, 5, 4) << u"国民の休日"_s;
    // A May 4 that falls on a Sunday must not get the in-between name.
    QTest::newRow("2003 May 4 Sunday") << QDate(2003, 5, 4) << QString();
    // A substitute day can come after two holidays in a row, here landing on the Tuesday after
    // them.
    QTest::newRow("2008 substitute after two") << QDate(2008, 5, 6) << u"振替休日"_s;
    QTest::newRow("2009 silver week") << QDate(2009, 9, 22) << u"国民の休日"_s;
    QTest::newRow("2001 substitute Monday") << QDate(2001, 9, 24) << u"振替休日"_s;
    QTest::newRow("2002 sea day fixed") << QDate(2002, 7, 20) << u"海の日"_s;
    QTest::newRow("2015 between") << QDate(2015, 9, 22) << u"国民の休日"_s;
    // Equinox days before 1980 (the observatory's dates).
    QTest::newRow("1960 vernal equinox") << QDate(1960, 3, 20) << u"春分の日"_s;
    QTest::newRow("1979 vernal equinox") << QDate(1979, 3, 21) << u"春分の日"_s;
    // The paired rows pin the exact day for each year: the vernal equinox in 1979 is the 21st, not
    // the 20th, and the autumnal equinox in 1978 is the 23rd, not the 24th, so one fixed day for
    // every year fails a row.
    QTest::newRow("1979 not Mar 20") << QDate(1979, 3, 20) << QString();
    QTest::newRow("1979 autumnal equinox") << QDate(1979, 9, 24) << u"秋分の日"_s;
    QTest::newRow("1978 autumnal equinox") << QDate(1978, 9, 23) << u"秋分の日"_s;
    QTest::newRow("1978 not Sep 24") << QDate(1978, 9, 24) << QString();
    // This date returns no name, so the rules do not reach back before this year.
    QTest::newRow("1947 before the law") << QDate(1947, 11, 3) << QString();
    QTest::newRow("ordinary day") << QDate(2026, 12, 11) << QString();
}

void TestHolidays::olderRules()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    // QString's operator== treats null and empty as equal, so a function returning an empty string
    // passes the rows that expect QString().
    QCOMPARE(HolidayName(date), name);
}

void TestHolidays::names()
{
    QCOMPARE(HolidayName(QDate(2019, 5, 1)), u"天皇の即位の日"_s);
    QCOMPARE(HolidayName(QDate(2019, 4, 30)), u"国民の休日"_s);
    QCOMPARE(HolidayName(QDate(2021, 8, 9)), u"振替休日"_s);
    QCOMPARE(HolidayName(QDate(2026, 9, 23)), u"秋分の日"_s);
    QCOMPARE(HolidayName(QDate(2027, 10, 11)), u"スポーツの日"_s);
    // An invalid QDate must give an empty name rather than a name or a crash.
    QCOMPARE(HolidayName(QDate()), QString());
}

void TestHolidays::calendarColours()
{
    // Holidays are coloured with this teal (RGB 0, 128, 128) whatever the weekday.
    const QColor teal(0, 128, 128);
    QCOMPARE(CalendarDayColor(QDate(2026, 12, 13)), QColor(Qt::red));  // Sunday
    QCOMPARE(CalendarDayColor(QDate(2026, 12, 12)), QColor(Qt::blue)); // Saturday
    // A plain weekday gets an invalid QColor, meaning no colour of its own.
    QVERIFY(!CalendarDayColor(QDate(2026, 12, 11)).isValid());         // Friday
    QCOMPARE(CalendarDayColor(QDate(2026, 11, 3)), teal);               // Tuesday holiday
    // The holiday colour wins over the Sunday red.
    QCOMPARE(CalendarDayColor(QDate(2026, 5, 3)), teal);                // holiday on a Sunday
    // A substitute day counts as a holiday for colouring.
    QCOMPARE(CalendarDayColor(QDate(2026, 5, 6)), teal);                // substitute
}

QTEST_GUILESS_MAIN(TestHolidays)
#include "tst_holidays.moc"
