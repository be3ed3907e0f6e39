#include "core/OrvaneApp.h"
#include "core/DataBase1.h"
#include "core/Messages.h"

#include <QApplication>
#include <QFont>

int RunOrvane(int argc, char **argv, const std::function<void(TfrmMenu &)> &registerWindows)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    Messages::setAppTitle(QStringLiteral("Orvane"));
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));

    TDM1 dm1;
    if (!dm1.DM1Create())
        return 1;
    (void)registerWindows;
    int rc = 0;
    dm1.Close();
    return rc;
}
