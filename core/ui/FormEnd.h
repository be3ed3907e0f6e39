#pragma once
#include <QDialog>

class QRadioButton;
class QPushButton;

// The end dialog: start the general menu again, or only end this program.
// Results: 1 = Yes, 7 = No.
class TfrmEnd : public QDialog {
    Q_OBJECT
public:
    enum { mrYes = 1, mrNo = 7 };
    explicit TfrmEnd(QWidget *parent = nullptr);

    QRadioButton *MenuRadio;
    QRadioButton *IryoEndRadio;
    QPushButton *btnOk;
    QPushButton *btnNo;

    // The choice made: 0 start the general menu, 1 only end.
    int EndMode() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
