/*
 * Runs the four registration windows through what a user does with them, under QtTest, against
 * databases that each test opens through its own TestEnv. TestEnv's message record supplies queued
 * answers to questions and keeps the questions and messages shown. modesAfterSaving repeats one
 * add, cancel, save, edit and delete cycle for each window kind, chosen by number in openWindow,
 * with the differences between windows held in its data rows. The other tests each follow one
 * window's own rules: keys and the name lookup of the law-number window, the attribute code and
 * its combo box, the order and reuse of class numbers, and insurer numbers taken from patients.
 */
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "masters/ui/Registrations.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Kinds 0, 1 and 2 give the law-number, category and class windows, and every other value gives
// the insurer window; the kind column of modesAfterSaving_data relies on this numbering. A window
// that never becomes active only draws a warning, so the caller's own checks report what went
// wrong.
std::unique_ptr<TfrmRegistration> openWindow(int kind)
{
    std::unique_ptr<TfrmRegistration> w;
    switch (kind) {
    case 0:
        w.reset(new TfrmHobetuBango);
        break;
    case 1:
        w.reset(new TfrmIjiToroku);
        break;
    case 2:
        w.reset(new TfrmSinryoKubun);
        break;
    default:
        w.reset(new TfrmMasterSichoson);
        break;
    }
    w->show();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// Types text into a field as the keyboard (or the input method) would:
// QTest's key clicks know only ASCII.
void typeText(QLineEdit *field, const QString &text)
{
    // Key_unknown matches no navigation or shortcut key, so only the event's text takes effect;
    // QLineEdit inserts the whole string at the cursor, in place of any selection.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

// Types the texts into the window's fields, replacing what they hold.
void type(TfrmRegistration &w, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).isNull())
            continue;
        // Clearing by a Backspace over the selection, not setText, sends the removal through the
        // field's key handling, as the typed text that follows goes.
        w.Fields.at(i)->selectAll();
        QTest::keyClick(w.Fields.at(i), Qt::Key_Backspace);
        typeText(w.Fields.at(i), texts.at(i));
    }
}

// One entry per grid row, the trailing empty row included; QList::value gives an empty string
// where a row has fewer cells than col.
QStringList gridColumn(const TfrmRegistration &w, int col)
{
    QStringList out;
    for (int r = 0; r < w.Grid->rowCount(); ++r)
        out << w.RowCells(r).value(col);
    return out;
}

// Gives -1 when no row holds the text; indexOf returns qsizetype, hence the cast.
int rowWith(const TfrmRegistration &w, int col, const QString &text)
{
    return int(gridColumn(w, col).indexOf(text));
}

} // namespace

class TestFormRegistration : public QObject {
    Q_OBJECT
private slots:
    void modesAfterSaving_data();
    void modesAfterSaving();
    void lawNumberEscAndCache();
    void categoryCodeAndChoiceInStep();
    void classesKeepTheirOrder();
    void insurerBackFill();
};

// For example, the law number typed as "6" is shown as "06" in column 1, and the insurer number
// typed as "01234567" is shown as "1234567" in column 0.
void TestFormRegistration::modesAfterSaving_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("insert");
    QTest::addColumn<QString>("shown"); // the new row's first shown key cell
    QTest::addColumn<int>("shownCol");
    QTest::addColumn<bool>("inputAfterInsert");
    QTest::addColumn<bool>("inputAfterUpdate");
    QTest::addColumn<QString>("deleteQuestion"); // after the rename to 新名称

    QTest::newRow("law numbers") << 0 << QStringList{"6", "社保"} << "06" << 1 << true << true
                                 << "法別番号[06] [新名称]を削除してもよろしいですか？";
    QTest::newRow("categories") << 1 << QStringList{"内服", "3", "2100"} << "2100" << 2 << true << false
                                << "医事名称[新名称] を削除してもよろしいですか？";
    QTest::newRow("classes") << 2 << QStringList{"5", "一般"} << "5" << 0 << false << false
                             << "新名称を削除してもよろしいですか？";
    QTest::newRow("insurers") << 3 << QStringList{"01234567", "北市"} << "1234567" << 0 << true << false
                              << "保険者番号[1234567][新名称]を削除してもよろしいですか？";
}

void TestFormRegistration::modesAfterSaving()
{
    QFETCH(int, kind);
    QFETCH(QStringList, insert);
    QFETCH(QString, shown);
    QFETCH(int, shownCol);
    QFETCH(bool, inputAfterInsert);
    QFETCH(bool, inputAfterUpdate);
    QFETCH(QString, deleteQuestion);
    TestEnv env;
    QVERIFY(env.openDatabases());
    const auto w = openWindow(kind);
    // Starting state for every kind: list mode, with the grid usable and Save disabled.
    QVERIFY(!w->InputMode());
    QVERIFY(w->Grid->isEnabled());
    QVERIFY(!w->btnSave->isEnabled());

    // キャンセル without typing asks nothing.
    w->btnAdd->click();
    QVERIFY(w->InputMode());
    QVERIFY(!w->Grid->isEnabled());
    QVERIFY(w->Fields.at(0)->isEnabled());
    w->btnCancel->click();
    QVERIFY(!w->InputMode());
    QVERIFY(env.messages.questions.isEmpty());

    // After typing it asks; No keeps the input.
    w->btnAdd->click();
    type(*w, insert);
    // One queued answer, No, for the cancel question, which must be exactly the table's
    // CancelQuestion.
    env.messages.answers = {false};
    w->btnCancel->click();
    QCOMPARE(env.messages.questions.size(), 1);
    QCOMPARE(env.messages.questions.at(0), w->Table().CancelQuestion);
    QVERIFY(w->InputMode());

    // Saving must show no message; whether the window stays in input mode is the row's
    // inputAfterInsert.
    w->btnSave->click();
    QCOMPARE(env.messages.shown.size(), 0);
    QCOMPARE(w->InputMode(), inputAfterInsert);
    const int row = rowWith(*w, shownCol, shown);
    QVERIFY2(row >= 0, qPrintable(gridColumn(*w, shownCol).join(',')));
    // One record and the empty row, so the new record must be the table's only one.
    QCOMPARE(w->Grid->rowCount(), 2); // the record and the empty row
    if (w->InputMode()) {
        // Fields were cleared for the next record: nothing to ask.
        for (QLineEdit *f : w->Fields)
            QVERIFY(f->text().isEmpty());
        w->btnCancel->click();
        // Still one question, the earlier one, since cleared fields give Cancel nothing to ask
        // about.
        QCOMPARE(env.messages.questions.size(), 1);
    }
    QVERIFY(!w->InputMode());

    // Edit the row: a new name.
    w->Grid->setCurrentCell(row, shownCol);
    w->btnEditClick();
    QVERIFY(w->InputMode());
    QStringList edit(w->Fields.size(), QString());
    // Kind 1 keeps its name in the first field and the others in the second; every other entry
    // stays null, so type leaves those fields alone.
    const int nameField = kind == 1 ? 0 : 1;
    edit[nameField] = QStringLiteral("新名称");
    type(*w, edit);
    w->btnSave->click();
    QCOMPARE(w->InputMode(), inputAfterUpdate);
    // The edited record is looked for at the same row index, so an update must not move it.
    QVERIFY(w->RowCells(row).contains(QStringLiteral("新名称")));
    if (w->InputMode())
        w->btnCancel->click();
    QVERIFY(!w->InputMode());

    // Delete: the question, No by default and answered No, keeps it.
    w->Grid->setCurrentCell(row, shownCol);
    // Cleared so that the delete question is the only one compared below.
    env.messages.clear();
    env.messages.answers = {false};
    w->btnDel->click();
    QCOMPARE(env.messages.questions, QStringList{deleteQuestion});
    QCOMPARE(w->Grid->rowCount(), 2);
    // Delete on the empty row does nothing.
    w->Grid->setCurrentCell(1, shownCol);
    w->btnDel->click();
    QCOMPARE(env.messages.questions.size(), 1);
    // Yes deletes.
    w->Grid->setCurrentCell(row, shownCol);
    env.messages.answers = {true};
    w->btnDel->click();
    QCOMPARE(w->Grid->rowCount(), 1);
    // Counted in the window's own table, so the deletion is checked in the database and not only
    // in the grid.
    QCOMPARE(scalar(w->Table().Db(), QStringLiteral("SELECT COUNT(*) FROM ") + w->Table().Table).toInt(), 0);
}

void TestFormRegistration::lawNumberEscAndCache()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 1, '社保')"));
    // CreateHoubetuBango is given a parent object here and paired with FreeHoubetuBango at the
    // end; HoubetuName is read before and after the window closes.
    QObject owner;
    CreateHoubetuBango(&owner);
    auto *w = new TfrmHobetuBango;
    // With WA_DeleteOnClose, closing the window deletes it and the QPointer turns null, which is
    // how the test sees that Esc closed it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmHobetuBango> alive = w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));

    // Esc inside the edit panel cancels the input.
    w->btnAdd->click();
    // QTRY_COMPARE polls, because focus may reach the number field only after pending events run.
    QTRY_COMPARE(QApplication::focusWidget(), w->EditHobetuNo);
    QTest::keyClick(w->EditHobetuNo, Qt::Key_Escape);
    QVERIFY(!w->InputMode());
    QVERIFY(alive);

    // Enter goes on from field to field; the typed record saves.
    w->btnAdd->click();
    QTest::keyClicks(w->EditHobetuNo, QStringLiteral("27"));
    QTest::keyClick(w->EditHobetuNo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->EditHobetuName);
    typeText(w->EditHobetuName, QStringLiteral("老人"));
    QTest::keyClick(w->EditHobetuName, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->btnSave);
    QTest::keyClick(w->btnSave, Qt::Key_Return);
    // Numbers show with two digits, in number order, then the empty row; the window stayed in
    // input mode with cleared fields, so only a name is typed next.
    QCOMPARE(gridColumn(*w, 1), (QStringList{"01", "27", ""}));
    // An empty number only puts the focus there.
    typeText(w->EditHobetuName, QStringLiteral("名"));
    w->btnSave->click();
    QCOMPARE(QApplication::focusWidget(), w->EditHobetuNo);
    QVERIFY(env.messages.shown.isEmpty());
    // With a name typed, Esc asks the cancel question, and the queued Yes ends input mode.
    env.messages.answers = {true};
    QTest::keyClick(w->EditHobetuNo, Qt::Key_Escape);
    QVERIFY(!w->InputMode());

    // Rename 01 in place, then Esc on the list closes the window.
    w->Grid->setCurrentCell(0, 1);
    QTest::keyClick(w->Grid, Qt::Key_Return);
    QVERIFY(w->InputMode());
    QCOMPARE(w->EditHobetuNo->text(), QStringLiteral("01"));
    w->EditHobetuName->setText(QStringLiteral("協会"));
    w->btnSave->click();
    // The law-number window stays in input mode after an update, hence Cancel.
    w->btnCancel->click();
    // While the window is open, HoubetuName does not yet know the saved 27; after it closes, it
    // knows both 27 and the renamed 01.
    QCOMPARE(HoubetuName(27), QString());
    w->Grid->setFocus();
    QTest::keyClick(w->Grid, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    QCOMPARE(HoubetuName(1), QStringLiteral("協会"));
    QCOMPARE(HoubetuName(27), QStringLiteral("老人"));
    FreeHoubetuBango();
}

void TestFormRegistration::categoryCodeAndChoiceInStep()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    TfrmIjiToroku w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.btnAdd->click();
    // Choosing combo entry 3 writes its code into the edit field, clearing the field clears the
    // combo's choice, and typing a code selects its entry; typing 8 over a selected 2 leaves the
    // combo on the 2 entry.
    emit w.cmbIjiZokusei->activated(3);
    QCOMPARE(w.EditIjiZokusei->text(), QStringLiteral("3"));
    QCOMPARE(w.cmbIjiZokusei->currentText(), QStringLiteral("3|日数"));
    w.EditIjiZokusei->clear();
    QCOMPARE(w.cmbIjiZokusei->currentIndex(), -1);
    QTest::keyClicks(w.EditIjiZokusei, QStringLiteral("5"));
    QCOMPARE(w.cmbIjiZokusei->currentText(), QStringLiteral("5|自動・固有点数"));
    w.EditIjiZokusei->clear();
    QTest::keyClicks(w.EditIjiZokusei, QStringLiteral("2"));
    w.EditIjiZokusei->selectAll();
    QTest::keyClicks(w.EditIjiZokusei, QStringLiteral("8"));
    QCOMPARE(w.cmbIjiZokusei->currentText(), QStringLiteral("2|回数"));

    // Code 6, then a three-digit Ｐコード: the save stops on that field.
    typeText(w.EditIjiName, QStringLiteral("初診"));
    w.EditIjiZokusei->setText(QStringLiteral("6"));
    QTest::keyClicks(w.EditIjiPCode, QStringLiteral("111"));
    w.btnSave->click();
    QCOMPARE(QApplication::focusWidget(), w.EditIjiZokusei);
    w.EditIjiZokusei->setText(QStringLiteral("1"));
    w.btnSave->click();
    QCOMPARE(QApplication::focusWidget(), w.EditIjiPCode);
    QTest::keyClicks(w.EditIjiPCode, QStringLiteral("0"));
    w.btnSave->click();
    QCOMPARE(w.RowCells(0), (QStringList{"初診", "自動", "1110", "1", "1"}));
    QVERIFY(env.messages.shown.isEmpty());

    // Editing the attribute from 1 to 2 shows 2 when the row is taken again.
    w.btnCancel->click();
    w.Grid->setCurrentCell(0, 0);
    QTest::keyClick(w.Grid, Qt::Key_Return);
    QCOMPARE(w.cmbIjiZokusei->currentText(), QStringLiteral("1|自動"));
    emit w.cmbIjiZokusei->activated(2);
    w.btnSave->click();
    // After an update the window leaves input mode, and reopening the row must read back the new
    // attribute 2.
    QVERIFY(!w.InputMode());
    w.btnEditClick();
    QCOMPARE(w.EditIjiZokusei->text(), QStringLiteral("2"));
}

void TestFormRegistration::classesKeepTheirOrder()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // Classes 1, 3 and 7 exist, and a patient uses class 3; the refused deletion below depends on
    // that patient.
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '一般'), (3, '生保'), (7, '労災')"));
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_患者 (患者ID, 氏名, 診療区分) VALUES (1, 'A', 3)"));
    TfrmSinryoKubun w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.btnPrint->isEnabled());
    w.btnIns->click();
    QVERIFY(w.btnPrint->isEnabled());
    type(w, {"5", "自費"});
    w.btnSave->click();
    QVERIFY(!w.InputMode());
    // Class 5 lands between 3 and 7 because the grid lists classes by number, not by insertion.
    QCOMPARE(gridColumn(w, 0), (QStringList{"1", "3", "5", "7", ""}));
    w.btnIns->click();
    type(w, {"9", "公害"});
    w.btnSave->click();
    QCOMPARE(gridColumn(w, 0), (QStringList{"1", "3", "5", "7", "9", ""}));

    // A number in use: the question; No stays on the number field.
    w.btnIns->click();
    // "03" counts as number 3, already used by 生保. No keeps the input with focus on the number
    // field; Yes cancels it, leaving six grid rows.
    type(w, {"03", "別"});
    env.messages.answers = {false};
    w.btnSave->click();
    QCOMPARE(env.messages.questions.last(),
             QStringLiteral("指定された番号は既に『生保』で使用されています。\r\n登録をキャンセルしますか？"));
    QVERIFY(w.InputMode());
    QCOMPARE(QApplication::focusWidget(), w.MemoNo);
    env.messages.answers = {true};
    w.btnSave->click();
    QVERIFY(!w.InputMode());
    QCOMPARE(gridColumn(w, 0).size(), 6);

    // The class patients hold is not deleted; Esc does not close this window.
    w.Grid->setCurrentCell(1, 0);
    // Row 1 is class 3; its one patient makes Delete show a message instead of a question.
    w.btnDel->click();
    QCOMPARE(env.messages.lastText(), QStringLiteral("診療区分[生保]は患者1件で使用されているため削除できません。"));
    QCOMPARE(gridColumn(w, 0), (QStringList{"1", "3", "5", "7", "9", ""}));
    QTest::keyClick(w.Grid, Qt::Key_Escape);
    QVERIFY(w.isVisible());
}

void TestFormRegistration::insurerBackFill()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_患者 (患者ID, 保険者番号) VALUES (1, '1234567'), (2, '01234567'), (3, '39012345')"));
    TfrmMasterSichoson w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.lblAddCount->text().isEmpty());
    // Retry adds the numbers found on patients. 1234567 and 01234567 count as one number, so two
    // are added, and a second Retry reports that none are left.
    w.btnRetry->click();
    QCOMPARE(w.lblAddCount->text(), QStringLiteral("２件追加しました"));
    QCOMPARE(gridColumn(w, 0), (QStringList{"1234567", "39012345", ""}));
    w.btnRetry->click();
    QCOMPARE(w.lblAddCount->text(), QStringLiteral("追加する保険者番号はありませんでした"));
    w.btnAdd->click();
    QVERIFY(!w.btnRetry->isEnabled());
    type(w, {"01234567", "重複"});
    // An already registered number is refused with a message, and focus goes back to the number
    // field.
    w.btnSave->click();
    QCOMPARE(env.messages.lastText(), QStringLiteral("保険者番号[01234567]は既に登録されています。"));
    QCOMPARE(QApplication::focusWidget(), w.EditHokensyaNo);
}

// QTEST_MAIN builds a QApplication, which the widget windows need.
QTEST_MAIN(TestFormRegistration)
#include "tst_formregistration.moc"
