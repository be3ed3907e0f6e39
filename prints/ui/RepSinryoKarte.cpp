/*
 * Shows the month's treatment listing pages in the shared treatment preview and prints them.
 * PreviewMonth sets the listing options, builds the pages with progress, then hands itself to the
 * preview as owner at page 1. The preview and the print dialog then call back for pages,
 * navigation and PrintAll. m_current is the 1-based page shown, and navigation, treatment entry
 * and refreshes wait while m_printing is set. RefreshPreview gathers repeated requests into one
 * rebuild on a later event-loop turn, held back until a print run ends.
 */
#include "prints/ui/RepSinryoKarte.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/IryoKikan.h"
#include "core/Messages.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/ListReport.h"
#include "daily/ui/FormSinryo.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"

#include <QApplication>
#include <QTimer>

TrptSinryoKarte *rptSinryoKarte = nullptr;

TrptSinryoKarte::TrptSinryoKarte(QObject *owner) : TPreviewSinryoReport(owner)
{
    // One treatment preview at a time: another report that shows its pages
    // in it (the receipt) gives way, as the listing does for the receipt.
    if (rptPreviewSinryo && rptPreviewSinryo->Owner()
        && !dynamic_cast<TrptSinryoKarte *>(rptPreviewSinryo->Owner()))
        rptPreviewSinryo->Owner()->ClosePreview();
    rptSinryoKarte = this;
    // The link is set after the global, and detach clears both.
    SinryoPreview::SetKarteLink(this);
}

TrptSinryoKarte::~TrptSinryoKarte()
{
    // The preview never outlives the report whose pages it shows.
    detach();
}

void TrptSinryoKarte::detach()
{
    SinryoPreview::SetKarteLink(nullptr);
    if (ownsPreview()) {
        rptPreviewSinryo->CloseFlag = 1;
        rptPreviewSinryo->close();
    }
    if (rptSinryoKarte == this)
        rptSinryoKarte = nullptr;
}

bool TrptSinryoKarte::build(bool withProgress, QString *error)
{
    // If the load fails, error is left as Load filled it and nothing is rendered.
    if (!m_listing.Load(TDM1::DBIryo(), TDM1::DBYakuzai(), error))
        return false;
    std::function<void(int)> progress;
    if (withProgress && frmPreviewing) {
        // The progress counts the month's patients.
        frmPreviewing->SetProgress(int(m_listing.Patients.size()), 1);
        // Each step advances the bar and processes events so the progress window repaints during
        // rendering.
        progress = [](int) {
            if (frmPreviewing)
                frmPreviewing->StepIt();
            QCoreApplication::processEvents();
        };
    }
    m_listing.Render(CurrentClinicName(TDM1::DBIryo()), DateToInt(Clock::today()), progress);
    return true;
}

bool TrptSinryoKarte::PreviewMonth(int month, int order, int /*patient*/, int receiptType)
{
    m_listing.Options.Month = month;
    m_listing.Options.PrintOrder = order;
    m_listing.Options.ReceiptType = receiptType;

    // The progress window is shown and given one event round so it paints before the build blocks.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EnsurePreviewing()->show();
    QCoreApplication::processEvents();
    QString error;
    const bool ok = build(true, &error);
    QApplication::restoreOverrideCursor();
    // A failed load shows its error, while a successful build with no pages shows the no-data
    // warning. Either way the report closes itself and returns false.
    if (!ok || m_listing.PageCount() == 0) {
        if (frmPreviewing)
            frmPreviewing->close();
        if (ok)
            Messages::warning(TListReport::NoDataMessage());
        else
            Messages::error(error);
        Close();
        return false;
    }

    TrptPreviewSinryo *preview = EnsurePreviewSinryo();
    preview->SetOwner(this);
    // A new build always starts at the first page.
    m_current = 1;
    preview->ShowPage();
    preview->ShowMaximised();
    return true;
}

const ReportPage *TrptSinryoKarte::ShownPage()
{
    // Outside 1..PageCount, for example before anything was built, there is no page to show.
    if (m_current < 1 || m_current > m_listing.PageCount())
        return nullptr;
    return &m_listing.Rendered.at(size_t(m_current - 1));
}

void TrptSinryoKarte::showPage(int n)
{
    // An out-of-range request beeps and keeps the current page.
    if (n < 1 || n > m_listing.PageCount()) {
        QApplication::beep();
        return;
    }
    m_current = n;
    if (ownsPreview())
        rptPreviewSinryo->ShowPage();
}

void TrptSinryoKarte::NextPage()
{
    if (m_printing || m_current >= m_listing.PageCount())
        return;
    showPage(m_current + 1);
}

void TrptSinryoKarte::PriorPage()
{
    if (m_printing || m_current <= 1)
        return;
    showPage(m_current - 1);
}

bool TrptSinryoKarte::MoveToPatient(int kanjaID)
{
    if (m_printing)
        return false;
    const int page = m_listing.FirstPageOf(kanjaID);
    // 0 means the patient has no page in the listing.
    if (page == 0)
        return false;
    showPage(page);
    return true;
}

void TrptSinryoKarte::OpenTreatmentEntry()
{
    if (m_printing)
        return;
    const int patient = ShownPatient();
    // 0 means the page shown has no patient, so no entry window is opened.
    if (patient == 0)
        return;
    TfrmSinryo *entry = OpenSinryoWindow();
    entry->ShowPatientMonth(patient, ReportMonth());
    // The preview is hidden while treatment entry is open; a later refresh brings it back
    // maximised.
    if (ownsPreview())
        rptPreviewSinryo->hide();
}

void TrptSinryoKarte::RefreshPreview()
{
    // Treatment entry calls this as it loses the focus, maybe several times
    // in a row: one rebuild after the saves, never inside its handler.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (m_printing)
            m_refreshAfterPrint = true;  // the print run ends first
        else
            refreshNow();
    });
}

void TrptSinryoKarte::refreshNow()
{
    // A report already closing is not rebuilt.
    if (m_closing)
        return;
    const int patient = ShownPatient();
    const int shownIndex = m_current;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = build(false, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Messages::error(error);
        return;
    }
    if (m_listing.PageCount() == 0) {
        Messages::warning(TListReport::NoDataMessage());
        Close();
        return;
    }
    // The same patient stays in view; without it, the page that was shown.
    int page = m_listing.FirstPageOf(patient);
    // If the patient is gone, the old page index is clamped into the new range: page 12 of a
    // listing now 10 pages long becomes page 10.
    if (page == 0)
        page = qBound(1, shownIndex, m_listing.PageCount());
    m_current = page;
    if (ownsPreview()) {
        rptPreviewSinryo->ShowPage();
        rptPreviewSinryo->ShowMaximised();
    }
}

void TrptSinryoKarte::PrintAll()
{
    if (m_printing)
        return;
    // From here on, entry operations, navigation and refreshes wait.
    m_printing = true;
    ReportLayout &rep = Layout();
    const QString printer = frmPrintSetSinryo ? frmPrintSetSinryo->PrinterName() : QString();
    // The dialog's range is clamped to the listing: a first page of 0 becomes 1, and a last page
    // of 99 with 40 pages becomes 40.
    const int first = qMax(1, rep.firstPage);
    const int last = qMin(rep.lastPage, m_listing.PageCount());
    if (rptPreviewSinryo)
        rptPreviewSinryo->HidePrintSet();
    // The pages printed are the pages previewed.
    PrintSinryoPages(printer, rep.title, rep.page, first, last,
                     [this](int n) -> const ReportPage * {
                         return n >= 1 && n <= m_listing.PageCount() ? &m_listing.Rendered.at(size_t(n - 1))
                                                                     : nullptr;
                     },
                     &m_lastPdf);
    // The flag clears only after PrintSinryoPages returns, so the whole print call runs with
    // navigation and refreshes held back.
    m_printing = false;
    if (frmPrintSetSinryo)
        frmPrintSetSinryo->close();
    // A refresh asked for during the print run is queued now, through the same single-shot path.
    if (m_refreshAfterPrint) {
        m_refreshAfterPrint = false;
        RefreshPreview();
    }
}

