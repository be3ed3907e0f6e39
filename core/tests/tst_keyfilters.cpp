/*
 * Tests the numeric key filters and half-width kana helpers of KeyFilters. Pure checks pin which
 * characters CheckNumKey and IsNumKey keep, which Windows virtual key codes CheckNumKeyDown keeps,
 * and how VirtualKeyCode maps a Qt key event to such a code. Field cases install a filter on a
 * QLineEdit and drive real key events, input-method commits and paste, in the character mode
 * (KeyPress) or the key-code mode (KeyDown). Window is the parent of the fields, so a test can see
 * which keys a filter lets through to the window. The kana cases check conversion on focus-out,
 * before Return, and when the converted text would not fit.
 */
#include "core/ui/KeyFilters.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A window that records the keys its fields pass on to it.
class Window : public QWidget {
public:
    // Two fields, so a field can lose focus to a sibling, and a field without the kana helper sits
    // beside one that has it.
    Window()
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        other = new QLineEdit(this);
        layout->addWidget(field);
        layout->addWidget(other);
    }
    QLineEdit *field;
    QLineEdit *other;
    QList<int> keysSeen;

protected:
    // Keys a QLineEdit leaves unhandled propagate to its parent, so keysSeen lists exactly the
    // keys the filter let through.
    void keyPressEvent(QKeyEvent *e) override { keysSeen << e->key(); }
};

// Sends confirmed input-method text without any key events, so the filter has to catch it apart
// from the key path.
void commit(QWidget *w, const QString &text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}
} // namespace

class TestKeyFilters : public QObject {
    Q_OBJECT
private slots:
    void checkNumKey_data();
    void checkNumKey();
    void checkNumKeyDown_data();
    void checkNumKeyDown();
    void isNumKey();
    void virtualKeyCodes_data();
    void virtualKeyCodes();

    void keyPressField_data();
    void keyPressField();
    void keyDownField_data();
    void keyDownField();
    void windowKeysPassThrough_data();
    void windowKeysPassThrough();
    void inputMethodTextIsFiltered();
    void pasteIsRefused();

    void hankakuKanaOnLeave();
    void hankakuKanaBeforeEnterReachesTheWindow();
    void hankakuKanaDoesNotCutText();
};

void TestKeyFilters::checkNumKey_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("kept");
    // CheckNumKey clears a rejected character to QChar(0) in place: digits, point, blank,
    // BackSpace (8) and Tab (9) are kept; signs, letters, comma, CR (13) and full-width digits are
    // cleared.
    QTest::newRow("0") << QChar(u'0') << true;
    QTest::newRow("9") << QChar(u'9') << true;
    QTest::newRow("point") << QChar(u'.') << true;
    QTest::newRow("blank") << QChar(u' ') << true;
    QTest::newRow("BackSpace") << QChar(8) << true;
    QTest::newRow("Tab") << QChar(9) << true;
    QTest::newRow("minus") << QChar(u'-') << false;
    QTest::newRow("plus") << QChar(u'+') << false;
    QTest::newRow("a") << QChar(u'a') << false;
    QTest::newRow("Z") << QChar(u'Z') << false;
    QTest::newRow("comma") << QChar(u',') << false;
    QTest::newRow("Enter") << QChar(13) << false;
    QTest::newRow("full-width 5") << QChar(u'５') << false;
}

void TestKeyFilters::checkNumKey()
{
    QFETCH(QChar, key);
    QFETCH(bool, kept);
    QChar k = key;
    CheckNumKey(k);
    QCOMPARE(k, kept ? key : QChar(0));
}

void TestKeyFilters::checkNumKeyDown_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("kept");
    // Codes 48 to 57 are the top-row digits; with BackSpace (8) and Delete (46) they are the only
    // codes kept.
    for (int c = 48; c <= 57; ++c)
        QTest::addRow("digit %d", c) << c << true;
    QTest::newRow("BackSpace") << 8 << true;
    QTest::newRow("Delete") << 46 << true;
    for (int c = 37; c <= 40; ++c)
        QTest::addRow("arrow %d", c) << c << false;
    // The numeric pad codes 96 to 105 are cleared, so the key-code mode accepts top-row digits
    // only.
    for (int c = 96; c <= 105; ++c)
        QTest::addRow("pad digit %d", c) << c << false;
    QTest::newRow("A") << 65 << false;
    QTest::newRow("Tab") << 9 << false;
    QTest::newRow("Home") << 36 << false;
    QTest::newRow("blank") << 32 << false;
}

void TestKeyFilters::checkNumKeyDown()
{
    QFETCH(int, code);
    QFETCH(bool, kept);
    quint16 k = quint16(code);
    CheckNumKeyDown(k);
    QCOMPARE(int(k), kept ? code : 0);
}

void TestKeyFilters::isNumKey()
{
    // Across ASCII only 8, 9 and '0' to '9' pass, narrower than CheckNumKey, which also keeps
    // point and blank.
    for (char16_t c = 0; c < 0x80; ++c)
        QCOMPARE(IsNumKey(QChar(c)), c == 8 || c == 9 || (c >= u'0' && c <= u'9'));
    QVERIFY(!IsNumKey(QChar(u'０')));
}

void TestKeyFilters::virtualKeyCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("5") << int(Qt::Key_5) << int(Qt::NoModifier) << 53;
    // The keypad modifier turns 5 from 53 into 101.
    QTest::newRow("pad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 101;
    QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier) << 65;
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << 37;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << 46;
    QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << 123;
    // A shifted '!' has no code and maps to 0.
    QTest::newRow("exclamation") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 0;
}

void TestKeyFilters::virtualKeyCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(VirtualKeyCode(e), code);
}

// Typing into a field with the character filter.
void TestKeyFilters::keyPressField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << u"0123456789"_s << u"0123456789"_s;
    // Rejected characters are dropped one by one, so "1a-2Bx3" leaves "123".
    QTest::newRow("letters and minus") << u"1a-2Bx3"_s << u"123"_s;
    QTest::newRow("point and blank") << u"12. 5"_s << u"12. 5"_s;
    QTest::newRow("sign") << u"+-1"_s << u"1"_s;
}

void TestKeyFilters::keyPressField()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QLineEdit field;
    InstallNumKeyFilter(&field);
    QTest::keyClicks(&field, typed);
    QCOMPARE(field.text(), kept);
    // The numeric pad types digits too.
    QTest::keyClick(&field, Qt::Key_7, Qt::KeypadModifier);
    QCOMPARE(field.text(), kept + u"7"_s);
    // Editing keys still work.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(field.text(), kept);
    // The filter turns input methods off on the field; inputMethodTextIsFiltered still filters a
    // commit that arrives anyway.
    QVERIFY(!field.testAttribute(Qt::WA_InputMethodEnabled));
}

// A field with the key-code filter: a table of key events.
void TestKeyFilters::keyDownField_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    // The field holds "12" with the cursor at the end before each key.
    QTest::newRow("digit") << int(Qt::Key_3) << int(Qt::NoModifier) << u"3"_s << u"123"_s;
    // Text "3" arrives, but its code is 101 because of the keypad modifier, so it is refused.
    QTest::newRow("pad digit") << int(Qt::Key_3) << int(Qt::KeypadModifier) << u"3"_s << u"12"_s;
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << u"a"_s << u"12"_s;
    // Point and blank are refused here, although the character mode keeps them.
    QTest::newRow("point") << int(Qt::Key_Period) << int(Qt::NoModifier) << u"."_s << u"12"_s;
    QTest::newRow("blank") << int(Qt::Key_Space) << int(Qt::NoModifier) << u" "_s << u"12"_s;
    QTest::newRow("shift digit") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << u"!"_s << u"12"_s;
    // BackSpace (code 8) passes and removes the "2".
    QTest::newRow("BackSpace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << QString() << u"1"_s;
    // The arrow is swallowed, so Delete at the end removes nothing.
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QString() << u"12"_s;
}

void TestKeyFilters::keyDownField()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QLineEdit field;
    InstallNumKeyFilter(&field, NumKeyMode::KeyDown);
    field.setText(u"12"_s);
    field.end(false);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(&field, &press);
    QCOMPARE(field.text(), after);
    // With the cursor at the end, Delete removes nothing, which holds only if the key left the
    // cursor there.
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.text(), after);
    // Delete works where there is something to delete.
    field.home(false);
    // From the start, Delete (code 46) passes the filter and removes the first character.
    QTest::keyClick(&field, Qt::Key_Delete);
    QCOMPARE(field.text(), after.mid(1));
}

void TestKeyFilters::windowKeysPassThrough_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("key press") << int(NumKeyMode::KeyPress);
    QTest::newRow("key down") << int(NumKeyMode::KeyDown);
}

void TestKeyFilters::windowKeysPassThrough()
{
    QFETCH(int, mode);
    Window w;
    InstallNumKeyFilter(w.field, NumKeyMode(mode));
    // Return, Escape, F5 and F12 reach the window in both modes, in order, and type nothing into
    // the field.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_F5, Qt::Key_F12})
        QTest::keyClick(w.field, k);
    QCOMPARE(w.keysSeen, (QList<int>{Qt::Key_Return, Qt::Key_Escape, Qt::Key_F5, Qt::Key_F12}));
    QVERIFY(w.field->text().isEmpty());
}

void TestKeyFilters::inputMethodTextIsFiltered()
{
    QLineEdit press, down;
    InstallNumKeyFilter(&press);
    InstallNumKeyFilter(&down, NumKeyMode::KeyDown);
    // Character mode keeps "1", "3", ".", " " and "4", dropping 'a' and the full-width '２', which
    // gives "13. 4".
    commit(&press, u"1a２3. 4"_s);
    QCOMPARE(press.text(), u"13. 4"_s);
    // Key-code mode also drops point and blank, which gives "134"; a kana commit adds nothing.
    commit(&down, u"1a２3. 4"_s);
    QCOMPARE(down.text(), u"134"_s);
    commit(&down, u"あ"_s);
    QCOMPARE(down.text(), u"134"_s);
}

void TestKeyFilters::pasteIsRefused()
{
    QLineEdit field;
    InstallNumKeyFilter(&field);
    field.setText(u"12"_s);
    QApplication::clipboard()->setText(u"abc"_s);
    // Ctrl+V leaves the text as it was.
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text(), u"12"_s);
    // Copying and select-all are harmless and work.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(field.selectedText(), u"12"_s);
}

void TestKeyFilters::hankakuKanaOnLeave()
{
    Window w;
    InstallHankakuKana(w.field);
    QSignalSpy changed(w.field, &QLineEdit::textChanged);
    // Hiragana, full-width katakana and the ideographic space become half-width katakana and an
    // ASCII space on focus-out; "だ" becomes the two characters "ﾀﾞ".
    w.field->setText(u"やまだ　タロウ"_s);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.field, &out);
    QCOMPARE(w.field->text(), u"ﾔﾏﾀﾞ ﾀﾛｳ"_s);
    // Two signals: one from setText and one from the conversion.
    QCOMPARE(changed.count(), 2);
    // Leaving again changes nothing.
    QApplication::sendEvent(w.field, &out);
    // The text is already half-width, so a second focus-out emits no change.
    QCOMPARE(changed.count(), 2);
    // A field without the helper keeps what was typed.
    w.other->setText(u"やまだ"_s);
    QApplication::sendEvent(w.other, &out);
    QCOMPARE(w.other->text(), u"やまだ"_s);
}

void TestKeyFilters::hankakuKanaBeforeEnterReachesTheWindow()
{
    Window w;
    InstallHankakuKana(w.field);
    QString seenByHost;
    // The returnPressed handler sees the converted text, so conversion happens before the field
    // handles Return.
    connect(w.field, &QLineEdit::returnPressed, &w, [&] { seenByHost = w.field->text(); });
    w.field->setText(u"ぱぶろん"_s);
    QTest::keyClick(w.field, Qt::Key_Return);
    QCOMPARE(seenByHost, u"ﾊﾟﾌﾞﾛﾝ"_s);
    // Return still reaches the window, once.
    QCOMPARE(w.keysSeen, QList<int>{Qt::Key_Return});
}

void TestKeyFilters::hankakuKanaDoesNotCutText()
{
    QLineEdit field;
    InstallHankakuKana(&field);
    field.setMaxLength(4);
    field.setText(u"ガギグ"_s); // six characters in half width
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Half width turns three characters into six, more than the limit of four, so the text is left
    // whole instead of being cut.
    QApplication::sendEvent(&field, &out);
    QCOMPARE(field.text(), u"ガギグ"_s);
    field.setText(u"カキ"_s);
    // ApplyHankakuKana converts without any focus event; "ｶｷ" is two characters and fits.
    ApplyHankakuKana(&field);
    QCOMPARE(field.text(), u"ｶｷ"_s);
    // A read-only field shows what it was given.
    field.setReadOnly(true);
    field.setText(u"カキ"_s);
    // A read-only field is not converted on focus-out.
    QApplication::sendEvent(&field, &out);
    QCOMPARE(field.text(), u"カキ"_s);
}

QTEST_MAIN(TestKeyFilters)
#include "tst_keyfilters.moc"
