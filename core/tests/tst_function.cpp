/*
 * Exercises the function-key bar TfrmFunction through a small host window. Each test builds a Host
 * and calls TfrmFunction::Setup on its panel with twelve captions and a handler that records key
 * numbers. It then drives the bar by mouse clicks, by ClickKey calls and by key presses routed
 * through SetKeyHost. The global frmFunction tracks the one live bar, and cleanup requires it to
 * be null after every test, so each test must let its bar die with its host or delete it.
 */
#include "core/ui/FormFunction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A host window as the patient and treatment windows are: a panel for the
// bar and a few controls.
struct Host {
    // The window is declared first so it exists before the children that take it as parent;
    // destroying the Host deletes the panel and with it the bar, which the reuse test relies on.
    QWidget window;
    QWidget *panelFunction = new QWidget(&window);
    QLineEdit *edit = new QLineEdit(&window);
    QComboBox *combo = new QComboBox(&window);
    // Keys the handler received, in call order; tests compare the whole list, so a missing, extra
    // or repeated call shows up.
    QList<int> clicked;

    Host()
    {
        // A 980 by 56 panel leaves room for the 971 by 50 bar placed at (1, 1).
        panelFunction->setGeometry(0, 0, 980, 56);
        edit->setGeometry(10, 70, 100, 24);
        combo->setGeometry(10, 100, 100, 24);
        combo->addItems({u"a"_s, u"b"_s});
    }

    TfrmFunction *setup(const QStringList &captions)
    {
        // The handler captures this, so the Host must outlive every click the bar can deliver.
        return TfrmFunction::Setup(panelFunction, captions, [this](int key) { clicked << key; });
    }
};

// Index is key minus one; the empty entries at F4, F7, F8 and F11 make keys without a function,
// and F4 is the one the tests use as such.
const QStringList kCaptions = {u"前患者"_s, u"次患者"_s, u"検索"_s, QString(), u"診療"_s, u"レセプト"_s,
                               QString(), QString(), u"挿入"_s, u"削除"_s, QString(), u"終了"_s};
} // namespace

class TestFunction : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test: a non-null frmFunction means a bar outlived its test.
    void cleanup() { QVERIFY(frmFunction == nullptr); }

    void layoutAndNames();
    void clickRunsTheHostHandler();
    void disabledOrEmptyKeyDoesNothing();
    void functionKeysFromAnyControl();
    void keysTheHostDoesNotUsePassOn();
    void oneBarReusedAndFreedWithItsHost();
    void hostPanelShowsTheWholeBar();
};

void TestFunction::layoutAndNames()
{
    Host host;
    TfrmFunction *bar = host.setup(kCaptions);
    QCOMPARE(frmFunction, bar);
    QCOMPARE(bar->size(), QSize(971, 50));
    // The one-pixel offset leaves a border of the panel around the bar.
    QCOMPARE(bar->pos(), QPoint(1, 1));
    QCOMPARE(bar->parentWidget(), host.panelFunction);
    QVERIFY(bar->isVisible() || !host.window.isVisible());
    int previousRight = -1;
    QList<int> gaps;
    for (int key = 1; key <= 12; ++key) {
        QPushButton *b = bar->FuncButton(key);
        QVERIFY(b);
        QCOMPARE(b, bar->FuncButtons[std::size_t(key - 1)]);
        QCOMPARE(b->objectName(), u"btnF%1"_s.arg(key));
        QCOMPARE(b->property("Tag").toInt(), key);
        QCOMPARE(b->size(), QSize(76, 27));
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(b->text(), kCaptions[key - 1]);
        auto *label = bar->findChild<QLabel *>(u"lblF%1"_s.arg(key));
        QVERIFY(label);
        QVERIFY(label->geometry().bottom() < b->geometry().top());
        // Eleven gaps for twelve buttons; gap index 3 lies between F4 and F5, index 7 between F8
        // and F9.
        if (previousRight >= 0)
            gaps << b->x() - previousRight;
        previousRight = b->x() + b->width();
        QVERIFY(previousRight <= 971);
    }
    QCOMPARE(bar->findChild<QLabel *>(u"lblF1"_s)->text(), u" Ｆ１"_s);
    QCOMPARE(bar->findChild<QLabel *>(u"lblF12"_s)->text(), u" Ｆ１２"_s);
    // Three groups of four: wider gaps after F4 and F8 only.
    for (int i = 0; i < gaps.size(); ++i)
        QVERIFY(i == 3 || i == 7 ? gaps[i] > gaps[0] : gaps[i] == gaps[0]);
    // Keys outside 1 to 12 have no button.
    QVERIFY(bar->FuncButton(0) == nullptr && bar->FuncButton(13) == nullptr);
}

void TestFunction::clickRunsTheHostHandler()
{
    Host host;
    TfrmFunction *bar = host.setup(kCaptions);
    QTest::mouseClick(bar->FuncButton(5), Qt::LeftButton);
    QTest::mouseClick(bar->FuncButton(12), Qt::LeftButton);
    QCOMPARE(host.clicked, (QList<int>{5, 12}));
    // ClickKey returns true when the handler ran, taking the same path as a mouse click.
    QVERIFY(bar->ClickKey(1));
    QCOMPARE(host.clicked.last(), 1);
}

void TestFunction::disabledOrEmptyKeyDoesNothing()
{
    Host host;
    TfrmFunction *bar = host.setup(kCaptions);
    bar->SetKeyEnabled(9, false);
    QVERIFY(!bar->IsKeyEnabled(9));
    // Nothing is recorded here; the isEmpty check below covers this click and the calls after it.
    QTest::mouseClick(bar->FuncButton(9), Qt::LeftButton);
    QVERIFY(!bar->ClickKey(9));
    // A key without a caption has no function.
    QTest::mouseClick(bar->FuncButton(4), Qt::LeftButton);
    QVERIFY(!bar->ClickKey(4));
    QVERIFY(!bar->ClickKey(0));
    QVERIFY(!bar->ClickKey(13));
    QVERIFY(host.clicked.isEmpty());
    // Enabling the key again restores dispatch.
    bar->SetKeyEnabled(9, true);
    QVERIFY(bar->ClickKey(9));
    QCOMPARE(host.clicked, QList<int>{9});
}

void TestFunction::functionKeysFromAnyControl()
{
    Host host;
    TfrmFunction *bar = host.setup(kCaptions);
    // F7, F8 and F11 are not taken by this host; F4 is taken but has no caption.
    bar->SetKeyHost(&host.window, {1, 2, 3, 4, 5, 6, 9, 10, 12});
    QTest::keyClick(host.edit, Qt::Key_F5);
    QTest::keyClick(host.combo, Qt::Key_F6);
    // Shift with F1 still counts as F1, unlike Ctrl with F5 below.
    QTest::keyClick(host.edit, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(host.clicked, (QList<int>{5, 6, 1}));
    // A disabled key does nothing.
    bar->SetKeyEnabled(10, false);
    QTest::keyClick(host.edit, Qt::Key_F10);
    // A used key without a caption does nothing either.
    QTest::keyClick(host.edit, Qt::Key_F4);
    QCOMPARE(host.clicked, (QList<int>{5, 6, 1}));
    // Ctrl and Alt with a function key are no function keys.
    QTest::keyClick(host.edit, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(host.clicked.size(), 3);
    // Keys pressed outside the host are not its keys.
    QLineEdit outside;
    QTest::keyClick(&outside, Qt::Key_F5);
    QCOMPARE(host.clicked.size(), 3);
}

void TestFunction::keysTheHostDoesNotUsePassOn()
{
    Host host;
    TfrmFunction *bar = host.setup(kCaptions);
    // Only F12 is taken, so F5 and Return must reach the edit untouched; returnPressed firing once
    // proves Return was not swallowed.
    bar->SetKeyHost(&host.window, {12});
    QSignalSpy seen(host.edit, &QLineEdit::returnPressed);
    QTest::keyClick(host.edit, Qt::Key_F5); // not used by this host
    QTest::keyClick(host.edit, Qt::Key_Return);
    QCOMPARE(seen.count(), 1);
    QVERIFY(host.clicked.isEmpty());
    QTest::keyClick(host.edit, Qt::Key_F12);
    QCOMPARE(host.clicked, QList<int>{12});
}

void TestFunction::oneBarReusedAndFreedWithItsHost()
{
    // QPointer turns null when the bar is deleted, so it can watch the bar die with the inner
    // host.
    QPointer<TfrmFunction> first;
    {
        Host host;
        first = host.setup(kCaptions);
        // Twelve empty strings; only F1 gets a caption.
        QStringList other(12);
        other[0] = u"登録"_s;
        // Setup on the same panel returns the existing bar, replacing captions and handler; the
        // negative keys tell the new handler from the old one.
        TfrmFunction *again = TfrmFunction::Setup(host.panelFunction, other, [&host](int key) { host.clicked << -key; });
        QCOMPARE(again, first.data());
        QCOMPARE(again->Caption(1), u"登録"_s);
        QCOMPARE(again->Caption(5), QString()); // captions are replaced, missing ones empty
        QVERIFY(again->ClickKey(1));
        QCOMPARE(host.clicked, QList<int>{-1});
    }
    QVERIFY(first.isNull());
    QVERIFY(frmFunction == nullptr);

    // Closing the bar frees it as well.
    Host host;
    TfrmFunction *bar = host.setup(kCaptions);
    QPointer<TfrmFunction> guard(bar);
    bar->close();
    // QTRY_VERIFY keeps the event loop running, since the freeing may happen after close returns.
    QTRY_VERIFY(guard.isNull());
    QVERIFY(frmFunction == nullptr);
    // The next host creates a new bar.
    QVERIFY(host.setup(kCaptions) != nullptr);
    QVERIFY(frmFunction != nullptr);
    // Deleted by hand so cleanup finds frmFunction null again.
    delete frmFunction;
}

void TestFunction::hostPanelShowsTheWholeBar()
{
    // A host whose panel was laid out lower than the bar: the panel grows
    // to the bar and a pixel around it.
    Host host;
    // 40 is below the 52 the bar needs: 50 plus one pixel above and below.
    host.panelFunction->setMinimumHeight(40);
    host.panelFunction->setMaximumHeight(QWIDGETSIZE_MAX);
    TfrmFunction *bar = host.setup(kCaptions);
    QCOMPARE(bar->size(), QSize(971, 50));
    QVERIFY(host.panelFunction->minimumHeight() >= 52);
    // 973 is the bar's 971 plus one pixel each side.
    QVERIFY(host.panelFunction->minimumWidth() >= 973);
    // Even shrunk to its minimum, the panel must contain the bar.
    host.panelFunction->resize(host.panelFunction->minimumSize());
    QVERIFY(host.panelFunction->rect().contains(bar->geometry()));
}

QTEST_MAIN(TestFunction)
#include "tst_function.moc"
