/*
 * Drives the patient search dialog TfrmKanjaSearch on four patients, one of them without a
 * reading. The checks cover the opening list and its caption, filtering on Enter by reading or by
 * name, choosing a row with Enter or a double-click, and refusing to close on an empty result or
 * an empty choice. They also cover Escape, and the static Execute, which returns the chosen number
 * or 0 when cancelled.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "daily/ui/FormKanjaSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;

namespace {

bool fillPatients(const QSqlDatabase &db)
{
    // Patient 4 has no フリカナ, which puts it first in the opening list.
    return execScript(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (1, '山田 太郎', 'ﾔﾏﾀﾞ ﾀﾛｳ');\n"
                                         "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (2, '河合 花子', 'ｶﾜｲ ﾊﾅｺ');\n"
                                         "INSERT INTO T_患者 (患者ID, 氏名, フリカナ) VALUES (3, '山本 一郎', 'ﾔﾏﾓﾄ ｲﾁﾛｳ');\n"
                                         "INSERT INTO T_患者 (患者ID, 氏名) VALUES (4, '読みなし');\n"));
}

// A missing cell yields an empty string, so the list always has one entry per row.
QStringList column(const QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
}

} // namespace

class TestKanjaSearchForm : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryPatient();
    void enterInFieldSearchesEnterInListChooses();
    void emptyResultDoesNotClose();
    void escapeCancels();
    void executeReturnsChosenNumber();
};

void TestKanjaSearchForm::opensWithEveryPatient()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(fillPatients(TDM1::DBIryo()));
    TfrmKanjaSearch dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("患者検索（4人）"));
    // Rows are in reading order, with the patient without a reading first: 4, then ｶﾜｲ, ﾔﾏﾀﾞ,
    // ﾔﾏﾓﾄ.
    QCOMPARE(column(dlg.GridKanjaList, 0), (QStringList{"4", "2", "1", "3"}));
    QCOMPARE(column(dlg.GridKanjaList, 1).at(1), QStringLiteral("河合 花子"));
    QCOMPARE(column(dlg.GridKanjaList, 2).at(1), QStringLiteral("ｶﾜｲ ﾊﾅｺ"));
    QCOMPARE(dlg.GridKanjaList->horizontalHeaderItem(0)->text(), QStringLiteral("患者番号"));
}

void TestKanjaSearchForm::enterInFieldSearchesEnterInListChooses()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(fillPatients(TDM1::DBIryo()));
    TfrmKanjaSearch dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Hiragana typed here still finds the half-width katakana readings ﾔﾏﾀﾞ and ﾔﾏﾓﾄ, patients 1
    // and 3. Enter in the field searches and leaves the dialog open.
    dlg.EditFurigana->setText(QStringLiteral("やま"));
    QTest::keyClick(dlg.EditFurigana, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    QCOMPARE(column(dlg.GridKanjaList, 0), (QStringList{"1", "3"}));
    // The caption keeps the count of the opening.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("患者検索（4人）"));

    dlg.EditSimei->setText(QStringLiteral("山本"));
    // The keypad Enter key filters just like Return.
    QTest::keyClick(dlg.EditSimei, Qt::Key_Enter);
    QCOMPARE(column(dlg.GridKanjaList, 0), (QStringList{"3"}));

    // Down arrow goes to the list; Enter there chooses the row.
    QTest::keyClick(dlg.EditSimei, Qt::Key_Down);
    QTest::keyClick(dlg.GridKanjaList, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(TfrmKanjaSearch::ResultChosen));
    QCOMPARE(dlg.SelectedKanjaId(), 3);
}

void TestKanjaSearchForm::emptyResultDoesNotClose()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(fillPatients(TDM1::DBIryo()));
    TfrmKanjaSearch dlg;
    dlg.show();
    dlg.EditFurigana->setText(QStringLiteral("ﾝ"));
    dlg.btnExecClick();
    QCOMPARE(dlg.GridKanjaList->rowCount(), 0);
    // With no rows, neither Return in the list nor OK closes the dialog, and no number is chosen.
    QTest::keyClick(dlg.GridKanjaList, Qt::Key_Return);
    dlg.btnOKClick();
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.SelectedKanjaId(), 0);
}

void TestKanjaSearchForm::escapeCancels()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(fillPatients(TDM1::DBIryo()));
    TfrmKanjaSearch dlg;
    dlg.show();
    // Escape closes the dialog with a result other than ResultChosen.
    QTest::keyClick(dlg.EditFurigana, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.result() != TfrmKanjaSearch::ResultChosen);
}

void TestKanjaSearchForm::executeReturnsChosenNumber()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(fillPatients(TDM1::DBIryo()));
    // Double-click on the third row of the modal dialog.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TfrmKanjaSearch *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->GridKanjaList->setCurrentCell(2, 1);
        emit dlg->GridKanjaList->cellDoubleClicked(2, 1);
    });
    QCOMPARE(TfrmKanjaSearch::Execute(nullptr), 1);

    // Cancel makes Execute return 0.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TfrmKanjaSearch *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->btnCancel->click();
    });
    QCOMPARE(TfrmKanjaSearch::Execute(nullptr), 0);
}

QTEST_MAIN(TestKanjaSearchForm)
#include "tst_kanjasearchform.moc"
