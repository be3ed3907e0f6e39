#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/PrintFrameStyle.h"
#include "subprint/ui/FormSinryoFutankinList.h"
#include "subprint/ui/FormSinryoMeisaiPrint.h"
#include "subprint/ui/FormSinryoMonthHokoku.h"
#include "subprint/ui/FormSinryoSeikyuPrint.h"
#include "subprint/ui/SubMenu.h"

int main(int argc, char **argv)
{
    // Its previews have no treatment entry behind them.
    SetPrintFrameStyle(TPrintFrameStyle::PrintProgram());
    return RunOrvane(argc, argv, SubMenuSetup(), [](TfrmMenu &menu) {
        menu.RegisterWindow(QStringLiteral("TfrmSinryoMeisaiPrint"),
                            [](QWidget *owner) { Sub::TfrmSinryoMeisaiPrint::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoMonthHokoku"),
                            [](QWidget *owner) { Sub::TfrmSinryoMonthHokoku::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoSeikyuPrint"),
                            [](QWidget *owner) { Sub::TfrmSinryoSeikyuPrint::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoFutankinList"),
                            [](QWidget *owner) { Sub::TfrmSinryoFutankinList::Execute(owner); });
    });
}
