/*
 * Loads a small fixed points/drug master into the drug database for the master window's tests. It
 * holds seven categories, eight items, two presets with their lines and one set examination. Open
 * first opens the test's database files and then fills the master through Load.
 */
#include "master_support.h"

#include "core/DataBase1.h"
#include "testsupport/TestSupport.h"

bool MasterTestData::Load(const QSqlDatabase &db)
{
    // One script inserts every table. The item IDs match the header's enum. Item 7 uses category
    // 9999, which has no Ｐコード row. The preset lines point at items 1, 2 and 3, so deleting items
    // can leave or drop preset lines.
    return TestSupport::execScript(db, QStringLiteral(
        "INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES\n"
        " (1, 1110, '初診'), (2, 2100, '内服'), (3, 2200, '頓服'), (4, 2300, '外用'),\n"
        " (5, 2310, '外用調剤'), (6, 2350, '外用処方'), (7, 6000, '検査');\n"
        "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 使用区分, 明細区分, 点麻区分,\n"
        " 診療日数, プリセット, 修正年月日, 最終使用日, 重量, 診療区分) VALUES\n"
        " (1, 2100, 'ｶﾞｽﾀｰ錠', '錠', 1234.5, 4, 2, 1, 0, 0, 3, '2026-01-05', '2026-02-01', 0.25, 21),\n"
        " (2, 2100, 'ﾑｺｽﾀ錠', '錠', 10, 4, 2, 1, 0, 0, 0, '2026-01-05', NULL, NULL, NULL),\n"
        " (3, 2200, 'ﾛｷｿﾆﾝ', '錠', 15, 4, 2, 1, 0, 0, 1, '2026-01-05', NULL, NULL, NULL),\n"
        " (4, 2300, 'ｸﾘｰﾑ', 'g', 8.5, 4, 2, 1, 0, 0, 0, '2026-01-05', NULL, NULL, NULL),\n"
        " (5, 1110, '初診料', NULL, 270, 1, 1, 1, 0, 1, 0, '2026-01-05', NULL, NULL, NULL),\n"
        " (6, 6000, 'ﾆｮｳｹﾝｻ', NULL, 26, 1, 1, 1, 0, NULL, 0, '2026-01-05', NULL, NULL, NULL),\n"
        " (7, 9999, 'ﾏｲｺﾞ', NULL, 5, 1, 1, 1, 0, 0, 0, '2026-01-05', NULL, NULL, NULL),\n"
        " (8, 2100, 'ｱｽﾋﾟﾘﾝ', '錠', 3.14159, 7, 2, 1, 0, 0, 1.5, '2026-01-05', NULL, NULL, NULL);\n"
        "INSERT INTO T_約束処方名 (ID, 約束処方名, 登録年月日, 最終利用日) VALUES\n"
        " (1, 'ｶｾﾞｾｯﾄ', '2026-01-05', NULL), (2, 'ｲﾁｮｳ', '2026-01-05', '2026-03-01');\n"
        "INSERT INTO T_約束処方 (ID, 行, 薬剤ID, 数量) VALUES\n"
        " (1, 1, 1, 2), (1, 2, 2, 3), (2, 1, 2, 1), (2, 2, 3, 1);\n"
        "INSERT INTO T_セット検査名 (ID, Ｐコード, 検査名, 点数, 登録年月日, 最終利用日) VALUES\n"
        " (1, 6000, 'ｾｲｶｶﾞｸｾｯﾄ', 1200, '2026-01-05', NULL);\n"
        "INSERT INTO T_セット検査 (ID, 行, 検査内容) VALUES (1, 1, 'AST'), (1, 2, 'ALT')"));
}

bool MasterTestData::Open(TestSupport::TestEnv &env)
{
    // The && short-circuits, so nothing is loaded when the databases fail to open, and the test's
    // QVERIFY then stops.
    return env.openDatabases() && Load(TDM1::DBYakuzai());
}
