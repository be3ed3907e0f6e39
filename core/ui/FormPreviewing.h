#pragma once
#include <QDialog>

#include <QPointer>

class QLabel;
class QProgressBar;

// The "preparing" window shown while a list report builds its pages: a
// progress bar advanced by one page's records after each page. Creating it
// sets the hourglass cursor, closing restores it; it frees itself when
// closed. One at a time, in frmPreviewing.
class TfrmPreviewing : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreviewing(QWidget *owner = nullptr);
    ~TfrmPreviewing() override;

    QLabel *Label1;
    QProgressBar *ProgressBar1;
    // The control that had the keyboard when the build began (the button
    // that asked for the preview), for the keyboard to go back to.
    QPointer<QWidget> Opener;
    int Step = 1;

    // Sets minimum 0, the maximum, the step and position 0.
    void SetProgress(int maximum, int step);
    // Position += Step.
    void StepIt();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;  // Esc does not hide it

private:
    void restoreCursor();
    bool m_cursorSet = false;
};

extern TfrmPreviewing *frmPreviewing;
// frmPreviewing, created when there is none.
TfrmPreviewing *EnsurePreviewing(QWidget *owner = nullptr);
