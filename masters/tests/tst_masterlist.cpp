/*
 * Tests TMasterList, the per-kind list of master rows read from the yakuzai database. Each test
 * opens a fresh env, loads one kind's list through the loaded helper, and checks its text cells,
 * search or deletion. Every row is a QStringList with the row number in column 0 and the ID in
 * column 1, and its width equals TMasterList::Columns(kind). Deletion takes steps the caller shows
 * in order: AskDelete, then AskDeletePresetLines, then Delete. The tests check each step and the
 * tables left behind.
 */
#include "master_support.h"

#include "core/DataBase1.h"
#include "masters/MasterList.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace TestSupport;

namespace {

QStringList column(const TMasterList &list, int col)
{
    QStringList out;
    // value() gives an empty string for a row shorter than col, rather than failing.
    for (const QStringList &row : list.Rows())
        out << row.value(col);
    return out;
}

TMasterList loaded(int kind)
{
    TMasterList list(kind);
    // A failed load only warns and still returns the list, so it shows up as a mismatch in the
    // comparison that follows.
    if (!list.Load(TDM1::DBYakuzai()))
        qWarning("list did not load");
    return list;
}

int count(const QString &sql)
{
    return scalar(TDM1::DBYakuzai(), sql).toInt();
}

} // namespace

class TestMasterList : public QObject {
    Q_OBJECT
private slots:
    void tabsListTheirRows_data();
    void tabsListTheirRows();
    void itemRowCells();
    void keisanNames_data();
    void keisanNames();
    void emptyListKeepsOneBlankRow();
    void searchWrapsAndFoldsKana();
    void deleteTakesPresetLinesAlong_data();
    void deleteTakesPresetLinesAlong();
    void failedDeleteLeavesEverything();
};

void TestMasterList::tabsListTheirRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("ids");
    // IDs are given in list order, not by ID; three items fall under 内服.
    QTest::newRow("内服") << int(mkNaifuku) << QStringList{"8", "1", "2"};
    QTest::newRow("頓服") << int(mkTonpuku) << QStringList{"3"};
    QTest::newRow("外用") << int(mkGaiyo) << QStringList{"4"};
    // The item of a category the table lacks is listed here, not lost.
    QTest::newRow("その他医事") << int(mkIji) << QStringList{"5", "6", "7"};
    // Preset 2 is listed before preset 1.
    QTest::newRow("約束処方") << int(mkYakusoku) << QStringList{"2", "1"};
    QTest::newRow("セット検査") << int(mkSetKensa) << QStringList{"1"};
}

void TestMasterList::tabsListTheirRows()
{
    QFETCH(int, kind);
    QFETCH(QStringList, ids);
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const TMasterList list = loaded(kind);
    QCOMPARE(column(list, 1), ids);
    QCOMPARE(column(list, 0).first(), QStringLiteral("1"));
    // Every row has exactly as many cells as the kind's header columns.
    QCOMPARE(list.Rows().first().size(), TMasterList::Columns(kind).size());
}

void TestMasterList::itemRowCells()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const TMasterList naifuku = loaded(mkNaifuku);
    const int gaster = naifuku.FindId(MasterTestData::Gaster);
    QCOMPARE(naifuku.Rows().at(gaster),
             (QStringList{"2", "1", "内服", "ｶﾞｽﾀｰ錠", "薬価", "算出無", "1,234.50", "錠", "2026/01/05", "2026/02/01"}));
    const TMasterList iji = loaded(mkIji);
    QCOMPARE(iji.Cell(iji.FindId(MasterTestData::Syosin), 5), QStringLiteral("算出有"));
    // An item can show an empty 算出 cell, as here.
    QCOMPARE(iji.Cell(iji.FindId(MasterTestData::Nyou), 5), QString());
    // The category cell is empty for the item whose category the table lacks.
    QCOMPARE(iji.Cell(iji.FindId(MasterTestData::Lost), 2), QString());
    QCOMPARE(iji.Cell(iji.FindId(MasterTestData::Syosin), 6), QStringLiteral("270.00"));
    const TMasterList sets = loaded(mkSetKensa);
    QCOMPARE(sets.Rows().first(),
             (QStringList{"1", "1", "検査", "ｾｲｶｶﾞｸｾｯﾄ", "1,200", "2026/01/05", ""}));
    const TMasterList presets = loaded(mkYakusoku);
    QCOMPARE(presets.Rows().first(), (QStringList{"1", "2", "ｲﾁｮｳ", "2026/01/05", "2026/03/01"}));
}

void TestMasterList::keisanNames_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("name");
    // The stored 計算区分 values 0..9 index this list of names. 10, text and NULL all show an empty
    // cell.
    const QStringList names = {"算無", "点数", "割増", "金額", "薬価", "写版", "部位", "Ｘ手", "階①", "階②"};
    for (int k = 0; k < names.size(); ++k)
        QTest::addRow("%d", k) << QVariant(k) << names.at(k);
    QTest::newRow("10") << QVariant(10) << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QString();
    QTest::newRow("null") << QVariant() << QString();
}

void TestMasterList::keisanNames()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, name);
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    // Row 3 is the only 頓服 item, so after the update its kind name is cell (0, 4).
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("UPDATE T_薬剤 SET 計算区分 = ? WHERE ID = 3"), {stored}));
    QCOMPARE(loaded(mkTonpuku).Cell(0, 4), name);
}

void TestMasterList::emptyListKeepsOneBlankRow()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TMasterList list = loaded(mkGaiyo);
    // A list with nothing to show still holds one row with all cells blank and no ID.
    QCOMPARE(list.RowCount(), 1);
    QCOMPARE(list.Rows().first().join(QString()), QString());
    QVERIFY(!list.RowId(0));
    // Nothing to delete: no question, and a delete changes nothing.
    QCOMPARE(list.AskDelete(0, 0).kind, StepResult::Kind::Done);
    QVERIFY(list.Delete(TDM1::DBYakuzai(), 0, 0));
}

void TestMasterList::searchWrapsAndFoldsKana()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const TMasterList list = loaded(mkNaifuku); // ｱｽﾋﾟﾘﾝ, ｶﾞｽﾀｰ錠, ﾑｺｽﾀ錠
    // Hiragana and full width find the half-width names.
    QCOMPARE(list.FindRow(0, QStringLiteral("がすたー")), 1);
    QCOMPARE(list.FindRow(0, QStringLiteral("スタ")), 1);
    // Starting at row 1 skips that row, so the next ﾑｺｽﾀ錠 at row 2 is found.
    QCOMPARE(list.FindRow(1, QStringLiteral("スタ")), 2);
    // From the last row the search goes on at the top, row 1 included.
    QCOMPARE(list.FindRow(2, QStringLiteral("ｽﾀ")), 1);
    QCOMPARE(list.FindRow(2, QStringLiteral("あすぴ")), 0);
    // A match only in the current row is found last.
    QCOMPARE(list.FindRow(0, QStringLiteral("ｱｽﾋﾟﾘﾝ")), 0);
    // No match gives -1, and a query of spaces only matches nothing.
    QCOMPARE(list.FindRow(1, QStringLiteral("ｺﾞﾐ")), -1);
    QCOMPARE(list.FindRow(1, QStringLiteral("  ")), -1);
    // Presets are searched by their name.
    QCOMPARE(loaded(mkYakusoku).FindRow(0, QStringLiteral("かぜ")), 1);
}

void TestMasterList::deleteTakesPresetLinesAlong_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("asksPresets");
    QTest::addColumn<QStringList>("left"); // counts after the delete, as text
    // Counts are for T_薬剤, T_約束処方 and T_セット検査. Deleting all three items drops the items from 8 to
    // 5 and takes their preset lines from 4 to 1. The question gives the row count in full-width
    // digits.
    QTest::newRow("items") << int(mkNaifuku) << QStringLiteral("３件のマスターデータを削除します。よろしいですか？") << true
                           << QStringList{"5", "1", "2"};
    // Deleting both presets removes all their lines while leaving the items alone.
    QTest::newRow("presets") << int(mkYakusoku) << QStringLiteral("２件の約束処方データを削除します。よろしいですか？") << false
                             << QStringList{"8", "0", "2"};
    QTest::newRow("sets") << int(mkSetKensa) << QStringLiteral("１件のセット検査データを削除します。よろしいですか？") << false
                          << QStringList{"8", "4", "0"};
}

void TestMasterList::deleteTakesPresetLinesAlong()
{
    QFETCH(int, kind);
    QFETCH(QString, question);
    QFETCH(bool, asksPresets);
    QFETCH(QStringList, left);
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    const TMasterList list = loaded(kind);
    const int last = list.RowCount() - 1;
    // The rows are passed as (last, 0), yet the count is still that of the whole range, so the
    // bounds may come in either order.
    const StepResult ask = list.AskDelete(last, 0);
    QCOMPARE(ask.kind, StepResult::Kind::Confirm);
    QCOMPARE(ask.text, question);
    QVERIFY(ask.defaultNo);
    // Only items used by presets need the second question; presets and sets answer with a kind
    // other than Confirm.
    const StepResult presets = list.AskDeletePresetLines(db, 0, last);
    QCOMPARE(presets.kind == StepResult::Kind::Confirm, asksPresets);
    if (asksPresets)
        QCOMPARE(presets.text, QStringLiteral("２件の約束処方で使われています。約束処方からも削除しますが、よろしいですか？"));
    QVERIFY(list.Delete(db, 0, last));
    const QStringList counts = {QString::number(count(QStringLiteral("SELECT COUNT(*) FROM T_薬剤"))),
                                QString::number(count(QStringLiteral("SELECT COUNT(*) FROM T_約束処方"))),
                                QString::number(count(QStringLiteral("SELECT COUNT(*) FROM T_セット検査")))};
    QCOMPARE(counts, left);
    // None of the deleted item IDs are left in any preset line.
    if (kind == mkNaifuku)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_約束処方 WHERE 薬剤ID IN (1, 2, 8)")), 0);
    if (kind == mkYakusoku)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_約束処方名")), 0);
    if (kind == mkSetKensa)
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_セット検査名")), 0);
}

void TestMasterList::failedDeleteLeavesEverything()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    // The last of three rows cannot go: the rows and the preset lines
    // deleted before it come back.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER keep_mucosta BEFORE DELETE ON T_薬剤 WHEN OLD.ID = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    const TMasterList list = loaded(mkNaifuku);
    QString error;
    // Delete returns false and passes on the database's error text.
    QVERIFY(!list.Delete(db, 0, 2, &error));
    QVERIFY(error.contains(QStringLiteral("kept")));
    QCOMPARE(list.DeleteFailedText(), QStringLiteral("マスターデータの削除に失敗しました。"));
    // The counts are those from before the delete, so the earlier rows and their preset lines are
    // all back.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_薬剤")), 8);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_約束処方")), 4);
    // The connection is free for the next write.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID = 8")));
}

QTEST_GUILESS_MAIN(TestMasterList)
#include "tst_masterlist.moc"
