#pragma once
#include <QString>

// Checks of texts that users type, paste or import.

// The position of the first control character (C0, DEL, C1: tabs, line
// breaks and NUL among them) in text; -1 when it holds none. Names, units
// and other one-line texts are refused with such a character inside (a
// form prints such a field cut or split). lineBreaks lets line breaks pass
// (a memo).
qsizetype ControlCharacterAt(const QString &text, bool lineBreaks = false);
inline bool HasControlCharacters(const QString &text, bool lineBreaks = false)
{
    return ControlCharacterAt(text, lineBreaks) >= 0;
}
// The text without them (what is pasted into a field of one line).
QString WithoutControlCharacters(const QString &text);
// The text as a cell of one line takes it: a tab or a line feed (what
// separates the cells and lines of a pasted table) becomes a blank, any
// other control character is dropped.
QString OneLineText(const QString &text);

// How a control character is named in a refusal: "U+0000".
QString ControlCharacterName(QChar c);
