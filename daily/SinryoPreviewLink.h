#pragma once
#include <functional>

class QWidget;

// What treatment entry knows of the previews that open it: the preview
// told to re-read its patient when treatment entry loses the focus, and
// the receipt preview that its F6 key opens. The previews register
// themselves while they exist.
class TSinryoPreviewLink {
public:
    virtual ~TSinryoPreviewLink() = default;
    // Re-read the patient and redraw the page.
    virtual void RefreshPreview() = 0;
};

namespace SinryoPreview {

// The receipt report and the medical-record listing; nullptr clears.
void SetReceiptLink(TSinryoPreviewLink *link);
void SetKarteLink(TSinryoPreviewLink *link);
// The preview to refresh: the receipt report when it exists, else the
// medical-record listing, else none.
TSinryoPreviewLink *RefreshTarget();

// Opens the receipt preview of one patient-month (F6).
using PreviewPatientFn = std::function<void(QWidget *owner, int patientID, int yearMonth)>;
void SetPreviewPatient(PreviewPatientFn fn);
// False when no receipt preview is registered.
bool PreviewPatient(QWidget *owner, int patientID, int yearMonth);

} // namespace SinryoPreview
