/*
 * Tests TRegistration's saving, deleting, listing and printing against four registration tables,
 * with the law-name cache and the insurer back-fill alongside. Save takes the old cells of the
 * edited row (empty for a new record) and the new field texts, and returns an outcome with a kind,
 * the refused field, a message (Say), the cells as listed and a key. Each test opens fresh
 * databases through TestEnv, saves through TRegistration, and then checks the outcome and reads
 * the rows back, either through Load or with raw SQL.
 */
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "masters/Registration.h"
#include "masters/RegistrationTables.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace TestSupport;

// Registers the outcome kind with Qt's meta-type system.
Q_DECLARE_METATYPE(TRegOutcome::Kind)

namespace {

// Loads every listed row of the table; on failure it only warns and returns what rows holds, so a
// missing list shows up as a row mismatch instead of stopping the test.
QList<QStringList> rowsOf(const TRegTable &t)
{
    QList<QStringList> rows;
    if (!TRegistration::Load(t, rows))
        qWarning("list did not load");
    return rows;
}

// QStringList::value gives an empty string for a short row, so the result always has exactly one
// entry per row.
QStringList column(const QList<QStringList> &rows, int col)
{
    QStringList out;
    for (const QStringList &r : rows)
        out << r.value(col);
    return out;
}

// The listed row whose key column is key.
QStringList rowOf(const TRegTable &t, const QString &cell, int col)
{
    // Each call reloads the list, so the match reflects every earlier save; an empty list comes
    // back when no row matches.
    for (const QStringList &r : rowsOf(t))
        if (r.value(col) == cell)
            return r;
    return {};
}

// Reads the first value of a query on the Iryo database as text, which shows how values are
// stored, as opposed to how they are listed.
QString iryo(const QString &sql)
{
    return scalar(TDM1::DBIryo(), sql).toString();
}

} // namespace

class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    void fieldChecks_data();
    void fieldChecks();
    void lawNumbersAreUniqueAndShowTwoDigits();
    void lawNamesReachTheCacheWhenRebuilt();
    void categoriesInUseStay();
    void classesCompareNumbersAsIntegers();
    void insurersByTheirEightDigitForm();
    void backFillAddsEachNumberOnce();
    void deleteAsksOnlyForRecords();
    void attributeChoiceFollowsTheCode_data();
    void attributeChoiceFollowsTheCode();
    void printLinesNumberFromOne();
};

// table indexes the array built in fieldChecks (0 law numbers, 1 categories, 2 classes, 3
// insurers); texts are the fields in editing order and field is the index of the one refused.
void TestRegistration::fieldChecks_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message"); // "" with beep: a beep; "-" nothing said
    QTest::addColumn<bool>("beep");

    QTest::newRow("law: no number") << 0 << QStringList{"", "社保"} << 0 << "-" << false;
    QTest::newRow("law: no name") << 0 << QStringList{"6", " "} << 1 << "-" << false;
    QTest::newRow("law: 00") << 0 << QStringList{"00", "社保"} << 0 << "法別番号は１～９９で入力してください。" << false;
    QTest::newRow("law: letters") << 0 << QStringList{"a1", "社保"} << 0 << "法別番号は１～９９で入力してください。" << false;
    // The category and insurer-name checks refuse with an empty text, which the test reads as a
    // beep with no message.
    QTest::newRow("category: no name") << 1 << QStringList{"", "1", "1234"} << 0 << "" << true;
    QTest::newRow("category: code 6") << 1 << QStringList{"初診", "6", "1234"} << 1 << "" << true;
    QTest::newRow("category: no code") << 1 << QStringList{"初診", "", "1234"} << 1 << "" << true;
    QTest::newRow("category: three digits") << 1 << QStringList{"初診", "1", "123"} << 2 << "" << true;
    QTest::newRow("category: leading zero") << 1 << QStringList{"初診", "1", "0123"} << 2 << "" << true;
    QTest::newRow("category: letters") << 1 << QStringList{"初診", "1", "12A4"} << 2 << "" << true;
    QTest::newRow("class: no number") << 2 << QStringList{" ", "一般"} << 0 << "番号を入力してください。" << false;
    QTest::newRow("class: no name") << 2 << QStringList{"5", ""} << 1 << "診療区分名を入力してください。" << false;
    QTest::newRow("class: 0") << 2 << QStringList{"0", "一般"} << 0 << "番号は１～９９で入力してください。" << false;
    QTest::newRow("insurer: letters") << 3 << QStringList{"12a", "協会"} << 0 << "保険者番号の値が不正です。" << false;
    QTest::newRow("insurer: nine digits") << 3 << QStringList{"123456789", "協会"} << 0 << "保険者番号の値が不正です。" << false;
    QTest::newRow("insurer: zero") << 3 << QStringList{"00000000", "協会"} << 0 << "保険者番号の値が不正です。" << false;
    // Seven digits pass the insurer-number check, so this row is refused on the name instead.
    QTest::newRow("insurer: no name") << 3 << QStringList{"1234567", ""} << 1 << "" << true;
}

void TestRegistration::fieldChecks()
{
    QFETCH(int, table);
    QFETCH(QStringList, texts);
    QFETCH(int, field);
    QFETCH(QString, message);
    QFETCH(bool, beep);
    TestEnv env;
    QVERIFY(env.openDatabases());
    // The order here must match the table indexes used in fieldChecks_data.
    const TRegTable *tables[] = {&HobetuTable(), &IjiTable(), &SinryoKubunTable(), &SichosonTable()};
    const TRegTable &t = *tables[table];
    const TRegOutcome o = TRegistration::Save(t, {}, texts);
    QCOMPARE(o.kind, TRegOutcome::Kind::Refused);
    QCOMPARE(o.Field, field);
    // "-" rows are refused on a field, but their message step is Done, so nothing is shown.
    if (message == QLatin1String("-")) {
        QCOMPARE(o.Say.kind, StepResult::Kind::Done);
    } else {
        QCOMPARE(o.Say.kind, StepResult::Kind::Refused);
        QCOMPARE(o.Say.text, beep ? QString() : message);
    }
    // Nothing was written.
    QCOMPARE(scalar(t.Db(), QStringLiteral("SELECT COUNT(*) FROM ") + t.Table).toInt(), 0);
}

void TestRegistration::lawNumbersAreUniqueAndShowTwoDigits()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TRegTable &t = HobetuTable();
    // Cells come back with the number padded to two digits and the new ID last; the apostrophe
    // checks that the name is stored as given.
    TRegOutcome o = TRegistration::Save(t, {}, {"6", "社保'本人"});
    QVERIFY(o.ok());
    QCOMPARE(o.Cells, (QStringList{"", "06", "社保'本人", "1"}));
    QVERIFY(TRegistration::Save(t, {}, {"1", "社保"}).ok());
    // Rows list in number order, so 01 comes before 06 even though 06 was saved first.
    QCOMPARE(column(rowsOf(t), 1), (QStringList{"01", "06"}));

    // The same number again, as 06 or 6, is refused, for a new record and an edit alike.
    for (const QStringList &oldCells : {QStringList(), rowOf(t, "01", 1)}) {
        // The first pass is a new record and the second an edit of row 01; both collide with 06.
        o = TRegistration::Save(t, oldCells, {"06", "国保"});
        QCOMPARE(o.kind, TRegOutcome::Kind::Refused);
        QCOMPARE(o.Say.text, QStringLiteral("法別番号[06]は既に登録されています。"));
    }
    // An edit that keeps its own number saves, and shows it with two digits.
    o = TRegistration::Save(t, rowOf(t, "06", 1), {"7", "協会"});
    QVERIFY(o.ok());
    QCOMPARE(o.Cells.value(1), QStringLiteral("07"));
    // Saving "07" over the row that already holds 7 is not a duplicate of itself.
    QVERIFY(TRegistration::Save(t, rowOf(t, "07", 1), {"07", "協会けんぽ"}).ok());
    // Numbers are stored as plain integers without padding, and the edited row keeps ID 1.
    QCOMPARE(iryo("SELECT group_concat(法別番号 || ':' || 法別名 || ':' || ID, ',') FROM T_法別番号"),
             QStringLiteral("7:協会けんぽ:1,1:社保:2"));
}

void TestRegistration::lawNamesReachTheCacheWhenRebuilt()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QObject owner;
    CreateHoubetuBango(&owner);
    QVERIFY(TRegistration::Save(HobetuTable(), {}, {"39", "後期高齢"}).ok());
    // Saving does not refresh the cache; the name appears only after RebuildHoubetuBango.
    QCOMPARE(HoubetuName(39), QString());
    RebuildHoubetuBango();
    QCOMPARE(HoubetuName(39), QStringLiteral("後期高齢"));
    // Rebuilding keeps the cache under the owner given at creation.
    QCOMPARE(HoubetuBango->parent(), &owner);
    FreeHoubetuBango();
}

void TestRegistration::categoriesInUseStay()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TRegTable &t = IjiTable();
    QVERIFY(TRegistration::Save(t, {}, {"内服", "3", "2100"}).ok());
    QVERIFY(TRegistration::Save(t, {}, {"検査", "1", "6000"}).ok());
    // Two drugs and one set examination use Ｐコード 2100, so the messages below count 3 uses across
    // both tables.
    QVERIFY(exec(TDM1::DBYakuzai(), "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名) VALUES (1, 2100, 'A'), (2, 2100, 'B')"));
    QVERIFY(exec(TDM1::DBYakuzai(), "INSERT INTO T_セット検査名 (ID, Ｐコード, 検査名) VALUES (1, 2100, 'S')"));

    const QStringList used = rowOf(t, "2100", 2);
    QCOMPARE(used, (QStringList{"内服", "日数", "2100", "3", "1"}));
    const StepResult ask = TRegistration::AskDelete(t, used);
    QCOMPARE(ask.kind, StepResult::Kind::Refused);
    QCOMPARE(ask.text, QStringLiteral("医事区分[内服]は点数マスターの3件で使用されているため削除できません。"));
    QString error;
    // Delete refuses with the same text that AskDelete gave.
    QVERIFY(!TRegistration::Delete(t, used, &error));
    QCOMPARE(error, ask.text);
    // Renumbering is refused; a new name and attribute are not.
    TRegOutcome o = TRegistration::Save(t, used, {"内服", "3", "2110"});
    QCOMPARE(o.kind, TRegOutcome::Kind::Refused);
    QCOMPARE(o.Say.text, QStringLiteral("医事区分[内服]は点数マスターの3件で使用されているためＰコードを変更できません。"));
    // Changing the attribute code from 3 to 2 changes the attribute text in the cells from 日数 to
    // 回数.
    o = TRegistration::Save(t, used, {"内服薬", "2", "2100"});
    QVERIFY(o.ok());
    QCOMPARE(o.Cells, (QStringList{"内服薬", "回数", "2100", "2", "1"}));
    // A Ｐコード held by another category is refused on its field.
    o = TRegistration::Save(t, rowOf(t, "6000", 2), {"検査", "1", "2100"});
    QCOMPARE(o.kind, TRegOutcome::Kind::Refused);
    QCOMPARE(o.Field, 2);
    QCOMPARE(o.Say.text, QStringLiteral("Ｐコード[2100]は既に登録されています。"));
    // The unused one goes.
    const QStringList unused = rowOf(t, "6000", 2);
    QCOMPARE(TRegistration::AskDelete(t, unused).text, QStringLiteral("医事名称[検査] を削除してもよろしいですか？"));
    QVERIFY(TRegistration::Delete(t, unused));
    // Only the category in use remains.
    QCOMPARE(column(rowsOf(t), 2), QStringList{"2100"});
}

void TestRegistration::classesCompareNumbersAsIntegers()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TRegTable &t = SinryoKubunTable();
    // Saved out of order so that the list order below must come from sorting.
    for (const char *n : {"7", "1", "3"})
        QVERIFY(TRegistration::Save(t, {}, {n, QStringLiteral("区分") + n}).ok());
    // "05" is normalised to 5 in the cells, and the list then sorts numerically: 1, 3, 5, 7.
    TRegOutcome o = TRegistration::Save(t, {}, {"05", "一般"});
    QVERIFY(o.ok());
    QCOMPARE(o.Cells, (QStringList{"5", "一般"}));
    QCOMPARE(column(rowsOf(t), 0), (QStringList{"1", "3", "5", "7"}));

    // 03 is 3: the question names the class that holds it.
    o = TRegistration::Save(t, {}, {"03", "別"});
    // A duplicate class number asks whether to cancel instead of refusing, and names the class
    // that already holds the number.
    QCOMPARE(o.kind, TRegOutcome::Kind::AskCancel);
    QCOMPARE(o.Field, 0);
    QCOMPARE(o.Say.text, QStringLiteral("指定された番号は既に『区分3』で使用されています。\r\n登録をキャンセルしますか？"));

    // A class no patient holds may be renumbered; one in use may not, nor be deleted.
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_患者 (患者ID, 氏名, 診療区分) VALUES (1, 'A', 3), (2, 'B', 3)"));
    o = TRegistration::Save(t, {"7", "区分7"}, {"9", "区分9"});
    QVERIFY(o.ok());
    // Key carries the saved class number, here the new number 9.
    QCOMPARE(o.Key, 9);
    o = TRegistration::Save(t, {"3", "区分3"}, {"4", "区分3"});
    QCOMPARE(o.kind, TRegOutcome::Kind::Refused);
    QCOMPARE(o.Say.text, QStringLiteral("診療区分[区分3]は患者2件で使用されているため番号を変更できません。"));
    // Keeping the number while changing the name is allowed even though the class is in use.
    QVERIFY(TRegistration::Save(t, {"3", "区分3"}, {"3", "外来"}).ok());
    QCOMPARE(TRegistration::AskDelete(t, {"3", "外来"}).text,
             QStringLiteral("診療区分[外来]は患者2件で使用されているため削除できません。"));
    // An unused class gets a plain confirmation that names only the class.
    QCOMPARE(TRegistration::AskDelete(t, {"5", "一般"}).text, QStringLiteral("一般を削除してもよろしいですか？"));
    QCOMPARE(iryo("SELECT group_concat(診療ID || ':' || 診療区分名, ',') FROM (SELECT * FROM T_診療区分 ORDER BY 診療ID)"),
             QStringLiteral("1:区分1,3:外来,5:一般,9:区分9"));
}

void TestRegistration::insurersByTheirEightDigitForm()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TRegTable &t = SichosonTable();
    TRegOutcome o = TRegistration::Save(t, {}, {"01234567", "北市"});
    QVERIFY(o.ok());
    // "01234567" is stored and listed as the integer 1234567, while the duplicate message below
    // shows the eight-digit form.
    QCOMPARE(o.Cells, (QStringList{"1234567", "北市", "1"}));
    QCOMPARE(iryo("SELECT typeof(保険者番号) || ':' || 保険者番号 FROM T_保険者マスター"), QStringLiteral("integer:1234567"));
    o = TRegistration::Save(t, {}, {"1234567", "南市"});
    QCOMPARE(o.kind, TRegOutcome::Kind::Refused);
    QCOMPARE(o.Say.text, QStringLiteral("保険者番号[01234567]は既に登録されています。"));
    // Stored numbers list in number order; a number that is no integer is passed over.
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (5, 138, '東'), (6, 'X1', '謎')"));
    // 138 lists before 1234567 by value, and X1 is left out of the list.
    QCOMPARE(column(rowsOf(t), 0), (QStringList{"138", "1234567"}));
    // With an empty name cell, the question leaves out the name brackets.
    QCOMPARE(TRegistration::AskDelete(t, {"138", "", "5"}).text, QStringLiteral("保険者番号[138]を削除してもよろしいですか？"));
    QCOMPARE(TRegistration::AskDelete(t, {"138", "東", "5"}).text,
             QStringLiteral("保険者番号[138][東]を削除してもよろしいですか？"));
    // Unlike the law-number question, the insurer question has No preselected.
    QVERIFY(TRegistration::AskDelete(t, {"138", "東", "5"}).defaultNo);
    // The list print lists every stored insurer, by the stored number.
    QList<QStringList> lines;
    QVERIFY(TRegistration::PrintLines(t, lines));
    // The print takes the stored numbers as they are, X1 included, in number order.
    QCOMPARE(lines, (QList<QStringList>{{"138", "東"}, {"1234567", "北市"}, {"X1", "謎"}}));
}

void TestRegistration::backFillAddsEachNumberOnce()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (4, 12345678, '既存')"));
    // 1234567 and 01234567 are one number, and 8 repeats it; 12345678 is already stored; the
    // empty, ABC and NULL values add nothing. That leaves 1234567 and 7654321.
    QVERIFY(exec(TDM1::DBIryo(),
                 "INSERT INTO T_患者 (患者ID, 保険者番号) VALUES (1, '1234567'), (2, '01234567'), (3, '07654321'),"
                 " (4, '12345678'), (5, ''), (6, 'ABC'), (7, NULL), (8, '1234567')"));
    QString error;
    QCOMPARE(AddMissingInsurers(TDM1::DBIryo(), &error), 2);
    QCOMPARE(AddedInsurersText(2), QStringLiteral("２件追加しました"));
    // The added numbers get IDs 5 and 6 after the existing 4, and empty names.
    QCOMPARE(iryo("SELECT group_concat(ID || ':' || 保険者番号 || ':' || 保険者名, ',') FROM T_保険者マスター"),
             QStringLiteral("4:12345678:既存,5:1234567:,6:7654321:"));
    // A second run finds nothing left to add.
    QCOMPARE(AddMissingInsurers(TDM1::DBIryo(), &error), 0);
    QCOMPARE(AddedInsurersText(0), QStringLiteral("追加する保険者番号はありませんでした"));
}

void TestRegistration::deleteAsksOnlyForRecords()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    const TRegTable &t = HobetuTable();
    QVERIFY(TRegistration::Save(t, {}, {"6", "社保"}).ok());
    // The empty row below the records holds nothing to delete.
    QCOMPARE(TRegistration::AskDelete(t, {"", "", "", ""}).kind, StepResult::Kind::Done);
    QVERIFY(TRegistration::Delete(t, {"", "", "", ""}));
    const StepResult ask = TRegistration::AskDelete(t, rowOf(t, "06", 1));
    QCOMPARE(ask.kind, StepResult::Kind::Confirm);
    QVERIFY(!ask.defaultNo);  // the law-number question has Yes preselected
    QCOMPARE(ask.text, QStringLiteral("法別番号[06] [社保]を削除してもよろしいですか？"));
    QVERIFY(TRegistration::Delete(t, rowOf(t, "06", 1)));
    QCOMPARE(rowsOf(t).size(), 0);
}

void TestRegistration::attributeChoiceFollowsTheCode_data()
{
    QTest::addColumn<QString>("code");
    // -2 stands for an empty optional, through value_or in the test.
    QTest::addColumn<int>("choice"); // -2: left as it is
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("5") << "5" << 5;
    // Codes 0, 3 and 5 map to their own value, an empty code gives -1 and 8 gives no choice.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("8") << "8" << -2;
}

void TestRegistration::attributeChoiceFollowsTheCode()
{
    QFETCH(QString, code);
    QFETCH(int, choice);
    QCOMPARE(IjiAttributeChoice(code).value_or(-2), choice);
}

void TestRegistration::printLinesNumberFromOne()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    // 1110 is inserted after 6000 but prints first, so the print is in Ｐコード order, numbered from
    // 1.
    QVERIFY(exec(TDM1::DBYakuzai(), "INSERT INTO Ｐコード (ID, Ｐコード, 医事名称, 医事属性) VALUES"
                                    " (1, 6000, '検査', 1), (2, 1110, '初診', 9)"));
    QList<QStringList> lines;
    QVERIFY(TRegistration::PrintLines(IjiTable(), lines));
    // Attribute 1 prints as 自動 and 9 prints empty; Ｐコード prints in full-width digits.
    QCOMPARE(lines, (QList<QStringList>{{"1", "初診", "", "１１１０"}, {"2", "検査", "自動", "６０００"}}));
    QVERIFY(exec(TDM1::DBIryo(), "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 6, '社保'), (2, 0, 'ゼロ')"));
    QVERIFY(TRegistration::PrintLines(HobetuTable(), lines));
    // PrintLines replaces what lines held; law number 0 is left out, and 6 prints as full-width
    // ０６.
    QCOMPARE(lines, (QList<QStringList>{{"０６", "社保"}}));
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
