#pragma once
#include "core/Messages.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <QString>

// The list-report frame: a report that renders all its pages into the
// shared preview (TrptPreview) while the "preparing" window shows the
// progress, prints through the shared print dialog (TfrmPrintSet) and the
// "printing" window (TfrmPrinting) with its cancel button, and closes with
// its preview. A list report derives from it, designs its layout in
// LightRep1 (panels, grid, hooks) and implements the data steps:
//
//   class TrptKanjaList : public TListReport {
//       bool OpenData() override;      // run the queries; false: nothing to print
//       void StartPass() override;     // first record, line number 1
//       bool HasMorePages() override;  // records left
//       void CloseData() override;     // close the queries
//   };
//   auto *rep = new TrptKanjaList(owner);   // frees itself when closed
//   rep->LightRep1.title = "患者登録一覧表";
//   rep->Preview();                         // build, modal preview, prints
//
// The grid's cell hook fills one record per cell and moves to the next;
// the frame calls HasMorePages() before every page and renders pages until
// it returns false, in the preview and again for each print run.
class TListReport : public QObject {
    Q_OBJECT
public:
    explicit TListReport(QObject *owner = nullptr);
    ~TListReport() override;

    ReportLayout LightRep1;             // the layout, page range and printer
    ReportPreview LRPreviewControl1;    // the rendered pages of the preview
    quint8 CancelFlag = 0;

    // Options.
    // The preparing window during the build: shown (the default), shown and
    // hidden again at once, or not shown. Shown, it is modal: nothing else
    // takes input while the pages are built.
    enum class BuildProgress { Shown, Flash, Hidden };
    BuildProgress ShowProgress = BuildProgress::Shown;
    bool UseMenuPrinter = true;  // set the layout to the menu's printer when building
    bool Cancellable = true;     // the printing window's cancel button works
    int ProgressMaximum = 0;     // progress bar of the build (OpenData usually sets these:
    int ProgressStep = 1;        // the number of records and the records per page)
    Messages::Icon NoDataIcon = Messages::Icon::Information;  // icon of the no-data message
    QString NoDataText = NoDataMessage();                     // its text

    // While a print run is on: true, with its range (hooks that write
    // "printed" marks check that the page being rendered is in range).
    bool Printing = false;
    int PrintFirstPage = 0;
    int PrintLastPage = 0;
    bool PageInPrintRange() const
    {
        const int p = LightRep1.pageNumber();
        return Printing && p >= PrintFirstPage && p <= PrintLastPage;
    }

    // Builds and shows the preview modally; false (after the no-data
    // message, the report closed) when there is nothing to print. The
    // report may be freed when this returns.
    bool Preview();
    // The build step alone: queries, pages, frame wiring; false when there
    // was nothing to print (the message has been shown, the report closes).
    bool Build();
    // Shows rptPreview modally.
    void ShowPreview();

    // Frame handlers.
    void PrintAll();     // the print dialog's OK: printer and range from the dialog
    void CancelPrint();  // the printing window's cancel: CancelFlag := 1
    void ClosePreview(); // the preview's close button: closes the report
    void Close();        // closes the data and the preview, frees the report

    // The print run on the named printer for pages first..last. Returns
    // false when it was cancelled or the printer failed.
    bool PrintPages(const QString &printerName, int first, int last);
    // The file written by the last print run on the PDF printer (empty when
    // it was cancelled or went to another printer).
    QString LastPdfPath() const { return m_lastPdf; }

    // "印刷するデータは見つかりませんでした．"
    static QString NoDataMessage();

protected:
    // Runs the queries; false when the main query has no row.
    virtual bool OpenData() = 0;
    // Closes the queries (the report is closing).
    virtual void CloseData() {}
    // Before each pass over the pages (the preview's and every print
    // run's): back to the first record, running counters reset.
    virtual void StartPass() = 0;
    // Whether another page is to be produced.
    virtual bool HasMorePages() = 0;
    // After each page (a report that moves per page moves here).
    virtual void PageDone() {}
    // Once after every print run, its windows closed: ok only when pages
    // went to the printer and the job ended well; false when it was
    // cancelled, the printer failed, nothing of the range existed or a
    // hook threw (then before the exception leaves PrintPages).
    virtual void PrintFinished(bool /*ok*/) {}

    // A warning of the build (from OpenData or a hook), shown once the
    // pages are built and the preparing window has gone, so that it never
    // stands behind it.
    void WarnAfterBuild(const QString &text) { m_warnings << text; }

private:
    void showWarnings();
    QStringList m_warnings;
    bool buildSteps();
    void renderAllPages();
    QPointer<QWidget> m_opener;  // the control that asked for the preview
    QString m_lastPdf;
    bool m_closing = false;
};

// A page number in full-width digits, as the printing window shows it.
QString FullWidthNumber(int n);
