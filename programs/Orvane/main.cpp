#include "core/FormMenu.h"
#include "core/OrvaneApp.h"
#include "core/Common.h"
#include "daily/FormKanja.h"
#include "daily/FormKanjaPrintSel.h"
#include "daily/FormSinryo.h"

int main(int argc, char **argv)
{
    return RunOrvane(argc, argv, [](TfrmMenu &menu) {
        menu.RegisterWindow(QStringLiteral("TfrmKanja"), [](QWidget *) { OpenChildWindow(new TfrmKanja); });
        menu.RegisterWindow(QStringLiteral("TfrmKanjaPrintSel"), [](QWidget *owner) { TfrmKanjaPrintSel::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryo"), [](QWidget *) { OpenSinryoWindow(); });
    });
}
