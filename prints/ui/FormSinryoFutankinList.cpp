/*
 * Shows the patients of one treatment month with their medical fee, drug share, copay, deduction
 * and claim, filtered by a view radio button and an insurance kind. SinryoFutankin::LoadRows fills
 * the grid, and FillGrid also keeps the loaded rows in m_loaded for their Seen and DataVersion
 * values. In edit mode, the first key typed or the first committed change in a row takes a
 * TPatientHold on that patient. cellChanged then checks the amount and recomputes the claim.
 * SaveRow writes the row when the cursor leaves it, when focus leaves the grid, or before a button
 * action or close, then releases the hold and shows the stored values again. m_filling stops the
 * window's own cell writes from being handled as user edits.
 */
#include "prints/ui/FormSinryoFutankinList.h"

#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/UnitShare.h"
#include "core/ui/Common.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/GridHelpers.h"
#include "daily/Futankin.h"
#include "prints/ui/RepSinryoFutankinList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

// The open default list, if there is one. The default constructor sets it, the destructor clears
// it, and Execute uses it to reuse the window.
TfrmSinryoFutankinList *frmSinryoFutankinList = nullptr;

namespace {

const QColor kStripe1(0xF2, 0xF2, 0xF2);  // light grey
const QColor kStripe2(0xFF, 0xFF, 0xB9);  // light yellow
// The deduction and claim columns, from ColKojo on, use this colour on every row instead of the
// stripes.
const QColor kComputed(0xF2, 0xF2, 0xF2); // deduction and claim columns

constexpr int kStoredRole = Qt::UserRole;      // 性別 as stored
constexpr int kLastGoodRole = Qt::UserRole + 1; // an amount cell's last accepted text

// The four columns that take input. ColSeikyu is left out because cellChanged computes it.
bool isAmountCol(int col) { return col >= TfrmSinryoFutankinList::ColIryoHi && col <= TfrmSinryoFutankinList::ColKojo; }

// Amounts shown with thousands separators and typed as digits.
class AmountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The first key typed into a row's cell: false refuses the key.
    std::function<bool(int row)> OnTyped;
    // After a refused key, once the editor has gone.
    std::function<void(int row)> OnRefused;

protected:
    // From ColIryoHi on, text that parses as an integer is redrawn through Futankin::FormatYen.
    // All of these columns are right aligned, including text that does not parse, such as empty
    // text or the blank row.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < TfrmSinryoFutankinList::ColIryoHi)
            return;
        bool ok = false;
        const qint64 v = option->text.toLongLong(&ok);
        if (ok)
            option->text = Futankin::FormatYen(v);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    // Each edit asks OnTyped with the row. When the answer is false, the editor closes with
    // RevertModelCache before OnRefused runs, so the refused text never reaches the cell.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            InstallDigitsValidator(edit, 8, QStringLiteral(","));
            edit->setAlignment(Qt::AlignRight);
            const int row = index.row();
            connect(edit, &QLineEdit::textEdited, edit, [this, edit, row] {
                // Without OnTyped every key is accepted. Once holdRow holds the row's patient, it
                // returns true at once.
                if (!OnTyped || OnTyped(row))
                    return;
                // Closed before anything is said, so that nothing typed is
                // handed to the cell when the message takes the focus.
                emit const_cast<AmountDelegate *>(this)->closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
                if (OnRefused)
                    OnRefused(row);
            });
        }
        return w;
    }
};

} // namespace

// Only this constructor registers the window in frmSinryoFutankinList. A window built with
// explicit rules, as in the tests, leaves that pointer alone.
TfrmSinryoFutankinList::TfrmSinryoFutankinList(QWidget *parent)
    : TfrmSinryoFutankinList(TFutankinWindowRules(), parent)
{
    frmSinryoFutankinList = this;
}

TfrmSinryoFutankinList::TfrmSinryoFutankinList(const TFutankinWindowRules &rules, QWidget *parent)
    : QWidget(parent), Rules(rules)
{
    // The window is deleted when it closes, and its destructor clears frmSinryoFutankinList.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("診療負担金一覧"));
    // The wait cursor stays on until the first view has loaded at the end of the constructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *monthBox = new QGroupBox(QStringLiteral("診療処理月の選択"), this);
    auto *monthLayout = new QVBoxLayout(monthBox);
    cmbMonth = new QComboBox(monthBox);
    monthLayout->addWidget(cmbMonth);
    top->addWidget(monthBox);

    pnlCheckBox = new QGroupBox(QStringLiteral("表示の選択"), this);
    auto *viewLayout = new QHBoxLayout(pnlCheckBox);
    rbAll = new QRadioButton(QStringLiteral("登録患者"), pnlCheckBox);
    rbIryoHi = new QRadioButton(QStringLiteral("医療費がある患者"), pnlCheckBox);
    rbHutankin = new QRadioButton(QStringLiteral("負担金がある患者"), pnlCheckBox);
    rbHutanZero = new QRadioButton(QStringLiteral("請求額がある患者"), pnlCheckBox);
    auto *views = new QButtonGroup(this);
    int id = 0;
    // The buttons get ids 0 to 3 in this order. These are the mode values read back from
    // FutanListMode below.
    for (QRadioButton *rb : {rbAll, rbIryoHi, rbHutankin, rbHutanZero}) {
        viewLayout->addWidget(rb);
        views->addButton(rb, id++);
    }
    viewLayout->addWidget(new QLabel(QStringLiteral("保険の種類"), pnlCheckBox));
    cmbHoken = new QComboBox(pnlCheckBox);
    cmbHoken->setMaxVisibleItems(12);
    viewLayout->addWidget(cmbHoken);
    top->addWidget(pnlCheckBox, 1);
    layout->addLayout(top);

    // The grid starts with one row, and FillGrid never leaves it with fewer than one.
    GridList = new QTableWidget(1, ColCount, this);
    GridList->setHorizontalHeaderLabels({QStringLiteral("番号"), QString(), QStringLiteral("氏　　名"),
                                         QStringLiteral("フリカナ"), QStringLiteral("性別"), QStringLiteral("医療費"),
                                         QStringLiteral("薬剤負担"), QStringLiteral("一部負担"), QStringLiteral("控除額"),
                                         QStringLiteral("請求額")});
    GridList->setColumnHidden(ColID, true);
    GridList->verticalHeader()->hide();
    GridList->verticalHeader()->setDefaultSectionSize(18);
    GridList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited until btnEditClick switches on edit mode.
    GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *delegate = new AmountDelegate(GridList);
    // Typing in an editor and committing a cell go through the same holdRow and refuseHeldRow.
    delegate->OnTyped = [this](int row) { return holdRow(row); };
    delegate->OnRefused = [this](int row) { refuseHeldRow(row); };
    GridList->setItemDelegate(delegate);
    // Every column shows its longest value: numbers to 999999, names and
    // readings of 20 characters, amounts to 9,999,999.
    const QString samples[ColCount] = {GridSampleDigits(6), QString(), GridSampleWide(20), QString(20, QChar(0xFF71)),
                                       QStringLiteral("女"), GridSampleAmount(), GridSampleAmount(),
                                       GridSampleAmount(), GridSampleAmount(), GridSampleAmount()};
    for (int c = 0; c < ColCount; ++c)
        if (c != ColID) {
            GridList->setColumnWidth(c, 0);
            FitGridColumn(GridList, c, samples[c]);
        }
    KeepGridColumnsInView(GridList);
    layout->addWidget(GridList, 1);

    auto *buttons = new QHBoxLayout;
    btnKoujyoCal = new QPushButton(QStringLiteral("控除額再計算"), this);
    btnEdit = new QPushButton(QStringLiteral("修正開始"), this);
    btnPrint = new QPushButton(QStringLiteral("印刷"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnClose->setToolTip(QStringLiteral("(ESC)"));
    buttons->addWidget(btnKoujyoCal);
    buttons->addWidget(btnEdit);
    // A list that only reads offers neither.
    btnKoujyoCal->setVisible(!Rules.ReadOnly);
    btnEdit->setVisible(!Rules.ReadOnly);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    SetEditMode(false);
    LoadMonths();
    LoadHokenCombo();

    connect(cmbMonth, &QComboBox::activated, this, [this] { ReloadView(); });
    connect(cmbHoken, &QComboBox::activated, this, [this] { ReloadView(); });
    connect(views, &QButtonGroup::idClicked, this, &TfrmSinryoFutankinList::viewClicked);
    connect(GridList, &QTableWidget::itemChanged, this, &TfrmSinryoFutankinList::cellChanged);
    connect(GridList, &QTableWidget::currentCellChanged, this, &TfrmSinryoFutankinList::currentCellChanged);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmSinryoFutankinList::btnEditClick);
    connect(btnKoujyoCal, &QPushButton::clicked, this, &TfrmSinryoFutankinList::btnKoujyoCalClick);
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // When focus moves from the grid or its editor to a widget outside it, the current row is
    // saved. When focus enters the grid from outside while no month exists and the list can be
    // edited, the user is told to set the processing month.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *w) { return w && (w == GridList || GridList->isAncestorOf(w)); };
        if (inGrid(old) && !inGrid(now))
            SaveRow(GridList->currentRow());
        if (now == GridList && !inGrid(old) && cmbMonth->count() == 0 && !Rules.ReadOnly)
            Messages::info(QStringLiteral("処理年月が未定です．．．処理年月の設定を行ってください。"),
                           QStringLiteral("処理年月エラー"));
    });

    // The last view; its click loads the grid.
    const int mode = RegReadInteger(QStringLiteral("FutanListMode"), Rules.DefaultView);
    QRadioButton *rb = mode == 0 ? rbAll : mode == 1 ? rbIryoHi : mode == 2 ? rbHutankin : rbHutanZero;
    rb->setChecked(true);
    viewClicked(View());
    QApplication::restoreOverrideCursor();
}

TfrmSinryoFutankinList::~TfrmSinryoFutankinList()
{
    if (frmSinryoFutankinList == this)
        frmSinryoFutankinList = nullptr;
}

// Reuses and raises the open list instead of building a second one.
void TfrmSinryoFutankinList::Execute()
{
    if (frmSinryoFutankinList) {
        frmSinryoFutankinList->show();
        frmSinryoFutankinList->raise();
        frmSinryoFutankinList->activateWindow();
        return;
    }
    OpenChildWindow(new TfrmSinryoFutankinList);
}

// 0 means no month is chosen. ReloadView, the buttons and closeEvent treat 0 as nothing to do.
int TfrmSinryoFutankinList::Month() const
{
    return cmbMonth->currentIndex() < 0 ? 0 : cmbMonth->currentData().toInt();
}

// Maps the checked radio button to a SinryoFutankin view. ViewAll is the result when none of the
// other three is checked.
int TfrmSinryoFutankinList::View() const
{
    if (rbIryoHi->isChecked())
        return SinryoFutankin::ViewIryoHi;
    if (rbHutankin->isChecked())
        return SinryoFutankin::ViewHutankin;
    if (rbHutanZero->isChecked())
        return SinryoFutankin::ViewHutanZero;
    return SinryoFutankin::ViewAll;
}

// Adds the months in the order Months returns them and selects the first one. Any error is shown
// after the months that were returned have been added.
void TfrmSinryoFutankinList::LoadMonths()
{
    QString error;
    for (int month : SinryoFutankin::Months(TDM1::DBIryo(), &error))
        cmbMonth->addItem(WarekiNengetuBun(month), month);
    if (cmbMonth->count() > 0)
        cmbMonth->setCurrentIndex(0);
    if (!error.isEmpty())
        Messages::error(error);
}

// ReloadView passes the index minus one, so the first choice reaches LoadRows as -1.
void TfrmSinryoFutankinList::LoadHokenCombo()
{
    cmbHoken->addItems(SinryoFutankin::HokenChoices());
    cmbHoken->setCurrentIndex(0);
}

// With ViewOnClick, each click stores the view. Otherwise closeEvent stores the view when the
// window closes.
void TfrmSinryoFutankinList::viewClicked(int view)
{
    if (Rules.ViewOnClick)
        RegWriteInteger(QStringLiteral("FutanListMode"), view);
    ReloadView();
}

// With no month, the grid keeps whatever it showed before.
void TfrmSinryoFutankinList::ReloadView()
{
    if (Month() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const QList<TFutankinRow> rows =
        SinryoFutankin::LoadRows(TDM1::DBIryo(), View(), Month(), cmbHoken->currentIndex() - 1, &error, Rules.Views);
    FillGrid(rows);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Messages::error(error);
}

// Every cell gets a new item. For example, row 0 is grey and row 1 is yellow in the columns before
// ColKojo. Claim cells can be reached but not selected. Amount cells record their text as the last
// accepted value, so that a refused edit can be undone.
void TfrmSinryoFutankinList::setCell(int row, int col, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (col == ColSeikyu)
        flags = Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setBackground(col >= ColKojo ? kComputed : row % 2 == 0 ? kStripe1 : kStripe2);
    if (isAmountCol(col))
        item->setData(kLastGoodRole, text);
    GridList->setItem(row, col, item);
}

// A hold from the old rows is released before the rows are replaced. With m_filling set, the
// itemChanged signals raised here are ignored. Row 0 is blanked first, so an empty result shows
// one blank read-only row.
void TfrmSinryoFutankinList::FillGrid(const QList<TFutankinRow> &rows)
{
    m_hold.release();
    m_loaded = rows;
    m_filling = true;
    GridList->setUpdatesEnabled(false);
    GridList->clearContents();
    GridList->setRowCount(qMax<int>(1, int(rows.size())));
    for (int c = 0; c < ColCount; ++c)
        setCell(0, c, QString());
    for (int r = 0; r < rows.size(); ++r) {
        const TFutankinRow &row = rows.at(r);
        const std::array<QString, 5> amounts = row.Amounts();
        const QString cells[ColCount] = {QString::number(r + 1), row.KanjaID, row.Simei, row.Furigana,
                                         SinryoFutankin::SexText(row.Sex), amounts[0], amounts[1], amounts[2],
                                         amounts[3], amounts[4]};
        for (int c = 0; c < ColCount; ++c)
            setCell(r, c, cells[c]);
        // The sex cell shows SexText but keeps the stored value under kStoredRole for RowAt. An
        // empty display becomes a full-width space, and the text is blue when the stored value is
        // 1 and red otherwise.
        QTableWidgetItem *sex = GridList->item(r, ColSex);
        sex->setData(kStoredRole, row.Sex);
        if (sex->text().isEmpty())
            sex->setText(QStringLiteral("　"));
        sex->setForeground(row.Sex.trimmed() == QLatin1String("1") ? Qt::blue : Qt::red);
        sex->setTextAlignment(Qt::AlignCenter);
        // Only a patient's amounts take input.
        for (int c = ColIryoHi; c <= ColKojo; ++c)
            GridList->item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    GridList->setUpdatesEnabled(true);
    m_filling = false;
}

// Builds a row from the grid's current text, the stored sex and the Seen and DataVersion of the
// matching loaded row. The blank row, which has no loaded row, keeps the defaults.
TFutankinRow TfrmSinryoFutankinList::RowAt(int row) const
{
    const auto text = [this, row](int col) {
        const QTableWidgetItem *item = GridList->item(row, col);
        return item ? item->text() : QString();
    };
    TFutankinRow r;
    r.KanjaID = text(ColID);
    r.Simei = text(ColName);
    r.Furigana = text(ColKana);
    const QTableWidgetItem *sex = GridList->item(row, ColSex);
    r.Sex = sex ? sex->data(kStoredRole).toString() : QString();
    r.IryoHi = text(ColIryoHi);
    r.Yakuzai = text(ColYakuzai);
    r.Itibu = text(ColItibu);
    r.Kojo = text(ColKojo);
    r.Seikyu = text(ColSeikyu);
    if (row >= 0 && row < m_loaded.size()) {
        r.Seen = m_loaded.at(row).Seen;
        r.DataVersion = m_loaded.at(row).DataVersion;
    }
    return r;
}

QList<TFutankinRow> TfrmSinryoFutankinList::Rows() const
{
    QList<TFutankinRow> rows;
    for (int r = 0; r < GridList->rowCount(); ++r)
        rows << RowAt(r);
    return rows;
}

// The filter panel is disabled while editing, so the rows cannot be reloaded under an open edit.
void TfrmSinryoFutankinList::SetEditMode(bool on)
{
    EditMode = on ? 1 : 0;
    pnlCheckBox->setEnabled(!on);
}

// After the patient is held, the amount is checked. A refused amount restores kLastGoodRole. An
// accepted one becomes the new last good value. A change to the medical fee leaves the claim as it
// is. Any other amount recomputes the claim through EditedClaim.
void TfrmSinryoFutankinList::cellChanged(QTableWidgetItem *item)
{
    if (m_filling || !isAmountCol(item->column()))
        return;
    const int row = item->row();
    const int col = item->column();
    if (!holdRow(row)) {
        refuseHeldRow(row);
        return;
    }
    if (!SinryoFutankin::TypedAmount(item->text())) {
        // Refused: the cell goes back to what it held.
        m_filling = true;
        item->setText(item->data(kLastGoodRole).toString());
        m_filling = false;
        Messages::warning(SinryoFutankin::AmountRefusal());
        return;
    }
    item->setData(kLastGoodRole, item->text());
    if (col == ColIryoHi)
        return;
    const QString claim = QString::number(SinryoFutankin::EditedClaim(RowAt(row)));
    QTableWidgetItem *seikyu = GridList->item(row, ColSeikyu);
    // A copay edit that changes the claim is flagged, and SaveRow passes the flag on.
    if (col == ColItibu && claim != seikyu->text())
        CopayEdited = 1;
    m_filling = true;
    seikyu->setText(claim);
    m_filling = false;
}

// Moving to another row saves the previous one. Moving to a column that is not an amount moves the
// cursor to ColIryoHi. That move stays on the same row, so it does not save again.
void TfrmSinryoFutankinList::currentCellChanged(int row, int col, int prevRow, int)
{
    if (!EditMode || m_filling)
        return;
    if (prevRow >= 0 && row != prevRow)
        SaveRow(prevRow);
    if (row >= 0 && !isAmountCol(col))
        GridList->setCurrentCell(row, ColIryoHi);
}

// Returns true without a database call for the blank row, for an ID that is not positive, and for
// the patient already held. It returns false only when TPatientHold::take cannot hold the patient.
bool TfrmSinryoFutankinList::holdRow(int row)
{
    if (row < 0 || row >= m_loaded.size())
        return true;
    const int patient = m_loaded.at(row).KanjaID.trimmed().toInt();
    if (patient <= 0 || m_hold.patientID() == patient)
        return true;
    TPatientHold hold = TPatientHold::take(TDM1::DBIryo(), patient);
    if (!hold.held())
        return false;
    m_hold = std::move(hold);
    return true;
}

// Clears the copay flag and puts the stored amounts back, so nothing typed for a patient held
// elsewhere is kept.
void TfrmSinryoFutankinList::refuseHeldRow(int row)
{
    CopayEdited = 0;
    showStored(row);
    Messages::warning(PatientHeldElsewhereMessage());
}

// Reloads the row from the database and replaces its m_loaded entry, so the next save compares
// against what is stored now. The five values from Amounts fill ColIryoHi through ColSeikyu in
// order.
void TfrmSinryoFutankinList::showStored(int row)
{
    if (row < 0 || row >= m_loaded.size() || m_loaded.at(row).KanjaID.isEmpty())
        return;
    TFutankinRow stored;
    if (!SinryoFutankin::LoadRow(TDM1::DBIryo(), Month(), m_loaded.at(row).KanjaID.toInt(), &stored))
        return;
    m_loaded[row] = stored;
    const std::array<QString, 5> amounts = stored.Amounts();
    m_filling = true;
    for (int c = ColIryoHi; c <= ColSeikyu; ++c) {
        QTableWidgetItem *item = GridList->item(row, c);
        item->setText(amounts[c - ColIryoHi]);
        if (isAmountCol(c))
            item->setData(kLastGoodRole, item->text());
    }
    m_filling = false;
}

// The copay flag is read and cleared first, so it never carries over to another row. When edit
// mode is off or the row is invalid, only the hold is released.
void TfrmSinryoFutankinList::SaveRow(int row)
{
    const bool edited = CopayEdited == 1;
    CopayEdited = 0;
    if (!EditMode || row < 0 || row >= GridList->rowCount()) {
        m_hold.release();
        return;
    }
    QString error;
    const SinryoFutankin::SaveResult result =
        SinryoFutankin::SaveRow(TDM1::DBIryo(), Month(), RowAt(row), edited, &error);
    // The row is saved or left: the patient is free for the others.
    m_hold.release();
    switch (result) {
    case SinryoFutankin::SaveResult::Nothing:
        break;
    case SinryoFutankin::SaveResult::Saved:
    case SinryoFutankin::SaveResult::ChangedElsewhere:
        // What is compared next time is what is stored now.
        showStored(row);
        if (result == SinryoFutankin::SaveResult::ChangedElsewhere)
            Messages::warning(error);
        break;
    case SinryoFutankin::SaveResult::PatientGone:
        Messages::warning(error);
        // The list is read again without him, once the grid has moved.
        QMetaObject::invokeMethod(this, [this] { ReloadView(); }, Qt::QueuedConnection);
        break;
    case SinryoFutankin::SaveResult::BadAmount:
    case SinryoFutankin::SaveResult::Failed:
        Messages::error(error);
        break;
    }
}

// setModelData raises itemChanged, so cellChanged checks the open editor's text and recomputes the
// claim before the row is saved.
void TfrmSinryoFutankinList::LeaveGrid()
{
    // An open cell editor hands its text to the cell first.
    const QModelIndex current = GridList->currentIndex();
    if (QWidget *editor = current.isValid() ? GridList->indexWidget(current) : nullptr)
        GridList->itemDelegate()->setModelData(editor, GridList->model(), current);
    SaveRow(GridList->currentRow());
}

// Turning edit mode on places the cursor on the first amount of the current row, or of row 0.
// Turning it off commits and saves the row before editing stops.
void TfrmSinryoFutankinList::btnEditClick()
{
    if (Rules.ReadOnly)
        return;
    if (!EditMode) {
        SetEditMode(true);
        GridList->setEditTriggers(QAbstractItemView::AllEditTriggers);
        btnEdit->setText(QStringLiteral("修正中"));
        btnEdit->setStyleSheet(QStringLiteral("color: red"));
        GridList->setCurrentCell(qMax(0, GridList->currentRow()), ColIryoHi);
    } else {
        LeaveGrid();
        SetEditMode(false);
        GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        btnEdit->setText(QStringLiteral("修正開始"));
        btnEdit->setStyleSheet(QString());
    }
    GridList->setFocus();
}

// The window is disabled during the recalculation. The grid is reloaded only when at least one row
// changed.
void TfrmSinryoFutankinList::btnKoujyoCalClick()
{
    if (Rules.ReadOnly)
        return;
    LeaveGrid();
    if (Month() == 0)
        return;
    if (!Messages::okCancel(SinryoFutankin::RecalcQuestion(Month()), QString(), false, Messages::Icon::Information))
        return;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int rows = 0;
    QString error;
    const bool ok = SinryoFutankin::Recalculate(TDM1::DBIryo(), Month(), &rows, &error);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (!ok)
        Messages::error(error);
    else if (rows > 0)
        ReloadView();
}

// The open row is committed first, so the preview shows what was typed. The report is created with
// this window as parent when rptSinryoFutankinList is null.
void TfrmSinryoFutankinList::btnPrintClick()
{
    LeaveGrid();
    if (Month() == 0) {
        Messages::info(QStringLiteral("処理年月を指定してください。"), QStringLiteral("印刷エラー"));
        return;
    }
    if (!rptSinryoFutankinList)
        new TrptSinryoFutankinList(this);
    rptSinryoFutankinList->PreviewGrid(Rows(), cmbHoken->currentIndex(), Month());
}

// The view is stored here only when clicks do not store it. A read-only list closes without
// saving. Otherwise, when MonthHasRows returns false for the chosen month, a negative answer to
// CloseQuestion keeps the window open.
void TfrmSinryoFutankinList::closeEvent(QCloseEvent *e)
{
    if (!Rules.ViewOnClick)
        RegWriteInteger(QStringLiteral("FutanListMode"), View());
    if (Rules.ReadOnly) {
        QWidget::closeEvent(e);
        return;
    }
    LeaveGrid();
    if (Month() != 0 && SinryoFutankin::MonthHasRows(TDM1::DBIryo(), Month()) == false
        && !Messages::question(SinryoFutankin::CloseQuestion(Month()), QStringLiteral("終了の問い合わせ"))) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TfrmSinryoFutankinList::keyPressEvent(QKeyEvent *e)
{
    // Escape goes through the close button, so it follows the same close path, including
    // closeEvent's checks.
    if (e->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    QWidget::keyPressEvent(e);
}
