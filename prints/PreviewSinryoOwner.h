#pragma once
#include <QList>
#include <QString>

class ReportLayout;
class ReportPage;

// A patient the preview's patient jump may go to.
struct TPreviewSinryoCandidate {
    int KanjaID = 0;
    QString Furigana;
    QString Simei;
};

// The patients whose reading starts with prefix (trimmed; as stored, no
// folding of case or width), in the list's order; every patient for an
// empty prefix.
QList<TPreviewSinryoCandidate> FilterCandidates(const QList<TPreviewSinryoCandidate> &all, const QString &prefix);

// What a report shown in the treatment preview provides. The preview shows
// one page at a time, which the report supplies; the preview's buttons and
// its print dialog call the report's handlers. The medical-record listing
// keeps every page it rendered; the receipt renders the shown patient's
// page on demand.
class TPreviewSinryoOwner {
public:
    virtual ~TPreviewSinryoOwner() = default;

    // Caption of the preview ("診療記録の印刷", "診療明細書の印刷").
    virtual QString PreviewCaption() const = 0;
    // The layout being shown: its page size and the range chosen to print.
    virtual ReportLayout &Layout() = 0;
    // Pages in all, and the page shown (from 1).
    virtual int PageCount() const = 0;
    virtual int CurrentPage() const = 0;
    // The page to draw now; nullptr when there is none.
    virtual const ReportPage *ShownPage() = 0;

    // Handlers of the preview's buttons.
    virtual void NextPage() = 0;
    virtual void PriorPage() = 0;
    // Whether next and prior have a page to go to: the preview disables
    // them otherwise. A report whose page holds several sheets says so.
    virtual bool HasNextPage() const { return CurrentPage() < PageCount(); }
    virtual bool HasPriorPage() const { return CurrentPage() > 1; }
    // Whether the preview offers the patient jump and treatment entry.
    virtual bool PatientButtons() const { return true; }
    virtual void ClosePreview() = 0;
    virtual void PrintAll() = 0;          // the print dialog's OK, the range in Layout()
    virtual void OpenTreatmentEntry() = 0;
    // The patient jump: the patients to choose from, and the jump itself
    // (false: the patient is not in the report, the view stays).
    virtual QList<TPreviewSinryoCandidate> JumpCandidates() const = 0;
    virtual bool MoveToPatient(int kanjaID) = 0;

    // The patient shown and the report's month (the jump into treatment entry).
    virtual int ShownPatient() const = 0;
    virtual int ReportMonth() const = 0;
};
