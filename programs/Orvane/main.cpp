/*
 * Starts the application through RunOrvane, registering each menu window by class name with a
 * lambda that opens it. After the windows, it connects treatment entry's F6 to the receipt
 * preview. Child windows are created with new and handed to OpenChildWindow, while dialogs and
 * print selectors open through their static Execute, mostly with the menu's owner widget.
 */
#include "core/ui/FormMenu.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/Common.h"
#include "daily/ui/FormKanja.h"
#include "daily/ui/FormKanjaPrintSel.h"
#include "daily/ui/FormSinryo.h"
#include "masters/ui/FormMaster.h"
#include "masters/ui/FormMasterListSel.h"
#include "masters/ui/FormMasterTensuInport.h"
#include "masters/ui/Registrations.h"
#include "prints/ui/FormSinryoFutankinList.h"
#include "prints/ui/FormSinryoKarte.h"
#include "prints/ui/MonthHokoku.h"
#include "prints/ui/FormSinryoSeikyuPrint.h"
#include "prints/ui/FormSinryoMeisaiPrint.h"
#include "prints/ui/RepSinryoNyuinGai.h"

int main(int argc, char **argv)
{
    // Registration happens inside the callback, so the menu exists before any window name is bound
    // to it.
    return RunOrvane(argc, argv, [](TfrmMenu &menu) {
        // The owner widget is ignored for child windows, which are constructed without an owner
        // argument.
        menu.RegisterWindow(QStringLiteral("TfrmKanja"), [](QWidget *) { OpenChildWindow(new TfrmKanja); });
        menu.RegisterWindow(QStringLiteral("TfrmKanjaPrintSel"), [](QWidget *owner) { TfrmKanjaPrintSel::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryo"), [](QWidget *) { OpenSinryoWindow(); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoKarte"), [](QWidget *owner) { TfrmSinryoKarte::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmMaster"), [](QWidget *) { OpenChildWindow(new TfrmMaster); });
        menu.RegisterWindow(QStringLiteral("TfrmMasterTensuInport"), [](QWidget *) {
            // A second request is ignored while frmMasterTensuInport is set, so only one import
            // window is opened from here.
            if (!frmMasterTensuInport)
                OpenChildWindow(new TfrmMasterTensuInport);
        });
        // The same single-instance check as the import window, using frmMasterListSel.
        menu.RegisterWindow(QStringLiteral("TfrmMasterListSel"), [](QWidget *) {
            if (!frmMasterListSel)
                OpenChildWindow(new TfrmMasterListSel);
        });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoMonthHokoku"),
                            [](QWidget *owner) { TfrmSinryoMonthHokoku::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoSeikyuPrint"), [](QWidget *owner) { TfrmSinryoSeikyuPrint::Execute(owner); });
        // This selector's Execute is called without the owner.
        menu.RegisterWindow(QStringLiteral("TfrmSinryoFutankinList"), [](QWidget *) { TfrmSinryoFutankinList::Execute(); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoMeisaiPrint"), [](QWidget *owner) { TfrmSinryoMeisaiPrint::Execute(owner); });
        menu.RegisterWindow(QStringLiteral("TfrmHobetuBango"), [](QWidget *) { OpenChildWindow(new TfrmHobetuBango); });
        menu.RegisterWindow(QStringLiteral("TfrmIjiToroku"), [](QWidget *) { OpenChildWindow(new TfrmIjiToroku); });
        menu.RegisterWindow(QStringLiteral("TfrmSinryoKubun"), [](QWidget *) { OpenChildWindow(new TfrmSinryoKubun); });
        menu.RegisterWindow(QStringLiteral("TfrmMasterSichoson"),
                            [](QWidget *) { OpenChildWindow(new TfrmMasterSichoson); });
        // F6 in treatment entry opens the receipt of the patient-month shown.
        RegisterReceiptPreview();
    });
}
