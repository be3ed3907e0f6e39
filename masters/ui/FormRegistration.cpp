/*
 * Runs the registration window for one TRegTable. It builds the grid from the table's columns and
 * an edit panel from its fields, then moves between browse and input mode through SetEditMode.
 * TRegistration does the loading, saving and deleting and hands back rows of cell texts, and the
 * window only places those texts in the grid. LoadList leaves one empty row below the records, and
 * placeNewRow fills or keeps that row. A save adds a row, rewrites the edited row, or moves it
 * when its key changed. The window then stays in input mode or returns to browse mode, as the
 * table's flags ask.
 */
#include "masters/ui/FormRegistration.h"

#include "core/Messages.h"
#include "core/ui/AskStep.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/ListReport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Turns a column's TRegAlign into a Qt alignment. Left, and any value not listed, falls through to
// left, vertically centred.
Qt::Alignment cellAlign(TRegAlign a)
{
    switch (a) {
    case TRegAlign::Center:
        return Qt::AlignCenter;
    case TRegAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TRegAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TfrmRegistration::TfrmRegistration(const TRegTable &table, Style style, QWidget *parent)
    : QWidget(parent), m_table(table), m_style(style)
{
    setWindowTitle(table.Caption);
    // The wait cursor stays on while the widgets are built and LoadList runs, and it is restored
    // at the end of the constructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    Grid = new QTableWidget(0, int(table.Columns.size()), this);
    QStringList titles, samples;
    QList<int> widths;
    for (const TRegColumn &column : table.Columns) {
        titles << column.Title;
        widths << column.Width;
        samples << column.Sample;
    }
    Grid->setHorizontalHeaderLabels(titles);
    Grid->verticalHeader()->hide();
    SetGridColumns(Grid, widths, samples);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; every change goes through the edit panel.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setWordWrap(false);
    // A selected row: navy with white text.
    QPalette gridPal = Grid->palette();
    gridPal.setColor(QPalette::Highlight, QColor(0, 0, 128));
    gridPal.setColor(QPalette::HighlightedText, Qt::white);
    Grid->setPalette(gridPal);
    Grid->installEventFilter(this);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { btnEditClick(); });

    pnlEdit = new QWidget(this);
    m_fieldGrid = new QGridLayout;
    for (int i = 0; i < table.Fields.size(); ++i) {
        const TRegField &f = table.Fields.at(i);
        auto *edit = new QLineEdit(pnlEdit);
        edit->setObjectName(f.Name);
        // A positive Digits makes a numeric field: it gets the digits validator, input methods are
        // turned off, and its width is capped at 16 plus 12 per digit. For example, 5 digits give
        // at most 76.
        if (f.Digits > 0) {
            InstallDigitsValidator(edit, f.Digits);
            edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            edit->setMaximumWidth(16 + f.Digits * 12);
        } else {
            // A text field is limited only by the table's maximum length.
            edit->setMaxLength(f.MaxLength);
        }
        edit->installEventFilter(this);
        // Only typing counts as a change: texts the window sets do not.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_changed = true; });
        m_fieldGrid->addWidget(new QLabel(f.Label, pnlEdit), i, 0);
        m_fieldGrid->addWidget(edit, i, 1);
        Fields << edit;
    }
    // lblID holds the key of the record being edited and is never shown.
    lblID = new QLabel(pnlEdit);
    lblID->hide();
    btnSave = new QPushButton(QStringLiteral("登録"), pnlEdit);
    btnCancel = new QPushButton(style == Style::Class ? QStringLiteral("ｷｬﾝｾﾙ") : QStringLiteral("キャンセル"), pnlEdit);
    btnSave->setAutoDefault(true); // Enter on it saves
    auto *editButtons = new QHBoxLayout;
    editButtons->addStretch(1);
    editButtons->addWidget(btnSave);
    editButtons->addWidget(btnCancel);
    auto *editLayout = new QVBoxLayout(pnlEdit);
    editLayout->addLayout(m_fieldGrid);
    editLayout->addLayout(editButtons);

    btnAdd = new QPushButton(style == Style::Class ? QStringLiteral("挿入") : QStringLiteral("追加"), this);
    btnEdit = new QPushButton(QStringLiteral("編集"), this);
    btnDel = new QPushButton(QStringLiteral("削除"), this);
    btnPrint = new QPushButton(QStringLiteral("印刷"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    m_buttons = new QVBoxLayout;
    m_buttons->addWidget(btnAdd);
    m_buttons->addWidget(btnEdit);
    m_buttons->addWidget(btnDel);
    // The class style hides 編集, but a double-click on a row still calls btnEditClick.
    btnEdit->setVisible(style != Style::Class);
    m_buttons->addStretch(1);
    m_buttons->addWidget(btnPrint);
    m_buttons->addWidget(btnClose);
    if (style != Style::Class) {
        auto *esc = new QLabel(QStringLiteral("(ESC)"), this);
        esc->setAlignment(Qt::AlignCenter);
        m_buttons->addWidget(esc);
    }

    auto *right = new QVBoxLayout;
    right->addWidget(pnlEdit);
    right->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(right);
    layout->addLayout(m_buttons);
    // The starting width is the grid's minimum width plus 496 for the panel and the buttons beside
    // it.
    resize(Grid->minimumWidth() + 496, 480);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmRegistration::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmRegistration::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmRegistration::btnDelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRegistration::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmRegistration::btnCancelClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmRegistration::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // The window starts in browse mode with empty fields, and the list takes focus so its keys
    // work at once.
    ClearFields();
    SetEditMode(false);
    LoadList();
    Grid->setFocus();
    QApplication::restoreOverrideCursor();
}

TfrmRegistration::~TfrmRegistration() = default;

// A row outside the grid, such as -1 when no row is current, gives an empty list.
QStringList TfrmRegistration::RowCells(int row) const
{
    QStringList cells;
    if (row < 0 || row >= Grid->rowCount())
        return cells;
    for (int c = 0; c < Grid->columnCount(); ++c)
        cells << GridCell(Grid, row, c);
    return cells;
}

// A missing cell becomes an empty string through value(c), so an empty list blanks the row. Each
// cell takes its column's alignment.
void TfrmRegistration::fillRow(int row, const QStringList &cells)
{
    for (int c = 0; c < Grid->columnCount(); ++c) {
        SetGridCell(Grid, row, c, cells.value(c));
        Grid->item(row, c)->setTextAlignment(cellAlign(m_table.Columns.at(c).Align));
    }
}

// The grid is rebuilt even when Load fails, showing whatever rows came back. The error is reported
// only after painting is turned back on.
void TfrmRegistration::LoadList()
{
    QList<QStringList> rows;
    QString error;
    const bool ok = TRegistration::Load(m_table, rows, &error);
    Grid->setUpdatesEnabled(false);
    GridClearRows(Grid, 0);
    Grid->setRowCount(int(rows.size()) + 1); // one empty row below the records
    for (int r = 0; r < rows.size(); ++r)
        fillRow(r, rows.at(r));
    fillRow(int(rows.size()), QStringList());
    // Row 0 is made current even when there are no records; it is then the empty row.
    Grid->setCurrentCell(0, 0);
    Grid->setUpdatesEnabled(true);
    if (!ok)
        Messages::error(error);
}

// Also ends any edit: an m_editRow of -1 and empty m_editCells mean no record is being edited.
void TfrmRegistration::ClearFields()
{
    for (QLineEdit *f : Fields)
        f->clear();
    lblID->clear();
    m_editRow = -1;
    m_editCells.clear();
    m_changed = false;
}

// Input mode locks the grid and the list buttons and unlocks the fields, 登録 and キャンセル. In input
// mode, 印刷 stays usable only in the class style. The fields show the Base colour in input mode and
// the Button colour in browse mode. ModeChanged runs last, so an override sees the finished state.
void TfrmRegistration::SetEditMode(bool input)
{
    m_input = input;
    Grid->setEnabled(!input);
    for (QPushButton *b : {btnAdd, btnEdit, btnDel, btnClose})
        b->setEnabled(!input);
    btnPrint->setEnabled(m_style == Style::Class || !input);
    btnSave->setEnabled(input);
    btnCancel->setEnabled(input);
    const QColor base = input ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    for (QLineEdit *f : Fields) {
        f->setEnabled(input);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Base, base);
        f->setPalette(pal);
    }
    // Entering input mode starts with no change recorded. Leaving it keeps the flag until
    // ClearFields resets it.
    if (input)
        m_changed = false;
    ModeChanged(input);
}

// A field index outside the list, such as -1, is ignored.
void TfrmRegistration::focusField(int field)
{
    if (field >= 0 && field < Fields.size())
        Fields.at(field)->setFocus();
}

void TfrmRegistration::btnAddClick()
{
    AddMode = 1;
    ClearFields();
    SetEditMode(true);
    focusField(0);
}

void TfrmRegistration::btnEditClick()
{
    AddMode = 0;
    // The current row's cells are read, and RowKey gives no key for a row without a record.
    const int row = Grid->currentRow();
    const QStringList cells = RowCells(row);
    const std::optional<qint64> key = RowKey(m_table, cells);
    if (!key)
        return; // the empty row holds no record
    const QStringList texts = m_table.FieldTexts(cells);
    for (int i = 0; i < Fields.size(); ++i)
        Fields.at(i)->setText(texts.value(i));
    lblID->setText(QString::number(*key));
    m_editRow = row;
    // The loaded cells are kept, so Save receives them as the record being edited and the grid row
    // can be rewritten afterwards.
    m_editCells = cells;
    SetEditMode(true);
    focusField(0);
}

// In a sorted table, a row is inserted where GridFindInsertRow places the key (column KeyCol, read
// as an int), and the empty last row stays. In an unsorted table, the empty last row is filled and
// a fresh empty row is added after it. For example, with 3 records the empty row is 3: it takes
// the new record, and row 4 is added empty.
void TfrmRegistration::placeNewRow(const QStringList &cells)
{
    int row = Grid->rowCount() - 1; // the empty row at the end
    if (m_table.InsertSorted) {
        row = GridFindInsertRow(Grid, m_table.KeyCol, cells.value(m_table.KeyCol).toInt());
        GridInsertRow(Grid, row);
    } else {
        Grid->insertRow(row + 1); // a new empty row follows
        fillRow(row + 1, QStringList());
    }
    fillRow(row, cells);
    Grid->scrollToItem(Grid->item(row, 0));
    Grid->setCurrentCell(row, 0);
}

void TfrmRegistration::btnSaveClick()
{
    QStringList texts;
    for (QLineEdit *f : Fields)
        texts << f->text();
    const bool add = AddMode == 1;
    // For an add, the old cells are an empty list.
    const TRegOutcome o = TRegistration::Save(m_table, add ? QStringList() : m_editCells, texts);
    switch (o.kind) {
    // A refused save shows its message and puts focus on the named field; input mode stays on.
    case TRegOutcome::Kind::Refused:
        AskStep(o.Say);
        focusField(o.Field);
        return;
    case TRegOutcome::Kind::AskCancel:
        // Yes discards the input and returns to the list, and No goes back to the named field.
        if (AskStep(o.Say) == StepAnswer::Yes) {
            ClearFields();
            SetEditMode(false);
            Grid->setFocus();
        } else {
            focusField(o.Field);
        }
        return;
    case TRegOutcome::Kind::Failed:
        // A failed save keeps input mode and the typed texts, so the user can try again.
        Messages::error(o.Error);
        return;
    case TRegOutcome::Kind::Saved:
        break;
    }

    if (add) {
        placeNewRow(o.Cells);
    } else if (m_editRow >= 0) {
        // The keys are compared as optionals; when they differ, the row is deleted and placed
        // again.
        if (m_table.InsertSorted && RowKey(m_table, m_editCells) != o.Key) {
            // A renumbered class moves to its place.
            GridDeleteRow(Grid, m_editRow);
            placeNewRow(o.Cells);
        } else {
            fillRow(m_editRow, o.Cells);
        }
    }
    // The table's flags decide whether input mode continues. After an add it does so with cleared
    // fields and AddMode still 1, ready for the next record.
    const bool stay = add ? m_table.StayInputAfterInsert : m_table.StayInputAfterUpdate;
    if (stay && add) {
        ClearFields();
        m_changed = false;
        focusField(0);
        return;
    }
    if (stay) {
        // The fields keep what was saved; the next save updates it again.
        m_editCells = RowCells(m_editRow);
        // SetEditMode is not called on this path, so the change flag is reset here.
        m_changed = false;
        focusField(0);
        return;
    }
    // Otherwise the input ends: the fields are cleared, browse mode returns and the list takes
    // focus.
    ClearFields();
    SetEditMode(false);
    Grid->setFocus();
}

void TfrmRegistration::btnCancelClick()
{
    // The question is asked only when something was typed. Answering no keeps input mode, and in
    // the class style focus returns to the first field.
    if (m_changed && !Messages::question(m_table.CancelQuestion, m_table.CancelCaption)) {
        if (m_style == Style::Class)
            focusField(0);
        return;
    }
    ClearFields();
    SetEditMode(false);
    Grid->setFocus();
}

void TfrmRegistration::btnDelClick()
{
    const int row = Grid->currentRow();
    const QStringList cells = RowCells(row);
    // AskDelete decides what happens. Done ends quietly and Refused shows its message. Any other
    // result has its text asked under the table's delete caption, passing its defaultNo.
    const StepResult step = TRegistration::AskDelete(m_table, cells);
    if (step.kind == StepResult::Kind::Done)
        return;
    if (step.kind == StepResult::Kind::Refused) {
        AskStep(step);
        return;
    }
    if (!Messages::question(step.text, m_table.DeleteCaption, step.defaultNo))
        return;
    QString error;
    // The grid row is removed only after Delete succeeds, so a failure leaves the list as it was.
    if (!TRegistration::Delete(m_table, cells, &error)) {
        Messages::error(error);
        return;
    }
    GridDeleteRow(Grid, row);
}

void TfrmRegistration::btnPrintClick()
{
    // m_report is a QPointer, so it turns null when the report is destroyed. While one report
    // exists, another press does nothing.
    if (m_report)
        return;
    m_report = CreateReport();
    m_report->Preview();
}

bool TfrmRegistration::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Only the common style's grid takes Enter to edit, Insert to add and Delete to delete. The
    // class style's grid keeps its default keys.
    if (watched == Grid && m_style == Style::Common) {
        if (isEnter(key)) {
            btnEditClick();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            btnAddClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    // qobject_cast gives null for anything that is not a line edit, and indexOf then gives -1, so
    // only the panel's own fields take this path.
    const int field = int(Fields.indexOf(qobject_cast<QLineEdit *>(watched)));
    if (field >= 0 && isEnter(key)) {
        // Enter goes on to the next field, from the last one to 登録.
        if (field + 1 < Fields.size())
            focusField(field + 1);
        else
            btnSave->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRegistration::keyPressEvent(QKeyEvent *event)
{
    // Only an enabled button is clicked. Esc therefore cannot cancel in browse mode, and outside
    // the panel it cannot close in input mode.
    if (event->key() == Qt::Key_Escape && m_style == Style::Common) {
        // Inside the edit panel Esc cancels the input, elsewhere it closes.
        QWidget *focus = QApplication::focusWidget();
        if (focus && pnlEdit->isAncestorOf(focus)) {
            if (btnCancel->isEnabled())
                btnCancel->click();
        } else if (btnClose->isEnabled()) {
            btnClose->click();
        }
        // Esc is consumed in the common style even when neither button was enabled.
        return;
    }
    QWidget::keyPressEvent(event);
}
