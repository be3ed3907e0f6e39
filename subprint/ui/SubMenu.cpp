/*
 * Describes the print program's menu: four month-end entries in group 2, and a setup that fills
 * the shared menu window's captions, date display, tray icon and start step.
 */
#include "subprint/ui/SubMenu.h"
#include "core/DataBase1.h"
#include "subprint/SubCodeTables.h"
#include "subprint/SubSchema.h"

const std::vector<TMenuEntry> &SubMenuTable()
{
    static const std::vector<TMenuEntry> entries = {
        {2, 1, "診療報酬印刷", "TfrmSinryoMeisaiPrint"},
        {2, 2, "月次報告書", "TfrmSinryoMonthHokoku"},
        {2, 5, "領収・請求書印刷", "TfrmSinryoSeikyuPrint"},
        {2, 6, "診療負担金一覧", "TfrmSinryoFutankinList"},
    };
    return entries;
}

TMenuSetup SubMenuSetup()
{
    TMenuSetup s;
    s.AppTitle = QStringLiteral("Orvane帳票");
    s.Caption = QStringLiteral("Orvane事務帳票");
    s.Title = s.AppTitle + QStringLiteral("\n\rfor Windows");
    // The table is a function-local static, so the pointer stored here stays valid after this
    // function returns.
    s.Entries = &SubMenuTable();
    s.Groups = {2};
    s.PrinterChoice = false;
    s.EndDialog = false;
    s.DateText = SubMenuDateText;
    s.DateTimer = true;
    s.TrayIcon = true;
    s.TrayTip = s.AppTitle;
    s.StartUp = [] { return SubSchemaStep(TDM1::DBIryo()); };
    return s;
}
