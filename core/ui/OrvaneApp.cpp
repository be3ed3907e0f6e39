#include "core/ui/OrvaneApp.h"
#include "core/DataBase1.h"
#include "core/ui/FormIryoKikan.h"
#include "core/ui/FormMenu.h"
#include "core/Messages.h"
#include "core/ui/WidgetBackends.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

void ApplyOrvaneLook()
{
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));
    // Calendars, dates and numbers of the widgets speak Japanese.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

int RunOrvane(int argc, char **argv, const std::function<void(TfrmMenu &)> &registerWindows)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    Messages::setAppTitle(QStringLiteral("Orvane"));
    InstallWidgetBackends();
    ApplyOrvaneLook();

    TDM1 dm1;
    if (!dm1.DM1Create())
        return 1;

    int rc = 0;
    {
        auto *menu = new TfrmMenu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!menu->FormCreate()) {
            delete menu;
            dm1.Close();
            return 1;
        }
        menu->RegisterWindow(QStringLiteral("TfrmIryoKikan"), [](QWidget *owner) { TfrmIryoKikan::Open(owner); });
        if (registerWindows)
            registerWindows(*menu);
        menu->showMaximized();
        rc = app.exec();
    }
    dm1.Close();
    return rc;
}
