#pragma once
#include "daily/KanjaSearch.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The patient search ("患者検索"): finds patients by the beginning of their
// reading and name and lets the user pick one.
//
// Callers use Execute(): it shows the dialog modally and returns the chosen
// patient number, or 0 when the user cancelled. The patient register and
// treatment entry open it with their F3 key.
class TfrmKanjaSearch : public QDialog {
    Q_OBJECT
public:
    // Modal result when a patient was chosen; any other result is a cancel.
    static constexpr int ResultChosen = 1;

    // Shows the search modally over parent; the chosen patient number, 0
    // when cancelled.
    static int Execute(QWidget *parent);

    explicit TfrmKanjaSearch(QWidget *parent = nullptr);

    // Number in the first column of the current row; 0 when there is none.
    int SelectedKanjaId() const;

    // Fills the list with every patient and sets the caption (runs when the
    // dialog is first shown).
    void FormShow();
    // Runs the search with the two typed prefixes.
    void btnExecClick();
    // Chooses the current row, when it holds a patient.
    void btnOKClick();
    void btnCancelClick();

    QLineEdit *EditFurigana = nullptr;
    QLineEdit *EditSimei = nullptr;
    QPushButton *btnExec = nullptr;
    QTableWidget *GridKanjaList = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void fillGrid(const QList<TKanjaSearch::Row> &rows);
    bool m_shown = false;
};
