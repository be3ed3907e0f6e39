/*
 * Filters keys for numeric and half-width katakana fields. An installed NumKeyFilter, owned by its
 * field, swallows each key press whose character (KeyPress mode) or virtual key code (KeyDown
 * mode) is not in the allowed table. It also trims text an input method commits, and lets the keys
 * the window acts on pass untouched. HankakuKanaFilter converts the field's text when the focus
 * leaves it or Enter is pressed, before the field itself handles the event.
 */
#include "core/ui/KeyFilters.h"

#include "core/StrConv.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

void CheckNumKey(QChar &key)
{
    // Linear search of the 14 allowed characters; anything else becomes the null character.
    if (std::find(NumKeyChars.begin(), NumKeyChars.end(), key.unicode()) == NumKeyChars.end())
        key = QChar(0);
}

void CheckNumKeyDown(quint16 &key)
{
    // The same search over the 12 allowed codes; 0 marks a rejected key.
    if (std::find(NumKeyCodes.begin(), NumKeyCodes.end(), int(key)) == NumKeyCodes.end())
        key = 0;
}

bool IsNumKey(QChar key)
{
    const char16_t c = key.unicode();
    // Unlike NumKeyChars, the period and the blank are not accepted here.
    return c == 8 || c == 9 || (c >= u'0' && c <= u'9');
}

int VirtualKeyCode(const QKeyEvent &event)
{
    const int k = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    // The keypad modifier separates the two digit rows: 5 on the keypad gives 96 + 5 = 101, and on
    // the main keyboard 48 + 5 = 53.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? 96 + (k - Qt::Key_0) : 48 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 65 + (k - Qt::Key_A);
    // F3, for example, gives 112 + 2 = 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Asterisk and plus have a code only on the keypad; minus, period and slash fall back to the
    // main keyboard's codes.
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 0;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

namespace {

// Keys the window acts on before its fields (Enter, Esc, Tab, F1..F12) and
// editing commands that cannot bring foreign characters into the field.
bool passesToWindow(const QKeyEvent &e)
{
    const int k = e.key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab ||
        k == Qt::Key_Backtab || (k >= Qt::Key_F1 && k <= Qt::Key_F35))
        return true;
    // Lone modifier presses pass; in KeyDown mode their codes 16 to 18 would otherwise be
    // swallowed.
    if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta)
        return true;
    return e.matches(QKeySequence::Copy) || e.matches(QKeySequence::Cut) || e.matches(QKeySequence::Undo) ||
           e.matches(QKeySequence::Redo) || e.matches(QKeySequence::SelectAll);
}

class NumKeyFilter : public QObject {
public:
    // Parented to the field, so it is deleted with it. The input method is turned off at once, so
    // typed text arrives as key presses.
    NumKeyFilter(QWidget *field, NumKeyMode mode) : QObject(field), m_mode(mode)
    {
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // True swallows the key; false lets it reach the field.
            return swallowKey(*static_cast<QKeyEvent *>(event));
        case QEvent::InputMethod:
            return filterCommit(watched, *static_cast<QInputMethodEvent *>(event));
        default:
            return false;
        }
    }

private:
    bool allowedChar(QChar c) const
    {
        // KeyDown mode commits only digits. KeyPress mode takes NumKeyChars except BackSpace and
        // Tab, which are not text to insert.
        if (m_mode == NumKeyMode::KeyDown)
            return c >= u'0' && c <= u'9';
        QChar k = c;
        CheckNumKey(k);
        return !k.isNull() && c != QChar(8) && c != QChar(9);
    }

    bool swallowKey(const QKeyEvent &e) const
    {
        if (passesToWindow(e))
            return false;
        if (m_mode == NumKeyMode::KeyDown) {
            // Every key whose code is not listed is swallowed, including arrows (37 to 40) and
            // Home and End. Delete (46) and the main-row digits pass.
            quint16 code = quint16(VirtualKeyCode(e));
            CheckNumKeyDown(code);
            return code == 0;
        }
        // Keys without a character (arrows, Delete, Home) are no concern of
        // the character filter.
        const QString text = e.text();
        if (text.isEmpty())
            return false;
        // One rejected character swallows the whole event: "a" is dropped, while "5", "." and a
        // blank pass.
        for (QChar c : text) {
            CheckNumKey(c);
            if (c.isNull())
                return true;
        }
        return false;
    }

    // Text an input method commits despite being off is cut down to what
    // the filter would let through.
    bool filterCommit(QObject *watched, const QInputMethodEvent &e)
    {
        // m_resending lets the trimmed event sent below pass this filter untouched.
        if (m_resending || e.commitString().isEmpty())
            return false;
        QString kept;
        for (QChar c : e.commitString())
            if (allowedChar(c))
                kept.append(c);
        // Unchanged text goes on as it is. Otherwise "1a2", for example, becomes "12" in a new
        // event that keeps the preedit, the attributes and the replacement range.
        if (kept == e.commitString())
            return false;
        QInputMethodEvent filtered(e.preeditString(), e.attributes());
        filtered.setCommitString(kept, e.replacementStart(), e.replacementLength());
        m_resending = true;
        QCoreApplication::sendEvent(watched, &filtered);
        m_resending = false;
        // The original event is swallowed; the field has received the trimmed one.
        return true;
    }

    NumKeyMode m_mode;
    bool m_resending = false;
};

class HankakuKanaFilter : public QObject {
public:
    explicit HankakuKanaFilter(QLineEdit *field) : QObject(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = static_cast<QLineEdit *>(watched);
        // The conversion happens before the field handles the event, so the field's own focus-out
        // and Enter handling see the converted text.
        if (event->type() == QEvent::FocusOut) {
            ApplyHankakuKana(field);
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter)
                ApplyHankakuKana(field);
        }
        // Never swallows the event.
        return false;
    }
};

} // namespace

void InstallNumKeyFilter(QWidget *field, NumKeyMode mode)
{
    field->installEventFilter(new NumKeyFilter(field, mode));
}

void InstallHankakuKana(QLineEdit *field)
{
    field->installEventFilter(new HankakuKanaFilter(field));
}

void ApplyHankakuKana(QLineEdit *field)
{
    if (field->isReadOnly())
        return;
    const QString text = field->text();
    const QString converted = ToHankakuKana(text);
    // A conversion that would push the text past maxLength is dropped whole rather than cut, and
    // so is one that changes nothing.
    if (converted == text || converted.size() > field->maxLength())
        return;
    field->setText(converted);
}
