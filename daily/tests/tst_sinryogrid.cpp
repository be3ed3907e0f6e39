#include "grid_support.h"
#include "testsupport/MasterFixture.h"
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoGrid.h"
#include "daily/SinryoPicker.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;
using namespace MasterFixture;

namespace {

const QString SetInMiddleInsert = QStringLiteral("セット検査の途中に追加することはできません。");
const QString SetInMiddlePaste = QStringLiteral("セット検査の途中には、挿入することはできません。");
const QString SetInMiddleCopy = QStringLiteral("セット検査の途中では、コピーできません。");
const QString SetInMiddleCut = QStringLiteral("セット検査の途中では、削除できません。");
const QString CopyQuestion = QStringLiteral("選択行をコピーします。よろしいですか？");
const QString CutQuestion = QStringLiteral("選択行を切り取りします。よろしいですか？");
const QString ClearQuestion = QStringLiteral("切り取った行をクリアしますか？");

// The question a step asks the window to put (empty when it asks none).
QString Question(const StepResult &step)
{
    return step.kind == StepResult::Kind::Confirm ? step.text : QString();
}

// The refusal a step asks the window to show in an error box.
QString ErrorRefusal(const StepResult &step)
{
    return step.kind == StepResult::Kind::Refused && step.icon == Messages::Icon::Error ? step.text : QString();
}

// A picker row of a master item, a set or a preset.
TPickerRow Choice(int mode, int id)
{
    TSinryoPicker picker;
    picker.SetMode(mode);
    picker.GroupReleased();
    picker.Search(QString(), {});
    for (const TPickerRow &r : picker.Rows())
        if (r.ID == QString::number(id))
            return r;
    return {};
}

} // namespace

class TestSinryoGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void singleItemTakesMasterData();
    void editsRecalculateThePage();
    void sameItemAgainKeepsDays();
    void setExaminationInsertsAndOverwritesNothing();
    void setExaminationRefusedOnFilledRow();
    void setRowsCannotBeRewritten();
    void presetFillsLines();
    void selectionWidensToWholeSet_data();
    void selectionWidensToWholeSet();
    void refusalsInsideSet();
    void pasteInsertsAndKeepsRowsBelow();
    void cutMovesTreatmentDays();
    void insertedRowLifecycle();
    void quantityAndCountEdits_data();
    void quantityAndCountEdits();
    void largePricesStoredAsTyped_data();
    void largePricesStoredAsTyped();
    void numbersTheRowCannotHoldAreRefused_data();
    void numbersTheRowCannotHoldAreRefused();
    void pointsBeyondTheReceiptAreRefused();
    void priceThatIsNoNumberIsRefused();
    void changeResult();
    void deleteDay();
    void deleteDayNeedsItems();
    void pageSaveRenumbersRows();
    void rowOfDeletedItemDroppedOnLoad();
    void hiddenQuantityKeptWhenSavedAgain();
    void quantityShownAsReadAgain();

private:
    // Page of day 5: rows Saisin (count 1), Gaster (qty 2), Calonal (qty 3, count 7).
    void fillPage();
    int days() const { return m_fx->model.TreatmentDays(); }
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<GridFixture> m_fx;
    TSinryoGrid *m_grid = nullptr;
};

void TestSinryoGrid::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    Clock::setFixed(QDateTime(QDate(2026, 10, 5), QTime(9, 0)));
}

void TestSinryoGrid::init()
{
    QVERIFY(LoadGridFixture());
    m_env->messages.clear();
    m_fx = std::make_unique<GridFixture>();
    m_grid = &m_fx->grid;
    QCOMPARE(m_grid->RowCount(), 2);
}

void TestSinryoGrid::cleanup()
{
    m_grid = nullptr;
    m_fx.reset();
}

void TestSinryoGrid::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
    m_env.reset();
}

void TestSinryoGrid::fillPage()
{
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, Choice(0, Saisin)));
    g.CommitEdit(1, ColKaisu, "1", true);
    g.CurrentRow = 2;
    QVERIFY(g.InsertPickedItem(0, Choice(0, Gaster)));
    g.CommitEdit(2, ColSuryo, "2", true);
    g.CurrentRow = 3;
    QVERIFY(g.InsertPickedItem(0, Choice(0, Calonal)));
    g.CommitEdit(3, ColSuryo, "3", true);
    g.CommitEdit(3, ColKaisu, "7", true);
    QCOMPARE(g.RowCount(), 5); // header, three items, typing row
    QCOMPARE(days(), 1);
}

void TestSinryoGrid::singleItemTakesMasterData()
{
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, Choice(0, Gaster)));
    QCOMPARE(g.Cell(1, ColName), QStringLiteral("ｶﾞｽﾀｰ錠10mg"));
    QCOMPARE(g.Cell(1, ColPCode), QStringLiteral("2100"));
    QCOMPARE(g.Cell(1, ColTani), QStringLiteral("錠"));
    QCOMPARE(g.Cell(1, ColTensuYakka), QStringLiteral("12.3"));
    QCOMPARE(g.Cell(1, ColKeisan), QStringLiteral("4"));
    QCOMPARE(g.Cell(1, ColSuryo), QStringLiteral("3.00")); // the master's preset quantity
    QCOMPARE(g.Cell(1, ColKubun), QStringLiteral("内服"));
    QCOMPARE(g.Cell(1, ColNissu), QStringLiteral("0"));
    QVERIFY(g.PresetSkipsQuantity);
    QCOMPARE(g.RowCount(), 3); // a new typing row below
    QCOMPARE(scalar(TDM1::DBYakuzai(), "SELECT 最終使用日 FROM T_薬剤 WHERE ID = 3").toString(),
             QStringLiteral("2026-10-05"));
    QCOMPARE(scalar(TDM1::DBYakuzai(), "SELECT COUNT(*) FROM T_薬剤 WHERE 最終使用日 IS NOT NULL").toInt(), 1);

    g.CurrentRow = 2;
    QVERIFY(g.InsertPickedItem(0, Choice(0, Syosin)));
    QCOMPARE(g.Cell(2, ColNissu), QStringLiteral("1"));
    QCOMPARE(g.Cell(2, ColSuryo), QStringLiteral("-")); // 初診 takes no quantity
    QVERIFY(!g.PresetSkipsQuantity);
    QCOMPARE(StoredRowCount(101, 5), 2);
}

void TestSinryoGrid::editsRecalculateThePage()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    // Drug block 12.3 yen x 2 + 5.0 yen x 3 = 3.96 -> 4 points a day, 7 days.
    QCOMPARE(g.Cell(2, ColTensu).toInt(), 0);
    QCOMPARE(g.Cell(3, ColTensu), QStringLiteral("4"));
    QCOMPARE(g.PageTotal(), 69 + 28);
    QCOMPARE(m_fx->model.Month.MonthPoints, qint64(69 + 28 + 147)); // days 6 and 7 hold 147
    QCOMPARE(StoredPoints(101, 5, 2100).toInt(), 28);
    QCOMPARE(StoredPoints(101, 5, 1210).toInt(), 69);
}

void TestSinryoGrid::sameItemAgainKeepsDays()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CommitEdit(1, ColKaisu, "2", true);
    QCOMPARE(days(), 2);

    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, Choice(0, Saisin)));
    QCOMPARE(g.Cell(1, ColKaisu), QStringLiteral("2"));
    QCOMPARE(days(), 2);

    // Another item on the row drops the old item's days with its count.
    QVERIFY(g.InsertPickedItem(0, Choice(0, NyouKensa)));
    QCOMPARE(g.Cell(1, ColKaisu), QString());
    QCOMPARE(days(), 0);
}

void TestSinryoGrid::setExaminationInsertsAndOverwritesNothing()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 2;
    QVERIFY(g.InsertItemRow());
    QCOMPARE(g.InsertedItemRow, 2);
    QVERIFY(g.InsertPickedItem(TSinryoPicker::SetKensa, Choice(TSinryoPicker::SetKensa, 1)));

    QCOMPARE(g.RowCount(), 8);
    const QStringList names = {g.Cell(1, ColName), g.Cell(2, ColName), g.Cell(3, ColName), g.Cell(4, ColName),
                               g.Cell(5, ColName), g.Cell(6, ColName)};
    QCOMPARE(names, (QStringList{"ｻｲｼﾝﾘｮｳ", "AST", "ALT", "γ-GTP", "ｶﾞｽﾀｰ錠10mg", "ｶﾛﾅｰﾙ錠200"}));
    for (int r = 2; r <= 4; ++r) {
        QCOMPARE(g.SetLine(r), r - 1);
        QCOMPARE(g.Cell(r, ColIjiID), QStringLiteral("1"));
        QCOMPARE(g.Cell(r, ColPCode), QStringLiteral("6020"));
        QCOMPARE(g.Cell(r, ColSuryo), QStringLiteral("-"));
    }
    QCOMPARE(g.Cell(2, ColKaisu), QStringLiteral("-"));
    QCOMPARE(g.Cell(3, ColKaisu), QStringLiteral("-"));
    QCOMPARE(g.Cell(4, ColKaisu), QStringLiteral("1"));
    QCOMPARE(g.Cell(2, ColTensu), QStringLiteral("0"));
    QCOMPARE(g.Cell(4, ColTensu), QStringLiteral("120"));
    QCOMPARE(g.Cell(2, ColKubun), QStringLiteral("検査"));
    QCOMPARE(g.Cell(3, ColKubun), QString());
    QCOMPARE(g.CurrentRow, 4);
    QCOMPARE(g.CurrentCol, int(ColSuryo));
    QCOMPARE(StoredRowCount(101, 5), 6);
    QCOMPARE(StoredPoints(101, 5, 6020).toInt(), 120);
    QCOMPARE(scalar(TDM1::DBYakuzai(), "SELECT 最終利用日 FROM T_セット検査名 WHERE ID = 1").toString(),
             QStringLiteral("2026-10-05"));
    QVERIFY(scalar(TDM1::DBYakuzai(), "SELECT 最終利用日 FROM T_セット検査名 WHERE ID = 2").isNull());
}

void TestSinryoGrid::setExaminationRefusedOnFilledRow()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 2;
    QVERIFY(!g.InsertPickedItem(TSinryoPicker::SetKensa, Choice(TSinryoPicker::SetKensa, 1)));
    QCOMPARE(m_env->messages.lastText(),
             QStringLiteral("既に医事が登録されています。挿入を行ってからセット検査を登録してください。"));
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Warning);
    QCOMPARE(g.RowCount(), 5);
    QCOMPARE(g.Cell(2, ColName), QStringLiteral("ｶﾞｽﾀｰ錠10mg"));
}

void TestSinryoGrid::setRowsCannotBeRewritten()
{
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(TSinryoPicker::SetKensa, Choice(TSinryoPicker::SetKensa, 2)));
    for (int mode : {0, 1, 2}) {
        g.CurrentRow = 2;
        m_env->messages.clear();
        QVERIFY(!g.InsertPickedItem(mode, Choice(mode, mode == 0 ? Gaster : 1)));
        QCOMPARE(m_env->messages.lastText(), QStringLiteral("セット検査は書き換えできません。"));
        QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Error);
    }
    QCOMPARE(g.Cell(2, ColName), QStringLiteral("ALB"));
}

void TestSinryoGrid::presetFillsLines()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 4; // the typing row
    QVERIFY(g.InsertPickedItem(TSinryoPicker::Yakusoku, Choice(TSinryoPicker::Yakusoku, 1)));
    QCOMPARE(g.RowCount(), 7);
    QCOMPARE(g.Cell(4, ColName), QStringLiteral("ｶﾞｽﾀｰ錠10mg"));
    QCOMPARE(g.Cell(4, ColSuryo), QStringLiteral("2.00"));
    QCOMPARE(g.Cell(5, ColName), QStringLiteral("ｶﾛﾅｰﾙ錠200"));
    QCOMPARE(g.Cell(5, ColSuryo), QStringLiteral("3.00"));
    QCOMPARE(g.Cell(5, ColKaisu), QString());
    QCOMPARE(g.Cell(4, ColKubun), QString()); // same code as the row above
    QCOMPARE(g.CurrentRow, 5);
    QCOMPARE(scalar(TDM1::DBYakuzai(), "SELECT 最終利用日 FROM T_約束処方名 WHERE ID = 1").toString(),
             QStringLiteral("2026-10-05"));

    // On a filled row the first line takes the row and the next lines are inserted.
    g.CurrentRow = 2;
    QVERIFY(g.InsertPickedItem(TSinryoPicker::Yakusoku, Choice(TSinryoPicker::Yakusoku, 1)));
    QCOMPARE(g.RowCount(), 8);
    QCOMPARE(g.Cell(3, ColName), QStringLiteral("ｶﾛﾅｰﾙ錠200"));
    QCOMPARE(g.Cell(4, ColName), QStringLiteral("ｶﾛﾅｰﾙ錠200"));
    QCOMPARE(g.Cell(4, ColKaisu), QStringLiteral("7"));
}

void TestSinryoGrid::selectionWidensToWholeSet_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    // Rows: 1 Saisin, 2-4 set lines 1-3, 5 Gaster, 6 Calonal.
    QTest::newRow("middle line") << 3 << 3 << 2 << 4;
    QTest::newRow("first line") << 2 << 2 << 2 << 4;
    QTest::newRow("last line") << 4 << 4 << 2 << 4;
    QTest::newRow("from below up into the set") << 6 << 3 << 2 << 6;
    QTest::newRow("from above into the set") << 1 << 3 << 1 << 4;
    QTest::newRow("outside the set") << 5 << 6 << 5 << 6;
}

void TestSinryoGrid::selectionWidensToWholeSet()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, top);
    QFETCH(int, bottom);
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 2;
    QVERIFY(g.InsertItemRow());
    QVERIFY(g.InsertPickedItem(TSinryoPicker::SetKensa, Choice(TSinryoPicker::SetKensa, 1)));
    g.SelectCell(4, ColSuryo); // ends the inserted row

    QVERIFY(g.StartSelection(from));
    g.DragSelection(to);
    g.FinishSelection();
    QCOMPARE(g.SelectionTop(), top);
    QCOMPARE(g.SelectionBottom(), bottom);
    QVERIFY(!g.StartSelection(7)); // the typing row has no item
}

void TestSinryoGrid::refusalsInsideSet()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 4;
    QVERIFY(g.InsertPickedItem(TSinryoPicker::SetKensa, Choice(TSinryoPicker::SetKensa, 1)));
    // Rows: 1-3 items, 4-6 the set.
    g.CurrentRow = 5;
    QVERIFY(!g.InsertItemRow());
    QCOMPARE(m_env->messages.lastText(), SetInMiddleInsert);

    g.RowClipboard = {g.Page.Rows[0]};
    QCOMPARE(ErrorRefusal(g.AskPasteRows()), SetInMiddlePaste);
    QCOMPARE(Question(g.PasteRows()), QString()); // refused without its question too
    QCOMPARE(g.RowCount(), 8);

    // A selection ending inside a set (not widened) is refused.
    QVERIFY(g.StartSelection(3));
    g.DragSelection(4);
    QCOMPARE(ErrorRefusal(g.AskCopyRows()), SetInMiddleCopy);
    QVERIFY(!g.CopyRows());
    QVERIFY(g.RowSelecting);
    QCOMPARE(ErrorRefusal(g.AskCutRows()), SetInMiddleCut);
    QVERIFY(!g.CutRows());
    QCOMPARE(g.RowCount(), 8);
    QCOMPARE(g.RowClipboard.size(), 1);
    for (const auto &shown : m_env->messages.shown)
        QCOMPARE(shown.icon, Messages::Icon::Error);

    // Inserting above the first line is allowed.
    g.EndSelection();
    g.CurrentRow = 4;
    QVERIFY(g.InsertItemRow());
    QCOMPARE(g.SetLine(5), 1);
}

void TestSinryoGrid::pasteInsertsAndKeepsRowsBelow()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    QVERIFY(g.StartSelection(2));
    g.DragSelection(3);
    g.FinishSelection();
    QCOMPARE(Question(g.AskCopyRows()), CopyQuestion);
    QVERIFY(g.CopyRows());
    QCOMPARE(g.RowClipboard.size(), 2);
    QVERIFY(!g.RowSelecting);

    // Pasted after a Yes; the follow-up question (No by default) keeps the clipboard on No.
    g.CurrentRow = 1;
    QCOMPARE(Question(g.AskPasteRows()), QStringLiteral("選択行に切り取った ２ 行を貼り付けます。"));
    const StepResult clear = g.PasteRows();
    QCOMPARE(Question(clear), ClearQuestion);
    QVERIFY(clear.defaultNo);
    QCOMPARE(g.RowCount(), 7);
    QStringList names;
    for (int r = 1; r < g.RowCount() - 1; ++r)
        names << g.Cell(r, ColName);
    QCOMPARE(names, (QStringList{"ｶﾞｽﾀｰ錠10mg", "ｶﾛﾅｰﾙ錠200", "ｻｲｼﾝﾘｮｳ", "ｶﾞｽﾀｰ錠10mg", "ｶﾛﾅｰﾙ錠200"}));
    QCOMPARE(g.InsertedItemRow, 0);
    QCOMPARE(g.RowClipboard.size(), 2);
    QCOMPARE(StoredRowCount(101, 5), 5);

    // A No to the question leaves the rows as they are.
    g.CurrentRow = 2;
    QCOMPARE(Question(g.AskPasteRows()), QStringLiteral("選択行に切り取った ２ 行を貼り付けます。"));
    QCOMPARE(g.RowCount(), 7);
    QCOMPARE(g.Cell(2, ColName), QStringLiteral("ｶﾛﾅｰﾙ錠200"));
    QCOMPARE(g.InsertedItemRow, 0);
    QVERIFY(m_env->messages.questions.isEmpty()); // the model itself asks nothing
}

void TestSinryoGrid::cutMovesTreatmentDays()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    QVERIFY(g.StartSelection(1));
    g.DragSelection(2);
    g.FinishSelection();
    QCOMPARE(Question(g.AskCutRows()), CutQuestion);
    g.EndSelection(); // the window's answer to a No
    QVERIFY(!g.CutRows());
    QVERIFY(!g.RowSelecting);
    QCOMPARE(g.RowCount(), 5);

    QVERIFY(g.StartSelection(1));
    g.DragSelection(2);
    QCOMPARE(Question(g.AskCutRows()), CutQuestion);
    QVERIFY(g.CutRows());
    QCOMPARE(g.RowCount(), 3);
    QCOMPARE(g.Cell(1, ColName), QStringLiteral("ｶﾛﾅｰﾙ錠200"));
    QCOMPARE(days(), 0);
    QCOMPARE(StoredRowCount(101, 5), 1);

    // Pasted back: the days return.
    g.CurrentRow = 1;
    QVERIFY(!Question(g.AskPasteRows()).isEmpty());
    QCOMPARE(Question(g.PasteRows()), ClearQuestion);
    QCOMPARE(days(), 1);
    g.RowClipboard.clear(); // the window's answer to a Yes
    QVERIFY(g.RowClipboard.isEmpty());
}

void TestSinryoGrid::insertedRowLifecycle()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 4; // typing row: nothing to insert above
    QVERIFY(!g.InsertItemRow());
    g.CurrentRow = 2;
    QVERIFY(g.InsertItemRow());
    QVERIFY(!g.InsertItemRow()); // one at a time
    QVERIFY(!g.StartSelection(1)); // no selection while pending
    QVERIFY(g.SelectCell(2, ColName));
    // Another cell: the empty inserted row goes, the selection is refused once.
    QVERIFY(!g.SelectCell(3, ColSuryo));
    QCOMPARE(g.InsertedItemRow, 0);
    QCOMPARE(g.RowCount(), 5);
    QVERIFY(g.SelectCell(3, ColSuryo));

    // A filled inserted row stays when the grid is left.
    g.CurrentRow = 2;
    QVERIFY(g.InsertItemRow());
    QVERIFY(g.InsertPickedItem(0, Choice(0, Mucosta)));
    g.RemoveInsertedRow();
    QCOMPARE(g.InsertedItemRow, 0);
    QCOMPARE(g.RowCount(), 6);
    QCOMPARE(g.Cell(2, ColName), QStringLiteral("ﾑｺｽﾀ錠"));
    QCOMPARE(StoredRowCount(101, 5), 4);
}

void TestSinryoGrid::quantityAndCountEdits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("expectedDays");
    QTest::newRow("quantity rounded to two decimals") << 2 << int(ColSuryo) << "2.345" << "2.35" << 1;
    QTest::newRow("quantity zero is empty") << 2 << int(ColSuryo) << "0" << "" << 1;
    QTest::newRow("quantity not a number is refused") << 2 << int(ColSuryo) << "abc" << "2.00" << 1;
    QTest::newRow("quantity on a points row") << 1 << int(ColSuryo) << "5" << "-" << 1;
    QTest::newRow("count on a day item") << 1 << int(ColKaisu) << "3" << "3" << 3;
    QTest::newRow("count zero") << 1 << int(ColKaisu) << "0" << "" << 0;
    QTest::newRow("count on a drug") << 2 << int(ColKaisu) << "4" << "4" << 1;
    QTest::newRow("count on the typing row") << 4 << int(ColKaisu) << "4" << "" << 1;
}

void TestSinryoGrid::quantityAndCountEdits()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, expectedDays);
    fillPage();
    m_grid->CommitEdit(row, col, typed, true);
    QCOMPARE(m_grid->Cell(row, col), shown);
    QCOMPARE(days(), expectedDays);
}

void TestSinryoGrid::changeResult()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    QVERIFY(g.StartSelection(2));
    g.DragSelection(3);
    QVERIFY(!g.ApplyChangeResult(-1));
    QVERIFY(!g.RowSelecting);
    QCOMPARE(g.Cell(2, ColPCode), QStringLiteral("2100"));

    QVERIFY(g.StartSelection(2));
    g.DragSelection(3);
    QVERIFY(g.ApplyChangeResult(2300));
    QCOMPARE(g.Cell(2, ColPCode), QStringLiteral("2300"));
    QCOMPARE(g.Cell(3, ColPCode), QStringLiteral("2300"));
    QCOMPARE(g.Cell(2, ColKubun), QStringLiteral("外用"));
    QCOMPARE(g.Cell(3, ColKubun), QString());
    QVERIFY(StoredPoints(101, 5, 2300).isValid());
    QVERIFY(!StoredPoints(101, 5, 2100).isValid());

    // Prices the dialog wrote whose points the receipt cannot hold are
    // taken back, with the refusal.
    QVERIFY(g.StartSelection(1));
    g.BeginChange();
    g.Page.Rows[0][ColTensuYakka] = QStringLiteral("2147483647");
    m_env->messages.clear();
    QVERIFY(!g.ApplyChangeResult(-2));
    QCOMPARE(m_env->messages.lastText(), SinryoCalc::PointsRefusal());
    QCOMPARE(g.Cell(1, ColTensuYakka), QStringLiteral("69"));
    QCOMPARE(StoredPoints(101, 5, 1210).toInt(), 69);
}

void TestSinryoGrid::deleteDay()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    const StepResult ask = g.AskDeleteDay();
    QCOMPARE(Question(ask), QStringLiteral("２０２６年１０月５日の診療行為を削除します。\nよろしいですか？"));
    QVERIFY(!ask.defaultNo);
    QCOMPARE(g.RowCount(), 5); // asking changes nothing
    QCOMPARE(StoredRowCount(101, 5), 3);

    QVERIFY(g.DeleteDay());
    QCOMPARE(g.RowCount(), 2);
    QCOMPARE(g.PageTotal(), 0);
    QCOMPARE(days(), 0);
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("TEMP_月次診療明細")})
        QCOMPARE(StoredRowCount(101, 5, t), 0);
    for (const QString &t : {QStringLiteral("T_月次診療点数"), QStringLiteral("TEMP_月次診療点数")})
        QCOMPARE(StoredPointsRows(101, 5, t), 0);
    // Other days and other patients keep their rows.
    QCOMPARE(StoredRowCount(101, 6), 1);
    QCOMPARE(StoredRowCount(101, 6, QStringLiteral("TEMP_月次診療明細")), 1);
    QCOMPARE(StoredRowCount(102, 5), 1);
    QCOMPARE(StoredPointsRows(101, 6), 1);
    QCOMPARE(StoredPointsRows(102, 5), 1);
    // The month keeps day 6 and day 7: 69 + 69 + 9 points.
    QCOMPARE(m_fx->model.Month.MonthPoints, qint64(147));
}

void TestSinryoGrid::deleteDayNeedsItems()
{
    TSinryoGrid &g = *m_grid;
    const StepResult ask = g.AskDeleteDay();
    QCOMPARE(ask.kind, StepResult::Kind::Refused);
    QVERIFY(ask.text.isEmpty()); // a beep
    QVERIFY(!g.DeleteDay());
    QVERIFY(m_env->messages.questions.isEmpty());
    QCOMPARE(StoredRowCount(101, 6), 1);
}

void TestSinryoGrid::pageSaveRenumbersRows()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 2;
    QVERIFY(g.InsertItemRow());
    QVERIFY(g.InsertPickedItem(TSinryoPicker::SetKensa, Choice(TSinryoPicker::SetKensa, 1)));
    g.SelectCell(4, ColKaisu); // ends the inserted row
    // Cut the first row: everything below moves up and is renumbered.
    QVERIFY(g.StartSelection(1));
    QCOMPARE(Question(g.AskCutRows()), CutQuestion);
    QVERIFY(g.CutRows());
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("TEMP_月次診療明細")})
        QCOMPARE(StoredLines(101, 5, t), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(scalar(TDM1::DBIryo(),
                    "SELECT 診療行為名 FROM T_月次診療明細 WHERE 患者ID = 101 AND ページ日 = 5 AND 行 = 4").toString(),
             QStringLiteral("ｶﾞｽﾀｰ錠10mg"));
    QCOMPARE(scalar(TDM1::DBIryo(),
                    "SELECT 点数 FROM T_月次診療明細 WHERE 患者ID = 101 AND ページ日 = 5 AND 行 = 3").toInt(), 120);
    // One points row per section with points: 検査 (the set) and 内服.
    for (const QString &t : {QStringLiteral("T_月次診療点数"), QStringLiteral("TEMP_月次診療点数")}) {
        QCOMPARE(StoredPointsRows(101, 5, t), 2);
        QCOMPARE(StoredPoints(101, 5, 6020, t).toInt(), 120);
        QCOMPARE(StoredPoints(101, 5, 2100, t).toInt(), 28);
    }
    QCOMPARE(days(), 0);
}

void TestSinryoGrid::rowOfDeletedItemDroppedOnLoad()
{
    fillPage(); // day 5 written: its lines are in step
    m_fx->model.SetCalendarDate(QDate(2026, 10, 7)); // treatment entry moves the calendar
    m_grid->LoadPage();
    QCOMPARE(m_grid->RowCount(), 4); // 再診料, ﾑｺｽﾀ錠 and the typing row
    QCOMPARE(m_grid->Cell(2, ColName), QStringLiteral("ﾑｺｽﾀ錠"));
    // Loading recalculates the page; when that rewrites rows whose stored
    // lines are out of step, the whole day is written and the row leaves the
    // tables already. Either way no line is stored twice.
    QVERIFY(StoredRowCount(101, 7) == 3 || StoredRowCount(101, 7) == 2);
    QCOMPARE(scalar(TDM1::DBIryo(), "SELECT COUNT(*) FROM (SELECT 行 FROM T_月次診療明細 WHERE 患者ID = 101 "
                                    "AND ページ日 = 7 GROUP BY 行 HAVING COUNT(*) > 1)").toInt(), 0);

    // The first edit writes the whole page: the row leaves the tables and
    // the edited row replaces its own stored line, not the dropped one.
    m_grid->CurrentRow = 2;
    m_grid->CommitEdit(2, ColKaisu, "4", true);
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("TEMP_月次診療明細")})
        QCOMPARE(StoredLines(101, 7, t), (QList<int>{1, 2}));
    QCOMPARE(scalar(TDM1::DBIryo(), "SELECT COUNT(*) FROM T_月次診療明細 WHERE 医事ID = 99").toInt(), 0);
    QCOMPARE(scalar(TDM1::DBIryo(), "SELECT 回数 FROM T_月次診療明細 WHERE 患者ID = 101 AND ページ日 = 7 AND 行 = 2")
                 .toInt(), 4);
    // Later edits write their row alone.
    m_grid->CommitEdit(2, ColKaisu, "5", true);
    QCOMPARE(StoredLines(101, 7, QStringLiteral("T_月次診療明細")), (QList<int>{1, 2}));
    QCOMPARE(scalar(TDM1::DBIryo(), "SELECT 回数 FROM T_月次診療明細 WHERE 患者ID = 101 AND ページ日 = 7 AND 行 = 2")
                 .toInt(), 5);
}

// A master item of the examination section (points, kind 1) at a price.
static void AddPointsItem(int id, const QVariant &price)
{
    QVERIFY(exec(TDM1::DBYakuzai(),
                 QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数, プリセット) "
                                "VALUES (?, 6020, ?, '', ?, 1, 0, 0)"),
                 {id, QStringLiteral("ｹﾝｻ%1").arg(id), price}));
}

void TestSinryoGrid::largePricesStoredAsTyped_data()
{
    QTest::addColumn<int>("price");
    QTest::newRow("100000") << 100000;
    QTest::newRow("200000") << 200000;
    QTest::newRow("1000000") << 1000000;
}

void TestSinryoGrid::largePricesStoredAsTyped()
{
    QFETCH(int, price);
    AddPointsItem(50, double(price));
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, Choice(0, 50)));
    QCOMPARE(g.Cell(1, ColTensuYakka), QString::number(price));
    QVERIFY(g.CommitEdit(1, ColKaisu, "1", true));
    QCOMPARE(g.Cell(1, ColTensu), QString::number(price));
    QCOMPARE(StoredRowCount(101, 5), 1);
    QCOMPARE(StoredPoints(101, 5, 6020).toInt(), price);
    // Read back, the row keeps its price and points.
    g.LoadPage(true);
    QCOMPARE(g.Cell(1, ColTensuYakka), QString::number(price));
    QCOMPARE(g.PageTotal(), price);
}

void TestSinryoGrid::numbersTheRowCannotHoldAreRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const QString count = SinryoCalc::CountRefusal();
    const QString quantity = SinryoCalc::QuantityRefusal();
    QTest::newRow("count -5") << 3 << int(ColKaisu) << "-5" << count;
    QTest::newRow("count 99999999999") << 3 << int(ColKaisu) << "99999999999" << count;
    QTest::newRow("count beyond the editor") << 3 << int(ColKaisu) << "100" << count;
    QTest::newRow("count 1.5") << 3 << int(ColKaisu) << "1.5" << count;
    QTest::newRow("quantity 1e5") << 3 << int(ColSuryo) << "1e5" << quantity;
    QTest::newRow("quantity -3") << 3 << int(ColSuryo) << "-3" << quantity;
    QTest::newRow("quantity 10000") << 3 << int(ColSuryo) << "10000" << quantity;
}

void TestSinryoGrid::numbersTheRowCannotHoldAreRefused()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    fillPage();
    const QString before = m_grid->Cell(row, col);
    const QVariant points = StoredPoints(101, 5, 2100);
    m_env->messages.clear();
    QVERIFY(!m_grid->CommitEdit(row, col, typed, true));
    QCOMPARE(m_env->messages.lastText(), refusal);
    QCOMPARE(m_grid->Cell(row, col), before);
    QCOMPARE(StoredPoints(101, 5, 2100), points);
    QCOMPARE(days(), 1);
}

void TestSinryoGrid::pointsBeyondTheReceiptAreRefused()
{
    AddPointsItem(50, 9000000.0);
    AddPointsItem(51, 2000000000.0); // two of them wrap a 32-bit sum
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, Choice(0, 50)));
    QVERIFY(g.CommitEdit(1, ColKaisu, "1", true));
    QCOMPARE(g.PageTotal(), 9000000);
    m_env->messages.clear();
    // Twice: 18,000,000 points do not fit the receipt's boxes.
    QVERIFY(!g.CommitEdit(1, ColKaisu, "2", true));
    QCOMPARE(m_env->messages.lastText(), SinryoCalc::PointsRefusal());
    QCOMPARE(g.Cell(1, ColKaisu), QStringLiteral("1"));
    QCOMPARE(StoredPoints(101, 5, 6020).toInt(), 9000000);

    // Another 2,000,000,000 points are refused when the item is put on a
    // row that counts them, and the row stays empty.
    g.CurrentRow = 2;
    QVERIFY(g.InsertPickedItem(0, Choice(0, 51)));
    m_env->messages.clear();
    QVERIFY(!g.CommitEdit(2, ColKaisu, "1", true));
    QCOMPARE(m_env->messages.lastText(), SinryoCalc::PointsRefusal());
    QCOMPARE(StoredPoints(101, 5, 6020).toInt(), 9000000);
    QCOMPARE(g.PageTotal(), 9000000);
}

void TestSinryoGrid::priceThatIsNoNumberIsRefused()
{
    AddPointsItem(50, QStringLiteral("abc"));
    TSinryoGrid &g = *m_grid;
    g.CurrentRow = 1;
    const TPickerRow choice = Choice(0, 50);
    QCOMPARE(choice.ID, QStringLiteral("50"));
    QVERIFY(!g.InsertPickedItem(0, choice));
    QCOMPARE(m_env->messages.lastText(), SinryoCalc::PriceRefusal(QStringLiteral("ｹﾝｻ50")));
    QVERIFY(!g.HasItem(1));
    QCOMPARE(StoredRowCount(101, 5), 0);
}
// Right after entry the quantity cell shows what the page shows read
// again: the quantity of a drug or amount row, "-" for a row whose kind
// takes none (検査, 画像, 処方せん with a preset quantity in the master;
// 初診), single or from a preset prescription. The row keeps its quantity.
void TestSinryoGrid::quantityShownAsReadAgain()
{
    QVERIFY(execScript(TDM1::DBYakuzai(), QStringLiteral(
        "UPDATE T_薬剤 SET プリセット = 1 WHERE ID IN (6, 8);\n"
        "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数, プリセット) VALUES\n"
        " (20, 8020, '処方箋料', '', 68, 1, 0, 1);\n"
        "INSERT INTO T_約束処方名 (ID, 約束処方名, 登録年月日, 最終利用日) VALUES (3, '胃薬処方', '2026-01-05', NULL);\n"
        "INSERT INTO T_約束処方 (ID, 行, 薬剤ID, 数量) VALUES (3, 1, 13, 3), (3, 2, 20, 1);")));
    TSinryoGrid &g = *m_grid;
    const struct {
        int mode, id;
    } entries[] = {{0, Gaster}, {0, KetuEki}, {0, Gazou}, {0, 20}, {0, Syosin}, {TSinryoPicker::Yakusoku, 3}};
    for (const auto &e : entries) {
        g.CurrentRow = g.RowCount() - 1; // the typing row
        QVERIFY(g.InsertPickedItem(e.mode, Choice(e.mode, e.id)));
    }
    QCOMPARE(g.RowCount(), 9); // header, seven rows, typing row
    const QStringList entered{QStringLiteral("3.00"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                              QStringLiteral("-"),    QStringLiteral("3.00"), QStringLiteral("-")};
    QStringList shown;
    for (int r = 1; r < g.RowCount() - 1; ++r)
        shown << g.Cell(r, ColSuryo);
    QCOMPARE(shown, entered);
    const QVariant storedKensa = scalar(TDM1::DBIryo(), "SELECT 数量 FROM T_月次診療明細 WHERE 患者ID=101 AND ページ日=5 AND 医事ID=6");
    QCOMPARE(storedKensa.toDouble(), 1.0);

    g.LoadPage(true);
    g.RefreshDashes();
    shown.clear();
    for (int r = 1; r < g.RowCount() - 1; ++r)
        shown << g.Cell(r, ColSuryo);
    QCOMPARE(shown, entered);
}


QTEST_GUILESS_MAIN(TestSinryoGrid)
#include "tst_sinryogrid.moc"

void TestSinryoGrid::hiddenQuantityKeptWhenSavedAgain()
{
    fillPage();
    TSinryoGrid &g = *m_grid;
    const auto storedQuantity = [](int line, const QString &table) {
        return scalar(TDM1::DBIryo(), QStringLiteral("SELECT 数量 FROM %1 WHERE 患者ID=101 AND ページ日=5 AND 行=?").arg(table),
                      {line}).toDouble();
    };
    // The quantity cell of ｶﾞｽﾀｰ (stored 2) comes to show "-": the row
    // takes no quantity now, and saving it again keeps what was stored.
    g.SetCell(2, ColSuryo, QStringLiteral("-"));
    QVERIFY(m_fx->model.SavePage());
    for (const QString &t : {QStringLiteral("main.T_月次診療明細"), QStringLiteral("temp.TEMP_月次診療明細")})
        QCOMPARE(storedQuantity(2, t), 2.0);
    // Loaded again, "-" rows carry the stored quantity; a copy pasted
    // below carries its source's.
    m_fx->model.LoadPage(true);
    QVERIFY(g.StartSelection(2));
    g.DragSelection(2);
    g.FinishSelection();
    QVERIFY(g.CopyRows());
    g.CurrentRow = 4;
    g.PasteRows();
    QCOMPARE(g.Cell(4, ColName), QStringLiteral("ｶﾞｽﾀｰ錠10mg"));
    g.SetCell(4, ColSuryo, QStringLiteral("-"));
    QVERIFY(m_fx->model.SavePage());
    QCOMPARE(storedQuantity(4, QStringLiteral("main.T_月次診療明細")), 2.0);
    QCOMPARE(storedQuantity(2, QStringLiteral("main.T_月次診療明細")), 2.0);
    // A quantity typed again is what is stored.
    g.CommitEdit(2, ColSuryo, "5", true);
    QCOMPARE(storedQuantity(2, QStringLiteral("main.T_月次診療明細")), 5.0);
}
