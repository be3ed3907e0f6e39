/*
 * Tests the single-item master editor against T_薬剤 in the yakuzai database. Each test builds a
 * fresh TestEnv, usually loads the shared master test data, and drives a TMasterItemEditor through
 * StartNew or StartEdit and then Save. It reads the stored row back with the local row helper.
 * Save answers with a StepResult whose kind is Done, Refused or Confirm, and the tests pass false
 * as the third argument to see a question and true to go past it. NextId, IjiKubunList,
 * CompleteIndex and FormatTensu are static and are checked without an editor, while Fixed pins
 * Clock so stored modification dates can be compared exactly.
 */
#include "master_support.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "masters/MasterItem.h"
#include "masters/MasterList.h"
#include "testsupport/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

namespace {

// One stored row as text: column=value pairs.
QString row(int id, const QString &columns)
{
    QSqlQuery q(TDM1::DBYakuzai());
    // The columns text is spliced into the SQL rather than bound, so callers may pass a list of
    // names or "*". Only the ID is a bind value.
    q.prepare(QStringLiteral("SELECT %1 FROM T_薬剤 WHERE ID = ?").arg(columns));
    q.addBindValue(id);
    // A failed query and a missing row both give "(none)", so comparing against an expected row
    // also fails when the row is absent.
    if (!q.exec() || !q.next())
        return QStringLiteral("(none)");
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i)
        out << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    return out.join(QLatin1Char('|'));
}

int itemCount()
{
    // Counts every row of the table; the tests expect 8 after the shared test data loads and no
    // row was added.
    return scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_薬剤")).toInt();
}

TMasterItemFields newItem(const QString &name)
{
    // A valid new item with category 2100, kind 4 and amount 12.5. Code is left unset, so a save
    // of these fields takes the next free code.
    TMasterItemFields f;
    f.IjiKubun = QStringLiteral("2100");
    f.Name = name;
    f.Keisan = QStringLiteral("4");
    f.Siyo = f.Meisai = f.Tenma = f.Sinryo = QStringLiteral("0");
    f.Tensu = QStringLiteral("12.5");
    f.InitSuryo = QStringLiteral("0");
    return f;
}

struct Fixed {
    // Holding a Fixed on the stack fixes the time Save stamps into 修正年月日. The destructor resets
    // Clock with a null QDateTime so later tests see the real time again.
    Fixed() { Clock::setFixed(QDateTime(QDate(2026, 4, 10), QTime(9, 0))); }
    ~Fixed() { Clock::setFixed(QDateTime()); }
};

} // namespace

class TestMasterItem : public QObject {
    Q_OBJECT
private slots:
    void newCodeFollowsHighest();
    void categoriesOfEachKind();
    void amountShownByKind_data();
    void amountShownByKind();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void newItemStoresFields();
    void overwriteAsksFirstAndKeepsOtherColumns();
    void editKeepsWhatItCannotShow();
    void codesBeyondEightDigitsOfAnOlderFile();
};

void TestMasterItem::newCodeFollowsHighest()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBYakuzai();
    // On databases with no rows the first code is 1.
    QCOMPARE(TMasterItemEditor::NextId(db), std::optional<qint64>(1));
    QVERIFY(MasterTestData::Load(db));
    TMasterItemEditor editor;
    editor.StartNew(db, mkNaifuku);
    // After the test data loads, the highest ID is 8, so a new item is offered code 9.
    QCOMPARE(editor.Fields().Code, QStringLiteral("9"));
    QCOMPARE(editor.Fields().IjiKubun, QStringLiteral("2100"));
    // An empty code takes the next one when saved.
    TMasterItemFields f = newItem(QStringLiteral("ﾃｽﾄ"));
    // Row 20 is inserted after StartNew already showed 9. The saved ID of 21 therefore shows the
    // code is worked out again at save time.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (20, 2100, 'x')")));
    qint64 id = 0;
    // Save writes the chosen ID through the out pointer.
    QCOMPARE(editor.Save(db, f, false, &id).kind, StepResult::Kind::Done);
    QCOMPARE(id, qint64(21));
    QCOMPARE(row(21, QStringLiteral("薬剤名")), QStringLiteral("ﾃｽﾄ"));
}

void TestMasterItem::categoriesOfEachKind()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    // Each kind gets its own category list; the 外用 kind has exactly one entry here.
    const QList<TIjiKubunItem> gaiyo = TMasterItemEditor::IjiKubunList(db, mkGaiyo);
    QCOMPARE(gaiyo.size(), 1);
    QCOMPARE(gaiyo.first().Text(), QStringLiteral("2300|外用薬剤"));
    const QList<TIjiKubunItem> iji = TMasterItemEditor::IjiKubunList(db, mkIji);
    QStringList texts;
    for (const TIjiKubunItem &item : iji)
        texts << item.Text();
    QCOMPARE(texts, (QStringList{"1110|初診", "2310|外用調剤", "2350|外用処方", "6000|検査"}));
    // CompleteIndex returns the index of the first item whose code starts with the typed text.
    // "23" first matches 2310 at index 1, and "235" matches 2350 at index 2. "5" starts no code
    // even though 2350 contains a 5, so it gives -1, and so does empty text.
    QCOMPARE(TMasterItemEditor::CompleteIndex(iji, QStringLiteral("23")), 1);
    QCOMPARE(TMasterItemEditor::CompleteIndex(iji, QStringLiteral("235")), 2);
    QCOMPARE(TMasterItemEditor::CompleteIndex(iji, QStringLiteral("5")), -1);
    QCOMPARE(TMasterItemEditor::CompleteIndex(iji, QString()), -1);
}

void TestMasterItem::amountShownByKind_data()
{
    QTest::addColumn<QString>("keisan");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shown");
    // Kind 1 groups thousands with no decimals, while kinds 2 and 4 show two decimals. Already
    // grouped input such as "1,234" is accepted. An empty kind, an amount that does not parse, or
    // misplaced separators like "12,34" give an empty string.
    QTest::newRow("points") << "1" << "1234" << "1,234";
    QTest::newRow("points grouped") << "1" << "1,234" << "1,234";
    QTest::newRow("surcharge") << "2" << "12.5" << "12.50";
    QTest::newRow("price") << "4" << "1234.5" << "1,234.50";
    QTest::newRow("no kind") << "" << "12" << "";
    QTest::newRow("not a number") << "1" << "1.2.3" << "";
    QTest::newRow("bad grouping") << "1" << "12,34" << "";
}

void TestMasterItem::amountShownByKind()
{
    QFETCH(QString, keisan);
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    QCOMPARE(TMasterItemEditor::FormatTensu(keisan, amount), shown);
}

void TestMasterItem::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Each row breaks one field of an otherwise valid item. A name made only of full-width and
    // ASCII spaces counts as blank.
    QTest::newRow("blank name") << "name" << "　 " << "医事名称に入力がありません。";
    QTest::newRow("no category") << "category" << "" << "医事区分に入力がありません。";
    QTest::newRow("category not listed") << "category" << "9999" << "医事区分 9999 は登録されていません。\n各種登録 → 医事区分登録 で登録してください。";
    QTest::newRow("amount") << "amount" << "1.2.3" << "点数・薬価は数値で入力してください。";
    QTest::newRow("code") << "code" << "12a" << "コードは数字で入力してください。";
    // Codes must lie in 1..99999999, so both nine digits and 0 are refused with the same message.
    QTest::newRow("code of 9 digits") << "code" << "100000000" << "コードは1～99999999で入力してください。";
    QTest::newRow("code 0") << "code" << "0" << "コードは1～99999999で入力してください。";
    // Control characters are reported by their code point in U+ form.
    QTest::newRow("NUL in the name") << "name" << QStringLiteral("a%1b").arg(QChar(0)) << "医事名称に使えない文字（U+0000）があります。";
    QTest::newRow("tab in the unit") << "unit" << "錠\t" << "単位に使えない文字（U+0009）があります。";
}

void TestMasterItem::refusalsWriteNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    TMasterItemEditor editor;
    editor.StartNew(db, mkNaifuku);
    TMasterItemFields f = newItem(QStringLiteral("ﾃｽﾄ"));
    if (field == QLatin1String("name"))
        f.Name = value;
    else if (field == QLatin1String("category"))
        f.IjiKubun = value;
    else if (field == QLatin1String("amount"))
        f.Tensu = value;
    else if (field == QLatin1String("unit"))
        f.Tani = value;
    else
        f.Code = value;
    // Passing true means no Confirm step can stand in for the refusal. The count staying at 8
    // shows nothing was written.
    const StepResult step = editor.Save(db, f, true, nullptr);
    QCOMPARE(step.kind, StepResult::Kind::Refused);
    QCOMPARE(step.text, message);
    QCOMPARE(itemCount(), 8);
}

void TestMasterItem::newItemStoresFields()
{
    TestEnv env;
    Fixed clock;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    TMasterItemEditor editor;
    editor.StartNew(db, mkIji);
    // The leading and trailing spaces are kept in the stored name, as the row below shows.
    TMasterItemFields f = newItem(QStringLiteral(" ｹﾝｻ "));
    f.Code = QStringLiteral("30");
    f.IjiKubun = QStringLiteral("6000");
    f.Keisan = QStringLiteral("1");
    f.Sinryo = QStringLiteral("1");
    // A grouped amount with five decimals is stored as 1234.5679, rounded to four places.
    f.Tensu = QStringLiteral("1,234.56789");
    f.InitSuryo = QStringLiteral("12");
    qint64 id = 0;
    QCOMPARE(editor.Save(db, f, false, &id).kind, StepResult::Kind::Done);
    QCOMPARE(id, qint64(30));
    // The name as typed, an empty unit as NULL, the amount to four decimals.
    QCOMPARE(row(30, QStringLiteral("Ｐコード, 薬剤名, 計算区分, 診療日数, 点数・薬価, 単位, プリセット, 修正年月日, "
                                    "最終使用日, 診療区分, 重量")),
             QStringLiteral("6000| ｹﾝｻ |1|1|1234.5679|NULL|12|2026-04-10|NULL|NULL|NULL"));
    // typeof reports SQLite storage classes: the amount is stored as real and the kind as integer,
    // though both were entered as text.
    QCOMPARE(scalar(db, QStringLiteral("SELECT typeof(点数・薬価) || typeof(計算区分) FROM T_薬剤 WHERE ID = 30")).toString(),
             QStringLiteral("realinteger"));
}

void TestMasterItem::overwriteAsksFirstAndKeepsOtherColumns()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    TMasterItemEditor editor;
    editor.StartNew(db, mkNaifuku);
    TMasterItemFields f = newItem(QStringLiteral("ｼﾝﾔｸ"));
    f.Code = QStringLiteral("1");
    f.Tani = QStringLiteral("包");
    // Snapshot of the whole row, used to prove the question alone changes nothing.
    const QString before = row(1, QStringLiteral("*"));
    // Code 1 is already used. With false, Save asks first, names the stored item, and suggests No
    // as the default.
    const StepResult ask = editor.Save(db, f, false, nullptr);
    QCOMPARE(ask.kind, StepResult::Kind::Confirm);
    QCOMPARE(ask.text, QStringLiteral("コード 1 は『ｶﾞｽﾀｰ錠』で登録済みです。上書きしますか？"));
    QVERIFY(ask.defaultNo);
    QCOMPARE(row(1, QStringLiteral("*")), before);
    // Answering yes updates in place: the name, unit and amount change while 最終使用日, 診療区分 and 重量
    // keep their stored values. The count of 8 shows no row was added.
    QCOMPARE(editor.Save(db, f, true, nullptr).kind, StepResult::Kind::Done);
    QCOMPARE(row(1, QStringLiteral("薬剤名, 単位, 点数・薬価, 最終使用日, 診療区分, 重量")),
             QStringLiteral("ｼﾝﾔｸ|包|12.5|2026-02-01|21|0.25"));
    QCOMPARE(itemCount(), 8);
}

void TestMasterItem::editKeepsWhatItCannotShow()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    TMasterItemEditor editor;
    // StartEdit returns false when no row has the given ID.
    QVERIFY(!editor.StartEdit(db, 99, mkNaifuku));
    QVERIFY(editor.StartEdit(db, MasterTestData::Aspirin, mkNaifuku));
    // 計算区分 7 shows empty, and so does the amount; the quantity whole.
    QCOMPARE(editor.Fields().Keisan, QString());
    QCOMPARE(editor.Fields().Tensu, QString());
    QCOMPARE(editor.Fields().InitSuryo, QStringLiteral("1"));
    TMasterItemFields f = editor.Fields();
    f.Name = QStringLiteral("ｱｽﾋﾟﾘﾝ100");
    // The shown fields were not touched, so the stored kind 7, amount 3.14159 and preset 1.5
    // survive the save even though they were shown empty or as 1.
    QCOMPARE(editor.Save(db, f, false, nullptr).kind, StepResult::Kind::Done);
    QCOMPARE(row(8, QStringLiteral("薬剤名, 計算区分, 点数・薬価, プリセット")), QStringLiteral("ｱｽﾋﾟﾘﾝ100|7|3.14159|1.5"));

    // What is typed is stored.
    QVERIFY(editor.StartEdit(db, MasterTestData::Aspirin, mkNaifuku));
    f = editor.Fields();
    // Once the fields are changed, the typed values replace the stored ones.
    f.Keisan = QStringLiteral("4");
    f.Tensu = QStringLiteral("3.2");
    f.InitSuryo = QStringLiteral("2");
    QCOMPARE(editor.Save(db, f, false, nullptr).kind, StepResult::Kind::Done);
    QCOMPARE(row(8, QStringLiteral("計算区分, 点数・薬価, プリセット")), QStringLiteral("4|3.2|2"));

    // An item of kind 1 shown with its amount to two decimals.
    QVERIFY(editor.StartEdit(db, MasterTestData::Gaster, mkNaifuku));
    QCOMPARE(editor.Fields().Tensu, QStringLiteral("1,234.50"));
    QCOMPARE(editor.Fields().IjiKubun, QStringLiteral("2100"));
}

void TestMasterItem::codesBeyondEightDigitsOfAnOlderFile()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    // An ID far above eight digits and above the signed 32-bit range, as an older file may hold.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 計算区分) VALUES (3000000000, 2100, 'ｵｵｷｲ', 4)")));
    // The new code follows the highest within 8 digits, never a wrapped one.
    TMasterItemEditor editor;
    editor.StartNew(db, mkNaifuku);
    // Code 9 is still offered, so the oversized row is ignored when picking the next code.
    QCOMPARE(editor.Fields().Code, QStringLiteral("9"));
    qint64 id = 0;
    QCOMPARE(editor.Save(db, newItem(QStringLiteral("ｱﾀﾗｼｲ")), false, &id).kind, StepResult::Kind::Done);
    QCOMPARE(id, qint64(9));
    // With 99999999 taken the lowest free code comes next.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (99999999, 2100, 'ｻｲｺﾞ')")));
    // With 99999999 taken and 1..9 in use, NextId falls back to the lowest unused code, 10.
    QCOMPARE(TMasterItemEditor::NextId(db), std::optional<qint64>(10));
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID = 1")));
    // Freeing ID 1 makes it the lowest unused code.
    QCOMPARE(TMasterItemEditor::NextId(db), std::optional<qint64>(1));

    // The list shows the older file's row with its code, the editor opens
    // and saves it, and the list deletes it.
    TMasterList list(mkNaifuku);
    QVERIFY(list.Load(db));
    // The list finds and reports the row by its full 64-bit ID.
    const int r = list.FindId(3000000000LL);
    QVERIFY(r >= 0);
    QCOMPARE(list.RowId(r), std::optional<qint64>(3000000000LL));
    QVERIFY(editor.StartEdit(db, 3000000000LL, mkNaifuku));
    QCOMPARE(editor.Fields().Code, QStringLiteral("3000000000"));
    TMasterItemFields f = editor.Fields();
    f.Name = QStringLiteral("ｵｵｷｲ2");
    // An empty text means neither a refusal nor a question, although this code lies outside the
    // 1..99999999 range that new codes must keep.
    QCOMPARE(editor.Save(db, f, false, &id).text, QString());
    QCOMPARE(id, qint64(3000000000LL));
    QCOMPARE(scalar(db, QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = 3000000000")).toString(), QStringLiteral("ｵｵｷｲ2"));
    QVERIFY(list.Load(db));
    const int again = list.FindId(3000000000LL);
    // Equal start and end rows delete that single row.
    QVERIFY(list.Delete(db, again, again));
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_薬剤 WHERE ID = 3000000000")).toInt(), 0);
    // No row with a negative ID appears afterwards.
    QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_薬剤 WHERE ID < 0")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestMasterItem)
#include "tst_masteritem.moc"
