#pragma once
#include "masters/MasterPreset.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The preset prescription editor ("約束処方登録"): a name and lines of
// master items with quantities. New mode stays open for the next preset;
// edit mode closes after a save.
class TfrmMasterYakusoku : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterYakusoku(QWidget *parent = nullptr);

    void ShowNew();
    void ShowEdit(qint64 id);
    void PrepareNew();
    bool PrepareEdit(qint64 id);

    // Opens the code or quantity editor on a cell of column 1 or 3.
    void OpenCell(int row, int column);
    // The item typed into the code editor; false when there is none.
    bool EnterCode();
    // The quantity typed into the quantity editor.
    void EnterSuryo();
    // Opens the picker and places what was chosen.
    void ShowPicker();
    // Places picked items from the current row on.
    void PlacePicks(const QList<TPresetLine> &picks);
    void btnInsertClick();
    void btnDelClick();
    void btnEntryClick();

    // Called after every save with the saved code.
    std::function<void(qint64 id)> OnSaved;
    // The picker's answer; the real dialog when unset (tests answer here).
    std::function<QList<TPresetLine>(QWidget *parent)> PickLines;

    const QList<TPresetLine> &Lines() const { return m_rows; }

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblEntryDate = nullptr;
    QLabel *lblUseDate = nullptr;
    QLabel *lblMode = nullptr;
    QTableWidget *GridList = nullptr;
    QLineEdit *MemoCode = nullptr;
    QLineEdit *MemoSuryo = nullptr;
    QPushButton *btnInsert = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnEntry = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnAddNew = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showEditor(const TPresetEditor &editor);
    void refreshGrid();
    void hideMemos();

    TPresetEditor m_editor;
    QList<TPresetLine> m_rows;
};
