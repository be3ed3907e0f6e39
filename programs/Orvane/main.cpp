#include "core/FormMenu.h"
#include "core/OrvaneApp.h"
#include "daily/FormKanjaPrintSel.h"

int main(int argc, char **argv)
{
    return RunOrvane(argc, argv, [](TfrmMenu &menu) {
        menu.RegisterWindow(QStringLiteral("TfrmKanjaPrintSel"), [](QWidget *owner) { TfrmKanjaPrintSel::Execute(owner); });
    });
}
