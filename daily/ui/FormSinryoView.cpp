/*
 * Shows the item picker: three mode buttons, eleven group toggles, a search field and a
 * three-column list over a TSinryoPicker model. Every search runs through EditSearchChange, which
 * takes the row context from the host, or only a local typed-name flag when there is no host, lets
 * the model search, refills the list and recolours it, then emits Searched. ChosenID is "-1" while
 * shown without a choice, empty after a cancel, otherwise an ID, and only a real ID is passed to
 * the host as PickerChosen. Keys of the search field and the list reach eventFilter before those
 * widgets handle them.
 */
#include "daily/ui/FormSinryoView.h"

#include "core/Messages.h"
#include "core/ui/GridHelpers.h"
#include "daily/SinryoRow.h"
#include "daily/SinryoViewHost.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Each constructor points this at the newest picker, and the destructor clears it only if it still
// points at that instance.
TfrmSinryoView *frmSinryoView = nullptr;

namespace {

// Colours are given as the numbers the system stores ($00BBGGRR).
QColor StoredColor(unsigned value)
{
    // The low byte is red, the next green and the third blue, and the top byte is ignored; for
    // example 0x00FF0000 gives pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

constexpr unsigned ActiveSelection = 11990268;
constexpr unsigned IdleSelection = 14731196;

// The background of every list cell for the mode; every mode other than SetKensa and Yakusoku uses
// the default.
unsigned ModeColor(int mode)
{
    switch (mode) {
    case TSinryoPicker::SetKensa:
        return 13237683;
    case TSinryoPicker::Yakusoku:
        return 16567549;
    default:
        return 16777088;
    }
}

// Captions by button index 0 to 10; the same index selects TSinryoPicker::GroupCodes in
// GroupButtonClick.
const char *const GroupCaptions[11] = {"11 初　診", "12 再　診", "13 指　導", "14 在　宅",
                                       "20 投　薬", "30 注　射", "40 処　置", "50 手　術",
                                       "60 検　査", "70 画　像", "80 その他"};

} // namespace

TfrmSinryoView::TfrmSinryoView(TSinryoViewHost *host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    frmSinryoView = this;
    setObjectName(QStringLiteral("frmSinryoView"));
    setWindowTitle(QStringLiteral("行為選択"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    auto *modes = new QHBoxLayout;
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    // Mode buttons take no focus, so the keyboard stays in the search field or the list; the mode
    // is the button's id, so btnTandokuClick can check a button by mode.
    auto makeMode = [&](const QString &caption, int tag) {
        auto *b = new QPushButton(caption, this);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        m_modeGroup->addButton(b, tag);
        modes->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, tag] { btnTandokuClick(tag); });
        return b;
    };
    btnTandoku = makeMode(QStringLiteral("単　独 (F1)"), TSinryoPicker::Tandoku);
    btnSetKensa = makeMode(QStringLiteral("セット検査 (F2)"), TSinryoPicker::SetKensa);
    btnYakusoku = makeMode(QStringLiteral("約束処方 (F3)"), TSinryoPicker::Yakusoku);
    root->addLayout(modes);

    auto *groups = new QGridLayout;
    groups->setSpacing(2);
    // Six buttons per row: index 6 goes to row 1, column 0. The buttons are not in an exclusive
    // group; ShowPressedGroup keeps at most one of them checked.
    for (int i = 0; i < 11; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(GroupCaptions[i]), this);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { GroupButtonClick(i); });
        btnSinryo[std::size_t(i)] = b;
        groups->addWidget(b, i / 6, i % 6);
    }
    root->addLayout(groups);

    auto *searchRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("名　称　検　索"), this);
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(lp);
    searchRow->addWidget(label);
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    // Down, Escape, Enter and focus changes are handled in eventFilter before the line edit sees
    // them.
    EditSearch->installEventFilter(this);
    searchRow->addWidget(EditSearch, 1);
    root->addLayout(searchRow);

    GridYakuzai = new QTableWidget(0, 3, this);
    GridYakuzai->setObjectName(QStringLiteral("GridYakuzai"));
    GridYakuzai->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridYakuzai->setSelectionMode(QAbstractItemView::SingleSelection);
    GridYakuzai->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridYakuzai->verticalHeader()->hide();
    // The designed widths, widened to the longest values and captions of
    // every mode: codes and IDs of six digits, item names of 34 half-width
    // characters, set and preset names of 20 full-width ones, prices and
    // points to 9999999.99.
    SetGridColumns(GridYakuzai, {57, 188, 55},
                   {GridSampleDigits(6), SinryoColumnSample(ColName), QStringLiteral("9999999.99")});
    // The name column is widened to 20 full-width characters and then to every mode's captions, so
    // changing the mode needs no resizing.
    FitGridColumn(GridYakuzai, 1, GridSampleWide(20));
    for (const int mode : {TSinryoPicker::Tandoku, TSinryoPicker::SetKensa, TSinryoPicker::Yakusoku}) {
        const QStringList captions = TSinryoPicker::HeaderTexts(mode);
        for (int c = 0; c < captions.size(); ++c)
            FitGridColumn(GridYakuzai, c, captions.at(c));
    }
    KeepGridColumnsInView(GridYakuzai);
    GridYakuzai->installEventFilter(this);
    // A double click chooses the current row, as the OK button does.
    connect(GridYakuzai, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnOkClick(); });
    root->addWidget(GridYakuzai, 1);

    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("決定 (ENTER)"), this);
    btnCancel = new QPushButton(QStringLiteral("閉じる (ESC)"), this);
    btnOk->setFocusPolicy(Qt::NoFocus);
    btnCancel->setFocusPolicy(Qt::NoFocus);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // Every edit by the user (keys, paste, a committed input-method string)
    // is one change; the composition itself changes nothing.
    connect(EditSearch, &QLineEdit::textEdited, this, [this] {
        if (m_host)
            m_host->SetNameTyped(true);
        else
            m_localNameTyped = true;
        EditSearchChange();
    });

    // The first mode is set while creating: the list fills at the first search.
    btnTandoku->setChecked(true);
    // m_creating is still true, so a search started by SetMode returns at once and the list stays
    // empty until the first real search.
    btnTandokuClick(TSinryoPicker::Tandoku);
    m_creating = false;
    UpdateColors();
}

TfrmSinryoView::~TfrmSinryoView()
{
    if (frmSinryoView == this)
        frmSinryoView = nullptr;
}

TPickerContext TfrmSinryoView::Context() const
{
    // Without a host, RowCode and RowHasItem keep their defaults.
    TPickerContext c;
    if (m_host) {
        c.RowCode = m_host->PickerRowCode();
        c.RowHasItem = m_host->PickerRowHasItem();
        c.NameTyped = m_host->NameTyped();
    } else {
        c.NameTyped = m_localNameTyped;
    }
    return c;
}

void TfrmSinryoView::ShowPicker()
{
    show();
    raise();
    // "-1" marks the picker as shown with nothing chosen; HasChoice is false for it, so the host
    // is not told.
    Choose(QStringLiteral("-1"));
}

void TfrmSinryoView::HidePicker()
{
    // A "-1" left from showing becomes empty, so after hiding ChosenID is either empty or a chosen
    // ID.
    if (m_chosenID == QLatin1String("-1"))
        m_chosenID.clear();
    const bool wasVisible = isVisible();
    hide();
    // PickerHidden is sent only on a real change, so hiding an already hidden picker tells the
    // host nothing.
    if (wasVisible && m_host)
        m_host->PickerHidden();
}

bool TfrmSinryoView::HasChoice() const
{
    return !m_chosenID.isEmpty() && m_chosenID != QLatin1String("-1");
}

void TfrmSinryoView::EditSearchChange()
{
    if (m_creating)
        return;
    // Painting is off while the list is rebuilt. The error is shown only after Searched, so the
    // refilled list is already visible behind the message.
    setUpdatesEnabled(false);
    const TPickerContext context = Context();
    const bool ok = m_picker.Search(EditSearch->text(), context);
    // Group buttons follow the model only in the single-item mode.
    if (m_picker.PickerMode() == TSinryoPicker::Tandoku)
        ShowPressedGroup(m_picker.PressedGroup());
    FillList();
    if (m_picker.ClearSearchField() && !EditSearch->text().isEmpty()) {
        // The field is cleared with its signals blocked, so no change handler runs for this clear.
        const QSignalBlocker block(EditSearch);
        EditSearch->clear();
    }
    EditSearch->setModified(false);
    UpdateColors();
    setUpdatesEnabled(true);
    emit Searched();
    if (!ok) {
        if (m_picker.PickerMode() == TSinryoPicker::Tandoku)
            Messages::error(QStringLiteral("薬剤テーブルへの参照が壊れています。"));
        else
            Messages::error(m_picker.FailureText());
    }
}

void TfrmSinryoView::SearchFor(const QString &text)
{
    {
        // The block ends before the search, so only setText is silent and the search itself runs
        // normally.
        const QSignalBlocker block(EditSearch);
        EditSearch->setText(text);
    }
    EditSearchChange();
}

void TfrmSinryoView::SetGroupFilter(int group)
{
    // Only the model's filter changes; the list stays as it is until the next search.
    m_picker.SetGroupFilter(group);
}

void TfrmSinryoView::FillList()
{
    GridYakuzai->setHorizontalHeaderLabels(TSinryoPicker::HeaderTexts(m_picker.PickerMode()));
    const QList<TPickerRow> &rows = m_picker.Rows();
    GridYakuzai->clearContents();
    GridYakuzai->setRowCount(int(rows.size()));
    const QColor cellColor = StoredColor(ModeColor(m_picker.PickerMode()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            // Cells.value gives an empty text for a cell the row lacks; every column except the
            // name (column 1) is right-aligned.
            auto *item = new QTableWidgetItem(rows[r].Cells.value(c));
            item->setBackground(cellColor);
            if (c != 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridYakuzai->setItem(r, c, item);
        }
    }
    // The current row comes from the model; a negative value leaves the list without a current
    // cell.
    if (m_picker.CurrentRow() >= 0) {
        GridYakuzai->setCurrentCell(m_picker.CurrentRow(), 0);
        GridYakuzai->scrollToItem(GridYakuzai->item(m_picker.CurrentRow(), 0));
    }
}

void TfrmSinryoView::ShowPressedGroup(int group)
{
    const int index = TSinryoPicker::GroupIndex(group);
    // Only the button at the group's index is checked; an index outside 0 to 10 leaves every
    // button unchecked.
    for (int i = 0; i < 11; ++i)
        btnSinryo[std::size_t(i)]->setChecked(i == index);
}

void TfrmSinryoView::UpdateColors()
{
    // The selected cell stands out while the user searches or walks the list.
    const bool active = !EditSearch->text().isEmpty() || GridYakuzai->hasFocus();
    QPalette p = GridYakuzai->palette();
    p.setColor(QPalette::Highlight, StoredColor(active ? ActiveSelection : IdleSelection));
    p.setColor(QPalette::HighlightedText, active ? Qt::black : Qt::white);
    // The inactive group is set as well, so the colours stay the same while focus is in another
    // window, such as the item grid.
    p.setColor(QPalette::Inactive, QPalette::Highlight, StoredColor(active ? ActiveSelection : IdleSelection));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, active ? Qt::black : Qt::white);
    GridYakuzai->setPalette(p);
}

void TfrmSinryoView::btnTandokuClick(int mode)
{
    // The button is checked here too, so calls from code (such as the constructor) show the mode.
    if (QAbstractButton *b = m_modeGroup->button(mode))
        b->setChecked(true);
    // The list is searched again only when the model's SetMode returns true.
    if (m_picker.SetMode(mode))
        EditSearchChange();
    if (isVisible())
        EditSearch->setFocus();
    // Headers are set even when no search ran, so an empty list still shows the mode's captions.
    GridYakuzai->setHorizontalHeaderLabels(TSinryoPicker::HeaderTexts(m_picker.PickerMode()));
}

void TfrmSinryoView::GroupButtonClick(int index)
{
    if (index < 0 || index >= 11)
        return;
    QPushButton *b = btnSinryo[std::size_t(index)];
    // After the click, checked means the group was just pressed and unchecked means it was
    // released.
    if (b->isChecked()) {
        ShowPressedGroup(TSinryoPicker::GroupCodes[std::size_t(index)]);
        m_picker.GroupPressed(TSinryoPicker::GroupCodes[std::size_t(index)]);
    } else {
        m_picker.GroupReleased();
    }
    // Groups filter single items only.
    if (m_picker.PickerMode() != TSinryoPicker::Tandoku) {
        // The mode buttons are exclusive, so checking this one unchecks the others.
        btnTandoku->setChecked(true);
        m_picker.SetMode(TSinryoPicker::Tandoku);
    }
    EditSearchChange();
    EditSearch->setFocus();
}

int TfrmSinryoView::CurrentEntry() const
{
    const int row = GridYakuzai->currentRow();
    // A list row beyond the model's rows counts as none (-1).
    return row >= 0 && row < m_picker.Rows().size() ? row : -1;
}

const TPickerRow *TfrmSinryoView::CurrentItem() const
{
    const int row = CurrentEntry();
    // The pointer points into the model's row list and is only good until a search changes those
    // rows.
    return row < 0 ? nullptr : &m_picker.Rows()[row];
}

void TfrmSinryoView::btnOkClick()
{
    // With an empty list or no current row, nothing happens.
    if (const TPickerRow *row = CurrentItem())
        Choose(row->ID);
}

void TfrmSinryoView::btnCancelClick()
{
    // The host hears the cancel first; then the choice is cleared and HidePicker sends
    // PickerHidden if the picker was visible.
    if (m_host)
        m_host->PickerCancelled();
    Choose(QString());
    HidePicker();
}

void TfrmSinryoView::Choose(const QString &id)
{
    m_chosenID = id;
    // "-1" and an empty ID are stored without telling the host.
    if (HasChoice() && m_host)
        m_host->PickerChosen();
}

bool TfrmSinryoView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditSearch) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            switch (k->key()) {
            case Qt::Key_Down:
                // Down hands the keys to the list, so the arrow keys walk it.
                GridYakuzai->setFocus();
                return true;
            case Qt::Key_Escape:
                btnCancelClick();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter with text chooses the current row. With an empty field it clears the group
                // filter and the group buttons and lists again.
                if (!EditSearch->text().isEmpty()) {
                    btnOkClick();
                } else {
                    m_picker.SetGroupFilter(0);
                    ShowPressedGroup(0);
                    EditSearchChange();
                }
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            QPalette p = EditSearch->palette();
            // On focus out the field takes this window's base colour.
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? StoredColor(ActiveSelection)
                                                                        : palette().color(QPalette::Base));
            EditSearch->setPalette(p);
        }
    } else if (watched == GridYakuzai) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                btnOkClick();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                btnCancelClick();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The highlight depends on the list having focus, so each focus change recolours it.
            UpdateColors();
        }
    }
    return QWidget::eventFilter(watched, event);
}
