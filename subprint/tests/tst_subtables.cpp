/*
 * Checks the print program's table helpers and its schema step against SQLite. It covers the
 * previous month of a yyyymm integer, names looked up by two-digit KenList code, the print
 * program's own code table and the order of its rows, SubTokkiText by code, and era-dated menu and
 * month texts. None of the table tests needs a database. The two schema tests each build their own
 * TestEnv; the last opens a separately named connection on a partial file and removes it when
 * done.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "prints/ReceiptSections.h"
#include "subprint/SubCodeTables.h"
#include "subprint/SubSchema.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

class TestSubTables : public QObject {
    Q_OBJECT
private slots:
    void prevMonth_data();
    void prevMonth();
    void kenName_data();
    void kenName();
    void kenListInCodeOrder();
    void sinryoCodeListOfItsOwn();
    void everySectionRowHasItsRow();
    void tokkiTexts_data();
    void tokkiTexts();
    void menuDate_data();
    void menuDate();
    void monthText_data();
    void monthText();
    void schemaStepTwiceIsSilent();
    void schemaStepRollsBackOnOtherErrors();
};

void TestSubTables::prevMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("prev");
    // January rolls the year back: 200801 gives year 2007 and month 12, so 200712.
    QTest::newRow("january") << 200801 << 200712;
    QTest::newRow("december") << 200812 << 200811;
    QTest::newRow("february") << 202002 << 202001;
}

void TestSubTables::prevMonth()
{
    QFETCH(int, month);
    QFETCH(int, prev);
    QCOMPARE(PrevMonth(month), prev);
}

void TestSubTables::kenName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("01") << "01" << "北海道";
    QTest::newRow("13") << "13" << "東京都";
    QTest::newRow("26") << "26" << "京都府";
    QTest::newRow("27") << "27" << "大阪府";
    QTest::newRow("47") << "47" << "沖縄県";
    QTest::newRow("48 none") << "48" << "";
    // Only exact two-digit codes from 01 to 47 match; short, blank-padded, zero, 48 and empty
    // codes all give an empty name rather than an error.
    QTest::newRow("one digit") << "1" << "";
    QTest::newRow("blank padded") << " 1" << "";
    QTest::newRow("00") << "00" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSubTables::kenName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(GetKenName(code), name);
}

void TestSubTables::kenListInCodeOrder()
{
    // Codes run 01, 02 and on, zero-padded from i + 1; Code and Name are UTF-16 arrays, hence
    // fromUtf16.
    for (int i = 0; i < int(KenList.size()); ++i) {
        QCOMPARE(QString::fromUtf16(KenList[std::size_t(i)].Code), QString::asprintf("%02d", i + 1));
        const QString name = QString::fromUtf16(KenList[std::size_t(i)].Name);
        // Every name must end in one of the four suffixes, and the name is printed on failure.
        QVERIFY2(name.endsWith(QStringLiteral("県")) || name.endsWith(QStringLiteral("都"))
                     || name.endsWith(QStringLiteral("道")) || name.endsWith(QStringLiteral("府")),
                 qPrintable(name));
    }
}

void TestSubTables::sinryoCodeListOfItsOwn()
{
    // The print program's names, units and marks, not the main program's.
    QCOMPARE(SubSinryoCodeList[9].Code, 1420);
    QCOMPARE(SubSinryoCodeList[9].Name, QStringLiteral("深夜 ・ 救急"));
    QCOMPARE(SubSinryoCodeList[15].Code, 2200);
    QCOMPARE(SubSinryoCodeList[15].Name, QStringLiteral("頓服薬剤"));
    // Row 33 reads the code its sums are stored under.
    QCOMPARE(SubSinryoCodeList[33].Code, 8030);
    // ShowCode and Times must match membership exactly, so a listed code without its flag fails,
    // and so does a flag on any other code.
    const QList<int> showCode = {2100, 2200, 2300, 2520, 2600, 2720, 3110, 3210, 3310};
    const QList<int> times = {1280, 1232, 1233, 1234, 2120, 2320, 2520};
    const QList<int> drugs = {2100, 2200, 2300};
    for (const TSubSinryoCode &row : SubSinryoCodeList) {
        QCOMPARE(row.ShowCode, showCode.contains(row.Code));
        QCOMPARE(row.Times, times.contains(row.Code));
        // Drug codes use 単; every other row has an empty unit or 回.
        if (drugs.contains(row.Code))
            QCOMPARE(row.Unit, QStringLiteral("単"));
        else
            QVERIFY2(row.Unit.isEmpty() || row.Unit == QStringLiteral("回"), qPrintable(row.Name));
    }
    // Compared by address, so the lookup must return a pointer into the table itself; unknown
    // codes such as 8011 and 0 give nullptr.
    QCOMPARE(SubSinryoRowOf(1420), &SubSinryoCodeList[9]);
    QCOMPARE(SubSinryoRowOf(8011), nullptr);
    QCOMPARE(SubSinryoRowOf(0), nullptr);
}

void TestSubTables::everySectionRowHasItsRow()
{
    // Each row of the receipt's section grids finds its row in the table,
    // in the table's order.
    size_t next = 0;
    // next walks the table once across all sections, so the sections' codes laid end to end must
    // equal the table row for row.
    for (const TReceiptSection &sec : ReceiptSections())
        for (int code : sec.Codes) {
            QVERIFY2(next < SubSinryoCodeList.size(), qPrintable(QString::number(code)));
            QCOMPARE(SubSinryoCodeList[next++].Code, code);
        }
    // The final count catches table rows that no section uses.
    QCOMPARE(next, SubSinryoCodeList.size());
}

void TestSubTables::tokkiTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 trimmed") << 1 << "公";
    QTest::newRow("2 trimmed") << 2 << "長";
    QTest::newRow("3") << 3 << "長処";
    QTest::newRow("4 of 2008") << 4 << "後保";
    QTest::newRow("9 trimmed") << 9 << "施";
    QTest::newRow("11") << 11 << "治験";
    QTest::newRow("10") << 10 << "第三";
    QTest::newRow("6 none") << 6 << "";
    // Codes with no text, including 0 and 12, give an empty string.
    QTest::newRow("0 none") << 0 << "";
    QTest::newRow("12 none") << 12 << "";
}

void TestSubTables::tokkiTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(SubTokkiText(code), text);
}

void TestSubTables::menuDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // A one-digit month or day is padded with a space to width two, as in " 4月 1日".
    QTest::newRow("2008-04-01") << QDate(2008, 4, 1) << "平成20年 4月 1日";
    QTest::newRow("two digits kept") << QDate(2010, 12, 31) << "平成22年12月31日";
    // The first year of an era is written " 1", in digits like any other year.
    QTest::newRow("first year of an era") << QDate(2019, 5, 1) << "令和 1年 5月 1日";
    QTest::newRow("last day of Heisei") << QDate(2019, 4, 30) << "平成31年 4月30日";
}

void TestSubTables::menuDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(SubMenuDateText(date), text);
}

void TestSubTables::monthText_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("text");
    QTest::newRow("200804") << 200804 << "平成20年 4月";
    QTest::newRow("two digits kept") << 201012 << "平成22年12月";
    QTest::newRow("first year of an era") << 201905 << "令和 1年 5月";
    // 198901 is judged by 1989-01-01, which falls in 昭和, so the text reads 昭和64年.
    QTest::newRow("era of the month's first day") << 198901 << "昭和64年 1月";
    // Month 13 and 0 give an empty text rather than a date.
    QTest::newRow("no month 13") << 202413 << "";
    QTest::newRow("no month") << 0 << "";
}

void TestSubTables::monthText()
{
    QFETCH(int, month);
    QFETCH(QString, text);
    QCOMPARE(SubMonthText(month), text);
}

namespace {
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(table);
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}
} // namespace

void TestSubTables::schemaStepTwiceIsSilent()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    // The column is absent beforehand, so finding it later shows that the step added it.
    QVERIFY(!columnsOf(db, QStringLiteral("T_月次診療")).contains(QStringLiteral("受給者番号")));

    QVERIFY(SubSchemaStep(db));
    const QStringList month = columnsOf(db, QStringLiteral("T_月次診療"));
    QVERIFY(month.contains(QStringLiteral("受給者番号")));
    QVERIFY(month.contains(QStringLiteral("負担者番号")));
    QVERIFY(columnsOf(db, QStringLiteral("T_医療機関マスター")).contains(QStringLiteral("病床数")));
    // The new columns take what the forms store in them.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 受給者番号, 負担者番号) VALUES (1, 200804, ?, ?)"),
                 {QStringLiteral("1234567"), QStringLiteral("39131234")}));

    // SQLite changes schema_version on any schema change, so an unchanged value proves the second
    // step and AddSubColumns altered nothing; the row count shows no rows were lost or added.
    const QVariant before = scalar(db, QStringLiteral("PRAGMA schema_version"));
    const QVariant rows = scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療"));
    QVERIFY(SubSchemaStep(db));
    // An empty QString from AddSubColumns is the no-error result when every column already exists.
    QCOMPARE(AddSubColumns(db), QString());
    QCOMPARE(scalar(db, QStringLiteral("PRAGMA schema_version")), before);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療")), rows);
    QVERIFY(env.messages.shown.isEmpty());
}

void TestSubTables::schemaStepRollsBackOnOtherErrors()
{
    TestEnv env;
    // A file whose clinic table is missing: the third addition fails with
    // another error than "duplicate column".
    const QString file = env.path(QStringLiteral("partial.db"));
    {
        // A connection name of its own keeps this file apart from TDM1's connections; the block
        // ends db's life before removeDatabase, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("partial"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(exec(db, QStringLiteral("CREATE TABLE T_月次診療 (患者ID INTEGER, 診療年月 INTEGER)")));
        // The step fails with one message naming the missing table, and T_月次診療 keeps only its two
        // original columns, so the earlier additions were rolled back.
        QVERIFY(!SubSchemaStep(db));
        QCOMPARE(env.messages.shown.size(), 1);
        QVERIFY(env.messages.lastText().startsWith(QStringLiteral("データベースの更新に失敗しました")));
        QVERIFY(env.messages.lastText().contains(QStringLiteral("T_医療機関マスター")));
        // Nothing of the step stays.
        QCOMPARE(columnsOf(db, QStringLiteral("T_月次診療")), QStringList({QStringLiteral("患者ID"), QStringLiteral("診療年月")}));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("partial"));
}

QTEST_GUILESS_MAIN(TestSubTables)
#include "tst_subtables.moc"
