#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The "printing" window of list reports: the page being printed and the
// cancel button, whose handler the printing report assigns. Shown at the
// top-left corner of the screen; frees itself when closed. One at a time,
// in frmPrinting.
class TfrmPrinting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrinting(QWidget *owner = nullptr);
    ~TfrmPrinting() override;

    QLabel *PanelPrinting;
    QPushButton *btnPrintCancel;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;  // Esc does not close it; the cancel button cancels
};

extern TfrmPrinting *frmPrinting;
TfrmPrinting *EnsurePrinting(QWidget *owner = nullptr);
