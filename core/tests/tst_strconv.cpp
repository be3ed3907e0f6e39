/*
 * Checks StrConv, which rewrites text by a set of bit flags for letter case, character width and
 * kana kind, and ToHankakuKana, which turns typed names into their stored half-width form.
 * convert_data pairs a source and flags with the expected text. halfKanaRoundTrip checks that
 * width conversion can be undone for every half-width kana. longTextIsConverted checks conversion
 * on long input. hankakuKana checks typed names against stored ones.
 */
#include "core/StrConv.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestStrConv : public QObject {
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void halfKanaRoundTrip();
    void longTextIsConverted();
    void hankakuKana_data();
    void hankakuKana();
};

void TestStrConv::convert_data()
{
    QTest::addColumn<QString>("source");
    // Flags combine by bitwise OR. For example, 9 is 8 plus 1 (half width, upper case) and 37 is
    // 32 plus 4 plus 1.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    // 4: full width, used on numbers for forms and panels.
    QTest::newRow("4 digits") << u"07"_s << 4 << u"０７"_s;
    QTest::newRow("4 era panel") << u"平成13年01月"_s << 4 << u"平成１３年０１月"_s;
    QTest::newRow("4 letters blank") << u"ab Z"_s << 4 << u"ａｂ　Ｚ"_s;
    QTest::newRow("4 quotes") << u"'\""_s << 4 << u"’”"_s;
    QTest::newRow("4 half kana") << u"ｶﾅ"_s << 4 << u"カナ"_s;
    // A half-width kana followed by its sound mark joins into one full-width character, so two
    // characters in give one out.
    QTest::newRow("4 voiced joins") << u"ｶﾞｷﾞﾂﾞﾄﾞ"_s << 4 << u"ガギヅド"_s;
    QTest::newRow("4 semi-voiced joins") << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_s << 4 << u"パピプペポ"_s;
    QTest::newRow("4 vu") << u"ｳﾞ"_s << 4 << u"ヴ"_s;
    QTest::newRow("4 lone mark is spacing") << u"ﾞﾟ"_s << 4 << u"゛゜"_s;
    // A kana with no voiced or semi-voiced form cannot absorb the mark, so the mark stays a
    // separate spacing character.
    QTest::newRow("4 mark that cannot join") << u"ｱﾞｶﾟ"_s << 4 << u"ア゛カ゜"_s;
    QTest::newRow("4 punctuation") << u"｢ﾍﾟｰｼﾞ｣､｡･"_s << 4 << u"「ページ」、。・"_s;
    QTest::newRow("4 already full") << u"０７カナ"_s << 4 << u"０７カナ"_s;

    // 1 and 2: letter case, one character for one.
    QTest::newRow("1 h") << u"h"_s << 1 << u"H"_s;
    QTest::newRow("1 mixed") << u"abc12ｈ"_s << 1 << u"ABC12Ｈ"_s;
    // Upper-casing ß would need two characters, and the conversion maps only one character to one,
    // so ß is kept.
    QTest::newRow("1 sharp s stays") << u"ß"_s << 1 << u"ß"_s;
    QTest::newRow("2 lower") << u"ABCＺ"_s << 2 << u"abcｚ"_s;

    // 8: half width; kana with a sound mark split in two.
    QTest::newRow("8 voiced splits") << u"ガギヅド"_s << 8 << u"ｶﾞｷﾞﾂﾞﾄﾞ"_s;
    QTest::newRow("8 semi-voiced splits") << u"パピプペポ"_s << 8 << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_s;
    QTest::newRow("8 vu") << u"ヴ"_s << 8 << u"ｳﾞ"_s;
    QTest::newRow("8 spacing marks") << u"゛゜"_s << 8 << u"ﾞﾟ"_s;
    QTest::newRow("8 small kana and bar") << u"ァッャー"_s << 8 << u"ｧｯｬｰ"_s;
    QTest::newRow("8 letters digits blank") << u"ＡＢ　１２"_s << 8 << u"AB 12"_s;
    // Hiragana and kanji have no half-width form and pass through unchanged.
    QTest::newRow("8 hiragana stays") << u"がっこう"_s << 8 << u"がっこう"_s;
    QTest::newRow("8 kanji stays") << u"平成"_s << 8 << u"平成"_s;

    // 9 and 10: the search forms of a name (half width, one letter case).
    QTest::newRow("9") << u"ａｓｐ Ａｂ"_s << 9 << u"ASP AB"_s;
    QTest::newRow("10") << u"ＡＳＰ ａＢ"_s << 10 << u"asp ab"_s;
    QTest::newRow("9 kana") << u"アスピリン"_s << 9 << u"ｱｽﾋﾟﾘﾝ"_s;

    // 37: upper case, full width, hiragana (the receipt code on category lists).
    QTest::newRow("37 code") << u"1110"_s << 37 << u"１１１０"_s;
    QTest::newRow("37 letters") << u"ab"_s << 37 << u"ＡＢ"_s;
    // The half-width kana first joins to full width (ｶﾞ to ガ), then becomes hiragana (が).
    QTest::newRow("37 half kana") << u"ｶﾞｯｺｳ"_s << 37 << u"がっこう"_s;

    // Kana kind.
    QTest::newRow("16") << u"ひらがなゝ"_s << 16 << u"ヒラガナヽ"_s;
    QTest::newRow("32") << u"カタカナヴ"_s << 32 << u"かたかなゔ"_s;
    // The katakana-to-hiragana flag alone does not touch half-width kana. Width must be widened
    // first, as in the 37 rows.
    QTest::newRow("32 leaves half kana") << u"ｶﾀｶﾅ"_s << 32 << u"ｶﾀｶﾅ"_s;
    // 24 is 16 plus 8: hiragana becomes katakana, then half width, where the voiced が splits into
    // ｶﾞ.
    QTest::newRow("24") << u"がっこう"_s << 24 << u"ｶﾞｯｺｳ"_s;

    // Contradicting pairs, no flag and an empty source give nothing.
    QTest::newRow("1+2") << u"abc"_s << 3 << QString();
    QTest::newRow("4+8") << u"abc"_s << 12 << QString();
    QTest::newRow("16+32") << u"abc"_s << 48 << QString();
    QTest::newRow("1+4+8") << u"abc"_s << 13 << QString();
    QTest::newRow("no flag") << u"abc"_s << 0 << QString();
    QTest::newRow("empty 4") << QString() << 4 << QString();
    QTest::newRow("empty 1") << u""_s << 1 << QString();
}

void TestStrConv::convert()
{
    QFETCH(QString, source);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    QCOMPARE(StrConv(source, flags), expected);
}

// Every half-width kana, alone and with each sound mark, survives a trip
// to full width and back.
void TestStrConv::halfKanaRoundTrip()
{
    // The range runs from U+FF61 up to U+FF9D. It stops before U+FF9E and U+FF9F, the half-width
    // sound marks, which are appended to each character below.
    for (char16_t c = 0xFF61; c <= 0xFF9D; ++c) {
        for (const QString &mark : {QString(), u"ﾞ"_s, u"ﾟ"_s}) {
            const QString half = QString(QChar(c)) + mark;
            const QString full = StrConv(half, scWide);
            // Widening may join a mark into its kana but never adds characters.
            QVERIFY2(full.size() <= half.size(), qPrintable(half));
            // Narrowing must give back the exact input. Joined ガ splits into ｶﾞ again, and
            // unjoined ア゛ goes back to ｱﾞ.
            QCOMPARE(StrConv(full, scNarrow), half);
        }
    }
}

void TestStrConv::longTextIsConverted()
{
    // Far beyond the 1024 bytes of the old conversion buffer.
    const QString source = QString(2000, QChar(u'あ')) + u"12"_s;
    const QString expected = QString(2000, QChar(u'ア')) + u"12"_s;
    QCOMPARE(StrConv(source, scKatakana), expected);
    // All 3000 digits must come back widened, none cut off.
    QCOMPARE(StrConv(QString(3000, QChar(u'7')), scWide), QString(3000, QChar(u'７')));
}

void TestStrConv::hankakuKana_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Hiragana becomes half-width katakana with split sound marks, and the full-width blank
    // becomes a half-width one.
    QTest::newRow("hiragana") << u"やまだ　たろう"_s << u"ﾔﾏﾀﾞ ﾀﾛｳ"_s;
    QTest::newRow("katakana") << u"パブロン"_s << u"ﾊﾟﾌﾞﾛﾝ"_s;
    // Full-width letters and digits narrow, while the kanji stays as it is.
    QTest::newRow("letters digits") << u"ＰＬ顆粒１ｇ"_s << u"PL顆粒1g"_s;
    QTest::newRow("already half") << u"ｱｽﾋﾟﾘﾝ"_s << u"ｱｽﾋﾟﾘﾝ"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestStrConv::hankakuKana()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(ToHankakuKana(typed), stored);
}

QTEST_GUILESS_MAIN(TestStrConv)
#include "tst_strconv.moc"
