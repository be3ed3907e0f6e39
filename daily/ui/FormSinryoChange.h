#pragma once
#include "daily/SinryoChange.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>

class QLineEdit;
class TSinryoGrid;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The treatment change dialog ("診療区分変更", F4 of treatment entry) for
// the rows selected in the item grid. Page 1 gives them another receipt
// category; page 2 gives single rows new points, turned back into a price.
// The dialog writes nothing to the database: on a confirmed points change
// it writes the new prices (column 8) into the item rows it was given, and
// the item grid saves the page.
class TfrmSinryoChange : public QDialog {
    Q_OBJECT
public:
    // itemRows are the item grid's rows (itemRows[i] is grid row i + 1);
    // the selection ends are grid rows, in either order.
    TfrmSinryoChange(QVector<TSinryoRow> &itemRows, int selectionStart, int selectionEnd,
                     const QSqlDatabase &yakuzai, QWidget *owner = nullptr);

    // F4 of the item grid: the dialog over the grid's selected rows, with
    // the master database of the program.
    static int ExecuteFor(TSinryoGrid &grid, int code, QWidget *owner);

    // Shows the dialog modally with the category of `code` current and
    // returns TSinryoChange::NoChange, TSinryoChange::PointsChanged or the
    // chosen receipt code.
    int Execute(int code);

    int ChangeResult = TSinryoChange::NoChange;
    int LastClickedColumn = 0;
    TSinryoChange Change; // the copied rows and the selection

    // Creation and showing, without the modal loop (Execute runs both).
    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    void PageControl1Change(int page);
    void GridMeisaiClick();
    void OpenEditor(int row);
    // Leaving the points editor of the row it was opened on.
    void MemoTensuExit();

    QTabWidget *PageControl1 = nullptr;
    QTableWidget *GridSinryo = nullptr;
    QTableWidget *GridMeisai = nullptr;
    QLineEdit *MemoTensu = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void LoadCategories();
    void LoadRows();
    void ShowRow(int row);
    void HideEditors();
    void MoveEditorTo(int row);
    // Confirms the result before closing; returns the final result.
    int ConfirmResult();

    QVector<TSinryoRow> &m_itemRows;
    QSqlDatabase m_yakuzai;
    QVector<TPCodeItem> m_categories;
    int m_editorRow = -1;
    bool m_closing = false;
};
