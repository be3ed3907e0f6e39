/*
 * Tests the preset editor (TPresetEditor) and the set-examination editor (TSetKensaEditor) against
 * a fresh test database per test, reached through TestEnv and TDM1::DBYakuzai. Each test opens a
 * record with StartEdit or StartNew, calls Save, and then checks both the returned StepResult and
 * the stored rows, which the rows helper flattens into one comparable string. Fixed pins Clock so
 * that entry dates written by a save can be compared with fixed text. Refused saves, a save while
 * another connection holds the write lock, and a save that a trigger aborts part way are all
 * expected to leave the stored rows as they were.
 */
#include "master_support.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "masters/MasterPreset.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WriteLockHolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;

namespace {

// Pins Clock for the lifetime of the object so every save in the test stamps the same entry date.
// The destructor hands Clock::setFixed a null QDateTime.
struct Fixed {
    Fixed() { Clock::setFixed(QDateTime(QDate(2026, 4, 10), QTime(9, 0))); }
    ~Fixed() { Clock::setFixed(QDateTime()); }
};

// Runs sql on the drug database and flattens the result: columns are joined by '|', rows by ';',
// and SQL NULL becomes the text NULL, so a whole table state fits in one QCOMPARE. For example,
// rows (1,3,1.5) and (2,1,0) give "1|3|1.5;2|1|0". A failed query returns "(error)" so the
// comparison fails visibly, and an empty result gives an empty string.
QString rows(const QString &sql)
{
    QSqlQuery q(TDM1::DBYakuzai());
    if (!q.exec(sql))
        return QStringLiteral("(error)");
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cols.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}

// Builds a grid line holding only the code and the quantity; the name and unit fields stay empty,
// since these tests show Save works from the code and quantity.
TPresetLine line(const QString &code, const QString &suryo = QString())
{
    return TPresetLine{code, QString(), suryo, QString()};
}

QStringList codes(const QList<TPresetLine> &lines)
{
    QStringList out;
    for (const TPresetLine &l : lines)
        out << l.Code;
    return out;
}

} // namespace

class TestMasterPreset : public QObject {
    Q_OBJECT
private slots:
    void presetLoadsHeaderWithoutLines();
    void presetSaveNumbersLinesAndKeepsUseDate();
    void presetNewCodeAndRefusals();
    void presetSavedUnderAnotherCode();
    void presetFailedSaveKeepsNothing();
    void saveWhileAnotherProgramWritesSaysSo_data();
    void saveWhileAnotherProgramWritesSaysSo();
    void picksFillAndInsert_data();
    void picksFillAndInsert();
    void setCategoryAnywhere();
    void setPointsFormat();
    void setSaveStoresTrimmedContent();
    void setLoadsFirstFourAndHeaderAlone();
    void setRefusalsAndFailure();
};

// Preset 2 loses both of its items from T_薬剤 first, to show that StartEdit still returns the
// header.
void TestMasterPreset::presetLoadsHeaderWithoutLines()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    // Preset 2's items are gone from the master: it still opens with its name.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM T_薬剤 WHERE ID IN (2, 3)")));
    TPresetEditor editor;
    QVERIFY(editor.StartEdit(db, 2));
    QCOMPARE(editor.Code(), QStringLiteral("2"));
    QCOMPARE(editor.Name(), QStringLiteral("ｲﾁｮｳ"));
    QCOMPARE(editor.UseDate(), QStringLiteral("2026/3/1"));
    // The one line left is the empty row, which comes after the real lines, as preset 1 below
    // shows with its two lines.
    QCOMPARE(editor.Lines().size(), 1);
    QVERIFY(editor.StartEdit(db, 1));
    QCOMPARE(editor.EntryDate(), QStringLiteral("2026/1/5"));
    // A preset that has never been used shows this placeholder instead of a date.
    QCOMPARE(editor.UseDate(), QStringLiteral("----/--/--"));
    QCOMPARE(editor.Lines().size(), 2); // ｶﾞｽﾀｰ錠 and the empty row
    QCOMPARE(editor.Lines().at(0), (TPresetLine{"1", "ｶﾞｽﾀｰ錠", "2.00", "錠"}));
    // A code with no header row makes StartEdit fail.
    QVERIFY(!editor.StartEdit(db, 99));
}

void TestMasterPreset::presetSaveNumbersLinesAndKeepsUseDate()
{
    Fixed fixed;
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    TPresetEditor editor;
    QVERIFY(editor.StartEdit(db, 2));
    qint64 saved = 0;
    // Blank rows and the code x are left out of what is stored. The rest are renumbered from 1 in
    // grid order, and line("1") with no quantity is stored as 0, as the expected "1|3|1.5;2|1|0"
    // shows.
    const QList<TPresetLine> lines = {line("3", "1.50"), line(""), line("x", "9"), line("1"), line("")};
    const StepResult r = editor.Save(db, QStringLiteral("2"), QStringLiteral(" ｲﾁｮｳ2"), lines, &saved);
    QCOMPARE(int(r.kind), int(StepResult::Kind::Done));
    // The code passed is the one opened, so the save rewrites preset 2 rather than adding a new
    // one.
    QCOMPARE(saved, qint64(2));
    // The leading space of the name is kept. The entry date becomes the pinned day, while 最終利用日
    // keeps the value it had before the save.
    QCOMPARE(rows(QStringLiteral("SELECT 約束処方名, 登録年月日, 最終利用日 FROM T_約束処方名 WHERE ID = 2")),
             QStringLiteral(" ｲﾁｮｳ2|2026-04-10|2026-03-01"));
    QCOMPARE(rows(QStringLiteral("SELECT 行, 薬剤ID, 数量 FROM T_約束処方 WHERE ID = 2 ORDER BY 行")),
             QStringLiteral("1|3|1.5;2|1|0"));
    // Preset 1 is untouched.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM T_約束処方 WHERE ID = 1")), QStringLiteral("2"));
}

// Starts from empty preset tables, so StartNew has no existing code to follow and offers 1.
void TestMasterPreset::presetNewCodeAndRefusals()
{
    Fixed fixed;
    TestEnv env;
    QVERIFY(env.openDatabases());
    const QSqlDatabase db = TDM1::DBYakuzai();
    QVERIFY(MasterTestData::Load(db));
    QVERIFY(execScript(db, QStringLiteral("DELETE FROM T_約束処方名;\nDELETE FROM T_約束処方")));
    TPresetEditor editor;
    editor.StartNew(db);
    QCOMPARE(editor.Code(), QStringLiteral("1"));
    QCOMPARE(editor.EntryDate(), QStringLiteral("2026/4/10"));
    struct Case {
        QString name;
        QList<TPresetLine> lines;
        QString text;
    };
    // One case for each refusal: a blank name, no line whose code names a drug, and a quantity
    // that does not parse as a number.
    const QList<Case> refusals = {
        {QStringLiteral("  "), {line("1")}, QStringLiteral("約束処方名を入力してください。")},
        {QStringLiteral("A"), {line(""), line("abc")}, QStringLiteral("薬剤名を登録してください。")},
        {QStringLiteral("A"), {line("1", "1e5x")}, QStringLiteral("数量 1e5x は数値ではありません。")},
    };
    for (const Case &c : refusals) {
        const StepResult r = editor.Save(db, QString(), c.name, c.lines, nullptr);
        QCOMPARE(int(r.kind), int(StepResult::Kind::Refused));
        QCOMPARE(r.text, c.text);
    }
    // None of the refusals wrote a header row.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM T_約束処方名")), QStringLiteral("0"));
    qint64 saved = 0;
    QCOMPARE(int(editor.Save(db, QString(), QStringLiteral("A"), {line("1")}, &saved).kind),
             int(StepResult::Kind::Done));
    QCOMPARE(saved, qint64(1));
    // A preset saved for the first time has no last-use date, so the column stays NULL.
    QCOMPARE(rows(QStringLiteral("SELECT ID, 約束処方名, 最終利用日 FROM T_約束処方名")), QStringLiteral("1|A|NULL"));
}

void TestMasterPreset::presetSavedUnderAnotherCode()
{
    Fixed fixed;
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    const QString presets = QStringLiteral("SELECT ID, 約束処方名 FROM T_約束処方名 ORDER BY ID");
    const QString lines = QStringLiteral("SELECT ID, 行, 薬剤ID FROM T_約束処方 ORDER BY ID, 行");
    TPresetEditor editor;
    // Opens preset `opened` and saves it as `code`: the code used, or -1
    // when the save is refused.
    const auto saveAs = [&](qint64 opened, const QString &code, const QString &name, const QString &item) {
        qint64 saved = -1;
        if (!editor.StartEdit(db, opened)
            || editor.Save(db, code, name, {line(item)}, &saved).kind != StepResult::Kind::Done)
            return qint64(-1);
        return saved;
    };
    // Preset 2 saved under the free code 5: a new preset, 2 stays.
    QCOMPARE(saveAs(2, QStringLiteral(" 5 "), QStringLiteral("ｺﾋﾟｰ"), QStringLiteral("3")), qint64(5));
    QCOMPARE(rows(presets), QStringLiteral("1|ｶｾﾞｾｯﾄ;2|ｲﾁｮｳ;5|ｺﾋﾟｰ"));
    QCOMPARE(rows(lines), QStringLiteral("1|1|1;1|2|2;2|1|2;2|2|3;5|1|3"));
    // Under the code of preset 1: preset 1 is written over, 2 stays.
    QCOMPARE(saveAs(2, QStringLiteral("1"), QStringLiteral("ｳﾜｶﾞｷ"), QStringLiteral("4")), qint64(1));
    QCOMPARE(rows(presets), QStringLiteral("1|ｳﾜｶﾞｷ;2|ｲﾁｮｳ;5|ｺﾋﾟｰ"));
    QCOMPARE(rows(lines), QStringLiteral("1|1|4;2|1|2;2|2|3;5|1|3"));
    // A code typed outside the range is refused; an older file's code
    // beyond it, kept as opened, saves where it is.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_約束処方名 (ID, 約束処方名) VALUES (3000000000, 'ｵｵｷｲ')")));
    // The row inserted just above has a code far above the range that can be typed.
    QVERIFY(editor.StartEdit(db, 3000000000LL));
    // Typing a new code outside the range is refused with the shared range message, even though
    // the opened code is itself larger.
    const StepResult refused = editor.Save(db, QStringLiteral("100000000"), QStringLiteral("X"), {line("1")}, nullptr);
    QCOMPARE(int(refused.kind), int(StepResult::Kind::Refused));
    QCOMPARE(refused.text, TMasterItemEditor::CodeRangeText());
    // Saving under the unchanged code that was opened is accepted and keeps that code.
    QCOMPARE(saveAs(3000000000LL, QStringLiteral("3000000000"), QStringLiteral("ｵｵｷｲ2"), QStringLiteral("1")),
             qint64(3000000000LL));
    QCOMPARE(rows(presets), QStringLiteral("1|ｳﾜｶﾞｷ;2|ｲﾁｮｳ;5|ｺﾋﾟｰ;3000000000|ｵｵｷｲ2"));
}

void TestMasterPreset::presetFailedSaveKeepsNothing()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_約束処方 WHEN NEW.行 = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    TPresetEditor editor;
    QVERIFY(editor.StartEdit(db, 1));
    const StepResult r = editor.Save(db, QStringLiteral("1"), QStringLiteral("NEW"), {line("3"), line("4")}, nullptr);
    QCOMPARE(int(r.kind), int(StepResult::Kind::Refused));
    // The database's reason follows on the lines below.
    QVERIFY2(r.text.startsWith(PresetSaveFailedText() + QLatin1Char('\n')) && r.text.contains(QLatin1String("refused")),
             qPrintable(r.text));
    QCOMPARE(rows(QStringLiteral("SELECT 約束処方名, 登録年月日 FROM T_約束処方名 WHERE ID = 1")),
             QStringLiteral("ｶｾﾞｾｯﾄ|2026-01-05"));
    QCOMPARE(rows(QStringLiteral("SELECT 行, 薬剤ID, 数量 FROM T_約束処方 WHERE ID = 1 ORDER BY 行")),
             QStringLiteral("1|1|2;2|2|3"));
}

// Each row names which editor saves, and the query that reads the value that save would change.
void TestMasterPreset::saveWhileAnotherProgramWritesSaysSo_data()
{
    QTest::addColumn<bool>("setExamination");
    QTest::addColumn<QString>("stored");
    QTest::newRow("preset") << false << QStringLiteral("SELECT 約束処方名 FROM T_約束処方名 WHERE ID = 1");
    QTest::newRow("set examination") << true << QStringLiteral("SELECT 検査名 FROM T_セット検査名 WHERE ID = 1");
}

void TestMasterPreset::saveWhileAnotherProgramWritesSaysSo()
{
    QFETCH(bool, setExamination);
    QFETCH(QString, stored);
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    const QString before = rows(stored);
    TPresetEditor preset;
    TSetKensaEditor set;
    QVERIFY(setExamination ? set.StartEdit(db, 1) : preset.StartEdit(db, 1));
    StepResult r;
    {
        // Holds the database's write lock on another connection for the whole save. The lock is
        // released at the end of this block, before the checks below.
        WriteLockHolder other(db);
        QVERIFY(other.held());
        if (setExamination) {
            TSetKensaFields f = set.Fields();
            f.Name = QStringLiteral("NEW");
            r = set.Save(db, f, TSetKensaEditor::CompleteIndex(set.IjiKubunItems(), f.IjiKubun), nullptr);
        } else {
            r = preset.Save(db, QStringLiteral("1"), QStringLiteral("NEW"), {line("3")}, nullptr);
        }
    }
    QCOMPARE(int(r.kind), int(StepResult::Kind::Refused));
    // anotherProgramWritingFault returns an empty string when the refusal text is the one expected
    // for a database held by another writer.
    QCOMPARE(anotherProgramWritingFault(r.text, PresetSaveFailedText()), QString());
    QCOMPARE(rows(stored), before);
}

// The picks 4, 5, 6 are placed at row current. The first pick takes that row and the others are
// inserted after it. An empty row stays at the end, and last is the index of the row holding the
// last pick.
void TestMasterPreset::picksFillAndInsert_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("last");
    QTest::newRow("empty last row") << QStringList{"1", ""} << 1 << QStringList{"1", "4", "5", "6", ""} << 3;
    // On a filled line, 1 is overwritten by 4, and 2 moves down behind the inserted 5 and 6.
    QTest::newRow("on a line") << QStringList{"1", "2", ""} << 0 << QStringList{"4", "5", "6", "2", ""} << 2;
    QTest::newRow("on the last line") << QStringList{"1", "2", ""} << 1 << QStringList{"1", "4", "5", "6", ""} << 3;
}

void TestMasterPreset::picksFillAndInsert()
{
    QFETCH(QStringList, before);
    QFETCH(int, current);
    QFETCH(QStringList, after);
    QFETCH(int, last);
    QList<TPresetLine> grid;
    for (const QString &c : before)
        grid << line(c, c.isEmpty() ? QString() : QStringLiteral("1.00"));
    const int at = TPresetEditor::PlacePicks(grid, current, {line("4"), line("5"), line("6")});
    QCOMPARE(codes(grid), after);
    QCOMPARE(at, last);
}

void TestMasterPreset::setCategoryAnywhere()
{
    // The category list mixes short and long codes and names that contain digits, so a match can
    // come from either the code or the name.
    const QList<TIjiKubunItem> items = {{60, QStringLiteral("C")}, {1100, QStringLiteral("初診60")},
                                        {1600, QStringLiteral("注射")}, {2100, QStringLiteral("内服")},
                                        {6000, QStringLiteral("検査")}};
    // The first text holding what is typed, in its code or its name.
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("60")), 0);
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("1100")), 1);
    // 6 is found in code 60 before it would be found in 6000, so the first item wins.
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("6")), 0);
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("21")), 3);
    // 10 matches 1100 at index 1; 60 and the name C do not contain it.
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("10")), 1);
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("0")), 0);
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("検")), 4);
    // No code or name contains 9, and empty input also gives -1.
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QStringLiteral("9")), -1);
    QCOMPARE(TSetKensaEditor::CompleteIndex(items, QString()), -1);
    // A code whose digits stand in an earlier name: the earlier item, as
    // the list reads (60 in 初診60 before category 6000's own code).
    const QList<TIjiKubunItem> named = {{1100, QStringLiteral("初診6000")}, {6000, QStringLiteral("検査")}};
    QCOMPARE(TSetKensaEditor::CompleteIndex(named, QStringLiteral("6000")), 0);
}

void TestMasterPreset::setPointsFormat()
{
    // FormatTensu inserts thousands separators, passes already formatted text through unchanged,
    // and turns text that is not a number into 0. ParseTensu reads the separated form back.
    QCOMPARE(TSetKensaEditor::FormatTensu(QStringLiteral("1234")), QStringLiteral("1,234"));
    QCOMPARE(TSetKensaEditor::FormatTensu(QStringLiteral("1,234")), QStringLiteral("1,234"));
    QCOMPARE(TSetKensaEditor::FormatTensu(QStringLiteral("abc")), QStringLiteral("0"));
    QCOMPARE(TSetKensaEditor::ParseTensu(QStringLiteral("1,234")), std::optional<qint64>(1234));
}

void TestMasterPreset::setSaveStoresTrimmedContent()
{
    Fixed fixed;
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    // Gives 最終利用日 a known value so that the check below can show the save leaves it alone.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_セット検査名 SET 最終利用日 = '2026-02-02'")));
    TSetKensaEditor editor;
    QVERIFY(editor.StartEdit(db, 1));
    TSetKensaFields f = editor.Fields();
    QCOMPARE(f.Tensu, QStringLiteral("1,200"));
    f.Tensu = QStringLiteral("1,234");
    // The padded, blank and empty fields check that content is trimmed, blank entries are dropped,
    // and the kept ones are renumbered without gaps.
    f.Kensa[0] = QStringLiteral(" AST ");
    f.Kensa[1] = QStringLiteral("   ");
    f.Kensa[2] = QStringLiteral("GGT ");
    f.Kensa[3] = QString();
    qint64 saved = 0;
    const int cat = TSetKensaEditor::CompleteIndex(editor.IjiKubunItems(), f.IjiKubun);
    QCOMPARE(int(editor.Save(db, f, cat, &saved).kind), int(StepResult::Kind::Done));
    QCOMPARE(saved, qint64(1));
    // The separated points text is stored as the plain number 1234, and the entry date becomes the
    // pinned day.
    QCOMPARE(rows(QStringLiteral("SELECT Ｐコード, 点数, 登録年月日, 最終利用日 FROM T_セット検査名 WHERE ID = 1")),
             QStringLiteral("6000|1234|2026-04-10|2026-02-02"));
    QCOMPARE(rows(QStringLiteral("SELECT 行, 検査内容 FROM T_セット検査 WHERE ID = 1 ORDER BY 行")),
             QStringLiteral("1|AST;2|GGT"));
    // A new set with an empty code takes the next one.
    editor.StartNew(db);
    QCOMPARE(editor.Fields().Code, QStringLiteral("2"));
    // f still holds the fields edited for set 1. Only the code is cleared, so the new set is given
    // the next free code, 2.
    f.Code.clear();
    QCOMPARE(int(editor.Save(db, f, cat, &saved).kind), int(StepResult::Kind::Done));
    QCOMPARE(saved, qint64(2));
}

void TestMasterPreset::setLoadsFirstFourAndHeaderAlone()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    // Set 1 gets content rows 3 to 5 on top of its existing two. Set 2 gets a header with no
    // content rows and no entry date.
    QVERIFY(execScript(db, QStringLiteral("INSERT INTO T_セット検査名 (ID, Ｐコード, 検査名, 点数) VALUES (2, 6000, 'ﾅｼ', 5);\n"
                                    "INSERT INTO T_セット検査 (ID, 行, 検査内容) VALUES (1, 3, 'C'), (1, 4, 'D'), "
                                    "(1, 5, 'E')")));
    TSetKensaEditor editor;
    QVERIFY(editor.StartEdit(db, 1));
    // Only the first four content rows are loaded, so row 4 (D) fills the last field and row 5 (E)
    // is not shown.
    QCOMPARE(editor.Fields().Kensa[3], QStringLiteral("D"));
    // A set without content opens with its header.
    QVERIFY(editor.StartEdit(db, 2));
    QCOMPARE(editor.Fields().Name, QStringLiteral("ﾅｼ"));
    QCOMPARE(editor.Fields().IjiKubun, QStringLiteral("6000"));
    QCOMPARE(editor.EntryDate(), QStringLiteral("----/--/--"));
}

void TestMasterPreset::setRefusalsAndFailure()
{
    TestEnv env;
    QVERIFY(MasterTestData::Open(env));
    const QSqlDatabase db = TDM1::DBYakuzai();
    TSetKensaEditor editor;
    QVERIFY(editor.StartEdit(db, 1));
    const TSetKensaFields good = editor.Fields();
    const int cat = TSetKensaEditor::CompleteIndex(editor.IjiKubunItems(), good.IjiKubun);
    QVERIFY(cat >= 0);
    // Copies of the loaded fields, each spoiled in one way, so that each Save below fails for a
    // single reason.
    TSetKensaFields noName = good, noContent = good, badCode = good;
    noName.Name = QStringLiteral(" ");
    for (QString &k : noContent.Kensa)
        k = QStringLiteral(" ");
    badCode.IjiKubun = QStringLiteral("x");
    QCOMPARE(editor.Save(db, noName, cat, nullptr).text, QStringLiteral("セット検査名を入力してください。"));
    // A category index of -1, meaning nothing was chosen, is refused before anything is written.
    QCOMPARE(editor.Save(db, good, -1, nullptr).text, QStringLiteral("医事区分を選択してください。"));
    QCOMPARE(editor.Save(db, noContent, cat, nullptr).text, QStringLiteral("検査内容を入力してください。"));
    // A category code that is not a number gets the general save-failure text instead of a
    // field-specific refusal.
    QCOMPARE(editor.Save(db, badCode, cat, nullptr).text, PresetSaveFailedText());
    // The trigger aborts the second content row, so the rename below fails part way through the
    // write.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_セット検査 WHEN NEW.行 = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    TSetKensaFields renamed = good;
    renamed.Name = QStringLiteral("NEW");
    QVERIFY(editor.Save(db, renamed, cat, nullptr).text.startsWith(PresetSaveFailedText() + QLatin1Char('\n')));
    // The header keeps its old name and both content rows remain, so nothing of the failed save
    // was kept.
    QCOMPARE(rows(QStringLiteral("SELECT 検査名 FROM T_セット検査名 WHERE ID = 1")), QStringLiteral("ｾｲｶｶﾞｸｾｯﾄ"));
    QCOMPARE(rows(QStringLiteral("SELECT 行, 検査内容 FROM T_セット検査 WHERE ID = 1 ORDER BY 行")),
             QStringLiteral("1|AST;2|ALT"));
}

QTEST_GUILESS_MAIN(TestMasterPreset)
#include "tst_masterpreset.moc"
