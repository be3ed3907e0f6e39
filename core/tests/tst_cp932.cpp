/*
 * Checks the CP932 helpers of core/Cp932.h: byte length, lenient and strict encoding and decoding,
 * cutting to a byte budget, and padding to a byte width. Each private slot ending in _data fills a
 * QtTest table whose rows its partner slot fetches and checks. Encoding and decoding are checked
 * against each other: what the strict encoder writes must equal the lenient result and decode back
 * to the same text. The failure reports of the strict variants are checked separately: a UTF-16
 * position for text, a byte offset for bytes.
 */
#include "core/Cp932.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestCp932 : public QObject {
    Q_OBJECT
private slots:
    void length_data();
    void length();
    void encodeBytes_data();
    void encodeBytes();
    void duplicateCodesDecode();
    void roundTrip_data();
    void roundTrip();
    void unencodable_data();
    void unencodable();
    void invalidBytes_data();
    void invalidBytes();
    void cut_data();
    void cut();
    void pad_data();
    void pad();
};

// The count of each kind of character, and the bytes the lenient encoding
// writes for the same text: a measured field must encode to its measure.
void TestCp932::length_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    // Three half-width kana at one byte each, three ASCII letters at one byte, and two kanji at
    // two bytes each: 3 + 3 + 4 = 10.
    QTest::newRow("mixed") << u"ｱｲｳabc漢字"_s << 10;
    QTest::newRow("ASCII with controls") << u"\t a~\\\x7f"_s << 6;
    QTest::newRow("half-width kana range") << u"\uff61\uff9f"_s << 2;
    QTest::newRow("voiced half-width kana") << u"ｶﾞﾊﾟ"_s << 4;
    QTest::newRow("next to the kana range") << u"\uff60\uffa0"_s << 4;
    QTest::newRow("full-width") << u"ＡＢ１あア"_s << 10;
    QTest::newRow("NEC and IBM extensions") << u"①Ⅰ㈱髙～"_s << 10;
    // A surrogate pair has no code, so it counts as the two-byte replacement the lenient encoder
    // writes: 2 + 1 + 2 = 5.
    QTest::newRow("surrogate pairs") << u"𠮷a😀"_s << 5;
    // Each lone surrogate is counted like any character without a code, two bytes, so 1 + 2 + 1 +
    // 2 = 6.
    QTest::newRow("lone surrogates") << u"a"_s + QChar(0xD800) + u'b' + QChar(0xDC00) << 6;
    QTest::newRow("C1 control") << u"\x80"_s << 2;
    // All five characters count two bytes: U+200B, U+FEFF and U+FFA0 have no code, 辻 is a two-byte
    // kanji, and U+E0100 is a surrogate pair with no code.
    QTest::newRow("zero-width and selectors") << u"\u200b\ufeff\uffa0辻\U000E0100"_s << 10;
}

void TestCp932::length()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(Cp932Length(text), bytes);
    QCOMPARE(Cp932Encode(text).size(), bytes);
}

// CP932 codes of the characters where Windows' table differs from plain
// Shift-JIS or where a character has two codes (the code written is the
// one Windows writes).
void TestCp932::encodeBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("full-width tilde") << u"～"_s << "\x81\x60"_ba;
    QTest::newRow("full-width backslash") << u"＼"_s << "\x81\x5f"_ba;
    QTest::newRow("full-width minus") << u"－"_s << "\x81\x7c"_ba;
    QTest::newRow("full-width not sign") << u"￢"_s << "\x81\xca"_ba;
    QTest::newRow("circled one") << u"①"_s << "\x87\x40"_ba;
    QTest::newRow("roman one") << u"Ⅰ"_s << "\x87\x54"_ba;
    QTest::newRow("kabushiki") << u"㈱"_s << "\x87\x8a"_ba;
    QTest::newRow("contour integral, row 13 only") << u"∮"_s << "\x87\x93"_ba;
    QTest::newRow("nearly equal, row 2 not row 13") << u"≒"_s << "\x81\xe0"_ba;
    QTest::newRow("taka, IBM") << u"髙"_s << "\xfb\xfc"_ba;
    QTest::newRow("small roman one, IBM not NEC-selected") << u"ⅰ"_s << "\xfa\x40"_ba;
    QTest::newRow("ASCII backslash and tilde") << u"\\~"_s << "\x5c\x7e"_ba;
    QTest::newRow("half-width kana") << u"ｱﾞ｡"_s << "\xb1\xde\xa1"_ba;
    QTest::newRow("kanji") << u"漢字"_s << "\x8a\xbf\x8e\x9a"_ba;
}

void TestCp932::encodeBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Cp932Encode(text), bytes);
    // The strict encoder must succeed on each of these rows and agree byte for byte with the
    // lenient one.
    QCOMPARE(Cp932EncodeStrict(text), std::optional<QByteArray>(bytes));
    // Encoding and decoding must pick the same code here, so the code written is also the one read
    // first.
    QCOMPARE(Cp932Decode(bytes), text);
}

// The second codes of a character (NEC-selected IBM rows, NEC row 13
// duplicates of row 2) read as the character.
void TestCp932::duplicateCodesDecode()
{
    // ≒ and ⅰ decode from 87 90 and EE EF here, although encodeBytes expects them to encode as 81
    // E0 and FA 40: decoding is many-to-one and encoding picks one code.
    QCOMPARE(Cp932DecodeStrict("\xed\x40\x87\x90\xee\xef"_ba), std::optional<QString>(u"纊≒ⅰ"_s));
}

void TestCp932::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII") << u" !\"#$%&'()*+,-./0123456789:;<=>?@AZ[\\]^_`az{|}~\t\r\n"_s;
    QTest::newRow("half-width kana") << u"｡｢｣､･ｦｧｱｲｳｶﾞﾊﾟﾝﾞﾟ"_s;
    QTest::newRow("full-width") << u"　ＡＢＣ１２３あいうアイウヴ漢字、。「」"_s;
    QTest::newRow("NEC row 13") << u"①⑳ⅠⅩ㍉㌔㈱㈲№℡∮∑"_s;
    QTest::newRow("IBM extensions") << u"髙﨑纊ⅰ￤＇＂"_s;
    QTest::newRow("all kinds") << u"ｻﾄｳ 佐藤 髙橋①～"_s;
}

void TestCp932::roundTrip()
{
    QFETCH(QString, text);
    const std::optional<QByteArray> strict = Cp932EncodeStrict(text);
    QVERIFY(strict);
    // When every character has a code, the lenient encoder has nothing to replace and must give
    // the strict bytes.
    QCOMPARE(Cp932Encode(text), *strict);
    QCOMPARE(Cp932DecodeStrict(*strict), std::optional<QString>(text));
    QCOMPARE(Cp932Decode(*strict), text);
}

// The strict encoding names the first character without a code; the
// lenient one writes ？ for each and goes on.
void TestCp932::unencodable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("lenient");
    QTest::newRow("surrogate pair") << u"𠮷"_s << qsizetype(0) << u"𠮷"_s << "\x81\x48"_ba;
    // Position counts UTF-16 units, not characters: a, b, then the emoji at index 2. The later 𠮷
    // is not reported, but it is still replaced in the lenient output.
    QTest::newRow("two, first reported") << u"ab😀c𠮷"_s << qsizetype(2) << u"😀"_s << "ab\x81\x48" "c\x81\x48"_ba;
    QTest::newRow("wave dash, a fallback only") << u"山〜"_s << qsizetype(1) << u"〜"_s << "\x8e\x52\x81\x48"_ba;
    QTest::newRow("yen sign") << u"1¥"_s << qsizetype(1) << u"¥"_s << "1\x81\x48"_ba;
    QTest::newRow("variation selector") << u"辻\U000E0100"_s << qsizetype(1) << u"\U000E0100"_s
                                        << "\x92\xd2\x81\x48"_ba;
    QTest::newRow("zero-width space") << u"a\u200b"_s << qsizetype(1) << u"\u200b"_s << "a\x81\x48"_ba;
    // Only the unpaired surrogate is replaced; the b after it is kept, so the lone lead does not
    // swallow the next unit.
    QTest::newRow("lone lead surrogate") << u"a"_s + QChar(0xD800) + u'b' << qsizetype(1) << QString(QChar(0xD800))
                                         << "a\x81\x48"
                                            "b"_ba;
    QTest::newRow("lone trail surrogate") << QChar(0xDC00) + u"ｱ"_s << qsizetype(0) << QString(QChar(0xDC00))
                                          << "\x81\x48\xb1"_ba;
    QTest::newRow("lead surrogate at the end") << u"漢"_s + QChar(0xD800) << qsizetype(1) << QString(QChar(0xD800))
                                               << "\x8a\xbf\x81\x48"_ba;
}

void TestCp932::unencodable()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(QString, character);
    QFETCH(QByteArray, lenient);
    // The strict encoder fills bad before returning nullopt; Character holds both units of a pair,
    // but one unit for a lone surrogate.
    TCp932Unencodable bad;
    QCOMPARE(Cp932EncodeStrict(text, &bad), std::nullopt);
    QCOMPARE(bad.Position, position);
    QCOMPARE(bad.Character, character);
    QCOMPARE(Cp932Encode(text), lenient);
}

// Invalid and unassigned byte sequences: the strict decoding gives the
// offset of the first, the lenient one reads each as U+FFFD and goes on.
void TestCp932::invalidBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<QString>("lenient");
    QTest::newRow("lead byte at the end") << "ab\x81"_ba << qsizetype(2) << u"ab\ufffd"_s;
    QTest::newRow("lead byte before a blank") << "a\x81 b"_ba << qsizetype(1) << u"a\ufffd b"_s;
    // The first two bytes form one pair, ＝, so the third is a lead byte with nothing after it, at
    // offset 2.
    QTest::newRow("lead byte at the end after a pair") << "\x81\x81\x81"_ba << qsizetype(2) << u"＝\ufffd"_s;
    // 0xFD cannot follow the lead, so the lead alone is invalid at offset 0. The FD byte is then
    // read again on its own and gives a second U+FFFD.
    QTest::newRow("lead byte before no second byte") << "\x81\xfd"_ba << qsizetype(0) << u"\ufffd\ufffd"_s;
    QTest::newRow("unassigned pair") << "\x85\x40z"_ba << qsizetype(0) << u"\ufffdz"_s;
    QTest::newRow("unassigned single byte") << "x\xa0y"_ba << qsizetype(1) << u"x\ufffdy"_s;
    QTest::newRow("0x80") << "\x80"_ba << qsizetype(0) << u"\ufffd"_s;
    QTest::newRow("0xFD") << "\x82\xa0\xfd"_ba << qsizetype(2) << u"あ\ufffd"_s;
    QTest::newRow("two, first reported") << "\xa0\x81\x60\xa0"_ba << qsizetype(0) << u"\ufffd～\ufffd"_s;
}

void TestCp932::invalidBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);
    QFETCH(QString, lenient);
    // The -1 start shows whether the strict decoder wrote an offset at all.
    qsizetype bad = -1;
    QCOMPARE(Cp932DecodeStrict(bytes, &bad), std::nullopt);
    QCOMPARE(bad, offset);
    QCOMPARE(Cp932Decode(bytes), lenient);
}

void TestCp932::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << u"ｱｲｳabc漢字"_s << 10 << u"ｱｲｳabc漢字"_s;
    QTest::newRow("more room") << u"ｱｲｳabc漢字"_s << 40 << u"ｱｲｳabc漢字"_s;
    // With 9 bytes, 字 would need bytes 9 and 10, so it is dropped whole rather than half written.
    QTest::newRow("half a kanji left out") << u"ｱｲｳabc漢字"_s << 9 << u"ｱｲｳabc漢"_s;
    QTest::newRow("whole kanji") << u"ｱｲｳabc漢字"_s << 8 << u"ｱｲｳabc漢"_s;
    QTest::newRow("half-width cut anywhere") << u"ｱｲｳabc漢字"_s << 2 << u"ｱｲ"_s;
    // The pair counts two bytes and does not fit in one, and the cut stops there instead of
    // skipping ahead to the a that would fit.
    QTest::newRow("pair not split") << u"𠮷a"_s << 1 << QString();
    QTest::newRow("pair whole") << u"𠮷a"_s << 2 << u"𠮷"_s;
    // a takes 1 byte, and adding the pair would make 3, over the budget of 2, so only a remains.
    QTest::newRow("after a pair") << u"a𠮷b"_s << 2 << u"a"_s;
    QTest::newRow("zero") << u"abc"_s << 0 << QString();
    // A negative budget behaves like zero and gives empty text.
    QTest::newRow("negative") << u"abc"_s << -3 << QString();
    QTest::newRow("empty") << QString() << 5 << QString();
}

void TestCp932::cut()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Cp932Cut(text, bytes), expected);
}

void TestCp932::pad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::newRow("ASCII") << u"ab"_s << 5 << u"ab   "_s << u"   ab"_s;
    // 漢ｱ measures 3 bytes, so three spaces reach width 6, after the text for PadRight and before
    // it for PadLeft.
    QTest::newRow("kanji, odd width") << u"漢ｱ"_s << 6 << u"漢ｱ   "_s << u"   漢ｱ"_s;
    QTest::newRow("pair counts 2") << u"𠮷"_s << 3 << u"𠮷 "_s << u" 𠮷"_s;
    QTest::newRow("exact") << u"漢字"_s << 4 << u"漢字"_s << u"漢字"_s;
    // Text already wider than the width comes back unchanged by both paddings; it is never cut.
    QTest::newRow("longer, not cut") << u"漢字"_s << 3 << u"漢字"_s << u"漢字"_s;
    QTest::newRow("empty") << QString() << 2 << u"  "_s << u"  "_s;
    // A zero width leaves any text as it is.
    QTest::newRow("zero width") << u"a"_s << 0 << u"a"_s << u"a"_s;
}

void TestCp932::pad()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QCOMPARE(Cp932PadRight(text, width), right);
    QCOMPARE(Cp932PadLeft(text, width), left);
}

QTEST_GUILESS_MAIN(TestCp932)
#include "tst_cp932.moc"
