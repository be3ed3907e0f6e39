#include "master_support.h"
#include "testsupport/TestSupport.h"

#include "core/Cp932.h"
#include "core/DataBase1.h"
#include "masters/MasterCsv.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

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

QByteArray cp932(const QString &text) { return Cp932Encode(text); }

TMasterCsv::Plan readFile(const QByteArray &bytes)
{
    return TMasterCsv::Read(bytes, MasterCsvFields(TDM1::DBYakuzai()));
}

} // namespace

class TestMasterCsv : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldKinds();
    void exportWritesTheFileFormat();
    void exportRefusesCharactersCp932Lacks();
    void roundTripGivesBackTheSameRows();
    void addingReplacesExistingIdsAndAddsNewOnes();
    void spreadsheetFilesImport();
    void parserRules_data();
    void parserRules();
    void badFilesAreRefusedWithoutAChange_data();
    void badFilesAreRefusedWithoutAChange();
    void stopLeavesTheMasterAsItWas();
    void failedWriteRollsBack();
    void unmatchedColumnsAreCountedAndAsked();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestMasterCsv::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
}

void TestMasterCsv::cleanup() { m_env.reset(); }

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
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 修正年月日) VALUES (?, ?, ?, NULL, ?, ?)"),
                 {20, 2100, QStringLiteral("髙\"～①\"錠"), 100000.0, QStringLiteral("2002-11-05 10:30:00")}));
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(out.ok());
    QCOMPARE(out.Rows, 9);
    const QString text = Cp932Decode(out.Bytes);
    QVERIFY(!out.Bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(out.Bytes.endsWith("\r\n"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 11);  // header, 9 rows, the empty rest after the last CR LF
    QCOMPARE(lines.at(0), QStringLiteral("\"ID\",\"Ｐコード\",\"薬剤名\",\"単位\",\"点数・薬価\",\"計算区分\",\"使用区分\",\"明細区分\","
                                         "\"点麻区分\",\"診療日数\",\"プリセット\",\"修正年月日\",\"最終使用日\",\"重量\",\"診療区分\""));
    QCOMPARE(lines.at(1), QStringLiteral("1,2100,\"ｶﾞｽﾀｰ錠\",\"錠\",1234.5,4,2,1,0,0,3,\"2026/01/05\",\"2026/02/01\",0.25,21"));
    // NULL numbers as 0, NULL texts and dates as "".
    QCOMPARE(lines.at(2), QStringLiteral("2,2100,\"ﾑｺｽﾀ錠\",\"錠\",10,4,2,1,0,0,0,\"2026/01/05\",\"\",0,0"));
    QCOMPARE(lines.at(8), QStringLiteral("8,2100,\"ｱｽﾋﾟﾘﾝ\",\"錠\",3.14159,7,2,1,0,0,1.5,\"2026/01/05\",\"\",0,0"));
    // Quotes doubled, CP932 extensions kept, no exponent, the time after the date.
    QCOMPARE(lines.at(9), QStringLiteral("20,2100,\"髙\"\"～①\"\"錠\",\"\",100000,0,0,0,0,0,0,\"2002/11/05 10:30:00\",\"\",0,0"));
    QVERIFY(out.Bytes.contains(QByteArray("\xFB\xFC")));  // 髙 in its CP932 extension code
}

void TestMasterCsv::exportRefusesCharactersCp932Lacks()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    QVERIFY(exec(db, QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = ? WHERE ID IN (3, 6)"), {QStringLiteral("𠮷野錠")}));
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(!out.ok());
    QCOMPARE(out.BadIds, (QList<qint64>{3, 6}));
    QVERIFY(TMasterCsv::UnencodableText(out.BadIds).contains(QStringLiteral("ID：3, 6")));
}

void TestMasterCsv::roundTripGivesBackTheSameRows()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, 薬剤名, 単位, 点数・薬価) VALUES (?, ?, ?, ?)"),
                 {30, QStringLiteral("a,\"b\"\r\nｶﾛﾅｰﾙ 錠 ～①"), QStringLiteral(""), 12.3}));
    const TMasterExport first = TMasterCsv::Export(db);
    QVERIFY(first.ok());
    const QStringList before = masterRows();
    QVERIFY(exec(db, QStringLiteral("UPDATE T_薬剤 SET 薬剤名 = 'x', 点数・薬価 = 1")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID) VALUES (99)")));

    const TMasterCsv::Plan plan = readFile(first.Bytes);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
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
    QCOMPARE(second.Bytes, first.Bytes);
}

void TestMasterCsv::addingReplacesExistingIdsAndAddsNewOnes()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 点数・薬価) VALUES (9, 2100, 'nine', 9), (10, 2100, 'ten', 10)")));
    const QStringList before = masterRows();
    // Only some columns, in another order; "005" is ID 5.
    const QByteArray file = cp932(QStringLiteral("\"薬剤名\",\"ID\",\"点数・薬価\"\r\n\"新しい名\",005,77.5\r\n\"追加\",900,1\r\n"));
    const TMasterCsv::Plan plan = readFile(file);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    QCOMPARE(plan.Unmatched, 12);
    QVERIFY(TMasterCsv::Write(db, plan, false));

    const QStringList after = masterRows();
    QCOMPARE(after.size(), 11);
    for (int i = 0; i < 10; ++i) {
        if (i != 4)
            QCOMPARE(after.at(i), before.at(i));
    }
    // Row 5 has the file's columns changed and keeps the others.
    QCOMPARE(after.at(4), QStringLiteral("5|1110|新しい名|<NULL>|77.5|1|1|1|0|1|0|2026-01-05|<NULL>|<NULL>|<NULL>"));
    QCOMPARE(after.at(10), QStringLiteral("900|0|追加||1|0|0|0|0|0|0|<NULL>|<NULL>|0|0"));
}

void TestMasterCsv::spreadsheetFilesImport()
{
    // A spreadsheet's file: unquoted texts with blanks, LF line ends, a
    // blank line, an empty date, trailing commas, UTF-8 with a BOM.
    const QByteArray file = QByteArray("\xEF\xBB\xBF")
                            + QStringLiteral("ID,Ｐコード,薬剤名,単位,点数・薬価,修正年月日,備考\n"
                                             "41, 2100 ,ｶﾛﾅｰﾙ 錠 , 錠,5.7,2024/1/5,\n"
                                             "\n"
                                             "42,2100,\"ﾛｷｿﾆﾝ, 60mg\",錠,,,\n")
                                  .toUtf8();
    const TMasterCsv::Plan plan = readFile(file);
    QVERIFY2(plan.ok(), qPrintable(plan.Error));
    QVERIFY(TMasterCsv::Write(TDM1::DBYakuzai(), plan, true));
    QCOMPARE(masterRows(), (QStringList{
        QStringLiteral("41|2100|ｶﾛﾅｰﾙ 錠|錠|5.7|0|0|0|0|0|0|2024-01-05|<NULL>|0|0"),
        QStringLiteral("42|2100|ﾛｷｿﾆﾝ, 60mg|錠|0|0|0|0|0|0|0|<NULL>|<NULL>|0|0"),
    }));
}

void TestMasterCsv::parserRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("records");  // values joined by '|', records by ';'
    QTest::newRow("quoted with doubled quotes") << "\"a\"\"b\",\"\"\r\n" << "a\"b|";
    QTest::newRow("blanks around values dropped") << "  a b  ,\t\"c\"  \r\n" << "a b|c";
    QTest::newRow("CR, LF and CR LF end lines") << "a\rb\nc\r\nd" << "a;b;c;d";
    QTest::newRow("line break inside quotes") << "\"x\r\ny\",z\r\n" << "x\r\ny|z";
    QTest::newRow("blank lines skipped") << "a\r\n\r\n   \r\nb\r\n" << "a;b";
    QTest::newRow("empty values between commas") << "a,,b" << "a||b";
    QTest::newRow("empty value at the line end not counted") << "a,b,\r\n" << "a|b";
}

void TestMasterCsv::parserRules()
{
    QFETCH(QString, text);
    QFETCH(QString, records);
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
    QTest::newRow("not a number") << cp932(head + QStringLiteral("1,\"a\",12.5,\"\"\r\n2,\"b\",1２,\"\"\r\n"))
                                  << QStringLiteral("3行目 3列目（点数・薬価）の「1２」は数値ではありません。");
    QTest::newRow("not a date") << cp932(head + QStringLiteral("1,\"a\",1,\"2024/02/30\"\r\n"))
                                << QStringLiteral("2行目 4列目（修正年月日）の「2024/02/30」は日付ではありません。");
    QTest::newRow("ID not a whole number") << cp932(head + QStringLiteral("1.5,\"a\",1,\"\"\r\n"))
                                           << QStringLiteral("2行目 1列目（ID）の「1.5」はIDになりません");
    QTest::newRow("ID below 1") << cp932(head + QStringLiteral("0,\"a\",1,\"\"\r\n")) << QStringLiteral("2行目 1列目（ID）の「0」");
    QTest::newRow("duplicate ID") << cp932(head + QStringLiteral("5,\"a\",1,\"\"\r\n6,\"b\",1,\"\"\r\n005,\"c\",1,\"\"\r\n"))
                                  << QStringLiteral("4行目：ID 5 は 2行目と重複しています。");
    QTest::newRow("quote not closed") << cp932(head + QStringLiteral("1,\"a,1,\"\"\r\n"))
                                      << QStringLiteral("2行目 2列目：引用符（\"）が閉じていません。");
    QTest::newRow("text after a quote") << cp932(head + QStringLiteral("1,\"a\"b,1,\"\"\r\n"))
                                        << QStringLiteral("2行目 2列目：引用符（\"）の後に余分な文字があります。");
    QTest::newRow("value beyond the header") << cp932(head + QStringLiteral("1,\"a\",1,\"\",x\r\n"))
                                             << QStringLiteral("2行目 5列目：項目行にない値があります。");
    QTest::newRow("column named twice") << cp932(QStringLiteral("ID,薬剤名,薬剤名\r\n1,a,b\r\n"))
                                        << QStringLiteral("項目「薬剤名」が2度あります。");
    QTest::newRow("bytes that are not CP932") << (cp932(head) + QByteArray("1,\"\x81\x20\",1,\"\"\r\n"))
                                              << QStringLiteral("2行目に Shift-JIS として読めない文字があります。");
    QTest::newRow("bad UTF-8 after a BOM") << (QByteArray("\xEF\xBB\xBF") + head.toUtf8() + QByteArray("1,\"\xE3\x81\",1,\"\"\r\n"))
                                           << QStringLiteral("2行目に Shift-JIS として読めない文字があります。");
}

void TestMasterCsv::badFilesAreRefusedWithoutAChange()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const QStringList before = masterRows();
    const TMasterCsv::Plan plan = readFile(file);
    QVERIFY(!plan.ok());
    QVERIFY2(plan.Error.contains(message), qPrintable(plan.Error));
    QString error;
    QVERIFY(!TMasterCsv::Write(TDM1::DBYakuzai(), plan, true, &error));
    QCOMPARE(masterRows(), before);
}

void TestMasterCsv::stopLeavesTheMasterAsItWas()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(out.ok());
    const TMasterExport stoppedExport = TMasterCsv::Export(db, [](int done, int total) {
        Q_ASSERT(total == 8);
        return done < 3;
    });
    QVERIFY(stoppedExport.Stopped);
    QVERIFY(stoppedExport.Bytes.isEmpty());

    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID > 4")));
    const QStringList before = masterRows();
    const TMasterCsv::Plan plan = TMasterCsv::Read(out.Bytes, MasterCsvFields(db), [](int done, int) { return done < 5; });
    QVERIFY(plan.Stopped);
    QVERIFY(!TMasterCsv::Write(db, plan, true));
    QCOMPARE(masterRows(), before);
}

void TestMasterCsv::failedWriteRollsBack()
{
    QSqlDatabase db = TDM1::DBYakuzai();
    const TMasterExport out = TMasterCsv::Export(db);
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID = 8")));
    const QStringList before = masterRows();
    // The database refuses the last row: nothing of the import stays.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse8 BEFORE INSERT ON T_薬剤 WHEN NEW.ID = 8 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    for (bool replaceAll : {true, false}) {
        QString error;
        QVERIFY(!TMasterCsv::Write(db, readFile(out.Bytes), replaceAll, &error));
        QVERIFY(error.contains(QStringLiteral("refused")));
        QCOMPARE(masterRows(), before);
    }
    // No transaction is left open.
    QVERIFY(exec(db, QStringLiteral("DROP TRIGGER refuse8")));
    QVERIFY(TMasterCsv::Write(db, readFile(out.Bytes), true));
    QCOMPARE(masterRows().size(), 8);
}

void TestMasterCsv::unmatchedColumnsAreCountedAndAsked()
{
    const TMasterCsv::Plan plan = readFile(cp932(QStringLiteral("ID,薬剤名,その他\r\n1,a,b\r\n")));
    QVERIFY(plan.ok());
    QCOMPARE(plan.Unmatched, 13);
    QCOMPARE(TMasterCsv::UnmatchedQuestion(plan.Unmatched), QStringLiteral("項目の数が １３ 個一致しません\n処理を続行しますか？"));
}

QTEST_GUILESS_MAIN(TestMasterCsv)
#include "tst_mastercsv.moc"
