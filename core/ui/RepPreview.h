#pragma once
#include <QDialog>

#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ReportLayout;
class ReportPreview;

// The shared preview of list reports: shows the pages a report rendered
// into its ReportPreview, one at a time, with prior/next, print (opens the
// print dialog) and close (runs the report's handler, OnClose). Shown
// maximised and modal; frees itself and the print dialog when closed.
// One at a time, in rptPreview.
class TrptPreview : public QDialog {
    Q_OBJECT
public:
    explicit TrptPreview(QWidget *owner = nullptr);
    ~TrptPreview() override;

    QPushButton *btnPrint;
    QPushButton *btnPrior;
    QPushButton *btnNext;
    QPushButton *btnClose;
    QLabel *PanelPage;      // current page + "ﾍﾟｰｼﾞ"
    QLineEdit *edtPage;     // current page (display only)
    QLabel *lblMaxPage;     // "/" + page count
    QScrollArea *ScrollBox1;
    QLabel *Image1;         // the rendered page

    ReportLayout *Rep = nullptr;
    ReportPreview *Preview = nullptr;
    double Zoom = 1.0;
    quint8 CloseFlag = 0;   // 1 once the report side is closing

    // The report's close handler (its ClosePreview), run by btnClose.
    std::function<void()> OnClose;

    // Binds the report and its pages; Zoom 1.0; clears the picture.
    void SetReport(ReportLayout *report, ReportPreview *preview);
    // Hides the print dialog and lets pending messages through.
    void HidePrintSet();
    // Shows the current page, the page numbers and enables prior/next.
    void ShowCurrentPage();
    void btnNextClick();
    void btnPriorClick();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TrptPreview *rptPreview;

// The page area of a preview: a scroll area on a dark ground holding the
// page image, added to layout below the toolbar.
QScrollArea *AddPageArea(QWidget *parent, QBoxLayout *layout, QLabel **image);

// The previews' keys: an arrow key moves the page area's scroll bar by one
// step, within its range. False for any other key.
bool ScrollPageByKey(QScrollArea *area, int key);
// The previews stay maximised: from changeEvent, a restore or minimise is undone.
void KeepMaximised(QWidget *window, const QEvent *e);
TrptPreview *EnsurePreview(QWidget *owner = nullptr);
