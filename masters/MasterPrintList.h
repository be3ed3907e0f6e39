#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The master list prints: the points/drug master, the presets with their
// lines and the set examinations with their content lines, each line as
// it prints. The reports (masters/ui/RepMasterList) only lay them out.

// A treatment group of the points-master list: 0 prints every item.
struct TMasterListGroup {
    int Code = 0;
    QString Name;
    QString Text() const;  // "20|投薬", "00|全印刷"
};
// "00|全印刷", then the eleven treatment groups in order.
QList<TMasterListGroup> MasterListGroups();
// The Ｐコード range of a group, low inclusive, high exclusive: 11 → 1100 to
// 1200, 20 → 2000 to 3000; code 0 (or any code not in the list) has none.
bool MasterGroupRange(int group, int *low, int *high);
// "診療区分 【20|投薬】", "診療区分 【00|全印刷】".
QString MasterGroupLine(int group);
// "印刷日：2024年 1月 5日"
QString MasterPrintDate(int today);
// "ﾍﾟｰｼﾞ ：001"
QString MasterPageText(int page);

// One item of the points-master list.
struct TYakuzaiListLine {
    QString Name;     // 薬剤名
    QString IjiKubun; // 医事名称, or the Ｐコード when the category is missing
    QString Keisan, Siyou, Meisai, Tenma;  // code names, empty outside their tables
    QString Sinryo;   // "加算" when 診療日数 > 0
    QString Juryo;    // "%6.2f", empty for 0
    QString Tensu;    // "%6.2f" when 計算区分 is not 0, empty for 0
    QString Preset;   // "%6.2f", empty for 0
    QString Tani;     // 単位
    QString Syusei;   // 修正年月日
    QString Saisyu;   // 最終使用日
};
// The items of a group (0: all) by Ｐコード, name and ID.
QList<TYakuzaiListLine> BuildYakuzaiList(const QSqlDatabase &db, int group, QString *error = nullptr);

// A preset or set examination with its lines.
struct TMasterGroupHeader {
    QString Id;
    QString Name;     // 約束処方名 / 検査名
    QString IjiKubun; // sets: 医事名称, or the Ｐコード when the category is missing
    QString Tensu;    // sets: 点数
    QString Toroku;   // 登録年月日
    QString Saisyu;   // 最終利用日
};
struct TMasterGroupLine {
    QString No;       // 行
    QString ItemId;   // presets: the item's ID
    QString IjiKubun; // presets: 医事名称, or the Ｐコード when the category is missing
    QString Name;     // presets: 薬剤名; sets: 検査内容
    QString Suryo;    // presets: 数量 as stored
    QString Tani;     // presets: 単位
};
struct TMasterGroup {
    TMasterGroupHeader Header;
    QList<TMasterGroupLine> Lines;
};
// order 0: by name, then ID and 行; 1: by ID and 行. A preset whose item or
// category is missing still prints, with the numbers it has.
QList<TMasterGroup> BuildPresetList(const QSqlDatabase &db, int order, QString *error = nullptr);
QList<TMasterGroup> BuildSetList(const QSqlDatabase &db, int order, QString *error = nullptr);

// The band a row of the preset and set lists prints.
enum class TMasterBand {
    SubTitle,   // the group's column titles (double top line)
    SubDetail,  // the group's header data
    MainTitle,  // the line titles
    MainDetail, // one line
    ClearLine,  // empty, so that no group starts in the last three rows
    Empty,      // past the end of the list: the outer borders only
};
struct TMasterBandRow {
    TMasterBand Band = TMasterBand::Empty;
    int Group = -1;
    int Line = -1;
    // A double rule over the row: a ClearLine after a line, the first Empty
    // row after the list's last line. The last line of the list closes with
    // it (or, last on its page, with the page's closing double line), so
    // that it keeps a plain line's room and size.
    bool DoubleTop = false;
    bool DoubleBottom = false;  // the last line of the list
    bool GroupEnds = false;     // the last line of its group
};
// The rows of every page: a group starts with its titles and header data
// where at least four rows remain, and a group continued on a new page
// repeats them.
QList<QList<TMasterBandRow>> LayoutMasterGroups(const QList<TMasterGroup> &groups, int rowsPerPage);
