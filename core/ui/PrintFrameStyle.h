#pragma once

// How the shared print windows behave in this program: the preparing
// window, the two previews, the print dialogs and the printing window. A
// program sets it once at start, before any report opens; the default is
// the main program's frame.
struct TPrintFrameStyle {
    // The preparing window shows the hourglass while it is open.
    bool PreviewingWaitCursor = true;
    // The printing window moves to the screen's top-left corner (else it
    // stays centred on the desktop).
    bool PrintingAtCorner = true;
    // The list preview's print dialog belongs to the preview (else it is a
    // window of its own).
    bool PrintDialogOwnedByPreview = false;
    // Choosing a printer in the print dialog sets the previewed report's
    // printer at once (else OK reads the choice).
    bool PrinterAppliesAtOnce = false;
    // The page preview draws a page wider than the screen at the screen's
    // width (else always at its own size).
    bool FitPageToScreen = true;
    // The page preview's 指定患者 and 診療入力 buttons (and Enter in its
    // page field) jump to a patient and into treatment entry.
    bool PatientButtons = true;
    // The page preview's print dialog says that a typed range is no range
    // in a box without a caption (else with the application title).
    bool UntitledRangeMessage = true;

    // The print program's frame: no hourglass, the printing window centred,
    // one dialog per preview applying the printer at once, pages at their
    // own size, no patient buttons, every message with the title.
    static TPrintFrameStyle PrintProgram();
};

const TPrintFrameStyle &PrintFrameStyle();
void SetPrintFrameStyle(const TPrintFrameStyle &style);
