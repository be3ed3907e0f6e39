/*
 * Renders a month's outpatient receipts for the shared treatment preview. PreviewMonth reads each
 * patient of the chosen type or group, splits each into sheets and renders every sheet as a
 * preview page before the preview window opens. Page navigation moves m_current over those pages,
 * and printing renders the chosen range again on plain paper through printPage. The global
 * rptSinryoNyuinGai names the live instance, and detach releases both the preview and the global.
 */
#include "subprint/ui/RepSinryoNyuinGai.h"

#include "core/DataBase1.h"
#include "core/Messages.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "subprint/SubReceipt.h"

#include <QApplication>
#include <QPushButton>

namespace Sub {

TrptSinryoNyuinGai *rptSinryoNyuinGai = nullptr;

namespace {
// Every month row is read with its sums and details.
const int kWithValues = 2;
}

TrptSinryoNyuinGai::TrptSinryoNyuinGai(QObject *owner) : TPreviewSinryoReport(owner)
{
    // Opening a second report closes the one already registered before this one takes its place.
    if (rptSinryoNyuinGai && rptSinryoNyuinGai != this)
        rptSinryoNyuinGai->Close();
    rptSinryoNyuinGai = this;
}

TrptSinryoNyuinGai::~TrptSinryoNyuinGai()
{
    detach();
}

namespace {
// The preview's patient jump and treatment-entry buttons: this receipt has neither.
void showJumpButtons(bool on)
{
    for (QPushButton *b : {rptPreviewSinryo->btnMovePage, rptPreviewSinryo->btnSinryoInput}) {
        b->setVisible(on);
        b->setEnabled(on);
    }
}
} // namespace

void TrptSinryoNyuinGai::detach()
{
    if (ownsPreview()) {
        // The buttons hidden for this report are shown again, so the preview is left as it was
        // found.
        showJumpButtons(true);
        rptPreviewSinryo->CloseFlag = 1;
        rptPreviewSinryo->close();
    }
    if (rptSinryoNyuinGai == this)
        rptSinryoNyuinGai = nullptr;
}

bool TrptSinryoNyuinGai::PreviewMonth(int month, int receiptType, int group)
{
    m_month = month;
    m_splits.clear();
    m_sheets.clear();
    m_rendered.clear();
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QSqlDatabase db = TDM1::DBIryo();
    QList<int> ids;
    // The bed count is updated in the database before the patient list is read; a failure in
    // either step stops the build with its message.
    bool ok = UpdateBedCount(db, month, &error) && SubReceiptPatients(db, month, receiptType, group, &ids, &error);
    if (ok && !ids.isEmpty()) {
        m_rules.SetBedCount(ReadBedCount(db));
        ok = LoadReceiptMaster(TDM1::DBYakuzai(), &m_master, &error);
        // The patients are read under this program's rules (its diseases).
        TReceiptReader reader(db, &m_rules);
        for (int i = 0; ok && i < ids.size(); ++i) {
            TReceiptData data;
            if (!reader.Read(ids.at(i), month, kWithValues, &data, &error)) {
                // A read that fails without a message means the patient is skipped; a failure with
                // a message stops the loop.
                ok = error.isEmpty();  // gone meanwhile: left out
                continue;
            }
            m_splits.push_back(std::make_unique<TReceiptSplit>(data, m_master, kWithValues, &m_rules));
            const TReceiptSplit &split = *m_splits.back();
            for (int k = 1; k <= split.SheetCount(); ++k) {
                // Each page records its split and sheet number, so printPage and ShownPatient can
                // map page n back to its patient. For example, two patients with 2 and 1 sheets
                // give the pages (0,1), (0,2) and (1,1).
                m_sheets.push_back({m_splits.size() - 1, k});
                m_rendered.push_back(m_sheet.BuildSheet(split, TReceiptPaper::Preview, k));
            }
        }
    }
    QApplication::restoreOverrideCursor();
    // An empty month shows an info message and a read error shows the error message; in both cases
    // the report closes.
    if (!ok || m_rendered.empty()) {
        if (ok)
            Messages::info(QStringLiteral("印刷するデータが見つかりませんでした。"));
        else
            Messages::error(error);
        Close();
        return false;
    }

    TrptPreviewSinryo *preview = EnsurePreviewSinryo();
    preview->SetOwner(this);
    showJumpButtons(false);
    m_current = 1;
    preview->ShowPage();
    preview->ShowMaximised();
    return true;
}

const ReportPage *TrptSinryoNyuinGai::ShownPage()
{
    if (m_current < 1 || m_current > PageCount())
        return nullptr;
    return &m_rendered.at(size_t(m_current - 1));
}

int TrptSinryoNyuinGai::ShownPatient() const
{
    if (m_current < 1 || m_current > PageCount())
        return 0;
    return m_splits.at(m_sheets.at(size_t(m_current - 1)).split)->data().KanjaID;
}

void TrptSinryoNyuinGai::showPage(int n)
{
    if (n < 1 || n > PageCount())
        return;
    m_current = n;
    if (ownsPreview())
        rptPreviewSinryo->ShowPage();
}

void TrptSinryoNyuinGai::NextPage()
{
    // Navigation is ignored while PrintAll runs, so the shown page does not move during a print.
    if (!m_printing)
        showPage(m_current + 1);
}

void TrptSinryoNyuinGai::PriorPage()
{
    if (!m_printing)
        showPage(m_current - 1);
}

const ReportPage *TrptSinryoNyuinGai::printPage(int n)
{
    if (n < 1 || n > PageCount())
        return nullptr;
    const SheetRef &ref = m_sheets.at(size_t(n - 1));
    m_printed = m_sheet.BuildSheet(*m_splits.at(ref.split), TReceiptPaper::Plain, ref.sheetNo);
    return &m_printed;
}

void TrptSinryoNyuinGai::PrintAll()
{
    if (m_printing)
        return;
    m_printing = true;
    ReportLayout &rep = Layout();
    const QString printer = frmPrintSetSinryo ? frmPrintSetSinryo->PrinterName() : QString();
    // The dialog's page range is clamped to the rendered pages; for example, first 0 and last 99
    // over 5 pages prints pages 1 to 5.
    const int first = qMax(1, rep.firstPage);
    const int last = qMin(rep.lastPage, PageCount());
    if (rptPreviewSinryo)
        rptPreviewSinryo->HidePrintSet();
    // The pages printed are the pages previewed, in black on plain paper.
    PrintSinryoPages(printer, rep.title, rep.page, first, last, [this](int n) { return printPage(n); }, &m_lastPdf);
    m_printing = false;
    if (frmPrintSetSinryo)
        frmPrintSetSinryo->close();
}


} // namespace Sub
