#include "core/ui/ButtonKeys.h"
#include "core/Messages.h"
#include "core/ui/FormMenu.h"
#include "core/ui/FormPrintSet.h"
#include "core/ui/WidgetBackends.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace TestSupport;

namespace {

// A plain window with two buttons and a field; it counts what reaches it.
struct Window : QWidget {
    QPushButton *first = new QPushButton(QStringLiteral("登録"), this);
    QPushButton *second = new QPushButton(QStringLiteral("閉じる"), this);
    QLineEdit *edit = new QLineEdit(this);
    int firstClicks = 0, secondClicks = 0, enterKeys = 0;

    Window()
    {
        auto *row = new QHBoxLayout(this);
        row->addWidget(edit);
        row->addWidget(first);
        row->addWidget(second);
        connect(first, &QPushButton::clicked, this, [this] { ++firstClicks; });
        connect(second, &QPushButton::clicked, this, [this] { ++secondClicks; });
    }

protected:
    // As the entry windows do: Enter moves on, here counted.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            ++enterKeys;
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

class TestButtonKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void windowThatKeepsEnter();
    void messageBoxOverAWindowThatKeepsEnter();
    void printDialogButton();
    void menuTaskButton();
    void focusedButtonShowsMark();
    void keyboardBackAfterABox_data();
    void keyboardBackAfterABox();
    void printDialogShowsFocus_data();
    void printDialogShowsFocus();
};

void TestButtonKeys::initTestCase()
{
    InstallButtonKeys();
    InstallButtonKeys(); // a second call changes nothing
}

void TestButtonKeys::enterPressesFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("windowKeys");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << 1 << 0;
    QTest::newRow("Enter of the pad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1 << 0;
    QTest::newRow("held Return presses once") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 0 << 0;
    QTest::newRow("Shift+Return goes to the window") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 0 << 1;
    QTest::newRow("Ctrl+Return goes to the window") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0 << 1;
}

void TestButtonKeys::enterPressesFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, clicks);
    QFETCH(int, windowKeys);
    Window w;
    QVERIFY(showActive(w));
    w.second->setFocus();
    QVERIFY(w.second->hasFocus());
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
    QApplication::sendEvent(w.second, &press);
    QCOMPARE(w.secondClicks, clicks);
    QCOMPARE(w.firstClicks, 0);
    QCOMPARE(w.enterKeys, windowKeys);
    // Space presses it as before; Enter in the field is the window's.
    QTest::keyClick(w.second, Qt::Key_Space);
    QCOMPARE(w.secondClicks, clicks + 1);
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(w.secondClicks + w.firstClicks, clicks + 1);
    QCOMPARE(w.enterKeys, windowKeys + 1);
}

void TestButtonKeys::windowThatKeepsEnter()
{
    // A window whose Enter moves on keeps it on its buttons; a disabled
    // mark on a panel elsewhere does not reach it.
    Window w;
    KeepEnterKey(&w);
    QVERIFY(showActive(w));
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Return);
    QCOMPARE(w.firstClicks, 0);
    QCOMPARE(w.enterKeys, 1);
    QVERIFY(KeepsEnterKey(w.first));
    QVERIFY(!KeepsEnterKey(nullptr));
}

void TestButtonKeys::messageBoxOverAWindowThatKeepsEnter()
{
    // The program's message boxes: Enter presses the focused button, also
    // when it is not the default one and the window below keeps Enter.
    InstallWidgetBackends();
    Window w;
    KeepEnterKey(&w);
    QVERIFY(showActive(w));
    for (const bool focusNo : {true, false}) {
        bool pressed = false;
        QTimer::singleShot(0, &w, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QPushButton *button = nullptr;
            for (QAbstractButton *b : box->buttons())
                if (b->text().startsWith(focusNo ? QStringLiteral("いいえ") : QStringLiteral("はい")))
                    button = qobject_cast<QPushButton *>(b);
            if (!button)
                return;
            button->setFocus();
            pressed = true;
            QTest::keyClick(button, Qt::Key_Return);
        });
        // はい is the default; Enter on いいえ answers No.
        const bool answer = Messages::question(QStringLiteral("保存しますか？"), QStringLiteral("登録の確認"), false);
        QVERIFY(pressed);
        QCOMPARE(answer, !focusNo);
    }
    Messages::setProgramBackend(nullptr);
}

void TestButtonKeys::printDialogButton()
{
    // Enter in the end page moves to OK; Enter there prints.
    TestEnv env;
    TfrmPrintSet dialog;
    int printed = 0;
    dialog.OnPrint = [&] { ++printed; };
    QVERIFY(showActive(dialog));
    dialog.RadioAll->setChecked(true);
    dialog.btnPrint->setFocus();
    QTest::keyClick(dialog.btnPrint, Qt::Key_Return);
    QCOMPARE(printed, 1);
}

void TestButtonKeys::menuTaskButton()
{
    // The main menu's task buttons open their window by Enter.
    TestEnv env;
    QVERIFY(env.openDatabases());
    TfrmMenu menu;
    QVERIFY(menu.FormCreate());
    int opened = 0;
    menu.RegisterWindow(QStringLiteral("TfrmKanja"), [&](QWidget *) { ++opened; });
    menu.resize(1000, 700);
    QVERIFY(showActive(menu));
    menu.MenuButtons[0]->setFocus();
    QTest::keyClick(menu.MenuButtons[0], Qt::Key_Return);
    QCOMPARE(opened, 1);
}

void TestButtonKeys::focusedButtonShowsMark()
{
    // The same button drawn with and without the focus: the focused one
    // has a dotted frame of its caption's colour inside its face.
    Window w;
    QVERIFY(showActive(w));
    w.first->setMinimumSize(120, 36);
    w.adjustSize();
    w.edit->setFocus();
    QApplication::processEvents();
    const QImage plain = w.first->grab().toImage();
    w.first->setFocus();
    QApplication::processEvents();
    const QImage focused = w.first->grab().toImage();
    QCOMPARE(focused.size(), plain.size());
    const QColor mark = w.first->palette().color(QPalette::ButtonText);
    int marked = 0;
    const int y = 4 * focused.devicePixelRatio();
    for (int x = 0; x < focused.width(); ++x)
        if (focused.pixelColor(x, y) == mark && plain.pixelColor(x, y) != mark)
            ++marked;
    QVERIFY2(marked > focused.width() / 4, qPrintable(QStringLiteral("%1 marked pixels").arg(marked)));
}

// A message box closes: the window below takes the keyboard back (no
// window manager does it on a bare X server), so Enter presses its focused
// button again. The box may have no owner, as one shown while the main
// window is disabled for a report build.
void TestButtonKeys::keyboardBackAfterABox_data()
{
    QTest::addColumn<bool>("owned");
    QTest::newRow("owned by the window") << true;
    QTest::newRow("without an owner") << false;
}

void TestButtonKeys::keyboardBackAfterABox()
{
    QFETCH(bool, owned);
    InstallWidgetBackends();
    QMainWindow main;
    auto *button = new QPushButton(QStringLiteral("登録"), &main);
    main.setCentralWidget(button);
    int clicks = 0;
    connect(button, &QPushButton::clicked, &main, [&] { ++clicks; });
    QVERIFY(showActive(main));
    button->setFocus();
    main.setEnabled(owned);
    bool answered = false;
    QTimer::singleShot(0, &main, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QCOMPARE(box->parentWidget(), owned ? static_cast<QWidget *>(&main) : nullptr);
        main.setEnabled(true);
        answered = true;
        box->accept();
    });
    Messages::info(QStringLiteral("印刷するデータは見つかりませんでした．"));
    QVERIFY(answered);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&main));
    QVERIFY(button->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(clicks, 1);
    Messages::setProgramBackend(nullptr);
}

// The print dialog opens with the focus on すべて; wherever the focus is,
// the control shows its mark at once, before any Tab: the radio buttons
// and the drop-down list a dotted frame in their text's colour, the page
// fields their focus frame.
void TestButtonKeys::printDialogShowsFocus_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("dotted");
    QTest::newRow("すべて") << QStringLiteral("RadioAll") << true;
    QTest::newRow("ページ指定") << QStringLiteral("RadioPage") << true;
    QTest::newRow("the printer list") << QStringLiteral("ComboPrinter") << true;
    QTest::newRow("the start page") << QStringLiteral("EditStartPage") << false;
}

void TestButtonKeys::printDialogShowsFocus()
{
    QFETCH(QString, control);
    QFETCH(bool, dotted);
    TestEnv env;
    TfrmPrintSet dialog;
    QVERIFY(showActive(dialog));
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.RadioAll));
    dialog.RadioPage->click();
    QWidget *w = control == QLatin1String("RadioAll") ? static_cast<QWidget *>(dialog.RadioAll)
                 : control == QLatin1String("RadioPage") ? static_cast<QWidget *>(dialog.RadioPage)
                 : control == QLatin1String("ComboPrinter") ? static_cast<QWidget *>(dialog.ComboPrinter)
                                                            : static_cast<QWidget *>(dialog.EditStartPage);
    // The same control drawn without and with the focus, the focus given
    // as a click or the program gives it (not by Tab).
    dialog.EditEndPage->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    const QImage plain = w->grab().toImage();
    w->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QVERIFY(w->hasFocus());
    const QImage focused = w->grab().toImage();
    QCOMPARE(focused.size(), plain.size());
    const QColor mark = w->palette().color(qobject_cast<QRadioButton *>(w) ? QPalette::WindowText : QPalette::ButtonText);
    int changed = 0, marked = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == plain.pixel(x, y))
                continue;
            ++changed;
            if (focused.pixelColor(x, y) == mark)
                ++marked;
        }
    // More than a text cursor: a frame around the caption or the field.
    const int side = std::min(focused.width(), focused.height());
    QVERIFY2(changed > side, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
    if (dotted)
        QVERIFY2(marked > side / 2, qPrintable(QStringLiteral("%1 marked pixels").arg(marked)));
}

QTEST_MAIN(TestButtonKeys)
#include "tst_buttonkeys.moc"
