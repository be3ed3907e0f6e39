#pragma once
#include "core/report/PageSetup.h"
#include "core/report/ReportPage.h"

#include <QString>

#include <memory>

class QPainter;
class QPrinter;

// One print job on a printer of the printer list: a platform printer
// through QPrinter, or the built-in PDF printer, which writes each job as
// a new file (Printers::newPdfJobPath). Pages are painted at the printer's
// resolution on the whole sheet.
//
//   PrintJob job;
//   if (!job.begin(printer, title, layout.page)) { error... }
//   job.printPage(page1); job.printPage(page2);
//   job.end();            // or job.abort() on a cancel
class PrintJob {
public:
    PrintJob();
    ~PrintJob();  // an unfinished job is aborted

    bool begin(const QString &printerName, const QString &documentName, const PageSetup &setup);
    // Prints a page on the next sheet.
    bool printPage(const ReportPage &page);
    // Finishes the job; false when the printer reports an error.
    bool end();
    // Stops the job: a platform job is aborted at the printer, a PDF file
    // is removed so that no half-written file is left behind.
    void abort();

    bool isActive() const { return m_painter != nullptr; }
    int pagesPrinted() const { return m_pages; }
    // The PDF file of a job on the built-in PDF printer.
    QString outputPath() const { return m_path; }

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    QString m_path;
    int m_pages = 0;
};
