#include "core/report/MenuPrinter.h"
#include "core/Printers.h"

namespace {
QString g_menuPrinter;
}

QString MenuPrinterName()
{
    return g_menuPrinter.isEmpty() ? Printers::defaultName() : g_menuPrinter;
}

void SetMenuPrinterName(const QString &name) { g_menuPrinter = name; }
