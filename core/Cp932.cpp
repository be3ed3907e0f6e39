#include "core/Cp932.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <iterator>
#include <memory>
#include <utility>

namespace {

// ICU's windows-31j is its ibm-943_P15A-2003 table: CP932 with NEC row 13,
// the NEC-selected IBM extensions and the IBM extensions (～ is 0x8160).
constexpr const char *kConverterName = "windows-31j";

// ？ for a character CP932 has no code for (two bytes, as Cp932Length counts it).
constexpr char kSubstitute[] = "\x81\x48";

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Leaves the error set, so that the conversion stops at the character.
// ICU's own stop callback lets default-ignorable characters (U+200B, U+FEFF,
// variation selectors) vanish, which would leave a field shorter than
// Cp932Length measured it and a strict text not the one written.
void stopAtEveryCharacter(const void *, UConverterFromUnicodeArgs *, const UChar *, int32_t, UChar32,
                          UConverterCallbackReason, UErrorCode *)
{
}

// A converter that stops at every character or byte sequence it cannot
// convert, so that the callers decide what stands in its place. Round-trip
// codes only: a fallback such as 〜 (U+301C) to 0x8160 would read back as
// another character than was written.
Converter openConverter()
{
    UErrorCode err = U_ZERO_ERROR;
    Converter conv(ucnv_open(kConverterName, &err));
    if (U_FAILURE(err) || !conv)
        qFatal("ICU has no %s converter: %s", kConverterName, u_errorName(err));
    ucnv_setFallback(conv.get(), false);
    ucnv_setFromUCallBack(conv.get(), stopAtEveryCharacter, nullptr, nullptr, nullptr, &err);
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err))
        qFatal("ICU %s converter: %s", kConverterName, u_errorName(err));
    return conv;
}

bool isLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 units of the character at i: 2 for a surrogate pair, else 1.
qsizetype charSize(const QString &text, qsizetype i)
{
    return isLeadSurrogate(text.at(i).unicode()) && i + 1 < text.size()
                   && isTrailSurrogate(text.at(i + 1).unicode())
               ? 2
               : 1;
}

int charBytes(char16_t first)
{
    return first < 0x80 || (first >= 0xFF61 && first <= 0xFF9F) ? 1 : 2;
}

// Bytes of the text; at the first character without a code, stops and
// returns its position and length when strict, else writes kSubstitute.
struct EncodeResult {
    QByteArray Bytes;
    qsizetype BadPosition = -1;
    qsizetype BadLength = 0;
};

EncodeResult encode(const QString &text, bool strict)
{
    EncodeResult r;
    // A UTF-16 unit never takes more than two bytes, the substitute included.
    r.Bytes.resize(text.size() * 2);
    if (text.isEmpty())
        return r;
    const Converter conv = openConverter();
    const UChar *const start = reinterpret_cast<const UChar *>(text.constData());
    const UChar *const end = start + text.size();
    const UChar *source = start;
    char *const out = r.Bytes.data();
    char *target = out;
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(conv.get(), &target, out + r.Bytes.size(), &source, end, nullptr, true, &err);
        if (U_SUCCESS(err))
            break;
        if (err != U_INVALID_CHAR_FOUND && err != U_ILLEGAL_CHAR_FOUND && err != U_TRUNCATED_CHAR_FOUND)
            qFatal("ICU %s conversion: %s", kConverterName, u_errorName(err));
        UChar bad[8];
        int8_t badLength = int8_t(std::size(bad));
        UErrorCode e = U_ZERO_ERROR;
        ucnv_getInvalidUChars(conv.get(), bad, &badLength, &e);
        if (strict) {
            r.BadLength = badLength;
            r.BadPosition = (source - start) - badLength;
            r.Bytes.clear();
            return r;
        }
        *target++ = kSubstitute[0];
        *target++ = kSubstitute[1];
    }
    r.Bytes.resize(target - out);
    return r;
}

// Text of the bytes; at the first invalid sequence, stops and returns its
// offset when strict, else writes U+FFFD.
struct DecodeResult {
    QString Text;
    qsizetype BadOffset = -1;
};

DecodeResult decode(const QByteArray &bytes, bool strict)
{
    DecodeResult r;
    if (bytes.isEmpty())
        return r;
    // Every CP932 character is in the BMP: at most one UTF-16 unit a byte.
    r.Text.resize(bytes.size());
    const Converter conv = openConverter();
    const char *const start = bytes.constData();
    const char *const end = start + bytes.size();
    const char *source = start;
    UChar *const out = reinterpret_cast<UChar *>(r.Text.data());
    UChar *target = out;
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(conv.get(), &target, out + r.Text.size(), &source, end, nullptr, true, &err);
        if (U_SUCCESS(err))
            break;
        if (err != U_INVALID_CHAR_FOUND && err != U_ILLEGAL_CHAR_FOUND && err != U_TRUNCATED_CHAR_FOUND)
            qFatal("ICU %s conversion: %s", kConverterName, u_errorName(err));
        char bad[8];
        int8_t badLength = int8_t(std::size(bad));
        UErrorCode e = U_ZERO_ERROR;
        ucnv_getInvalidChars(conv.get(), bad, &badLength, &e);
        if (strict) {
            r.BadOffset = (source - start) - badLength;
            r.Text.clear();
            return r;
        }
        *target++ = 0xFFFD;
    }
    r.Text.resize(target - out);
    return r;
}

QString pad(const QString &text, int width, bool after)
{
    const int missing = width - Cp932Length(text);
    if (missing <= 0)
        return text;
    const QString blanks(missing, u' ');
    return after ? text + blanks : blanks + text;
}

} // namespace

int Cp932Length(const QString &text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); i += charSize(text, i))
        bytes += charBytes(text.at(i).unicode());
    return bytes;
}

QString Cp932Cut(const QString &text, int bytes)
{
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        used += charBytes(text.at(i).unicode());
        if (used > bytes)
            break;
        i += charSize(text, i);
    }
    return text.left(i);
}

QString Cp932PadRight(const QString &text, int width)
{
    return pad(text, width, true);
}

QString Cp932PadLeft(const QString &text, int width)
{
    return pad(text, width, false);
}

QByteArray Cp932Encode(const QString &text)
{
    return encode(text, false).Bytes;
}

std::optional<QByteArray> Cp932EncodeStrict(const QString &text, TCp932Unencodable *unencodable)
{
    EncodeResult r = encode(text, true);
    if (r.BadPosition >= 0) {
        if (unencodable)
            *unencodable = {r.BadPosition, text.mid(r.BadPosition, r.BadLength)};
        return std::nullopt;
    }
    if (unencodable)
        *unencodable = {};
    return std::move(r.Bytes);
}

QString Cp932Decode(const QByteArray &bytes)
{
    return decode(bytes, false).Text;
}

std::optional<QString> Cp932DecodeStrict(const QByteArray &bytes, qsizetype *badOffset)
{
    DecodeResult r = decode(bytes, true);
    if (badOffset)
        *badOffset = r.BadOffset;
    if (r.BadOffset >= 0)
        return std::nullopt;
    return std::move(r.Text);
}
