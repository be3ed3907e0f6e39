/*
 * Exercises the patient store end to end. TKanjaRecord supplies the field helpers: law numbers
 * from insurer and payer numbers, cell-padded number columns, and range and control-character
 * checks. TKanjaData saves, deletes, allocates numbers, confirms duplicate names and walks the
 * reading order, and TKanjaSearch lists and filters patients. Each slot opens fresh databases
 * through TestEnv, seeds rows with the exec helpers and calls the API under test. It then checks
 * the return value, the table contents, and env.messages for the dialogs and questions the code
 * raised.
 */
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "daily/KanjaData.h"
#include "daily/KanjaRecord.h"
#include "daily/KanjaSearch.h"

#include <QSqlQuery>
#include <QtTest>

using namespace TestSupport;

namespace {

// Puts a patient with one row in each of its four dependent tables.
bool addPatient(const QSqlDatabase &db, int id, const QString &name, const QVariant &furigana)
{
    // The inserts are chained with && so the first one that fails skips the rest and the helper
    // returns false. The reading is a QVariant so a null reading can be stored.
    return exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (?, ?, ?)"), {id, name, furigana})
        && exec(db, QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名) VALUES (?, 1, '感冒')"), {id})
        && exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (?, 202401, 1000)"), {id})
        && exec(db, QStringLiteral("INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数) "
                                   "VALUES (?, 202401, 5, 1110, 288)"),
                {id})
        && exec(db, QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード) "
                                   "VALUES (?, 202401, 5, 1, 1110)"),
                {id});
}

int rowsOf(const QSqlDatabase &db, const QString &table, int id)
{
    // The table name goes in with arg because a bound parameter cannot name a table. Only the
    // fixed names in kTables and the data rows reach it.
    return scalar(db, QStringLiteral("SELECT Count(*) FROM %1 WHERE 患者ID=?").arg(table), {id}).toInt();
}

// The patient table comes first, then the four dependent tables; the loops below expect one row
// per table for a patient added by addPatient.
const QStringList kTables = {QStringLiteral("T_患者"), QStringLiteral("T_傷病名"), QStringLiteral("T_月次診療"),
                             QStringLiteral("T_月次診療点数"), QStringLiteral("T_月次診療明細")};

// Keeps the order of the search rows, so comparisons check ordering as well as membership.
QList<int> ids(const QList<TKanjaSearch::Row> &rows)
{
    QList<int> out;
    for (const auto &r : rows)
        out << r.kanjaId;
    return out;
}

} // namespace

class TestKanjaData : public QObject {
    Q_OBJECT
private slots:
    void insurerLawNumber_data();
    void insurerLawNumber();
    void payerLawNumber_data();
    void payerLawNumber();
    void numberCells_data();
    void numberCells();
    void nextNumberOnEmptyAndFilledTable();
    void saveDerivesColumns();
    void saveKeepsColumnsWithoutEditor();
    void saveRefusesEmptyName();
    void saveRefusesNumbersOutOfRange_data();
    void saveRefusesNumbersOutOfRange();
    void saveRefusesControlCharacters_data();
    void saveRefusesControlCharacters();
    void saveOfPatientDeletedMeanwhileFails();
    void saveRefusesNumberOfAnotherPatient();
    void numberWithLeftoverRowsIsRefused_data();
    void numberWithLeftoverRowsIsRefused();
    void renumberTakesRowsAlong();
    void renumberFailureLeavesEverything();
    void deleteRemovesExactlyOnePatient();
    void deleteFailureLeavesEverything();
    void duplicateNameQuestion();
    void apostropheNameSavesAndIsFound();
    void searchFoldsAndTakesTypedTextLiterally_data();
    void searchFoldsAndTakesTypedTextLiterally();
    void searchSkipsPatientsWithoutReading();
    void readingOrderAndNavigation();
    void lawNamesAndTreatmentClasses();
};

void TestKanjaData::insurerLawNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("law");
    // Going by the rows: surrounding blanks are trimmed, 4 and 7 characters give 1, 8 digits give
    // their first two digits, and 6 digits or an empty number give 0.
    QTest::newRow("4 characters") << QStringLiteral("1234") << 1;
    QTest::newRow("4 with blanks") << QStringLiteral(" 1234 ") << 1;
    QTest::newRow("8 digits 06") << QStringLiteral("06123456") << 6;
    QTest::newRow("8 digits 31") << QStringLiteral("31123456") << 31;
    QTest::newRow("6 digits") << QStringLiteral("123456") << 0;
    QTest::newRow("7 digits") << QStringLiteral("1234567") << 1;
    QTest::newRow("empty") << QString() << 0;
}

void TestKanjaData::insurerLawNumber()
{
    QFETCH(QString, number);
    QFETCH(int, law);
    QCOMPARE(TKanjaRecord::InsurerLawNumber(number), law);
}

void TestKanjaData::payerLawNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("law");
    // The law number comes from the first two cells. " 5" reads as 5, but "5 " reads as 0, as do
    // blank cells and a null number.
    QTest::newRow("27") << QStringLiteral("27123456$") << 27;
    QTest::newRow("no dollar") << QStringLiteral("12345") << 12;
    QTest::newRow("leading blank") << QStringLiteral(" 5      $") << 5;
    QTest::newRow("trailing blank") << QStringLiteral("5       $") << 0;
    QTest::newRow("empty cells") << QStringLiteral("        $") << 0;
    QTest::newRow("null") << QString() << 0;
}

void TestKanjaData::payerLawNumber()
{
    QFETCH(QString, number);
    QFETCH(int, law);
    QCOMPARE(TKanjaRecord::PayerLawNumber(number), law);
}

void TestKanjaData::numberCells_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QVariant>("after");
    // Cells are padded with blanks to cellCount and a "$" is appended. "12345" in 8 cells becomes
    // 5 digits, 3 blanks and "$" (9 characters), and 7 digits in 7 cells becomes "1234567$".
    QTest::newRow("new payer") << QVariant() << QStringLiteral("12345") << 8 << true
                               << QVariant(QStringLiteral("12345   $"));
    QTest::newRow("new recipient") << QVariant() << QStringLiteral("1234567") << 7 << true
                                   << QVariant(QStringLiteral("1234567$"));
    // Stored text is compared with the cells ignoring the trailing "$". A stored value without "$"
    // that still matches is left as it is and nothing is written.
    QTest::newRow("unchanged") << QVariant(QStringLiteral("12345   $")) << QStringLiteral("12345   ") << 8 << false
                               << QVariant(QStringLiteral("12345   $"));
    QTest::newRow("unchanged without dollar") << QVariant(QStringLiteral("12345")) << QStringLiteral("12345") << 8
                                              << false << QVariant(QStringLiteral("12345"));
    QTest::newRow("changed without dollar") << QVariant(QStringLiteral("12345")) << QStringLiteral("12346") << 8
                                            << true << QVariant(QStringLiteral("12346   $"));
    // Blank cells over a null value keep it null. Clearing a stored number instead writes blank
    // cells plus "$", not null.
    QTest::newRow("empty stays null") << QVariant() << QStringLiteral("        ") << 8 << false << QVariant();
    QTest::newRow("cleared") << QVariant(QStringLiteral("27000001$")) << QString() << 8 << true
                             << QVariant(QStringLiteral("        $"));
}

void TestKanjaData::numberCells()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, cells);
    QFETCH(int, cellCount);
    QFETCH(bool, written);
    QFETCH(QVariant, after);
    TestEnv env;
    QVERIFY(env.openDatabases());
    TKanjaRecord rec;
    rec.Clear(TDM1::DBIryo());
    rec.setValue(QStringLiteral("公費①負担番号"), stored);
    // Marking the record saved makes the seeded value its baseline, so isModified afterwards
    // reflects only what ApplyNumberCells did.
    rec.markSaved(1);
    QCOMPARE(rec.ApplyNumberCells(QStringLiteral("公費①負担番号"), cells, cellCount), written);
    QCOMPARE(rec.value(QStringLiteral("公費①負担番号")).isNull(), after.isNull());
    QCOMPARE(rec.text(QStringLiteral("公費①負担番号")), after.toString());
    // The return value of ApplyNumberCells matches whether it left the record modified.
    QCOMPARE(rec.isModified(), written);
}

void TestKanjaData::nextNumberOnEmptyAndFilledTable()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // An empty patient table starts numbering at 1.
    QCOMPARE(TKanjaData::NextKanjaID(db), 1);

    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("山田 太郎"));
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1)), 1);

    // Ids 10 and 7 are inserted out of order; the next number is the maximum plus one, 11, and
    // neither the row count nor the last insert.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (10, 'A'), (7, 'B')")));
    QCOMPARE(TKanjaData::NextKanjaID(db), 11);
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("鈴木 花子"));
    // A typed "0" is treated like no number at all and gets 11.
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QStringLiteral("0"), QDate(2024, 5, 1)), 11);
    // A typed free number is taken as it is.
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("佐藤 一郎"));
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QStringLiteral("5"), QDate(2024, 5, 1)), 5);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=5")).toString(), QStringLiteral("佐藤 一郎"));
    // None of these saves raised a dialog.
    QVERIFY(env.messages.shown.isEmpty());
}

void TestKanjaData::saveRefusesNumbersOutOfRange_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    const QString none;
    // Going by the rows: the outpatient share accepts 0 to 10, the subsidy 0 to 100 and sex any
    // integer from 0. Text such as "5a" is refused, and a null sex passes.
    QTest::newRow("share -7") << "保険者外来負担割合" << QVariant(-7)
                              << "保険者外来負担割合は0から10までの整数で入力してください．";
    QTest::newRow("share 15") << "保険者外来負担割合" << QVariant(15)
                              << "保険者外来負担割合は0から10までの整数で入力してください．";
    QTest::newRow("share 10") << "保険者外来負担割合" << QVariant(10) << none;
    QTest::newRow("subsidy -50") << "補助割合" << QVariant(-50) << "補助割合は0から100までの整数で入力してください．";
    QTest::newRow("subsidy 100") << "補助割合" << QVariant(100) << none;
    QTest::newRow("subsidy text") << "補助割合" << QVariant(QStringLiteral("5a")) << "補助割合は0から100までの整数で入力してください．";
    QTest::newRow("sex -1") << "性別" << QVariant(-1) << "性別は0以上の整数で入力してください．";
    QTest::newRow("sex empty") << "性別" << QVariant() << none;
}

void TestKanjaData::saveRefusesNumbersOutOfRange()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("山田 太郎"));
    rec.setValue(column, value);
    // NumberRefusal returns the refusal before any save. Save then shows the same text, returns 0
    // and inserts nothing.
    QCOMPARE(rec.NumberRefusal(), refusal);
    const int id = TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1));
    QCOMPARE(id, refusal.isEmpty() ? 1 : 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt(), refusal.isEmpty() ? 1 : 0);
    QCOMPARE(env.messages.lastText(), refusal);
}

void TestKanjaData::saveRefusesControlCharacters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // Tab, line feed, 0x01, NUL and DEL are refused in the name and reading. The memo accepts CR
    // LF but still refuses a tab.
    QTest::newRow("name with a tab") << "氏名" << QStringLiteral("山田\t太郎") << true;
    QTest::newRow("name with a line break") << "氏名" << QStringLiteral("山田\n太郎") << true;
    QTest::newRow("name with 0x01") << "氏名" << QStringLiteral("山田\x01太郎") << true;
    QTest::newRow("name with NUL") << "氏名" << (QStringLiteral("山田") + QChar(0) + QStringLiteral("太郎")) << true;
    QTest::newRow("reading with DEL") << "フリカナ" << QStringLiteral("ﾔﾏﾀﾞ\x7fﾀﾛｳ") << true;
    QTest::newRow("memo of two lines") << "備考" << QStringLiteral("薬剤アレルギー\r\n要確認") << false;
    QTest::newRow("memo with a tab") << "備考" << QStringLiteral("薬剤\tアレルギー") << true;
}

void TestKanjaData::saveRefusesControlCharacters()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("山田太郎"));
    rec.setValue(column, value);
    const int id = TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1));
    QCOMPARE(id, refused ? 0 : 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt(), refused ? 0 : 1);
    if (refused)
        QCOMPARE(env.messages.lastText(), column + QStringLiteral("にタブ・改行などの制御文字は使えません．"));
}

void TestKanjaData::saveDerivesColumns()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("山田 太郎"));
    // A reading of blanks alone is stored as NULL, as is the empty insurer symbol below.
    rec.setValue(QStringLiteral("フリカナ"), QStringLiteral("  "));
    rec.setValue(QStringLiteral("保険者番号"), QStringLiteral("06123456"));
    rec.setValue(QStringLiteral("保険者記号・番号"), QString());
    QVERIFY(rec.ApplyNumberCells(QStringLiteral("市町村負担番号"), QStringLiteral("27123456"), 8));
    QVERIFY(rec.ApplyNumberCells(QStringLiteral("公費①負担番号"), QStringLiteral("12345"), 8));
    const int id = TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1));
    QCOMPARE(id, 1);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT フリカナ, 保険者記号・番号, 保険者法別番号, 市町村負担番号, 市町村法別番号, "
                                  "公費①負担番号, 公費①法別番号, 公費②法別番号, 登録日 FROM T_患者")));
    QVERIFY(q.next());
    // Column order follows the SELECT: reading, symbol, the insurer law derived from "06123456",
    // the payer number and law, the first public number and law, the second public law, and the
    // registration date.
    QVERIFY(q.value(0).isNull());
    QVERIFY(q.value(1).isNull());
    QCOMPARE(q.value(2).toInt(), 6);
    QCOMPARE(q.value(3).toString(), QStringLiteral("27123456$"));
    QCOMPARE(q.value(4).toInt(), 27);
    QCOMPARE(q.value(5).toString(), QStringLiteral("12345   $"));
    QCOMPARE(q.value(6).toInt(), 12);
    // With no second public number, its law number is stored as 0.
    QCOMPARE(q.value(7).toInt(), 0);
    // The registration date is the date passed to Save, stored as ISO text.
    QCOMPARE(q.value(8).toString(), QStringLiteral("2024-05-01"));
    QVERIFY(!q.next());
    // A successful save clears the modified flag and moves the record onto the id it got.
    QVERIFY(!rec.isModified());
    QCOMPARE(rec.loadedId(), 1);
}

void TestKanjaData::saveKeepsColumnsWithoutEditor()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // Blood type, expiry date, elderly age and the atomic-bomb flag have no editor. Loading and
    // saving in Edit mode must carry them through unchanged.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, 血液型, 保険者有効期限, 老人年齢, 原爆) "
                                    "VALUES (3, 'A', 'AB', '2025-03-31', 2, 1)")));
    TKanjaRecord rec;
    QVERIFY(rec.Load(db, 3));
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("B"));
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("3"), QDate(2024, 5, 1)), 3);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT 氏名, 血液型, 保険者有効期限, 老人年齢, 原爆, Count(*) FROM T_患者")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("B"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("AB"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2025-03-31"));
    QCOMPARE(q.value(3).toInt(), 2);
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toInt(), 1);
}

// The row is deleted after the record is loaded. Save must then report changedElsewhere, show
// ChangedElsewhereMessage and not insert the row again.
void TestKanjaData::saveOfPatientDeletedMeanwhileFails()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (3, 'A')")));
    TKanjaRecord rec;
    QVERIFY(rec.Load(db, 3));
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("B"));
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID = 3")));
    bool changedElsewhere = false;
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("3"), QDate(2024, 5, 1), &changedElsewhere),
             0);
    QVERIFY(changedElsewhere);
    QCOMPARE(env.messages.lastText(), TKanjaData::ChangedElsewhereMessage());
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_患者")).toInt(), 0);
    // The failed save leaves the record modified.
    QVERIFY(rec.isModified());
}

void TestKanjaData::saveRefusesEmptyName()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    TKanjaRecord rec;
    rec.Clear(db);
    // A name of a full-width and a half-width space counts as empty, so trimming covers both kinds
    // of blank.
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("　 "));
    rec.setValue(QStringLiteral("フリカナ"), QStringLiteral("ﾔﾏﾀﾞ"));
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1)), 0);
    QCOMPARE(env.messages.lastText(), QStringLiteral("氏名は必ず入力してください"));
    QCOMPARE(env.messages.shown.last().caption, QStringLiteral("入力エラー"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT Count(*) FROM T_患者")).toInt(), 0);
    QVERIFY(rec.isModified());
}

void TestKanjaData::saveRefusesNumberOfAnotherPatient()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 5, QStringLiteral("甲"), QStringLiteral("ｺｳ")));
    QVERIFY(addPatient(db, 7, QStringLiteral("乙"), QStringLiteral("ｵﾂ")));

    // A new patient typed under number 5.
    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("丙"));
    // A new patient typed under an existing number is refused with an input-error dialog that
    // names the number.
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QStringLiteral("5"), QDate(2024, 5, 1)), 0);
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.last().caption, QStringLiteral("入力エラー"));
    QVERIFY(env.messages.lastText().contains(QStringLiteral("5")));

    // Patient 7 edited with 5 in the number box.
    QVERIFY(rec.Load(db, 7));
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("乙2"));
    // Renumbering patient 7 onto 5 is refused as well. The next checks show that neither row
    // changed.
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("5"), QDate(2024, 5, 1)), 0);
    QCOMPARE(env.messages.shown.size(), 2);

    QCOMPARE(scalar(db, QStringLiteral("SELECT Count(*) FROM T_患者")).toInt(), 2);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=5")).toString(), QStringLiteral("甲"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=7")).toString(), QStringLiteral("乙"));
    // Its own number is no duplicate.
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("7"), QDate(2024, 5, 1)), 7);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=7")).toString(), QStringLiteral("乙2"));
}

void TestKanjaData::numberWithLeftoverRowsIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert"); // one row under the number bound
    QTest::newRow("diseases") << QStringLiteral("T_傷病名")
                              << QStringLiteral("INSERT INTO T_傷病名 (患者ID, 行, 傷病名) VALUES (?, 1, '感冒')");
    QTest::newRow("summary") << QStringLiteral("T_月次診療")
                             << QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点) VALUES (?, 202401, 1000)");
    QTest::newRow("points") << QStringLiteral("T_月次診療点数")
                            << QStringLiteral("INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数) "
                                              "VALUES (?, 202401, 5, 1110, 288)");
    QTest::newRow("items") << QStringLiteral("T_月次診療明細")
                           << QStringLiteral("INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード) "
                                             "VALUES (?, 202401, 5, 1, 1110)");
}

void TestKanjaData::numberWithLeftoverRowsIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 7, QStringLiteral("乙"), QStringLiteral("ｵﾂ")));
    // Numbers 8 and 30 belong to no patient but still have a row in the table.
    QVERIFY(exec(db, insert, {8}));
    QVERIFY(exec(db, insert, {30}));
    QCOMPARE(rowsOf(db, table, 30), 1);

    // A new patient typed under 30, and patient 7 renumbered to 30: refused.
    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("丙"));
    // The typed number is refused while any dependent table still holds rows under it, for new
    // patients and renumbering alike.
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QStringLiteral("30"), QDate(2024, 5, 1)), 0);
    QCOMPARE(env.messages.lastText(), TKanjaData::LeftoverRowsMessage(30));
    QCOMPARE(env.messages.shown.last().caption, QStringLiteral("入力エラー"));
    TKanjaRecord seven;
    QVERIFY(seven.Load(db, 7));
    seven.setValue(QStringLiteral("氏名"), QStringLiteral("乙2"));
    QCOMPARE(TKanjaData::Save(db, seven, TKanjaData::Mode::Edit, QStringLiteral("30"), QDate(2024, 5, 1)), 0);
    QCOMPARE(env.messages.shown.size(), 2);
    QCOMPARE(env.messages.lastText(), TKanjaData::LeftoverRowsMessage(30));
    QCOMPARE(rowsOf(db, QStringLiteral("T_患者"), 30), 0);
    // Nothing moved: 30 has no patient and keeps its one leftover row, while 7 keeps every row and
    // its old name.
    QCOMPARE(rowsOf(db, table, 30), 1);
    for (const QString &t : kTables)
        QCOMPARE(rowsOf(db, t, 7), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=7")).toString(), QStringLiteral("乙"));

    // Without a typed number the new patient passes over 8 (Max + 1).
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1)), 9);
    QCOMPARE(rowsOf(db, table, 8), 1);
    QCOMPARE(env.messages.shown.size(), 2);
}

void TestKanjaData::renumberTakesRowsAlong()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 7, QStringLiteral("乙"), QStringLiteral("ｵﾂ")));
    QVERIFY(addPatient(db, 8, QStringLiteral("丁"), QStringLiteral("ﾃｲ")));
    TKanjaRecord rec;
    QVERIFY(rec.Load(db, 7));
    // Renumbering 7 to 20 moves its rows in all five tables and leaves patient 8 untouched. The
    // record follows the new id.
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("20"), QDate(2024, 5, 1)), 20);
    for (const QString &t : kTables) {
        QCOMPARE(rowsOf(db, t, 7), 0);
        QCOMPARE(rowsOf(db, t, 20), 1);
        QCOMPARE(rowsOf(db, t, 8), 1);
    }
    QCOMPARE(rec.loadedId(), 20);
}

void TestKanjaData::renumberFailureLeavesEverything()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 7, QStringLiteral("乙"), QStringLiteral("ｵﾂ")));
    // The trigger aborts any update of the last dependent table, so the renumber fails after the
    // earlier tables have been changed.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON T_月次診療明細 "
                                    "BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    TKanjaRecord rec;
    QVERIFY(rec.Load(db, 7));
    rec.setValue(QStringLiteral("氏名"), QStringLiteral("乙2"));
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::Edit, QStringLiteral("20"), QDate(2024, 5, 1)), 0);
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("患者データを登録できませんでした")));
    // Every table is back under 7, and the name change is not saved either, so the renumber and
    // the edit fail together.
    for (const QString &t : kTables) {
        QCOMPARE(rowsOf(db, t, 7), 1);
        QCOMPARE(rowsOf(db, t, 20), 0);
    }
    QCOMPARE(scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=7")).toString(), QStringLiteral("乙"));
    // The record keeps what was typed and its own number.
    QVERIFY(rec.isModified());
    QCOMPARE(rec.loadedId(), 7);
}

void TestKanjaData::deleteRemovesExactlyOnePatient()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 1, QStringLiteral("甲"), QStringLiteral("ｺｳ")));
    QVERIFY(addPatient(db, 2, QStringLiteral("乙"), QStringLiteral("ｵﾂ")));
    QVERIFY(addPatient(db, 12, QStringLiteral("丙"), QStringLiteral("ﾍｲ")));
    // Patient 12 also contains the digit 2 and must keep all of its rows.
    QVERIFY(TKanjaData::Delete(db, 2));
    for (const QString &t : kTables) {
        QCOMPARE(rowsOf(db, t, 2), 0);
        QCOMPARE(rowsOf(db, t, 1), 1);
        QCOMPARE(rowsOf(db, t, 12), 1);
    }
    QVERIFY(env.messages.shown.isEmpty());
}

void TestKanjaData::deleteFailureLeavesEverything()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 1, QStringLiteral("甲"), QStringLiteral("ｺｳ")));
    QVERIFY(addPatient(db, 2, QStringLiteral("乙"), QStringLiteral("ｵﾂ")));
    // The last table of the cascade refuses the delete.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON T_月次診療明細 "
                                    "BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    QVERIFY(!TKanjaData::Delete(db, 2));
    for (const QString &t : kTables) {
        QCOMPARE(rowsOf(db, t, 1), 1);
        QCOMPARE(rowsOf(db, t, 2), 1);
    }
    QCOMPARE(env.messages.shown.size(), 1);
    // The failure shows one error-icon dialog whose text starts with the delete-failure message.
    QCOMPARE(env.messages.shown.last().icon, Messages::Icon::Error);
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("患者データを削除できませんでした")));
    // The connection is usable again afterwards.
    QVERIFY(exec(db, QStringLiteral("DROP TRIGGER refuse")));
    QVERIFY(TKanjaData::Delete(db, 2));
    QCOMPARE(rowsOf(db, QStringLiteral("T_月次診療明細"), 2), 0);
}

void TestKanjaData::duplicateNameQuestion()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 1, QStringLiteral("山田 太郎"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")));

    // A name no other patient has is accepted without asking.
    QVERIFY(TKanjaData::ConfirmName(db, QStringLiteral("山田 次郎")));
    QVERIFY(env.messages.questions.isEmpty());

    // Queued answers are used in order: the first ConfirmName gets false, the second true, and
    // both ask the same question.
    env.messages.answers = {false, true};
    QVERIFY(!TKanjaData::ConfirmName(db, QStringLiteral("山田 太郎")));
    QVERIFY(TKanjaData::ConfirmName(db, QStringLiteral("山田 太郎")));
    QCOMPARE(env.messages.questions,
             QStringList({QStringLiteral("氏名が重複しています．続行しますか？"),
                          QStringLiteral("氏名が重複しています．続行しますか？")}));
    // The patient's own name is no duplicate of itself.
    QVERIFY(TKanjaData::ConfirmName(db, QStringLiteral("山田 太郎"), 1));
    // Passing the patient's own id asks nothing, so the question count stays at two.
    QCOMPARE(env.messages.questions.size(), 2);
}

void TestKanjaData::apostropheNameSavesAndIsFound()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // The name mixes an apostrophe, double quotes and brackets. It must save, be found by
    // NameExists, and be matched by prefix regardless of ASCII case.
    const QString name = QStringLiteral("O'Brien \"Jr\" [1]");
    TKanjaRecord rec;
    rec.Clear(db);
    rec.setValue(QStringLiteral("氏名"), name);
    rec.setValue(QStringLiteral("フリカナ"), QStringLiteral("ｵﾌﾞﾗｲｴﾝ"));
    QCOMPARE(TKanjaData::Save(db, rec, TKanjaData::Mode::New, QString(), QDate(2024, 5, 1)), 1);
    QVERIFY(TKanjaData::NameExists(db, name));
    QCOMPARE(ids(TKanjaSearch::Search(db, QString(), QStringLiteral("O'"))), QList<int>{1});
    QCOMPARE(ids(TKanjaSearch::Search(db, QString(), QStringLiteral("o'brien \"J"))), QList<int>{1});
    QCOMPARE(TKanjaSearch::Search(db, QString(), QStringLiteral("O'Brien \"Jr\" [1]")).first().simei, name);
}

void TestKanjaData::searchFoldsAndTakesTypedTextLiterally_data()
{
    QTest::addColumn<QString>("furigana");
    QTest::addColumn<QString>("simei");
    QTest::addColumn<QList<int>>("found");
    // 1 ﾔﾏﾀﾞ ﾀﾛｳ 山田 太郎, 2 ﾔﾏﾓﾄ 山本 100%, 3 ﾔﾏ_ﾀ 山_田, 4 ｶﾜｲ 河合
    QTest::newRow("both empty") << QString() << QString() << QList<int>{4, 3, 1, 2};
    // Hiragana and full-width katakana fold to the stored half-width reading. Voiced やまだ matches
    // only ﾔﾏﾀﾞ and not ﾔﾏ_ﾀ.
    QTest::newRow("hiragana") << QStringLiteral("やま") << QString() << QList<int>{3, 1, 2};
    QTest::newRow("full-width katakana") << QStringLiteral("ヤマダ") << QString() << QList<int>{1};
    QTest::newRow("voiced hiragana") << QStringLiteral("やまだ") << QString() << QList<int>{1};
    QTest::newRow("half-width") << QStringLiteral("ﾔﾏﾓ") << QString() << QList<int>{2};
    // Reading and name filters apply together.
    QTest::newRow("reading and name") << QStringLiteral("やま") << QStringLiteral("山本") << QList<int>{2};
    // Readings match from their start only, so a middle part finds nothing.
    QTest::newRow("prefix only") << QStringLiteral("まだ") << QString() << QList<int>{};
    // The underscore and percent sign are matched as themselves and act as no wildcard. A lone "%"
    // finds nothing, because names also match from their start.
    QTest::newRow("underscore is text") << QStringLiteral("ﾔﾏ_") << QString() << QList<int>{3};
    QTest::newRow("percent is text") << QString() << QStringLiteral("山本 100%") << QList<int>{2};
    QTest::newRow("percent alone") << QString() << QStringLiteral("%") << QList<int>{};
    QTest::newRow("full-width percent") << QString() << QStringLiteral("％") << QList<int>{};
    QTest::newRow("quote") << QString() << QStringLiteral("\"") << QList<int>{};
}

void TestKanjaData::searchFoldsAndTakesTypedTextLiterally()
{
    QFETCH(QString, furigana);
    QFETCH(QString, simei);
    QFETCH(QList<int>, found);
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 1, QStringLiteral("山田 太郎"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")));
    QVERIFY(addPatient(db, 2, QStringLiteral("山本 100%"), QStringLiteral("ﾔﾏﾓﾄ")));
    QVERIFY(addPatient(db, 3, QStringLiteral("山_田"), QStringLiteral("ﾔﾏ_ﾀ")));
    QVERIFY(addPatient(db, 4, QStringLiteral("河合"), QStringLiteral("ｶﾜｲ")));
    QCOMPARE(ids(TKanjaSearch::Search(db, furigana, simei)), found);
}

void TestKanjaData::searchSkipsPatientsWithoutReading()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(addPatient(db, 1, QStringLiteral("山田"), QStringLiteral("ﾔﾏﾀﾞ")));
    QVERIFY(addPatient(db, 2, QStringLiteral("読みなし"), QVariant()));
    // Patient 2 has no reading and patient 3 no name. CountAll and ListAll keep both, with the
    // null reading first, while a search with empty fields returns only patient 1.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, フリカナ) VALUES (3, 'ﾅﾏｴﾅｼ')")));
    QCOMPARE(TKanjaSearch::CountAll(db), 3);
    QCOMPARE(ids(TKanjaSearch::ListAll(db)), (QList<int>{2, 3, 1}));
    QCOMPARE(ids(TKanjaSearch::Search(db, QString(), QString())), QList<int>{1});
}

void TestKanjaData::readingOrderAndNavigation()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // Voiced kana sort right after their plain ones, not after the row.
    QVERIFY(addPatient(db, 1, QStringLiteral("木"), QStringLiteral("ｷ")));
    QVERIFY(addPatient(db, 2, QStringLiteral("賀"), QStringLiteral("ｶﾞ")));
    QVERIFY(addPatient(db, 3, QStringLiteral("香"), QStringLiteral("ｶ")));
    QVERIFY(addPatient(db, 4, QStringLiteral("学"), QStringLiteral("ｶﾞｸ")));
    // The reading order is ｶ, ｶﾞ, ｶﾞｸ, ｷ. ReadingOrder and ListAll must agree with it.
    const QList<int> order{3, 2, 4, 1};
    QCOMPARE(TKanjaData::ReadingOrder(db), order);
    QCOMPARE(ids(TKanjaSearch::ListAll(db)), order);
    // A voiced が does not fold to plain ｶ, so only 2 and 4 match.
    QCOMPARE(ids(TKanjaSearch::Search(db, QStringLiteral("が"), QString())), (QList<int>{2, 4}));
    // Neighbour steps forward or back in that order. It gives 0 past either end and for an id not
    // in the table.
    QCOMPARE(TKanjaData::Neighbour(db, 3, 1), 2);
    QCOMPARE(TKanjaData::Neighbour(db, 4, 1), 1);
    QCOMPARE(TKanjaData::Neighbour(db, 1, 1), 0);
    QCOMPARE(TKanjaData::Neighbour(db, 3, -1), 0);
    QCOMPARE(TKanjaData::Neighbour(db, 1, -1), 4);
    QCOMPARE(TKanjaData::Neighbour(db, 99, 1), 0);
}

void TestKanjaData::lawNamesAndTreatmentClasses()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    // The second value of each law row is the law number that LawName looks up; classes are keyed
    // by their code.
    QVERIFY(execScript(db, QStringLiteral("INSERT INTO T_法別番号 VALUES (1, 27, '老人保健');\n"
                                          "INSERT INTO T_法別番号 VALUES (2, 6, '組合');\n"
                                          "INSERT INTO T_診療区分 VALUES (12, '内科');\n"
                                          "INSERT INTO T_診療区分 VALUES (3, '外科');\n")));
    QCOMPARE(TKanjaData::LawName(db, 27), QStringLiteral("老人保健"));
    QCOMPARE(TKanjaData::LawName(db, TKanjaRecord::InsurerLawNumber(QStringLiteral("06123456"))), QStringLiteral("組合"));
    // A law number with no row gives an empty name.
    QCOMPARE(TKanjaData::LawName(db, 28), QString());
    const auto classes = TKanjaData::TreatmentClassList(db);
    QCOMPARE(classes.size(), 2);
    // Classes come sorted by code, each labelled with a two-digit zero-padded code, so 3 becomes
    // "03:外科".
    QCOMPARE(classes.at(0).first, 3);
    QCOMPARE(classes.at(0).second, QStringLiteral("03:外科"));
    QCOMPARE(classes.at(1).second, QStringLiteral("12:内科"));
}

QTEST_GUILESS_MAIN(TestKanjaData)
#include "tst_kanjadata.moc"
