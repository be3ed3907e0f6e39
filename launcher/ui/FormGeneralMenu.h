#pragma once
#include "launcher/Maintenance.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace GeneralMenu {

// The window of the general menu: start of the main program and of the
// converters, compaction, backup and restore of the database files, and
// their folders.
class TfrmMenu : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget *parent = nullptr);

    QTabWidget *MenuPageControl;
    QWidget *TabSheet1;
    QWidget *PathTabSheet;
    QPushButton *CloseBtn;
    QPushButton *btnSystemStart;
    QPushButton *ConvertYakuzaiBtn;
    QPushButton *ConvertKanjaBtn;
    QCheckBox *IryoOptiCheckBox;
    QCheckBox *YakuzaiOptiCheckBox;
    QPushButton *OptimizationBtn;
    QLabel *OptiStaticText;
    QCheckBox *IryoBackUpCheckBox;
    QCheckBox *YakuzaiBackUpCheckBox;
    QPushButton *BackUpBtn;
    QLabel *BackUpStaticText;
    QCheckBox *IryoRestoreCheckBox;
    QCheckBox *YakuzaiRestoreCheckBox;
    QPushButton *RestoreBtn;
    QLabel *ReStoreStaticText;
    QLineEdit *IryoFolderEdit;
    QLineEdit *YakuzaiFolderEdit;
    QPushButton *IryoOpenBtn;
    QPushButton *YakuzaiOpenBtn;

    void btnSystemStartClick();
    void ConvertKanjaBtnClick();
    void ConvertYakuzaiBtnClick();
    void OptimizationBtnClick();
    void BackUpBtnClick();
    void RestoreBtnClick();
    void IryoOpenBtnClick();
    void YakuzaiOpenBtnClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QLineEdit *folderEdit(Maintenance::Kind kind) const;
    QString liveFile(Maintenance::Kind kind) const;
    void pickFolder(Maintenance::Kind kind);
    // False when the handler is to end.
    bool compactOne(Maintenance::Kind kind);
    enum class BackUpStep { NoFile, Done, Failed };
    BackUpStep backUpOne(Maintenance::Kind kind);
    void restoreOne(Maintenance::Kind kind);
    void showStatus(QLabel *status, const QString &text);
    void hideStatuses();

    bool m_placed = false;  // centred on the screen at the first show
};

} // namespace GeneralMenu
