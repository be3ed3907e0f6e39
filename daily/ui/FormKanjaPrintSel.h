#pragma once
#include "daily/KanjaList.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// Chooses the order and the receipt types of the registered-patient list,
// then builds and previews it. A modal dialog over the menu's working area;
// the menu stays visible.
class TfrmKanjaPrintSel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKanjaPrintSel(QWidget *parent = nullptr);
    ~TfrmKanjaPrintSel() override;

    // Creates the dialog and shows it modally (the menu's entry).
    static void Execute(QWidget *owner);

    int PrintOrder() const;
    int TypeMode() const;
    int ReceiptType() const;
    TKanjaListOptions Options() const { return {PrintOrder(), TypeMode(), ReceiptType()}; }

    QRadioButton *rbFurigana, *rbNo, *rbAll, *rbType;
    QComboBox *TypeComboBox;
    QPushButton *btnPrint, *btnClose;

    void btnPrintClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void rbAllClick();
    void rbTypeClick();
};

extern TfrmKanjaPrintSel *frmKanjaPrintSel;
