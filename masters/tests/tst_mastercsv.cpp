/*
 * Checks the drug master's CSV export and import against the database from TDM1::DBYakuzai, which
 * init fills through MasterTestData::Open before each test function and data row.
 * TMasterCsv::Export turns the table into CP932 bytes with a row count and lists of IDs it will
 * not write. Read parses bytes into a Plan against the field list of MasterCsvFields. Write
 * applies a plan either as a full replacement or by adding and replacing by ID, returning false
 * with an error text. masterRows snapshots the table so that every refusal, stop and failed write
 * can be checked as leaving it unchanged, while LoadFile decides which files may be read at all
 * and how much of them.
 */
#include "master_support.h"
#include "testsupport/TestSupport.h"

#include "core/Cp932.h"
#include "core/DataBase1.h"
#include "core/SafeOpen.h"
#include "testsupport/PlantedFiles.h"
#include "masters/MasterCsv.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

// Every row of the master as text, in ID order, for comparisons.
QStringList masterRows()
{
    QStringList rows;
    QSqlQuery q(TDM1::DBYakuzai());
    q.exec(QStringLiteral("SELECT * FROM T_薬剤 ORDER BY ID"));
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.value(c).isNull() ? QStringLiteral("<NULL>") : q.value(c).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Test files are built in CP932, the encoding read when no UTF-8 BOM leads the file.
QByteArray cp932(const QString &text) { return Cp932Encode(text); }

// The example file of README's section on the master file: the lines of
// the code block after its marker.
QStringList readmeExample(QString *error)
{
    QFile readme(sourceDir() + QStringLiteral("README.md"));
    if (!readme.open(QIODevice::ReadOnly)) {
        *error = readme.fileName() + QStringLiteral(": ") + readme.errorString();
        return {};
    }
    const QString text = QString::fromUtf8(readme.readAll());
    const QString marker = QStringLiteral("<!-- master-csv-example -->\n```\n");
    const qsizetype from = text.indexOf(marker);
    // With no marker, from is -1 and the closing fence is not sought at all.
    const qsizetype to = from < 0 ? -1 : text.indexOf(QStringLiteral("\n```\n"), from + marker.size());
    if (to < 0) {
        *error = QStringLiteral("README.md has no code block after the master CSV example's marker");
        return {};
    }
    return text.mid(from + marker.size(), to - from - marker.size()).split(QLatin1Char('\n'));
}

// The plan depends on the fields the current database reports, so a change to the table's columns
// changes what a file can name.
TMasterCsv::Plan readFile(const QByteArray &bytes)
{
    return TMasterCsv::Read(bytes, MasterCsvFields(TDM1::DBYakuzai()));
}

} // namespace

// QtTest calls init before and cleanup after each test function and each of its data rows, so
// every case starts from freshly opened data.
class TestMasterCsv : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldKinds();
    void exportWritesTheFileFormat();
    void exportListsRowsItCannotWrite_data();
    void exportListsRowsItCannotWrite();
    void roundTripGivesBackTheSameRows();
    void addingReplacesExistingIdsAndAddsNewOnes();
    void spreadsheetFilesImport();
    void parserRules_data();
    void parserRules();
    void badFilesAreRefusedWithoutAChange_data();
    void badFilesAreRefusedWithoutAChange();
    void categoriesMustBeRegistered();
    void stopLeavesTheMasterAsItWas();
    void failedWriteRollsBack();
    void unmatchedColumnsAreCountedAndAsked();
    void readmeExampleImportsAsReadmeSays();
    void fileReadOnlyWhenPlainAndWithinTheLimit_data();
    void fileReadOnlyWhenPlainAndWithinTheLimit();

private:
    // Held by pointer so that cleanup can destroy the environment before the next init makes a new
    // one.
    std::unique_ptr<TestEnv> m_env;
};

void TestMasterCsv::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
    // The import takes only registered categories: the one item under a
    // lost category gets it back here.
    QVERIFY(exec(TDM1::DBYakuzai(), QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (99, 9999, '迷子')")));
}

void TestMasterCsv::cleanup() { m_env.reset(); }

// Fifteen fields, in the order of the export header; dates form their own kind, so they are
// written and read as dates rather than text.
void TestMasterCsv::fieldKinds()
{
    const QList<TFieldInfo> fields = MasterCsvFields(TDM1::DBYakuzai());
    QCOMPARE(fields.size(), 15);
    QCOMPARE(fields.at(0).Name, QStringLiteral("ID"));
    QCOMPARE(fields.at(0).Kind, TFieldKind::Integer);
    QCOMPARE(fields.at(2).Kind, TFieldKind::Text);      // 薬剤名
    QCOMPARE(fields.at(4).Kind, TFieldKind::Float);     // 点数・薬価
    QCOMPARE(fields.at(11).Kind, TFieldKind::Date);     // 修正年月日
    QCOMPARE(fields.at(12).Kind, TFieldKind::Date);     // 最終使用日
    QCOMPARE(fields.at(13).Kind, TFieldKind::Float);    // 重量
}

void TestMasterCsv::exportWritesTheFileFormat()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    // ID 20's name holds quotes, a character of CP932's extension set and ～①, its price is a large
    // round float, and its date carries a time; each is checked in its written form below.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 修正年月日) VALUES (?, ?, ?, NULL, ?, ?)"),
                 {20, 2100, QStringLiteral("髙\"～①\"錠"), 100000.0, QStringLiteral("2002-11-05 10:30:00")}));
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(out.ok());
    // The eight seeded items plus ID 20.
    QCOMPARE(out.Rows, 9);
    const QString text = Cp932Decode(out.Bytes);
    // No UTF-8 BOM: the export is plain CP932, with every line ended by CR LF.
    QVERIFY(!out.Bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(out.Bytes.endsWith("\r\n"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 11);  // header, 9 rows, the empty rest after the last CR LF
    QCOMPARE(lines.at(0), QStringLiteral("\"ID\",\"Ｐコード\",\"薬剤名\",\"単位\",\"点数・薬価\",\"計算区分\",\"使用区分\",\"明細区分\","
                                         "\"点麻区分\",\"診療日数\",\"プリセット\",\"修正年月日\",\"最終使用日\",\"重量\",\"診療区分\""));
    // Texts and dates are quoted, with dates as yyyy/MM/dd; numbers are bare.
    QCOMPARE(lines.at(1), QStringLiteral("1,2100,\"ｶﾞｽﾀｰ錠\",\"錠\",1234.5,4,2,1,0,0,3,\"2026/01/05\",\"2026/02/01\",0.25,21"));
    // NULL numbers as 0, NULL texts and dates as "".
    QCOMPARE(lines.at(2), QStringLiteral("2,2100,\"ﾑｺｽﾀ錠\",\"錠\",10,4,2,1,0,0,0,\"2026/01/05\",\"\",0,0"));
    // Fractions are written as stored, 3.14159 and 1.5 alike.
    QCOMPARE(lines.at(8), QStringLiteral("8,2100,\"ｱｽﾋﾟﾘﾝ\",\"錠\",3.14159,7,2,1,0,0,1.5,\"2026/01/05\",\"\",0,0"));
    // Quotes doubled, CP932 extensions kept, no exponent, the time after the date.
    QCOMPARE(lines.at(9), QStringLiteral("20,2100,\"髙\"\"～①\"\"錠\",\"\",100000,0,0,0,0,0,0,\"2002/11/05 10:30:00\",\"\",0,0"));
    QVERIFY(out.Bytes.contains(QByteArray("\xFB\xFC")));  // 髙 in its CP932 extension code
}

void TestMasterCsv::exportListsRowsItCannotWrite_data()
{
    QTest::addColumn<QString>("change");   // SQL making the master hold such rows
    // The two lists hold the IDs with characters CP932 cannot encode and the IDs whose values the
    // import would refuse on reading back; message is a part of the refusal text.
    QTest::addColumn<QList<qint64>>("unencodable");
    QTest::addColumn<QList<qint64>>("unreadable");
    QTest::addColumn<QString>("message");
    QTest::newRow("character CP932 lacks") << QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = '𠮷野錠' WHERE ID IN (3, 6)")
                                           << QList<qint64>{3, 6} << QList<qint64>{}
                                           << QStringLiteral("CSVファイル（Shift-JIS）に書けない文字を含む薬剤があります。\nID：3, 6\n");
    // Values of older versions the import refuses.
    QTest::newRow("line break in a name") << QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = 'ﾑｺｽﾀ' || char(13, 10) || '錠' WHERE ID = 2")
                                          << QList<qint64>{} << QList<qint64>{2} << QStringLiteral("ID：2\n");
    QTest::newRow("tab in a unit") << QStringLiteral("UPDATE T_薬剤 SET 単位 = char(9) || '錠' WHERE ID = 4")
                                   << QList<qint64>{} << QList<qint64>{4} << QStringLiteral("ID：4\n");
    // zeroblob(41) is 41 zero bytes, hex makes them 82 '0' characters, and replacing each "00"
    // leaves 41 x's, one over the 40-character limit.
    QTest::newRow("name beyond 40 characters") << QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = replace(hex(zeroblob(41)), '00', 'x') WHERE ID = 5")
                                               << QList<qint64>{} << QList<qint64>{5} << QStringLiteral("ID：5\n");
    // Nine digits, beyond the 0–99999999 range the import accepts.
    QTest::newRow("price beyond its field") << QStringLiteral("UPDATE T_薬剤 SET 点数・薬価 = 123456789 WHERE ID = 6")
                                            << QList<qint64>{} << QList<qint64>{6} << QStringLiteral("ID：6\n");
    // A second row with ID 1 is listed once, as 1.
    QTest::newRow("ID given twice") << QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (1, 2100, 'ﾆｾﾓﾉ')")
                                    << QList<qint64>{} << QList<qint64>{1} << QStringLiteral("ID：1\n");
    // A NULL ID is listed as 0.
    QTest::newRow("no ID") << QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (NULL, 2100, 'ﾅﾅｼ')")
                           << QList<qint64>{} << QList<qint64>{0} << QStringLiteral("ID：0\n");
    // ID 3 gets a character CP932 lacks and IDs 7 and 8 a line feed, so the refusal text holds
    // both sections, the second closing with its own advice.
    QTest::newRow("both kinds") << QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = CASE ID WHEN 3 THEN '𠮷' ELSE 'a' || char(10) END "
                                                  "WHERE ID IN (3, 7, 8)")
                                << QList<qint64>{3} << QList<qint64>{7, 8}
                                << QStringLiteral("名称を直してから出力してください。\n\n"
                                                  "取り込みで読み戻せない値（改行などの制御文字、長すぎる名称、範囲外の数値、重複したID）"
                                                  "を含む薬剤があります。\nID：7, 8\n修正登録で直してから出力してください。");
}

void TestMasterCsv::exportListsRowsItCannotWrite()
{
    QFETCH(QString, change);
    QFETCH(QList<qint64>, unencodable);
    QFETCH(QList<qint64>, unreadable);
    QFETCH(QString, message);
    QSqlDatabase db = TDM1::DBYakuzai();
    QVERIFY(exec(db, change));
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(!out.ok());
    QCOMPARE(out.BadIds, unencodable);
    QCOMPARE(out.UnreadableIds, unreadable);
    QVERIFY2(TMasterCsv::RefusalText(out).contains(message), qPrintable(TMasterCsv::RefusalText(out)));

    // Without the rows listed, the file reads back whole: replacing the
    // master by it and exporting again gives the same file.
    for (qint64 id : unencodable + unreadable)
        QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE COALESCE(ID, 0) = ? AND rowid = (SELECT MAX(rowid) "
                                        "FROM T_薬剤 WHERE COALESCE(ID, 0) = ?)"),
                     {id, id}));
    // The loop above matches a NULL ID as 0 through COALESCE. For an ID held twice, it removes
    // only the row with the highest rowid, the copy the change added, so the original ID 1 stays.
    const TMasterExport clean = TMasterCsv::Export(db);
    QVERIFY(clean.ok());
    const TMasterCsv::Plan plan = readFile(clean.Bytes);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    QCOMPARE(plan.Rows.size(), clean.Rows);
    QString error;
    // Replace-all mode (true), so afterwards the table holds only the file's rows.
    QVERIFY2(TMasterCsv::Write(db, plan, true, &error), qPrintable(error));
    QCOMPARE(TMasterCsv::Export(db).Bytes, clean.Bytes);
}

void TestMasterCsv::roundTripGivesBackTheSameRows()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    // ID 30's name mixes a comma, quotes, trailing blanks and halfwidth kana, and its unit is an
    // empty text; ID 99999999 is the highest ID the import accepts.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価) VALUES (?, ?, ?, ?, ?)"),
                 {30, 2100, QStringLiteral("a,\"b\" ｶﾛﾅｰﾙ 錠 ～① "), QStringLiteral(""), 12.3}));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (99999999, 2100, '最後')")));
    const TMasterExport first = TMasterCsv::Export(db);
    QVERIFY(first.ok());
    const QStringList before = masterRows();
    // Changes every row and adds ID 98, so the write has to restore the values and, in replace-all
    // mode, drop 98.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = 'x', 点数・薬価 = 1")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID) VALUES (98)")));

    const TMasterCsv::Plan plan = readFile(first.Bytes);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    // The export's header names all fifteen fields, so no column goes unmatched.
    QCOMPARE(plan.Unmatched, 0);
    QString error;
    QVERIFY2(TMasterCsv::Write(db, plan, true, &error), qPrintable(error));

    // NULL numbers come back as 0 and NULL texts as empty texts; the rest as it was.
    QStringList expected = before;
    for (QString &row : expected) {
        QStringList cells = row.split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c] == QLatin1String("<NULL>") && c != 11 && c != 12)
                cells[c] = c == 2 || c == 3 ? QString() : QStringLiteral("0");
        row = cells.join(QLatin1Char('|'));
    }
    QCOMPARE(masterRows(), expected);
    const TMasterExport second = TMasterCsv::Export(db);
    QVERIFY(second.ok());
    // The second export matches the first byte for byte.
    QCOMPARE(second.Bytes, first.Bytes);
}

void TestMasterCsv::addingReplacesExistingIdsAndAddsNewOnes()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    // Items 9 and 10 bring the master to ten rows, indices 0 to 9 below.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 点数・薬価) VALUES (9, 2100, 'nine', 9), (10, 2100, 'ten', 10)")));
    // The file has no category column: a new row takes category 0, a
    // registered one here.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (100, 0, '未分類')")));
    const QStringList before = masterRows();
    // Only some columns, in another order; "005" is ID 5.
    const QByteArray file = cp932(QStringLiteral("\"薬剤名\",\"ID\",\"点数・薬価\"\r\n\"新しい名\",005,77.5\r\n\"追加\",900,1\r\n"));
    const TMasterCsv::Plan plan = readFile(file);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    // Fifteen fields less the three the file names.
    QCOMPARE(plan.Unmatched, 12);
    // Adding mode (false): IDs in the file are replaced or added, and all other rows are
    // untouched.
    QVERIFY(TMasterCsv::Write(db, plan, false));

    const QStringList after = masterRows();
    QCOMPARE(after.size(), 11);
    for (int i = 0; i < 10; ++i) {
        if (i != 4)
            QCOMPARE(after.at(i), before.at(i));
    }
    // Row 5 has the file's columns changed and keeps the others.
    QCOMPARE(after.at(4), QStringLiteral("5|1110|新しい名|<NULL>|77.5|1|1|1|0|1|0|2026-01-05|<NULL>|<NULL>|<NULL>"));
    // The new ID 900 gets category 0, an empty unit, 0 in the other numbers, and NULL dates.
    QCOMPARE(after.at(10), QStringLiteral("900|0|追加||1|0|0|0|0|0|0|<NULL>|<NULL>|0|0"));
}

void TestMasterCsv::spreadsheetFilesImport()
{
    // A spreadsheet's file: unquoted texts with blanks, LF line ends, a
    // blank line, empty values, trailing commas, a last line without its
    // line end, UTF-8 with a BOM.
    const QByteArray file = QByteArray("\xEF\xBB\xBF")
                            + QStringLiteral("ID,Ｐコード,薬剤名,単位,点数・薬価,修正年月日,備考\n"
                                             "41, 2100 ,ｶﾛﾅｰﾙ 錠 , 錠,5.7,2024/1/5,\n"
                                             "\n"
                                             "43,2100,短い,,,,\n"
                                             "42,2100,\"ﾛｷｿﾆﾝ, 60mg\",錠,,,")
                                  .toUtf8();
    // 備考 names no master column and does not stop the read.
    const TMasterCsv::Plan plan = readFile(file);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    QVERIFY(TMasterCsv::Write(TDM1::DBYakuzai(), plan, true));
    // Rows come in ID order although the file gives 43 before 42. Blanks around values are dropped
    // but blanks inside them are kept, empty values become 0 or an empty text, and 2024/1/5 is
    // stored as 2024-01-05.
    QCOMPARE(masterRows(), (QStringList{
        QStringLiteral("41|2100|ｶﾛﾅｰﾙ 錠|錠|5.7|0|0|0|0|0|0|2024-01-05|<NULL>|0|0"),
        QStringLiteral("42|2100|ﾛｷｿﾆﾝ, 60mg|錠|0|0|0|0|0|0|0|<NULL>|<NULL>|0|0"),
        QStringLiteral("43|2100|短い||0|0|0|0|0|0|0|<NULL>|<NULL>|0|0"),
    }));
}

void TestMasterCsv::parserRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("records");  // values joined by '|', records by ';'
    QTest::newRow("quoted with doubled quotes") << "\"a\"\"b\",\"\"\r\n" << "a\"b|";
    QTest::newRow("blanks around values dropped") << "  a b  ,\t\"c\"  \r\n" << "a b|c";
    // A lone CR, a lone LF and CR LF each end a record, and a last line without any line end still
    // counts.
    QTest::newRow("CR, LF and CR LF end lines") << "a\rb\nc\r\nd" << "a;b;c;d";
    QTest::newRow("line break inside quotes") << "\"x\r\ny\",z\r\n" << "x\r\ny|z";
    // A line of only blanks counts as blank.
    QTest::newRow("blank lines skipped") << "a\r\n\r\n   \r\nb\r\n" << "a;b";
    QTest::newRow("empty values between commas") << "a,,b" << "a||b";
    // Only a trailing empty value is dropped; "a,,b" keeps its middle one.
    QTest::newRow("empty value at the line end not counted") << "a,b,\r\n" << "a|b";
}

void TestMasterCsv::parserRules()
{
    QFETCH(QString, text);
    QFETCH(QString, records);
    // nullopt would mean the text could not be parsed; every row here parses.
    const std::optional<QList<TCsvRecord>> parsed = ParseCsv(text);
    QVERIFY(parsed);
    QStringList got;
    for (const TCsvRecord &r : *parsed)
        got << r.Values.join(QLatin1Char('|'));
    QCOMPARE(got.join(QLatin1Char(';')), records);
}

void TestMasterCsv::badFilesAreRefusedWithoutAChange_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("\"ID\",\"薬剤名\",\"点数・薬価\",\"修正年月日\"\r\n");
    QTest::newRow("no ID column") << cp932(QStringLiteral("\"薬剤名\"\r\n\"a\"\r\n"))
                                  << QStringLiteral("項目にIDが含まれていませんでした。処理を中止します。");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("項目にIDが含まれていませんでした。");
    // "1２" holds a fullwidth digit and is not a number.
    QTest::newRow("not a number") << cp932(head + QStringLiteral("1,\"a\",12.5,\"\"\r\n2,\"b\",1２,\"\"\r\n"))
                                  << QStringLiteral("3行目 3列目（点数・薬価）の「1２」は数値ではありません。");
    // February 30 does not exist.
    QTest::newRow("not a date") << cp932(head + QStringLiteral("1,\"a\",1,\"2024/02/30\"\r\n"))
                                << QStringLiteral("2行目 4列目（修正年月日）の「2024/02/30」は日付ではありません。");
    QTest::newRow("ID not a whole number") << cp932(head + QStringLiteral("1.5,\"a\",1,\"\"\r\n"))
                                           << QStringLiteral("2行目 1列目（ID）の「1.5」はIDになりません");
    QTest::newRow("ID below 1") << cp932(head + QStringLiteral("0,\"a\",1,\"\"\r\n")) << QStringLiteral("2行目 1列目（ID）の「0」");
    QTest::newRow("duplicate ID") << cp932(head + QStringLiteral("5,\"a\",1,\"\"\r\n6,\"b\",1,\"\"\r\n005,\"c\",1,\"\"\r\n"))
                                  << QStringLiteral("4行目：ID 5 は 2行目と重複しています。");
    // The quote opened in column 2 is never closed.
    QTest::newRow("quote not closed") << cp932(head + QStringLiteral("1,\"a,1,\"\"\r\n"))
                                      << QStringLiteral("2行目 2列目：引用符（\"）が閉じていません。");
    QTest::newRow("text after a quote") << cp932(head + QStringLiteral("1,\"a\"b,1,\"\"\r\n"))
                                        << QStringLiteral("2行目 2列目：引用符（\"）の後に余分な文字があります。");
    // A fifth value where the header has four.
    QTest::newRow("value beyond the header") << cp932(head + QStringLiteral("1,\"a\",1,\"\",x\r\n"))
                                             << QStringLiteral("2行目 5列目：項目行にない値があります。");
    QTest::newRow("column named twice") << cp932(QStringLiteral("ID,薬剤名,薬剤名\r\n1,a,b\r\n"))
                                        << QStringLiteral("項目「薬剤名」が2度あります。");
    QTest::newRow("bytes that are not CP932") << (cp932(head) + QByteArray("1,\"\x81\x20\",1,\"\"\r\n"))
                                              << QStringLiteral("2行目に Shift-JIS として読めない文字があります。");
    QTest::newRow("bad UTF-8 after a BOM") << (QByteArray("\xEF\xBB\xBF") + head.toUtf8() + QByteArray("1,\"\xE3\x81\",1,\"\"\r\n"))
                                           << QStringLiteral("2行目に UTF-8 として読めない文字があります。");

    // Values the item editor would refuse, and numbers that do not fit.
    const QString cols = QStringLiteral("\"ID\",\"Ｐコード\",\"薬剤名\",\"単位\",\"点数・薬価\",\"計算区分\",\"使用区分\","
                                        "\"プリセット\",\"重量\",\"診療区分\"\r\n");
    const QString good = QStringLiteral("1,2100,\"ｶﾞｽﾀｰ錠\",\"錠\",1234.5,4,2,3,0.25,21\r\n");
    const auto bad = [&](const QString &row) { return cp932(cols + good + row + QStringLiteral("\r\n")); };
    // One followed by 400 zeros exceeds even a double's range; the message quotes the first 30
    // characters and adds ….
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    QTest::newRow("points too large for any number") << bad(QStringLiteral("2,2100,\"a\",\"錠\",%1,4,2,0,0,0").arg(huge))
                                                   << QStringLiteral("3行目 5列目（点数・薬価）の「100000000000000000000000000000…」は大きすぎます。");
    QTest::newRow("weight too large for any number") << bad(QStringLiteral("2,2100,\"a\",\"錠\",1,4,2,0,%1,0").arg(huge))
                                                   << QStringLiteral("3行目 9列目（重量）");
    // 100000000 is one above 99999999.
    QTest::newRow("points beyond the field") << bad(QStringLiteral("2,2100,\"a\",\"錠\",100000000,4,2,0,0,0"))
                                           << QStringLiteral("（点数・薬価）の「100000000」は0～99999999の範囲にありません。");
    // A minus sign is refused even on zero.
    QTest::newRow("points with a minus sign") << bad(QStringLiteral("2,2100,\"a\",\"錠\",-0,4,2,0,0,0"))
                                            << QStringLiteral("3行目 5列目（点数・薬価）の「-0」は0～99999999の範囲にありません。");
    QTest::newRow("ID beyond 8 digits") << bad(QStringLiteral("3000000000,2100,\"a\",\"錠\",1,4,2,0,0,0"))
                                      << QStringLiteral("3行目 1列目（ID）の「3000000000」はIDになりません（1～99999999の整数にしてください）。");
    QTest::newRow("category of 11 digits") << bad(QStringLiteral("2,21000000000,\"a\",\"錠\",1,4,2,0,0,0"))
                                         << QStringLiteral("3行目 2列目（Ｐコード）の「21000000000」は0～9999の範囲にありません。");
    QTest::newRow("calculation code -1") << bad(QStringLiteral("2,2100,\"a\",\"錠\",1,-1,2,0,0,0"))
                                       << QStringLiteral("3行目 6列目（計算区分）の「-1」は0～9の範囲にありません。");
    QTest::newRow("usage code 99") << bad(QStringLiteral("2,2100,\"a\",\"錠\",1,4,99,0,0,0"))
                                 << QStringLiteral("3行目 7列目（使用区分）の「99」は0～5の範囲にありません。");
    QTest::newRow("preset quantity of 3 digits") << bad(QStringLiteral("2,2100,\"a\",\"錠\",1,4,2,100,0,0"))
                                               << QStringLiteral("3行目 8列目（プリセット）の「100」は0～99の範囲にありません。");
    // The treatment class has the 32-bit integer range.
    QTest::newRow("treatment class beyond 32 bits") << bad(QStringLiteral("2,2100,\"a\",\"錠\",1,4,2,0,0,3000000000"))
                                                  << QStringLiteral("3行目 10列目（診療区分）の「3000000000」は-2147483648～2147483647の範囲にありません。");
    QTest::newRow("code with a fraction") << bad(QStringLiteral("2,2100,\"a\",\"錠\",1,4.5,2,0,0,0"))
                                        << QStringLiteral("3行目 6列目（計算区分）の「4.5」は整数ではありません。");
    QTest::newRow("name of 41 characters") << bad(QStringLiteral("2,2100,\"%1\",\"錠\",1,4,2,0,0,0").arg(QString(41, QChar(0x30A2))))
                                         << QStringLiteral("3行目 3列目（薬剤名）の「アアアアアアアアアアアアアアアアアアアアアアアアアアアアアア…」は40文字を超えています。");
    // 10 << 20 is 10485760 characters, refused by length with the same shortened quote.
    QTest::newRow("name of 10 MB") << bad(QStringLiteral("2,2100,\"%1\",\"錠\",1,4,2,0,0,0").arg(QString(10 << 20, QLatin1Char('x'))))
                                 << QStringLiteral("3行目 3列目（薬剤名）の「xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…」は40文字を超えています。");
    QTest::newRow("unit of 9 characters") << bad(QStringLiteral("2,2100,\"a\",\"123456789\",1,4,2,0,0,0"))
                                        << QStringLiteral("3行目 4列目（単位）の「123456789」は8文字を超えています。");
    QTest::newRow("NUL inside a name") << bad(QStringLiteral("2,2100,\"a%1b\",\"錠\",1,4,2,0,0,0").arg(QChar(0)))
                                     << QStringLiteral("3行目 3列目（薬剤名）の「a?b」は使えない文字（U+0000）を含んでいます。");
    QTest::newRow("line break inside a name") << bad(QStringLiteral("2,2100,\"a\r\nb\",\"錠\",1,4,2,0,0,0"))
                                            << QStringLiteral("（薬剤名）の「a??b」は使えない文字（U+000D）を含んでいます。");
    // A file cut off: the last line has no line end and lacks values.
    QTest::newRow("cut after a number") << cp932(cols + good + QStringLiteral("2,2100,\"a\",\"錠\",12"))
                                      << QStringLiteral("3行目 5列目：行が途中で切れています（改行がなく、値が 5 個しかありません）。");
    // Three values are counted, the empty one after the comma included.
    QTest::newRow("cut after a comma") << cp932(cols + good + QStringLiteral("2,2100,"))
                                     << QStringLiteral("3行目 3列目：行が途中で切れています（改行がなく、値が 3 個しか");
    // A row that ends early would empty its item's other columns; so
    // would a last line cut short that still ends with a line end.
    QTest::newRow("short row") << cp932(cols + QStringLiteral("1,2100\r\n") + good)
                               << QStringLiteral("2行目：値が 2 個しかありません（項目行は 10 個です）。");
    QTest::newRow("short row after the first")
        << cp932(cols + good + QStringLiteral("2,2100,\"a\",\"錠\",1,4,2,0,0\r\n"))
        << QStringLiteral("3行目：値が 9 個しかありません（項目行は 10 個です）。");
    QTest::newRow("short row with a line break inside a value")
        << cp932(cols + good + QStringLiteral("2,\"2100\r\n\"\r\n4,2100,\"b\",\"錠\",1,4,2,0,0,0\r\n"))
        << QStringLiteral("3行目：値が 2 個しかありません");
    // Without a category column a new row would get category 0, which is
    // none here; an existing row (line 3 when adding) keeps its own.
    QTest::newRow("new ID without a category column")
        << cp932(QStringLiteral("\"ID\",\"薬剤名\"\r\n50,\"新\"\r\n1,\"ｶﾞｽﾀｰ錠\"\r\n"))
        << QStringLiteral("2行目（ID 50）：ファイルに「Ｐコード」の列がないため、新しい薬剤のＰコードが 0 になります。"
                          "0 は医事区分に登録されていません。");
}

void TestMasterCsv::badFilesAreRefusedWithoutAChange()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const QStringList before = masterRows();
    // Refused when read, or when written (what the tables hold decides).
    const TMasterCsv::Plan plan = readFile(file);
    // Write is tried in both modes. A plan refused when read is refused again by Write with the
    // reading's error, so one check covers both kinds of refusal.
    for (bool replaceAll : {true, false}) {
        QString error;
        QVERIFY(!TMasterCsv::Write(TDM1::DBYakuzai(), plan, replaceAll, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(masterRows(), before);
    }
}

void TestMasterCsv::categoriesMustBeRegistered()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    const QStringList before = masterRows();
    // Row 1 exists (an update when adding), row 50 is new: each is refused
    // with a category the category table lacks, in both modes.
    const QString head = QStringLiteral("\"ID\",\"薬剤名\",\"Ｐコード\"\r\n");
    const QList<QPair<QString, QString>> files = {
        {head + QStringLiteral("50,\"新\",2100\r\n1,\"ｶﾞｽﾀｰ錠\",5555\r\n"), QStringLiteral("3行目 3列目（Ｐコード）の「5555」")},
        {head + QStringLiteral("1,\"ｶﾞｽﾀｰ錠\",2100\r\n50,\"新\",\r\n"), QStringLiteral("3行目 3列目（Ｐコード）の「0」")},
    };
    for (const auto &[text, where] : files) {
        const TMasterCsv::Plan plan = readFile(cp932(text));
        QVERIFY2(plan.ok(), qPrintable(plan.Error));
        for (bool replaceAll : {true, false}) {
            QString error;
            QVERIFY(!TMasterCsv::Write(db, plan, replaceAll, &error));
            // The refusal says where the category is registered.
            QVERIFY2(error.contains(where + QStringLiteral("は医事区分に登録されていません。\n"
                                                           "各種登録 → 医事区分登録 で登録してから取り込んでください。")),
                     qPrintable(error));
            QCOMPARE(masterRows(), before);
        }
    }
    // Registered in the meantime, the same file goes in.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (100, 5555, '新分類')")));
    // Adding mode with the first file, after which ID 1 holds 5555.
    QVERIFY(TMasterCsv::Write(db, readFile(cp932(files.first().first)), false));
    QCOMPARE(masterRows().first().section(QLatin1Char('|'), 0, 2), QStringLiteral("1|5555|ｶﾞｽﾀｰ錠"));
}

void TestMasterCsv::stopLeavesTheMasterAsItWas()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(out.ok());
    // The callback receives the rows done and the total, 8 here, and returns whether to go on;
    // stopping at 3 sets Stopped and leaves no bytes.
    const TMasterExport stoppedExport = TMasterCsv::Export(db, [](int done, int total) {
        Q_ASSERT(total == 8);
        return done < 3;
    });
    QVERIFY(stoppedExport.Stopped);
    QVERIFY(stoppedExport.Bytes.isEmpty());

    // The master is cut to four rows, so a write of the eight-row file would show as a change.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID > 4")));
    const QStringList before = masterRows();
    // Reading stops once 5 rows are done, and Write refuses the stopped plan.
    const TMasterCsv::Plan plan = TMasterCsv::Read(out.Bytes, MasterCsvFields(db), [](int done, int) { return done < 5; });
    QVERIFY(plan.Stopped);
    QVERIFY(!TMasterCsv::Write(db, plan, true));
    QCOMPARE(masterRows(), before);
}

void TestMasterCsv::failedWriteRollsBack()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    const TMasterExport out = TMasterCsv::Export(db);
    // Removing ID 8 makes the import insert it, which the trigger then refuses with ABORT.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID = 8")));
    const QStringList before = masterRows();
    // The database refuses the last row: nothing of the import stays.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse8 BEFORE INSERT ON T_薬剤 WHEN NEW.ID = 8 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    for (bool replaceAll : {true, false}) {
        QString error;
        QVERIFY(!TMasterCsv::Write(db, readFile(out.Bytes), replaceAll, &error));
        // The database's own message reaches the error text.
        QVERIFY(error.contains(QStringLiteral("refused")));
        QCOMPARE(masterRows(), before);
    }
    // No transaction is left open.
    QVERIFY(exec(db, QStringLiteral("DROP TRIGGER refuse8")));
    // With the trigger gone, a replace-all write restores all eight rows.
    QVERIFY(TMasterCsv::Write(db, readFile(out.Bytes), true));
    QCOMPARE(masterRows().size(), 8);
}

void TestMasterCsv::unmatchedColumnsAreCountedAndAsked()
{
    const TMasterCsv::Plan plan = readFile(cp932(QStringLiteral("ID,薬剤名,その他\r\n1,a,b\r\n")));
    QVERIFY(plan.ok());
    // Fifteen fields less the two the file names; その他 does not add to the count.
    QCOMPARE(plan.Unmatched, 13);
    // The count is shown in fullwidth digits.
    QCOMPARE(TMasterCsv::UnmatchedQuestion(plan.Unmatched), QStringLiteral("項目の数が １３ 個一致しません\n処理を続行しますか？"));
}

// README's example, written as README says (windows-31j, CR LF after
// every line), imports once the categories it names are registered:
// 追加取り込み keeps the items it does not name, 全取り替え leaves only its
// own; and the export of the master it made is the same file, byte for
// byte.
void TestMasterCsv::readmeExampleImportsAsReadmeSays()
{
    QString error;
    const QStringList lines = readmeExample(&error);
    QVERIFY2(!lines.isEmpty(), qPrintable(error));
    QCOMPARE(lines.size(), 3);  // the column line and two items
    // Cp932EncodeStrict gives nullopt if any character cannot be encoded; every line, the last
    // included, ends with CR LF.
    const std::optional<QByteArray> file = Cp932EncodeStrict(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QVERIFY(file);

    QSqlDatabase db = TDM1::DBYakuzai();
    // Empties items and categories, then adds one item, ID 3, that the example does not name.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤")));
    QVERIFY(exec(db, QStringLiteral("DELETE FROM Ｐコード")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 点数・薬価, 計算区分) VALUES (3, 2100, 'ﾛｷｿﾆﾝ錠', 12.3, 4)")));
    // Categories not registered yet: refused, nothing written.
    QVERIFY(!TMasterCsv::Write(db, readFile(*file), false, &error));
    QVERIFY2(error.contains(QStringLiteral("各種登録 → 医事区分登録")), qPrintable(error));
    QCOMPARE(masterRows().size(), 1);

    QVERIFY(exec(db, QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称) VALUES (1, 1210, '再診'), (2, 2100, '内服')")));
    const TMasterCsv::Plan plan = readFile(*file);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    QCOMPARE(plan.Unmatched, 0);
    // The plan lists the file's IDs in file order.
    QCOMPARE(plan.Ids, (QList<qint64>{1, 2}));
    QVERIFY2(TMasterCsv::Write(db, plan, false, &error), qPrintable(error));
    const QStringList rows = masterRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).section(QLatin1Char('|'), 0, 5), QStringLiteral("2|2100|ムコダイン錠２５０ｍｇ|錠|10.1|4"));
    QCOMPARE(rows.at(2).section(QLatin1Char('|'), 0, 2), QStringLiteral("3|2100|ﾛｷｿﾆﾝ錠"));

    QVERIFY2(TMasterCsv::Write(db, plan, true, &error), qPrintable(error));
    // Replace-all leaves only IDs 1 and 2, each as the adding write left it.
    QCOMPARE(masterRows(), rows.mid(0, 2));
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(out.ok());
    // The decoded texts are compared first, for a readable failure, then the bytes.
    QCOMPARE(Cp932Decode(out.Bytes), Cp932Decode(*file));
    QCOMPARE(out.Bytes, *file);
}

void TestMasterCsv::fileReadOnlyWhenPlainAndWithinTheLimit_data()
{
    // Kind of path to read: plain, link, untold, pipe, zero, folder, sparse or missing.
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("refusal");   // its first line; empty: read
    // The content is 25 bytes, so a limit of 25 reads it and a limit of 24 refuses it.
    QTest::newRow("file at the limit") << "plain" << qint64(25) << QString();
    QTest::newRow("link to a file") << "link" << qint64(25) << QString();
    QTest::newRow("one byte over") << "plain" << qint64(24) << QStringLiteral("ファイルが大きすぎるため取り込めません。");
    // resize makes a file one byte over MaxFileBytes without writing its data, so the refusal
    // rests on the size alone.
    QTest::newRow("over 100 MB, sparse") << "sparse" << TMasterCsv::MaxFileBytes
                                        << QStringLiteral("ファイルが大きすぎるため取り込めません。");
    // A file of the system that tells no size: reading stops at the limit.
    QTest::newRow("size untold, more than the limit") << "untold" << qint64(16)
                                                     << QStringLiteral("ファイルが大きすぎるため取り込めません。");
    // A named pipe, the zero device, a folder and a missing path are each refused as not openable.
    QTest::newRow("pipe") << "pipe" << TMasterCsv::MaxFileBytes << QStringLiteral("ファイルを開けませんでした。");
    QTest::newRow("link to the endless zero device") << "zero" << TMasterCsv::MaxFileBytes
                                                    << QStringLiteral("ファイルを開けませんでした。");
    QTest::newRow("folder") << "folder" << TMasterCsv::MaxFileBytes << QStringLiteral("ファイルを開けませんでした。");
    QTest::newRow("missing") << "missing" << TMasterCsv::MaxFileBytes << QStringLiteral("ファイルを開けませんでした。");
}

// The file chosen for the import is read without waiting, only when it is
// a plain file, and never past the limit; a refusal names the file.
void TestMasterCsv::fileReadOnlyWhenPlainAndWithinTheLimit()
{
    QFETCH(QString, file);
    QFETCH(qint64, limit);
    QFETCH(QString, refusal);
    const NoHang noHang(20);
    const QByteArray content("\"ID\",\"薬剤名\"\r\n1,\"A\"\r\n");
    QCOMPARE(content.size(), 25);
    const QString plain = m_env->path(QStringLiteral("plain.csv"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    f.close();
    QString path = m_env->path(file + QStringLiteral(".csv"));
    if (file == QLatin1String("plain"))
        path = plain;
    else if (file == QLatin1String("link"))
        QVERIFY(QFile::link(plain, path));
    else if (file == QLatin1String("untold"))
        QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), path));
    else if (file == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    else if (file == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (file == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    if (file == QLatin1String("sparse")) {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(TMasterCsv::MaxFileBytes + 1));
    }

    QString error;
    const std::optional<QByteArray> read = TMasterCsv::LoadFile(path, &error, limit);
    if (refusal.isEmpty()) {
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, content);
        return;
    }
    QVERIFY(!read);
    // The refusal's first line is the reason, its second the path with native separators, and any
    // further lines a hint.
    QCOMPARE(error.section(QLatin1Char('\n'), 0, 0), refusal);
    QCOMPARE(error.section(QLatin1Char('\n'), 1, 1), QDir::toNativeSeparators(path));
    if (file == QLatin1String("sparse"))
        QCOMPARE(error.section(QLatin1Char('\n'), 2), QStringLiteral("取り込めるのは100 MBまでのファイルです。"));
    if (file == QLatin1String("pipe") || file == QLatin1String("zero") || file == QLatin1String("folder"))
        QCOMPARE(error.section(QLatin1Char('\n'), 2), SafeOpen::notPlainFileHint());
}

// QTEST_GUILESS_MAIN builds only a QCoreApplication, since these tests use no widgets.
QTEST_GUILESS_MAIN(TestMasterCsv)
#include "tst_mastercsv.moc"
