#include "sinryo_support.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ui/OffscreenScreen.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/ui/FormFunction.h"
#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/WidgetBackends.h"
#include "daily/ui/FormSinryo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

// The note after a PDF job over treatment entry, as the clinic's
// 1024 x 768 screen shows it in the main window.
class TestSinryoNote : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfNoteCoversNoControl();
};

void TestSinryoNote::initTestCase()
{
    InstallWidgetBackends();
}

// The note stays 8 seconds and a click on it only closes it: standing over
// treatment entry with a patient shown it lies on the screen, over none of
// the window's controls (the function keys, the grids, the fields, the
// calendar, the task window's title bar).
void TestSinryoNote::pdfNoteCoversNoControl()
{
    TestEnv env;
    QVERIFY(env.openDatabases());
    QVERIFY(loadSinryoFixture(TDM1::DBIryo(), TDM1::DBYakuzai()));
    Clock::setFixed(QDateTime(QDate(2002, 10, 1), QTime(9, 0)));
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    menu.RegisterWindow(QStringLiteral("TfrmSinryo"), [](QWidget *) { OpenSinryoWindow(); });
    ShowMaximizedOnScreen(&menu);
    menu.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    menu.SelectGroup(1);
    QTest::mouseClick(menu.MenuButtons[4], Qt::LeftButton);
    const QPointer<TfrmSinryo> w = frmSinryo;
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    w->EditCode->setFocus();
    w->EditCode->setText(QStringLiteral("101"));
    QTest::keyClick(w->EditCode, Qt::Key_Return);
    QCOMPARE(w->Model().PatientID(), 101);
    // The day's items shown, as when printing from their preview.
    QTest::keyClick(w, Qt::Key_F5);
    QTRY_VERIFY(w->findChild<QTableWidget *>(QStringLiteral("GridMeisai"))->isVisible());

    // Through the program's own note, not the test's record of it.
    Messages::Backend *fake = Messages::setBackend(nullptr);
    Messages::notice(QStringLiteral("PDFファイルに出力しました（2ページ）。\nフォルダ：/home/clinic/Documents/Orvane PDF\n"
                                    "ファイル名：診療明細書の印刷_20021001_093015.pdf"));
    Messages::setBackend(fake);
    QLabel *note = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("OrvaneNotice") && top->isVisible())
            note = qobject_cast<QLabel *>(top);
    QVERIFY(note);
    const QRect at = note->frameGeometry().united(note->geometry());
    const QString where = QStringLiteral("the note at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    QVERIFY2(menu.screen()->availableGeometry().contains(at), qPrintable(where));

    int controls = 0;
    for (QWidget *c : menu.findChildren<QWidget *>()) {
        if (!c->isVisible() || c->visibleRegion().isEmpty())
            continue;
        if (!qobject_cast<QAbstractButton *>(c) && !qobject_cast<QLineEdit *>(c) && !qobject_cast<QComboBox *>(c)
            && !qobject_cast<QAbstractItemView *>(c) && !qobject_cast<QAbstractSlider *>(c))
            continue;
        ++controls;
        const QRect shown = c->visibleRegion().boundingRect();
        const QRect rect(c->mapToGlobal(shown.topLeft()), shown.size());
        QVERIFY2(!rect.intersects(at), qPrintable(QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 under %7")
                                                        .arg(c->metaObject()->className(), c->property("text").toString())
                                                        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                                                        .arg(where)));
    }
    // The function keys among them.
    auto *keys = w->PanelFunction->findChild<TfrmFunction *>();
    QVERIFY(keys && keys->isVisible());
    QVERIFY2(!QRect(keys->mapToGlobal(QPoint(0, 0)), keys->size()).intersects(at), qPrintable(where));
    QVERIFY(controls > 12);
    auto *frame = w->parentWidget();
    QVERIFY(frame);
    const QRect title(frame->mapToGlobal(QPoint(0, 0)), QSize(frame->width(), w->geometry().top()));
    QVERIFY2(!title.intersects(at), qPrintable(where));

    note->close();
    w->close();
    QTRY_VERIFY(!w);
    Clock::setFixed(QDateTime());
}

int main(int argc, char **argv)
{
    UseOffscreenScreen(1024, 768);
    QApplication app(argc, argv);
    ApplyOrvaneLook();
    TestSinryoNote test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sinryonote.moc"
