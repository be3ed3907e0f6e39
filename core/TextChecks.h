#pragma once
#include <QString>

// Checks of texts that users type, paste or import.

// The position of the first control character (C0, DEL, C1: tabs, line
// breaks and NUL among them) in text; -1 when it holds none. Names, units
// and other one-line texts are refused with such a character inside.
qsizetype ControlCharacterAt(const QString &text);

// How a control character is named in a refusal: "U+0000".
QString ControlCharacterName(QChar c);
