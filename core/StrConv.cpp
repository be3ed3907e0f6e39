#include "core/StrConv.h"

namespace {

// Full-width forms of U+FF61 .. U+FF9F (half-width punctuation and kana).
constexpr char16_t kHalfKanaToFull[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,         // ﾙﾚﾛﾜﾝﾞﾟ
};
constexpr char16_t kHalfKanaFirst = 0xFF61;
constexpr char16_t kHalfKanaLast = 0xFF9F;
constexpr char16_t kHalfDakuten = 0xFF9E;
constexpr char16_t kHalfHandakuten = 0xFF9F;

bool isHalfKana(char16_t c) { return c >= kHalfKanaFirst && c <= kHalfKanaLast; }

// A full-width katakana that takes the voiced mark: カ..ト (except the small
// ッ) and ハ..ホ; ウ becomes ヴ.
char16_t voiced(char16_t full)
{
    if (full == 0x30A6)
        return 0x30F4;
    if (full >= 0x30AB && full <= 0x30C1 && (full - 0x30AB) % 2 == 0) // カ .. チ
        return char16_t(full + 1);
    if (full >= 0x30C4 && full <= 0x30C8 && (full - 0x30C4) % 2 == 0) // ツ テ ト
        return char16_t(full + 1);
    if (full >= 0x30CF && full <= 0x30DB && (full - 0x30CF) % 3 == 0) // ハ .. ホ
        return char16_t(full + 1);
    return 0;
}

char16_t semiVoiced(char16_t full)
{
    if (full >= 0x30CF && full <= 0x30DB && (full - 0x30CF) % 3 == 0)
        return char16_t(full + 2);
    return 0;
}

char16_t asciiToFull(char16_t c)
{
    switch (c) {
    case u' ': return 0x3000;
    case u'\'': return 0x2019; // the Japanese character sets have no full-width
    case u'"': return 0x201D;  // apostrophe or quotation mark
    default: return char16_t(c - 0x21 + 0xFF01);
    }
}

QString toFull(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= 0x20 && c <= 0x7E) {
            out.append(QChar(asciiToFull(c)));
        } else if (isHalfKana(c)) {
            const char16_t full = kHalfKanaToFull[c - kHalfKanaFirst];
            const char16_t next = i + 1 < s.size() ? s.at(i + 1).unicode() : 0;
            char16_t joined = 0;
            if (next == kHalfDakuten)
                joined = voiced(full);
            else if (next == kHalfHandakuten)
                joined = semiVoiced(full);
            if (joined) {
                out.append(QChar(joined));
                ++i;
            } else {
                out.append(QChar(full));
            }
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

// The half-width form of a full-width character: one or two characters
// (a kana with its sound mark), or 0 when it has none.
struct Half {
    char16_t base = 0;
    char16_t mark = 0;
};

Half halfOf(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return {char16_t(c - 0xFF01 + 0x21), 0};
    switch (c) {
    case 0x3000: return {u' ', 0};
    case 0x2019: return {u'\'', 0};
    case 0x201D: return {u'"', 0};
    case 0x30F4: return {0xFF73, kHalfDakuten}; // ヴ
    case 0x30F7: return {0xFF9C, kHalfDakuten}; // ヷ
    case 0x30FA: return {0xFF66, kHalfDakuten}; // ヺ
    default: break;
    }
    for (char16_t h = kHalfKanaFirst; h <= kHalfKanaLast; ++h) {
        const char16_t full = kHalfKanaToFull[h - kHalfKanaFirst];
        if (full == c)
            return {h, 0};
        if (h != kHalfDakuten && h != kHalfHandakuten) {
            if (voiced(full) == c)
                return {h, kHalfDakuten};
            if (semiVoiced(full) == c)
                return {h, kHalfHandakuten};
        }
    }
    return {};
}

QString toHalf(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const Half h = halfOf(ch.unicode());
        if (!h.base) {
            out.append(ch);
            continue;
        }
        out.append(QChar(h.base));
        if (h.mark)
            out.append(QChar(h.mark));
    }
    return out;
}

QString toKatakana(QString s)
{
    for (QChar &ch : s) {
        const char16_t c = ch.unicode();
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)
            ch = QChar(char16_t(c + 0x60));
    }
    return s;
}

QString toHiragana(QString s)
{
    for (QChar &ch : s) {
        const char16_t c = ch.unicode();
        if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE)
            ch = QChar(char16_t(c - 0x60));
    }
    return s;
}

// One character to one character, as the Windows conversion does (no ß to SS).
QString mapCase(QString s, bool upper)
{
    for (QChar &ch : s)
        if (!ch.isSurrogate())
            ch = upper ? ch.toUpper() : ch.toLower();
    return s;
}

} // namespace

QString StrConv(const QString &source, int flags)
{
    flags &= scUpperCase | scLowerCase | scWide | scNarrow | scKatakana | scHiragana;
    if (source.isEmpty() || flags == 0)
        return QString();
    const auto both = [flags](int a, int b) { return (flags & a) && (flags & b); };
    if (both(scUpperCase, scLowerCase) || both(scWide, scNarrow) || both(scKatakana, scHiragana))
        return QString();

    QString s = source;
    // Widening first, so that half-width kana can become hiragana; narrowing
    // last, so that hiragana made katakana can become half-width.
    if (flags & scWide)
        s = toFull(s);
    if (flags & scKatakana)
        s = toKatakana(s);
    if (flags & scHiragana)
        s = toHiragana(s);
    if (flags & scNarrow)
        s = toHalf(s);
    if (flags & scUpperCase)
        s = mapCase(s, true);
    if (flags & scLowerCase)
        s = mapCase(s, false);
    return s;
}

QString ToHankakuKana(const QString &text)
{
    return StrConv(text, scNarrow | scKatakana);
}
