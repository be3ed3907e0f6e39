#pragma once
#include "prints/PreviewSinryoOwner.h"
#include "prints/ui/RepSinryoFutankinList.h"

namespace Sub {

// The print program's copayment list: the main program's list in this
// program's style (title with the two-digit era year, the insurance line as
// the type code, plain totals), rendered in full and shown page by page in
// the page preview. Printing cannot be cancelled. Frees itself when its
// preview closes.
class TrptSinryoFutankinList : public ::TrptSinryoFutankinList, public TPreviewSinryoOwner {
    Q_OBJECT
public:
    explicit TrptSinryoFutankinList(QObject *owner = nullptr);
    ~TrptSinryoFutankinList() override;

    static TFutankinListStyle SubStyle();

    // Builds every page from the lines and shows the page preview; false
    // when there was nothing to print.
    bool PreviewGrid(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth);

    // TPreviewSinryoOwner
    QString PreviewCaption() const override { return LightRep1.title; }
    ReportLayout &Layout() override { return LightRep1; }
    int PageCount() const override { return LRPreviewControl1.pageCount(); }
    int CurrentPage() const override { return m_current; }
    const ReportPage *ShownPage() override { return LRPreviewControl1.page(m_current); }
    void NextPage() override;
    void PriorPage() override;
    void ClosePreview() override;
    void PrintAll() override;
    // No treatment entry and no patient jump in this program.
    void OpenTreatmentEntry() override {}
    QList<TPreviewSinryoCandidate> JumpCandidates() const override { return {}; }
    bool MoveToPatient(int) override { return false; }
    int ShownPatient() const override { return 0; }
    int ReportMonth() const override { return m_month; }

private:
    void showPage(int n);

    int m_current = 0;
    int m_month = 0;
    bool m_printing = false;
};

extern TrptSinryoFutankinList *rptSinryoFutankinList;

} // namespace Sub
