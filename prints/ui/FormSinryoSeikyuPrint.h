#pragma once
#include "prints/MonthSeikyu.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

// What the programs' selection windows do differently.
struct TSeikyuPrintRules {
    TMonthSeikyuSelect Select = TMonthSeikyuSelect::Claims;  // the patients listed
    bool ShowMode = true;     // the choice of new forms only or all
    QString PaperKey;         // setting keeping the paper (1 A4, 2 B5); empty: B5 at every opening
    QString DateKey = QStringLiteral("SinryoSeikyuPrintDateView");
    bool DateInverted = true; // the setting holds 1 for "no date"
    bool DateOnClick = true;  // the setting is written at every click, not only on closing
};

// Chooses the bills and payment receipts to print: the treatment month,
// the receipt type, new forms only or all, B5 or A4 paper and whether the
// date line prints; lists the patients of the month and type who have an
// amount to claim, with their issued mark. A child window of the main menu.
class TfrmSinryoSeikyuPrint : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSinryoSeikyuPrint(QWidget *parent = nullptr);
    ~TfrmSinryoSeikyuPrint() override;

    const TSeikyuPrintRules Rules;

    // Opens the window from the menu.
    static void Execute(QWidget *owner);

    QComboBox *cmbYYMM;          // item data: YYYYMM
    QComboBox *cmbReceptType;    // "00:社保本人" .. "10:その他"
    QRadioButton *RadioButtonNew, *RadioButtonAll;
    QRadioButton *RadioButtonB5, *RadioButtonA4;
    QCheckBox *ckDatePrint;
    QTableWidget *GridList;
    QPushButton *btnPrint, *btnClose;

    // Grid columns.
    enum Column { ColNo, ColName, ColSex, ColHokenNo, ColKigo, ColIssued, ColumnCount };

    // 1 new forms only, 2 all (reissues included).
    int GetPrintMode() const;
    // Refills the grid for the chosen month and type.
    void LoadPatients();
    virtual void btnPrintClick();

protected:
    TfrmSinryoSeikyuPrint(const TSeikyuPrintRules &rules, QWidget *parent);

    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ckDatePrintClick();
    void writeSettings();
};

extern TfrmSinryoSeikyuPrint *frmSinryoSeikyuPrint;
