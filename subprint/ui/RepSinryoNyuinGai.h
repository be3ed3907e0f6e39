#pragma once
#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptSheet.h"
#include "prints/ui/PreviewSinryoReport.h"
#include "subprint/ReceiptRules2008.h"

#include <QObject>

#include <memory>
#include <vector>

namespace Sub {

// The print program's receipt of a month (診療報酬明細書（医科入院外）):
// the main receipt's form under the 2008 rules. Every sheet of every
// patient is rendered before the treatment preview opens; a page of the
// preview is a sheet. It reads the month's records directly, writes only
// the clinic's bed count and sets no issued flags; printing sends the
// chosen pages in one job. Frees itself when closed. One at a time, in
// Sub::rptSinryoNyuinGai.
class TrptSinryoNyuinGai : public TPreviewSinryoReport {
    Q_OBJECT
public:
    explicit TrptSinryoNyuinGai(QObject *owner = nullptr);
    ~TrptSinryoNyuinGai() override;

    // The month's receipts of one type (0..10; group 0), or of a group
    // (type -1; group 1 social, 2 national). False (after its message, the
    // report closed) when there is nothing to print or reading failed.
    bool PreviewMonth(int month, int receiptType, int group);
    QString LastPdfPath() const { return m_lastPdf; }

    // TPreviewSinryoOwner
    QString PreviewCaption() const override { return QStringLiteral("診療報酬明細書（医科入院外）"); }
    ReportLayout &Layout() override { return m_sheet.layout(); }
    int PageCount() const override { return int(m_rendered.size()); }
    int CurrentPage() const override { return m_current; }
    const ReportPage *ShownPage() override;
    void NextPage() override;
    void PriorPage() override;
    void PrintAll() override;
    // No jump into treatment entry or to a patient from this preview.
    void OpenTreatmentEntry() override {}
    QList<TPreviewSinryoCandidate> JumpCandidates() const override { return {}; }
    bool MoveToPatient(int) override { return false; }
    int ShownPatient() const override;
    int ReportMonth() const override { return m_month; }

private:
    struct SheetRef {
        size_t split;  // index into m_splits
        int sheetNo;
    };
    void detach() override;
    void showPage(int n);
    // Page n on plain paper, for the printer.
    const ReportPage *printPage(int n);

    int m_month = 0;
    TReceiptRules2008 m_rules;
    TReceiptSheet m_sheet{m_rules};
    TReceiptMaster m_master;
    std::vector<std::unique_ptr<TReceiptSplit>> m_splits;
    std::vector<SheetRef> m_sheets;
    std::vector<ReportPage> m_rendered;
    ReportPage m_printed;
    int m_current = 0;
    QString m_lastPdf;
};

extern TrptSinryoNyuinGai *rptSinryoNyuinGai;

} // namespace Sub
