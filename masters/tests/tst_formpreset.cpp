/*
 * Tests of the preset editing forms: lines chosen in a picker filling the prescription preset
 * editor, code and quantity entry and saving in that editor, and category completion, points
 * formatting and saving in the set test editor. Each test opens its own TestEnv with the master
 * test data, so no state passes between tests. The helpers read a grid column as text, move focus
 * away from a field so its leave handling runs, and read two database columns as one comparable
 * string.
 */
#include "master_support.h"

#include "core/DataBase1.h"
#include "masters/ui/FormMasterSetKensa.h"
#include "masters/ui/FormMasterYakusoku.h"
#include "masters/ui/FormMasterYakusokuSet.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// Gives the text of column c for every row, with an empty string for a cell that has no item, so
// the editor's trailing blank row shows up as "".
QStringList column(const QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

// Focuses the field, then focuses next, letting events run after each step, so the field's
// focus-out handling (reformatting, completion) runs as it would when the user tabs away.
void leave(QLineEdit *field, QWidget *next)
{
    field->setFocus();
    QApplication::processEvents();
    next->setFocus();
    QApplication::processEvents();
}

// Joins the first two columns of each result row as "a|b" and separates rows with ";"; a failed
// query gives "(error)", which matches no expected value.
QString rows(const QString &sql)
{
    QSqlQuery q(TDM1::DBYakuzai());
    if (!q.exec(sql))
        return QStringLiteral("(error)");
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    return out.join(QLatin1Char(';'));
}

} // namespace

class TestFormPreset : public QObject {
    Q_OBJECT
private slots:
    void pickerRowsFillFromCurrentRow();
    void codeAndQuantityEditing();
    void setCategoryCompletion();
    void setPointsAndSave();
};

// The picker starts on the first category; after switching to index 1, three rows are selected.
// The editor's PickLines is replaced by a lambda returning those picks, and the editor inserts
// them from its current row 0. Quantities stay blank and the cursor lands on the blank row after
// them.
void TestFormPreset::pickerRowsFillFromCurrentRow()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMasterYakusokuSet picker;
    picker.Prepare();
    QCOMPARE(picker.cmbIjiKubun->currentText(), QStringLiteral("1110|初診"));
    QCOMPARE(column(picker.GridList, 2), QStringList{"初診料"});
    picker.cmbIjiKubun->setCurrentIndex(1);
    picker.LoadCategory(1);
    QCOMPARE(column(picker.GridList, 1), (QStringList{"8", "1", "2"}));
    QCOMPARE(column(picker.GridList, 3), (QStringList{"3.14", "1,234.50", "10.00"}));
    picker.GridList->selectRow(0);
    // The range covers rows 0 to 2 and columns 0 to 4, which gives three picked lines.
    picker.GridList->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 4), true);
    const QList<TPresetLine> picks = picker.SelectedLines();
    QCOMPARE(picks.size(), 3);

    TfrmMasterYakusoku editor;
    editor.PrepareNew();
    editor.GridList->setCurrentCell(0, 1);
    editor.PickLines = [&](QWidget *) { return picks; };
    editor.ShowPicker();
    QCOMPARE(column(editor.GridList, 1), (QStringList{"8", "1", "2", ""}));
    QCOMPARE(column(editor.GridList, 2), (QStringList{"ｱｽﾋﾟﾘﾝ", "ｶﾞｽﾀｰ錠", "ﾑｺｽﾀ錠", ""}));
    QCOMPARE(column(editor.GridList, 3), (QStringList{"", "", "", ""}));
    QCOMPARE(editor.GridList->currentRow(), 3);
}

void TestFormPreset::codeAndQuantityEditing()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMasterYakusoku editor;
    QVERIFY(editor.PrepareEdit(1));
    QCOMPARE(column(editor.GridList, 1), (QStringList{"1", "2", ""}));
    // Opens the code editor on the blank third row. Code 99 is refused: EnterCode returns false,
    // the grid is unchanged and the editor stays open. Code 3 fills in the name and moves on to
    // the quantity editor.
    editor.OpenCell(2, 1);
    QVERIFY(editor.MemoCode->isVisibleTo(&editor));
    editor.MemoCode->setText(QStringLiteral("99"));
    QVERIFY(!editor.EnterCode());
    QCOMPARE(column(editor.GridList, 1), (QStringList{"1", "2", ""}));
    QVERIFY(editor.MemoCode->isVisibleTo(&editor));
    editor.MemoCode->setText(QStringLiteral("3"));
    QVERIFY(editor.EnterCode());
    QCOMPARE(column(editor.GridList, 2), (QStringList{"ｶﾞｽﾀｰ錠", "ﾑｺｽﾀ錠", "ﾛｷｿﾆﾝ", ""}));
    QVERIFY(editor.MemoSuryo->isVisibleTo(&editor));
    // A quantity that is no number is refused where typed.
    editor.MemoSuryo->setText(QStringLiteral("1.2.3"));
    // "1.2.3" is refused, so the quantity column is unchanged and the quantity editor stays
    // visible.
    editor.EnterSuryo();
    QCOMPARE(column(editor.GridList, 3), (QStringList{"2.00", "3.00", "", ""}));
    QVERIFY(editor.MemoSuryo->isVisibleTo(&editor));
    editor.MemoSuryo->setText(QStringLiteral("1.5"));
    // 1.5 is shown as "1.50", and the cursor moves to the blank row 3.
    editor.EnterSuryo();
    QCOMPARE(column(editor.GridList, 3), (QStringList{"2.00", "3.00", "1.50", ""}));
    QCOMPARE(editor.GridList->currentRow(), 3);
    // Delete the first line and save: lines renumbered from 1.
    editor.GridList->setCurrentCell(0, 1);
    editor.btnDel->click();
    int saved = -1;
    editor.OnSaved = [&](qint64 id) { saved = int(id); };
    editor.btnEntry->click();
    QCOMPARE(env.messages.lastText(), QStringLiteral("1 | ｶｾﾞｾｯﾄ を登録しました。"));
    QCOMPARE(saved, 1);
    QCOMPARE(rows(QStringLiteral("SELECT 行, 薬剤ID FROM T_約束処方 WHERE ID = 1 ORDER BY 行")),
             QStringLiteral("1|2;2|3"));
}

void TestFormPreset::setCategoryCompletion()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    // Category 60 lets a two-digit code compete with the four-digit ones in completion.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (8, 60, 'ｼｮﾁ')")));
    TfrmMasterSetKensa editor;
    editor.PrepareNew();
    editor.show();
    struct Case {
        QString typed;
        QString item;
    };
    // Worked cases: "6" and "60" both pick 60, "600" picks 6000, "231" picks 2310, and "9" or
    // empty select nothing.
    const QList<Case> cases = {{"60", "60|ｼｮﾁ"}, {"6", "60|ｼｮﾁ"}, {"600", "6000|検査"}, {"231", "2310|外用調剤"},
                               {"9", ""}, {"", ""}};
    for (const Case &c : cases) {
        editor.edtIjiKubun->setText(c.typed);
        QCOMPARE(editor.cmbIjiKubun->currentText(), c.item);
    }
    editor.edtIjiKubun->setText(QStringLiteral("23"));
    // On leaving the field, "23" is completed to "2300".
    leave(editor.edtIjiKubun, editor.edtSeiKensaName);
    QCOMPARE(editor.edtIjiKubun->text(), QStringLiteral("2300"));
    editor.cmbIjiKubun->setCurrentIndex(0);
    // setCurrentIndex does not emit activated in Qt, so the signal is sent by hand; index 0 is
    // category 60.
    emit editor.cmbIjiKubun->activated(0);
    QCOMPARE(editor.edtIjiKubun->text(), QStringLiteral("60"));
}

void TestFormPreset::setPointsAndSave()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMasterSetKensa editor;
    editor.PrepareNew();
    editor.show();
    // One set already exists, so the new set's code is 2.
    QCOMPARE(editor.edtCode->text(), QStringLiteral("2"));
    editor.memTensu->setText(QStringLiteral("1234"));
    leave(editor.memTensu, editor.edtSeiKensaName);
    QCOMPARE(editor.memTensu->text(), QStringLiteral("1,234"));
    // A second leave keeps "1,234", so reformatting an already formatted value changes nothing.
    leave(editor.memTensu, editor.edtSeiKensaName);
    QCOMPARE(editor.memTensu->text(), QStringLiteral("1,234"));
    editor.edtIjiKubun->setText(QStringLiteral("6000"));
    editor.edtSeiKensaName->setText(QStringLiteral("ｶﾝｷﾉｳ"));
    // The spaces around " AST " are dropped, and the empty middle field is skipped, so the lines
    // are numbered 1 and 2.
    editor.edtKensa[0]->setText(QStringLiteral(" AST "));
    editor.edtKensa[2]->setText(QStringLiteral("ALT"));

    // A failed save says so and keeps nothing.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_セット検査 WHEN NEW.行 = 2 "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    editor.btnToroku->click();
    QCOMPARE(env.messages.shown.size(), 1);
    // The database's reason below the window's words.
    QVERIFY(env.messages.shown.last().text.startsWith(QStringLiteral("データの保存に失敗しました．\n")));
    QVERIFY(env.messages.shown.last().text.contains(QLatin1String("refused")));
    QCOMPARE(env.messages.shown.last().caption, QStringLiteral("確認"));
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_セット検査名")).toInt(), 1);
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("DROP TRIGGER refuse")));

    editor.btnToroku->click();
    QCOMPARE(env.messages.lastText(), QStringLiteral("2 | ｶﾝｷﾉｳ を登録しました。"));
    QCOMPARE(rows(QStringLiteral("SELECT Ｐコード, 点数 FROM T_セット検査名 WHERE ID = 2")), QStringLiteral("6000|1234"));
    QCOMPARE(rows(QStringLiteral("SELECT 行, 検査内容 FROM T_セット検査 WHERE ID = 2 ORDER BY 行")),
             QStringLiteral("1|AST;2|ALT"));
    // New mode starts the next set.
    QCOMPARE(editor.edtCode->text(), QStringLiteral("3"));
    QCOMPARE(editor.edtSeiKensaName->text(), QString());

    // Content missing: its own caption.
    editor.edtSeiKensaName->setText(QStringLiteral("X"));
    editor.edtIjiKubun->setText(QStringLiteral("6000"));
    // The new set has cleared the content fields, so only the name and category are filled in and
    // the content check refuses with its own caption.
    editor.btnToroku->click();
    QCOMPARE(env.messages.shown.last().text, QStringLiteral("検査内容を入力してください。"));
    QCOMPARE(env.messages.shown.last().caption, QStringLiteral("セット検査登録エラー"));
}

QTEST_MAIN(TestFormPreset)
#include "tst_formpreset.moc"
