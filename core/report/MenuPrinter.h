#pragma once
#include <QString>

// The printer chosen on the main menu: every list report is set to it when
// it is built. The menu sets it; until then it is the default printer.
QString MenuPrinterName();
void SetMenuPrinterName(const QString &name);
