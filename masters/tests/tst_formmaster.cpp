/*
 * Qt Test cases for the master window, its item editor, the preset windows and the four
 * registration windows. Each slot builds its own TestEnv and loads the fixture through
 * MasterTestData::Open. It drives widgets directly through their fields and click handlers and
 * checks results in the database with scalar and exec. Questions are answered from
 * env.messages.answers in order, and the questions and shown messages are recorded there for
 * comparison. Helpers read a grid's ID column and move focus so that leave-field handlers run.
 */
#include "master_support.h"

#include "core/DataBase1.h"
#include "core/ui/ClickPanel.h"
#include "masters/ui/FormMaster.h"
#include "masters/ui/FormMasterToroku.h"
#include "masters/ui/FormMasterYakusoku.h"
#include "masters/ui/FormMasterYakusokuSet.h"
#include "masters/ui/Registrations.h"
#include "masters/MasterList.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ui/GridFit.h"
#include "core/ui/GridHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// Reads column 1 of every row. A row without an item gives an empty string, so a grid left with
// only its blank row reads as one empty entry.
QStringList idColumn(const QTableWidget *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
    return out;
}

// Puts the focus on a field and takes it away again.
void leave(QLineEdit *field, QWidget *next)
{
    // processEvents after each focus change lets the focus-in and focus-out handlers run before
    // the caller checks, for example reformatting 1234 as 1,234.
    field->setFocus();
    QApplication::processEvents();
    next->setFocus();
    QApplication::processEvents();
}

} // namespace

class TestFormMaster : public QObject {
    Q_OBJECT
private slots:
    void categoryCodeCompletes();
    void codeFieldsAndAmountFollowTheKind();
    void saveOverAnotherItemAsks();
    void tabsSearchAndDelete();
    void deleteOfItemsInUseSaysSo();
    void codeBeyondEightDigitsIsShownEditedAndDeleted();
    void listsShowTheirColumns();
    void otherWindowsShowTheirColumns_data();
    void otherWindowsShowTheirColumns();
};

void TestFormMaster::categoryCodeCompletes()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMasterToroku dlg;
    dlg.PrepareNew(mkIji);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Of the seven fixture categories, 2100, 2200 and 2300 are left out, leaving 1110, 2310, 2350
    // and 6000.
    QCOMPARE(dlg.cmbIjiKubun->count(), 4); // no 2100-2300 for その他医事
    dlg.edtIjiKubun->setFocus();
    dlg.edtIjiKubun->clear();
    // "23" picks the first listed category that begins with it, 2310, because 2300 is not in this
    // kind's list.
    QTest::keyClicks(dlg.edtIjiKubun, QStringLiteral("23"));
    QCOMPARE(dlg.cmbIjiKubun->currentText(), QStringLiteral("2310|外用調剤"));
    // "235" narrows the match to 2350.
    QTest::keyClick(dlg.edtIjiKubun, Qt::Key_5);
    QCOMPARE(dlg.cmbIjiKubun->currentText(), QStringLiteral("2350|外用処方"));
    // Enter moves on, and leaving completes the code.
    QTest::keyClick(dlg.edtIjiKubun, Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(!dlg.edtIjiKubun->hasFocus());
    QCOMPARE(dlg.edtIjiKubun->text(), QStringLiteral("2350"));
    // A code no category begins with selects nothing.
    dlg.edtIjiKubun->setText(QStringLiteral("9"));
    QCOMPARE(dlg.cmbIjiKubun->currentIndex(), -1);
    // Choosing in the list writes the code.
    dlg.cmbIjiKubun->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to act as a
    // user's choice.
    emit dlg.cmbIjiKubun->activated(0);
    QCOMPARE(dlg.edtIjiKubun->text(), QStringLiteral("1110"));

    // An item of a fixed kind opened for editing shows its category.
    TfrmMasterToroku edit;
    QVERIFY(edit.PrepareEdit(MasterTestData::Cream, mkGaiyo));
    // The expected name is 外用薬剤, not the fixture table's 外用, for this fixed-kind item.
    QCOMPARE(edit.cmbIjiKubun->currentText(), QStringLiteral("2300|外用薬剤"));
    QVERIFY(!edit.edtCode->isEnabled());
    QCOMPARE(edit.lblMode->text(), QStringLiteral("修正登録"));
    QCOMPARE(edit.lblIjiKubun->text(), QStringLiteral("外用薬剤"));

    // A stored code is shown as it is, not completed to a listed one.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("UPDATE T_薬剤 SET Ｐコード = 23 WHERE ID = ?"), {MasterTestData::Lost}));
    TfrmMasterToroku lost;
    QVERIFY(lost.PrepareEdit(MasterTestData::Lost, mkIji));
    QCOMPARE(lost.edtIjiKubun->text(), QStringLiteral("23"));
    QCOMPARE(lost.cmbIjiKubun->currentIndex(), -1);
}

void TestFormMaster::codeFieldsAndAmountFollowTheKind()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMasterToroku dlg;
    QVERIFY(dlg.PrepareEdit(MasterTestData::Gaster, mkNaifuku));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // 1234.5 under 計算区分 4 shows with grouping and two decimals, labelled 薬価.
    QCOMPARE(dlg.memTensu->text(), QStringLiteral("1,234.50"));
    QCOMPARE(dlg.lblTensu->text(), QStringLiteral("薬価"));

    // A typed digit replaces the field; 計算区分 1 shows whole points.
    dlg.edtKeisan->setFocus();
    // A typed digit replaces the 4 instead of giving 41. The underline marks entry 1 of the first
    // option row as chosen.
    QTest::keyClick(dlg.edtKeisan, Qt::Key_1);
    QCOMPARE(dlg.edtKeisan->text(), QStringLiteral("1"));
    QCOMPARE(dlg.lblTensu->text(), QStringLiteral("点数"));
    QVERIFY(dlg.Options[0].at(1)->font().underline());
    dlg.memTensu->setText(QStringLiteral("1234"));
    leave(dlg.memTensu, dlg.edtTani);
    QCOMPARE(dlg.memTensu->text(), QStringLiteral("1,234"));

    // Code 3 relabels the amount 金額, shows the note, and redisplays 1234 as 1,234.00 on leaving.
    QTest::keyClick(dlg.edtKeisan, Qt::Key_3);
    QCOMPARE(dlg.lblTensu->text(), QStringLiteral("金額"));
    QVERIFY(dlg.lblTensuNote->isVisibleTo(&dlg));
    leave(dlg.memTensu, dlg.edtTani);
    QCOMPARE(dlg.memTensu->text(), QStringLiteral("1,234.00"));

    // A code beyond the field's range empties it; 0 disables the amount.
    QTest::keyClick(dlg.edtKeisan, Qt::Key_7);
    QCOMPARE(dlg.edtKeisan->text(), QString());
    QTest::keyClick(dlg.edtKeisan, Qt::Key_0);
    QVERIFY(!dlg.memTensu->isEnabled());
    QVERIFY(!dlg.lblTensuNote->isVisibleTo(&dlg));
    // Clicking an option label sets its code.
    dlg.Options[4].at(1)->click();
    QCOMPARE(dlg.edtSinryo->text(), QStringLiteral("1"));
    QTest::keyClick(dlg.edtSinryo, Qt::Key_2);
    QCOMPARE(dlg.edtSinryo->text(), QString());
}

void TestFormMaster::saveOverAnotherItemAsks()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMasterToroku dlg;
    QList<int> saved;
    // Records kind and ID of each save, so an empty list proves that nothing was saved.
    dlg.OnSaved = [&saved](int kind, qint64 id) { saved << kind << int(id); };
    dlg.PrepareNew(mkNaifuku);
    // IDs 1 to 8 are taken, so the next offered code is 9.
    QCOMPARE(dlg.edtCode->text(), QStringLiteral("9"));
    QCOMPARE(dlg.lblMode->text(), QStringLiteral("新規登録"));
    dlg.edtCode->setText(QStringLiteral("2"));
    dlg.edtName->setText(QStringLiteral("ﾑｺｽﾀ錠100"));
    // false declines the overwrite of item 2. The row keeps its old name, and the dialog stays
    // usable.
    env.messages.answers = {false};
    dlg.btnEntryClick();
    QCOMPARE(env.messages.questions, QStringList{QStringLiteral("コード 2 は『ﾑｺｽﾀ錠』で登録済みです。上書きしますか？")});
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = 2")).toString(),
             QStringLiteral("ﾑｺｽﾀ錠"));
    QVERIFY(saved.isEmpty());
    QVERIFY(dlg.isEnabled());

    env.messages.answers = {true};
    dlg.btnEntryClick();
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = 2")).toString(),
             QStringLiteral("ﾑｺｽﾀ錠100"));
    QCOMPARE(env.messages.lastText(), QStringLiteral("2100|内服薬剤 | ﾑｺｽﾀ錠100 を登録しました。"));
    // After the overwrite reused ID 2, the next offered code is still 9.
    QCOMPARE(saved, (QList<int>{mkNaifuku, 2}));
    // New mode starts the next item.
    QCOMPARE(dlg.edtName->text(), QString());
    QCOMPARE(dlg.edtCode->text(), QStringLiteral("9"));

    // An empty name is refused and nothing is written.
    dlg.edtName->setText(QStringLiteral("  "));
    dlg.btnEntryClick();
    QCOMPARE(env.messages.lastText(), QStringLiteral("医事名称に入力がありません。"));
    QCOMPARE(dlg.edtName->text(), QString());
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_薬剤")).toInt(), 8);
}

void TestFormMaster::tabsSearchAndDelete()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMaster frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QCOMPARE(frm.GetMasterKind(), int(mkNaifuku));
    QTableWidget *grid = frm.ActiveList()->GridList;
    // The inner tab lists the three 2100 items in name order (ｱ, ｶ, ﾑ), not ID order.
    QCOMPARE(idColumn(grid), (QStringList{"8", "1", "2"}));
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("医事名称（薬剤名称）"));

    // Search: the prompt goes on entering; the match after the current row.
    frm.EditSearch->setFocus();
    QApplication::processEvents();
    QCOMPARE(frm.EditSearch->text(), QString());
    // "ｽﾀ" matches rows 1 (ｶﾞｽﾀｰ錠) and 2 (ﾑｺｽﾀ錠). Each further search moves past the current row
    // and wraps from 2 back to 1.
    frm.EditSearch->setText(QStringLiteral("ｽﾀ"));
    QTest::keyClick(frm.EditSearch, Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 1);
    frm.btnSearchClick();
    QCOMPARE(grid->currentRow(), 2);
    frm.btnSearchClick();
    QCOMPARE(grid->currentRow(), 1);

    frm.btnYakusoku->click();
    QCOMPARE(frm.GetMasterKind(), int(mkYakusoku));
    QCOMPARE(idColumn(frm.ActiveList()->GridList), (QStringList{"2", "1"}));
    frm.btnNaifuku->click();
    // Switching tabs back returns the same grid widget, not a rebuilt one.
    QCOMPARE(frm.ActiveList()->GridList, grid);

    // Three rows: asked once for the rows and once for the presets using them.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, grid->columnCount() - 1), true);
    env.messages.answers = {true, true};
    QVERIFY(frm.btnDeleteClick());
    QCOMPARE(env.messages.questions.first(), QStringLiteral("３件のマスターデータを削除します。よろしいですか？"));
    QCOMPARE(env.messages.questions.size(), 2);
    QCOMPARE(idColumn(grid), QStringList{QString()});
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_約束処方")).toInt(), 1);

    // The blank row: no question, and no editor.
    env.messages.clear();
    // With only the blank row selected, delete returns false without asking, and edit reports an
    // error instead of opening.
    grid->selectRow(0);
    QVERIFY(!frm.btnDeleteClick());
    QVERIFY(env.messages.questions.isEmpty());
    frm.btnEditClick();
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.first().text, QStringLiteral("修正登録画面を開くことができませんでした。"));
    QCOMPARE(env.messages.shown.first().caption, QStringLiteral("修正登録エラー"));

    // A No keeps the rows.
    frm.btnTonpuku->click();
    env.messages.clear();
    env.messages.answers = {false};
    QVERIFY(!frm.btnDeleteClick());
    QCOMPARE(env.messages.questions, QStringList{QStringLiteral("１件のマスターデータを削除します。よろしいですか？")});
    QCOMPARE(idColumn(frm.ActiveList()->GridList), QStringList{"3"});
}

void TestFormMaster::deleteOfItemsInUseSaysSo()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    QVERIFY(MasterTestData::LoadTreatmentRows(TDM1::DBIryo()));
    TfrmMaster frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QTableWidget *grid = frm.ActiveList()->GridList;
    QCOMPARE(idColumn(grid), (QStringList{"8", "1", "2"}));

    // ﾑｺｽﾀ錠 is on the pages of 102 and of 107, who is no longer registered.
    grid->selectRow(2);
    env.messages.answers = {false};
    QVERIFY(!frm.btnDeleteClick());
    QCOMPARE(env.messages.questions.size(), 1);
    QCOMPARE(env.messages.questions.first().split(QLatin1Char('\n')),
             QStringLiteral("削除する薬剤のうち１件が、患者２人・延べ２か月分の診療明細で使われています。\n"
                                        "薬剤：\n  2 ﾑｺｽﾀ錠\n患者：\n  102 鈴木花子\n  107\n"
                                        "これらの明細は診療画面に表示されなくなり、そのページを次に保存したときに削除されます。\n\n"
                                        "１件のマスターデータを削除します。よろしいですか？").split(QLatin1Char('\n')));
    // The usage warning asks with No as its default.
    QCOMPARE(env.messages.defaultsNo, QList<bool>{true});
    QCOMPARE(idColumn(grid), (QStringList{"8", "1", "2"}));

    // Presets and set examinations are no items of the pages: asked as before.
    frm.btnSetKensa->click();
    frm.ActiveList()->GridList->selectRow(0);
    env.messages.clear();
    env.messages.answers = {false};
    QVERIFY(!frm.btnDeleteClick());
    QCOMPARE(env.messages.questions, QStringList{QStringLiteral("１件のセット検査データを削除します。よろしいですか？")});

    // The treatment rows cannot be read: refused, nothing deleted.
    frm.btnNaifuku->click();
    grid->selectRow(2);
    // Renaming the treatment table makes the usage query fail. The delete is then refused with an
    // error, asks nothing, and leaves all 8 items.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("ALTER TABLE T_月次診療明細 RENAME TO T_月次診療明細_old")));
    env.messages.clear();
    QVERIFY(!frm.btnDeleteClick());
    QVERIFY(env.messages.questions.isEmpty());
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("マスターデータの削除に失敗しました。\n")));
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_薬剤")).toInt(), 8);
}

void TestFormMaster::codeBeyondEightDigitsIsShownEditedAndDeleted()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    // The ID 3000000000 exceeds both eight digits and the range of a 32-bit int.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 計算区分) VALUES "
                                                   "(3000000000, 2100, 'ｵｵｷｲ', 4)")));
    TfrmMaster frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QTableWidget *grid = frm.ActiveList()->GridList;
    const int row = int(idColumn(grid).indexOf(QStringLiteral("3000000000")));
    QVERIFY(row >= 0);

    // A new item is offered the next code within 8 digits.
    TfrmMasterToroku dlg;
    dlg.PrepareNew(mkNaifuku);
    // The large ID does not move the offered code, which stays 9.
    QCOMPARE(dlg.edtCode->text(), QStringLiteral("9"));
    // The item opens with its code and saves without a question.
    QVERIFY(dlg.PrepareEdit(3000000000LL, mkNaifuku));
    QCOMPARE(dlg.edtCode->text(), QStringLiteral("3000000000"));
    dlg.edtName->setText(QStringLiteral("ｵｵｷｲ2"));
    dlg.btnEntryClick();
    // Saving under the item's own ID asks no overwrite question.
    QVERIFY(env.messages.questions.isEmpty());
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = 3000000000")).toString(),
             QStringLiteral("ｵｵｷｲ2"));

    // And the list deletes it.
    env.messages.clear();
    env.messages.answers = {true};
    // The row index found before the edit is still used, since the save does not show a reorder
    // here.
    grid->selectRow(row);
    QVERIFY(frm.btnDeleteClick());
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_薬剤 WHERE ID = 3000000000")).toInt(), 0);
}

void TestFormMaster::listsShowTheirColumns()
{
    // Every tab's list shows its longest values (dates yyyy/mm/dd, not
    // "2026/12…") without a sideways scroll bar at the window's size.
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    TfrmMaster frm;
    QString why;
    QVERIFY2(ShowAtScreenSize(&frm, &why), qPrintable(why));
    // Steps through each kind from mkNaifuku to mkSetKensa in enum order. Each kind must define at
    // least four sample values.
    for (int kind = mkNaifuku; kind <= mkSetKensa; ++kind) {
        frm.ShowList(kind, -1);
        QApplication::processEvents();
        const QTableWidget *grid = frm.ActiveList()->GridList;
        QList<QPair<int, QString>> samples;
        const QList<TMasterColumn> columns = TMasterList::Columns(kind);
        for (int c = 0; c < columns.size(); ++c)
            if (!columns.at(c).Sample.isEmpty())
                samples << qMakePair(c, columns.at(c).Sample);
        QVERIFY2(samples.size() >= 4, qPrintable(QString::number(kind)));
        // An empty string means every sample fits its column without a sideways scroll bar.
        const QString problem = GridFitProblem(grid, samples);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("kind %1: %2").arg(kind).arg(problem)));
    }
}

namespace {
enum MasterWindow { PresetEditor, PresetPicker, LawNumbers, Categories, Classes, Insurers };
// Thirty-four copies of one half-width character, the length the item editor takes for a name.
const QString HalfWidthName(34, QChar(0xFF71)); // the item editor's 34 characters
} // namespace

void TestFormMaster::otherWindowsShowTheirColumns_data()
{
    // Each row gives a window, (column, longest text) samples, and the last column that must stay
    // in view.
    QTest::addColumn<int>("window");
    QTest::addColumn<GridSamples>("samples");
    QTest::addColumn<int>("lastColumn");
    QTest::newRow("preset editor") << int(PresetEditor)
                                   << GridSamples{{0, QStringLiteral("999")}, {1, GridSampleDigits(9)}, {2, HalfWidthName},
                                                  {3, QStringLiteral("9999.99")}, {4, QStringLiteral("カプセル")}}
                                   << 4;
    QTest::newRow("preset picker") << int(PresetPicker)
                                   << GridSamples{{0, QStringLiteral("999")}, {1, GridSampleDigits(6)}, {2, HalfWidthName},
                                                  {3, QStringLiteral("9,999,999.00")}, {4, QStringLiteral("カプセル")}}
                                   << 4;
    QTest::newRow("law numbers") << int(LawNumbers) << GridSamples{{1, QStringLiteral("99")}, {2, GridSampleWide(20)}}
                                 << 2;
    QTest::newRow("categories") << int(Categories)
                                << GridSamples{{0, GridSampleWide(16)}, {1, QStringLiteral("自動・固有点数")},
                                               {2, QStringLiteral("9999")}}
                                << 2;
    QTest::newRow("treatment classes") << int(Classes)
                                       << GridSamples{{0, QStringLiteral("99")}, {1, GridSampleWide(30)}} << 1;
    QTest::newRow("insurers") << int(Insurers) << GridSamples{{0, GridSampleDigits(8)}, {1, GridSampleWide(20)}} << 1;
}

void TestFormMaster::otherWindowsShowTheirColumns()
{
    // The preset editor, its picker and the registration windows show
    // their longest values (names to their field width) whole, with no
    // sideways scroll bar, at the size they open with.
    QFETCH(int, window);
    QFETCH(GridSamples, samples);
    QFETCH(int, lastColumn);
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    std::unique_ptr<QWidget> w;
    QTableWidget *grid = nullptr;
    // The four registration windows share TfrmRegistration, whose Grid is checked. The other two
    // windows expose GridList.
    switch (window) {
    case PresetEditor: {
        auto *editor = new TfrmMasterYakusoku;
        editor->PrepareNew();
        w.reset(editor);
        grid = editor->GridList;
        break;
    }
    case PresetPicker: {
        auto *picker = new TfrmMasterYakusokuSet;
        picker->Prepare();
        w.reset(picker);
        grid = picker->GridList;
        break;
    }
    default: {
        TfrmRegistration *reg = window == LawNumbers ? static_cast<TfrmRegistration *>(new TfrmHobetuBango)
                                : window == Categories ? static_cast<TfrmRegistration *>(new TfrmIjiToroku)
                                : window == Classes    ? static_cast<TfrmRegistration *>(new TfrmSinryoKubun)
                                                       : static_cast<TfrmRegistration *>(new TfrmMasterSichoson);
        w.reset(reg);
        grid = reg->Grid;
        break;
    }
    }
    // With delete-on-close on, closing the window would let Qt delete it while the unique_ptr
    // still owns it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString problem = WindowGridFitProblem(w.get(), grid, samples, lastColumn);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestFormMaster)
#include "tst_formmaster.moc"
