#include "grid_support.h"
#include "grid_ui_support.h"
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/ui/FormFunction.h"
#include "core/ui/FormMenu.h"
#include "daily/ui/FormSinryo.h"
#include "daily/ui/FormSinryoSinryo.h"
#include "daily/ui/FormSinryoView.h"
#include "daily/ui/SeikyuPanel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

// Treatment entry as one window: the item grid docked in it, its keys,
// focus areas, picker and page reloads, and the saves on closing.
class TestSinryoEntry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drugBlockThroughTreatmentEntry();
    void f12SavesTheOpenCountAndCloses();
    void pickerDisablesAndTakesF1ToF3();
    void patientAndCalendarReloadTheGrid();
    void leavingTheGridDropsThePendingRow();
    void pageBarAndTreatmentDaysAreas();
    void typedTreatmentDaysBelongToTheirPatient();
    void typedAmountsSavedBeforeLeaving();
    void menuOpensOneWindow();
    void taskWindowClosesEveryWay_data();
    void taskWindowClosesEveryWay();

private:
    TfrmSinryo *openWindow();
    std::unique_ptr<TestEnv> m_env;
    QPointer<TfrmSinryo> m_window;
};

namespace {

void clickCell(TfrmSinryoSinryo &page, int row, int col)
{
    const QRect cell = page.GridMeisai->visualItemRect(page.GridMeisai->item(row - 1, col));
    QTest::mouseClick(page.GridMeisai->viewport(), Qt::LeftButton, {}, cell.center());
}

void showPatient(TfrmSinryo &w, int id)
{
    w.EditCode->setFocus();
    w.EditCode->setText(QString::number(id));
    QTest::keyClick(w.EditCode, Qt::Key_Return);
}

// Picks the single item the reading finds for the open name editor.
void pick(TfrmSinryoSinryo &page, const QString &reading)
{
    QVERIFY(page.MemoKoui->isVisible());
    commitText(page.MemoKoui, reading);
    QCOMPARE(page.Picker()->GridYakuzai->rowCount(), 1);
    QTest::keyClick(page.MemoKoui, Qt::Key_Return);
}

TfrmFunction *keyBar(TfrmSinryo &w)
{
    return w.PanelFunction->findChild<TfrmFunction *>();
}

QVariant summary(const char *column)
{
    return scalar(TDM1::DBIryo(),
                  QStringLiteral("SELECT %1 FROM T_月次診療 WHERE 患者ID = 101 AND 診療年月 = 202610")
                      .arg(QString::fromUtf8(column)));
}

} // namespace

void TestSinryoEntry::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    QVERIFY(LoadGridFixture());
    Clock::setFixed(QDateTime(QDate(2026, 10, 5), QTime(9, 0)));
}

void TestSinryoEntry::cleanup()
{
    // A window is closed as a user closes it, never deleted while shown.
    if (m_window)
        m_window->close();
    QTRY_VERIFY(!m_window);
    QTRY_VERIFY(frmSinryo == nullptr);
    Clock::setFixed(QDateTime());
    m_env.reset();
}

TfrmSinryo *TestSinryoEntry::openWindow()
{
    auto *w = new TfrmSinryo;
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_window = w;
    w->resize(1000, 760);
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    showPatient(*w, 101);
    return w;
}

void TestSinryoEntry::drugBlockThroughTreatmentEntry()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->Model().PatientID(), 101);
    TfrmSinryoSinryo *page = w->ItemPage();
    QVERIFY(page);
    QVERIFY(!page->isVisible()); // until F5
    QCOMPARE(w->Model().Month.MonthPoints, qint64(147)); // days 6 and 7

    QTest::keyClick(w, Qt::Key_F5);
    QVERIFY(page->isVisible());
    QTRY_VERIFY(page->GridMeisai->hasFocus());
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaItems));
    QCOMPARE(page->memPage->text(), QStringLiteral("5"));

    // 12.3 yen x 2, 5.0 yen x 3 without a count, then 10 yen x 1 for 7 days.
    clickCell(*page, 1, 2);
    QVERIFY(page->Picker() && page->Picker()->isVisible());
    QCOMPARE(page->Picker()->parentWidget(), static_cast<QWidget *>(w)); // over treatment entry
    pick(*page, QStringLiteral("がす"));
    QVERIFY(page->MemoKaisu->isVisible()); // its preset quantity skips to the count
    QTest::keyClick(page->MemoKaisu, Qt::Key_Left);
    QVERIFY(page->MemoSuryo->isVisible());
    page->MemoSuryo->selectAll();
    QTest::keyClicks(page->MemoSuryo, QStringLiteral("2"));
    QTest::keyClick(page->MemoSuryo, Qt::Key_Return);
    QTest::keyClick(page->MemoKaisu, Qt::Key_Return);
    pick(*page, QStringLiteral("かろ"));
    QTest::keyClicks(page->MemoSuryo, QStringLiteral("3"));
    QTest::keyClick(page->MemoSuryo, Qt::Key_Return);
    QTest::keyClick(page->MemoKaisu, Qt::Key_Return);
    pick(*page, QStringLiteral("むこ"));
    QTest::keyClicks(page->MemoSuryo, QStringLiteral("1"));
    QTest::keyClick(page->MemoSuryo, Qt::Key_Return);
    QTest::keyClicks(page->MemoKaisu, QStringLiteral("7"));
    QTest::keyClick(page->MemoKaisu, Qt::Key_Return);

    // Block 2.46 + 1.5 + 1.0 = 4.96 -> 5 points a day on the closing row.
    QCOMPARE(shown(*page, 1, 10).toInt(), 0);
    QCOMPARE(shown(*page, 2, 10).toInt(), 0);
    QCOMPARE(shown(*page, 3, 10), QStringLiteral("5"));
    QCOMPARE(shown(*page, 3, 5), QStringLiteral("7"));
    QCOMPARE(page->pnlTensu->text(), QStringLiteral("35 点"));
    // The month: 147 + 35 points, 1,820 yen, copay 30 % of 182 = 546 -> 550.
    QCOMPARE(w->Model().Month.MonthPoints, qint64(182));
    QCOMPARE(w->Model().Seikyu.MedicalCost, 1820);
    QCOMPARE(w->Model().Seikyu.Copay, 550);
    QCOMPARE(w->LabelIryoHi->text(), QStringLiteral("1,820 円"));
    QCOMPARE(w->LabelItibuFutan->text(), QStringLiteral("550 円"));
    QCOMPARE(page->GridSinryo->item(13, 5)->text(), QStringLiteral("44")); // 21 内服: 35 + day 7's 9

    // The rows as stored, in the tables and their work copies.
    for (const QString &t : {QStringLiteral("T_月次診療明細"), QStringLiteral("TEMP_月次診療明細")}) {
        QCOMPARE(StoredLines(101, 5, t), (QList<int>{1, 2, 3}));
        QCOMPARE(scalar(TDM1::DBIryo(),
                        QStringLiteral("SELECT group_concat(医事ID || '/' || 数量 || '/' || IFNULL(回数, '') || '/' || 点数, ' ') "
                                       "FROM (SELECT * FROM %1 WHERE 患者ID = 101 AND 診療年月 = 202610 AND ページ日 = 5 "
                                       "ORDER BY 行)").arg(t)).toString(),
                 QStringLiteral("3/2.0/0/0 4/3.0/0/0 13/1.0/7/5"));
    }
    for (const QString &t : {QStringLiteral("T_月次診療点数"), QStringLiteral("TEMP_月次診療点数")}) {
        QCOMPARE(StoredPoints(101, 5, 2100, t).toInt(), 35);
        QCOMPARE(StoredPointsRows(101, 5, t), 1);
    }
    // The month record goes with the rows; its treatment days are written
    // when leaving.
    QCOMPARE(summary("保険請求点 || '/' || 保険一部負担金額 || '/' || 保険診療日数").toString(), QStringLiteral("1820/550/0"));

    // The name cell of the new row is open with the picker; the close box
    // saves the month summary all the same.
    QVERIFY(page->Picker()->isVisible());
    QVERIFY(w->close());
    QCOMPARE(summary("count(*)").toInt(), 1);
    QCOMPARE(summary("保険請求点").toInt(), 1820);
    QCOMPARE(summary("保険一部負担金額").toInt(), 550);
    QCOMPARE(summary("保険一部負担金額修正").toInt(), 0);
    QTRY_VERIFY(frmSinryo == nullptr);
}

void TestSinryoEntry::f12SavesTheOpenCountAndCloses()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    TfrmSinryoSinryo *page = w->ItemPage();
    QTest::keyClick(w, Qt::Key_F5);
    clickCell(*page, 1, 2);
    pick(*page, QStringLiteral("さい"));
    QVERIFY(page->MemoKaisu->isVisible()); // a points row takes no quantity
    QTest::keyClicks(page->MemoKaisu, QStringLiteral("1"));
    // F12 with the count still in its editor: it is written, then the month.
    QTest::keyClick(page->MemoKaisu, Qt::Key_F12);
    QCOMPARE(scalar(TDM1::DBIryo(),
                    QStringLiteral("SELECT 回数 || '/' || 点数 FROM T_月次診療明細 WHERE 患者ID = 101 AND ページ日 = 5"))
                 .toString(),
             QStringLiteral("1/69"));
    QCOMPARE(summary("保険請求点").toInt(), 2160); // 147 + 69 points
    QCOMPARE(summary("保険一部負担金額").toInt(), 650); // 648 rounded
    QCOMPARE(summary("保険診療日数").toInt(), 1); // 再診 counts a treatment day
    QTRY_VERIFY(frmSinryo == nullptr);
    QVERIFY(!m_window);
}

void TestSinryoEntry::pickerDisablesAndTakesF1ToF3()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    TfrmSinryoSinryo *page = w->ItemPage();
    TfrmFunction *bar = keyBar(*w);
    QVERIFY(bar);
    QTest::keyClick(w, Qt::Key_F5);
    QSignalSpy pickerShown(w, &TfrmSinryo::PickerShownChanged);
    clickCell(*page, 1, 2);
    TfrmSinryoView *picker = page->Picker();
    QVERIFY(picker && picker->isVisible());
    QVERIFY(w->PickerShown());
    // Over the upper part of the window, leaving the open name cell free.
    QCOMPARE(picker->pos(), QPoint(0, 0));
    QCOMPARE(picker->width(), w->width());
    QVERIFY(picker->height() >= picker->minimumSizeHint().height());
    QVERIFY(!picker->geometry().intersects(QRect(page->MemoKoui->mapTo(w, QPoint(0, 0)), page->MemoKoui->size())));
    QCOMPARE(pickerShown.count(), 1);
    QCOMPARE(pickerShown.last().at(0).toBool(), true);
    for (QWidget *off : {w->PnlCalendar, static_cast<QWidget *>(w->EditCode), w->pnlSyobyo,
                         static_cast<QWidget *>(w->btnSyobyoZoom), static_cast<QWidget *>(w->btnMeisaiZoom),
                         static_cast<QWidget *>(page->memPage), static_cast<QWidget *>(page->btnPrev),
                         static_cast<QWidget *>(page->btnNext), static_cast<QWidget *>(page->memSinryoNisu)})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    const QList<int> disabledKeys = {1, 2, 3, 5, 6, 7};
    for (int key = 1; key <= 12; ++key)
        QCOMPARE(bar->IsKeyEnabled(key), !disabledKeys.contains(key));
    // The billing panel is docked, and its two amount edits wait too.
    TSeikyuPanel *billing = w->findChild<TSeikyuPanel *>();
    QVERIFY(billing);
    QVERIFY(!billing->memoYakuzaiFutan->isEnabled());
    QVERIFY(!billing->memoItibuFutan->isEnabled());

    // F1 to F3 choose the picker's mode; the patient stays.
    QTest::keyClick(page->MemoKoui, Qt::Key_F2);
    QCOMPARE(picker->Picker().PickerMode(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QCOMPARE(picker->Picker().PickerMode(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(picker->Picker().PickerMode(), 0);
    QCOMPARE(w->Model().PatientID(), 101);

    // Closing the picker gives everything back, and F1 to F3 walk patients again.
    picker->btnCancel->click();
    QVERIFY(!picker->isVisible());
    QVERIFY(!w->PickerShown());
    QCOMPARE(pickerShown.last().at(0).toBool(), false);
    for (QWidget *on : {w->PnlCalendar, static_cast<QWidget *>(w->EditCode), w->pnlSyobyo,
                        static_cast<QWidget *>(page->btnPrev), static_cast<QWidget *>(page->memSinryoNisu)})
        QVERIFY(on->isEnabled());
    for (int key = 1; key <= 12; ++key)
        QVERIFY(bar->IsKeyEnabled(key));
    QVERIFY(billing->memoItibuFutan->isEnabled());
    // The change dialog is what F4 runs.
    QVERIFY(page->ChangeDialog);
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(w->Model().PatientID(), 102); // before 101 in reading order
    QCOMPARE(picker->Picker().PickerMode(), 0);
}

void TestSinryoEntry::patientAndCalendarReloadTheGrid()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    TfrmSinryoSinryo *page = w->ItemPage();
    QTest::keyClick(w, Qt::Key_F5);
    QCOMPARE(page->GridMeisai->rowCount(), 1); // day 5 of patient 101 is empty

    // Another patient: the grid shows that patient's day.
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(w->Model().PatientID(), 102);
    QCOMPARE(page->GridMeisai->rowCount(), 2);
    QCOMPARE(shown(*page, 1, 2), QStringLiteral("ｻｲｼﾝﾘｮｳ"));
    QCOMPARE(page->pnlTensu->text(), QStringLiteral("69 点"));
    QCOMPARE(w->LabelIryoHi->text(), QStringLiteral("690 円"));

    // Back to 101; the page bar's next-day button goes to day 6.
    QTest::keyClick(w, Qt::Key_F1);
    QCOMPARE(w->Model().PatientID(), 101);
    QCOMPARE(page->GridMeisai->rowCount(), 1);
    page->btnNext->click();
    QCOMPARE(w->Calendar->selectedDate(), QDate(2026, 10, 6));
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaPatient));
    QCOMPARE(page->memPage->text(), QStringLiteral("6"));
    QCOMPARE(shown(*page, 1, 2), QStringLiteral("ｻｲｼﾝﾘｮｳ"));
    page->btnPrev->click(); // no treatment day before the 6th
    QCOMPARE(w->Calendar->selectedDate(), QDate(2026, 10, 6));

    // A day picked on the calendar: its item whose master is gone is left out.
    w->Calendar->setSelectedDate(QDate(2026, 10, 7));
    QCOMPARE(page->memPage->text(), QStringLiteral("7"));
    QCOMPARE(page->GridMeisai->rowCount(), 3);
    QCOMPARE(shown(*page, 2, 2), QStringLiteral("ﾑｺｽﾀ錠"));
    QCOMPARE(page->pnlTensu->text(), QStringLiteral("72 点"));

    // Another month: no rows, no month sums.
    w->cmbMonth->setCurrentIndex(10);
    emit w->cmbMonth->activated(10);
    QCOMPARE(w->Model().CurrentYearMonth(), 202611);
    QCOMPARE(page->GridMeisai->rowCount(), 1);
    QCOMPARE(page->GridSinryo->item(13, 5)->text(), QString());
    QCOMPARE(w->LabelIryoHi->text(), QStringLiteral("0 円"));
}

void TestSinryoEntry::leavingTheGridDropsThePendingRow()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    TfrmSinryoSinryo *page = w->ItemPage();
    w->Calendar->setSelectedDate(QDate(2026, 10, 6));
    QTest::keyClick(w, Qt::Key_F5);
    clickCell(*page, 1, 2);
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaItems));
    QTest::keyClick(page->MemoKoui, Qt::Key_Escape); // the picker closes, the editor stays
    QVERIFY(!page->Picker()->isVisible());

    // F9 in the item grid: an empty row above the current one.
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(page->Model().InsertedItemRow, 1);
    QCOMPARE(page->GridMeisai->rowCount(), 3);
    QTest::keyClick(page->MemoKoui, Qt::Key_Escape);

    // Back to the patient number: the row goes, the month summary is written.
    w->EditCode->setFocus();
    QApplication::processEvents();
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaPatient));
    QCOMPARE(page->Model().InsertedItemRow, 0);
    QCOMPARE(page->GridMeisai->rowCount(), 2);
    QCOMPARE(StoredLines(101, 6, QStringLiteral("T_月次診療明細")), QList<int>{1});
    QCOMPARE(summary("保険請求点").toInt(), 1470);

    // F9 with the disease grid inserts a disease row, not an item row.
    w->GridSyobyo->setFocus();
    QApplication::processEvents();
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaDiseases));
    QTest::keyClick(w, Qt::Key_F9);
    QCOMPARE(page->Model().InsertedItemRow, 0);
    QCOMPARE(page->GridMeisai->rowCount(), 2);
}

void TestSinryoEntry::pageBarAndTreatmentDaysAreas()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    TfrmSinryoSinryo *page = w->ItemPage();
    QTest::keyClick(w, Qt::Key_F5);
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaItems));
    QCOMPARE(summary("count(*)").toInt(), 0);

    // The page bar belongs to the patient and calendar area.
    page->memPage->setFocus();
    QApplication::processEvents();
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaPatient));
    QCOMPARE(summary("保険請求点").toInt(), 1470);

    // The treatment days are billing; Enter takes them, held to the month,
    // and goes to the patient number, which writes them.
    page->memSinryoNisu->setFocus();
    QApplication::processEvents();
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaBilling));
    page->memSinryoNisu->selectAll();
    QTest::keyClicks(page->memSinryoNisu, QStringLiteral("35"));
    QTest::keyClick(page->memSinryoNisu, Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(w->EditCode->hasFocus());
    QCOMPARE(w->Model().FocusArea(), int(TSinryoModel::AreaPatient));
    QCOMPARE(page->memSinryoNisu->text(), QStringLiteral("31"));
    QCOMPARE(summary("保険診療日数").toInt(), 31);
}

void TestSinryoEntry::typedTreatmentDaysBelongToTheirPatient()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    TfrmSinryoSinryo *page = w->ItemPage();
    QTest::keyClick(w, Qt::Key_F5);
    page->memSinryoNisu->setFocus();
    QApplication::processEvents();
    page->memSinryoNisu->selectAll();
    QTest::keyClicks(page->memSinryoNisu, QStringLiteral("9"));
    // F2 with the days still in their field: they are written for patient
    // 101 and do not follow to the patient shown next.
    QTest::keyClick(page->memSinryoNisu, Qt::Key_F2);
    QApplication::processEvents();
    QCOMPARE(w->Model().PatientID(), 102);
    QCOMPARE(summary("保険診療日数").toInt(), 9);
    QCOMPARE(w->Model().TreatmentDays(), 0);
    QCOMPARE(page->memSinryoNisu->text(), QStringLiteral("0"));

    // Typed, then the window closed: the days are in the summary row.
    showPatient(*w, 101);
    QCOMPARE(w->Model().TreatmentDays(), 9);
    page->memSinryoNisu->setFocus();
    QApplication::processEvents();
    page->memSinryoNisu->selectAll();
    QTest::keyClicks(page->memSinryoNisu, QStringLiteral("12"));
    QTest::keyClick(page->memSinryoNisu, Qt::Key_F12);
    QTRY_VERIFY(frmSinryo == nullptr);
    QCOMPARE(summary("保険診療日数").toInt(), 12);
}

void TestSinryoEntry::typedAmountsSavedBeforeLeaving()
{
    TfrmSinryo *w = openWindow();
    QVERIFY(w);
    auto *panel = w->findChild<TSeikyuPanel *>();
    QVERIFY(panel);
    auto type = [](QLineEdit *e, const QString &text) {
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    // F2 with a typed copay still in its field: written for patient 101.
    type(panel->memoItibuFutan, QStringLiteral("777"));
    QTest::keyClick(panel->memoItibuFutan, Qt::Key_F2);
    QApplication::processEvents();
    QCOMPARE(w->Model().PatientID(), 102);
    QCOMPARE(summary("保険一部負担金額").toInt(), 780);
    QCOMPARE(w->Model().Seikyu.Copay, 210); // 69 points at 30 %

    // A drug copay typed, then F12: in the summary row.
    showPatient(*w, 101);
    type(panel->memoYakuzaiFutan, QStringLiteral("120"));
    QTest::keyClick(panel->memoYakuzaiFutan, Qt::Key_F12);
    QTRY_VERIFY(frmSinryo == nullptr);
    QCOMPARE(summary("保険薬剤一部負担金額").toInt(), 120);
}

void TestSinryoEntry::menuOpensOneWindow()
{
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.resize(1200, 900);
    menu.show();
    menu.RegisterWindow(QStringLiteral("TfrmSinryo"), [](QWidget *) { OpenSinryoWindow(); });
    menu.SelectGroup(1);
    QCOMPARE(menu.MenuButtons[4]->text(), QStringLiteral("診療入力"));
    QVERIFY(menu.MenuButtons[4]->isEnabled());
    QTest::mouseClick(menu.MenuButtons[4], Qt::LeftButton);
    QPointer<TfrmSinryo> w = frmSinryo;
    QVERIFY(w);
    m_window = w;
    QVERIFY(w->isVisible());
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    QCOMPARE(menu.MdiArea()->subWindowList().size(), 1);
    QVERIFY(!menu.pnlMenu->isVisible());
    QVERIFY(keyBar(*w));
    // Nothing of the menu lies over the window: a click reaches it.
    const QPoint inside = w->EditCode->mapTo(&menu, w->EditCode->rect().center());
    QCOMPARE(menu.childAt(inside), static_cast<QWidget *>(w->EditCode));

    // Opened again: the same window.
    menu.AppExec(5);
    QCOMPARE(frmSinryo, w.data());
    QCOMPARE(menu.MdiArea()->subWindowList().size(), 1);

    // A patient and F12: the window goes and the menu comes back.
    showPatient(*w, 101);
    QCOMPARE(w->Model().PatientID(), 101);
    QTest::keyClick(w, Qt::Key_F12);
    QTRY_VERIFY(!w);
    QTRY_COMPARE(menu.MdiArea()->subWindowList().size(), 0);
    QVERIFY(frmSinryo == nullptr);
    QVERIFY(menu.pnlMenu->isVisible());
}

void TestSinryoEntry::taskWindowClosesEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F12") << "F12";
    QTest::newRow("the frame's close button") << "frame";
    QTest::newRow("with the main window") << "main window";
}

// Treatment entry's task window closed by F12, by its frame or with the
// main window: the window and its frame go, and the menu comes back while
// the main window stays. The frame that is being destroyed deletes the
// window from its destructor; nothing asks it as a sub-window then (the
// sanitizer build halts this program on such a fault).
void TestSinryoEntry::taskWindowClosesEveryWay()
{
    QFETCH(QString, how);
    auto menu = std::make_unique<TfrmMenu>();
    QVERIFY(menu->FormCreate());
    menu->resize(1200, 900);
    menu->show();
    menu->RegisterWindow(QStringLiteral("TfrmSinryo"), [](QWidget *) { OpenSinryoWindow(); });
    menu->SelectGroup(1);
    QTest::mouseClick(menu->MenuButtons[4], Qt::LeftButton);
    const QPointer<TfrmSinryo> w = frmSinryo;
    QVERIFY(w);
    const QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(frame);
    showPatient(*w, 101);
    QCOMPARE(w->Model().PatientID(), 101);
    if (how == QLatin1String("F12"))
        QTest::keyClick(w, Qt::Key_F12);
    else if (how == QLatin1String("frame"))
        frame->close();
    else
        menu.reset();
    QTRY_VERIFY(!w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame);
    QVERIFY(frmSinryo == nullptr);
    if (menu) {
        QCOMPARE(menu->MdiArea()->subWindowList().size(), 0);
        QVERIFY(menu->pnlMenu->isVisible());
    }
}

// The sanitizer build ends this program at the first fault of undefined
// behaviour, instead of only writing it to the output.
extern "C" __attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

QTEST_MAIN(TestSinryoEntry)
#include "tst_sinryoentry.moc"
