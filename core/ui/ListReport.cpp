/*
 * Drives a list report through building, previewing and printing. Build shows the preparing
 * window, opens the data and renders every page into LRPreviewControl1 through the StartPass,
 * HasMorePages, renderPage and PageDone hooks. It also wires the shared preview and print dialog
 * to this report through guarded pointers. PrintPages runs the same hooks again, sending only the
 * pages of the chosen range to a PrintJob while the printing window offers cancelling. Close
 * releases the data, closes the preview if it shows this report, and deletes the report later.
 */
#include "core/ui/ListReport.h"
#include "core/StrConv.h"
#include "core/ui/Common.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/FormPrintSet.h"
#include "core/ui/FormPrinting.h"
#include "core/Messages.h"
#include "core/ui/RepPreview.h"
#include "core/report/MenuPrinter.h"
#include "core/report/PrintJob.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <utility>

namespace {

// Hourglass for the life of a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Runs its function when the scope ends, including through an exception; it cannot be copied, so
// the function runs exactly once.
class Finally {
public:
    explicit Finally(std::function<void()> fn) : m_fn(std::move(fn)) {}
    ~Finally() { m_fn(); }
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;

private:
    std::function<void()> m_fn;
};

} // namespace

QString FullWidthNumber(int n)
{
    // Used for the page number in the printing window's text.
    return StrConv(QString::number(n), 4);
}

TListReport::TListReport(QObject *owner) : QObject(owner) {}

TListReport::~TListReport()
{
    // A report freed without Close() must not leave the preview showing its pages.
    if (rptPreview && rptPreview->Rep == &LightRep1) {
        // Detached first, so the closing preview no longer points at the layout being freed.
        rptPreview->SetReport(nullptr, nullptr);
        rptPreview->CloseFlag = 1;
        rptPreview->close();
    }
}

QString TListReport::NoDataMessage() { return QStringLiteral("印刷するデータは見つかりませんでした．"); }

bool TListReport::Preview()
{
    // When Build returns false it has already told the user and closed the report.
    if (!Build())
        return false;
    ShowPreview();
    return true;
}

bool TListReport::Build()
{
    // Shows the hourglass until Build returns or throws.
    WaitCursor wait;
    m_warnings.clear();
    // Before the preparing window takes the keyboard.
    m_opener = QApplication::focusWidget();
    TfrmPreviewing *preparing = EnsurePreviewing();
    // Hidden never shows the preparing window; Flash shows it for the single event pass below,
    // then hides it.
    if (ShowProgress != BuildProgress::Hidden) {
        preparing->setWindowModality(Qt::ApplicationModal);
        preparing->show();
    }
    QCoreApplication::processEvents();
    if (ShowProgress == BuildProgress::Flash)
        preparing->hide();
    try {
        // Rethrown after the window closes, so the caller reports the error.
        return buildSteps();
    } catch (...) {
        // An error ends the build: the preparing window goes, the error is shown by the caller.
        if (frmPreviewing)
            frmPreviewing->close();
        throw;
    }
}

bool TListReport::buildSteps()
{
    // With no data, the preparing window closes before any message. Pending warnings come first,
    // then the no-data message, and Close schedules this report's deletion.
    if (!OpenData()) {
        if (frmPreviewing)
            frmPreviewing->close();
        showWarnings();
        Messages::show(NoDataIcon, NoDataText);
        Close();
        return false;
    }
    if (frmPreviewing)
        frmPreviewing->SetProgress(ProgressMaximum, ProgressStep);

    EnsurePrintSet();
    EnsurePreview();
    // With the menu printer in use, the printer chosen in the menu overrides the layout's.
    if (UseMenuPrinter && LightRep1.printerName != MenuPrinterName())
        LightRep1.printerName = MenuPrinterName();

    // The last report built owns the shared windows' buttons.
    const QPointer<TListReport> self(this);
    // The handlers hold a QPointer, so a click after this report has been deleted does nothing.
    rptPreview->OnClose = [self] {
        if (self)
            self->ClosePreview();
    };
    frmPrintSet->OnPrint = [self] {
        if (self)
            self->PrintAll();
    };
    rptPreview->setWindowTitle(LightRep1.title);
    // The handlers are set before the preview gets the report and its pages.
    rptPreview->SetReport(&LightRep1, &LRPreviewControl1);

    renderAllPages();
    showWarnings();
    return true;
}

void TListReport::showWarnings()
{
    if (m_warnings.isEmpty())
        return;
    if (frmPreviewing)
        frmPreviewing->close();
    // The list is emptied before the messages run, so warnings added meanwhile wait for the next
    // call.
    const QStringList warnings = std::exchange(m_warnings, {});
    for (const QString &w : warnings)
        Messages::warning(w);
}

void TListReport::renderAllPages()
{
    LRPreviewControl1.clear();
    // StartPass and the page-counter reset make each build start at the first record and page 1.
    StartPass();
    LightRep1.resetPageCounter();
    while (HasMorePages()) {
        LRPreviewControl1.addPage(LightRep1.renderPage());
        PageDone();
        if (frmPreviewing)
            frmPreviewing->StepIt();
        // Keeps the progress window painted and responsive during a long build.
        QCoreApplication::processEvents();
    }
    // The preview opens on page one.
    LRPreviewControl1.first();
}

void TListReport::ShowPreview()
{
    if (!rptPreview)
        return;
    // Modal: returns when the preview is closed.
    rptPreview->exec();
    // The keyboard back on the button that asked for the preview, not on
    // its window's first control.
    ReturnFocusTo(m_opener);
}

void TListReport::PrintAll()
{
    // The printer shown in the dialog wins, even where ComboPrinterClick has already written it.
    if (frmPrintSet)
        LightRep1.printerName = frmPrintSet->PrinterName();
    if (rptPreview)
        rptPreview->HidePrintSet();
    // The range is the one the print dialog wrote to the layout.
    PrintPages(LightRep1.printerName, LightRep1.firstPage, LightRep1.lastPage);
}

bool TListReport::PrintPages(const QString &printerName, int first, int last)
{
    m_lastPdf.clear();
    CancelFlag = 0;
    TfrmPrinting *printing = EnsurePrinting();
    // Drops this report's earlier click connections, so one click cancels only once.
    printing->btnPrintCancel->disconnect(this);
    printing->btnPrintCancel->setEnabled(Cancellable);
    connect(printing->btnPrintCancel, &QPushButton::clicked, this, [this] { CancelPrint(); });
    printing->show();
    // Paints the printing window before the job starts.
    QCoreApplication::processEvents();

    bool ok = true;
    bool printed = false; // pages went to the printer and the job ended well
    Printing = true;
    PrintFirstPage = first;
    PrintLastPage = last;
    try {
        // Also when a hook throws: printing ends and both windows close.
        const Finally closeWindows([this] {
            // closeWindows is declared before the wait cursor and the job, so it runs after both
            // have been destroyed.
            Printing = false;
            if (frmPrinting)
                frmPrinting->close();
            if (frmPrintSet)
                frmPrintSet->close();
        });
        WaitCursor wait;
        StartPass();
        LightRep1.resetPageCounter();
        PrintJob job;
        // If the printer cannot start a job, ok stays false and the loop never runs.
        if (!job.begin(printerName, LightRep1.title, LightRep1.page)) {
            ok = false;
            Messages::error(job.startFailureMessage(printerName));
        }
        while (ok && HasMorePages()) {
            // The page about to be rendered, counted from 1.
            const int pageNo = LightRep1.pageNumber() + 1;
            if (frmPrinting) {
                frmPrinting->PanelPrinting->setText(
                    pageNo < first ? QStringLiteral("印刷の準備中です．．．しばらくお待ちください")
                                   : FullWidthNumber(pageNo) + QStringLiteral("ページ目を印刷中です．．．"));
            }
            QCoreApplication::processEvents();
            // The event pass above is where a Cancel click sets CancelFlag.
            if (CancelFlag == 1) {
                job.abort();
                ok = false;
                break;
            }
            // Pages before the range are rendered (they move the data on) but not printed.
            const ReportPage page = LightRep1.renderPage();
            PageDone();
            // With first 3 and last 5, pages 1 and 2 are rendered and dropped, pages 3 to 5 are
            // printed, and the loop stops after page 5.
            if (pageNo >= first && pageNo <= last && !job.printPage(page)) {
                job.abort();
                ok = false;
                Messages::error(job.failureMessage(printerName));
                break;
            }
            if (pageNo >= last)
                break;
        }
        if (ok) {
            // If the data ends before the first page, ok stays true and printed stays false.
            if (job.pagesPrinted() == 0) {
                // Nothing of the range exists: no empty job.
                job.abort();
            } else if (!job.end()) {
                ok = false;
                Messages::error(job.failureMessage(printerName));
            } else {
                printed = true;
                m_lastPdf = job.outputPath();
            }
        }
    } catch (...) {
        // The hooks learn that printing ended even when it threw.
        PrintFinished(false);
        throw;
    }
    PrintFinished(printed);
    // True also when nothing was printed; false after a failure or a cancel.
    return ok;
}

void TListReport::CancelPrint() { CancelFlag = 1; }

void TListReport::ClosePreview() { Close(); }

void TListReport::Close()
{
    // A second call returns at once, so the data is closed and the deletion is requested only
    // once.
    if (m_closing)
        return;
    m_closing = true;
    CloseData();
    // Only the preview that shows this report's pages closes with it.
    if (rptPreview && rptPreview->Rep == &LightRep1) {
        rptPreview->CloseFlag = 1;
        rptPreview->close();
    }
    // Freed when control returns to the event loop; the preview's and the dialog's handlers then
    // see a null QPointer.
    deleteLater();
}
