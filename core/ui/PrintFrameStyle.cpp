/*
 * Keeps one print-frame style for the whole process in a function-local static. PrintFrameStyle
 * reads it and SetPrintFrameStyle replaces it. PrintProgram builds the print program's variant.
 */
#include "core/ui/PrintFrameStyle.h"

namespace {
TPrintFrameStyle &current()
{
    // Created on first use, so a read before any set gives the struct's defaults.
    static TPrintFrameStyle style;
    return style;
}
} // namespace

TPrintFrameStyle TPrintFrameStyle::PrintProgram()
{
    TPrintFrameStyle s;
    s.PreviewingWaitCursor = false;
    s.PrintingAtCorner = false;
    s.PrintDialogOwnedByPreview = true;
    s.PrinterAppliesAtOnce = true;
    s.FitPageToScreen = false;
    s.PatientButtons = false;
    s.UntitledRangeMessage = false;
    return s;
}

const TPrintFrameStyle &PrintFrameStyle() { return current(); }
void SetPrintFrameStyle(const TPrintFrameStyle &style) { current() = style; }
