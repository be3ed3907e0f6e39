/*
 * Drives the patient register window TfrmKanja the way a user would, by typing, moving the focus
 * and pressing function keys. Each test builds a Fixture, which opens the test databases, adds two
 * patients and a few code rows, fixes the clock and shows the window. Results are read back from
 * several places: the widgets, the record behind Register(), the rows saved in T_患者, and the
 * messages and questions that TestEnv records. Questions are answered from the answers list, which
 * is set before the key that asks. The tests let the event loop run with QTest::qWait after a
 * focus change, before checking what that change caused.
 */
#include "testsupport/TestSupport.h"

#include "core/ui/ClickPanel.h"
#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/PatientHold.h"
#include "core/ui/FormFunction.h"
#include "daily/ui/FormKanja.h"
#include "daily/ui/NumberCells.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

using namespace TestSupport;

namespace {

// Patient 1 has a birth date, a first public-expense number ending in "$" and sex 2; patient 2 has
// only a name and a reading. The law-number rows give names for 27 and 6, and clinic class 1
// exists. Returns false if any statement fails, so open() can stop early.
bool fill(const QSqlDatabase &db)
{
    return execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 生年月日, 公費①負担番号, 性別) "
        "VALUES (1, '阿部', 'ｱﾍﾞ', '1932-09-30', '27123456$', 2);\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (2, '井上', 'ｲﾉｳｴ');\n"
        "INSERT INTO T_法別番号 VALUES (1, 27, '老人保健');\n"
        "INSERT INTO T_法別番号 VALUES (2, 6, '組合');\n"
        "INSERT INTO T_診療区分 VALUES (1, '内科');\n"));
}

// WA_DeleteOnClose is turned off so that closing the window (F12 or close()) leaves it alive for
// later checks. QPointer still turns null if the window is deleted some other way.
struct Fixture {
    TestEnv env;
    QPointer<TfrmKanja> w;
    // The window is created only after the data and the fixed clock exist. The result is true only
    // once the window is active, because the tests check which widget holds the focus.
    bool open()
    {
        if (!env.openDatabases() || !fill(TDM1::DBIryo()))
            return false;
        // Ages and registration dates follow from this. Patient 1, born 1932-09-30, is 91 on
        // 2024-05-01, and a new patient is saved with 2024-05-01.
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        w = new TfrmKanja;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    // Shows a patient by typing its number and leaving the number box.
    void showPatient(const QString &number)
    {
        w->edtCode->setText(number);
        w->dbeSimei->setFocus();
        QTest::qWait(1);
    }
    // The body runs before env is destroyed, so the window is gone before the environment closes.
    // Deleting a null QPointer does nothing.
    ~Fixture() { delete w; }
};

// Types text that QTest::keyClicks cannot (kana), one key event a character.
void typeText(QWidget *w, const QString &text)
{
    // Key_unknown carries no key code, so the widget can only react to the event's text, one
    // character at a time.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The panels show their on state through the dynamic property "highlighted"; a missing property
// reads as false.
bool highlighted(const TClickPanel *p)
{
    return p->property("highlighted").toBool();
}

} // namespace

// Every slot but the last builds its own Fixture, so no test depends on what another saved. The
// last slot repeats the setup by hand because its window must sit in an MDI area.
class TestKanjaForm : public QObject {
    Q_OBJECT
private slots:
    void opensInNewModeAndDisabledKeysDoNothing();
    void numberBoxJumpsAndShowsRecord();
    void newPatientThroughTheKeys();
    void birthDateEditor_data();
    void birthDateEditor();
    void digitGridWritesOnlyChanges();
    void functionKeyTakesWhatIsTypedInTheFocusedEditor();
    void optionPanelsAndCodeLists();
    void moveAsksBeforeLeavingChanges();
    void blankInNumberBoxSearches();
    void pastedNumbersAreFiltered();
    void controlCharactersPastedIntoANameAreRemoved();
    void closeStopsOnRefusedValue();
    void heldPatientIsTakenOverWhenTheFocusComesBack();
};

// New mode has F6 and F8 off, and F4 has no caption and therefore no function. The detail panel
// and the memo are disabled, and the number box has the focus. frmFunction is the global
// function-key bar, which must agree with the window.
void TestKanjaForm::opensInNewModeAndDisabledKeysDoNothing()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    QCOMPARE(w.windowTitle(), QStringLiteral("患者登録"));
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("新規登録"));
    QVERIFY(w.pnlMonitor->isVisible());
    QVERIFY(!w.FuncEnabled(6));
    QVERIFY(!w.FuncEnabled(8));
    QVERIFY(w.FuncEnabled(1) && w.FuncEnabled(5) && w.FuncEnabled(12));
    QVERIFY(!w.FuncEnabled(4)); // no caption, no function
    QVERIFY(frmFunction);
    QCOMPARE(frmFunction->Caption(1), QStringLiteral("次患者"));
    QCOMPARE(frmFunction->Caption(8), QStringLiteral("新規追加"));
    QCOMPARE(frmFunction->Caption(12), QStringLiteral("閉じる"));
    QVERIFY(frmFunction->Caption(4).isEmpty());
    QVERIFY(!frmFunction->IsKeyEnabled(6));
    QVERIFY(!frmFunction->ClickKey(8));
    QVERIFY(!w.Panel1->isEnabled());
    QVERIFY(!w.dbeMemo->isEnabled());
    QVERIFY(w.edtCode->hasFocus());

    // F6 in new mode does nothing, even with a patient's number typed.
    w.edtCode->setText(QStringLiteral("1"));
    // Nothing is asked and the row count stays at the two seeded patients, so F6 changed nothing.
    QTest::keyClick(w.edtCode, Qt::Key_F6);
    QVERIFY(fx.env.messages.questions.isEmpty());
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT Count(*) FROM T_患者")).toInt(), 2);
    // A letter never reaches the number box.
    w.edtCode->clear();
    // Typed as a, 1, b; only the digit passes the number box, leaving "1".
    QTest::keyClicks(w.edtCode, QStringLiteral("a1b"));
    QCOMPARE(w.edtCode->text(), QStringLiteral("1"));
}

// Return loads patient 1 in edit mode and moves the focus to the name. The derived fields are
// filled: era combo index 2 with 07年09月30日 for 1932-09-30, and age 91 on the fixed date. The first
// public number is shown without its "$", named from law number 27. Sex 2 lights the second panel.
void TestKanjaForm::numberBoxJumpsAndShowsRecord()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    QTest::keyClicks(w.edtCode, QStringLiteral("1"));
    QTest::keyClick(w.edtCode, Qt::Key_Return);
    QTest::qWait(1);
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("修正登録"));
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("阿部"));
    QVERIFY(w.dbeSimei->hasFocus());
    QVERIFY(w.Panel1->isEnabled());
    QVERIFY(w.FuncEnabled(6) && w.FuncEnabled(8));
    QVERIFY(frmFunction->IsKeyEnabled(6) && frmFunction->IsKeyEnabled(8));
    QCOMPARE(w.BirthDayComboBox->currentIndex(), 2);
    QCOMPARE(w.BirthDayMaskEdit->displayText(), QStringLiteral("07年09月30日"));
    QCOMPARE(w.stNenrei->text(), QStringLiteral("91"));
    QCOMPARE(w.KF1StringGridEx->cells(), QStringLiteral("27123456"));
    QCOMPARE(w.stKohi1->text(), QStringLiteral("老人保健"));
    QVERIFY(highlighted(w.SeibetuPanels[1]));
    QVERIFY(!highlighted(w.SeibetuPanels[0]));
    QVERIFY(fx.env.messages.questions.isEmpty());
    // The bar's F8 button starts a new record.
    QVERIFY(frmFunction->ClickKey(8));
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("新規登録"));
    QVERIFY(w.dbeSimei->text().isEmpty());
    QVERIFY(w.edtCode->text().isEmpty());
}

// Return after the name enables the panel and moves to the reading. Hiragana typed there comes
// back as half-width katakana once the field is left. The insurer number 06123456 is named 組合 from
// law number 6. F5 saves it as patient 3 with the fixed date, and the apostrophe in O'Neil must
// survive the round trip.
void TestKanjaForm::newPatientThroughTheKeys()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    QSqlDatabase db = TDM1::DBIryo();
    w.dbeSimei->setFocus();
    QTest::keyClicks(w.dbeSimei, QStringLiteral("O'Neil"));
    QTest::keyClick(w.dbeSimei, Qt::Key_Return);
    QTest::qWait(1);
    QVERIFY(w.Panel1->isEnabled());
    QVERIFY(w.dbeFurigana->hasFocus());
    typeText(w.dbeFurigana, QStringLiteral("おにーる"));
    w.dbeHokenNo->setFocus();
    QTest::qWait(1);
    QCOMPARE(w.dbeFurigana->text(), QStringLiteral("ｵﾆｰﾙ"));
    QTest::keyClicks(w.dbeHokenNo, QStringLiteral("06123456"));
    QCOMPARE(w.stHokenSyubetu->text(), QStringLiteral("組合"));
    QTest::keyClick(w.dbeHokenNo, Qt::Key_F5);
    QTest::qWait(1);
    // On failure, QVERIFY2 prints the last message shown.
    QVERIFY2(fx.env.messages.shown.isEmpty(), qPrintable(fx.env.messages.lastText()));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 || '/' || フリカナ || '/' || 保険者法別番号 || '/' || 登録日 "
                                       "FROM T_患者 WHERE 患者ID=3"))
                 .toString(),
             QStringLiteral("O'Neil/ｵﾆｰﾙ/6/2024-05-01"));
    // Ready for the next new patient.
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("新規登録"));
    QVERIFY(w.edtCode->text().isEmpty());
    QVERIFY(w.dbeSimei->text().isEmpty());
    QVERIFY(w.edtCode->hasFocus());

    // F8 is disabled in new mode; F12 closes.
    QTest::keyClick(w.edtCode, Qt::Key_F12);
    QVERIFY(!w.isVisible());
}

// The columns are the key typed into the era combo, six digits typed as YYMMDD, the expected
// stored value and the expected error text (empty for none). A letter in either case or a digit
// picks the same era. R 08 gives 2026-12-01, because 2019 + 8 - 1 = 2026, and H 31-05-01 is stored
// as 2019-05-01. All zeros stores null. Year 0, the 31st of a 30-day month and an unknown era key
// all keep 1980-01-01 and show the message.
void TestKanjaForm::birthDateEditor_data()
{
    QTest::addColumn<QString>("eraKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("S 7 9 30") << "S" << "070930" << QVariant("1932-09-30") << QString();
    QTest::newRow("3 7 9 30") << "3" << "070930" << QVariant("1932-09-30") << QString();
    QTest::newRow("R 1 5 1") << "r" << "010501" << QVariant("2019-05-01") << QString();
    QTest::newRow("5 1 5 1") << "5" << "010501" << QVariant("2019-05-01") << QString();
    QTest::newRow("R 8 12 1") << "R" << "081201" << QVariant("2026-12-01") << QString();
    QTest::newRow("H 31 5 1 past the era's end") << "h" << "310501" << QVariant("2019-05-01") << QString();
    QTest::newRow("H 0 0 0 clears") << "H" << "000000" << QVariant() << QString();
    QTest::newRow("R 0 12 1") << "R" << "001201" << QVariant("1980-01-01")
                              << QStringLiteral("生年月日の日付を入力してください．");
    QTest::newRow("day 31 in a 30-day month") << "S" << "070931" << QVariant("1980-01-01")
                                              << QStringLiteral("生年月日の日付を入力してください．");
    QTest::newRow("no era") << "x" << "070930" << QVariant("1980-01-01")
                            << QStringLiteral("生年月日の元号を入力してください．");
}

// Patient 2 first gets a known birth date, so a refused entry can be seen to leave it unchanged.
// The mask is emptied and the cursor sent home before the digits are typed. Moving the focus to
// the insurer number commits the date.
void TestKanjaForm::birthDateEditor()
{
    QFETCH(QString, eraKey);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 生年月日='1980-01-01' WHERE 患者ID=2")));
    w.edtCode->setText(QStringLiteral("2"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("井上"));

    w.BirthDayComboBox->setFocus();
    QTest::keyClicks(w.BirthDayComboBox, eraKey);
    w.BirthDayMaskEdit->setFocus();
    w.BirthDayMaskEdit->selectAll();
    QTest::keyClick(w.BirthDayMaskEdit, Qt::Key_Delete);
    w.BirthDayMaskEdit->home(false);
    QTest::keyClicks(w.BirthDayMaskEdit, typed);
    w.dbeHokenNo->setFocus();
    QTest::qWait(1);

    // Null and text are compared separately, because as text alone a null value and an empty
    // string would look the same.
    const QVariant value = w.Register().record().value(QStringLiteral("生年月日"));
    QCOMPARE(value.isNull(), stored.isNull());
    QCOMPARE(value.toString(), stored.toString());
    if (message.isEmpty()) {
        QVERIFY(fx.env.messages.shown.isEmpty());
    } else {
        QCOMPARE(fx.env.messages.lastText(), message);
        QCOMPARE(fx.env.messages.shown.last().caption, QStringLiteral("入力エラー"));
        QVERIFY(w.stNenrei->text().isEmpty());
    }
    // What was accepted is what is saved.
    QTest::keyClick(w.dbeHokenNo, Qt::Key_F5);
    const QVariant saved = scalar(TDM1::DBIryo(), QStringLiteral("SELECT 生年月日 FROM T_患者 WHERE 患者ID=2"));
    QCOMPARE(saved.toString(), stored.toString());
}

// In 27a345 the letter is dropped, Backspace removes the last 5 and a new 5 puts it back, giving
// 27345. The record keeps it padded with spaces to eight characters followed by "$". The law
// number comes out as 27, its first two digits, and is named from T_法別番号.
void TestKanjaForm::digitGridWritesOnlyChanges()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    w.edtCode->setText(QStringLiteral("2"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    w.KF2StringGridEx->setFocus();
    QTest::keyClicks(w.KF2StringGridEx, QStringLiteral("27a345"));
    QTest::keyClick(w.KF2StringGridEx, Qt::Key_Backspace);
    QTest::keyClicks(w.KF2StringGridEx, QStringLiteral("5"));
    w.dbeHojo->setFocus();
    QTest::qWait(1);
    QCOMPARE(w.Register().record().text(QStringLiteral("公費②負担番号")), QStringLiteral("27345   $"));
    QCOMPARE(w.stKohi2->text(), QStringLiteral("老人保健"));
    QTest::keyClick(w.dbeHojo, Qt::Key_F5);
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 公費②負担番号 || '/' || 公費②法別番号 FROM T_患者 WHERE 患者ID=2"))
                 .toString(),
             QStringLiteral("27345   $/27"));

    // A stored number without "$" stays as it is when the grid is left unchanged.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("UPDATE T_患者 SET 市町村受給番号='1234567' WHERE 患者ID=1")));
    w.edtCode->setFocus();
    w.edtCode->setText(QStringLiteral("1"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("阿部"));
    w.SJStringGridEx->setFocus();
    w.dbeHojo->setFocus();
    QTest::qWait(1);
    QVERIFY(!w.Register().record().isModified());
}

// A function key pressed while the digits or the birth date are still being
// typed saves them too: the editor is not left first.
void TestKanjaForm::functionKeyTakesWhatIsTypedInTheFocusedEditor()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    QSqlDatabase db = TDM1::DBIryo();
    w.edtCode->setText(QStringLiteral("2"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("井上"));

    // F5 is pressed while the grid still has the focus, yet the digits and their law number 27 are
    // saved in the same step.
    w.SFStringGridEx->setFocus();
    QTest::keyClicks(w.SFStringGridEx, QStringLiteral("27123456"));
    QTest::keyClick(w.SFStringGridEx, Qt::Key_F5);
    QTest::qWait(1);
    QVERIFY2(fx.env.messages.shown.isEmpty(), qPrintable(fx.env.messages.lastText()));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 市町村負担番号 || '/' || 市町村法別番号 FROM T_患者 WHERE 患者ID=2")).toString(),
             QStringLiteral("27123456$/27"));

    // The same through the save question of the next-patient key.
    w.edtCode->setFocus();
    w.edtCode->setText(QStringLiteral("2"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    w.BirthDayComboBox->setFocus();
    QTest::keyClicks(w.BirthDayComboBox, QStringLiteral("S"));
    w.BirthDayMaskEdit->setFocus();
    w.BirthDayMaskEdit->selectAll();
    QTest::keyClick(w.BirthDayMaskEdit, Qt::Key_Delete);
    w.BirthDayMaskEdit->home(false);
    QTest::keyClicks(w.BirthDayMaskEdit, QStringLiteral("070930"));
    // The one queued yes answers the save question that F2 asks for the changed patient 2; F2 then
    // shows patient 1.
    fx.env.messages.answers = {true};
    QTest::keyClick(w.BirthDayMaskEdit, Qt::Key_F2);
    QTest::qWait(1);
    QCOMPARE(fx.env.messages.questions,
             QStringList{QStringLiteral("井上さんのデータは変更されています．登録しますか？")});
    QCOMPARE(scalar(db, QStringLiteral("SELECT 生年月日 FROM T_患者 WHERE 患者ID=2")).toString(),
             QStringLiteral("1932-09-30"));
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("阿部"));

    // A birth date that cannot be read stops the key, with its message.
    w.BirthDayMaskEdit->setFocus();
    w.BirthDayMaskEdit->selectAll();
    QTest::keyClick(w.BirthDayMaskEdit, Qt::Key_Delete);
    w.BirthDayMaskEdit->home(false);
    QTest::keyClicks(w.BirthDayMaskEdit, QStringLiteral("070931"));
    QTest::keyClick(w.BirthDayMaskEdit, Qt::Key_F5);
    QTest::qWait(1);
    QCOMPARE(fx.env.messages.lastText(), QStringLiteral("生年月日の日付を入力してください．"));
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("阿部"));
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("修正登録"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 生年月日 FROM T_患者 WHERE 患者ID=1")).toString(),
             QStringLiteral("1932-09-30"));

    // A share above its limit is not saved by a key either: the field keeps the focus.
    w.dbeGairai->setFocus();
    w.dbeGairai->selectAll();
    QTest::keyClicks(w.dbeGairai, QStringLiteral("12"));
    QTest::keyClick(w.dbeGairai, Qt::Key_F5);
    QTest::qWait(1);
    QVERIFY(w.dbeGairai->hasFocus());
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("修正登録"));
    QVERIFY(scalar(db, QStringLiteral("SELECT 保険者外来負担割合 FROM T_患者 WHERE 患者ID=1")).isNull());
    // Retyped as 3, which is within 0 to 10, the same F5 now saves.
    w.dbeGairai->selectAll();
    QTest::keyClicks(w.dbeGairai, QStringLiteral("3"));
    QTest::keyClick(w.dbeGairai, Qt::Key_F5);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険者外来負担割合 FROM T_患者 WHERE 患者ID=1")).toInt(), 3);
}

// These controls write codes into the record. The third duty panel writes 3 and lights itself. A
// receipt type of 11 matches no combo item (index -1) and keeps the focus, while 7 selects 07:国公併用
// and writes 7.
void TestKanjaForm::optionPanelsAndCodeLists()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    w.edtCode->setText(QStringLiteral("2"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    TKanjaRecord &rec = w.Register().record();

    w.SyokumuPanels[2]->click();
    QCOMPARE(w.dbeSyokumu->text(), QStringLiteral("3"));
    QCOMPARE(rec.value(QStringLiteral("職務上の事由")).toInt(), 3);
    QVERIFY(highlighted(w.SyokumuPanels[2]));

    // A value above the limit keeps the focus, without a message.
    w.dbeGairai->setFocus();
    QTest::keyClicks(w.dbeGairai, QStringLiteral("11"));
    w.dbeHojo->setFocus();
    QTest::qWait(5);
    QVERIFY(w.dbeGairai->hasFocus());
    QVERIFY(fx.env.messages.shown.isEmpty());
    w.dbeGairai->setText(QStringLiteral("3"));

    // Receipt type 11 matches no item: the focus stays.
    w.dbeHokenSyubetu->setFocus();
    QTest::qWait(1);
    QTest::keyClicks(w.dbeHokenSyubetu, QStringLiteral("11"));
    QCOMPARE(w.cmbHokenSyubetu->currentIndex(), -1);
    w.dbeHojo->setFocus();
    QTest::qWait(5);
    QVERIFY(w.dbeHokenSyubetu->hasFocus());
    w.dbeHokenSyubetu->selectAll();
    QTest::keyClicks(w.dbeHokenSyubetu, QStringLiteral("7"));
    QCOMPARE(w.cmbHokenSyubetu->currentText(), QStringLiteral("07:国公併用"));
    QCOMPARE(rec.value(QStringLiteral("レセプト様式")).toInt(), 7);

    // Picking a special note writes its code (no code 6: the 6th item is 7).
    emit w.cmbTokki1->activated(5);
    QCOMPARE(w.dbeTokki1->text(), QStringLiteral("7"));
    QCOMPARE(rec.value(QStringLiteral("特記事項")).toInt(), 7);
    emit w.cmbSinryoKubun->activated(0);
    QCOMPARE(rec.value(QStringLiteral("診療区分")).toInt(), 1);
    // With the uncoded item "x" in the list, code 3 is not found (-1); without it, 03:c is found
    // at index 1.
    QCOMPARE(TfrmKanja::ComboIndexOfCode({"01:a", "x", "03:c"}, 3), -1);
    QCOMPARE(TfrmKanja::ComboIndexOfCode({"01:a", "03:c"}, 3), 1);
}

// Changing patient 1's insurer symbol makes F1 ask once; the queued yes saves 12-34 and F1 shows
// patient 2. F2 back to patient 1 asks nothing more, since nothing was changed, so the question
// list still holds one entry.
void TestKanjaForm::moveAsksBeforeLeavingChanges()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    w.edtCode->setText(QStringLiteral("1"));
    w.dbeSimei->setFocus();
    QTest::qWait(1);
    w.dbeHokenKigo->setFocus();
    QTest::keyClicks(w.dbeHokenKigo, QStringLiteral("12-34"));
    fx.env.messages.answers = {true};
    QTest::keyClick(w.dbeHokenKigo, Qt::Key_F1);
    QCOMPARE(fx.env.messages.questions,
             QStringList{QStringLiteral("阿部さんのデータは変更されています．登録しますか？")});
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("井上"));
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 保険者記号・番号 FROM T_患者 WHERE 患者ID=1")).toString(),
             QStringLiteral("12-34"));
    QTest::keyClick(w.dbeSimei, Qt::Key_F2);
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("阿部"));
    QCOMPARE(fx.env.messages.questions.size(), 1);
}

void TestKanjaForm::blankInNumberBoxSearches()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    int shown = 0;
    int answer = 0;
    // This replaces the search dialog: it counts its calls and returns answer. Here 0 acts as a
    // cancelled search and a patient number as a choice.
    w.Register().searchFunction = [&] {
        ++shown;
        return answer;
    };
    // Cancelled: still a new record, number box empty and focused.
    QTest::keyClicks(w.edtCode, QStringLiteral("5 "));
    QCOMPARE(shown, 1);
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("新規登録"));
    QVERIFY(w.edtCode->text().isEmpty());
    QVERIFY(w.edtCode->hasFocus());
    // Chosen: that patient in edit mode, the name focused.
    answer = 2;
    // F3 opens the same search, and the returned 2 loads patient 2.
    QTest::keyClick(w.edtCode, Qt::Key_F3);
    QCOMPARE(shown, 2);
    QCOMPARE(w.pnlMonitor->text(), QStringLiteral("修正登録"));
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("井上"));
    QCOMPARE(w.edtCode->text(), QStringLiteral("2"));
    QVERIFY(w.dbeSimei->hasFocus());
    // Memo: Ctrl+Enter breaks the line, Enter moves on.
    w.dbeMemo->setFocus();
    QTest::keyClicks(w.dbeMemo, QStringLiteral("a"));
    QTest::keyClick(w.dbeMemo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(w.dbeMemo, QStringLiteral("b"));
    QTest::keyClick(w.dbeMemo, Qt::Key_Return);
    QVERIFY(!w.dbeMemo->hasFocus());
    QCOMPARE(w.Register().record().text(QStringLiteral("備考")), QStringLiteral("a\nb"));
}

void TestKanjaForm::pastedNumbersAreFiltered()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    fx.showPatient(QStringLiteral("1"));
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("阿部"));
    // Pasting (menu, middle click) and dropping insert the text as a whole.
    for (QLineEdit *field : {w.dbeGairai, w.dbeHojo}) {
        field->setFocus();
        field->clear();
        // Each refused insert leaves the field empty, which is why the next value is tried without
        // clearing first.
        for (const QString &text : {QStringLiteral("-7"), QStringLiteral("-50"), QStringLiteral("1e5")}) {
            field->insert(text);
            QCOMPARE(field->text(), QString());
        }
        field->insert(QStringLiteral("5"));
        QCOMPARE(field->text(), QStringLiteral("5"));
    }
}

// Tab, CR, LF, NUL and 0x01 are dropped from the pasted name and every other character is kept.
// close() then asks to save, takes the queued yes, and the cleaned name reaches the table.
void TestKanjaForm::controlCharactersPastedIntoANameAreRemoved()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    fx.showPatient(QStringLiteral("1"));
    w.dbeSimei->setFocus();
    w.dbeSimei->selectAll();
    w.dbeSimei->insert(QStringLiteral("山田\t太郎\r\n") + QChar(0) + QStringLiteral("\x01様"));
    QCOMPARE(w.dbeSimei->text(), QStringLiteral("山田太郎様"));
    fx.env.messages.answers = {true};
    QVERIFY(w.close());
    QCOMPARE(scalar(TDM1::DBIryo(), QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=1")).toString(),
             QStringLiteral("山田太郎様"));
}

// A share of 15 is outside 0 to 10. close() returns false and the window stays, and the error
// replaces the save question. The focus comes back to the share field, and nothing is saved.
void TestKanjaForm::closeStopsOnRefusedValue()
{
    Fixture fx;
    QVERIFY(fx.open());
    TfrmKanja &w = *fx.w;
    QSqlDatabase db = TDM1::DBIryo();
    fx.showPatient(QStringLiteral("1"));
    w.dbeGairai->setFocus();
    w.dbeGairai->selectAll();
    QTest::keyClicks(w.dbeGairai, QStringLiteral("15"));
    fx.env.messages.answers = {true};
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(fx.env.messages.lastText(), QStringLiteral("保険者外来負担割合は0から10までの整数で入力してください．"));
    QVERIFY(fx.env.messages.questions.isEmpty());
    // QTRY_VERIFY waits, so the focus may return after close() has already come back.
    QTRY_VERIFY(w.dbeGairai->hasFocus());
    QVERIFY(scalar(db, QStringLiteral("SELECT 保険者外来負担割合 FROM T_患者 WHERE 患者ID=1")).isNull());

    // Mended, the close asks and saves.
    w.dbeGairai->selectAll();
    QTest::keyClicks(w.dbeGairai, QStringLiteral("3"));
    // Old messages are cleared, so only this close is checked.
    fx.env.messages.clear();
    fx.env.messages.answers = {true};
    QVERIFY(w.close());
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険者外来負担割合 FROM T_患者 WHERE 患者ID=1")).toInt(), 3);
}

// A second connection named other stands for another program and takes patient 1. Loading patient
// 1 in the register then gives a read-only record, the held-elsewhere message and a disabled
// panel.
void TestKanjaForm::heldPatientIsTakenOverWhenTheFocusComesBack()
{
    TestEnv env;
    QVERIFY(env.openDatabases() && fill(TDM1::DBIryo()));
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    // Another program edits patient 1.
    const QString other = QStringLiteral("other");
    // The same database file is opened under a second connection name, so the hold taken through
    // it is seen by the window's connection.
    QVERIFY(TDM1::OpenDatabase(other, TPatientHold::databaseFile(TDM1::DBIryo()), TDM1::IryoTables()).ok());
    TPatientHold otherHold = TPatientHold::take(QSqlDatabase::database(other, false), 1);
    QVERIFY(otherHold.held());

    // The register inside the menu's window area, beside another window.
    QMdiArea area;
    area.resize(1400, 900);
    auto *w = new TfrmKanja;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    QMdiSubWindow *registerWindow = area.addSubWindow(w);
    auto *elsewhere = new QLineEdit;
    QMdiSubWindow *otherWindow = area.addSubWindow(elsewhere);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    area.setActiveSubWindow(registerWindow);
    QTRY_VERIFY(w->edtCode->hasFocus());
    w->edtCode->setText(QStringLiteral("1"));
    w->dbeSimei->setFocus();
    QVERIFY(w->Register().readOnly());
    QCOMPARE(env.messages.lastText(), PatientHeldElsewhereMessage());
    QVERIFY(!w->Panel1->isEnabled());

    // Away and back while the other program still edits it: read-only, no
    // further message.
    auto awayAndBack = [&] {
        area.setActiveSubWindow(otherWindow);
        QTRY_VERIFY(elsewhere->hasFocus());
        area.setActiveSubWindow(registerWindow);
        QTRY_VERIFY(w->isAncestorOf(QApplication::focusWidget()));
    };
    awayAndBack();
    QVERIFY(w->Register().readOnly());
    QCOMPARE(env.messages.shown.size(), 1);

    // The other program lets go; the register takes the patient over as
    // soon as the focus comes back into it.
    area.setActiveSubWindow(otherWindow);
    QTRY_VERIFY(elsewhere->hasFocus());
    // The hold is released while the register is inactive, so the record stays read-only until the
    // focus returns.
    otherHold.release();
    QVERIFY(w->Register().readOnly());
    area.setActiveSubWindow(registerWindow);
    QTRY_VERIFY(!w->Register().readOnly());
    QVERIFY(w->Panel1->isEnabled());
    QCOMPARE(w->dbeSimei->text(), QStringLiteral("阿部"));
    QCOMPARE(env.messages.shown.size(), 1);
    // Now the other program is refused the patient.
    QVERIFY(!TPatientHold::take(QSqlDatabase::database(other, false), 1).held());
    // This does the cleanup a Fixture would do: the second connection, the window and the fixed
    // clock, which is given an empty QDateTime.
    TDM1::CloseDatabase(other);
    delete w;
    Clock::setFixed({});
}

// QTEST_MAIN supplies the QApplication that the widgets need.
QTEST_MAIN(TestKanjaForm)
#include "tst_kanjaform.moc"
