/*
 * Lets the user change the item rows selected in the item grid, either by giving them another
 * receipt category or by typing new points for single rows. The constructor builds both tabs.
 * TSinryoChange copies the selected rows and supplies the category list. FormShow must run before
 * the modal loop, which Execute does. While the points tab is open, a line edit over the points
 * cell edits one copied row at a time. Every close goes through done, which asks for confirmation
 * once and, for points, writes the prices back into the caller's rows.
 */
#include "daily/ui/FormSinryoChange.h"

#include "core/ui/ButtonKeys.h"
#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/KeyFilters.h"
#include "core/Messages.h"
#include "daily/SinryoGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Colour of the current category row and of the points editor.
const QColor CurrentColour(252, 244, 182);

// Items are enabled and selectable but never editable, so points can only be typed through the
// overlaid editor.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Used for both grids: no in-cell editing, no row header, 20-pixel rows and the current row drawn
// in CurrentColour with black text.
void setupGrid(QTableWidget *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setWordWrap(false);
    QPalette p = grid->palette();
    p.setColor(QPalette::Highlight, CurrentColour);
    p.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(p);
}

} // namespace

TfrmSinryoChange::TfrmSinryoChange(QVector<TSinryoRow> &itemRows, int selectionStart,
                                   int selectionEnd, const QSqlDatabase &yakuzai, QWidget *owner)
    : QDialog(owner), m_itemRows(itemRows), m_yakuzai(yakuzai)
{
    // Enter takes the change, whichever button has the focus.
    KeepEnterKey(this);
    setObjectName(QStringLiteral("frmSinryoChange"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    resize(407, 390);

    PageControl1 = new QTabWidget(this);
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    PageControl1->addTab(page1, QStringLiteral(" 診療区分変更 "));
    PageControl1->addTab(page2, QStringLiteral(" 詳細変更 "));

    GridSinryo = new QTableWidget(0, 2, page1);
    GridSinryo->setObjectName(QStringLiteral("GridSinryo"));
    setupGrid(GridSinryo);
    GridSinryo->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridSinryo->setSelectionMode(QAbstractItemView::SingleSelection);
    GridSinryo->setHorizontalHeaderLabels({QStringLiteral("Ｐコード"), QStringLiteral("診 療 区 分")});
    // The designed widths, widened to codes of 4 digits and category names
    // of 16 full-width characters.
    SetGridColumns(GridSinryo, {59, 153}, {GridSampleDigits(4), GridSampleWide(16)});
    // The grid keeps at least its designed 241 pixels and grows when the widened columns add up to
    // more.
    GridSinryo->setFixedWidth(std::max(241, GridColumnsWidth(GridSinryo)));
    auto *l1 = new QHBoxLayout(page1);
    l1->addWidget(GridSinryo);
    l1->addStretch();

    GridMeisai = new QTableWidget(0, 12, page2);
    GridMeisai->setObjectName(QStringLiteral("GridMeisai"));
    setupGrid(GridMeisai);
    GridMeisai->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *l2 = new QVBoxLayout(page2);
    l2->addWidget(GridMeisai);

    MemoTensu = new QLineEdit(GridMeisai->viewport());
    MemoTensu->setObjectName(QStringLiteral("MemoTensu"));
    MemoTensu->setFrame(false);
    MemoTensu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MemoTensu->setMaxLength(5);
    QPalette mp = MemoTensu->palette();
    mp.setColor(QPalette::Base, CurrentColour);
    MemoTensu->setPalette(mp);
    InstallNumKeyFilter(MemoTensu);
    MemoTensu->installEventFilter(this); // after the key filter: sees Enter and arrows first
    MemoTensu->hide();

    btnOK = new QPushButton(QStringLiteral("決　定"), this);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    for (QPushButton *b : {btnOK, btnCancel}) {
        // Neither button becomes the default or takes focus by Tab, so Enter and Esc reach
        // keyPressEvent and the points editor keeps the focus.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::ClickFocus);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(new QLabel(QStringLiteral("(ENTER)"), this));
    buttons->addWidget(btnCancel);
    buttons->addWidget(new QLabel(QStringLiteral("(ESC)"), this));
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSinryoChange::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSinryoChange::btnCancelClick);
    // Double-clicking a category works like the OK button.
    connect(GridSinryo, &QTableWidget::cellDoubleClicked, this, [this] { btnOKClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmSinryoChange::PageControl1Change);
    connect(GridMeisai, &QTableWidget::cellClicked, this, [this] { GridMeisaiClick(); });
    // Any move of the current detail cell commits the open points editor and hides it first.
    connect(GridMeisai, &QTableWidget::currentCellChanged, this, [this] { HideEditors(); });

    // The rows must be copied before FormCreate, because LoadRows fills the detail grid from
    // Change.Rows.
    Change.LoadRows(m_itemRows, selectionStart, selectionEnd);
    FormCreate();
}

void TfrmSinryoChange::FormCreate()
{
    setWindowTitle(QStringLiteral("診療区分変更"));
    LoadCategories();
    LoadRows();
}

void TfrmSinryoChange::LoadCategories()
{
    m_categories = TSinryoChange::LoadCategories(m_yakuzai);
    GridSinryo->setRowCount(m_categories.size());
    for (int i = 0; i < m_categories.size(); ++i) {
        GridSinryo->setItem(i, 0, cell(m_categories[i].Code, Qt::AlignCenter));
        GridSinryo->setItem(i, 1, cell(m_categories[i].Name));
    }
}

void TfrmSinryoChange::LoadRows()
{
    QStringList headers(12);
    headers[0] = QStringLiteral("No.");
    headers[1] = QStringLiteral("区分");
    headers[2] = QStringLiteral("診　療　行　為　名");
    headers[10] = QStringLiteral("点数");
    GridMeisai->setHorizontalHeaderLabels(headers);
    // The item grid's columns No., 区分, name and points, at their designed
    // widths widened to the item grid's longest values.
    QList<int> widths(12, 0);
    widths[0] = 32;
    widths[1] = 56;
    widths[2] = 218;
    widths[10] = 52;
    QStringList samples;
    for (int c = 0; c < 12; ++c)
        samples << SinryoColumnSample(c);
    SetGridColumns(GridMeisai, widths, samples);
    GridMeisai->setRowCount(Change.Rows.size());
    for (int r = 0; r < Change.Rows.size(); ++r)
        ShowRow(r);
}

void TfrmSinryoChange::ShowRow(int r)
{
    const TSinryoRow &row = Change.Rows[r];
    // The number counts rows inside the dialog from 1, not rows of the item grid.
    GridMeisai->setItem(r, 0, cell(QString::number(r + 1), Qt::AlignCenter));
    for (int c = ColKubun; c <= ColSetKensa; ++c)
        GridMeisai->setItem(r, c, cell(row[c], c == ColTensu ? Qt::AlignRight | Qt::AlignVCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter));
}

int TfrmSinryoChange::ExecuteFor(TSinryoGrid &grid, int code, QWidget *owner)
{
    // The dialog works on the grid's own row vector by reference, so a confirmed points change
    // lands directly in grid.Page.Rows.
    TfrmSinryoChange dlg(grid.Page.Rows, grid.SelectionStart, grid.SelectionEnd, TDM1::DBYakuzai(), owner);
    return dlg.Execute(code);
}

int TfrmSinryoChange::Execute(int code)
{
    // The code is only used to choose the starting category row; FormShow then resets the result.
    ChangeResult = code;
    FormShow();
    exec();
    return ChangeResult;
}

void TfrmSinryoChange::FormShow()
{
    // If the code has no category row, the first category is made current; an empty list leaves no
    // row selected.
    const int row = TSinryoChange::CategoryRowOf(m_categories, ChangeResult);
    if (row >= 0)
        GridSinryo->setCurrentCell(row, 0);
    else if (GridSinryo->rowCount() > 0)
        GridSinryo->setCurrentCell(0, 0);
    PageControl1->setCurrentIndex(0);
    // Reset so that Cancel, Esc or the close button all end with NoChange; only btnOKClick sets a
    // result.
    ChangeResult = TSinryoChange::NoChange;
}

void TfrmSinryoChange::btnOKClick()
{
    // Commits any points still being typed before the result is chosen.
    HideEditors();
    if (PageControl1->currentIndex() == 0) {
        const int row = GridSinryo->currentRow();
        // The result comes from the code text in column 0 of the current category row.
        ChangeResult = row >= 0 ? TSinryoChange::ResultOfCategory(GridSinryo->item(row, 0)->text())
                                : TSinryoChange::NoChange;
    } else {
        // The points tab always reports PointsChanged, even when nothing was edited; ConfirmResult
        // then asks.
        ChangeResult = TSinryoChange::PointsChanged;
    }
    accept();
}

void TfrmSinryoChange::btnCancelClick()
{
    HideEditors();
    reject();
}

void TfrmSinryoChange::done(int result)
{
    // The guard makes sure the editor is committed and the question asked only on the first close,
    // even if done is reached again.
    if (!m_closing) {
        m_closing = true;
        HideEditors();
        ConfirmResult();
    }
    QDialog::done(result);
}

int TfrmSinryoChange::ConfirmResult()
{
    // Cancel and every close without OK skip the question.
    if (ChangeResult == TSinryoChange::NoChange)
        return ChangeResult;
    // The tab shown at close decides which question is asked. A "no" to the points question skips
    // writing the prices but still returns PointsChanged.
    if (PageControl1->currentIndex() == 1) {
        if (Messages::question(QStringLiteral("点数の変更を登録します。よろしいですか？")))
            Change.WritePrices(m_itemRows);
        ChangeResult = TSinryoChange::PointsChanged;
    } else {
        const int row = GridSinryo->currentRow();
        const QString name = row >= 0 ? GridSinryo->item(row, 1)->text() : QString();
        // Declining the category question turns the result into NoChange, although the dialog
        // still closes as accepted.
        if (!Messages::question(QStringLiteral("選択行を【") + name
                                + QStringLiteral("】で再登録します。よろしいですか？")))
            ChangeResult = TSinryoChange::NoChange;
    }
    return ChangeResult;
}

void TfrmSinryoChange::PageControl1Change(int page)
{
    HideEditors();
    // Only switching to the points tab with at least one row opens the editor, on the first row's
    // points.
    if (page != 1 || GridMeisai->rowCount() == 0)
        return;
    GridMeisai->setCurrentCell(0, ColTensu);
    GridMeisaiClick();
}

void TfrmSinryoChange::GridMeisaiClick()
{
    // The column is recorded on every click. The editor opens only when the click lands on the
    // points column.
    LastClickedColumn = GridMeisai->currentColumn();
    if (LastClickedColumn == ColTensu)
        OpenEditor(GridMeisai->currentRow());
}

void TfrmSinryoChange::OpenEditor(int row)
{
    if (row < 0 || row >= GridMeisai->rowCount())
        return;
    const QRect rect = GridMeisai->visualRect(GridMeisai->model()->index(row, ColTensu));
    // Inset by one pixel so the cell's grid lines stay visible around the editor.
    MemoTensu->setGeometry(rect.adjusted(1, 1, -1, -1));
    MemoTensu->setText(Change.Rows[row][ColTensu]);
    // The editor opens on the row's current points with its text selected, so typing replaces the
    // value.
    MemoTensu->setModified(false);
    m_editorRow = row;
    MemoTensu->show();
    MemoTensu->raise();
    MemoTensu->setFocus();
    MemoTensu->selectAll();
}

void TfrmSinryoChange::HideEditors()
{
    MemoTensuExit();
    MemoTensu->hide();
}

void TfrmSinryoChange::MemoTensuExit()
{
    const int r = m_editorRow;
    // Cleared before the row is applied, so a second call from the focus-out filter or from
    // HideEditors does nothing.
    m_editorRow = -1;
    if (r < 0 || r >= Change.Rows.size())
        return;
    const auto edit = TSinryoChange::ApplyTypedPoints(Change.Rows[r], MemoTensu->text());
    // When ApplyTypedPoints reports Cleared, the editor text is emptied to match the row. Any
    // change other than None redraws the row from the copied data.
    if (edit == TSinryoChange::PointsEdit::Cleared)
        MemoTensu->clear();
    if (edit != TSinryoChange::PointsEdit::None)
        ShowRow(r);
}

void TfrmSinryoChange::MoveEditorTo(int row)
{
    HideEditors();
    GridMeisai->setCurrentCell(row, ColTensu);
    GridMeisaiClick();
}

bool TfrmSinryoChange::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemoTensu && event->type() == QEvent::KeyPress) {
        const int rows = GridMeisai->rowCount();
        const int row = m_editorRow;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves down and wraps around; for example, with 3 rows, Enter on row 2 opens
            // row 0.
            MoveEditorTo(row + 1 < rows ? row + 1 : 0);
            return true;
        case Qt::Key_Up:
            // At the first or last row, Up and Down are still consumed, so the editor stays where
            // it is.
            if (row - 1 >= 0)
                MoveEditorTo(row - 1);
            return true;
        case Qt::Key_Down:
            if (row + 1 < rows)
                MoveEditorTo(row + 1);
            return true;
        case Qt::Key_Left:
            // Left leaves the points column for the name column and hands the focus back to the
            // grid.
            HideEditors();
            GridMeisai->setCurrentCell(row, ColName);
            LastClickedColumn = ColName;
            GridMeisai->setFocus();
            return true;
        default:
            break;
        }
    } else if (watched == MemoTensu && event->type() == QEvent::FocusOut) {
        // Losing focus commits the typed points but leaves the editor shown on its cell.
        MemoTensuExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSinryoChange::keyPressEvent(QKeyEvent *event)
{
    // Enter outside the points editor confirms, and Esc cancels through btnCancelClick, so an open
    // editor is always committed or hidden first.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOKClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
