#pragma once
#include "masters/Registration.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class TListReport;

// The registration window: the list of a table's records on the left, the
// edit panel and the buttons on the right. Browse mode: the list and its
// buttons work; input mode (after 追加 or 編集): the fields, 登録 and
// キャンセル. Reading, checks and writes are the table's (TRegTable).
class TfrmRegistration : public QWidget {
    Q_OBJECT
public:
    // Window styles: the common one, or the treatment-class window's (挿入
    // and 削除 only, no keys on the list, no Esc, 印刷 in both modes).
    enum class Style { Common, Class };
    TfrmRegistration(const TRegTable &table, Style style, QWidget *parent = nullptr);
    ~TfrmRegistration() override;

    const TRegTable &Table() const { return m_table; }
    // 1 while a new record is entered, 0 while one is edited.
    int AddMode = 1;
    // True in input mode.
    bool InputMode() const { return m_input; }
    // The grid row's cells.
    QStringList RowCells(int row) const;

    void LoadList();
    void ClearFields();
    void SetEditMode(bool input);

    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnPrintClick();

    QTableWidget *Grid = nullptr;
    QWidget *pnlEdit = nullptr;
    QList<QLineEdit *> Fields;
    QLabel *lblID = nullptr;       // the edited record's key, hidden
    QPushButton *btnAdd = nullptr; // 追加 (挿入)
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    // The window's list print (previews when built).
    virtual TListReport *CreateReport() = 0;
    // After the mode changed, for controls of a use of the window.
    virtual void ModeChanged(bool /*input*/) {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    QGridLayout *m_fieldGrid = nullptr; // label, field, and a column for more
    QVBoxLayout *m_buttons = nullptr;   // the list buttons' column

private:
    void placeNewRow(const QStringList &cells);
    void fillRow(int row, const QStringList &cells);
    void focusField(int field);

    const TRegTable &m_table;
    Style m_style;
    bool m_input = false;
    bool m_changed = false;
    int m_editRow = -1;
    QStringList m_editCells;
    QPointer<TListReport> m_report;
};
