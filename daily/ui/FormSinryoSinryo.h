#pragma once
#include "daily/SinryoGrid.h"
#include "daily/SinryoViewHost.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TfrmSinryoView;

// The day page of treatment entry: the item grid with its three cell
// editors, the page bar and the section summary. A thin view over
// TSinryoGrid; treatment entry docks it in its item pane.
class TfrmSinryoSinryo : public QWidget, public TSinryoViewHost {
    Q_OBJECT
public:
    explicit TfrmSinryoSinryo(TSinryoGridHost &host, QWidget *parent = nullptr);
    ~TfrmSinryoSinryo() override;

    TSinryoGrid &Model() { return m_grid; }

    // --- used by treatment entry ---------------------------------------------
    // Loads the calendar day's page through the host and shows it.
    void LoadPage(bool force = false);
    // Shows the model again (after treatment entry recalculated or summed).
    void RefreshView();
    void InsertItemRow();  // F9
    void CopyRows();       // F8
    void CutRows();        // F10
    void PasteRows();      // F11
    void ChangeRows();     // F4, through ChangeDialog
    void HideEditors();
    // Takes treatment days typed into memSinryoNisu and not yet applied
    // (the field still has the focus) for the shown patient and month.
    void CommitTreatmentDays();
    void ShowPicker();
    void HidePicker();
    void SetRowSelecting(bool flag);
    // Removes a pending inserted row (leaving the item grid).
    void RemoveInsertedRow();
    TfrmSinryoView *Picker() const { return m_picker; }

    // Runs the change dialog for the selected rows with the first row's
    // code; returns -1 (nothing), -2 (prices changed) or a new code.
    std::function<int(int code)> ChangeDialog;
    // Focus areas of treatment entry (0 patient and calendar, 1 item grid).
    std::function<void(int area)> OnFocusArea;
    // The picker was shown (true) or hidden: treatment entry disables or
    // enables what may not be used meanwhile.
    std::function<void(bool shown)> OnPickerShown;
    // Day buttons of the page bar.
    std::function<void()> OnPrevDay;
    std::function<void()> OnNextDay;
    // Where the picker is shown (treatment entry); this window when unset.
    QWidget *PickerParent = nullptr;

    // --- the picker's view of the grid -----------------------------------------
    QString PickerRowCode() const override;
    bool PickerRowHasItem() const override;
    bool NameTyped() const override { return m_grid.NameTyped; }
    void SetNameTyped(bool typed) override { m_grid.NameTyped = typed; }
    void PickerChosen() override;
    void PickerCancelled() override;
    void PickerHidden() override;

    // --- components ---------------------------------------------------------------
    QTableWidget *GridMeisai;
    QTableWidget *GridSinryo;
    QLineEdit *MemoKoui;
    QLineEdit *MemoSuryo;
    QLineEdit *MemoKaisu;
    QPushButton *btnPrev;
    QLineEdit *memPage;
    QPushButton *btnNext;
    QLabel *pnlTensu;
    QPushButton *btnAllDelete;
    QLineEdit *memSinryoNisu;

    // Selects a cell of the grid (row 1 = first data row) as a click does.
    void SelectCell(int row, int col);
    // The editor of a column (2, 3, 5), or null.
    QLineEdit *EditorOf(int col) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenEditor(int col);
    // False when the editor's value was refused (the message is shown).
    bool CommitEditor();
    void MoveTo(int row, int col);
    void EditorKeyPress(QLineEdit *editor, QKeyEvent *key, bool &handled);
    void MemoKouiChange();
    void btnAllDeleteClick();
    void FocusArea(int area);
    void ShowSections();

    TSinryoGrid m_grid;
    TSinryoGridHost &m_host;
    QPointer<TfrmSinryoView> m_picker; // may live in treatment entry, which can go first
    QLineEdit *m_openEditor = nullptr;
    int m_editRow = 0;
    int m_editCol = 0;
    bool m_refreshing = false;
    bool m_dragging = false;
};

// The program's item grid; set while it exists.
extern TfrmSinryoSinryo *frmSinryoSinryo;
