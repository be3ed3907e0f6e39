#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/PrintFrameStyle.h"
#include "subprint/ui/SubMenu.h"

int main(int argc, char **argv)
{
    // Its previews have no treatment entry behind them.
    SetPrintFrameStyle(TPrintFrameStyle::PrintProgram());
    return RunOrvane(argc, argv, SubMenuSetup(), [](TfrmMenu &menu) {
        // The print program's windows register here by their class names,
        // e.g. menu.RegisterWindow("TfrmSinryoMeisaiPrint", ...).
        (void)menu;
    });
}
