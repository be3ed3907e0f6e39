#pragma once
#include "core/ui/FormPrintSet.h"

class TPreviewSinryoOwner;

// The print dialog of the treatment preview: printer and page range, as
// the list reports' dialog, with the page count and the page shown taken
// from the report the preview shows. OK checks the range as it stands
// (also a range typed without touching the radio buttons) and runs the
// report's PrintAll, which reads the range from the report's layout.
// Closing only hides it; the preview frees it. One at a time, in
// frmPrintSetSinryo.
class TfrmPrintSetSinryo : public TfrmPrintSet {
    Q_OBJECT
public:
    explicit TfrmPrintSetSinryo(QWidget *owner = nullptr);
    ~TfrmPrintSetSinryo() override;

    // The report whose pages are printed; nullptr clears.
    void SetOwner(TPreviewSinryoOwner *owner);
    TPreviewSinryoOwner *Owner() const { return m_owner; }

    // The chosen range (valid once OK has been accepted).
    int StartPage() const;
    int EndPage() const;

protected:
    int pageCount() const override;
    int currentPage() const override;
    // The main program's treatment preview says it in a box without a caption.
    void rangeMessage(const QString &text) override;

private:
    TPreviewSinryoOwner *m_owner = nullptr;
};

extern TfrmPrintSetSinryo *frmPrintSetSinryo;
TfrmPrintSetSinryo *EnsurePrintSetSinryo(QWidget *owner = nullptr);
