/*
 * Checks the SQL functions and the JAPANESE collation available on the opened databases by running
 * SQL through QtSql and comparing what comes back. One TestEnv is opened in initTestCase and
 * released in cleanupTestCase, so every slot shares the same connections. The slots that insert
 * into T_患者 delete its rows again, so each slot or data row starts on an empty table. The
 * expression table runs on both connections. The ordering slots hold JapaneseKey to the collation,
 * and the search slot joins EscapeLike and KanaFold into a LIKE prefix pattern.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/SqlFunctions.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

class TestSqlFunctions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void functions_data();
    void functions();
    void readingOrder();
    void sortKeyKeepsCollationOrder();
    void foldedSearch_data();
    void foldedSearch();

private:
    // Held from initTestCase to cleanupTestCase; the databases opened through it serve every slot.
    std::unique_ptr<TestEnv> m_env;
};

void TestSqlFunctions::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // In QtTest a failure in initTestCase skips every test function, so no slot runs without open
    // databases.
    QVERIFY(m_env->openDatabases());
}

void TestSqlFunctions::cleanupTestCase() { m_env.reset(); }

void TestSqlFunctions::functions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QVariant>("expected");
    // A default QVariant is null; rows expecting it only check that the SQL result is NULL.
    const QVariant null;
    // IsNumeric answers 0 for NULL rather than passing NULL through.
    QTest::newRow("IsNumeric null") << "IsNumeric(NULL)" << QVariant(0);
    QTest::newRow("IsNumeric int") << "IsNumeric(12)" << QVariant(1);
    QTest::newRow("IsNumeric real") << "IsNumeric(1.5)" << QVariant(1);
    // Blanks around digits are accepted, but empty or all-blank text is not numeric.
    QTest::newRow("IsNumeric text") << "IsNumeric(' 12 ')" << QVariant(1);
    QTest::newRow("IsNumeric negative") << "IsNumeric('-3.5')" << QVariant(1);
    QTest::newRow("IsNumeric word") << "IsNumeric('abc')" << QVariant(0);
    QTest::newRow("IsNumeric empty") << "IsNumeric('')" << QVariant(0);
    QTest::newRow("IsNumeric blanks") << "IsNumeric('  ')" << QVariant(0);
    // CInt rounds halves to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2) and converts text first
    // ('7.6' gives 8); a word or a value outside the integer range gives NULL.
    QTest::newRow("CInt half even down") << "CInt(2.5)" << QVariant(2);
    QTest::newRow("CInt half even up") << "CInt(3.5)" << QVariant(4);
    QTest::newRow("CInt negative half") << "CInt(-2.5)" << QVariant(-2);
    QTest::newRow("CInt text") << "CInt('7.6')" << QVariant(8);
    QTest::newRow("CInt null") << "CInt(NULL)" << null;
    QTest::newRow("CInt word") << "CInt('x')" << null;
    QTest::newRow("CInt overflow") << "CInt('1e30')" << null;
    // LEFT and RIGHT are SQLite keywords (LEFT JOIN, RIGHT JOIN), so the function names are quoted
    // as identifiers.
    QTest::newRow("Left") << "\"Left\"('06123456', 2)" << QVariant("06");
    // The count is in characters, not glyphs or bytes: the half-width voiced mark is a character
    // of its own, so the first three of ｶﾞｷﾞｸﾞ are ｶ, ﾞ and ｷ.
    QTest::newRow("Left kana") << "\"Left\"('ｶﾞｷﾞｸﾞ', 3)" << QVariant("ｶﾞｷ");
    QTest::newRow("Left kanji") << "\"Left\"('公費①負担', 3)" << QVariant("公費①");
    QTest::newRow("Left too long") << "\"Left\"('ab', 5)" << QVariant("ab");
    QTest::newRow("Left null") << "\"Left\"(NULL, 2)" << null;
    QTest::newRow("Right") << "\"Right\"('12345678', 3)" << QVariant("678");
    QTest::newRow("Right kanji") << "\"Right\"('診療年月', 2)" << QVariant("年月");
    QTest::newRow("Right null") << "\"Right\"(NULL, 2)" << null;
    // Mid starts at 1: from 2 for 3 characters of 'abcdef' gives 'bcd'; without a length it runs
    // to the end.
    QTest::newRow("Mid") << "Mid('abcdef', 2, 3)" << QVariant("bcd");
    QTest::newRow("Mid to end") << "Mid('abcdef', 4)" << QVariant("def");
    // The date parts accept hyphens or slashes and ignore a trailing time; NULL or a non-date
    // gives NULL.
    QTest::newRow("Year") << "Year('2019-05-01')" << QVariant(2019);
    QTest::newRow("Month") << "Month('2019-05-01')" << QVariant(5);
    QTest::newRow("Day") << "Day('2019-05-01')" << QVariant(1);
    QTest::newRow("Year slashes") << "Year('1988/02/29')" << QVariant(1988);
    QTest::newRow("Month with time") << "Month('2024-12-31 10:00:00')" << QVariant(12);
    QTest::newRow("Year null") << "Year(NULL)" << null;
    QTest::newRow("Year word") << "Year('abc')" << null;
    QTest::newRow("IIf true") << "IIf(1 = 1, 'a', 'b')" << QVariant("a");
    QTest::newRow("IIf false") << "IIf(1 = 2, 'a', 'b')" << QVariant("b");
    // A NULL condition takes the false branch.
    QTest::newRow("IIf null") << "IIf(NULL, 'a', 'b')" << QVariant("b");
    QTest::newRow("join") << "'a' || 'b'" << QVariant("ab");
    // KanaFold makes these equal: half-width with a voiced mark against hiragana, katakana against
    // hiragana, and full-width capitals against lowercase ASCII.
    QTest::newRow("KanaFold width") << "KanaFold('ｶﾞｸ') = KanaFold('がく')" << QVariant(1);
    QTest::newRow("KanaFold katakana") << "KanaFold('ヤマダ') = KanaFold('やまだ')" << QVariant(1);
    QTest::newRow("KanaFold case") << "KanaFold('ＡＢＣ') = KanaFold('abc')" << QVariant(1);
    QTest::newRow("KanaFold null") << "KanaFold(NULL)" << null;
}

void TestSqlFunctions::functions()
{
    QFETCH(QString, expr);
    QFETCH(QVariant, expected);
    // Each expression runs on both connections, so every function has to be available on each of
    // them.
    for (const QSqlDatabase &db : {TDM1::DBIryo(), TDM1::DBYakuzai()}) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT ") + expr), qPrintable(expr));
        QVERIFY(q.next());
        const QVariant v = q.value(0);
        // Integer expectations compare as 64-bit numbers, whatever integer type the driver
        // returns; everything else compares as text.
        if (expected.isNull()) {
            QVERIFY2(v.isNull(), qPrintable(v.toString()));
        } else if (expected.typeId() == QMetaType::Int) {
            QCOMPARE(v.toLongLong(), expected.toLongLong());
        } else {
            QCOMPARE(v.toString(), expected.toString());
        }
    }
}

void TestSqlFunctions::readingOrder()
{
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (1, 'ｷ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (2, 'ｶﾞ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (3, 'ｶ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (4, 'ガク');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (5, 'ｶｸ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (6, 'ｷﾖｳ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (7, 'ｷｮｳ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (8, 'ｶﾄｳ');\n")));
    QSqlQuery q(db);
    // 患者ID breaks ties, yet 7 precedes 6, so the collation ranks ｷｮｳ before ｷﾖｳ instead of finding
    // them equal.
    QVERIFY(q.exec(QStringLiteral("SELECT 患者ID FROM T_患者 ORDER BY フリカナ COLLATE JAPANESE, 患者ID")));
    QList<int> order;
    while (q.next())
        order << q.value(0).toInt();
    // Dictionary order: カ before ガ when the rest is equal, but ガク files
    // under かく, before カトウ; small ョ beside large ヨ; width does not count.
    QCOMPARE(order, (QList<int>{3, 2, 5, 4, 8, 1, 7, 6}));
    // Empties T_患者 for foldedSearch, which counts every row in it.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者")));
}

void TestSqlFunctions::sortKeyKeepsCollationOrder()
{
    // Texts of every kind the order has to place: widths, voiced and small
    // kana, hiragana, letters, digits, blanks, equal texts (ties by number),
    // one long enough for a sort key beyond the usual buffer, and values
    // that are no text at all.
    QSqlDatabase db = TDM1::DBIryo();
    // Leaving x without a declared type keeps each value's own storage class, so text, integers,
    // reals, blobs and NULLs sit in one column.
    QVERIFY(exec(db, QStringLiteral("CREATE TEMP TABLE keys (id INTEGER, x)")));
    const QStringList texts = {QStringLiteral("ｶ"), QStringLiteral("ｶﾞ"), QStringLiteral("カ"), QStringLiteral("か"),
                               QStringLiteral("ｷｮｳ"), QStringLiteral("ｷﾖｳ"), QStringLiteral("ｶﾄｳ ﾊﾅｺ"),
                               QStringLiteral("ｶﾄｳﾊﾅｺ"), QStringLiteral("ｶﾄｳ  ﾊﾅｺ"), QStringLiteral("ｶｰﾄ"),
                               QStringLiteral("Abc"), QStringLiteral("abc"), QStringLiteral("ＡＢＣ"),
                               QStringLiteral("10"), QStringLiteral("9"), QStringLiteral(""), QStringLiteral(" "),
                               QStringLiteral("山田"), QStringLiteral("ｱ").repeated(400), QStringLiteral("ｱ").repeated(399)};
    QSqlQuery ins(db);
    QVERIFY(ins.prepare(QStringLiteral("INSERT INTO keys (id, x) VALUES (?, ?)")));
    // The 20 texts get ids 100 to 81 in the first pass and 80 to 61 in the second, so ordering
    // ties by id puts the later copy first.
    int id = 100;
    // Each text twice, the later copy with the smaller number.
    for (const QString &t : texts + texts) {
        ins.addBindValue(id--);
        ins.addBindValue(t);
        QVERIFY(ins.exec());
    }
    // Seven rows that are not text, two of them NULL, check that the key and the collation also
    // agree across storage classes.
    QVERIFY(execScript(db, QStringLiteral("INSERT INTO keys VALUES (200, NULL), (201, 5), (202, 2.5), (203, X'00FF'), "
                                          "(204, X''), (205, NULL), (206, X'01');\n")));
    auto order = [&db](const QString &by) {
        QList<int> ids;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT id FROM keys ORDER BY ") + by))
            return QList<int>{-1};
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    };
    const QList<int> collated = order(QStringLiteral("x COLLATE JAPANESE, id"));
    // 40 text rows plus the 7 others give 47.
    QCOMPARE(collated.size(), texts.size() * 2 + 7);
    // Ordering by the key has to reproduce the collated order exactly, ascending and descending.
    QCOMPARE(order(QStringLiteral("JapaneseKey(x), id")), collated);
    QCOMPARE(order(QStringLiteral("x COLLATE JAPANESE DESC, id")), order(QStringLiteral("JapaneseKey(x) DESC, id")));
    // Equal keys exactly where the collation finds the texts equal.
    QSqlQuery q(db);
    // Every pair of text rows (40 by 40) is compared both ways: key equality must match collation
    // equality, and a mismatch prints both texts.
    QVERIFY(q.exec(QStringLiteral("SELECT a.x COLLATE JAPANESE = b.x, JapaneseKey(a.x) = JapaneseKey(b.x), a.x, b.x "
                                  "FROM keys a, keys b WHERE typeof(a.x) = 'text' AND typeof(b.x) = 'text'")));
    while (q.next())
        QVERIFY2(q.value(0).toInt() == q.value(1).toInt(), qPrintable(q.value(2).toString() + " / " + q.value(3).toString()));
    QVERIFY(exec(db, QStringLiteral("DROP TABLE temp.keys")));
}

// Each count is over the four rows that foldedSearch inserts.
void TestSqlFunctions::foldedSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    QTest::newRow("hiragana") << QStringLiteral("やま") << 2;
    QTest::newRow("full katakana") << QStringLiteral("ヤマダ") << 1;
    QTest::newRow("half katakana") << QStringLiteral("ﾔﾏ") << 2;
    // Escaped, % matches only the row that starts with it, and _ matches nothing because no name
    // starts with an underscore.
    QTest::newRow("percent is plain") << QStringLiteral("%") << 1;
    QTest::newRow("underscore is plain") << QStringLiteral("_") << 0;
    // The doubled quote in the SQL literal stores one quote, so O' finds O'NEIL.
    QTest::newRow("quote") << QStringLiteral("O'") << 1;
}

void TestSqlFunctions::foldedSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, found);
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (1, 'ﾔﾏﾀﾞ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (2, 'ﾔﾏｶﾜ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (3, '%ﾃｽﾄ');\n"
        "INSERT INTO T_患者 (患者ID, フリカナ) VALUES (4, 'O''NEIL');\n")));
    // The typed text is escaped first, then folded like the column, then given a trailing % for a
    // prefix match. The ESCAPE clause names a backslash, so the % and _ rows pass only if
    // EscapeLike escapes with it.
    const QVariant n = scalar(db, QStringLiteral("SELECT count(*) FROM T_患者 WHERE KanaFold(フリカナ) LIKE ? ESCAPE '\\'"),
                              {KanaFold(EscapeLike(typed)) + QLatin1Char('%')});
    // Deleting before QCOMPARE leaves the table empty even when the count is wrong, so the next
    // data row starts clean.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者")));
    QCOMPARE(n.toInt(), found);
}

QTEST_GUILESS_MAIN(TestSqlFunctions)
#include "tst_sqlfunctions.moc"
