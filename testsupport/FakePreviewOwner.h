#pragma once
// A report for the treatment preview and its print dialog in tests: a
// given number of pages without content, recording what the preview and
// the dialog ask of it.
#include "core/report/ReportLayout.h"
#include "prints/PreviewSinryoOwner.h"

namespace TestSupport {

class FakePreviewOwner : public TPreviewSinryoOwner {
public:
    ReportLayout layout;
    int pages = 5;
    int current = 2;
    int printedFirst = 0, printedLast = 0, prints = 0;
    mutable int jumpLists = 0;
    int treatmentEntries = 0;

    QString PreviewCaption() const override { return QStringLiteral("test"); }
    ReportLayout &Layout() override { return layout; }
    int PageCount() const override { return pages; }
    int CurrentPage() const override { return current; }
    const ReportPage *ShownPage() override { return nullptr; }
    void NextPage() override { current = qMin(pages, current + 1); }
    void PriorPage() override { current = qMax(1, current - 1); }
    void ClosePreview() override {}
    void PrintAll() override
    {
        ++prints;
        printedFirst = layout.firstPage;
        printedLast = layout.lastPage;
    }
    void OpenTreatmentEntry() override { ++treatmentEntries; }
    QList<TPreviewSinryoCandidate> JumpCandidates() const override
    {
        ++jumpLists;
        return {};
    }
    bool MoveToPatient(int) override { return false; }
    int ShownPatient() const override { return 0; }
    int ReportMonth() const override { return 0; }
};

} // namespace TestSupport
