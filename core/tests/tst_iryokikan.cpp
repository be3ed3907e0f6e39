/*
 * Tests the clinic form TfrmIryoKikan as it is opened from the menu TfrmMenu, on databases
 * prepared by TestEnv. ClinicMenuCaption is checked on its own for the caption it picks from a
 * record. Each form case follows the same order: openDatabases, FormCreate, show, then
 * TfrmIryoKikan::Open. It then closes the form and checks the single row of T_医療機関マスター, the menu
 * label stIryoKikan and the messages shown. The global frmIryoKikan is polled with QTRY_VERIFY
 * because it becomes null only once closing has finished.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/ui/FormIryoKikan.h"
#include "core/ui/FormMenu.h"
#include "core/IryoKikan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QtTest>

using namespace TestSupport;

class TestIryoKikan : public QObject {
    Q_OBJECT
private slots:
    void caption_data();
    void caption();
    void emptyWindowWritesRowOfNulls();
    void editsTheFirstRowAndUpdatesMenu();
    void enterMovesToNextField();
    void failedWriteKeepsMenuName();
};

void TestIryoKikan::caption_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name1");
    QTest::addColumn<QString>("expected");
    // The display name wins and its trailing blank is dropped.
    QTest::newRow("display name") << "青空医院 " << "医療法人" << "青空医院";
    QTest::newRow("name line 1") << "" << " 医療法人 青空会 " << "医療法人 青空会";
    QTest::newRow("neither") << "" << "" << "医療機関名";
    QTest::newRow("display blanks") << "  " << "医療法人" << "医療機関名";
}

void TestIryoKikan::caption()
{
    QFETCH(QString, display);
    QFETCH(QString, name1);
    QFETCH(QString, expected);
    TIryoKikan r;
    r.表示名称 = display;
    r.名称１ = name1;
    QCOMPARE(ClinicMenuCaption(r), expected);
}

void TestIryoKikan::emptyWindowWritesRowOfNulls()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.show();
    TfrmIryoKikan *w = TfrmIryoKikan::Open(&menu);
    // The menu panel is hidden while the form is open and is shown again once it closes.
    QVERIFY(!menu.pnlMenu->isVisible());
    QVERIFY(w->close());
    QTRY_VERIFY(frmIryoKikan == nullptr);
    QSqlDatabase db = TDM1::DBIryo();
    // Closing an empty form still writes one row.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_医療機関マスター")).toInt(), 1);
    // coalesce is NULL only when all nine columns are NULL, so this one check covers every field.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_医療機関マスター WHERE coalesce(表示名称, 名称１, 名称２, "
                                       "郵便番号, 住所１, 住所２, 電話番号, 県番号, 機関コード) IS NULL")).toInt(), 1);
    QCOMPARE(menu.stIryoKikan->text(), QStringLiteral("医療機関名"));
    QVERIFY(menu.pnlMenu->isVisible());
    QVERIFY(env.messages.shown.isEmpty());
}

void TestIryoKikan::editsTheFirstRowAndUpdatesMenu()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_医療機関マスター (表示名称, 名称１, 県番号) VALUES ('旧名', '医療法人', '13')")));
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.show();
    TfrmIryoKikan *w = TfrmIryoKikan::Open(&menu);
    QCOMPARE(w->Fields[0]->text(), QStringLiteral("旧名"));
    // Fields 0, 1 and 8 hold 表示名称, 名称１ and 機関コード, as the checks below show; field 7 takes two
    // characters, as the stored '13' does.
    QCOMPARE(w->Fields[7]->maxLength(), 2);
    w->Fields[0]->clear();
    w->Fields[1]->setText(QStringLiteral("青空医院"));
    w->Fields[8]->setText(QStringLiteral("1312345"));
    w->btnClose->click();
    QTRY_VERIFY(frmIryoKikan == nullptr);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_医療機関マスター")).toInt(), 1);
    // A cleared field is stored as NULL, not as an empty string.
    QVERIFY(scalar(db, QStringLiteral("SELECT 表示名称 FROM T_医療機関マスター")).isNull());
    // In SQL, || gives NULL if any part is NULL, so one comparison checks all three columns:
    // "青空医院" + "13" + "1312345".
    QCOMPARE(scalar(db, QStringLiteral("SELECT 名称１ || 県番号 || 機関コード FROM T_医療機関マスター")).toString(),
             QStringLiteral("青空医院131312345"));
    QCOMPARE(menu.stIryoKikan->text(), QStringLiteral("青空医院"));
}

void TestIryoKikan::enterMovesToNextField()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    TfrmIryoKikan w;
    w.show();
    // Focus arrives only after the window is exposed and activated, so the test waits and polls
    // before sending Return.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.Fields[2]->setFocus();
    QTRY_VERIFY(w.Fields[2]->hasFocus());
    QTest::keyClick(w.Fields[2], Qt::Key_Return);
    // Return moves focus from field 2 straight to field 3, with no wait needed.
    QVERIFY(w.Fields[3]->hasFocus());
}

void TestIryoKikan::failedWriteKeepsMenuName()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_医療機関マスター (表示名称) VALUES ('旧名')")));
    // The trigger aborts every UPDATE on the table, so the form's write fails on the row inserted
    // above.
    QVERIFY(exec(db, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON T_医療機関マスター "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.show();
    const QString before = menu.stIryoKikan->text();
    TfrmIryoKikan *w = TfrmIryoKikan::Open(&menu);
    w->Fields[0]->setText(QStringLiteral("新名"));
    w->btnClose->click();
    QTRY_VERIFY(frmIryoKikan == nullptr);
    // The row keeps its old value, the menu caption is unchanged, and exactly one message is
    // shown, starting with the given text.
    QCOMPARE(scalar(db, QStringLiteral("SELECT 表示名称 FROM T_医療機関マスター")).toString(), QStringLiteral("旧名"));
    QCOMPARE(menu.stIryoKikan->text(), before);
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.lastText().startsWith(QStringLiteral("医療機関を登録できませんでした。")));
}

QTEST_MAIN(TestIryoKikan)
#include "tst_iryokikan.moc"
