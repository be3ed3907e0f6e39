#pragma once
#include <QDate>
#include <QString>

#include <array>

// The Japanese era calendar. Inside the programs a date is an integer
// YYYYMMDD, a treatment month an integer YYYYMM and an era date an integer
// YYMMDD whose YY is the era year (year 1 is the era's first year).

struct TGengou {
    const char16_t *Name;   // 明治; empty for an unused row
    const char16_t *Letter; // M
    int Start;              // first day YYYYMMDD; 0 for an unused row
};

// The eras in order; the rows after the last used one are empty and end the
// table, so a new era needs only a new row.
inline constexpr std::array<TGengou, 6> GengouList = {{
    {u"明治", u"M", 18680908},
    {u"大正", u"T", 19120730},
    {u"昭和", u"S", 19261225},
    {u"平成", u"H", 19890108},
    {u"令和", u"R", 20190501},
    {u"", u"", 0},
}};

// Index of the last used row of GengouList.
int LastGengouIndex();
QString GengouName(int eraIndex);   // empty outside the table
QString GengouLetter(int eraIndex); // empty outside the table

// An era date as texts for printing: era letter, two-digit year, month and
// day, and the era's name.
struct TWarekiStr {
    QString Letter;
    QString Year;
    QString Month;
    QString Day;
    QString Name;
};

// Revision flags: a month from a row's first month on has the row's flag.
// Flag 1 stands for the rules in force from October 2002.
struct TKaitei {
    int Flag;
    int FirstMonth; // YYYYMM
};
inline constexpr std::array<TKaitei, 2> KaiteiList = {{{0, 0}, {1, 200210}}};

struct TWareki {
    int EraIndex = 0;
    int EraDate = 0; // YYMMDD
};

// Western date of an era date: first year of the era + era year - 1, month
// and day as given; not checked. 0 for an era index outside the table.
int WarekiToSeireki(int eraIndex, int eraDate);
// Era and era date of a Western date; a date before the first era gives
// era 0 and era date 0.
TWareki SeirekiToWareki(int date);
void SeirekiToWareki(int date, int &eraIndex, int &eraDate);
// The era date as texts; a date before the first era gives
// "M", "00", "00", "00", "明治".
TWarekiStr SeirekiToWarekiStr(int date);
// The era whose name or letter is exactly text (case-sensitive); false and
// eraIndex 0 when there is none.
bool FindGengou(const QString &text, int &eraIndex);

// Days of month YYYYMM; 0 for a month outside 1 to 12.
int GetMonthDays(int yearMonth);
// Age in full years at reference, both YYYYMMDD; 0 for no birth date or an
// age of 0 or less.
int GetAge(int birth, int reference);

// A typed date, with or without an era prefix (H13/01/04, 平成13/1/4,
// h13.01.04, 2001/1/4, 2001.1.4), as "yyyy/mm/dd" text; a date without a
// prefix keeps the separator it was typed with. Empty when the text is no
// valid date or its prefix no era. One- and two-digit years without a
// prefix are taken in the century of today (Clock::today()); with a prefix
// the year is the era year, one or two digits, never 0 (R2026/12/01 and
// R00/12/01 are no date, see EraDateToDate).
QString NormalizeDateStr(const QString &text);

// The Western date of an era date as a clerk types it: an era of the
// table, era year 1 to 99, month and day. An invalid QDate when the era is
// not in the table, the era year is outside 1 to 99 or the day does not
// exist in the Western year the era year stands for. The era's last day is
// not checked: H31/05/01 is 2019/05/01, the day R01/05/01 names.
QDate EraDateToDate(int eraIndex, int eraYear, int month, int day);

// A typed date as NormalizeDateStr reads it; an invalid QDate when the text
// is no date (an empty text included).
QDate ReadTypedDate(const QString &text);

// The forms a typed date takes, as a refusal shows them under its first
// line: examples in the era form and the Western form, and the era letters
// of the table.
QString TypedDateForms();

// The OR of the flags of all KaiteiList rows in force in month YYYYMM.
int GetKaiteiFlags(int yearMonth);

// A QDate as YYYYMMDD and back (an invalid date is 0 and the other way).
int DateToInt(const QDate &date);
QDate IntToDate(int date);

// The main menu's era panel: era name, year and month of the date with
// full-width digits, e.g. 平成１３年０１月.
QString EraMonthPanelText(const QDate &date);

// Era month texts of the printed forms, from a treatment month YYYYMM. A
// month takes the era of its first day, as the forms print it: 198901 is
// 昭和64年01月 though Heisei began on the 8th, 201904 平成31年04月 and 201905
// 令和01年05月. An era's first year prints as 01 or １, never as 元. All
// texts are empty for a month outside 1 to 12, a year outside 1 to 9999
// or a month whose first day is before the first era.

// The fields for forms that print them in boxes of their own: era letter,
// era name, two-digit year and month; Day is empty. 202404: R, 令和, 06, 04.
TWarekiStr WarekiNengetuStr(int yearMonth);
// 令和06年04月
QString WarekiNengetu(int yearMonth);
// 令和06年04月分
QString WarekiNengetuBun(int yearMonth);
// 令和６年４月分: full-width digits without leading zeros, as the copayment
// list's title has them.
QString WarekiNengetuBunZenkaku(int yearMonth);
