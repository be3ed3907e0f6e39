/*
 * Prints a built list report to the PDF printer over a page range, then reads back the written
 * file.
 */
#include "testsupport/ui/ListReportTestSupport.h"
#include "core/Printers.h"
#include "core/ui/ListReport.h"

namespace TestSupport {

PrintedReport printListReportToPdf(TListReport &report, int first, int last)
{
    if (!report.PrintPages(Printers::pdfPrinterName(), first, last))
        return {};
    return readPdf(report.LastPdfPath());
}

} // namespace TestSupport
