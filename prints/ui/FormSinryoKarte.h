#pragma once
#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;

// Chooses what the medical-record listing prints: the treatment month,
// the order of the patients and all receipt types or one, then builds the
// listing in the treatment preview. A child window of the main menu; the
// listing it started closes with it.
class TfrmSinryoKarte : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSinryoKarte(QWidget *parent = nullptr);
    ~TfrmSinryoKarte() override;

    // Opens the window from the menu.
    static void Execute(QWidget *owner);

    QRadioButton *rbFurigana, *rbNo, *rbAll, *rbType;
    QComboBox *cmbReceptType;
    QComboBox *cmbYYMM;     // item data: YYYYMM
    QPushButton *btnPrintMeisai, *btnClose;

    // 1 by patient number, 2 by reading.
    int GetPrintOrder() const;
    void btnPrintMeisaiClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void rbAllClick();
};

extern TfrmSinryoKarte *frmSinryoKarte;
