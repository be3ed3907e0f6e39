#pragma once
#include <QString>

#include <array>

// Fixed code tables of the programs: receipt types, the receipt rows with
// their receipt codes, treatment groups, special notes, outcomes, age kinds
// and the kinds of master items, with their small lookups. Every lookup
// returns an empty text (or -1 / 0 / false) for a code outside its table.

struct TComboType {
    int Code;
    QString Name;
};

// One row of the receipt's treatment block.
struct TSinryo {
    int Group;      // treatment group (11 .. 80)
    int Code;       // 4-digit receipt code
    QString Column; // receipt column number, or two blanks
    QString Name;
    QString Label;  // text printed on the receipt, blanks kept as they are
    QString Mark;   // "×" or empty
    QString Unit;
};

struct TSinryoName {
    int Group;
    QString Name;
};

struct TTokkiJiko {
    int Code;
    QString Text;  // "01:公  "
    QString Short; // " 公 " as printed in the note box
};

struct TTenkiType {
    int Code;
    QString Name;
};

struct TAgeType {
    int Code;
    QString Name;
};

// Receipt types (レセプト様式), code = row: "00:社保本人" .. "10:その他".
extern const std::array<TComboType, 11> HokenTypeList;
// The receipt types counted as social insurance (0, 1, 3, 5, 6, 9) and as
// national insurance (2, 4, 7, 8); type 10 is in neither group.
bool IsSyahoType(int receptType);
bool IsKokuhoType(int receptType);

// The 35 receipt rows in receipt order.
extern const std::array<TSinryo, 35> SinryoCodeList;
// The longest Name of a code table (of SinryoCodeList "在宅患者訪問診療"):
// what a column of its names must show whole.
template <typename Row, std::size_t N>
QString LongestName(const std::array<Row, N> &table)
{
    QString longest;
    for (const Row &row : table)
        if (row.Name.size() > longest.size())
            longest = row.Name;
    return longest;
}
// The 11 treatment groups, 11 初診 .. 80 その他.
extern const std::array<TSinryoName, 11> SinryoNameList;
// Special notes (特記事項); there is no code 6.
extern const std::array<TTokkiJiko, 10> TokkiList;
// Outcomes of a disease (転帰); 0 means no outcome and is not listed.
extern const std::array<TTenkiType, 3> TenkiList;
// Age kinds (年齢種別).
extern const std::array<TAgeType, 3> AgeTypeList;

// Kinds of master items and categories, code = row.
extern const std::array<TComboType, 10> KeisanKubunList; // 計算区分
extern const std::array<TComboType, 6> SiyouKubunList;   // 使用区分
extern const std::array<TComboType, 3> MeisaiKubunList;  // 明細区分
extern const std::array<TComboType, 3> TenmaKubunList;   // 点麻区分
extern const std::array<TComboType, 6> IjiZokuseiList;   // 医事属性
// The same six attribute names as plain texts, indexed by code.
extern const std::array<QString, 6> IjiZokuseiNames;

// Row 0..34 of SinryoCodeList for a receipt code; -1 for any other code.
int GetSinryoIndex(int code);
// True for the drug rows 内服, 屯服 and 外用 (2100, 2200, 2300).
bool IsYakuzaiCode(int code);
// The treatment group of a receipt code (code div 100 below 2000, else
// (code div 1000) x 10) when it is one of the 11 groups, else 0.
int GetSinryoGroup(int code);
// The name of a treatment group; empty for a code that is none.
QString GetSinryoGroupName(int group);

QString GetTokkiJikoText(int code);  // "01:公  "
QString GetTokkiJikoShort(int code); // " 公 "
QString GetTenkiName(int code);      // 治癒
QString GetTenkiText(int code);      // "1:治癒"
QString GetAgeTypeText(int code);    // "1:老８"

// Name of the row with this code in a code-indexed table; empty outside it.
template <std::size_t N>
QString ComboName(const std::array<TComboType, N> &list, int code)
{
    for (const TComboType &row : list)
        if (row.Code == code)
            return row.Name;
    return QString();
}

// The attribute name of a 医事属性 code; empty outside 0 to 5.
QString GetIjiZokuseiName(int code);
