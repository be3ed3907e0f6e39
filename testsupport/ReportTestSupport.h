#pragma once
// Printing reports in tests: through the built-in PDF printer, read back
// with pdftotext, so that a test checks what really prints.
#include "core/report/ReportLayout.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <vector>

namespace TestSupport {

struct PrintedReport {
    bool ok = false;       // the job finished and the file reads back
    QString pdfPath;       // the job's file (empty when none was written)
    QStringList pages;     // text of each page (pdftotext -layout)
    int pageCount = -1;    // pages of the file (pdfinfo)
    QString text() const { return pages.join(QLatin1Char('\f')); }
};

// Text for comparing with PDF read-back: pdftotext gives a full-width
// blank (U+3000) and the layout's gaps as ordinary blanks, so both sides
// are compared with every run of blanks made one blank.
QString simplifiedText(const QString &text);

// Reads a PDF file back.
PrintedReport readPdf(const QString &pdfPath);

// Prints finished pages on the PDF printer as one job.
PrintedReport printPagesToPdf(const std::vector<ReportPage> &pages, const PageSetup &setup,
                              const QString &documentName = QStringLiteral("test"));

// Renders a layout page by page while morePages() says so (the counter
// reset first) and prints the pages on the PDF printer.
PrintedReport printLayoutToPdf(ReportLayout &layout, const std::function<bool()> &morePages);

} // namespace TestSupport
