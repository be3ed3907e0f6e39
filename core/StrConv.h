#pragma once
#include <QString>

// Letter case, character width and kana kind conversion with the meaning
// of the Japanese Windows conversion that the forms and searches rely on.
// Flag bits may be combined:
enum StrConvFlag : int {
    scUpperCase = 1,
    scLowerCase = 2,
    scWide = 4,      // full width (digits, letters, blank, half-width kana)
    scNarrow = 8,    // half width; full-width katakana to half-width kana
    scKatakana = 16, // hiragana to katakana
    scHiragana = 32, // katakana to hiragana
};

// Source converted by the flags. Empty for an empty source, for no flag
// and for the pairs that contradict each other (1+2, 4+8, 16+32).
// Half-width kana with a sound mark join into one full-width character
// (ｶﾞ to ガ) and split back (ガ to ｶﾞ); a lone sound mark becomes the
// spacing mark (ﾞ to ゛). Half-width kana turn into hiragana only with
// flag 4 as well. Any length.
QString StrConv(const QString &source, int flags);

// The text as a half-width katakana field holds it: hiragana and
// full-width katakana, letters, digits and blanks in half width (flags 8+16).
QString ToHankakuKana(const QString &text);

