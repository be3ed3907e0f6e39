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
// Opens the test's database files and fills YakuzaiData.
bool Open(TestSupport::TestEnv &env);

} // namespace MasterTestData
