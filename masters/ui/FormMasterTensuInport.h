#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// "点数マスタの取込み" (a child window of the main menu, OpenChildWindow): writes the points/drug master to a CSV file and
// reads such a file back, adding its rows or replacing the whole master.
// The file is read and checked whole before anything is written; the
// write is one short transaction, so no question is ever open while the
// master is locked.
class TfrmMasterTensuInport : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMasterTensuInport(QWidget *parent = nullptr);
    ~TfrmMasterTensuInport() override;

    void btnF1Click();  // 追加取り込み
    void btnF2Click();  // 全取り替え
    void btnF3Click();  // CSV出力
    void btnF4Click();  // キャンセル: a request to stop

    QPushButton *btnF1, *btnF2, *btnF3, *btnF4, *btnF5;
    QLabel *Label1, *lbl0, *lbl50, *lbl100;
    QProgressBar *ProgressBar1;

    // 1 while idle or once a stop was asked for, 0 while work runs.
    int StopFlag = 1;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void ImportFile(bool adding);
    void ExportCsv();
    // After each row: asks "中断しますか？" when a stop was requested (false:
    // stop), advances the progress and lets waiting events through every
    // 10 rows.
    bool StopCheck(int done, int total);
    void SetBusy(bool busy);
    void SetScale(int lo, int hi);
};

extern TfrmMasterTensuInport *frmMasterTensuInport;
