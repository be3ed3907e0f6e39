#pragma once
#include <QChar>
#include <QObject>

#include <array>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Key filters of the numeric entry fields and the half-width katakana
// fields.

// The characters CheckNumKey lets through: BackSpace, Tab, ".", the digits
// and the blank.
inline constexpr std::array<char16_t, 14> NumKeyChars = {
    8, 9, u'.', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u' '};
// The key codes CheckNumKeyDown lets through: BackSpace, Delete and the
// digits of the main keyboard (not those of the numeric pad).
inline constexpr std::array<int, 12> NumKeyCodes = {8, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57};

// For typed characters: a character not in NumKeyChars becomes 0.
void CheckNumKey(QChar &key);
// For key codes (Windows virtual key codes, see VirtualKeyCode): a code not
// in NumKeyCodes becomes 0.
void CheckNumKeyDown(quint16 &key);
// True for BackSpace, Tab and the digits.
bool IsNumKey(QChar key);

// The Windows virtual key code of a key event: digits 48-57, numeric-pad
// digits 96-105, letters 65-90, arrows 37-40, Delete 46, F1.. 112.., and so
// on; 0 for a key without one.
int VirtualKeyCode(const QKeyEvent &event);

// Installs a filter on a field so that it takes only what CheckNumKey
// (NumKeyChars) or CheckNumKeyDown (NumKeyCodes) lets through; the input
// method is off for the field and text it commits anyway is filtered too.
// Tab, Enter, Esc and the function keys go on to the window, which acts on
// them; copying, cutting, undo and select-all work, pasting does not.
// The filter lives as long as the field.
enum class NumKeyMode { KeyPress, KeyDown };
void InstallNumKeyFilter(QWidget *field, NumKeyMode mode = NumKeyMode::KeyPress);

// A half-width katakana field: a Linux input method cannot be set to
// half-width katakana, so what is typed (hiragana, full-width katakana,
// full-width letters and digits) is converted when the field is left or
// Enter is pressed. When the converted text would not fit the field's
// maximum length the text stays as typed rather than being cut; a read-only
// field is left alone.
void InstallHankakuKana(QLineEdit *field);
// The same conversion, for a host that reads the field while it has the focus.
void ApplyHankakuKana(QLineEdit *field);
