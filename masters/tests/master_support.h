#pragma once
#include <QSqlDatabase>

namespace TestSupport {
class TestEnv;
}

// A small points/drug master for the master window's tests: items of each
// tab (one under a category the category table lacks, one with a
// 計算区分 the editor cannot show), two presets and a set examination.
namespace MasterTestData {

enum : int {
    Gaster = 1,  // 2100 ｶﾞｽﾀｰ錠, 1234.5 yen, 最終使用日, 診療区分 and 重量 set
    Mucosta = 2, // 2100 ﾑｺｽﾀ錠
    Loxonin = 3, // 2200
    Cream = 4,   // 2300
    Syosin = 5,  // 1110, counts treatment days
    Nyou = 6,    // 6000, 診療日数 NULL
    Lost = 7,    // 9999, a category missing from the category table
    Aspirin = 8, // 2100, 計算区分 7, preset quantity 1.5, amount 3.14159
};

// Fills YakuzaiData; false on error.
bool Load(const QSqlDatabase &yakuzai);
// Treatment rows in IryoData that use the master's items: 101 山田太郎
// (items 1 and 5 in 2026/01, 1 in 2026/02, and an item 99 the master
// lacks), 102 鈴木花子 (2 and 6), 103 佐藤一郎 (a set line carrying 4 in
// 2026/01, 5 in 2026/02), 104 田中次郎 (8), 105 伊藤三郎 (7), 106 渡辺四郎
// (3) and the rows of 107, no longer registered (2); all in 2026/01 unless
// said. Items 1, 2, 3, 5, 6, 7 and 8 are in use, 4 is not.
bool LoadTreatmentRows(const QSqlDatabase &iryo);
// Opens the test's database files and fills YakuzaiData.
bool Open(TestSupport::TestEnv &env);

} // namespace MasterTestData
