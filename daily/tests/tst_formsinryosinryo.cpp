#include "grid_support.h"
#include "grid_ui_support.h"
#include "testsupport/MasterFixture.h"
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "daily/SinryoCalc.h"
#include "daily/ui/FormSinryoSinryo.h"
#include "daily/ui/FormSinryoView.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

namespace {

// The day page over treatment entry's model on patient 101, 5 October
// 2026, shown and loaded (the grid fixture loaded beforehand).
struct ShownPage {
    ShownPage() : model(TDM1::DBIryo(), TDM1::DBYakuzai()), host(model), form(host)
    {
        model.SetCalendarDate(QDate(2026, 10, 5));
        model.LoadPatient(101);
        form.resize(600, 700);
        form.show();
        form.LoadPage(true);
    }
    TSinryoModel model;
    TSinryoModelGridHost host;
    TfrmSinryoSinryo form;
};

} // namespace

class TestFormSinryoSinryo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typeDrugBlock();
    void rowSelectionByMouse();
    void renameWithEnterIsStored_data();
    void renameWithEnterIsStored();
    void rowQuestionsAskedByTheWindow();
    void refusedNumbersKeepTheCell();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestFormSinryoSinryo::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    Clock::setFixed(QDateTime(QDate(2026, 10, 5), QTime(9, 0)));
}

void TestFormSinryoSinryo::cleanupTestCase()
{
    Clock::setFixed(QDateTime());
    m_env.reset();
}

void TestFormSinryoSinryo::typeDrugBlock()
{
    QVERIFY(LoadGridFixture());
    ShownPage page;
    TSinryoModel &model = page.model;
    TfrmSinryoSinryo &form = page.form;
    QCOMPARE(form.GridMeisai->rowCount(), 1);
    QCOMPARE(model.Month.MonthPoints, qint64(147)); // days 6 and 7

    // Name cell of row 1: the picker opens; a reading typed in hiragana finds the item.
    form.SelectCell(1, 2);
    QVERIFY(form.MemoKoui->isVisible());
    QVERIFY(form.Picker() && form.Picker()->isVisible());
    QSignalSpy searches(form.Picker(), &TfrmSinryoView::Searched);
    commitText(form.MemoKoui, QStringLiteral("がす"));
    QCOMPARE(searches.count(), 1);
    QCOMPARE(form.Picker()->GridYakuzai->rowCount(), 1);
    QTest::keyClick(form.MemoKoui, Qt::Key_Return);
    QCOMPARE(shown(form, 1, 2), QStringLiteral("ｶﾞｽﾀｰ錠10mg"));
    QCOMPARE(shown(form, 1, 3), QStringLiteral("3.00")); // preset quantity: on to the count
    QVERIFY(form.MemoKaisu->isVisible());
    QCOMPARE(form.GridMeisai->rowCount(), 2);

    // No count on the first drug; Enter goes to the name of the new last row.
    QTest::keyClick(form.MemoKaisu, Qt::Key_Return);
    QVERIFY(form.MemoKoui->isVisible());
    commitText(form.MemoKoui, QStringLiteral("かろ"));
    QTest::keyClick(form.MemoKoui, Qt::Key_Return);
    QCOMPARE(shown(form, 2, 2), QStringLiteral("ｶﾛﾅｰﾙ錠200"));
    QVERIFY(form.MemoSuryo->isVisible());
    QTest::keyClicks(form.MemoSuryo, QStringLiteral("3x"));
    QTest::keyClick(form.MemoSuryo, Qt::Key_Return);
    QCOMPARE(shown(form, 2, 3), QStringLiteral("3.00"));
    QVERIFY(form.MemoKaisu->isVisible());
    QTest::keyClicks(form.MemoKaisu, QStringLiteral("7"));
    QTest::keyClick(form.MemoKaisu, Qt::Key_Return);

    // 12.3 x 3 + 5.0 x 3 yen = 5.19 -> 5 points a day, 7 days.
    QCOMPARE(shown(form, 1, 10).toInt(), 0);
    QCOMPARE(shown(form, 2, 10), QStringLiteral("5"));
    QCOMPARE(form.pnlTensu->text(), QStringLiteral("35 点"));
    // The month: 147 + 35 points, 1,820 yen, copay 30% rounded to 10 yen.
    QCOMPARE(model.Month.MonthPoints, qint64(182));
    QCOMPARE(model.Seikyu.MedicalCost, 1820);
    QCOMPARE(model.Seikyu.Copay, 550);
    const int drugRow = 13; // 21 内服薬剤 in the section summary
    QCOMPARE(form.GridSinryo->item(drugRow, 5)->text(), QStringLiteral("44")); // with day 7's 9
    // The rows as stored, in the table and its work copy.
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("TEMP_月次診療明細")}) {
        QCOMPARE(StoredLines(101, 5, t), (QList<int>{1, 2}));
        QCOMPARE(scalar(TDM1::DBIryo(),
                        QStringLiteral("SELECT 数量 || '/' || IFNULL(回数, '') || '/' || 点数 FROM %1 "
                                       "WHERE 患者ID = 101 AND ページ日 = 5 AND 行 = 2").arg(t)).toString(),
                 QStringLiteral("3.0/7/5"));
    }
    QCOMPARE(StoredPoints(101, 5, 2100).toInt(), 35);
    QCOMPARE(StoredPointsRows(101, 5), 1);

    // A new row's name cell lists the group of the row above (20 投薬).
    form.SelectCell(3, 2);
    QVERIFY(form.Picker()->isVisible());
    QVERIFY(form.Picker()->btnSinryo[4]->isChecked());
    QCOMPARE(form.Picker()->GridYakuzai->rowCount(), 6);

    // Escape closes the picker and leaves the grid as it is.
    QTest::keyClick(form.MemoKoui, Qt::Key_Escape);
    QVERIFY(!form.Picker()->isVisible());
    QCOMPARE(form.GridMeisai->rowCount(), 3);
}

void TestFormSinryoSinryo::refusedNumbersKeepTheCell()
{
    QVERIFY(LoadGridFixture());
    ShownPage page;
    TfrmSinryoSinryo &form = page.form;
    form.SelectCell(1, 2);
    commitText(form.MemoKoui, QStringLiteral("がす"));
    QTest::keyClick(form.MemoKoui, Qt::Key_Return);
    QVERIFY(form.MemoKaisu->isVisible());

    // Pasted or dropped text is held to what typing lets through.
    form.MemoKaisu->insert(QStringLiteral("-5"));
    QCOMPARE(form.MemoKaisu->text(), QString());
    form.MemoKaisu->insert(QStringLiteral("1e5"));
    QCOMPARE(form.MemoKaisu->text(), QString());

    // A quantity the row cannot hold is refused with its message; the
    // quantity stays and its editor opens again on the same cell.
    form.SelectCell(1, 3);
    QVERIFY(form.MemoSuryo->isVisible());
    form.MemoSuryo->selectAll();
    QTest::keyClicks(form.MemoSuryo, QStringLiteral("10000"));
    m_env->messages.clear();
    QTest::keyClick(form.MemoSuryo, Qt::Key_Return);
    QCOMPARE(m_env->messages.lastText(), SinryoCalc::QuantityRefusal());
    QCOMPARE(shown(form, 1, 3), QStringLiteral("3.00"));
    QVERIFY(form.MemoSuryo->isVisible());
    QCOMPARE(form.MemoSuryo->text(), QStringLiteral("3.00"));

    // The month's treatment days take no pasted sign either.
    const QString days = form.memSinryoNisu->text();
    form.memSinryoNisu->setFocus();
    form.memSinryoNisu->selectAll();
    form.memSinryoNisu->insert(QStringLiteral("-3"));
    QCOMPARE(form.memSinryoNisu->text(), days);
    QCOMPARE(page.model.TreatmentDays(), days.toInt());
}

void TestFormSinryoSinryo::rowSelectionByMouse()
{
    QVERIFY(LoadGridFixture());
    ShownPage page;
    TfrmSinryoSinryo &form = page.form;
    TSinryoGrid &g = form.Model();
    g.CurrentRow = 1;
    QVERIFY(g.InsertItemRow() == false); // nothing to insert above on an empty page
    QVERIFY(g.InsertPickedItem(0, TPickerRow{"1", 1110, "ｼｮｼﾝﾘｮｳ", "", 270, 1, {}}));
    form.RefreshView();
    QCOMPARE(form.GridMeisai->rowCount(), 2);

    QWidget *vp = form.GridMeisai->viewport();
    const QRect numberCell = form.GridMeisai->visualItemRect(form.GridMeisai->item(0, 0));
    QTest::mousePress(vp, Qt::LeftButton, {}, numberCell.center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, numberCell.center());
    QVERIFY(g.RowSelecting);
    QCOMPARE(form.GridMeisai->item(0, 2)->background().color(), QColor(0, 0, 128));

    // The typing row cannot start a selection; a click ends the one there is.
    const QRect typingRow = form.GridMeisai->visualItemRect(form.GridMeisai->item(1, 0));
    QTest::mousePress(vp, Qt::LeftButton, {}, typingRow.center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, typingRow.center());
    QVERIFY(!g.RowSelecting);

    // F4 without a selection only beeps; with one, the dialog's code is applied.
    form.ChangeDialog = [](int code) { return code == 1110 ? 1210 : -1; };
    QVERIFY(g.StartSelection(1));
    form.ChangeRows();
    QCOMPARE(g.Cell(1, 6), QStringLiteral("1210"));
    QVERIFY(!g.RowSelecting);
}

void TestFormSinryoSinryo::renameWithEnterIsStored_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text"); // typed or pasted
    QTest::addColumn<QString>("name"); // the name shown and stored
    QTest::newRow("typed") << false << QStringLiteral("ABC") << QStringLiteral("ABC");
    // A name copied from a table: its cells' tab and the line break become
    // blanks, the bell is dropped.
    QTest::newRow("pasted with control characters") << true << QStringLiteral("初診料\t（時間外）\r\n加算\u0007")
                                                    << QStringLiteral("初診料 （時間外） 加算");
}

void TestFormSinryoSinryo::renameWithEnterIsStored()
{
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QVERIFY(LoadGridFixture());
    ShownPage page;
    TSinryoModel &model = page.model;
    TfrmSinryoSinryo &form = page.form;
    TSinryoGrid &g = form.Model();
    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, TPickerRow{"1", 1110, "ｼｮｼﾝﾘｮｳ", "", 270, 1, {}}));
    form.RefreshView();

    // The name of a row with an item is renamed and confirmed with Enter.
    form.SelectCell(1, 2);
    QVERIFY(form.MemoKoui->isVisible());
    QVERIFY(form.Picker() && form.Picker()->isVisible());
    form.MemoKoui->selectAll();
    if (paste) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(form.MemoKoui, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(form.MemoKoui, text);
    }
    QCOMPARE(form.MemoKoui->text(), name);
    QTest::keyClick(form.MemoKoui, Qt::Key_Return);
    QCOMPARE(shown(form, 1, 2), name);
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("TEMP_月次診療明細")})
        QCOMPARE(scalar(TDM1::DBIryo(),
                        QStringLiteral("SELECT 診療行為名 FROM %1 WHERE 患者ID = 101 AND ページ日 = 5 AND 行 = 1").arg(t))
                     .toString(),
                 name);
    // Another day and back: the page is read again and keeps the name.
    form.HideEditors();
    model.SetCalendarDate(QDate(2026, 10, 6));
    form.LoadPage(true);
    model.SetCalendarDate(QDate(2026, 10, 5));
    form.LoadPage(true);
    QCOMPARE(shown(form, 1, 2), name);
}

void TestFormSinryoSinryo::rowQuestionsAskedByTheWindow()
{
    QVERIFY(LoadGridFixture());
    ShownPage page;
    TfrmSinryoSinryo &form = page.form;
    TSinryoGrid &g = form.Model();
    // The delete question of an empty page is not asked: the button only beeps.
    m_env->messages.clear();
    form.btnAllDelete->click();
    QVERIFY(m_env->messages.questions.isEmpty());

    g.CurrentRow = 1;
    QVERIFY(g.InsertPickedItem(0, TPickerRow{"1", 1110, "ｼｮｼﾝﾘｮｳ", "", 270, 1, {}}));
    g.CurrentRow = 2;
    QVERIFY(g.InsertPickedItem(0, TPickerRow{"2", 1210, "ｻｲｼﾝﾘｮｳ", "", 69, 1, {}}));
    form.RefreshView();
    QCOMPARE(form.GridMeisai->rowCount(), 3);
    const QString copyQuestion = QStringLiteral("選択行をコピーします。よろしいですか？");
    const QString pasteQuestion = QStringLiteral("選択行に切り取った １ 行を貼り付けます。");
    const QString clearQuestion = QStringLiteral("切り取った行をクリアしますか？");

    // Copy: a No ends the selection and copies nothing.
    QVERIFY(g.StartSelection(1));
    m_env->messages.answers = {false};
    form.CopyRows();
    QCOMPARE(m_env->messages.questions, QStringList{copyQuestion});
    QVERIFY(!g.RowSelecting);
    QVERIFY(g.RowClipboard.isEmpty());
    QVERIFY(g.StartSelection(1));
    m_env->messages.answers = {true};
    form.CopyRows();
    QCOMPARE(g.RowClipboard.size(), 1);

    // Paste: the second question follows a Yes only; its No keeps the clipboard.
    m_env->messages.clear();
    g.CurrentRow = 2;
    m_env->messages.answers = {false};
    form.PasteRows();
    QCOMPARE(m_env->messages.questions, QStringList{pasteQuestion});
    QCOMPARE(form.GridMeisai->rowCount(), 3);
    m_env->messages.answers = {true, false};
    form.PasteRows();
    QCOMPARE(m_env->messages.questions, (QStringList{pasteQuestion, pasteQuestion, clearQuestion}));
    QCOMPARE(form.GridMeisai->rowCount(), 4);
    QCOMPARE(shown(form, 2, 2), QStringLiteral("ｼｮｼﾝﾘｮｳ"));
    QCOMPARE(StoredRowCount(101, 5), 3);
    QCOMPARE(g.RowClipboard.size(), 1);
    m_env->messages.answers = {true, true};
    form.PasteRows();
    QCOMPARE(form.GridMeisai->rowCount(), 5);
    QVERIFY(g.RowClipboard.isEmpty());

    // Cut after a Yes: the first row goes to the clipboard.
    QVERIFY(g.StartSelection(1));
    m_env->messages.answers = {true};
    form.CutRows();
    QCOMPARE(m_env->messages.questions.last(), QStringLiteral("選択行を切り取りします。よろしいですか？"));
    QCOMPARE(form.GridMeisai->rowCount(), 4);
    QCOMPARE(g.RowClipboard.size(), 1);

    // The whole day: a No keeps it, a Yes deletes it.
    m_env->messages.clear();
    m_env->messages.answers = {false};
    form.btnAllDelete->click();
    QCOMPARE(m_env->messages.questions,
             QStringList{QStringLiteral("２０２６年１０月５日の診療行為を削除します。\nよろしいですか？")});
    QCOMPARE(StoredRowCount(101, 5), 3);
    m_env->messages.answers = {true};
    form.btnAllDelete->click();
    QCOMPARE(StoredRowCount(101, 5), 0);
    QCOMPARE(form.GridMeisai->rowCount(), 1);
    QVERIFY(m_env->messages.shown.isEmpty());
}

QTEST_MAIN(TestFormSinryoSinryo)
#include "tst_formsinryosinryo.moc"
