/*
 * Prints report pages to a PDF through the program's PDF printer and reads the file back with the
 * pdftotext and pdfinfo helpers of TestSupport, so a test compares what really prints with the
 * page model. printLayoutToPdf renders every page into a vector before printing, printPagesToPdf
 * prints them as one job and passes the job's file to readPdf, and readPdf fills a PrintedReport.
 * pageWords gives the page model's text in the same point units as the words read back.
 */
#include "testsupport/ReportTestSupport.h"
#include "testsupport/TestSupport.h"

#include "core/Printers.h"
#include "core/report/PrintJob.h"

#include <QFileInfo>

namespace TestSupport {

std::vector<PdfWord> pageWords(const ReportPage &page)
{
    // The factor 72/96 scales each box to points: a run 96 units wide becomes 72 pt wide.
    constexpr double points = 72.0 / 96.0;
    std::vector<PdfWord> words;
    for (const ReportPage::TextRun &r : page.textRuns())
        if (!r.text.trimmed().isEmpty())
            words.push_back({r.box.left() * points, r.box.top() * points, r.box.right() * points,
                             r.box.bottom() * points, r.text});
    return words;
}

QString simplifiedText(const QString &text)
{
    QString t = text;
    t.replace(QChar(0x3000), QLatin1Char(' '));
    return t.simplified();
}

PrintedReport readPdf(const QString &pdfPath)
{
    PrintedReport r;
    r.pdfPath = pdfPath;
    if (pdfPath.isEmpty() || !QFileInfo::exists(pdfPath))
        return r;
    r.pageCount = pdfPageCount(pdfPath);
    r.pages = pdfPages(pdfPath);
    // ok follows pdfinfo alone: a file that pdftotext cannot read still counts as ok, with no
    // pages.
    r.ok = r.pageCount >= 0;
    return r;
}

PrintedReport printPagesToPdf(const std::vector<ReportPage> &pages, const PageSetup &setup,
                              const QString &documentName)
{
    PrintJob job;
    if (!job.begin(Printers::pdfPrinterName(), documentName, setup))
        return {};
    for (const ReportPage &p : pages)
        if (!job.printPage(p)) {
            job.abort();
            return {};
        }
    // The path is taken before end() and is used only when end() succeeds; a failed job gives a
    // default PrintedReport with ok false.
    const QString path = job.outputPath();
    if (!job.end())
        return {};
    return readPdf(path);
}

PrintedReport printLayoutToPdf(ReportLayout &layout, const std::function<bool()> &morePages)
{
    std::vector<ReportPage> pages;
    layout.resetPageCounter();
    while (morePages())
        pages.push_back(layout.renderPage());
    return printPagesToPdf(pages, layout.page, layout.title.isEmpty() ? QStringLiteral("test") : layout.title);
}

} // namespace TestSupport
