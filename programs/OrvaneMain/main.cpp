#include "core/Messages.h"
#include "core/UnitShare.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/WidgetBackends.h"
#include "launcher/ui/FormGeneralMenu.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString title = QStringLiteral("Orvaneシステム 総合メニュー");
    QApplication::setApplicationName(QStringLiteral("OrvaneMain"));
    Messages::setAppTitle(title);
    InstallWidgetBackends();
    ApplyOrvaneLook();
    // The data folders are in IRYO.INI: one that is there but cannot be
    // read leaves them unknown, and the menu would work on other files.
    if (const QString unreadable = IniFileUnreadableText(); !unreadable.isEmpty()) {
        Messages::show(Messages::Icon::Error, unreadable);
        return 1;
    }

    auto *menu = new GeneralMenu::TfrmMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->show();
    // The keyboard goes to the menu from the start, also where no window
    // manager hands it over (Enter on the focused start button).
    menu->activateWindow();
    return app.exec();
}
