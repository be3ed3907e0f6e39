#pragma once
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace Sub {

class TRecipientDelegate;

// The print program's receipt run (診療報酬印刷): the month, one receipt
// type or the social or national group, the patients with their public
// payer numbers; the month's recipient number of a patient is typed into
// its column and stored when the cell is left, and always before a
// print, a reload or closing. Print starts the month's receipts under the
// 2008 rules. A child window of the menu.
class TfrmSinryoMeisaiPrint : public QWidget {
    Q_OBJECT
public:
    enum Column {
        ColNo, ColKanjaID, ColSimei, ColSex, ColHokenNo, ColKigo, ColIssued, ColCorrected, ColKouhi, ColFutan,
        ColJukyu, ColumnCount
    };

    explicit TfrmSinryoMeisaiPrint(QWidget *parent = nullptr);
    ~TfrmSinryoMeisaiPrint() override;

    static void Execute(QWidget *owner);

    QTableWidget *GridList;
    QLabel *lblCount;
    QComboBox *cmbYYMM;  // item data: YYYYMM
    QComboBox *cmbReceptType;
    QPushButton *btnSyaho, *btnKokuho;
    // Carried by the design, without effect in this program.
    QRadioButton *RadioButtonNew, *RadioButtonAll, *RadioButtonSyobyo;
    QCheckBox *chkTeikei;
    QPushButton *btnPrint, *btnClose;

    int ReceiptGroup() const { return m_group; }
    // 0: a type chosen; 1 社保様式, 2 国保様式.
    void SetGroup(int group);
    void LoadPatients();
    // Stores the recipient number of a grid row; false (shown, the cell
    // put back) when it is refused or not written.
    bool SaveKouhiNumber(int row, const QString &text);
    // The open editor of the recipient column, or null.
    QLineEdit *RecipientEditor() const;
    // Ends an open edit of the recipient column, storing what was typed.
    void CommitEdit();
    void btnPrintClick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void cellChanged(int row, int column);
    int m_group = 0;
    bool m_loading = false;
    bool m_moving = false;
    TRecipientDelegate *m_delegate = nullptr;
};

extern TfrmSinryoMeisaiPrint *frmSinryoMeisaiPrint;

} // namespace Sub
