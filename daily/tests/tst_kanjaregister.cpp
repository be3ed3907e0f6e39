/*
 * Checks the patient register controller TKanjaRegister against a fresh test database: starting a
 * new record, jumping by the number box, registering, moving through patients in reading order,
 * deleting, searching, cancelling and closing. Each slot opens its own databases through TestEnv
 * and, where it needs patients, fills three with fill. Every yes/no question the controller asks
 * is answered from env.messages.answers and recorded in env.messages.questions, so each step can
 * check both the question text and what the chosen answer did. Comparing that record with an empty
 * list shows that a step asked nothing.
 */
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "daily/KanjaRegister.h"

#include <QtTest>

using namespace TestSupport;

namespace {

// The patient's name as currently typed comes before this suffix, so the expected question is
// built as name + kSaveQuestion.
const QString kSaveQuestion = QStringLiteral("さんのデータは変更されています．登録しますか？");

// ｱ 1, ｲ 2, ｳ 3 in reading order, each with a monthly row.
bool fill(const QSqlDatabase &db)
{
    // Rows go in as 3, 1, 2 while reading order is ｱ, ｲ, ｳ (1, 2, 3), so a result in reading order
    // cannot come from insertion order. Each patient also gets one T_月次診療 row, which lets the
    // delete test see that only the deleted patient's rows go.
    return execScript(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (3, '宇野', 'ｳﾉ');\n"
                                         "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (1, '阿部', 'ｱﾍﾞ');\n"
                                         "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (2, '井上', 'ｲﾉｳｴ');\n"
                                         "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202401);\n"
                                         "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (2, 202401);\n"
                                         "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (3, 202401);\n"));
}

// Reads the stored name, not the one on screen. The delete test relies on an empty result for a
// patient that no longer exists.
QString nameOf(const QSqlDatabase &db, int id)
{
    return scalar(db, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID=?"), {id}).toString();
}

} // namespace

class TestKanjaRegister : public QObject {
    Q_OBJECT
private slots:
    // init runs before every slot. It fixes the clock so the registration date written by Register
    // can be compared with a literal.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(9, 0))); }
    void newModeAndNumberBoxJump();
    void registerNumbersAndStartsNew();
    void duplicateNameOnLeavingAndOnSave();
    void moveAsksAndChecksName();
    void deleteUsesOwnNumberAndBlocksAtEnd();
    void searchRoundTrip();
    void cancelRevertsAfterQuestion();
    void closeQuerySaves();
};

void TestKanjaRegister::newModeAndNumberBoxJump()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    reg.StartNew();
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::New);
    QVERIFY(!reg.panelsEnabled());
    QVERIFY(!reg.deleteEnabled());
    QVERIFY(!reg.newEnabled());

    // A number that belongs to nobody stays in the box.
    reg.numberBox = QStringLiteral("0012");
    // Leading zeros are stripped before the lookup: 0012 becomes 12. No patient has that number,
    // so the call returns false and the normalised text stays in the box.
    QVERIFY(!reg.NumberBoxLeft());
    QCOMPARE(reg.numberBox, QStringLiteral("12"));
    reg.numberBox = QStringLiteral("x");
    // A box that is not a number is emptied rather than kept.
    QVERIFY(!reg.NumberBoxLeft());
    QCOMPARE(reg.numberBox, QString());

    // An existing number jumps there without a question when nothing was typed.
    reg.numberBox = QStringLiteral("2");
    QVERIFY(reg.NumberBoxLeft());
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::Edit);
    QCOMPARE(reg.record().text(QStringLiteral("氏名")), QStringLiteral("井上"));
    QVERIFY(reg.panelsEnabled());
    QVERIFY(reg.deleteEnabled());
    QVERIFY(env.messages.questions.isEmpty());

    // With changes it asks first; No stays.
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("井上2"));
    reg.numberBox = QStringLiteral("3");
    // The scripted answer for the next question; No keeps the edited patient 2 loaded.
    env.messages.answers = {false};
    QVERIFY(!reg.NumberBoxLeft());
    QCOMPARE(env.messages.questions, QStringList{QStringLiteral("変更があります。患者を移動しますか？")});
    QCOMPARE(reg.record().loadedId(), 2);
    env.messages.answers = {true};
    QVERIFY(reg.NumberBoxLeft());
    QCOMPARE(reg.record().loadedId(), 3);
    // Yes to the move question drops the edit instead of saving it: patient 2's stored name is
    // still the original.
    QCOMPARE(nameOf(db, 2), QStringLiteral("井上"));
}

void TestKanjaRegister::registerNumbersAndStartsNew()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    TKanjaRegister reg(db);
    reg.StartNew();
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("新患"));
    // A unique name is accepted without a question, and leaving the name field is what enables the
    // panels.
    QVERIFY(reg.NameLeft());
    QVERIFY(reg.panelsEnabled());
    // Register returns the new patient number; the table is empty, so the first number is 1. It
    // then starts a new record with the box emptied while the browse position stays on the saved
    // patient.
    QCOMPARE(reg.Register(), 1);
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::New);
    QCOMPARE(reg.numberBox, QString());
    QCOMPARE(reg.cursorId(), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 登録日 FROM T_患者 WHERE 患者ID=1")).toString(),
             QStringLiteral("2024-05-01"));
    // Empty name: refused with the message, the record stays as typed.
    reg.record().setValue(QStringLiteral("フリカナ"), QStringLiteral("ｱ"));
    // The new record after saving has an empty 氏名, so giving only フリカナ is refused. Register
    // returns 0, shows the message and keeps the text that was typed.
    QCOMPARE(reg.Register(), 0);
    QCOMPARE(env.messages.lastText(), QStringLiteral("氏名は必ず入力してください"));
    QCOMPARE(reg.record().text(QStringLiteral("フリカナ")), QStringLiteral("ｱ"));
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::New);
}

void TestKanjaRegister::duplicateNameOnLeavingAndOnSave()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    reg.StartNew();
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("阿部"));
    env.messages.answers = {false};
    // 阿部 already exists, so leaving the name asks. No returns false and keeps the panels disabled.
    QVERIFY(!reg.NameLeft());
    QVERIFY(!reg.panelsEnabled());
    env.messages.answers = {true};
    QVERIFY(reg.NameLeft());
    QVERIFY(reg.panelsEnabled());
    QCOMPARE(env.messages.questions.size(), 2);
    // Accepted once, not asked again on saving.
    QCOMPARE(reg.Register(), 4);
    QCOMPARE(env.messages.questions.size(), 2);

    // F5 straight from the name field still asks; No saves nothing.
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("井上"));
    env.messages.answers = {false};
    // The name changed to another duplicate without leaving the field, so Register asks itself. No
    // returns 0 and the count stays at 4.
    QCOMPARE(reg.Register(), 0);
    QCOMPARE(env.messages.questions.last(), QStringLiteral("氏名が重複しています．続行しますか？"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT Count(*) FROM T_患者")).toInt(), 4);
}

void TestKanjaRegister::moveAsksAndChecksName()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    reg.StartNew();
    // From a new record the browse position is the first patient.
    QVERIFY(reg.Move(1));
    QCOMPARE(reg.record().loadedId(), 2);
    QVERIFY(reg.Move(1));
    QCOMPARE(reg.record().loadedId(), 3);
    // Moving past the last patient still returns true and stays where it is.
    QVERIFY(reg.Move(1)); // stays on the last
    QCOMPARE(reg.record().loadedId(), 3);
    QVERIFY(reg.Move(-1));
    QCOMPARE(reg.record().loadedId(), 2);

    // Changed, answer No: the change is dropped.
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("井上X"));
    env.messages.answers = {false};
    // After No the move still happens and the edited name is never written.
    QVERIFY(reg.Move(-1));
    QCOMPARE(env.messages.questions.last(), QStringLiteral("井上X") + kSaveQuestion);
    QCOMPARE(reg.record().loadedId(), 1);
    QCOMPARE(nameOf(db, 2), QStringLiteral("井上"));

    // Changed, answer Yes: saved.
    reg.record().setValue(QStringLiteral("保険者番号"), QStringLiteral("06123456"));
    env.messages.answers = {true};
    QVERIFY(reg.Move(1));
    QCOMPARE(reg.record().loadedId(), 2);
    // Yes saves patient 1 before moving on. The stored 保険者法別番号 comes out as 6, matching the
    // leading 06 of the typed 保険者番号.
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険者法別番号 FROM T_患者 WHERE 患者ID=1")).toInt(), 6);

    // The name is checked on this path too: an emptied name is not saved
    // and the window stays on the patient.
    reg.record().setValue(QStringLiteral("氏名"), QString());
    env.messages.answers = {true};
    // The save from a move goes through the same required-name check as Register. The check
    // refuses the empty name, Move returns false and patient 2 stays loaded.
    QVERIFY(!reg.Move(1));
    QCOMPARE(env.messages.lastText(), QStringLiteral("氏名は必ず入力してください"));
    QCOMPARE(reg.record().loadedId(), 2);
    QCOMPARE(nameOf(db, 2), QStringLiteral("井上"));
}

void TestKanjaRegister::deleteUsesOwnNumberAndBlocksAtEnd()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    QVERIFY(reg.Open(2));
    // The box holds another patient's number: the shown patient is deleted.
    reg.numberBox = QStringLiteral("1");
    env.messages.answers = {false};
    // Delete ignores the box and names the shown patient, 井上, in its question; No deletes nothing.
    QVERIFY(!reg.Delete());
    QCOMPARE(env.messages.questions.last(), QStringLiteral("井上さんを削除してもよろしいですか？"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT Count(*) FROM T_患者")).toInt(), 3);
    env.messages.answers = {true};
    QVERIFY(reg.Delete());
    QCOMPARE(nameOf(db, 1), QStringLiteral("阿部"));
    QVERIFY(nameOf(db, 2).isEmpty());
    QCOMPARE(scalar(db, QStringLiteral("SELECT Count(*) FROM T_月次診療 WHERE 患者ID=1")).toInt(), 1);
    // The patient's T_月次診療 rows go with the patient, and other patients' rows are kept.
    QCOMPARE(scalar(db, QStringLiteral("SELECT Count(*) FROM T_月次診療 WHERE 患者ID=2")).toInt(), 0);
    // The next patient in reading order is shown.
    QCOMPARE(reg.record().loadedId(), 3);
    QVERIFY(reg.deleteEnabled());

    // Deleting the last one shows the one before, with delete disabled.
    env.messages.answers = {true};
    QVERIFY(reg.Delete());
    QCOMPARE(reg.record().loadedId(), 1);
    // Deleting the last patient in reading order shows the previous one and disables delete and
    // the Delete call until the position moves. Here Move(1) stays on the only patient left and
    // re-enables delete.
    QVERIFY(!reg.deleteEnabled());
    QVERIFY(reg.newEnabled());
    QVERIFY(!reg.Delete());
    QVERIFY(reg.Move(1));
    QVERIFY(reg.deleteEnabled());
}

void TestKanjaRegister::searchRoundTrip()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    int answer = 0;
    int shown = 0;
    // Replaces the search dialog. It returns the chosen number, with 0 meaning cancelled, and
    // counts how often it is shown.
    reg.searchFunction = [&] {
        ++shown;
        return answer;
    };
    reg.StartNew();
    reg.numberBox = QStringLiteral("77");
    // Cancelled from new mode: a new record again, box emptied.
    QVERIFY(!reg.Search());
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::New);
    QCOMPARE(reg.numberBox, QString());
    answer = 3;
    QVERIFY(reg.Search());
    QCOMPARE(reg.record().loadedId(), 3);
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::Edit);
    // Cancelled from edit mode: the same patient, changes dropped after No.
    reg.record().setValue(QStringLiteral("備考"), QStringLiteral("メモ"));
    env.messages.answers = {false};
    answer = 0;
    // A cancelled search in edit mode asks about the change. After No the same patient is reloaded
    // unmodified; shown reaching 3 means each Search opened the dialog exactly once.
    QVERIFY(!reg.Search());
    QCOMPARE(reg.record().loadedId(), 3);
    QVERIFY(!reg.record().isModified());
    QCOMPARE(shown, 3);
}

void TestKanjaRegister::cancelRevertsAfterQuestion()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    QVERIFY(reg.Open(1));
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("阿部X"));
    env.messages.answers = {false};
    // The question uses the name as typed; No leaves the edit in place and returns false.
    QVERIFY(!reg.Cancel());
    QCOMPARE(reg.record().text(QStringLiteral("氏名")), QStringLiteral("阿部X"));
    QCOMPARE(env.messages.questions.last(), QStringLiteral("阿部Xさんは修正されています。キャンセルしますか？"));
    env.messages.answers = {true};
    QVERIFY(reg.Cancel());
    QCOMPARE(reg.record().text(QStringLiteral("氏名")), QStringLiteral("阿部"));
    // In new mode it goes back to the patient the browse position is on.
    reg.StartNew();
    // In new mode Cancel loads the patient at the browse position, here 1, in edit mode.
    QVERIFY(reg.Cancel());
    QCOMPARE(reg.mode(), TKanjaRegister::Mode::Edit);
    QCOMPARE(reg.record().loadedId(), 1);
}

void TestKanjaRegister::closeQuerySaves()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(fill(db));
    TKanjaRegister reg(db);
    QVERIFY(reg.Open(3));
    // With no change, closing asks nothing.
    reg.CloseQuery();
    QVERIFY(env.messages.questions.isEmpty());
    reg.record().setValue(QStringLiteral("氏名"), QStringLiteral("宇野2"));
    env.messages.answers = {true};
    // With a change, Yes to the close question writes it to the database.
    reg.CloseQuery();
    QCOMPARE(nameOf(db, 3), QStringLiteral("宇野2"));
}

QTEST_GUILESS_MAIN(TestKanjaRegister)
#include "tst_kanjaregister.moc"
