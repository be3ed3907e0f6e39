/*
 * Starts the print program through StartMenu with SubMenuSetup, with each test on its own TestEnv
 * and copies of the shipped databases. The tests then check the menu's title, its date text and
 * the timer that keeps it current, the single group it shows, and its button captions and
 * enablement. They also cover ending without prompts, finding the data folder from ini settings,
 * refusing a missing or unreadable file, and hiding the menu panels while a child window is open.
 * Clock::setFixed pins the time the date panel reads, and each test deletes its menu before
 * closing its own TDM1.
 */
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/UnitShare.h"
#include "core/ui/ClickPanel.h"
#include "core/ui/Common.h"
#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "subprint/ui/SubMenu.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using namespace TestSupport;

class TestSubMenu : public QObject {
    Q_OBJECT
private slots:
    void menuOfTheMonthlyGroup();
    void dateFollowsTheClock();
    void endPanelEndsWithoutAsking();
    void dataFolderFromIni();
    void refusedFileEndsTheStart_data();
    void refusedFileEndsTheStart();
    void groupWindowHidesTheMenu();
};

namespace {

// The program's start on the files of env; the menu shown at 1000 x 700.
QPointer<TfrmMenu> startSub(TDM1 &dm1, const std::function<void(TfrmMenu &)> &reg = {})
{
    // reg is passed through to StartMenu; when the start is refused the returned pointer is null.
    QPointer<TfrmMenu> menu = StartMenu(dm1, SubMenuSetup(), reg);
    // Only a menu that exists is resized and shown; refusedFileEndsTheStart relies on getting null
    // back untouched.
    if (menu) {
        menu->resize(1000, 700);
        menu->show();
    }
    return menu;
}

QString openedFile(const QSqlDatabase &db)
{
    // section keeps the text before the first '?', so any query part of the connection name is
    // dropped, and toLocalFile turns the file URL into a local path.
    return QUrl(db.databaseName().section(QLatin1Char('?'), 0, 0)).toLocalFile();
}

} // namespace

void TestSubMenu::menuOfTheMonthlyGroup()
{
    TestEnv env;
    env.copyShippedDatabases();
    // The clock is fixed before TDM1 and the menu exist, so the first date text already reads the
    // fixed day.
    Clock::setFixed(QDateTime(QDate(2008, 4, 1), QTime(9, 0)));
    TDM1 dm1;
    int opened = 0;
    // The two windows add 1 and 10, so a total of 11 shows each window opened exactly once; 2 or
    // 20 would show one side running twice.
    QPointer<TfrmMenu> menu = startSub(dm1, [&opened](TfrmMenu &m) {
        m.RegisterWindow(QStringLiteral("TfrmSinryoMeisaiPrint"), [&opened](QWidget *) { ++opened; });
        m.RegisterWindow(QStringLiteral("TfrmSinryoFutankinList"), [&opened](QWidget *) { opened += 10; });
    });
    QVERIFY(menu);
    QCOMPARE(menu->windowTitle(), QStringLiteral("Orvane事務帳票"));
    QCOMPARE(menu->lblTitle->text(), QStringLiteral("Orvane帳票\n\rfor Windows"));
    QCOMPARE(menu->pnlDate->text(), QStringLiteral("平成20年 4月 1日"));
    QCOMPARE(menu->CalendarEx1->selectedDate(), QDate(2008, 4, 1));

    // 月次処理 alone, selected; the other groups are neither shown nor reached by the arrows.
    QCOMPARE(menu->CurrentGroup, 2);
    // Groups count from 1 while MenuPanels indexes from 0, hence g - 1.
    for (int g = 1; g <= 4; ++g)
        QCOMPARE(menu->MenuPanels[std::size_t(g - 1)]->isVisible(), g == 2);
    QVERIFY(menu->pnlEnd->isVisible());
    // With only group 2 present, both arrow keys leave CurrentGroup unchanged.
    QTest::keyClick(menu.data(), Qt::Key_Up);
    QCOMPARE(menu->CurrentGroup, 2);
    QTest::keyClick(menu.data(), Qt::Key_Down);
    QCOMPARE(menu->CurrentGroup, 2);

    const QStringList captions{"診療報酬印刷", "月次報告書", "", "", "領収・請求書印刷", "診療負担金一覧", "", ""};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(menu->MenuButtons[std::size_t(i)]->text(), captions[i]);
    // Buttons 3, 4, 7, 8 are empty; 2 and 5 wait for their windows to be registered.
    const QList<bool> enabled{true, false, false, false, false, true, false, false};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(menu->MenuButtons[std::size_t(i)]->isEnabled(), enabled[i]);
    QTest::mouseClick(menu->MenuButtons[0], Qt::LeftButton);
    QTest::mouseClick(menu->MenuButtons[5], Qt::LeftButton);
    menu->AppExec(3);
    // 11 is 1 from button index 0 plus 10 from button index 5, the two enabled buttons with
    // registered windows.
    QCOMPARE(opened, 11);

    // No printer choice and no version line on this menu.
    QVERIFY(!menu->cmbPrinter->isVisible());
    QVERIFY(!menu->lblVersion->isVisible());
    // The icon only where the desktop has a notification area.
    QCOMPARE(menu->TrayIcon1 != nullptr, QSystemTrayIcon::isSystemTrayAvailable());

    // The start added the print program's columns to the main file.
    QSqlQuery q(TDM1::DBIryo());
    // exec fails on an unknown column, so success alone proves the columns exist; no rows are
    // needed.
    QVERIFY(q.exec(QStringLiteral("SELECT 受給者番号, 負担者番号 FROM T_月次診療")));
    QVERIFY(q.exec(QStringLiteral("SELECT 病床数 FROM T_医療機関マスター")));
    // The menu goes first so the window is gone before dm1 closes the files.
    delete menu.data();
    dm1.Close();
}

void TestSubMenu::dateFollowsTheClock()
{
    TestEnv env;
    env.copyShippedDatabases();
    // One second before midnight on the last day of April, so the next tick crosses both the day
    // and the month.
    Clock::setFixed(QDateTime(QDate(2008, 4, 30), QTime(23, 59, 59)));
    TDM1 dm1;
    QPointer<TfrmMenu> menu = startSub(dm1);
    QVERIFY(menu);
    QVERIFY(menu->tmDate && menu->tmDate->isActive());
    QCOMPARE(menu->tmDate->interval(), 1000);
    QCOMPARE(menu->pnlDate->text(), QStringLiteral("平成20年 4月30日"));
    // Past midnight the next tick shows the new day and month.
    Clock::setFixed(QDateTime(QDate(2008, 5, 1), QTime(0, 0, 1)));
    // 3000 ms leaves room for about three ticks of the 1000 ms timer.
    QTRY_COMPARE_WITH_TIMEOUT(menu->pnlDate->text(), QStringLiteral("平成20年 5月 1日"), 3000);
    QCOMPARE(menu->CalendarEx1->selectedDate(), QDate(2008, 5, 1));
    delete menu.data();
    dm1.Close();
}

void TestSubMenu::endPanelEndsWithoutAsking()
{
    TestEnv env;
    env.copyShippedDatabases();
    TDM1 dm1;
    QPointer<TfrmMenu> menu = startSub(dm1);
    QVERIFY(menu);
    QTest::mouseClick(menu->pnlEnd, Qt::LeftButton);
    // No end dialog: the window closes, frees itself and the files close.
    QTRY_VERIFY(menu.isNull());
    // The connection registered under TDM1::IryoName is removed once the window has closed.
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
    QVERIFY(env.messages.shown.isEmpty());
    QVERIFY(env.messages.questions.isEmpty());
    dm1.Close();

    // The tray menu's end does the same.
    TDM1 again;
    // A second start on a fresh TDM1 after the first connection was removed.
    menu = startSub(again);
    QVERIFY(menu);
    menu->Close1Click();
    QTRY_VERIFY(menu.isNull());
    again.Close();
}

void TestSubMenu::dataFolderFromIni()
{
    TestEnv env;
    env.copyShippedDatabases();
    // IryoPath without a trailing separator: the file in that folder.
    const QString folder = env.path(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    // Moving the file out of the program folder means it can be found only through IryoPath.
    QVERIFY(QFile::rename(env.path(QStringLiteral("IryoData.Mdb")), folder + QStringLiteral("/IryoData.Mdb")));
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), folder));
    // YakuzaiPath is written as an empty string rather than left unset.
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("YakuzaiPath"), QString()));
    TDM1 dm1;
    QPointer<TfrmMenu> menu = startSub(dm1);
    QVERIFY(menu);
    QCOMPARE(openedFile(TDM1::DBIryo()), folder + QStringLiteral("/IryoData.Mdb"));
    // Empty YakuzaiPath: the program's own folder.
    QCOMPARE(openedFile(TDM1::DBYakuzai()), env.path(QStringLiteral("YakuzaiData.Mdb")));
    delete menu.data();
    dm1.Close();
}

void TestSubMenu::refusedFileEndsTheStart_data()
{
    // An empty array means no file is written at all, as in the missing row.
    QTest::addColumn<QByteArray>("content");   // empty: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "Orvaneデータが見つかりませんでした．．．プログラムを終了します。";
    QTest::newRow("garbage") << QByteArray("this is no database at all, only some text") << "Orvaneデータのファイルではありません";
}

void TestSubMenu::refusedFileEndsTheStart()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestEnv env;
    env.copyShippedDatabases();
    // Unlike dataFolderFromIni, this folder ends in a separator, so the file name is simply
    // appended.
    const QString folder = env.path(QStringLiteral("elsewhere/"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("IryoData.Mdb");
    if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY(IniWriteString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), folder));
    TDM1 dm1;
    QPointer<TfrmMenu> menu = startSub(dm1);
    // A null menu also means startSub never resized or showed anything.
    QVERIFY(menu.isNull());
    QCOMPARE(env.messages.shown.size(), 1);
    // Prefix match, since the message may go on past the expected text; QVERIFY2 prints the actual
    // text on failure.
    QVERIFY2(env.messages.lastText().startsWith(message), qPrintable(env.messages.lastText()));
    // Nothing is created or changed: no file where none was, the garbage as it was.
    QCOMPARE(QDir(folder).entryList(QDir::Files), content.isEmpty() ? QStringList() : QStringList{QStringLiteral("IryoData.Mdb")});
    if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
    // A refused start leaves no connection registered.
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
}

void TestSubMenu::groupWindowHidesTheMenu()
{
    TestEnv env;
    env.copyShippedDatabases();
    TDM1 dm1;
    QPointer<QWidget> window;
    QPointer<TfrmMenu> menu = startSub(dm1, [&window](TfrmMenu &m) {
        // The window is created on the heap, so the QPointer becomes null once OpenChildWindow's
        // handling deletes it on close.
        m.RegisterWindow(QStringLiteral("TfrmSinryoMonthHokoku"), [&window](QWidget *) {
            window = new QWidget;
            OpenChildWindow(window);
        });
    });
    QVERIFY(menu);
    QTest::mouseClick(menu->MenuButtons[1], Qt::LeftButton);
    QVERIFY(window);
    // While the window is open the menu panels stay hidden; closing it brings them back.
    QVERIFY(!menu->pnlMenu->isVisible());
    QVERIFY(!menu->pnlSubMenu->isVisible());
    window->close();
    // Deletion may be deferred, so the check waits for the pointer to clear.
    QTRY_VERIFY(window.isNull());
    QVERIFY(menu->pnlMenu->isVisible());
    QVERIFY(menu->pnlSubMenu->isVisible());
    // Coming back from the window keeps the monthly group selected.
    QCOMPARE(menu->CurrentGroup, 2);
    delete menu.data();
    dm1.Close();
}

QTEST_MAIN(TestSubMenu)
#include "tst_submenu.moc"
