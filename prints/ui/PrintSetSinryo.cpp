/*
 * Keeps the one print dialog of the treatment preview in the global frmPrintSetSinryo.
 * EnsurePrintSetSinryo creates it on demand, and its destructor clears the global. SetOwner points
 * the dialog at a report, whose layout becomes the previewed one. Page count, current page and
 * chosen range are read from that owner, with 0 or 1 when none is set. OK runs the owner's
 * PrintAll.
 */
#include "prints/ui/PrintSetSinryo.h"

#include "core/Messages.h"
#include "core/report/ReportLayout.h"
#include "core/ui/PrintFrameStyle.h"
#include "prints/PreviewSinryoOwner.h"

#include <QPushButton>

TfrmPrintSetSinryo *frmPrintSetSinryo = nullptr;

TfrmPrintSetSinryo::TfrmPrintSetSinryo(QWidget *owner) : TfrmPrintSet(owner)
{
    OnPrint = [this] {
        if (m_owner)
            m_owner->PrintAll();
    };
}

TfrmPrintSetSinryo::~TfrmPrintSetSinryo()
{
    // Only the instance held in the global clears it, so destroying some other instance leaves the
    // registered dialog in place.
    if (frmPrintSetSinryo == this)
        frmPrintSetSinryo = nullptr;
}

void TfrmPrintSetSinryo::SetOwner(TPreviewSinryoOwner *owner)
{
    m_owner = owner;
    // Passing nullptr for a null owner leaves the dialog with no layout rather than a dangling
    // one.
    SetPreviewed(owner ? &owner->Layout() : nullptr, nullptr);
    FirstActivate = true;
}

int TfrmPrintSetSinryo::StartPage() const { return m_owner ? m_owner->Layout().firstPage : 1; }
int TfrmPrintSetSinryo::EndPage() const { return m_owner ? m_owner->Layout().lastPage : 1; }

int TfrmPrintSetSinryo::pageCount() const { return m_owner ? m_owner->PageCount() : 0; }
int TfrmPrintSetSinryo::currentPage() const { return m_owner ? m_owner->CurrentPage() : 0; }

void TfrmPrintSetSinryo::rangeMessage(const QString &text)
{
    if (PrintFrameStyle().UntitledRangeMessage)
        Messages::showUntitled(Messages::Icon::None, text);
    else
        TfrmPrintSet::rangeMessage(text);
}

// An existing dialog is returned as it is; owner is used only when the dialog is first created.
TfrmPrintSetSinryo *EnsurePrintSetSinryo(QWidget *owner)
{
    if (!frmPrintSetSinryo)
        frmPrintSetSinryo = new TfrmPrintSetSinryo(owner);
    return frmPrintSetSinryo;
}
