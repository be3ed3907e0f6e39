#include "testsupport/TestSupport.h"

#include "core/ui/ClickPanel.h"
#include "core/ui/Common.h"
#include "core/DataBase1.h"
#include "core/ui/FormEnd.h"
#include "core/ui/FormMenu.h"
#include "core/Clock.h"
#include "core/Holidays.h"
#include "core/IryoKikan.h"
#include "core/ui/OrvaneApp.h"
#include "core/UnitShare.h"
#include "core/report/MenuPrinter.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <cmath>

using namespace TestSupport;

class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void groupsWrapWithArrows();
    void arrowsAlsoReachThePrinterCombo();
    void arrowsMoveNoFocus_data();
    void arrowsMoveNoFocus();
    void emptyButtonsAreDisabled();
    void usedPrinter_data();
    void usedPrinter();
    void noPrinterEndsStart();
    void printerComboWritesChoice();
    void clinicCaption_data();
    void clinicCaption();
    void endDialogNoThenYes();
    void endDialogOnlyEnds();
    void endDialogKeys();
    void childWindowProtocol();
    void centerForm();
    void childWindowPlacement_data();
    void childWindowPlacement();
    void calendarShowsItsMonthOnly();
    void japaneseTextHasGlyphs();
    void qtDialogsSpeakJapanese();
    void mainWindowTakesTheScreen();
};

namespace {
std::unique_ptr<TfrmMenu> makeMenu(TestEnv &env)
{
    env.openDatabases();
    auto menu = std::make_unique<TfrmMenu>();
    menu->FormCreate();
    menu->resize(1000, 700);
    menu->show();
    return menu;
}
} // namespace

void TestMenu::groupsWrapWithArrows()
{
    TestEnv env;
    Clock::setFixed(QDateTime(QDate(2019, 5, 6), QTime(9, 0)));
    auto menu = makeMenu(env);
    // The start day's era month, and the day's holiday colour.
    QCOMPARE(menu->pnlDate->text(), QStringLiteral("令和０１年０５月"));
    QCOMPARE(menu->CalendarEx1->selectedDate(), QDate(2019, 5, 6));
    QCOMPARE(menu->CalendarEx1->dateTextFormat(QDate(2019, 5, 6)).foreground().color(), CalendarDayColor(QDate(2019, 5, 6)));
    QCOMPARE(menu->CurrentGroup, 1);
    QCOMPARE(menu->MenuButtons[0]->text(), QStringLiteral("患者登録・修正"));
    QTest::keyClick(menu.get(), Qt::Key_Up);
    QCOMPARE(menu->CurrentGroup, 4);
    QCOMPARE(menu->MenuButtons[7]->text(), QStringLiteral("医療機関登録"));
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QCOMPARE(menu->CurrentGroup, 1);
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QCOMPARE(menu->CurrentGroup, 4);
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QCOMPARE(menu->CurrentGroup, 1);
}

void TestMenu::arrowsAlsoReachThePrinterCombo()
{
    TestEnv env;
    auto menu = makeMenu(env);
    menu->activateWindow();
    menu->cmbPrinter->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(menu.get()));
    QTRY_VERIFY(menu->cmbPrinter->hasFocus());
    const int before = menu->cmbPrinter->currentIndex();
    QTest::keyClick(menu->cmbPrinter, Qt::Key_Up);
    QCOMPARE(menu->CurrentGroup, 4);
    QCOMPARE(menu->cmbPrinter->currentIndex(), before - 1);
}

// Up and Down choose the group and move no focus: from a menu button,
// through every group and round again, the keyboard stays on the button
// it was on while that button stays in use, else on the nearest one in
// use, and never reaches the printer box, whose printer stays as chosen.
void TestMenu::arrowsMoveNoFocus_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("患者登録・修正, Down") << 1 << int(Qt::Key_Down);
    // Button 6 is empty in groups 3 and 4; Tab goes from the last button
    // to the printer box.
    QTest::newRow("診療記録印刷, Down") << 6 << int(Qt::Key_Down);
    QTest::newRow("診療記録印刷, Up") << 6 << int(Qt::Key_Up);
    QTest::newRow("診療入力, Up") << 5 << int(Qt::Key_Up);
}

void TestMenu::arrowsMoveNoFocus()
{
    QFETCH(int, button);
    QFETCH(int, key);
    TestEnv env;
    auto menu = makeMenu(env);
    for (const TMenuEntry &e : MenuEntries())
        menu->RegisterWindow(QString::fromUtf8(e.className), [](QWidget *) {});
    menu->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(menu.get()));
    QPushButton *start = menu->MenuButtons[std::size_t(button - 1)];
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    const int printer = menu->cmbPrinter->currentIndex();
    QVERIFY(menu->cmbPrinter->count() > 1);
    int group = menu->CurrentGroup;
    for (int step = 0; step < 8; ++step) {
        auto *before = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QVERIFY(before);
        QTest::keyClick(before, Qt::Key(key));
        group = key == Qt::Key_Down ? group % 4 + 1 : (group + 2) % 4 + 1;
        QCOMPARE(menu->CurrentGroup, group);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now != menu->cmbPrinter);
        const auto at = std::find(menu->MenuButtons.begin(), menu->MenuButtons.end(), now);
        QVERIFY2(at != menu->MenuButtons.end(), qPrintable(now ? now->metaObject()->className() : QStringLiteral("no focus")));
        QVERIFY((*at)->isEnabled());
        if (before->isEnabled())
            QCOMPARE(now, before);
    }
    QCOMPARE(menu->cmbPrinter->currentIndex(), printer);
}

void TestMenu::emptyButtonsAreDisabled()
{
    TestEnv env;
    auto menu = makeMenu(env);
    int opened = 0;
    menu->RegisterWindow(QStringLiteral("TfrmKanja"), [&opened](QWidget *) { ++opened; });
    QVERIFY(menu->MenuButtons[0]->isEnabled());
    // Button 3 of group 1 is empty; button 5 names a window not in this build.
    QVERIFY(!menu->MenuButtons[2]->isEnabled());
    QVERIFY(menu->MenuButtons[2]->text().isEmpty());
    QCOMPARE(menu->MenuButtons[4]->text(), QStringLiteral("診療入力"));
    QVERIFY(!menu->MenuButtons[4]->isEnabled());
    menu->AppExec(3);
    menu->AppExec(5);
    QCOMPARE(opened, 0);
    QTest::mouseClick(menu->MenuButtons[0], Qt::LeftButton);
    QCOMPARE(opened, 1);
    // Another group: the same button is another entry.
    menu->SelectGroup(2);
    QCOMPARE(menu->MenuButtons[0]->text(), QStringLiteral("診療報酬印刷"));
    QVERIFY(!menu->MenuButtons[0]->isEnabled());
    menu->AppExec(1);
    QCOMPARE(opened, 1);
}

void TestMenu::usedPrinter_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("selected");
    QTest::newRow("present") << QStringLiteral("Printer A") << true << QStringLiteral("Printer A");
    QTest::newRow("gone") << QStringLiteral("Old Printer") << true << QStringLiteral("Printer B");
    QTest::newRow("case differs") << QStringLiteral("printer a") << true << QStringLiteral("Printer B");
    QTest::newRow("missing") << QString() << false << QStringLiteral("Printer B");
}

void TestMenu::usedPrinter()
{
    QFETCH(QString, stored);
    QFETCH(bool, asText);
    QFETCH(QString, selected);
    TestEnv env;
    if (asText)
        RegWriteString(QStringLiteral("Used Printer"), stored);
    auto menu = makeMenu(env);
    QCOMPARE(menu->PrinterName(), selected);
    QCOMPARE(MenuPrinterName(), selected);
    QCOMPARE(RegReadString(QStringLiteral("Used Printer"), QString()), selected);
    QVERIFY(env.messages.shown.isEmpty());
}

void TestMenu::noPrinterEndsStart()
{
    TestEnv env;
    env.setPrinters({}, QString());
    TfrmMenu menu;
    QVERIFY(!menu.FormCreate());
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.lastText(),
             QStringLiteral("アプリケーションで使用できるプリンタが見つかりません。プリンタの追加を行ってください。"));
    QVERIFY(env.messages.shown.first().icon == Messages::Icon::Error);
}

void TestMenu::printerComboWritesChoice()
{
    TestEnv env;
    auto menu = makeMenu(env);
    menu->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(menu.get()));
    menu->cmbPrinter->setFocus();
    QTRY_VERIFY(menu->cmbPrinter->hasFocus());
    menu->cmbPrinter->setCurrentIndex(0);
    menu->cmbPrinter->clearFocus(); // leaving the combo writes it
    QTRY_COMPARE(RegReadString(QStringLiteral("Used Printer"), QString()), QStringLiteral("Printer A"));
    // A changed printer list reloads on entry, with nothing selected.
    env.setPrinters({QStringLiteral("New"), QStringLiteral("Printer A")}, QStringLiteral("New"));
    menu->cmbPrinter->setFocus();
    QTRY_COMPARE(menu->cmbPrinter->count(), 2);
    QCOMPARE(menu->cmbPrinter->currentIndex(), -1);
    menu->cmbPrinter->clearFocus();
    QTRY_COMPARE(RegReadString(QStringLiteral("Used Printer"), QStringLiteral("x")), QString());
}

void TestMenu::clinicCaption_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty table") << QString() << QStringLiteral("医療機関名の表示");
    QTest::newRow("display name") << QStringLiteral("INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES ('青空医院', '医療法人 青空会')")
                                  << QStringLiteral("青空医院");
    QTest::newRow("empty display name") << QStringLiteral("INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '医療法人 青空会')")
                                        << QStringLiteral("医療法人 青空会");
}

void TestMenu::clinicCaption()
{
    QFETCH(QString, insert);
    QFETCH(QString, caption);
    TestEnv env;
    QVERIFY(env.openDatabases());
    if (!insert.isEmpty())
        QVERIFY(exec(TDM1::DBIryo(), insert));
    IryoKikan = TIryoKikan();
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.show();
    QCOMPARE(menu.stIryoKikan->text(), caption);
    QCOMPARE(menu.ClinicCaption(), caption);
    if (!insert.isEmpty())
        QCOMPARE(IryoKikan.名称１, QStringLiteral("医療法人 青空会"));
}

void TestMenu::endDialogNoThenYes()
{
    TestEnv env;
    // A stand-in general menu that leaves a mark when started.
    const QString marker = env.path(QStringLiteral("started"));
    QFile f(env.path(QStringLiteral("OrvaneMain")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto menu = makeMenu(env);
    menu->SelectGroup(3);
    int runs = 0;
    menu->SetEndDialogRunner([&runs](TfrmEnd &dlg) {
        ++runs;
        if (runs == 1) {
            dlg.IryoEndRadio->setChecked(true);
            return int(TfrmEnd::mrNo);
        }
        return int(TfrmEnd::mrYes); // default choice: start the general menu
    });
    menu->pnlEndClick();
    QCOMPARE(runs, 1);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->CurrentGroup, 3);
    QCOMPARE(menu->MenuButtons[0]->text(), QStringLiteral("点数マスタ登録"));
    QVERIFY(menu->close());
    QCOMPARE(runs, 2);
    QCOMPARE(menu->EndMode, 0);
    QTRY_VERIFY(QFile::exists(marker));
    QVERIFY(env.messages.shown.isEmpty());
}

void TestMenu::endDialogOnlyEnds()
{
    TestEnv env;
    auto menu = makeMenu(env);
    menu->SetEndDialogRunner([](TfrmEnd &dlg) {
        dlg.IryoEndRadio->setChecked(true);
        return int(TfrmEnd::mrYes);
    });
    QVERIFY(menu->close());
    QCOMPARE(menu->EndMode, 1);
    // Nothing was started, so no launcher message either.
    QVERIFY(env.messages.shown.isEmpty());
    // The connections are closed with the main window.
    QVERIFY(!QSqlDatabase::contains(QLatin1String(TDM1::IryoName)));
}

void TestMenu::endDialogKeys()
{
    TestEnv env;
    {
        TfrmEnd dlg;
        QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_N); });
        QCOMPARE(dlg.exec(), int(TfrmEnd::mrNo));
    }
    {
        TfrmEnd dlg;
        QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Y); });
        QCOMPARE(dlg.exec(), int(TfrmEnd::mrYes));
        QCOMPARE(dlg.EndMode(), 0);
    }
    // The general menu is missing: the launcher's message shows, and the
    // program still ends.
    auto menu = makeMenu(env);
    menu->SetEndDialogRunner([](TfrmEnd &) { return int(TfrmEnd::mrYes); });
    QVERIFY(menu->close());
    QCOMPARE(env.messages.lastText(), QStringLiteral("起動できませんでした 2"));
}

void TestMenu::childWindowProtocol()
{
    TestEnv env;
    auto menu = makeMenu(env);
    QVERIFY(menu->pnlMenu->isVisible());
    QPointer<QWidget> child = new QWidget;
    child->resize(300, 200);
    OpenChildWindow(child);
    // The child keeps its designed size inside the frame.
    QCOMPARE(child->size(), QSize(300, 200));
    QVERIFY(!menu->pnlMenu->isVisible());
    QVERIFY(!menu->pnlSubMenu->isVisible());
    QCOMPARE(menu->MdiArea()->subWindowList().size(), 1);
    // Another task window opened from the first (as treatment entry from a
    // preview): closing the first leaves the menu hidden.
    QPointer<QWidget> second = new QWidget;
    OpenChildWindow(second);
    child->close();
    QTRY_VERIFY(child.isNull());
    QVERIFY(!menu->pnlMenu->isVisible());
    second->close();
    QTRY_VERIFY(second.isNull());
    QVERIFY(menu->pnlMenu->isVisible());
    QTRY_COMPARE(menu->MdiArea()->subWindowList().size(), 0);
    // The main window going while a task window is open takes it along.
    QPointer<QWidget> third = new QWidget;
    OpenChildWindow(third);
    menu.reset();
    QVERIFY(third.isNull());
}

void TestMenu::centerForm()
{
    QWidget panel;
    panel.resize(401, 300);
    QWidget form;
    form.resize(100, 101);
    CenterForm(&panel, &form);
    QCOMPARE(form.pos(), QPoint(150, 99));
    // Larger than the panel: at its left and top sides, never outside.
    form.resize(500, 400);
    CenterForm(&panel, &form);
    QCOMPARE(form.pos(), QPoint(0, 0));
    form.resize(500, 100);
    CenterForm(&panel, &form);
    QCOMPARE(form.pos(), QPoint(0, 100));
    // The working areas of the menu on 1024 x 768 and 1280 x 1024 screens
    // (the menu panel's 161 taken off) with the patient register, 997 wide.
    QCOMPARE(ChildWindowPos(QSize(1024 - 161, 700), QSize(997, 640)), QPoint(0, 30));
    QCOMPARE(ChildWindowPos(QSize(1280 - 161, 956), QSize(997, 640)), QPoint(61, 158));
}

// Task windows on the menu of a small and a common screen: never outside
// the window area, and a window larger than the area is reached by its
// scroll bars.
void TestMenu::childWindowPlacement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::newRow("1024x768, patient register") << QSize(1024, 768) << QSize(997, 600);
    QTest::newRow("1024x768, larger than the area") << QSize(1024, 768) << QSize(1100, 900);
    QTest::newRow("1280x1024, patient register") << QSize(1280, 1024) << QSize(997, 600);
    QTest::newRow("1280x1024, treatment entry") << QSize(1280, 1024) << QSize(989, 632);
}

void TestMenu::childWindowPlacement()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    TestEnv env;
    auto menu = makeMenu(env);
    menu->resize(screen);
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QTRY_COMPARE(menu->width(), screen.width());
    QPointer<QWidget> child = new QWidget;
    child->resize(window);
    OpenChildWindow(child);
    auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    QVERIFY(sub);
    QMdiArea *area = menu->MdiArea();
    QTRY_VERIFY(sub->isVisible());
    QApplication::processEvents();
    QVERIFY2(sub->x() >= 0 && sub->y() >= 0, qPrintable(QStringLiteral("at %1,%2").arg(sub->x()).arg(sub->y())));
    const QSize shown = area->viewport()->size();
    // What lies beyond the shown area is reached by scrolling.
    const int overRight = sub->geometry().right() - (shown.width() - 1);
    const int overBottom = sub->geometry().bottom() - (shown.height() - 1);
    if (overRight > 0)
        QTRY_VERIFY(area->horizontalScrollBar()->isVisible() && area->horizontalScrollBar()->maximum() >= overRight);
    if (overBottom > 0)
        QTRY_VERIFY(area->verticalScrollBar()->isVisible() && area->verticalScrollBar()->maximum() >= overBottom);
    if (window.width() + 20 < shown.width())
        QCOMPARE(overRight <= 0, true);
    child->close();
    QTRY_VERIFY(child.isNull());
}

// The menu calendar shows its month alone: the days of the neighbouring
// months are drawn in the background colour, and the day colours (Sunday
// red, Saturday blue, holidays teal) read on the background.
void TestMenu::calendarShowsItsMonthOnly()
{
    TestEnv env;
    Clock::setFixed(QDateTime(QDate(2026, 11, 5), QTime(9, 0)));
    auto menu = makeMenu(env);
    Clock::setFixed(QDateTime());
    QVERIFY(!menu->CalendarEx1->isEnabled());
    auto *view = menu->CalendarEx1->findChild<QTableView *>();
    QVERIFY(view);
    QAbstractItemModel *model = view->model();
    auto luminance = [](const QColor &c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // Cells in order: the last days of October, November 1 to 30, the
    // first days of December.
    int month = 10, previous = 0, inMonth = 0, hidden = 0;
    for (int r = 1; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            const int day = i.data(Qt::DisplayRole).toInt();
            if (day < previous || (previous == 0 && day == 1))
                ++month;
            previous = day;
            const QColor fg = i.data(Qt::ForegroundRole).value<QColor>();
            const QColor bg = i.data(Qt::BackgroundRole).value<QColor>();
            if (month != 11 || day == 0) {
                QCOMPARE(fg, bg);
                ++hidden;
                continue;
            }
            ++inMonth;
            const QDate date(2026, 11, day);
            QVERIFY2(contrast(fg, bg) >= 3.0, qPrintable(date.toString(Qt::ISODate)));
            if (date.day() == 3 || date.day() == 23) // 文化の日, 勤労感謝の日
                QCOMPARE(fg, QColor(0, 128, 128));
            else if (date.dayOfWeek() == 6)
                QCOMPARE(fg, QColor(Qt::blue));
            else if (date.dayOfWeek() == 7)
                QCOMPARE(fg, QColor(Qt::red));
        }
    }
    QCOMPARE(inMonth, 30);
    QVERIFY(hidden > 0);
}

void TestMenu::qtDialogsSpeakJapanese()
{
    // The file choice of backup, restore and the master's CSV is Qt's own
    // dialog: with the program's look its buttons read Japanese.
    ApplyOrvaneLook();
    for (const auto &[mode, accept] : {std::pair{QFileDialog::AcceptOpen, QStringLiteral("開く")},
                                       std::pair{QFileDialog::AcceptSave, QStringLiteral("保存")}}) {
        QFileDialog dialog(nullptr, QStringLiteral("バックアップ"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QStringList texts;
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        QVERIFY2(texts.filter(accept).size() == 1, qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.filter(QStringLiteral("キャンセル")).size() == 1, qPrintable(texts.join(QLatin1Char('|'))));
    }
    QCOMPARE(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

void TestMenu::japaneseTextHasGlyphs()
{
    TestEnv env;
    ApplyOrvaneLook();
    auto menu = makeMenu(env);
    // Every character the menu shows, in every group, has a glyph in the
    // font it is drawn with: no boxes for missing glyphs.
    int checked = 0;
    for (int g = 1; g <= 4; ++g) {
        menu->SelectGroup(g);
        for (QWidget *w : menu->findChildren<QWidget *>()) {
            QString text;
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *b = qobject_cast<QPushButton *>(w))
                text = b->text();
            const QFontMetrics fm(w->font());
            for (const QChar ch : text) {
                if (ch.isSpace() || ch.unicode() < 0x80)
                    continue;
                QVERIFY2(fm.inFont(ch),
                         qPrintable(QStringLiteral("no glyph for %1 in %2").arg(ch).arg(w->font().family())));
                ++checked;
            }
        }
    }
    QVERIFY(checked > 20);
    QVERIFY(QFontInfo(menu->font()).family().startsWith(QStringLiteral("IPA")));
}

void TestMenu::mainWindowTakesTheScreen()
{
    // Maximised, and the whole available area also where no window manager
    // acts on the request.
    TestEnv env;
    env.openDatabases();
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    ShowMaximizedOnScreen(&menu);
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QVERIFY(menu.isMaximized());
    QCOMPARE(menu.frameGeometry().united(menu.geometry()), menu.screen()->availableGeometry());
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
