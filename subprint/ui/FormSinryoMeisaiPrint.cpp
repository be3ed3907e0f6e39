/*
 * Builds the print program's receipt run window: a month combo, a receipt type or group choice,
 * and a grid of the month's patients with their public-expense numbers. Only the recipient column
 * is editable; TRecipientDelegate limits it to digits and lets the window end an open edit. A
 * finished edit reaches cellChanged, which stores the number through SaveKouhiNumber. m_loading
 * keeps changes made by the code itself from being saved, and m_moving stops the cursor redirect
 * from calling itself again. An open edit is committed before every reload, print and close, and
 * the global pointer lets the menu raise the one open window instead of opening another.
 */
#include "subprint/ui/FormSinryoMeisaiPrint.h"

#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/ui/Common.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/ListReport.h"
#include "core/ui/PrintSelGroups.h"
#include "prints/ui/MonthCombo.h"
#include "prints/ui/ReceiptSelRows.h"
#include "core/ui/GridHelpers.h"
#include "subprint/SubCodeTables.h"
#include "subprint/SubReceipt.h"
#include "subprint/ui/RepSinryoNyuinGai.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Sub {

// Set by the constructor and cleared by the destructor only while it still points to that window,
// so Execute can raise the open window.
TfrmSinryoMeisaiPrint *frmSinryoMeisaiPrint = nullptr;

// The editor of the recipient column: digits only, at most seven, and
// the window can end an open edit with what was typed.
class TRecipientDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Remembers the editor it makes so the window can read it or commit it later. The validator is
    // added only when the default editor is a QLineEdit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
        if (edit)
            InstallDigitsValidator(edit, RecipientDigits);
        m_editor = edit;
        return edit;
    }

    // Forgets the remembered editor only if it is the one being destroyed.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    QLineEdit *openEditor() const { return qobject_cast<QLineEdit *>(m_editor.data()); }

    // commitData writes the typed text into the cell, which fires cellChanged and so the save;
    // closeEditor with NoHint then closes the editor without moving to another cell.
    void commitOpen()
    {
        if (QWidget *editor = m_editor.data()) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    // QPointer turns null by itself if the editor is deleted elsewhere. It is mutable because the
    // const overrides set it.
    mutable QPointer<QWidget> m_editor;
};

namespace {
const QColor kPublicColumns(0xF2, 0xF2, 0xF2);  // 15921906
// Qt::UserRole holds the text the cell shows, trimmed; StoredRole holds the raw value as read,
// which SaveRecipientNumber compares against.
constexpr int StoredRole = Qt::UserRole + 1;     // the number's cell: 生保受給者番号 as read
}

TfrmSinryoMeisaiPrint::TfrmSinryoMeisaiPrint(QWidget *parent) : QWidget(parent)
{
    frmSinryoMeisaiPrint = this;
    // The window deletes itself on close, and the destructor then clears the global pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("診療報酬印刷"));
    auto *layout = new QVBoxLayout(this);

    AddReceiptChoiceRow(this, layout, cmbYYMM, cmbReceptType, btnSyaho, btnKokuho);

    // Starts with one row; LoadPatients sets the real row count.
    GridList = new QTableWidget(1, ColumnCount, this);
    GridList->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("患者ID"), QStringLiteral("氏名"),
                                         QStringLiteral("性別"), QStringLiteral("保険者番号"),
                                         QStringLiteral("記号・番号"), QStringLiteral("発行済"), QStringLiteral("修正"),
                                         QStringLiteral("公費"), QStringLiteral("負担者番号"),
                                         QStringLiteral("受給者番号")});
    // The patient ID column is hidden, but SaveKouhiNumber reads the ID from it.
    GridList->setColumnHidden(ColKanjaID, true);
    GridList->verticalHeader()->hide();
    GridList->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the editor as soon as the cursor reaches the recipient cell, so typing
    // starts at once.
    GridList->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                              | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    m_delegate = new TRecipientDelegate(GridList);
    GridList->setItemDelegateForColumn(ColJukyu, m_delegate);
    FitReceiptSelColumns(GridList);
    // 公費 two digits, the payer number eight, the recipient number seven.
    const std::pair<int, QString> publicSamples[] = {
        {ColKouhi, GridSampleDigits(2)}, {ColFutan, GridSampleDigits(8)}, {ColJukyu, GridSampleDigits(7)}};
    // Each public column's width is cleared before fitting, so it ends at the width FitGridColumn
    // gives its sample rather than the width set just above.
    for (const auto &[c, sample] : publicSamples) {
        GridList->setColumnWidth(c, 0);
        FitGridColumn(GridList, c, sample);
    }
    KeepGridColumnsInView(GridList);
    layout->addWidget(GridList, 1);

    AddReceiptModeRows(this, layout, lblCount, RadioButtonNew, RadioButtonAll, RadioButtonSyobyo, chkTeikei);
    // The issue modes and the paper have no effect in this program.
    RadioButtonNew->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{RadioButtonNew, RadioButtonAll, RadioButtonSyobyo, chkTeikei})
        w->setEnabled(false);

    AddPrintCloseButtons(this, layout, &btnPrint, &btnClose);

    // Months as the menu's date shows them: 平成20年 4月.
    const QString error = FillMonthCombo(cmbYYMM, SubMonthText);
    // The type combo is set first because LoadPatients reads its data while the group is 0.
    cmbReceptType->setCurrentIndex(0);
    if (!error.isEmpty())
        Messages::error(error);
    // Loading comes last, once both combos hold values.
    LoadPatients();

    // activated fires only on a user choice, so the code's own changes to the combos do not reload
    // the grid.
    connect(cmbYYMM, &QComboBox::activated, this, [this] { LoadPatients(); });
    connect(cmbReceptType, &QComboBox::activated, this, [this] {
        // Choosing a type drops any group choice before the reload.
        SetGroup(0);
        LoadPatients();
    });
    connect(btnSyaho, &QPushButton::clicked, this, [this] {
        SetGroup(1);
        LoadPatients();
    });
    connect(btnKokuho, &QPushButton::clicked, this, [this] {
        SetGroup(2);
        LoadPatients();
    });
    // Only the recipient column takes the cursor; a click elsewhere leaves
    // it in that column of the row that was current.
    connect(GridList, &QTableWidget::currentCellChanged, this, [this](int row, int column, int prevRow, int) {
        // setCurrentCell below fires this signal again; m_moving ends that second call. Example:
        // with row 2 current, a click on row 5's name moves the cursor to row 2's recipient cell.
        if (m_moving || m_loading || column == ColJukyu || row < 0)
            return;
        m_moving = true;
        // With no previous row (prevRow -1), the cursor goes to the clicked row's recipient cell.
        GridList->setCurrentCell(prevRow >= 0 ? prevRow : row, ColJukyu);
        m_moving = false;
    });
    connect(GridList, &QTableWidget::cellChanged, this, &TfrmSinryoMeisaiPrint::cellChanged);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmSinryoMeisaiPrint::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

// Deletes the reports it directly owns, then clears the global pointer if it still names this
// window.
TfrmSinryoMeisaiPrint::~TfrmSinryoMeisaiPrint()
{
    const QList<TrptSinryoNyuinGai *> reports = findChildren<TrptSinryoNyuinGai *>(Qt::FindDirectChildrenOnly);
    for (TrptSinryoNyuinGai *rep : reports)
        delete rep;
    if (frmSinryoMeisaiPrint == this)
        frmSinryoMeisaiPrint = nullptr;
}

void TfrmSinryoMeisaiPrint::Execute(QWidget *)
{
    if (!RaiseIfOpen(frmSinryoMeisaiPrint))
        OpenChildWindow(new TfrmSinryoMeisaiPrint);
}

// Groups 1 and 2 light their button yellow and clear the type combo, so that no type appears
// chosen. Group 0 clears both buttons and puts the type back on its first entry if none is shown.
void TfrmSinryoMeisaiPrint::SetGroup(int group)
{
    m_group = group;
    btnSyaho->setStyleSheet(group == 1 ? QStringLiteral("background-color: yellow") : QString());
    btnKokuho->setStyleSheet(group == 2 ? QStringLiteral("background-color: yellow") : QString());
    if (group != 0)
        cmbReceptType->setCurrentIndex(-1);
    else if (cmbReceptType->currentIndex() < 0)
        cmbReceptType->setCurrentIndex(0);
}

QLineEdit *TfrmSinryoMeisaiPrint::RecipientEditor() const
{
    return m_delegate->openEditor();
}

void TfrmSinryoMeisaiPrint::CommitEdit()
{
    m_delegate->commitOpen();
}

// Does nothing while no month is chosen.
void TfrmSinryoMeisaiPrint::LoadPatients()
{
    if (cmbYYMM->currentIndex() < 0)
        return;
    // Runs before m_loading is set, so a number still being typed is saved for the rows now shown;
    // after the flag, cellChanged would skip it.
    CommitEdit();
    m_loading = true;
    GridList->setRowCount(0);
    QList<TSubReceiptRow> rows;
    QString error;
    // -1 means no single type: the group picks the receipts instead.
    const int type = m_group == 0 ? cmbReceptType->currentData().toInt() : -1;
    // On failure the message is shown and the grid is filled from whatever rows came back.
    if (!LoadSubReceiptList(TDM1::DBIryo(), cmbYYMM->currentData().toInt(), type, m_group, &rows, &error))
        Messages::error(error);
    lblCount->setText(FullWidthNumber(int(rows.size())) + QStringLiteral(" 人"));
    // One empty row, not to be edited, when there is no patient.
    GridList->setRowCount(qMax(1, int(rows.size())));
    // Row 0 is filled with blank cells that cannot be selected or edited; when patients are found
    // their items replace these.
    for (int c = 0; c < ColumnCount; ++c) {
        auto *blank = new QTableWidgetItem;
        blank->setFlags(Qt::ItemIsEnabled);
        GridList->setItem(0, c, blank);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const TSubReceiptRow &r = rows.at(i);
        // The cell order follows the Column enum. Sex 1 shows 男, 2 shows 女, any other value shows
        // nothing.
        const QStringList cells = {QString::number(i + 1), QString::number(r.KanjaID), r.Simei,
                                   r.Sex == 1 ? QStringLiteral("男") : r.Sex == 2 ? QStringLiteral("女") : QString(),
                                   r.HokenNo, r.KigoBango, r.Issued ? QStringLiteral("1") : QString(),
                                   r.Corrected ? QStringLiteral("1") : QString(), r.KouhiLaw, r.Futan,
                                   r.Jukyu.trimmed()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setFlags(c == ColJukyu ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                         : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The issued and corrected columns show a checkbox instead of text; the "1" or empty
            // text is kept in Qt::UserRole.
            if (c == ColIssued || c == ColCorrected) {
                item->setText(QString());
                item->setCheckState(cells.at(c).isEmpty() ? Qt::Unchecked : Qt::Checked);
                item->setData(Qt::UserRole, cells.at(c));
            }
            // ColKouhi, ColFutan and ColJukyu come last in the enum, so this shades the three
            // public-expense columns.
            if (c >= ColKouhi)
                item->setBackground(kPublicColumns);
            // The recipient cell keeps both values so a refused save can put the cell back and a
            // later save can detect a change made elsewhere.
            if (c == ColJukyu) {
                item->setData(Qt::UserRole, cells.at(c));  // what the cell goes back to
                item->setData(StoredRole, r.StoredJukyu);  // what a save compares with
            }
            GridList->setItem(i, c, item);
        }
        GridList->item(i, ColSex)->setTextAlignment(Qt::AlignCenter);
        // Blue for 1, red for 2, black otherwise, matching the sex text.
        GridList->item(i, ColSex)->setForeground(r.Sex == 1 ? Qt::blue : r.Sex == 2 ? Qt::red : Qt::black);
    }
    m_loading = false;
}

// The blank row has no patient ID text, so it refuses any save.
bool TfrmSinryoMeisaiPrint::SaveKouhiNumber(int row, const QString &text)
{
    QTableWidgetItem *id = GridList->item(row, ColKanjaID);
    QTableWidgetItem *cell = GridList->item(row, ColJukyu);
    if (!id || !cell || id->text().isEmpty() || cmbYYMM->currentIndex() < 0)
        return false;
    const int month = cmbYYMM->currentData().toInt();
    const int patient = id->text().toInt();
    QString error;
    const TGetujiWriter::Outcome outcome =
        SaveRecipientNumber(TDM1::DBIryo(), month, patient, text, cell->data(StoredRole), &error);
    // Written and Unchanged both count as success; any other outcome returns false.
    const bool ok = outcome == TGetujiWriter::Outcome::Written || outcome == TGetujiWriter::Outcome::Unchanged;
    // The flag keeps setText below from firing another save through cellChanged.
    m_loading = true;
    if (ok) {
        cell->setData(Qt::UserRole, text.trimmed());
        cell->setData(StoredRole, text);
    } else if (outcome != TGetujiWriter::Outcome::Failed) {
        // Changed elsewhere: shown as stored now.
        QVariant stored;
        QString shown;
        if (ReadRecipientNumber(TDM1::DBIryo(), month, patient, &stored, &shown)) {
            cell->setData(Qt::UserRole, shown.trimmed());
            cell->setData(StoredRole, stored);
        }
    }
    // On success this shows the new trimmed text; otherwise it shows the value reread or the one
    // the cell held before.
    cell->setText(cell->data(Qt::UserRole).toString());
    m_loading = false;
    // Failed shows an error; the other refusals show a warning with the text the save returned.
    if (outcome == TGetujiWriter::Outcome::Failed)
        Messages::error(error);
    else if (!ok)
        Messages::warning(error);
    return ok;
}

void TfrmSinryoMeisaiPrint::cellChanged(int row, int column)
{
    // Ignores every column but the recipient number, and any change made while loading or
    // restoring.
    if (m_loading || column != ColJukyu)
        return;
    SaveKouhiNumber(row, GridList->item(row, column)->text());
}

void TfrmSinryoMeisaiPrint::btnPrintClick()
{
    // The open edit is stored first so the print reads the number just typed.
    CommitEdit();
    if (cmbYYMM->currentIndex() < 0) {
        Messages::error(QStringLiteral("処理年月は正しくありません。"));
        return;
    }
    // A print already running in the global report makes this click do nothing.
    if (rptSinryoNyuinGai && rptSinryoNyuinGai->IsPrinting())
        return;
    // -1 when a group is chosen, as in LoadPatients.
    const int type = m_group == 0 ? cmbReceptType->currentData().toInt() : -1;
    // The report is a child of this window, so the destructor deletes any still open.
    auto *rep = new TrptSinryoNyuinGai(this);
    rep->PreviewMonth(cmbYYMM->currentData().toInt(), type, m_group);
}

void TfrmSinryoMeisaiPrint::closeEvent(QCloseEvent *e)
{
    // Commits before the base close handling, which deletes the window through WA_DeleteOnClose.
    CommitEdit();
    QWidget::closeEvent(e);
}

} // namespace Sub
