/*
 * Tests the Japanese era-calendar helpers: conversion between western dates held as yyyymmdd
 * integers and an era index with an era date, lookup of an era by letter or name, month lengths,
 * ages, reading of typed dates and the era text forms. Era indices run from 0 for Meiji to 4 for
 * Reiwa. Functions that depend on today read Clock, which tests fix with setFixed; cleanup clears
 * it with a null QDateTime so one test's fixed time does not reach the next. Each data function
 * feeds rows to the slot of the same name.
 */
#include "core/Clock.h"
#include "core/Gengou.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestGengou : public QObject {
    Q_OBJECT
private slots:
    // A null QDateTime undoes the fixed clock after every test, whichever test set it.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void eraBoundaries_data();
    void eraBoundaries();
    void beforeTheFirstEra();
    void warekiToSeireki_data();
    void warekiToSeireki();
    void findGengou_data();
    void findGengou();
    void monthDays_data();
    void monthDays();
    void age_data();
    void age();
    void normalizeDate_data();
    void normalizeDate();
    void twoDigitYearTakesTodaysCentury();
    void typedDateFormsReadAsOneDay();
    void kaiteiFlags();
    void eraMonthPanel_data();
    void eraMonthPanel();
    void nengetuTexts_data();
    void nengetuTexts();
};

// Each date on both sides of every era change: era, era date and the texts.
void TestGengou::eraBoundaries_data()
{
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("era");
    // The era date packs era year, month and day as yymmdd: Heisei 13, January 4 is 130104, and a
    // first year gives 1mmdd, such as 10908.
    QTest::addColumn<int>("eraDate");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("year");
    // Rows come in pairs on both sides of each era change, such as 19120729 as Meiji 45 and
    // 19120730 as Taisho 1.
    QTest::newRow("18680908 Meiji 1") << 18680908 << 0 << 10908 << u"M"_s << u"明治"_s << u"01"_s;
    QTest::newRow("19120729 Meiji 45") << 19120729 << 0 << 450729 << u"M"_s << u"明治"_s << u"45"_s;
    QTest::newRow("19120730 Taisho 1") << 19120730 << 1 << 10730 << u"T"_s << u"大正"_s << u"01"_s;
    QTest::newRow("19261224 Taisho 15") << 19261224 << 1 << 151224 << u"T"_s << u"大正"_s << u"15"_s;
    QTest::newRow("19261225 Showa 1") << 19261225 << 2 << 11225 << u"S"_s << u"昭和"_s << u"01"_s;
    QTest::newRow("19890107 Showa 64") << 19890107 << 2 << 640107 << u"S"_s << u"昭和"_s << u"64"_s;
    QTest::newRow("19890108 Heisei 1") << 19890108 << 3 << 10108 << u"H"_s << u"平成"_s << u"01"_s;
    QTest::newRow("20010104 Heisei 13") << 20010104 << 3 << 130104 << u"H"_s << u"平成"_s << u"13"_s;
    QTest::newRow("20190430 Heisei 31") << 20190430 << 3 << 310430 << u"H"_s << u"平成"_s << u"31"_s;
    QTest::newRow("20190501 Reiwa 1") << 20190501 << 4 << 10501 << u"R"_s << u"令和"_s << u"01"_s;
    QTest::newRow("20261212 Reiwa 8") << 20261212 << 4 << 81212 << u"R"_s << u"令和"_s << u"08"_s;
}

void TestGengou::eraBoundaries()
{
    QFETCH(int, date);
    QFETCH(int, era);
    QFETCH(int, eraDate);
    QFETCH(QString, letter);
    QFETCH(QString, name);
    QFETCH(QString, year);
    // Both overloads, the one returning TWareki and the one filling out-parameters, must give the
    // same era and era date.
    const TWareki w = SeirekiToWareki(date);
    QCOMPARE(w.EraIndex, era);
    QCOMPARE(w.EraDate, eraDate);
    int e = -1, ed = -1;
    SeirekiToWareki(date, e, ed);
    QCOMPARE(e, era);
    QCOMPARE(ed, eraDate);
    QCOMPARE(WarekiToSeireki(era, eraDate), date); // the way back
    const TWarekiStr s = SeirekiToWarekiStr(date);
    QCOMPARE(s.Letter, letter);
    QCOMPARE(s.Name, name);
    QCOMPARE(s.Year, year);
    // Month and day are the western ones with a leading zero, so 20190501 gives 05 and 01.
    QCOMPARE(s.Month, QString::number(date / 100 % 100).rightJustified(2, u'0'));
    QCOMPARE(s.Day, QString::number(date % 100).rightJustified(2, u'0'));
}

void TestGengou::beforeTheFirstEra()
{
    // The day before Meiji begins still reports index 0 but era date 0, and its texts show zeros;
    // a date of 0 gives era date 0 as well.
    const TWareki w = SeirekiToWareki(18680907);
    QCOMPARE(w.EraIndex, 0);
    QCOMPARE(w.EraDate, 0);
    const TWarekiStr s = SeirekiToWarekiStr(18680907);
    QCOMPARE(s.Letter, u"M"_s);
    QCOMPARE(s.Year, u"00"_s);
    QCOMPARE(s.Month, u"00"_s);
    QCOMPARE(s.Day, u"00"_s);
    QCOMPARE(s.Name, u"明治"_s);
    QCOMPARE(SeirekiToWareki(0).EraDate, 0);
    QCOMPARE(LastGengouIndex(), 4);
    // Past the last index the era name is empty.
    QCOMPARE(GengouName(5), QString());
}

void TestGengou::warekiToSeireki_data()
{
    QTest::addColumn<int>("era");
    QTest::addColumn<int>("eraDate");
    QTest::addColumn<int>("expected");
    QTest::newRow("H130104") << 3 << 130104 << 20010104;
    QTest::newRow("S640107") << 2 << 640107 << 19890107;
    QTest::newRow("R010501") << 4 << 10501 << 20190501;
    QTest::newRow("R080101") << 4 << 80101 << 20260101;
    // An index past the last era or below zero converts to 0.
    QTest::newRow("unused row") << 5 << 10101 << 0;
    QTest::newRow("negative index") << -1 << 10101 << 0;
}

void TestGengou::warekiToSeireki()
{
    QFETCH(int, era);
    QFETCH(int, eraDate);
    QFETCH(int, expected);
    QCOMPARE(WarekiToSeireki(era, eraDate), expected);
}

void TestGengou::findGengou_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("era");
    QTest::newRow("M") << u"M"_s << true << 0;
    QTest::newRow("大正") << u"大正"_s << true << 1;
    QTest::newRow("S") << u"S"_s << true << 2;
    QTest::newRow("平成") << u"平成"_s << true << 3;
    QTest::newRow("R") << u"R"_s << true << 4;
    QTest::newRow("令和") << u"令和"_s << true << 4;
    // Only half-width capital letters and whole era names match; a lower-case letter, a full-width
    // letter or part of a name fails.
    QTest::newRow("lower h") << u"h"_s << false << 0;
    QTest::newRow("full-width H") << u"Ｈ"_s << false << 0;
    QTest::newRow("part of a name") << u"平"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
}

void TestGengou::findGengou()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(int, era);
    // Starting from -1 shows that FindGengou writes 0 into the index even when it fails.
    int index = -1;
    QCOMPARE(FindGengou(text, index), found);
    QCOMPARE(index, era);
}

void TestGengou::monthDays_data()
{
    QTest::addColumn<int>("yearMonth");
    QTest::addColumn<int>("days");
    // Leap years follow the Gregorian rule: 1900 is divisible by 100 and not leap, 2000 is
    // divisible by 400 and leap; a month outside 1 to 12 gives 0.
    QTest::newRow("190002") << 190002 << 28;
    QTest::newRow("200002") << 200002 << 29;
    QTest::newRow("200102") << 200102 << 28;
    QTest::newRow("200402") << 200402 << 29;
    QTest::newRow("200401") << 200401 << 31;
    QTest::newRow("200404") << 200404 << 30;
    QTest::newRow("200412") << 200412 << 31;
    QTest::newRow("month 13") << 200413 << 0;
    QTest::newRow("month 0") << 200400 << 0;
}

void TestGengou::monthDays()
{
    QFETCH(int, yearMonth);
    QFETCH(int, days);
    QCOMPARE(GetMonthDays(yearMonth), days);
}

void TestGengou::age_data()
{
    QTest::addColumn<int>("birth");
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("age");
    // Age goes up on the birthday itself: born 1932-09-30, a reference of 2002-09-29 gives 69 and
    // 2002-09-30 gives 70.
    QTest::newRow("day before birthday") << 19320930 << 20020929 << 69;
    QTest::newRow("on the birthday") << 19320930 << 20020930 << 70;
    QTest::newRow("month before") << 19320930 << 20020830 << 69;
    QTest::newRow("month after") << 19320930 << 20021001 << 70;
    // A 29 February birth counts a year only from 1 March in a non-leap year; no birth date, or
    // one after the reference, gives 0.
    QTest::newRow("29 Feb on 28 Feb") << 20000229 << 20010228 << 0;
    QTest::newRow("29 Feb on 1 Mar") << 20000229 << 20010301 << 1;
    QTest::newRow("no birth date") << 0 << 20020930 << 0;
    QTest::newRow("born later") << 20050101 << 20020930 << 0;
}

void TestGengou::age()
{
    QFETCH(int, birth);
    QFETCH(int, reference);
    QFETCH(int, age);
    QCOMPARE(GetAge(birth, reference), age);
}

void TestGengou::normalizeDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // An era letter in either case or an era name, a one- or two-digit era year, and "." or "/"
    // are accepted; an era date always comes out with "/", while a western date keeps its own
    // separator, as 2001.1.4 becomes 2001.01.04.
    QTest::newRow("H13/01/04") << u"H13/01/04"_s << u"2001/01/04"_s;
    QTest::newRow("平成13/1/4") << u"平成13/1/4"_s << u"2001/01/04"_s;
    QTest::newRow("h13.01.04") << u"h13.01.04"_s << u"2001/01/04"_s;
    QTest::newRow("2001/01/04") << u"2001/01/04"_s << u"2001/01/04"_s;
    QTest::newRow("2001.1.4") << u"2001.1.4"_s << u"2001.01.04"_s;
    QTest::newRow("S64/1/7") << u"S64/1/7"_s << u"1989/01/07"_s;
    QTest::newRow("r1/5/1") << u"r1/5/1"_s << u"2019/05/01"_s;
    QTest::newRow("令和8.12.12") << u"令和8.12.12"_s << u"2026/12/12"_s;
    QTest::newRow("M01/09/08") << u"M01/09/08"_s << u"1868/09/08"_s;
    // Checked in the real year: 1988 is a leap year, 1929 is not.
    QTest::newRow("S63/02/29") << u"S63/02/29"_s << u"1988/02/29"_s;
    // S04 is 1929, which is not a leap year, so 29 February is refused.
    QTest::newRow("S04/02/29") << u"S04/02/29"_s << QString();
    QTest::newRow("1988/02/29") << u"1988/02/29"_s << u"1988/02/29"_s;
    QTest::newRow("1989/02/29") << u"1989/02/29"_s << QString();
    QTest::newRow("full-width prefix") << u"Ｈ13/01/04"_s << QString();
    QTest::newRow("unknown era") << u"X13/01/04"_s << QString();
    QTest::newRow("no digit") << u"平成"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("month 13") << u"2001/13/01"_s << QString();
    QTest::newRow("day 32") << u"H13/01/32"_s << QString();
    // Both separators must be the same, and exactly three parts with nothing after them are
    // accepted.
    QTest::newRow("mixed separators") << u"2001/01.04"_s << QString();
    QTest::newRow("two parts") << u"2001/01"_s << QString();
    QTest::newRow("trailing text") << u"2001/01/04x"_s << QString();
    QTest::newRow("hyphens") << u"2001-01-04"_s << QString();
    QTest::newRow("R08.12.01") << u"R08.12.01"_s << u"2026/12/01"_s;
    QTest::newRow("r8.12.1") << u"r8.12.1"_s << u"2026/12/01"_s;
    // The era's own first and last days are not enforced: the era year is only an offset, so
    // Heisei 31 in May still gives 2019.
    QTest::newRow("H31.05.01 past the era's end") << u"H31.05.01"_s << u"2019/05/01"_s;
    QTest::newRow("R01.04.30 before the era's start") << u"R01.04.30"_s << u"2019/04/30"_s;
    // The era form needs separators.
    QTest::newRow("era form without separators") << u"R081201"_s << QString();
    // An era year is one or two digits and not 0: more digits would be cut
    // to another year than the one typed.
    QTest::newRow("era year 0") << u"R00.12.01"_s << QString();
    QTest::newRow("era year of three digits") << u"R108/12/01"_s << QString();
    QTest::newRow("western year after an era") << u"H2001/01/04"_s << QString();
}

void TestGengou::normalizeDate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Fixed because a two-digit western year depends on today's century.
    Clock::setFixed(QDateTime(QDate(2001, 6, 1), QTime(9, 0)));
    QCOMPARE(NormalizeDateStr(text), expected);
}

void TestGengou::twoDigitYearTakesTodaysCentury()
{
    Clock::setFixed(QDateTime(QDate(2001, 6, 1), QTime(9, 0)));
    // A two-digit year takes today's century: 13 and 99 with today in 2001 give 2013 and 2099, not
    // a year in the past century.
    QCOMPARE(NormalizeDateStr(u"13/1/4"_s), u"2013/01/04"_s);
    QCOMPARE(NormalizeDateStr(u"99.12.31"_s), u"2099.12.31"_s);
    Clock::setFixed(QDateTime(QDate(1999, 6, 1), QTime(9, 0)));
    // With today in 1999 the same input gives 1913.
    QCOMPARE(NormalizeDateStr(u"13/1/4"_s), u"1913/01/04"_s);
    // With an era the year stays the era year.
    QCOMPARE(NormalizeDateStr(u"H13/1/4"_s), u"2001/01/04"_s);
}

// The forms a refusal shows are forms the reader takes, each naming the
// same day, and the era letters are those of the table.
void TestGengou::typedDateFormsReadAsOneDay()
{
    // The examples are built from the first day of today's month, so 2026-12-14 yields R08.12.01,
    // R8.12.1 and 2026/12/01.
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    const QStringList lines = TypedDateForms().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(u"入力例："_s));
    // mid(4) skips the four-character prefix, and the examples are separated by an ideographic
    // space.
    const QStringList examples = lines[0].mid(4).split(u'　');
    QCOMPARE(examples, (QStringList{u"R08.12.01"_s, u"R8.12.1"_s, u"2026/12/01"_s}));
    for (const QString &e : examples)
        QCOMPARE(ReadTypedDate(e), QDate(2026, 12, 1));
    QCOMPARE(lines[1], u"元号は頭文字（M・T・S・H・R）で，区切りは「.」か「/」です．"_s);
    // Forms not listed in the examples are read too; an invalid month or an empty text gives a
    // null QDate.
    QCOMPARE(ReadTypedDate(u"2026.12.1"_s), QDate(2026, 12, 1));
    QCOMPARE(ReadTypedDate(u"R08.13.01"_s), QDate());
    QCOMPARE(ReadTypedDate(QString()), QDate());
}

void TestGengou::kaiteiFlags()
{
    // GetKaiteiFlags takes yyyymm: it is 0 up to 200209 and 1 from 200210 on, including 202612.
    QCOMPARE(GetKaiteiFlags(200209), 0);
    QCOMPARE(GetKaiteiFlags(200210), 1);
    QCOMPARE(GetKaiteiFlags(202612), 1);
    QCOMPARE(GetKaiteiFlags(199001), 0);
}

void TestGengou::eraMonthPanel_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // The era and era year come from the exact day, with year and month as two full-width digits;
    // 2019-04-30 is still Heisei 31.
    QTest::newRow("2001-01-04") << QDate(2001, 1, 4) << u"平成１３年０１月"_s;
    QTest::newRow("1989-01-07") << QDate(1989, 1, 7) << u"昭和６４年０１月"_s;
    QTest::newRow("2019-04-30") << QDate(2019, 4, 30) << u"平成３１年０４月"_s;
    QTest::newRow("2019-05-01") << QDate(2019, 5, 1) << u"令和０１年０５月"_s;
    QTest::newRow("2026-12-12") << QDate(2026, 12, 12) << u"令和０８年１２月"_s;
}

void TestGengou::eraMonthPanel()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(EraMonthPanelText(date), text);
}

// The era month texts of the forms: the era is the one of the month's first
// day; a first year prints as 01 or １; invalid months give empty texts.
void TestGengou::nengetuTexts_data()
{
    QTest::addColumn<int>("yearMonth");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("zenkaku");
    QTest::newRow("202404") << 202404 << u"R"_s << u"令和"_s << u"06"_s << u"04"_s << u"令和６年４月分"_s;
    QTest::newRow("202612") << 202612 << u"R"_s << u"令和"_s << u"08"_s << u"12"_s << u"令和８年１２月分"_s;
    QTest::newRow("203801") << 203801 << u"R"_s << u"令和"_s << u"20"_s << u"01"_s << u"令和２０年１月分"_s;
    QTest::newRow("201904 last Heisei") << 201904 << u"H"_s << u"平成"_s << u"31"_s << u"04"_s << u"平成３１年４月分"_s;
    // May 1 begins Reiwa, so 201905 is Reiwa 1; in 198901 the first is still Showa, since Heisei
    // starts on the 8th.
    QTest::newRow("201905 first Reiwa") << 201905 << u"R"_s << u"令和"_s << u"01"_s << u"05"_s << u"令和１年５月分"_s;
    QTest::newRow("198901 Showa on the 1st") << 198901 << u"S"_s << u"昭和"_s << u"64"_s << u"01"_s << u"昭和６４年１月分"_s;
    QTest::newRow("198902 first Heisei") << 198902 << u"H"_s << u"平成"_s << u"01"_s << u"02"_s << u"平成１年２月分"_s;
    QTest::newRow("192612 Taisho on the 1st") << 192612 << u"T"_s << u"大正"_s << u"15"_s << u"12"_s << u"大正１５年１２月分"_s;
    QTest::newRow("186810 first whole Meiji month") << 186810 << u"M"_s << u"明治"_s << u"01"_s << u"10"_s << u"明治１年１０月分"_s;
    // September 1868 begins before Meiji, so every text is empty.
    QTest::newRow("186809 begins before Meiji") << 186809 << QString() << QString() << QString() << QString() << QString();
    QTest::newRow("month 0") << 202400 << QString() << QString() << QString() << QString() << QString();
    QTest::newRow("month 13") << 202413 << QString() << QString() << QString() << QString() << QString();
    QTest::newRow("zero") << 0 << QString() << QString() << QString() << QString() << QString();
    QTest::newRow("negative") << -202404 << QString() << QString() << QString() << QString() << QString();
    // An eight-digit date is not a year-month and gives empty texts.
    QTest::newRow("a date, not a month") << 20240401 << QString() << QString() << QString() << QString() << QString();
}

void TestGengou::nengetuTexts()
{
    QFETCH(int, yearMonth);
    QFETCH(QString, letter);
    QFETCH(QString, name);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, zenkaku);
    const TWarekiStr s = WarekiNengetuStr(yearMonth);
    QCOMPARE(s.Letter, letter);
    QCOMPARE(s.Name, name);
    QCOMPARE(s.Year, year);
    QCOMPARE(s.Month, month);
    QCOMPARE(s.Day, QString());
    // The plain text is name, two-digit year, 年, two-digit month and 月, so 202404 gives 令和06年04月;
    // the 分 form appends 分, while the full-width form drops leading zeros and is given per row.
    const QString text = name.isEmpty() ? QString() : name + year + u"年"_s + month + u"月"_s;
    QCOMPARE(WarekiNengetu(yearMonth), text);
    QCOMPARE(WarekiNengetuBun(yearMonth), name.isEmpty() ? QString() : text + u"分"_s);
    QCOMPARE(WarekiNengetuBunZenkaku(yearMonth), zenkaku);
}

QTEST_GUILESS_MAIN(TestGengou)
#include "tst_gengou.moc"
