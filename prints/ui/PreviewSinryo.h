#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ReportPage;
class TPreviewSinryoOwner;

// The treatment preview: one page of the owning report at a time, drawn at
// the zoom that fits the screen (at its own size in a frame that does not
// scale, core/ui/PrintFrameStyle.h). Its buttons have no behaviour of their
// own: they run the owning report's handlers (TPreviewSinryoOwner). A
// top-level window of its own, modeless and kept maximised; it frees
// itself and its print dialog when closed. One at a time, in
// rptPreviewSinryo.
//
// A report shown here implements TPreviewSinryoOwner and:
//   TrptPreviewSinryo *p = EnsurePreviewSinryo();
//   p->SetOwner(this);      // the last report set owns the buttons
//   p->ShowPage();          // after every change of the page shown
//   p->ShowMaximised();
// Its PrintAll reads the range from Layout().firstPage/lastPage, calls
// HidePrintSet and prints with PrintSinryoPages; closing the report
// closes the preview when Owner() is the report (CloseFlag := 1 first).
class TrptPreviewSinryo : public QWidget {
    Q_OBJECT
public:
    explicit TrptPreviewSinryo(QWidget *owner = nullptr);
    ~TrptPreviewSinryo() override;

    QPushButton *btnPrint;
    QLineEdit *Ed_Page;     // the page shown
    QLabel *pnlMaxPage;     // the page count, "%4d"
    QPushButton *btnPrior;
    QPushButton *btnNext;
    QPushButton *btnClose;
    QPushButton *btnMovePage;
    QPushButton *btnSinryoInput;
    QScrollArea *ScrollBox1;
    QLabel *Image1;

    double Zoom = 1.0;
    quint8 CloseFlag = 0;   // 1 once a close has started from either side

    // The report shown and its buttons; the zoom follows its page width.
    void SetOwner(TPreviewSinryoOwner *owner);
    TPreviewSinryoOwner *Owner() const { return m_owner; }
    // Draws the owner's page, the page numbers and the prior/next state.
    void ShowPage();
    // The page numbers as the toolbar shows them (1 when not a number).
    int GetMaxPage() const;
    int GetNowPage() const;
    // Hides the print dialog and lets pending messages through.
    void HidePrintSet();
    void btnPrintClick();

    // Shows the window maximised and in front.
    void ShowMaximised();

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPreviewSinryoOwner *m_owner = nullptr;
    QPointer<QWidget> m_opener;  // the control that asked for the preview
};

extern TrptPreviewSinryo *rptPreviewSinryo;
TrptPreviewSinryo *EnsurePreviewSinryo();

// Prints pages first..last of a report to the named printer with the
// printing window (application-modal, showing the page being printed, its
// cancel button working). pageAt(n) gives page n (from 1), nullptr past
// the last. Returns false when it was cancelled or the printer failed; the
// file of a PDF job is put in *pdfPath.
bool PrintSinryoPages(const QString &printerName, const QString &title, const class PageSetup &setup, int first,
                      int last, const std::function<const ReportPage *(int)> &pageAt, QString *pdfPath = nullptr);

// Shows owner's page in the treatment preview, maximised, owner's
// handlers on its buttons.
void ShowPreviewSinryoOf(TPreviewSinryoOwner *owner);
// Whether the treatment preview shows owner's pages.
bool PreviewSinryoShows(const TPreviewSinryoOwner *owner);
// Closes the treatment preview when it shows owner's pages, without a
// call back into owner.
void ClosePreviewSinryoOf(const TPreviewSinryoOwner *owner);
