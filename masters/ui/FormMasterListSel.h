#pragma once
#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;

// "マスタ登録印刷": chooses the points/drug master (with its treatment
// group), the presets or the set examinations (by name or by code) and
// previews the list. A child window of the main menu (OpenChildWindow).
class TfrmMasterListSel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMasterListSel(QWidget *parent = nullptr);
    ~TfrmMasterListSel() override;

    // The group code of the combo's choice (0: all).
    int GroupCode() const;
    // 0 by name, 1 by code.
    int PrintOrder() const;

    void PrintBtnClick();
    void MasterSelClick();

    QRadioButton *rbMaster, *rbYakusoku, *rbSetKensa, *rbName, *rbCode;
    QComboBox *JokenComboBox;
    QPushButton *PrintBtn, *CloseBtn;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

extern TfrmMasterListSel *frmMasterListSel;
