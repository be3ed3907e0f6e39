#pragma once
#include "core/CodeTables.h"

#include <QDate>
#include <QString>

#include <array>

// What the print program reads differently from the main program's code
// tables (core/CodeTables.h): the rows named for the 2008 forms. A row or
// remark without an override is the main table's own; nothing is copied.

struct TSinryoOverride {
    int Row;       // row of SinryoCodeList
    QString Name;
};
struct TTokkiOverride {
    int Code;      // code of TokkiList
    QString Text;
};

// The 2008 names: row 9 (1420) "深夜 ・ 救急", row 15 (2200) "頓服薬剤".
extern const std::array<TSinryoOverride, 2> SubSinryoOverrides;
// The 2008 special remark 4: "後保".
extern const std::array<TTokkiOverride, 1> SubTokkiOverrides;

// Row 0..34 of SinryoCodeList with the print program's name; a row
// outside the table gives an empty row (Code 0).
TSinryo SubSinryoRow(int row);
// The name of row 0..34 as the print program prints it; empty outside.
QString SubSinryoName(int row);
// The short text of a special remark without surrounding blanks ("公",
// "長処", "後保"); empty for a code that is none.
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
