/*
 * Builds and runs the preset-prescription editor: a code, a name and a grid of item lines held in
 * m_rows, which m_editor loads and saves. The grid is edited through two floating line edits,
 * MemoCode and MemoSuryo, laid over the clicked code or quantity cell. eventFilter handles their
 * Enter, arrow and Space keys to commit a value, move to another cell or open the item picker.
 * After each change to m_rows, refreshGrid refills the grid from it, so the grid always shows
 * m_rows. Changing the current cell or scrolling hides the floating editors.
 */
#include "masters/ui/FormMasterYakusoku.h"

#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/ui/AskStep.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/GridHelpers.h"
#include "masters/ui/FormMasterYakusokuSet.h"
#include "masters/ui/MasterEditorParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column widths for row number, item code, name, quantity and unit; OpenCell edits only columns 1
// and 3.
const int Widths[5] = {32, 61, 284, 46, 46};

// Makes a hidden, frameless cell editor inside the grid's viewport, so its geometry uses the same
// coordinates as visualRect; digits caps the length and extra adds allowed characters.
QLineEdit *cellEditor(QWidget *parent, int digits, const QString &extra, Qt::Alignment align)
{
    auto *memo = new QLineEdit(parent);
    memo->setFrame(false);
    memo->setAlignment(align | Qt::AlignVCenter);
    memo->setStyleSheet(QStringLiteral("background: #FCF4B6"));
    InstallDigitsValidator(memo, digits, extra);
    memo->hide();
    return memo;
}
} // namespace

TfrmMasterYakusoku::TfrmMasterYakusoku(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("約束処方登録"));
    setObjectName(QStringLiteral("frmMasterYakusoku"));

    const TEditorTop top = MakeEditorTop(this, QStringLiteral("約束処方"), 0x00FF80FF, 9);
    lblMode = top.mode;
    edtCode = top.code;
    edtName = new QLineEdit(this);
    edtName->setMaxLength(40);
    lblEntryDate = new QLabel(this);
    lblUseDate = new QLabel(this);
    auto *fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("コード"), this));
    fields->addLayout(top.codeLine, 1);
    auto *names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("約束処方名"), this));
    names->addWidget(edtName, 1);
    names->addWidget(new QLabel(QStringLiteral("登録日"), this));
    names->addWidget(lblEntryDate);
    names->addWidget(new QLabel(QStringLiteral("最終利用日"), this));
    names->addWidget(lblUseDate);

    GridList = new QTableWidget(this);
    // Row numbers to 999, codes of nine digits (the code editor's), names
    // of 34 half-width characters, quantities "###0.00" to 9999.99, units
    // of four characters.
    SetupPresetGrid(GridList, Widths,
                    {QStringLiteral("999"), GridSampleDigits(9), QString(34, QChar(0xFF71)), QStringLiteral("9999.99"),
                     QStringLiteral("カプセル")},
                    QSize(500, 300));
    GridList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Item codes take nine digits; quantities take seven, with '.' also allowed.
    MemoCode = cellEditor(GridList->viewport(), 9, QString(), Qt::AlignLeft);
    MemoSuryo = cellEditor(GridList->viewport(), 7, QStringLiteral("."), Qt::AlignRight);
    // The filter handles Enter, Space, arrows and double-click in the cell editors, and Enter in
    // the two header fields.
    for (QLineEdit *memo : {MemoCode, MemoSuryo, edtCode, edtName})
        memo->installEventFilter(this);

    btnInsert = new QPushButton(QStringLiteral("行挿入"), this);
    btnDel = new QPushButton(QStringLiteral("行削除"), this);
    btnEntry = new QPushButton(QStringLiteral("登録"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnAddNew = new QPushButton(QStringLiteral("新規追加"), this);
    btnAddNew->hide();
    for (QPushButton *b : {btnInsert, btnDel, btnEntry, btnClose, btnAddNew})
        b->setAutoDefault(false);
    auto *note = new QLabel(QStringLiteral("薬剤コードでスペースキー：薬剤一覧の表示"), this);
    note->setStyleSheet(QStringLiteral("color: blue"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(btnInsert);
    buttons->addWidget(btnDel);
    buttons->addWidget(btnEntry);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top.header);
    layout->addLayout(fields);
    layout->addLayout(names);
    layout->addWidget(GridList, 1);
    layout->addLayout(buttons);

    connect(GridList, &QTableWidget::cellClicked, this, &TfrmMasterYakusoku::OpenCell);
    // The floating editors sit at fixed coordinates, so moving to another cell or scrolling hides
    // them instead of leaving them over the wrong cell.
    connect(GridList, &QTableWidget::currentCellChanged, this, [this] { hideMemos(); });
    connect(GridList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hideMemos(); });
    connect(btnInsert, &QPushButton::clicked, this, &TfrmMasterYakusoku::btnInsertClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmMasterYakusoku::btnDelClick);
    connect(btnEntry, &QPushButton::clicked, this, &TfrmMasterYakusoku::btnEntryClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnAddNew, &QPushButton::clicked, this, [this] {
        PrepareNew();
        edtCode->setFocus();
    });
}

void TfrmMasterYakusoku::ShowNew()
{
    PrepareNew();
    exec();
}

void TfrmMasterYakusoku::ShowEdit(qint64 id)
{
    if (!PrepareEdit(id)) {
        Messages::error(QStringLiteral("修正登録画面を開くことができませんでした。"), QStringLiteral("修正登録エラー"));
        return;
    }
    exec();
}

void TfrmMasterYakusoku::PrepareNew()
{
    m_editor.StartNew(TDM1::DBYakuzai());
    btnAddNew->setEnabled(false);
    showEditor(m_editor);
}

bool TfrmMasterYakusoku::PrepareEdit(qint64 id)
{
    if (!m_editor.StartEdit(TDM1::DBYakuzai(), id))
        return false;
    showEditor(m_editor);
    return true;
}

void TfrmMasterYakusoku::showEditor(const TPresetEditor &editor)
{
    ShowModeLabel(lblMode, editor.IsEdit());
    edtCode->setText(editor.Code());
    edtName->setText(editor.Name());
    lblEntryDate->setText(editor.EntryDate());
    lblUseDate->setText(editor.UseDate());
    // Edits change m_rows, and only btnEntryClick passes it to Save.
    m_rows = editor.Lines();
    hideMemos();
    refreshGrid();
}

void TfrmMasterYakusoku::refreshGrid()
{
    // Signals are blocked while the grid is refilled, so currentCellChanged does not hide an open
    // editor. The previous row is restored if it still exists, and a column below 1 (the row
    // number, or none) becomes 1.
    const int current = GridList->currentRow();
    const bool blocked = GridList->blockSignals(true);
    FillPresetGrid(GridList, m_rows);
    if (current >= 0 && current < m_rows.size())
        GridList->setCurrentCell(current, qMax(1, GridList->currentColumn()));
    GridList->blockSignals(blocked);
}

void TfrmMasterYakusoku::hideMemos()
{
    MemoCode->hide();
    MemoSuryo->hide();
}

void TfrmMasterYakusoku::OpenCell(int row, int column)
{
    hideMemos();
    // Only the code (1) and quantity (3) cells of existing lines open an editor; any other click
    // just closes an open one.
    if (row < 0 || row >= m_rows.size() || (column != 1 && column != 3))
        return;
    // Moving the current cell with signals blocked keeps the currentCellChanged handler out of
    // this step.
    const bool blocked = GridList->blockSignals(true);
    GridList->setCurrentCell(row, column);
    GridList->blockSignals(blocked);
    QLineEdit *memo = column == 1 ? MemoCode : MemoSuryo;
    const QRect cell = GridList->visualRect(GridList->model()->index(row, column));
    // The editor covers the cell, inset by one pixel at the sides and two at the top and bottom.
    memo->setGeometry(cell.adjusted(1, 2, -1, -2));
    memo->setText(column == 1 ? m_rows.at(row).Code : m_rows.at(row).Suryo);
    memo->show();
    memo->setFocus();
    memo->selectAll();
}

bool TfrmMasterYakusoku::EnterCode()
{
    // Fails and leaves the editor open when the text is empty or not a number, no row is current,
    // or no item has that code; e.g. "12a" fails to parse, while " 123 " is read as 123.
    const int row = GridList->currentRow();
    bool ok = false;
    const qint64 id = MemoCode->text().trimmed().toLongLong(&ok);
    if (!ok || row < 0)
        return false;
    const std::optional<TPresetLine> item = TPresetEditor::ItemLine(TDM1::DBYakuzai(), id);
    if (!item)
        return false;
    // On success, the looked-up line replaces the row, and editing moves to the same row's
    // quantity.
    TPresetEditor::SetLine(m_rows, row, *item);
    refreshGrid();
    OpenCell(row, 3);
    return true;
}

void TfrmMasterYakusoku::EnterSuryo()
{
    const int row = GridList->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    TPresetLine &line = m_rows[row];
    // A row without an item keeps no quantity.
    if (line.Code.isEmpty()) {
        line.Suryo.clear();
    } else {
        // An empty quantity is 0; a text that is no number is refused.
        const QString typed = MemoSuryo->text().trimmed();
        bool ok = true;
        // E.g. an empty text gives 0, "2.5" gives 2.5, and "abc" is refused with a beep while the
        // editor stays open.
        const double v = typed.isEmpty() ? 0 : typed.toDouble(&ok);
        if (!ok) {
            QApplication::beep();
            MemoSuryo->selectAll();
            return;
        }
        line.Suryo = PresetSuryoText(v);
    }
    refreshGrid();
    // Then opens the next row's code cell, or stays on this row when it is the last.
    OpenCell(row + 1 < m_rows.size() ? row + 1 : row, 1);
}

void TfrmMasterYakusoku::ShowPicker()
{
    QList<TPresetLine> picks;
    // When PickLines is set, it replaces the picker dialog; otherwise the selection dialog runs
    // modally, and only an accepted dialog yields lines.
    if (PickLines) {
        picks = PickLines(this);
    } else {
        TfrmMasterYakusokuSet picker(this);
        picker.Prepare();
        if (picker.exec() == QDialog::Accepted)
            picks = picker.SelectedLines();
    }
    if (!picks.isEmpty())
        PlacePicks(picks);
}

void TfrmMasterYakusoku::PlacePicks(const QList<TPresetLine> &picks)
{
    hideMemos();
    // Picks are placed from the current row, or from row 0 when none is current. The editor
    // returns the last row used, and the cursor lands on the row after it, clamped to the last
    // line; e.g. picks placed in rows 2 to 4 make row 5 current, if it exists.
    const int last = TPresetEditor::PlacePicks(m_rows, qMax(0, GridList->currentRow()), picks);
    refreshGrid();
    GridList->setCurrentCell(qMin(last + 1, int(m_rows.size()) - 1), 1);
}

void TfrmMasterYakusoku::btnInsertClick()
{
    const int row = GridList->currentRow();
    // A blank line is inserted above the current row, and only when that row holds an item.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).Code.trimmed().isEmpty())
        return;
    hideMemos();
    m_rows.insert(row, TPresetLine{});
    refreshGrid();
}

void TfrmMasterYakusoku::btnDelClick()
{
    const int row = GridList->currentRow();
    // Only rows that hold an item can be deleted.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).Code.isEmpty())
        return;
    hideMemos();
    m_rows.removeAt(row);
    refreshGrid();
    GridList->setFocus();
}

void TfrmMasterYakusoku::btnEntryClick()
{
    // The dialog takes no input while the save runs.
    setEnabled(false);
    qint64 saved = 0;
    const StepResult step = m_editor.Save(TDM1::DBYakuzai(), edtCode->text(), edtName->text(), m_rows, &saved);
    setEnabled(true);
    if (step.kind == StepResult::Kind::Refused) {
        if (step.text.startsWith(PresetSaveFailedText()))
            Messages::error(step.text, QStringLiteral("確認"));
        else
            AskStep(step);
        return;
    }
    // Shows the code the preset was saved under.
    edtCode->setText(QString::number(saved));
    Messages::info(edtCode->text() + QStringLiteral(" | ") + edtName->text() + QStringLiteral(" を登録しました。"));
    if (OnSaved)
        OnSaved(saved);
    if (m_editor.IsEdit())
        close();
    else
        btnAddNew->click();
}

bool TfrmMasterYakusoku::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicking the code editor opens the picker, as Space does.
    if (event->type() == QEvent::MouseButtonDblClick && watched == MemoCode) {
        ShowPicker();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == MemoCode || watched == MemoSuryo) {
        const int row = GridList->currentRow();
        // The column of the open editor, kept for moves within the same column.
        const int column = watched == MemoCode ? 1 : 3;
        if (enter) {
            if (watched == MemoCode)
                EnterCode();
            else
                EnterSuryo();
            // Enter is always consumed, even when the entry is refused and the editor stays open.
            return true;
        }
        // Space opens the picker instead of being typed into the code.
        if (key == Qt::Key_Space && watched == MemoCode) {
            ShowPicker();
            return true;
        }
        // Up and Down move the editor within the same column, stopping at the first and last
        // lines.
        if (key == Qt::Key_Up && row > 0) {
            OpenCell(row - 1, column);
            return true;
        }
        if (key == Qt::Key_Down && row + 1 < m_rows.size()) {
            OpenCell(row + 1, column);
            return true;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            // Left and Right make the neighbouring column current and give focus to the grid, and
            // that cell change hides the editor; e.g. from the code column (1), Left goes to 0 and
            // Right to 2, clamped to the grid's columns.
            const int next = qBound(0, column + (key == Qt::Key_Left ? -1 : 1), GridList->columnCount() - 1);
            GridList->setCurrentCell(row, next);
            GridList->setFocus();
            return true;
        }
    } else if (enter && watched == edtCode) {
        edtName->setFocus();
        return true;
    } else if (enter && watched == edtName) {
        // Enter in the name opens the code cell of the topmost visible row. On an empty grid,
        // rowAt(0) is -1 and becomes 0, which OpenCell ignores when there are no lines.
        OpenCell(qMax(0, GridList->rowAt(0)), 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMasterYakusoku::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the close button, so it closes the dialog the same way a click does.
        btnClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
