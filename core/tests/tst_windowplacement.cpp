#include "testsupport/TestSupport.h"
#include "testsupport/ui/OffscreenScreen.h"

#include "core/FileDialogs.h"
#include "core/Messages.h"
#include "core/ui/Common.h"
#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/RepPreview.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/WidgetBackends.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace TestSupport;

// Where the windows open on the clinic's 1024 x 768 screen, with or
// without a window manager.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void taskWindowCentred_data();
    void taskWindowCentred();
    void focusBackOnTheTaskButton();
    void previewTakesTheScreen();
    void noteStaysOnTheScreen_data();
    void noteStaysOnTheScreen();
    void fileDialogDates();
    void fileDialogColumnsFitInJapanese();
    void pdfNoteHidesNoPreviewControl();
};

namespace {

// The main menu as the program shows it, with one registration window
// (医事区分登録, group 4 button 2) that opens a task window of the given size.
struct Menu {
    TestEnv env;
    std::unique_ptr<TfrmMenu> menu;
    QPointer<QWidget> task;
    int opened = 0;

    explicit Menu(const QSize &taskSize)
    {
        env.openDatabases();
        menu = std::make_unique<TfrmMenu>();
        menu->FormCreate();
        menu->RegisterWindow(QStringLiteral("TfrmIjiToroku"), [this, taskSize](QWidget *) {
            ++opened;
            task = new QWidget;
            task->resize(taskSize);
            auto *field = new QLineEdit(task);
            OpenChildWindow(task);
            field->setFocus();
        });
        ShowMaximizedOnScreen(menu.get());
    }
    QPushButton *button() const { return menu->MenuButtons[1]; }
};

// Runs action once cond holds, polling from the event loop (inside a
// modal loop as well).
void whenReady(const std::function<bool()> &cond, const std::function<void()> &action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, cond, action] {
        if (!cond())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(10);
}

} // namespace

void TestWindowPlacement::initTestCase()
{
    InstallWidgetBackends();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
}

// Centred in the window area the task windows lie in once the menu column
// has gone; a window larger than the area at its left or top side.
void TestWindowPlacement::taskWindowCentred_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("a registration window") << QSize(600, 450);
    QTest::newRow("wider than the working area beside the menu") << QSize(997, 600);
    QTest::newRow("larger than the window area") << QSize(1100, 900);
}

void TestWindowPlacement::taskWindowCentred()
{
    QFETCH(QSize, size);
    Menu m(size);
    QVERIFY(QTest::qWaitForWindowActive(m.menu.get()));
    m.menu->SelectGroup(4);
    m.menu->AppExec(2);
    QVERIFY(m.task);
    auto *sub = qobject_cast<QMdiSubWindow *>(m.task->parentWidget());
    QVERIFY(sub);
    QTRY_VERIFY(sub->isVisible());
    const QSize area = m.menu->MdiArea()->viewport()->size();
    const QRect at = sub->geometry();
    const QString where = QStringLiteral("%1,%2 %3x%4 in %5x%6")
                              .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                              .arg(area.width()).arg(area.height());
    const int left = at.left(), right = area.width() - 1 - at.right();
    const int top = at.top(), bottom = area.height() - 1 - at.bottom();
    if (at.width() <= area.width())
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(where));
    else
        QVERIFY2(left == 0, qPrintable(where));
    if (at.height() <= area.height())
        QVERIFY2(std::abs(top - bottom) <= 1, qPrintable(where));
    else
        QVERIFY2(top == 0, qPrintable(where));
    m.task->close();
    QTRY_VERIFY(m.task.isNull());
}

// The keyboard comes back to the menu button that opened the task: Enter
// opens it again, the arrows change the group.
void TestWindowPlacement::focusBackOnTheTaskButton()
{
    Menu m(QSize(600, 450));
    QVERIFY(QTest::qWaitForWindowActive(m.menu.get()));
    m.menu->SelectGroup(4);
    m.button()->setFocus();
    // The keys go where the keyboard is.
    auto key = [](Qt::Key k) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, k);
    };
    for (int round = 1; round <= 2; ++round) {
        key(Qt::Key_Return);
        QCOMPARE(m.opened, round);
        QVERIFY(m.task);
        QTRY_VERIFY(m.task->isVisible());
        QVERIFY(!m.button()->hasFocus());
        QTRY_VERIFY(m.task->isAncestorOf(QApplication::focusWidget()));
        m.task->close();
        QTRY_VERIFY(m.task.isNull());
        // Also once the closed window's frame has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QTRY_VERIFY(m.button()->hasFocus());
        QVERIFY(m.menu->isActiveWindow());
    }
    key(Qt::Key_Down);
    QCOMPARE(m.menu->CurrentGroup, 1);
    key(Qt::Key_Up);
    QCOMPARE(m.menu->CurrentGroup, 4);
}

// A preview covers the screen's available area before it shows, so that
// it does so also where no window manager acts on the maximised state.
void TestWindowPlacement::previewTakesTheScreen()
{
    TrptPreview *preview = EnsurePreview();
    preview->SetReport(nullptr, nullptr);
    const QRect area = preview->screen()->availableGeometry();
    QCOMPARE(preview->geometry(), area);
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QVERIFY(preview->isMaximized());
    QCOMPARE(preview->normalGeometry(), area);
    QVERIFY(area.contains(preview->frameGeometry()));
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(!rptPreview);
}

// The note after a PDF job, over a small window at the top left and over a
// maximised one: every line of it on the screen.
void TestWindowPlacement::noteStaysOnTheScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::newRow("a small window at the top left") << QRect(0, 0, 320, 60);
    QTest::newRow("a window taking the screen") << QRect();
}

void TestWindowPlacement::noteStaysOnTheScreen()
{
    QFETCH(QRect, window);
    QWidget w;
    if (window.isValid()) {
        w.setGeometry(window);
        w.show();
    } else {
        ShowMaximizedOnScreen(&w);
    }
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Messages::notice(QStringLiteral("PDFファイルに出力しました（3ページ）。\nフォルダ：/home/clinic/Orvane/PDF\n"
                                    "ファイル名：患者登録一覧表_20261213_105720.pdf"));
    QLabel *note = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("OrvaneNotice") && top->isVisible())
            note = qobject_cast<QLabel *>(top);
    QVERIFY(note);
    const QRect screen = w.screen()->availableGeometry();
    const QRect at = note->frameGeometry().united(note->geometry());
    QVERIFY2(screen.contains(at), qPrintable(QStringLiteral("note at %1,%2 %3x%4")
                                                 .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
    // Over a window that takes the screen it stands near its bottom.
    if (!window.isValid())
        QVERIFY(at.bottom() > screen.center().y());
    note->close();
}

// The file dialogs' 更新日 column: the date in the Japanese form, the
// column wide enough for it and for its caption, inside the list.
void TestWindowPlacement::fileDialogDates()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("薬剤データ.CSV")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1,2,3\n");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(10, 57, 20)), QFileDevice::FileModificationTime));
    file.close();

    // What the dialog lists, read while it is open.
    QString name, date, caption;
    int width = 0, needed = 0;
    whenReady(
        [] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog ? dialog->findChild<QTreeView *>() : nullptr;
            return view && view->isVisible() && view->model()->rowCount(view->rootIndex()) > 0;
        },
        [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog->findChild<QTreeView *>();
            const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
            name = row.data().toString();
            date = row.siblingAtColumn(3).data().toString();
            QHeaderView *header = view->header();
            caption = view->model()->headerData(3, Qt::Horizontal).toString();
            width = header->sectionSize(3);
            needed = std::max(view->fontMetrics().horizontalAdvance(date),
                              header->fontMetrics().horizontalAdvance(caption));
            dialog->reject();
        });
    const QString chosen = FileDialogs::openFile(nullptr, QStringLiteral("取り込みファイル"), dir.path(),
                                                 QStringLiteral("CSVファイル (*.csv *.CSV)"));
    QVERIFY(chosen.isEmpty());
    QCOMPARE(name, QStringLiteral("薬剤データ.CSV"));
    QCOMPARE(date, QStringLiteral("2026/12/13 10:57"));
    QCOMPARE(caption, QStringLiteral("更新日"));
    QVERIFY2(width >= needed + 12, qPrintable(QStringLiteral("%1 for %2").arg(width).arg(needed)));
}

// The file dialogs' list at 1024 x 768: captions, sizes and types in
// Japanese (no English word), each column as wide as its texts, every
// column inside the list, the dialog on the screen.
void TestWindowPlacement::fileDialogColumnsFitInJapanese()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("バックアップ")));
    const auto makeFile = [&dir](const QString &name, qint64 size) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.resize(size);
    };
    QVERIFY(makeFile(QStringLiteral("薬剤データ.CSV"), 804));
    QVERIFY(makeFile(QStringLiteral("IryoData.Mdb"), 1536 * 1024));
    QVERIFY(makeFile(QStringLiteral("IryoData.Mdb.bak-20240501-103000"), 245 * 1024 + 100));
    QVERIFY(makeFile(QStringLiteral("メモ"), 12));

    struct Row {
        QString name, size, type;
    };
    QList<Row> rows;
    QStringList captions, problems;
    QRect dialogAt;
    int viewport = 0, sections = 0;
    whenReady(
        [] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog ? dialog->findChild<QTreeView *>() : nullptr;
            // Sizes and types come in the background: wait for every row's.
            if (!view || !view->isVisible() || view->model()->rowCount(view->rootIndex()) < 5)
                return false;
            for (int r = 0; r < 5; ++r)
                if (view->model()->index(r, 2, view->rootIndex()).data().toString().isEmpty())
                    return false;
            return true;
        },
        [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog->findChild<QTreeView *>();
            QHeaderView *header = view->header();
            for (int c = 0; c < 4; ++c) {
                const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
                captions << caption;
                if (header->fontMetrics().horizontalAdvance(caption) + 12 > header->sectionSize(c))
                    problems << QStringLiteral("caption %1").arg(caption);
            }
            const QFontMetrics fm(view->font());
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                const QModelIndex index = view->model()->index(r, 0, view->rootIndex());
                Row row{index.data().toString(), index.siblingAtColumn(1).data().toString(),
                        index.siblingAtColumn(2).data().toString()};
                for (int c = 0; c < 4; ++c) {
                    const QString text = index.siblingAtColumn(c).data().toString();
                    // The name stands after its icon.
                    const int needed = fm.horizontalAdvance(text) + (c == 0 ? view->iconSize().width() + 16 : 12);
                    if (needed > header->sectionSize(c))
                        problems << QStringLiteral("%1 in column %2: %3 > %4").arg(text).arg(c).arg(needed).arg(header->sectionSize(c));
                }
                rows << row;
            }
            viewport = view->viewport()->width();
            sections = header->length();
            dialogAt = dialog->frameGeometry();
            dialog->reject();
        });
    const QString chosen = FileDialogs::openFile(nullptr, QStringLiteral("取り込みファイル"), dir.path(), QString());
    QVERIFY(chosen.isEmpty());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QCOMPARE(captions, (QStringList{QStringLiteral("名前"), QStringLiteral("サイズ"), QStringLiteral("種類"), QStringLiteral("更新日")}));
    QVERIFY2(sections <= viewport, qPrintable(QStringLiteral("%1 > %2").arg(sections).arg(viewport)));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(dialogAt));

    const QHash<QString, QPair<QString, QString>> expected = {
        {QStringLiteral("バックアップ"), {QString(), QStringLiteral("フォルダ")}},
        {QStringLiteral("薬剤データ.CSV"), {QStringLiteral("804 バイト"), QStringLiteral("CSV ファイル")}},
        {QStringLiteral("IryoData.Mdb"), {QStringLiteral("1.5 MB"), QStringLiteral("MDB ファイル")}},
        {QStringLiteral("IryoData.Mdb.bak-20240501-103000"), {QStringLiteral("245 KB"), QStringLiteral("ファイル")}},
        {QStringLiteral("メモ"), {QStringLiteral("12 バイト"), QStringLiteral("ファイル")}},
    };
    QCOMPARE(rows.size(), expected.size());
    for (const Row &row : rows) {
        QVERIFY2(expected.contains(row.name), qPrintable(row.name));
        QCOMPARE(row.size, expected.value(row.name).first);
        QCOMPARE(row.type, expected.value(row.name).second);
    }
    // No English word: no lower-case Latin letter anywhere but in the names.
    static const QRegularExpression english(QStringLiteral("[a-z]"));
    for (const QString &text : captions)
        QVERIFY2(!text.contains(english), qPrintable(text));
}

// The note after a PDF job, while the printing window stands at the
// screen's top left over a preview that takes the screen: over the page,
// clear of every control of the preview (印刷, the page box, the scroll bars).
void TestWindowPlacement::pdfNoteHidesNoPreviewControl()
{
    TrptPreview *preview = EnsurePreview();
    preview->SetReport(nullptr, nullptr);
    preview->Image1->resize(1200, 1700);  // a page larger than the screen: both scroll bars
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    TfrmPrinting *printing = EnsurePrinting();
    printing->show();
    printing->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(printing));
    Messages::notice(QStringLiteral("PDFファイルに出力しました（3ページ）。\nフォルダ：/home/clinic/Orvane/PDF\n"
                                    "ファイル名：患者登録一覧表_20261213_105720.pdf"));
    QLabel *note = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("OrvaneNotice") && top->isVisible())
            note = qobject_cast<QLabel *>(top);
    QVERIFY(note);
    const QRect at = note->frameGeometry().united(note->geometry());
    QVERIFY(preview->screen()->availableGeometry().contains(at));
    QList<QWidget *> controls{preview->btnPrint, preview->btnPrior, preview->btnNext, preview->btnClose,
                              preview->PanelPage, preview->edtPage, preview->lblMaxPage,
                              preview->ScrollBox1->horizontalScrollBar(), preview->ScrollBox1->verticalScrollBar()};
    for (QWidget *control : controls) {
        if (!control->isVisible())
            continue;
        const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(!rect.intersects(at), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 under the note at %6,%7 %8x%9")
                                                        .arg(control->metaObject()->className())
                                                        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                                                        .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
    }
    QVERIFY(preview->ScrollBox1->horizontalScrollBar()->isVisible());
    note->close();
    printing->close();
    preview->CloseFlag = 1;
    preview->close();
    QTRY_VERIFY(!rptPreview);
}

int main(int argc, char **argv)
{
    UseOffscreenScreen(1024, 768);
    QApplication app(argc, argv);
    ApplyOrvaneLook();
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
