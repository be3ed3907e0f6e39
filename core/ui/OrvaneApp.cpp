#include "core/ui/OrvaneApp.h"
#include "core/DataBase1.h"
#include "core/ui/FormIryoKikan.h"
#include "core/ui/FormMenu.h"
#include "core/Messages.h"
#include "core/ui/WidgetBackends.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QScreen>

void ApplyOrvaneLook()
{
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));
    // Calendars, dates and numbers of the widgets speak Japanese.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    // Qt's own texts (the file dialogs, the print dialog, standard buttons)
    // in Japanese, whatever the machine's language.
    static QTranslator *qtTexts = nullptr;
    if (!qtTexts) {
        qtTexts = new QTranslator(QCoreApplication::instance());
        if (qtTexts->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts);
    }
}

namespace {
QRect screenArea(const QWidget *window)
{
    const QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}
} // namespace

void MaximiseOnScreen(QWidget *window)
{
    // A window the window manager already keeps maximised is left alone:
    // a new geometry could take it out of that state.
    const bool maximised = window->isVisible() && (window->windowState() & Qt::WindowMaximized);
    const QRect area = screenArea(window);
    if (!maximised && area.isValid())
        window->setGeometry(area);
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void ShowMaximizedOnScreen(QWidget *window)
{
    MaximiseOnScreen(window);
    window->showMaximized();
    // The keyboard goes to the window from the start, also where no window
    // manager hands it over.
    window->activateWindow();
}

void CenterOnScreen(QWidget *window)
{
    const QRect area = screenArea(window);
    if (!area.isValid())
        return;
    const QSize outer = window->frameGeometry().size().expandedTo(window->size());
    window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

TfrmMenu *StartMenu(TDM1 &dm1, const TMenuSetup &setup, const std::function<void(TfrmMenu &)> &registerWindows)
{
    if (!dm1.DM1Create())
        return nullptr;
    if (setup.StartUp && !setup.StartUp()) {
        dm1.Close();
        return nullptr;
    }
    auto *menu = new TfrmMenu(setup);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!menu->FormCreate()) {
        delete menu;
        dm1.Close();
        return nullptr;
    }
    menu->RegisterWindow(QStringLiteral("TfrmIryoKikan"), [](QWidget *owner) { TfrmIryoKikan::Open(owner); });
    if (registerWindows)
        registerWindows(*menu);
    return menu;
}

int RunOrvane(int argc, char **argv, const std::function<void(TfrmMenu &)> &registerWindows)
{
    return RunOrvane(argc, argv, TMenuSetup{}, registerWindows);
}

int RunOrvane(int argc, char **argv, const TMenuSetup &setup, const std::function<void(TfrmMenu &)> &registerWindows)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(setup.AppTitle);
    Messages::setAppTitle(setup.AppTitle);
    InstallWidgetBackends();
    ApplyOrvaneLook();

    TDM1 dm1;
    TfrmMenu *menu = StartMenu(dm1, setup, registerWindows);
    if (!menu)
        return 1;
    ShowMaximizedOnScreen(menu);
    const int rc = app.exec();
    dm1.Close();
    return rc;
}
