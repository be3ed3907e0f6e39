#pragma once
#include "core/PatientHold.h"
#include "prints/SinryoFutankinList.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

// What the programs' copayment-list windows do differently.
struct TFutankinWindowRules {
    SinryoFutankin::ViewRules Views = SinryoFutankin::ViewRules::Main;
    bool ReadOnly = false;   // no editing, no deduction recalculation, no closing check
    int DefaultView = 0;     // the view when FutanListMode is missing
    bool ViewOnClick = true; // FutanListMode written at every view click, not only on closing
};

// The copayment list of a treatment month: each patient's medical cost,
// copayments, deduction and amount to claim in four views, corrected row
// by row in the edit mode, the month's deductions recomputed from the
// subsidy rates, and the list printed as shown. A child window of the
// main menu.
class TfrmSinryoFutankinList : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSinryoFutankinList(QWidget *parent = nullptr);
    ~TfrmSinryoFutankinList() override;

    const TFutankinWindowRules Rules;

    // Opens the window from the menu.
    static void Execute();

    // Grid columns.
    enum Col { ColNo, ColID, ColName, ColKana, ColSex, ColIryoHi, ColYakuzai, ColItibu, ColKojo, ColSeikyu, ColCount };

    QComboBox *cmbMonth;   // item data: YYYYMM
    QWidget *pnlCheckBox;
    QRadioButton *rbAll, *rbIryoHi, *rbHutankin, *rbHutanZero;
    QComboBox *cmbHoken;
    QPushButton *btnKoujyoCal, *btnEdit, *btnPrint, *btnClose;
    QTableWidget *GridList;

    quint8 EditMode = 0;
    quint8 CopayEdited = 0;

    // The selected month, 0 without one.
    int Month() const;
    // The selected view, 0 to 3.
    int View() const;
    // The grid's lines as shown (the empty line of an empty list included).
    QList<TFutankinRow> Rows() const;
    TFutankinRow RowAt(int row) const;

    void btnEditClick();
    void btnKoujyoCalClick();
    virtual void btnPrintClick();
    // Reloads the selected view.
    void ReloadView();
    // Writes the grid row to the month's row (editing only).
    void SaveRow(int row);
    // Takes over what the cell editor holds and saves the current row, as
    // the grid does when it loses the focus.
    void LeaveGrid();
    // The patient the list holds while a row is typed in; 0 for none.
    int HeldPatient() const { return m_hold.patientID(); }

protected:
    TfrmSinryoFutankinList(const TFutankinWindowRules &rules, QWidget *parent);
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void LoadMonths();
    void LoadHokenCombo();
    void FillGrid(const QList<TFutankinRow> &rows);
    void SetEditMode(bool on);
    void viewClicked(int view);
    void cellChanged(QTableWidgetItem *item);
    void currentCellChanged(int row, int col, int prevRow, int prevCol);
    void setCell(int row, int col, const QString &text);
    // Holds the row's patient for typing (from its first key until the row
    // is saved or left); false when another program holds him.
    bool holdRow(int row);
    // A row whose patient another program holds: shown as stored, and why.
    void refuseHeldRow(int row);
    // Shows the row as stored now.
    void showStored(int row);

    bool m_filling = false;
    QList<TFutankinRow> m_loaded; // the rows as read, by grid row
    TPatientHold m_hold;
};

extern TfrmSinryoFutankinList *frmSinryoFutankinList;
