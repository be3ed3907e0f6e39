#pragma once
#include <QDate>
#include <QString>

#include <array>

// The print program's own code tables: the rows of its receipt's section
// grids and its special remarks, as its forms print them. Its forms read
// these, never the main program's tables (core/CodeTables.h), which name
// some rows differently.

// One row of the receipt's section grids.
struct TSubSinryoCode {
    int Code;         // the four-digit receipt code whose sums the row prints
    bool ShowCode;    // the number column shows the code's first two digits
    QString Name;
    bool Times;       // "×" after the unit price
    QString Unit;
};
// The 35 rows in receipt order. Row 33 (the other row of 80) reads code
// 8030: points rows are stored folded (8011 is kept as 8000), so 8030 is
// the code that row's sums carry.
extern const std::array<TSubSinryoCode, 35> SubSinryoCodeList;
// The row of a receipt code, nullptr for a code that is no row's.
const TSubSinryoCode *SubSinryoRowOf(int code);

// A special remark (特記事項) with its short text, without blanks around it.
struct TSubTokki {
    int Code;
    QString Text;
};
extern const std::array<TSubTokki, 10> SubTokkiList;
// The short text of a special remark ("公", "長処", "後保"); empty for a
// code that is none.
QString SubTokkiText(int code);

// The 47 prefectures by their two-digit codes "01" .. "47".
struct TKen {
    const char16_t *Code;
    const char16_t *Name;
};
extern const std::array<TKen, 47> KenList;
// The prefecture whose code is exactly code ("13" 東京都); empty for any
// other text ("48", "1", " 1").
QString GetKenName(const QString &code);

// The month before yyyymm: 200801 gives 200712, 200812 gives 200811.
int PrevMonth(int yyyymm);

// The menu's date: era name, year, month and day, a leading zero of each
// shown as a blank ("平成20年 4月 1日").
QString SubMenuDateText(const QDate &date);
// A month of the receipt window's month list, in the same way: 200804
// reads "平成20年 4月".
QString SubMonthText(int yyyymm);
