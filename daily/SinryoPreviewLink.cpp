#include "daily/SinryoPreviewLink.h"

namespace SinryoPreview {
namespace {
TSinryoPreviewLink *receiptLink = nullptr;
TSinryoPreviewLink *karteLink = nullptr;
PreviewPatientFn &previewFn()
{
    static PreviewPatientFn fn;
    return fn;
}
} // namespace

void SetReceiptLink(TSinryoPreviewLink *link) { receiptLink = link; }
void SetKarteLink(TSinryoPreviewLink *link) { karteLink = link; }
TSinryoPreviewLink *RefreshTarget() { return receiptLink ? receiptLink : karteLink; }
void SetPreviewPatient(PreviewPatientFn fn) { previewFn() = std::move(fn); }

bool PreviewPatient(QWidget *owner, int patientID, int yearMonth)
{
    if (!previewFn())
        return false;
    previewFn()(owner, patientID, yearMonth);
    return true;
}

} // namespace SinryoPreview
