#pragma once
#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportLayout;
class ReportPreview;

// The print dialog of list reports: page range (all, the current page,
// pages from-to) and printer (proposing the default printer). OK runs the
// handler the previewed report assigns (OnPrint); the range is
// written to the previewed report (SetPreviewed, which the preview calls
// whenever it shows another report) as it is chosen.
// Closing only hides the dialog: typed page numbers stay for the next
// opening, which selects "all" again. One at a time, in frmPrintSet.
class TfrmPrintSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintSet(QWidget *owner = nullptr);
    ~TfrmPrintSet() override;

    QGroupBox *grpRange;
    QRadioButton *RadioAll;
    QRadioButton *RadioNow;
    QLabel *pnlNowPage;
    QRadioButton *RadioPage;
    QLineEdit *EditStartPage;
    QLineEdit *EditEndPage;
    QLabel *lblMaxPage;
    QComboBox *ComboPrinter;
    QPushButton *btnPrint;
    QPushButton *btnCancel;

    // The previewed report's print handler (its PrintAll), run by OK once
    // a typed range has been checked.
    std::function<void()> OnPrint;

    bool FirstActivate = true;
    bool Cancelled = false;

    // The range radios' shared handler.
    void RadioAllClick();
    // Leaving the page fields.
    bool EditStartPageExit();
    bool EditEndPageExit();
    // The chosen printer's name.
    QString PrinterName() const;
    // A printer chosen: in a frame that applies it at once, it becomes the
    // previewed report's printer.
    void ComboPrinterClick();
    // The report the preview shows: its layout takes the chosen range, its
    // pages give the page count and the current page.
    void SetPreviewed(ReportLayout *report, const ReportPreview *pages);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The previewed report's page count and the page it shows; a dialog
    // of a report that draws its pages on demand asks the report instead.
    virtual int pageCount() const;
    virtual int currentPage() const;
    // Says that the typed range is no range (the application title as caption).
    virtual void rangeMessage(const QString &text);

private:
    void FormActivate();
    void setPageEditEnabled(bool on);
    void setNowPageEnabled(bool on);
    bool checkBeforePrint();

    ReportLayout *m_rep = nullptr;
    const ReportPreview *m_pages = nullptr;
};

extern TfrmPrintSet *frmPrintSet;
TfrmPrintSet *EnsurePrintSet(QWidget *owner = nullptr);
