#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// Texts in CP932 (Shift-JIS with the NEC and IBM extensions, as Windows has
// it). The printed forms and the exchanged files measure their fixed-width
// fields in CP932 bytes.

// Bytes of the text in CP932: 1 for ASCII and half-width katakana
// (U+FF61..U+FF9F), 2 for any other character; a surrogate pair is one
// character. A character CP932 has no code for counts 2 as well, which is
// what Cp932Encode writes for it.
int Cp932Length(const QString &text);

// The longest beginning of the text that fits in bytes CP932 bytes; a
// two-byte character (or a surrogate pair) that would not fit whole is left
// out. Empty for bytes of 0 or less.
QString Cp932Cut(const QString &text, int bytes);

// The text with half-width blanks after it (PadRight) or before it
// (PadLeft) up to width CP932 bytes; a longer text is returned as it is
// (Cp932Cut first for a field that must not overflow).
QString Cp932PadRight(const QString &text, int width);
QString Cp932PadLeft(const QString &text, int width);

// The text in CP932. Each character without a CP932 code (𠮷, emoji, a lone
// surrogate) becomes a full-width question mark ？ (0x81 0x48), two bytes as
// Cp932Length counts it, so that a measured field keeps its width.
QByteArray Cp932Encode(const QString &text);

// The first character of a text that CP932 cannot hold: its index in the
// text (QString positions) and the character (both halves of a pair).
struct TCp932Unencodable {
    qsizetype Position = -1;
    QString Character;
};

// The text in CP932, or nothing when a character has no CP932 code; then
// *unencodable (when given) tells the first such character.
std::optional<QByteArray> Cp932EncodeStrict(const QString &text, TCp932Unencodable *unencodable = nullptr);

// CP932 bytes as text. An invalid or unassigned byte sequence becomes
// U+FFFD; a lead byte with no valid second byte after it stands alone, and
// the byte after it is read again.
QString Cp932Decode(const QByteArray &bytes);

// CP932 bytes as text, or nothing when they hold an invalid or unassigned
// sequence; then *badOffset (when given) is the offset of its first byte.
std::optional<QString> Cp932DecodeStrict(const QByteArray &bytes, qsizetype *badOffset = nullptr);
