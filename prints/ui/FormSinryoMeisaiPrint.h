#pragma once
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The month's receipt run: the month, one receipt type or the social or
// national group, the patients with their issued flags (Space or a click
// on the flag flips it), the issue mode and the paper; print starts the
// receipt in the treatment preview. A child window of the main menu.
class TfrmSinryoMeisaiPrint : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSinryoMeisaiPrint(QWidget *parent = nullptr);
    ~TfrmSinryoMeisaiPrint() override;

    static void Execute(QWidget *owner);

    QTableWidget *GridList;  // 0 No., 1 患者ID (hidden), 2 name, 3 sex, 4 payer, 5 card, 6 issued, 7 修正
    QLabel *lblCount;
    QComboBox *cmbYYMM;      // item data: YYYYMM
    QComboBox *cmbReceptType;
    QPushButton *btnSyaho, *btnKokuho;
    QRadioButton *RadioButtonNew, *RadioButtonAll, *RadioButtonSyobyo;
    QCheckBox *chkTeikei;
    QPushButton *btnPrint, *btnClose;

    int ReceiptGroup() const { return m_group; }
    // 1 new issues, 2 including reissues, 3 up to the disease column.
    int GetPrintMode() const;
    void LoadPatients();
    // Flips the issued flag of a grid row; when it could not be written the
    // cell shows the stored flag.
    void ToggleIssued(int row);
    void btnPrintClick();

    // The window comes to the front: the receipt type has the focus.
    void FormActivate();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void chooseGroup(int group);
    int m_group = 0;
    bool m_watchesActivation = false;
};

extern TfrmSinryoMeisaiPrint *frmSinryoMeisaiPrint;
