/*
 * Builds the points-master window. A row of checkable tab buttons picks a kind, and each kind's
 * grid lives in a TfrmMasterList that is created on first use and stacked inside pnlList. Every
 * drug kind shares one list widget, while mkYakusoku and mkSetKensa each get their own. Search,
 * new, edit and delete all act on the list in front, which is found through the id of the checked
 * tab. Editors open as children that delete themselves on close, and their OnSaved callback
 * reloads the list with the saved id made current. Double-click or Enter in a grid is routed into
 * btnEdit's click, so it takes the same path as the button.
 */
#include "masters/ui/FormMaster.h"

#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/ui/AskStep.h"
#include "core/ui/Common.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/KeyFilters.h"
#include "masters/ui/FormMasterSetKensa.h"
#include "masters/ui/FormMasterToroku.h"
#include "masters/ui/FormMasterYakusoku.h"
#include "masters/ui/MasterUsageText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Sets the busy cursor for as long as the object lives, so the cursor is restored on every exit
// from the scope, early returns included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Placeholder text for EditSearch. eventFilter clears it on focus-in only while the field still
// reads exactly this, so a typed search survives refocusing.
const QString SearchPrompt = QStringLiteral("医事名称を入力");

} // namespace

// Builds the grid columns from TMasterList::Columns(kind). m_list is given the kind here but holds
// no rows until ShowList loads it.
TfrmMasterList::TfrmMasterList(int kind, QWidget *parent) : QWidget(parent), m_list(kind)
{
    const QList<TMasterColumn> columns = TMasterList::Columns(kind);
    GridList = new QTableWidget(0, int(columns.size()), this);
    GridList->setObjectName(QStringLiteral("GridList"));
    QStringList headers;
    for (int c = 0; c < columns.size(); ++c)
        headers << columns.at(c).Header;
    GridList->setHorizontalHeaderLabels(headers);
    GridList->verticalHeader()->hide();
    GridList->verticalHeader()->setDefaultSectionSize(20);
    GridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridList->setSelectionMode(QAbstractItemView::ContiguousSelection);
    GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridList->setWordWrap(false);
    // Drug kinds get a fixed-pitch font and a gray background, while other kinds keep the default
    // font on white.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (IsYakuzaiKind(kind))
        GridList->setFont(fixed);
    QPalette pal = GridList->palette();
    pal.setColor(QPalette::Base, IsYakuzaiKind(kind) ? QColor(0xEB, 0xEB, 0xEB) : QColor(Qt::white));
    GridList->setPalette(pal);
    // The designed widths, widened where this font needs more for a
    // column's longest value (a date cut to "2026/12…" misleads).
    int width = 0;
    // Each column starts at its designed width, and FitGridColumn may widen it when a sample value
    // is given. For non-drug kinds, the summed widths plus 30 pixels become the window's minimum
    // width.
    for (int c = 0; c < columns.size(); ++c) {
        GridList->setColumnWidth(c, columns.at(c).Width);
        if (!columns.at(c).Sample.isEmpty())
            FitGridColumn(GridList, c, columns.at(c).Sample);
        width += GridList->columnWidth(c);
    }
    if (IsYakuzaiKind(kind))
        KeepGridColumnsInView(GridList);
    else
        setMinimumWidth(width + 30);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GridList);
    // cellDoubleClicked's row and column are dropped because editRequested carries no arguments;
    // the receiver acts on the grid's current row instead.
    connect(GridList, &QTableWidget::cellDoubleClicked, this, &TfrmMasterList::editRequested);
    // Lets eventFilter see the grid's key presses so that Enter can request an edit.
    GridList->installEventFilter(this);
}

// Replaces m_list with a fresh list of kind loaded from DBYakuzai, refills every cell and then
// picks the current row. The grid is rebuilt even when the load fails, and the error is shown only
// after painting is turned back on.
void TfrmMasterList::ShowList(int kind, qint64 id)
{
    WaitCursor wait;
    m_list = TMasterList(kind);
    QString error;
    const bool ok = m_list.Load(TDM1::DBYakuzai(), &error);
    const QList<TMasterColumn> columns = TMasterList::Columns(kind);
    // Painting is held off while the cells are set, so the grid redraws once rather than once per
    // cell.
    GridList->setUpdatesEnabled(false);
    GridList->clearContents();
    GridList->setRowCount(m_list.RowCount());
    for (int r = 0; r < m_list.RowCount(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            SetGridCell(GridList, r, c, m_list.Cell(r, c));
            if (columns.at(c).Right)
                GridList->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    // An id of -1 skips the lookup. An id that FindId does not find (a negative row) also falls
    // back to row 0, as in a reload after the shown row was deleted.
    const int row = id == -1 ? -1 : m_list.FindId(id);
    // Column 1 is made current, the same column the search lands on.
    GridList->setCurrentCell(row >= 0 ? row : 0, 1);
    GridList->setUpdatesEnabled(true);
    if (!ok)
        Messages::error(error);
}

// ContiguousSelection leaves one block whose first range is read here. With no selection, both
// ends fall back to the current row, which is -1 when there is none.
int TfrmMasterList::SelectionTop() const
{
    const QList<QTableWidgetSelectionRange> ranges = GridList->selectedRanges();
    if (ranges.isEmpty())
        return GridList->currentRow();
    return ranges.first().topRow();
}

int TfrmMasterList::SelectionBottom() const
{
    const QList<QTableWidgetSelectionRange> ranges = GridList->selectedRanges();
    if (ranges.isEmpty())
        return GridList->currentRow();
    return ranges.first().bottomRow();
}

// Enter or Return on the grid emits editRequested and is consumed, so the grid's own handling of
// the key never runs.
bool TfrmMasterList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GridList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit editRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TfrmMaster::TfrmMaster(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("点数マスタ"));
    setObjectName(QStringLiteral("frmMaster"));
    resize(1000, 640);

    m_tabs = new QButtonGroup(this);
    // The exclusive group keeps exactly one tab down once any is checked, so checkedId gives the
    // current kind.
    m_tabs->setExclusive(true);
    auto *tabs = new QHBoxLayout;
    // Creates one checkable button per kind from mkNaifuku through mkSetKensa, using the kind as
    // its group id. This relies on the kinds being consecutive integers. A gap is inserted before
    // the mkYakusoku button.
    for (int kind = mkNaifuku; kind <= mkSetKensa; ++kind) {
        auto *b = new QPushButton(MasterKindName(kind), this);
        b->setCheckable(true);
        b->setAutoDefault(false);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, MasterKindColor(kind));
        b->setPalette(pal);
        m_tabs->addButton(b, kind);
        if (kind == mkYakusoku)
            tabs->addSpacing(16);
        tabs->addWidget(b);
        // The lambda captures kind by value, so each button reports its own kind to tabClick.
        connect(b, &QPushButton::clicked, this, [this, kind] { tabClick(kind); });
    }
    // Named pointers to the group's buttons, fetched through tabButton, which casts back from the
    // group's QAbstractButton.
    btnNaifuku = tabButton(mkNaifuku);
    btnTonpuku = tabButton(mkTonpuku);
    btnGaiyo = tabButton(mkGaiyo);
    btnIji = tabButton(mkIji);
    btnYakusoku = tabButton(mkYakusoku);
    btnSetKensa = tabButton(mkSetKensa);
    tabs->addStretch(1);

    EditSearch = new QLineEdit(SearchPrompt, this);
    EditSearch->setMaximumWidth(220);
    InstallHankakuKana(EditSearch);
    EditSearch->installEventFilter(this);
    btnSearch = new QPushButton(QStringLiteral("検索実行"), this);
    tabs->addWidget(EditSearch);
    tabs->addWidget(btnSearch);

    pnlList = new QWidget(this);
    m_stack = new QStackedLayout(pnlList);

    btnNew = new QPushButton(QStringLiteral("新規登録"), this);
    btnEdit = new QPushButton(QStringLiteral("修正登録"), this);
    btnDelete = new QPushButton(QStringLiteral("削　　除"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    auto *buttons = new QVBoxLayout;
    // No button is auto-default, so Enter inside the window never fires one of them.
    for (QPushButton *b : {btnSearch, btnNew, btnEdit, btnDelete, btnClose})
        b->setAutoDefault(false);
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto *body = new QHBoxLayout;
    body->addWidget(pnlList, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tabs);
    layout->addLayout(body, 1);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmMaster::btnSearchClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmMaster::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmMaster::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

QPushButton *TfrmMaster::tabButton(int kind) const
{
    return static_cast<QPushButton *>(m_tabs->button(kind));
}

void TfrmMaster::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show clicks btnNaifuku, which checks that tab and loads its list through tabClick.
    // m_shown keeps later show events from reloading it.
    if (!m_shown) {
        m_shown = true;
        btnNaifuku->click();
    }
}

int TfrmMaster::GetMasterKind() const
{
    // checkedId is -1 while no tab is down, and that maps to mkNone.
    const int id = m_tabs->checkedId();
    return id < 0 ? mkNone : id;
}

// All drug kinds share frmMasterYakuzaiList. The result is null when no tab is down or when that
// kind's list has not been created yet.
TfrmMasterList *TfrmMaster::ActiveList() const
{
    const int kind = GetMasterKind();
    if (IsYakuzaiKind(kind))
        return frmMasterYakuzaiList;
    if (kind == mkYakusoku)
        return frmMasterYakusokuList;
    if (kind == mkSetKensa)
        return frmMasterSetKensaList;
    return nullptr;
}

void TfrmMaster::tabClick(int kind)
{
    ShowList(kind, -1);
}

void TfrmMaster::ShowList(int kind, qint64 id)
{
    // Points at the member that holds the list for kind, so lookup and creation on first use share
    // one path. A kind with no list returns without any change.
    TfrmMasterList **slot = IsYakuzaiKind(kind) ? &frmMasterYakuzaiList
                            : kind == mkYakusoku ? &frmMasterYakusokuList
                            : kind == mkSetKensa ? &frmMasterSetKensaList
                                                 : nullptr;
    if (!slot)
        return;
    // On first use the list is created under pnlList and added to the stack. Its editRequested is
    // wired to btnEdit's click, so double-click and Enter follow the edit button's path.
    if (!*slot) {
        *slot = new TfrmMasterList(kind, pnlList);
        m_stack->addWidget(*slot);
        connect(*slot, &TfrmMasterList::editRequested, btnEdit, &QPushButton::click);
    }
    // Callers such as an editor's OnSaved may pass a kind whose tab is not down. Checking that tab
    // here keeps GetMasterKind in step with the list in front. setChecked emits no clicked signal,
    // so tabClick does not run a second time.
    if (tabButton(kind) && !tabButton(kind)->isChecked())
        tabButton(kind)->setChecked(true);
    // The drug kinds reuse one widget, so switching between their tabs reloads that same widget
    // with the new kind.
    m_stack->setCurrentWidget(*slot);
    (*slot)->ShowList(kind, id);
}

void TfrmMaster::btnSearchClick()
{
    TfrmMasterList *list = ActiveList();
    if (!list)
        return;
    // The search starts from the grid's current row with the text as typed. A negative result
    // means no match, which beeps and moves the cursor to row 0.
    const int row = list->List().FindRow(list->GridList->currentRow(), EditSearch->text());
    if (row < 0) {
        QApplication::beep();
        list->GridList->setCurrentCell(0, 1);
        return;
    }
    list->GridList->setCurrentCell(row, 1);
}

void TfrmMaster::btnNewClick()
{
    // Each kind opens its own editor as a child that deletes itself on close. After a save,
    // OnSaved reloads the matching list with the saved id current. Kinds without an editor do
    // nothing.
    const int kind = GetMasterKind();
    if (kind == mkYakusoku) {
        auto *editor = new TfrmMasterYakusoku(this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->OnSaved = [this](qint64 id) { ShowList(mkYakusoku, id); };
        editor->ShowNew();
        return;
    }
    if (kind == mkSetKensa) {
        auto *editor = new TfrmMasterSetKensa(this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->OnSaved = [this](qint64 id) { ShowList(mkSetKensa, id); };
        editor->ShowNew();
        return;
    }
    if (!IsYakuzaiKind(kind))
        return;
    auto *editor = new TfrmMasterToroku(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The drug editor reports a kind along with the id, so the list and tab shown follow the kind
    // it reports rather than the tab that opened it.
    editor->OnSaved = [this](int k, qint64 id) { ShowList(k, id); };
    editor->ShowNew(kind);
}

void TfrmMaster::btnEditClick()
{
    TfrmMasterList *list = ActiveList();
    const int kind = GetMasterKind();
    // An id is required before any editor opens. With no active list, or a current row that yields
    // no id, the error is shown and nothing opens.
    const std::optional<qint64> id = list ? list->List().RowId(list->GridList->currentRow()) : std::nullopt;
    if (!id) {
        Messages::error(QStringLiteral("修正登録画面を開くことができませんでした。"), QStringLiteral("修正登録エラー"));
        return;
    }
    if (kind == mkYakusoku) {
        auto *editor = new TfrmMasterYakusoku(this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->OnSaved = [this](qint64 saved) { ShowList(mkYakusoku, saved); };
        editor->ShowEdit(*id);
        return;
    }
    if (kind == mkSetKensa) {
        auto *editor = new TfrmMasterSetKensa(this);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->OnSaved = [this](qint64 saved) { ShowList(mkSetKensa, saved); };
        editor->ShowEdit(*id);
        return;
    }
    if (!IsYakuzaiKind(kind))
        return;
    auto *editor = new TfrmMasterToroku(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->OnSaved = [this](int k, qint64 saved) { ShowList(k, saved); };
    editor->ShowEdit(*id, kind);
}

// Deletes the rows from the selection's top to its bottom after one or two questions. It returns
// false when a question is refused or the usage check fails. It returns true once the delete has
// run, even if the delete failed, after reloading the list with no row chosen.
bool TfrmMaster::btnDeleteClick()
{
    TfrmMasterList *list = ActiveList();
    if (!list)
        return false;
    const int top = list->SelectionTop();
    const int bottom = list->SelectionBottom();
    const TMasterList &model = list->List();
    const StepResult ask = model.AskDelete(top, bottom);
    // Any result from AskDelete other than Confirm ends the delete before anything is asked.
    if (ask.kind != StepResult::Kind::Confirm)
        return false;
    QString text = ask.text;
    // Rows of the treatment pages that use an item deleted vanish from
    // their pages: the question says so first.
    if (IsYakuzaiKind(model.Kind())) {
        QString error;
        std::optional<TMasterUsage> usage;
        {
            WaitCursor wait;
            // Usage in DBIryo is checked for the ids of the selected block. A failed check aborts
            // with the delete-failed text plus the reason.
            usage = TMasterUsage::DroppedByDelete(TDM1::DBIryo(), TDM1::DBYakuzai(), model.IdsOf(top, bottom), &error);
        }
        if (!usage) {
            Messages::error(model.DeleteFailedText() + QStringLiteral("\n") + error, QStringLiteral("削除の実行"));
            return false;
        }
        if (!usage->IsEmpty())
            text = MasterUsageText(*usage, QStringLiteral("削除する薬剤")) + QStringLiteral("\n\n") + text;
    }
    if (!Messages::question(text, QStringLiteral("削除の確認"), true))
        return false;
    // A second question, about preset lines, is asked only when AskDeletePresetLines returns
    // Confirm. Refusing it cancels the whole delete.
    const StepResult lines = model.AskDeletePresetLines(TDM1::DBYakuzai(), top, bottom);
    if (lines.kind == StepResult::Kind::Confirm && !Messages::question(lines.text, QStringLiteral("削除の確認"), true))
        return false;
    bool ok = false;
    {
        WaitCursor wait;
        ok = model.Delete(TDM1::DBYakuzai(), top, bottom);
    }
    // A failed delete is reported, but the list is still reloaded and true is still returned.
    if (!ok)
        Messages::error(model.DeleteFailedText(), QStringLiteral("削除の実行"));
    ShowList(GetMasterKind(), -1);
    return true;
}

bool TfrmMaster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditSearch) {
        // Focus-in clears only the untouched prompt. Any other text is kept, and the event still
        // passes on to QWidget.
        if (event->type() == QEvent::FocusIn && EditSearch->text() == SearchPrompt) {
            EditSearch->clear();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter runs ApplyHankakuKana on the field and then the search, and the key is
            // consumed.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ApplyHankakuKana(EditSearch);
                btnSearch->click();
                return true;
            }
            // The down arrow moves focus into the front grid. When no list is shown, the key
            // passes through.
            if (key == Qt::Key_Down && ActiveList()) {
                ActiveList()->GridList->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
