#pragma once
#include "core/report/PageSetup.h"
#include "core/report/ReportPage.h"

#include <QString>

#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;

// Where the pages of one job go: the built-in PDF printer (a QPdfWriter on
// a new file) or a platform printer, which the window layer supplies
// through SetPlatformPrintTargets (the report layer itself has no printer
// support, so a program without windows prints only to PDF).
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual QPaintDevice *device() = 0;
    // Device pixels per inch.
    virtual qreal resolution() const = 0;
    virtual bool newPage() = 0;
    // After the painter has ended: false when the printer reports an error.
    virtual bool finish() = 0;
    // Before the painter ends: the job is thrown away at the printer.
    virtual void abort() = 0;
    // Why the target failed, when it knows (a full disk, a file not written).
    virtual QString error() const { return {}; }
    // The file of a PDF job: the name it took once finished.
    virtual QString outputPath() const { return {}; }
};

// Makes the target of a platform printer; nullptr when there is no such
// printer or it cannot start.
using PlatformPrintTargetFactory = std::function<std::unique_ptr<PrintTarget>(
    const QString &printerName, const QString &documentName, const PageSetup &setup)>;
void SetPlatformPrintTargets(PlatformPrintTargetFactory factory);

// Sees every page as it goes to a printer, in order (the form tests keep
// the page models this way). Empty clears it.
void SetPrintedPageObserver(std::function<void(const ReportPage &)> observer);

// Lets the built-in PDF printer's files take only this many more bytes in
// all, as a disk that fills up during a run (tests); negative lifts it.
void SetPdfSpaceLeft(qint64 bytes);

// The steps that put a finished PDF file in place, in order: its bytes
// synced, its temporary name changed to the job's, the folder synced. A
// hook sees each before it is taken (path: the file synced, the name it
// takes, the folder synced)
// and fails it by answering false, as a disk that fails there would
// (tests); empty clears it.
enum class PdfFileStep { SyncFile, Rename, SyncFolder };
using PdfFileStepHook = std::function<bool(PdfFileStep step, const QString &path)>;
void SetPdfFileStepHook(PdfFileStepHook hook);

// One print job on a printer of the printer list: a platform printer, or
// the built-in PDF printer, which writes each job as a new file
// (Printers::newPdfJobPath). Pages are painted at the device's resolution
// on the whole sheet.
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
    // Moves to the next sheet, then builds the page and prints it there:
    // the printer writes out the previous sheet before the new page is made.
    bool printPage(const std::function<ReportPage()> &build);
    // Finishes the job; false when the printer reports an error. A PDF
    // file is written under a temporary name and renamed to the job's
    // name here, once it is whole and on the disk (file and folder synced):
    // a job that ends true has its file kept through a power cut.
    bool end();
    // The message of a job that failed on the printer (at a sheet or at its
    // end): what failed and, on the next lines, why (a full disk says so).
    QString failureMessage(const QString &printerName) const;
    // The same for a job that could not begin.
    QString startFailureMessage(const QString &printerName) const;
    // Stops the job: a platform job is aborted at the printer, a PDF file
    // is removed so that no half-written file is left behind.
    void abort();

    bool isActive() const { return m_painter != nullptr; }
    int pagesPrinted() const { return m_pages; }
    // The PDF file of a job on the built-in PDF printer: once it has ended,
    // the name it took (the next free one when another program's job took
    // the one it chose meanwhile).
    QString outputPath() const { return m_path; }

private:
    bool nextSheet();
    void paintPage(const ReportPage &page);

    std::unique_ptr<PrintTarget> m_target;
    std::unique_ptr<QPainter> m_painter;
    QString m_path;
    QString m_error;
    int m_pages = 0;
};
