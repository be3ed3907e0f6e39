#pragma once
#include "core/Step.h"
#include "daily/MonthSum.h"
#include "daily/SinryoGridHost.h"
#include "daily/SinryoPage.h"
#include "daily/SinryoPicker.h"
#include "daily/SinryoRow.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The day page's item grid without its widget: the rows (grid row r is
// Page.Rows[r - 1], row 0 is the header), the pending inserted row, the
// row selection, the row clipboard, putting the picker's choice on a row
// and the edits of quantity and count. The page, its recalculation and
// writes and the month's treatment days belong to the host (treatment
// entry); master reads and last-use dates go to the master database.
class TSinryoGrid {
public:
    explicit TSinryoGrid(TSinryoGridHost &host);
    TSinryoGrid(TSinryoGridHost &host, const QSqlDatabase &yakuzai);

    TSinryoGridHost &Host() const { return m_host; }

    // --- rows -------------------------------------------------------------
    TSinryoPage &Page;
    int RowCount() const { return int(Page.Rows.size()) + 1; }
    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString &text);
    bool HasItem(int row) const;       // column 7 holds an item
    int SetLine(int row) const;        // column 11, 0 when not a number
    bool IsLastRow(int row) const { return row == RowCount() - 1; }
    // Adds an empty row below the last row when that one holds an item.
    void EnsureTypingRow();
    void InsertRow(int row);           // empty row at row; rows below move down
    void DeleteRow(int row);

    int CurrentRow = 1;
    int CurrentCol = 2;

    // --- page -------------------------------------------------------------
    TLoadedPage LoadedPage() const { return m_host.LoadedPage(); }
    int PageTotal() const { return Page.PageTotal; }
    const TMonthSum &MonthSum() const { return m_host.MonthSum(); }

    // The host loads the calendar day's page; the grid starts afresh on it.
    // Call it (forced) also after the host reloaded the page by itself.
    void LoadPage(bool force = false);
    void RefreshSectionNames();
    void RefreshDashes();
    QString SectionNameOf(int code) const;
    bool QuantityNotApplicable(int row) const;
    // The quantity cell of an item just put on the row (in 1/10000): "-"
    // where the row takes no quantity, as the page shows it read again.
    void SetEnteredQuantity(int row, qint64 value4);

    // --- editing ----------------------------------------------------------
    bool NameTyped = false;
    bool PresetSkipsQuantity = false;
    // The text an editor shows for a cell (0.00 and a zero count as empty).
    QString EditorText(int row, int col) const;
    // An editor of column 2, 3 or 5 was left with text; modified when the
    // user changed it. The row is recalculated and written when modified.
    // False when the text was refused (no such count or quantity, or points
    // beyond the receipt): the message is shown and the row stays as it was.
    bool CommitEdit(int row, int col, const QString &text, bool modified);

    // Puts the picker's choice on the current row. False when refused.
    bool InsertPickedItem(int mode, const TPickerRow &choice);

    // --- inserted row -----------------------------------------------------
    int InsertedItemRow = 0;
    // F9: an empty row above the current row. False when nothing happened.
    bool InsertItemRow();
    // A cell is selected. With a pending inserted row elsewhere the row is
    // saved (it holds an item) or removed, and the selection is refused once.
    bool SelectCell(int row, int col);
    // Leaving the item grid removes a pending inserted row.
    void RemoveInsertedRow();

    // --- row selection ----------------------------------------------------
    bool RowSelecting = false;
    int SelectionStart = 0;
    int SelectionEnd = 0;
    bool StartSelection(int row);
    void DragSelection(int row);
    // Mouse up: widened so that no set examination is cut.
    void FinishSelection();
    void EndSelection();
    int SelectionTop() const { return qMin(SelectionStart, SelectionEnd); }
    int SelectionBottom() const { return qMax(SelectionStart, SelectionEnd); }
    bool IsSelected(int row) const;

    // --- clipboard and row operations ---------------------------------------
    // An operation the user confirms comes in two halves: Ask... refuses it
    // or returns its question, and the operation itself runs after a Yes.
    QVector<TSinryoRow> RowClipboard;
    // Copy and cut of the selected rows: done without a selection, refused
    // when it starts or ends inside a set. A No ends the row selection.
    StepResult AskCopyRows();
    bool CopyRows();
    StepResult AskCutRows();
    bool CutRows();
    // Paste at the current row. After a Yes the rows are pasted and written;
    // the result is the next question, whose Yes empties RowClipboard.
    StepResult AskPasteRows();
    StepResult PasteRows();
    // The change dialog's result for the selected rows: -1 nothing, -2 the
    // prices in column 8 were changed, else a new receipt code.
    // False when nothing changed, or when the prices written would bring
    // points the receipt cannot hold (the refusal is shown and the rows of
    // BeginChange come back).
    bool ApplyChangeResult(int result);
    // Before the change dialog runs: keeps the rows as they are.
    void BeginChange();

    // The whole day: a beep when no row holds an item, else the question.
    StepResult AskDeleteDay();
    // False when there is nothing to delete, or the host failed and rolled
    // back: the page stays as it is.
    bool DeleteDay();

    // The treatment days the rows count (rows outside sets).
    int CountTreatmentDays() const;
    int TreatmentDaysOfRow(int row) const;

    // "###0.00" of a fixed-point value x 10000; empty for 0.
    static QString FormatQuantity(qint64 value4);

private:
    // The step of a copy or cut: refused inside a set, else the question.
    StepResult AskSelectedRows(const QString &refusal, const QString &question);
    // A selection may not start or end inside a set examination.
    bool SelectionSplitsSet() const;
    bool DayHasItems() const;

    bool SavePage();
    // The page recalculated with the rows as they are now: every value
    // fits the receipt, and so does the month with the page's new points
    // in place of pageBefore. Else the refusal is shown.
    bool PageFitsReceipt(int pageBefore);
    // Writes one edited row; the whole page while the stored line numbers
    // may still differ from the grid rows (first write after a load).
    void SaveEditedRow(int row);
    void MoveTreatmentDays(int delta);
    bool PutSetKensa(const TPickerRow &choice);
    bool PutYakusoku(const TPickerRow &choice);
    bool PutTandoku(const TPickerRow &choice);
    // The row after r for the next line of a set or preset: added past the
    // end, inserted when it holds an item.
    int NextFreeRow(int r);
    double PresetQuantity(const QString &id);
    void TouchLastUse(const QString &table, const QString &column, const QString &id);

    TSinryoGridHost &m_host;
    QSqlDatabase m_yakuzai;
    bool m_linesInStep = false;
    TLoadedPage m_stepPage; // the page m_linesInStep speaks of
    QVector<TSinryoRow> m_rowsBeforeChange;
    int m_pageBeforeChange = 0;
};
