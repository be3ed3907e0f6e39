/*
 * Checks that ControlCharacterAt gives the index of the first control character in a text, or -1
 * if there is none. It also checks that ControlCharacterName names that character as U+ followed
 * by four hex digits.
 */
#include "core/TextChecks.h"

#include <QtTest>

class TestTextChecks : public QObject {
    Q_OBJECT
private slots:
    void controlCharacters_data();
    void controlCharacters();
};

void TestTextChecks::controlCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("name");
    // Full-width, half-width kana, circled digits and a double quote are all printable, so none of
    // them is reported.
    QTest::newRow("plain") << QStringLiteral("ｶﾞｽﾀｰ錠 10mg　～①\"") << -1 << QString();
    QTest::newRow("empty") << QString() << -1 << QString();
    QTest::newRow("NUL") << QStringLiteral("a%1b").arg(QChar(0)) << 1 << QStringLiteral("U+0000");
    QTest::newRow("tab") << QStringLiteral("a\tb") << 1 << QStringLiteral("U+0009");
    // Only the first control character counts: the carriage return at index 2, not the line feed
    // after it.
    QTest::newRow("line break") << QStringLiteral("ab\r\n") << 2 << QStringLiteral("U+000D");
    QTest::newRow("DEL") << QStringLiteral("x%1").arg(QChar(0x7F)) << 1 << QStringLiteral("U+007F");
    // C1 codes (U+0080 to U+009F) count as well as the ASCII controls and DEL.
    QTest::newRow("C1") << QStringLiteral("%1").arg(QChar(0x85)) << 0 << QStringLiteral("U+0085");
}

void TestTextChecks::controlCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(QString, name);
    QCOMPARE(int(ControlCharacterAt(text)), at);
    // A name is checked only when a control character was found, since index -1 has no character.
    if (at >= 0)
        QCOMPARE(ControlCharacterName(text.at(at)), name);
}

QTEST_GUILESS_MAIN(TestTextChecks)
#include "tst_textchecks.moc"
