/*
 * Hosts the treatment entry page: a GridMeisai table mirroring m_grid's rows, three floating line
 * editors laid over the name, quantity and count cells, a section summary grid and the
 * treatment-day field. The editing state lives in m_grid; after each change RefreshView rewrites
 * every cell, colour and total from it. At most one editor is open (m_openEditor), and
 * CommitEditor writes it back before selections, page loads and row operations. Model rows are
 * 1-based and table rows 0-based. Navigation, focus areas, picker visibility and the change dialog
 * are reported to the owner through callbacks that may be unset.
 */
#include "daily/ui/FormSinryoSinryo.h"

#include "core/CodeTables.h"
#include "core/ui/AskStep.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/GridHelpers.h"
#include "core/Messages.h"
#include "core/ui/KeyFilters.h"
#include "core/ui/OneLineTextValidator.h"
#include "daily/ui/FormSinryoView.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoGridHost.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

// Global pointer to the live page, set by the constructor and cleared by the destructor only if it
// still points here.
TfrmSinryoSinryo *frmSinryoSinryo = nullptr;

namespace {

// Unpacks a value stored with red in the low byte, then green, then blue; 0x0000FF gives pure red.
QColor StoredColor(unsigned value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

constexpr unsigned EditorColor = 11990268;
constexpr unsigned InsertedRowColor = 14221047;

// Thousands separators that do not depend on the system locale; 12345 gives 12,345.
QString Grouped(qint64 v)
{
    return QLocale(QLocale::English).toString(v);
}

// The only columns with an editor; clicks elsewhere just close the open one.
bool EditableColumn(int col)
{
    return col == ColName || col == ColSuryo || col == ColKaisu;
}

} // namespace

TfrmSinryoSinryo::TfrmSinryoSinryo(TSinryoGridHost &host, QWidget *parent)
    : QWidget(parent), m_grid(host), m_host(host)
{
    frmSinryoSinryo = this;
    setObjectName(QStringLiteral("frmSinryoSinryo"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    // Page bar: day buttons, the day, the page total and the day delete.
    auto *panel2 = new QHBoxLayout;
    btnPrev = new QPushButton(QStringLiteral("◀"), this);
    btnPrev->setToolTip(QStringLiteral("前に入力している日付を表示します。"));
    memPage = new QLineEdit(this);
    memPage->setReadOnly(true);
    memPage->setMaximumWidth(40);
    memPage->setAlignment(Qt::AlignCenter);
    btnNext = new QPushButton(QStringLiteral("▶"), this);
    btnNext->setToolTip(QStringLiteral("次に入力している日付を表示します。"));
    pnlTensu = new QLabel(this);
    pnlTensu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pnlTensu->setMinimumWidth(100);
    btnAllDelete = new QPushButton(QStringLiteral("全削除"), this);
    panel2->addWidget(btnPrev);
    panel2->addWidget(memPage);
    panel2->addWidget(btnNext);
    panel2->addStretch(1);
    panel2->addWidget(pnlTensu);
    panel2->addWidget(btnAllDelete);
    root->addLayout(panel2);
    // The page bar reports focus area 0 before asking the owner to change the day.
    connect(btnPrev, &QPushButton::clicked, this, [this] {
        FocusArea(0);
        if (OnPrevDay)
            OnPrevDay();
    });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        FocusArea(0);
        if (OnNextDay)
            OnNextDay();
    });
    connect(btnAllDelete, &QPushButton::clicked, this, [this] { btnAllDeleteClick(); });

    GridMeisai = new QTableWidget(0, SinryoColCount, this);
    GridMeisai->setObjectName(QStringLiteral("GridMeisai"));
    GridMeisai->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("区分"),
                                           QStringLiteral("診　療　行　為　名"), QStringLiteral("数量"),
                                           QStringLiteral("単位"), QStringLiteral("回数"), QString(), QString(),
                                           QString(), QString(), QStringLiteral("点数"), QString(), QString()});
    GridMeisai->verticalHeader()->hide();
    GridMeisai->verticalHeader()->setDefaultSectionSize(20);
    GridMeisai->setWordWrap(false);
    // The designed widths, widened to the longest values in this font.
    QStringList samples;
    for (int c = 0; c < SinryoColCount; ++c)
        samples << SinryoColumnSample(c);
    SetGridColumns(GridMeisai, {32, 56, 185, 52, 32, 31, 0, 0, 0, 0, 34, 0, 0}, samples);
    GridMeisai->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMeisai->setSelectionMode(QAbstractItemView::NoSelection);
    // The viewport filter handles dragging over the No. column and the cursor shape; the table
    // filter catches focus-in (see eventFilter).
    GridMeisai->viewport()->installEventFilter(this);
    GridMeisai->viewport()->setMouseTracking(true);
    GridMeisai->installEventFilter(this);
    // Table rows are 0-based and model rows 1-based, hence row + 1.
    connect(GridMeisai, &QTableWidget::cellClicked, this, [this](int row, int col) { SelectCell(row + 1, col); });
    // Editors sit at fixed positions over a cell and do not follow scrolling, so a user scroll
    // commits and hides them. Scroll changes caused by RefreshView's setCurrentCell are ignored.
    connect(GridMeisai->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_refreshing)
            HideEditors();
    });
    root->addWidget(GridMeisai, 3);

    // Editors are children of the viewport, so visualItemRect geometry applies to them directly.
    // They start hidden, and their keys reach EditorKeyPress through eventFilter.
    auto makeEditor = [this](int maxLength, Qt::Alignment align) {
        auto *e = new QLineEdit(GridMeisai->viewport());
        e->setFrame(false);
        e->setMaxLength(maxLength);
        e->setAlignment(align);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, StoredColor(EditorColor));
        e->setPalette(p);
        e->hide();
        e->installEventFilter(this);
        return e;
    };
    MemoKoui = makeEditor(34, Qt::AlignLeft | Qt::AlignVCenter);
    MemoKoui->setObjectName(QStringLiteral("MemoKoui"));
    MemoSuryo = makeEditor(7, Qt::AlignRight | Qt::AlignVCenter);
    MemoSuryo->setObjectName(QStringLiteral("MemoSuryo"));
    // Input method off: quantity and count take directly typed digits only.
    MemoSuryo->setAttribute(Qt::WA_InputMethodEnabled, false);
    MemoKaisu = makeEditor(2, Qt::AlignRight | Qt::AlignVCenter);
    MemoKaisu->setObjectName(QStringLiteral("MemoKaisu"));
    MemoKaisu->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Pasted and dropped text is held to what typing lets through.
    InstallOneLineTextValidator(MemoKoui);
    InstallDigitsValidator(MemoSuryo, 6, QStringLiteral(". "));
    InstallDigitsValidator(MemoKaisu, 2, QStringLiteral(" "));
    // A typed name (a key, or a string the input method commits) searches once.
    connect(MemoKoui, &QLineEdit::textEdited, this, [this] {
        m_grid.NameTyped = true;
        MemoKouiChange();
    });

    // Section summary and the month's treatment days.
    GridSinryo = new QTableWidget(int(SinryoCodeList.size()), 6, this);
    GridSinryo->setObjectName(QStringLiteral("GridSinryo"));
    GridSinryo->horizontalHeader()->hide();
    GridSinryo->verticalHeader()->hide();
    GridSinryo->verticalHeader()->setDefaultSectionSize(18);
    GridSinryo->setWordWrap(false);
    // Shown only: it takes neither the focus nor a selection, but it keeps
    // its colours (a disabled grid is grey on grey) and scrolls.
    GridSinryo->setFocusPolicy(Qt::NoFocus);
    GridSinryo->setSelectionMode(QAbstractItemView::NoSelection);
    GridSinryo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int s = 0; s < int(SinryoCodeList.size()); ++s) {
        const TSinryo &row = SinryoCodeList[std::size_t(s)];
        const QString cells[6] = {row.Label, QString(), row.Mark, QString(), row.Unit, QString()};
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 1 || c == 3 || c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridSinryo->setItem(s, c, item);
        }
    }
    // Labels, marks and units whole, unit prices to 9,999, a month's counts
    // to 999 and section totals to 999,999 points.
    const QString sectionSamples[6] = {QString(), QStringLiteral("9,999"), QString(), QStringLiteral("999"),
                                       QString(), QStringLiteral("999,999")};
    // Each column is reset to 0 before it is fitted, either to its own cells or to the sample when
    // one is given.
    for (int c = 0; c < 6; ++c) {
        GridSinryo->setColumnWidth(c, 0);
        if (sectionSamples[c].isEmpty())
            FitGridColumnToCells(GridSinryo, c);
        else
            FitGridColumn(GridSinryo, c, sectionSamples[c]);
    }
    KeepGridColumnsInView(GridSinryo);
    root->addWidget(GridSinryo, 2);

    auto *panel3 = new QHBoxLayout;
    panel3->addWidget(new QLabel(QStringLiteral("診療日数"), this));
    memSinryoNisu = new QLineEdit(this);
    InstallDigitsValidator(memSinryoNisu, 2, QStringLiteral(" "));
    memSinryoNisu->setMaximumWidth(40);
    memSinryoNisu->setAlignment(Qt::AlignRight);
    InstallNumKeyFilter(memSinryoNisu);
    memSinryoNisu->installEventFilter(this);
    panel3->addWidget(memSinryoNisu);
    panel3->addWidget(new QLabel(QStringLiteral(" 日"), this));
    panel3->addStretch(1);
    root->addLayout(panel3);
    // editingFinished also fires on focus loss; Enter in the field only clears the focus (see
    // eventFilter), which commits through this signal.
    connect(memSinryoNisu, &QLineEdit::editingFinished, this, &TfrmSinryoSinryo::CommitTreatmentDays);

    RefreshView();
}

TfrmSinryoSinryo::~TfrmSinryoSinryo()
{
    // Deleted explicitly because it may be parented to PickerParent rather than to this widget.
    delete m_picker.data();
    if (frmSinryoSinryo == this)
        frmSinryoSinryo = nullptr;
}

// --- view -------------------------------------------------------------------

void TfrmSinryoSinryo::RefreshView()
{
    // m_refreshing keeps SelectCell and the scroll handler quiet while row-count and current-cell
    // changes emit signals.
    m_refreshing = true;
    // Model row 0 is not shown: model rows 1 to RowCount-1 become table rows 0 to RowCount-2.
    const int rows = m_grid.RowCount() - 1;
    GridMeisai->setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        const bool selected = m_grid.IsSelected(r);
        // The last row never gets the inserted-row colour.
        const bool inserted = r == m_grid.InsertedItemRow && !m_grid.IsLastRow(r);
        for (int c = 0; c < SinryoColCount; ++c) {
            QTableWidgetItem *item = GridMeisai->item(r - 1, c);
            // Items are reused, and new ones are created only for rows that have none.
            if (!item) {
                item = new QTableWidgetItem;
                GridMeisai->setItem(r - 1, c, item);
            }
            item->setText(c == ColNo ? QString::number(r) : m_grid.Cell(r, c));
            if (c == ColSuryo || c == ColKaisu || c == ColTensu || c == ColNo)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Selection colour beats the inserted colour, and the No. column is never coloured.
            // Other cells have their colour roles cleared, so reused items lose earlier colours.
            if (selected && c != ColNo) {
                item->setBackground(QColor(0, 0, 128));
                item->setForeground(Qt::white);
            } else if (inserted && c != ColNo) {
                item->setBackground(StoredColor(InsertedRowColor));
                item->setForeground(Qt::black);
            } else {
                item->setData(Qt::BackgroundRole, QVariant());
                item->setData(Qt::ForegroundRole, QVariant());
            }
        }
    }
    if (m_grid.CurrentRow >= 1 && m_grid.CurrentRow <= rows)
        GridMeisai->setCurrentCell(m_grid.CurrentRow - 1, m_grid.CurrentCol);
    pnlTensu->setText(Grouped(m_grid.PageTotal()) + QStringLiteral(" 点"));
    const int day = m_grid.LoadedPage().Day;
    memPage->setText(day > 0 ? QString::number(day) : QString());
    // Not overwritten while the user is typing in it.
    if (!memSinryoNisu->hasFocus())
        memSinryoNisu->setText(QString::number(m_host.TreatmentDays()));
    ShowSections();
    m_refreshing = false;
}

void TfrmSinryoSinryo::ShowSections()
{
    for (int s = 0; s < int(SinryoCodeList.size()); ++s) {
        const TMonthSection &m = m_grid.MonthSum().Sections[std::size_t(s)];
        // Blank instead of 0 in these cases: a unit price shows only when present and non-zero, a
        // count only when non-zero, and a total when the total or the count is non-zero, so a
        // counted section that totals 0 shows 0.
        GridSinryo->item(s, 1)->setText(m.HasUnitPrice && m.UnitPrice != 0 ? Grouped(m.UnitPrice) : QString());
        GridSinryo->item(s, 3)->setText(m.Count != 0 ? Grouped(m.Count) : QString());
        GridSinryo->item(s, 5)->setText(m.Total != 0 || m.Count != 0 ? Grouped(m.Total) : QString());
    }
}

void TfrmSinryoSinryo::LoadPage(bool force)
{
    // The open editor is committed before the page is replaced, so a pending edit goes to the page
    // it was made on.
    HideEditors();
    m_grid.LoadPage(force);
    m_grid.RefreshDashes();
    RefreshView();
}

// --- editors ------------------------------------------------------------------

QLineEdit *TfrmSinryoSinryo::EditorOf(int col) const
{
    switch (col) {
    case ColName:
        return MemoKoui;
    case ColSuryo:
        return MemoSuryo;
    case ColKaisu:
        return MemoKaisu;
    default:
        return nullptr;
    }
}

void TfrmSinryoSinryo::HideEditors()
{
    // The commit's result is ignored here; only MoveTo keeps the user on a refused cell.
    CommitEditor();
    for (QLineEdit *e : {MemoKoui, MemoSuryo, MemoKaisu})
        e->hide();
}

void TfrmSinryoSinryo::CommitTreatmentDays()
{
    // Only typed text is taken: after a patient or month change the field
    // still shows the days of the one before until it is refreshed.
    if (memSinryoNisu->isModified()) {
        // Only a count of days is taken; anything else is refused, not read as 0.
        if (const std::optional<int> days = SinryoCalc::TypedCount(memSinryoNisu->text()))
            m_host.TypeTreatmentDays(*days);
        else
            Messages::error(QStringLiteral("診療日数は0以上の整数で入力してください。"));
    }
    memSinryoNisu->setText(QString::number(m_host.TreatmentDays())); // clears the modified flag
}

bool TfrmSinryoSinryo::CommitEditor()
{
    QLineEdit *editor = m_openEditor;
    if (!editor)
        return true;
    m_openEditor = nullptr;
    editor->hide();
    // An unchanged editor is still passed to CommitEdit, with modified false. The result is true
    // when nothing was open or the value was taken.
    const bool modified = editor->isModified();
    if (modified)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool taken = m_grid.CommitEdit(m_editRow, m_editCol, editor->text(), modified);
    if (modified)
        QApplication::restoreOverrideCursor();
    RefreshView();
    return taken;
}

void TfrmSinryoSinryo::SelectCell(int row, int col)
{
    // Ignored while RefreshView or PasteRows has m_refreshing set, so signals from the grid do not
    // reopen editors.
    if (m_refreshing)
        return;
    if (!EditableColumn(col)) {
        HideEditors();
        RefreshView();
        return;
    }
    HideEditors();
    // m_grid may refuse the cell; the view is still redrawn to show the cell it kept.
    if (!m_grid.SelectCell(row, col)) {
        RefreshView();
        return;
    }
    if (col == ColName && m_picker) {
        // The picker follows the group of this row, or of the row above a new one.
        const int source = m_grid.HasItem(row) ? row : row - 1;
        m_picker->SetGroupFilter(GetSinryoGroup(SinryoCalc::CellInt(m_grid.Cell(source, ColPCode), 0)));
    }
    // Opening the name editor resets NameTyped; only textEdited sets it again.
    if (col == ColName)
        m_grid.NameTyped = false;
    RefreshView();
    OpenEditor(col);
}

void TfrmSinryoSinryo::MoveTo(int row, int col)
{
    // Saved first, because CommitEditor clears the open editor and a refused value returns to this
    // cell.
    const int editRow = m_editRow;
    const int editCol = m_editCol;
    // A refused value keeps the user on its cell.
    if (!CommitEditor()) {
        row = editRow;
        col = editCol;
    }
    SelectCell(row, col);
}

void TfrmSinryoSinryo::OpenEditor(int col)
{
    QLineEdit *editor = EditorOf(col);
    const int row = m_grid.CurrentRow;
    // Works only on a model row from 1 to RowCount-1 and a column with an editor.
    if (!editor || row < 1 || row >= m_grid.RowCount())
        return;
    FocusArea(1);
    // The recursion is one step deep, since ColKaisu never passes this test.
    if (col == ColSuryo && (m_grid.QuantityNotApplicable(row) || m_grid.SetLine(row) != 0)) {
        // No quantity on this row: on to the count.
        m_grid.CurrentCol = ColKaisu;
        RefreshView();
        OpenEditor(ColKaisu);
        return;
    }
    const QRect cell = GridMeisai->visualItemRect(GridMeisai->item(row - 1, col));
    // Inset inside the cell: 4 px on the name, 3 px on the numbers, and at least 16 px high.
    editor->setGeometry(cell.left() + (col == ColName ? 4 : 3), cell.top() + 2, cell.width() - 2,
                        qMax(cell.height() - 4, 16));
    {
        // Signals are blocked so filling the text does not count as typing and start a search.
        const QSignalBlocker block(editor);
        editor->setText(m_grid.EditorText(row, col));
    }
    // The modified flag is cleared so CommitEditor passes only what the user changed as modified.
    editor->setModified(false);
    m_editRow = row;
    m_editCol = col;
    m_openEditor = editor;
    editor->show();
    editor->raise();
    editor->setFocus();
    // The cursor starts at the end, where Right leaves for the next column at once.
    editor->setCursorPosition(int(editor->text().size()));
    if (col == ColName) {
        ShowPicker();
        MemoKouiChange();
    }
}

void TfrmSinryoSinryo::MemoKouiChange()
{
    ShowPicker();
    if (m_picker)
        m_picker->SearchFor(MemoKoui->text());
    m_grid.NameTyped = false;
    // Typing on the last row when it already holds an item makes m_grid add a typing row below it.
    if (m_grid.IsLastRow(m_grid.CurrentRow) && m_grid.HasItem(m_grid.CurrentRow)) {
        m_grid.EnsureTypingRow();
        RefreshView();
    }
}

void TfrmSinryoSinryo::EditorKeyPress(QLineEdit *editor, QKeyEvent *key, bool &handled)
{
    const int row = m_editRow;
    const int col = m_editCol;
    // handled true swallows the key in eventFilter; false leaves it to QLineEdit.
    handled = false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handled = true;
        if (col == ColName) {
            // The first Enter on the name opens the picker. Enter with an empty name moves focus
            // into the picker's search field.
            if (!m_picker || !m_picker->isVisible()) {
                ShowPicker();
                return;
            }
            if (editor->text().isEmpty()) {
                m_picker->EditSearch->setFocus();
                return;
            }
            // A renamed row is written as the editor is left below.
            const bool renamed = m_grid.HasItem(row) && editor->isModified();
            // A row with an item takes the typed name as it stands. An empty row gets the picker's
            // current item inserted, and if the insert is refused the editor stays open.
            if (m_grid.HasItem(row)) {
                m_grid.SetCell(row, ColName, editor->text());
            } else if (const TPickerRow *item = m_picker->CurrentItem()) {
                m_grid.CurrentRow = row;
                if (!m_grid.InsertPickedItem(m_picker->Picker().PickerMode(), *item)) {
                    RefreshView();
                    return;
                }
            }
            {
                const QSignalBlocker block(editor);
                editor->setText(m_grid.Cell(row, ColName));
            }
            // The flag reflects only a rename, so CommitEditor writes an existing row's new name
            // but not a freshly inserted item's name.
            editor->setModified(renamed);
            // PresetSkipsQuantity, as m_grid leaves it after the insert, sends the cursor straight
            // to the count.
            MoveTo(m_grid.CurrentRow, m_grid.PresetSkipsQuantity ? ColKaisu : ColSuryo);
        } else if (col == ColSuryo) {
            MoveTo(row, ColKaisu);
        } else {
            const int last = m_grid.RowCount() - 1;
            // Enter on the count goes to the next row and wraps to row 1 after the last. With
            // RowCount 6 (rows 1 to 5), row 5 goes to row 1, and row 4 goes to row 5, the last,
            // where entry starts on the name.
            const int next = row + 1 > last ? 1 : row + 1;
            MoveTo(next, next == last ? ColName : ColSuryo);
        }
        return;
    case Qt::Key_Escape:
        handled = true;
        // Esc only cancels a visible picker; the editor stays open.
        if (m_picker && m_picker->isVisible())
            m_picker->btnCancel->click();
        return;
    case Qt::Key_Left:
        // Left and Right leave the editor only at the text's edge. Left from the count skips the
        // quantity when the row has none.
        if (editor->cursorPosition() == 0 && col != ColName) {
            handled = true;
            const bool noQuantity = m_grid.QuantityNotApplicable(row) || m_grid.SetLine(row) != 0;
            MoveTo(row, col == ColSuryo || noQuantity ? ColName : ColSuryo);
        }
        return;
    case Qt::Key_Right:
        if (editor->cursorPosition() == editor->text().size() && col != ColKaisu) {
            handled = true;
            MoveTo(row, col == ColName ? ColSuryo : ColKaisu);
        }
        return;
    case Qt::Key_Up:
        handled = true;
        if (row > 1)
            MoveTo(row - 1, col);
        return;
    case Qt::Key_Down:
        handled = true;
        if (row + 1 < m_grid.RowCount())
            MoveTo(row + 1, col);
        return;
    default:
        break;
    }
    // Only printable keys on the number columns go further; the name editor takes any key.
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || col == ColName)
        return;
    // Quantity and count take digits only, and only on a row with an item.
    if (!m_grid.HasItem(row)) {
        handled = true;
        return;
    }
    QChar ch = text.at(0);
    // A dot passes unchecked on the quantity only. Other characters go to CheckNumKey, and any it
    // nulls are swallowed.
    if (col == ColSuryo && ch == QLatin1Char('.'))
        return;
    CheckNumKey(ch);
    if (ch.isNull())
        handled = true;
}

// --- picker -------------------------------------------------------------------

void TfrmSinryoSinryo::ShowPicker()
{
    // The picker is created on first use and then kept. OnPickerShown(true) is reported only when
    // it goes from hidden to shown.
    const bool wasVisible = m_picker && m_picker->isVisible();
    if (!m_picker) {
        m_picker = new TfrmSinryoView(this, PickerParent ? PickerParent : this);
        m_picker->move(0, 0);
    }
    if (!wasVisible) {
        m_picker->ShowPicker();
        if (OnPickerShown)
            OnPickerShown(true);
    }
}

void TfrmSinryoSinryo::HidePicker()
{
    if (m_picker && m_picker->isVisible())
        m_picker->HidePicker();
}

QString TfrmSinryoSinryo::PickerRowCode() const
{
    return m_grid.Cell(m_grid.CurrentRow, ColPCode);
}

bool TfrmSinryoSinryo::PickerRowHasItem() const
{
    return m_grid.HasItem(m_grid.CurrentRow);
}

void TfrmSinryoSinryo::PickerChosen()
{
    if (!m_picker || !m_picker->HasChoice())
        return;
    const TPickerRow *item = m_picker->CurrentItem();
    if (!item)
        return;
    // The item goes into the open editor's row when an editor is open, otherwise into the current
    // row.
    const int row = m_openEditor ? m_editRow : m_grid.CurrentRow;
    m_grid.CurrentRow = row;
    if (!m_grid.InsertPickedItem(m_picker->Picker().PickerMode(), *item)) {
        RefreshView();
        return;
    }
    // The name editor shows the inserted name without starting a search and without counting as an
    // edit.
    if (m_openEditor == MemoKoui) {
        const QSignalBlocker block(MemoKoui);
        MemoKoui->setText(m_grid.Cell(row, ColName));
        MemoKoui->setModified(false);
    }
    MoveTo(m_grid.CurrentRow, m_grid.PresetSkipsQuantity ? ColKaisu : ColSuryo);
}

void TfrmSinryoSinryo::PickerCancelled()
{
    // The open editor is shown and focused again after the picker is cancelled.
    if (m_openEditor) {
        m_openEditor->show();
        m_openEditor->setFocus();
    }
}

void TfrmSinryoSinryo::PickerHidden()
{
    if (OnPickerShown)
        OnPickerShown(false);
}

// --- row operations -------------------------------------------------------------

void TfrmSinryoSinryo::SetRowSelecting(bool flag)
{
    // Turning selection off ends it in m_grid; either way, any drag in progress is dropped.
    if (!flag)
        m_grid.EndSelection();
    m_dragging = false;
    RefreshView();
}

void TfrmSinryoSinryo::RemoveInsertedRow()
{
    HideEditors();
    m_grid.RemoveInsertedRow();
    RefreshView();
}

void TfrmSinryoSinryo::InsertItemRow()
{
    HideEditors();
    if (m_grid.InsertItemRow()) {
        RefreshView();
        // The editors are emptied before SelectCell opens the name editor on the inserted row.
        for (QLineEdit *e : {MemoKoui, MemoSuryo, MemoKaisu})
            e->clear();
        SelectCell(m_grid.InsertedItemRow, ColName);
    }
}

void TfrmSinryoSinryo::CopyRows()
{
    HideEditors();
    const StepAnswer answer = AskStep(m_grid.AskCopyRows());
    // Yes copies, No ends the selection, and any other answer leaves the selection as it is.
    if (answer == StepAnswer::Yes)
        m_grid.CopyRows();
    else if (answer == StepAnswer::No)
        m_grid.EndSelection();
    RefreshView();
}

void TfrmSinryoSinryo::CutRows()
{
    HideEditors();
    const StepAnswer answer = AskStep(m_grid.AskCutRows());
    // Same three-way answer as CopyRows.
    if (answer == StepAnswer::Yes)
        m_grid.CutRows();
    else if (answer == StepAnswer::No)
        m_grid.EndSelection();
    RefreshView();
}

void TfrmSinryoSinryo::PasteRows()
{
    HideEditors();
    m_refreshing = true; // no cell selection while the questions are open
    if (AskStep(m_grid.AskPasteRows()) == StepAnswer::Yes) {
        // Pasted and written; then whether the clipboard is emptied.
        if (AskStep(m_grid.PasteRows()) == StepAnswer::Yes)
            m_grid.RowClipboard.clear();
    }
    m_refreshing = false;
    RefreshView();
}

void TfrmSinryoSinryo::ChangeRows()
{
    if (!m_grid.RowSelecting) {
        QApplication::beep();
        return;
    }
    HideEditors();
    // The change dialog gets the code of the selection's top row. Without a ChangeDialog callback,
    // -1 is applied.
    const int first = m_grid.SelectionTop();
    m_grid.BeginChange();
    const int result = ChangeDialog ? ChangeDialog(SinryoCalc::CellInt(m_grid.Cell(first, ColPCode), 0)) : -1;
    m_grid.ApplyChangeResult(result);
    RefreshView();
}

void TfrmSinryoSinryo::btnAllDeleteClick()
{
    // Focus area 0 while the question is open, and area 1 afterwards whatever the answer.
    FocusArea(0);
    HideEditors();
    if (AskStep(m_grid.AskDeleteDay()) == StepAnswer::Yes)
        m_grid.DeleteDay();
    RefreshView();
    FocusArea(1);
}

void TfrmSinryoSinryo::FocusArea(int area)
{
    if (OnFocusArea)
        OnFocusArea(area);
}

// --- events -----------------------------------------------------------------------

bool TfrmSinryoSinryo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemoKoui || watched == MemoSuryo || watched == MemoKaisu) {
        auto *editor = static_cast<QLineEdit *>(watched);
        // Keys reach EditorKeyPress only for the open editor; any other editor leaves them to
        // QLineEdit.
        if (event->type() == QEvent::KeyPress && editor == m_openEditor) {
            bool handled = false;
            EditorKeyPress(editor, static_cast<QKeyEvent *>(event), handled);
            return handled;
        }
        // A double-click on an editor opens the picker and still reaches the editor.
        if (event->type() == QEvent::MouseButtonDblClick) {
            FocusArea(1);
            ShowPicker();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == GridMeisai && event->type() == QEvent::FocusIn) {
        FocusArea(1);
        return false;
    }
    if (watched == memSinryoNisu && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Enter leaves the day field, and the focus loss commits it through editingFinished; the
        // key goes no further.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            memSinryoNisu->clearFocus();
            return true;
        }
        return false;
    }
    if (watched == GridMeisai->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            const QPoint pos = m->position().toPoint();
            // rowAt gives -1 below the last row, which becomes model row 0 and fails the row >= 1
            // tests.
            const int row = GridMeisai->rowAt(pos.y()) + 1;
            const int col = GridMeisai->columnAt(pos.x());
            // Any press first ends an earlier selection.
            if (m_grid.RowSelecting) {
                m_grid.EndSelection();
                m_dragging = false;
                RefreshView();
            }
            // A press on the No. of a row with an item starts a selection, but not while an
            // inserted row exists; such a press is consumed so no cell is clicked.
            if (col == ColNo && row >= 1 && m_grid.HasItem(row) && m_grid.InsertedItemRow == 0) {
                HideEditors();
                if (m_grid.StartSelection(row)) {
                    m_dragging = true;
                    RefreshView();
                }
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(event);
            const QPoint pos = m->position().toPoint();
            const int row = GridMeisai->rowAt(pos.y()) + 1;
            const bool overNumbers = GridMeisai->columnAt(pos.x()) == ColNo && row >= 1;
            GridMeisai->viewport()->setCursor(overNumbers || m_dragging ? Qt::CrossCursor : Qt::ArrowCursor);
            if (m_dragging && (m->buttons() & Qt::LeftButton)) {
                QScrollBar *bar = GridMeisai->verticalScrollBar();
                // Dragging past the viewport's top or bottom edge scrolls one step per move event.
                if (pos.y() > GridMeisai->viewport()->height())
                    bar->setValue(bar->value() + 1);
                else if (pos.y() < 0)
                    bar->setValue(bar->value() - 1);
                if (row >= 1) {
                    m_grid.DragSelection(row);
                    RefreshView();
                }
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            // Release ends the drag and lets m_grid finish the selection.
            m_dragging = false;
            m_grid.FinishSelection();
            RefreshView();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
