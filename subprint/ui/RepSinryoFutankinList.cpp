/*
 * Shows the print program's copayment list in the page preview. It uses the main program's list
 * with this program's style, and answers the preview through TPreviewSinryoOwner. PreviewGrid
 * renders every page, then opens the preview at page 1. The next, prior and close calls do nothing
 * while PrintAll runs. The destructor closes the preview, and the global pointer is cleared only
 * while it still names this report.
 */
#include "subprint/ui/RepSinryoFutankinList.h"

#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"

namespace Sub {

TrptSinryoFutankinList *rptSinryoFutankinList = nullptr;

TFutankinListStyle TrptSinryoFutankinList::SubStyle()
{
    TFutankinListStyle s;
    s.Title = SinryoFutankin::SubTitle;
    s.HokenLine = SinryoFutankin::SubHokenLine;
    s.PageFormat = QStringLiteral("ﾍﾟｰｼﾞ :%1");
    s.GroupedTotals = false;
    return s;
}

TrptSinryoFutankinList::TrptSinryoFutankinList(QObject *owner) : ::TrptSinryoFutankinList(SubStyle(), owner)
{
    rptSinryoFutankinList = this;
    Cancellable = false;
}

TrptSinryoFutankinList::~TrptSinryoFutankinList()
{
    // The page preview never outlives the report whose pages it shows.
    ClosePreviewSinryoOf(this);
    if (rptSinryoFutankinList == this)
        rptSinryoFutankinList = nullptr;
}

// The month is stored before the build so ReportMonth is correct even when the build finds
// nothing.
bool TrptSinryoFutankinList::PreviewGrid(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth)
{
    m_month = yearMonth;
    if (!BuildGrid(rows, hokenIndex, yearMonth))
        return false;
    m_current = 1;
    ShowPreviewSinryoOf(this);
    return true;
}

// Page numbers start at 1; out-of-range requests are ignored, so the first and last pages stop the
// paging.
void TrptSinryoFutankinList::showPage(int n)
{
    if (n < 1 || n > PageCount())
        return;
    m_current = n;
    if (PreviewSinryoShows(this))
        rptPreviewSinryo->ShowPage();
}

void TrptSinryoFutankinList::NextPage()
{
    if (!m_printing)
        showPage(m_current + 1);
}

void TrptSinryoFutankinList::PriorPage()
{
    if (!m_printing)
        showPage(m_current - 1);
}

// The printer chosen in the print settings window wins, and it is written back into the layout.
void TrptSinryoFutankinList::PrintAll()
{
    if (m_printing)
        return;
    m_printing = true;
    const QString printer = frmPrintSetSinryo ? frmPrintSetSinryo->PrinterName() : LightRep1.printerName;
    LightRep1.printerName = printer;
    if (rptPreviewSinryo)
        rptPreviewSinryo->HidePrintSet();
    // The range is clamped to the rendered pages. Example: first 0, last 99 with 5 pages prints
    // pages 1 to 5.
    PrintPages(printer, qMax(1, LightRep1.firstPage), qMin(LightRep1.lastPage, PageCount()));
    m_printing = false;
    if (frmPrintSetSinryo)
        frmPrintSetSinryo->close();
}

// Closing is refused mid-print; otherwise the preview closes before the report.
void TrptSinryoFutankinList::ClosePreview()
{
    if (m_printing)
        return;
    ClosePreviewSinryoOf(this);
    Close();
}

} // namespace Sub
