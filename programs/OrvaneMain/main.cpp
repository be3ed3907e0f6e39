#include "core/Messages.h"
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

    auto *menu = new GeneralMenu::TfrmMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->show();
    // The keyboard goes to the menu from the start, also where no window
    // manager hands it over (Enter on the focused start button).
    menu->activateWindow();
    return app.exec();
}
