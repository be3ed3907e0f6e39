/*
 * Builds the drug picker dialog, with a category combo above a five-column grid and the 選択 and 閉じる
 * buttons. Prepare must run first: it loads the categories from the drug database and shows the
 * first one through LoadCategory, which also runs each time the user activates a combo entry.
 * After the dialog is accepted, the caller reads the chosen rows through SelectedLines. Enter or a
 * double-click on the grid presses 選択 and Space presses 閉じる, so accept and reject each start from
 * one button.
 */
#include "masters/ui/FormMasterYakusokuSet.h"

#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "masters/ui/MasterEditorParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {
// The designed widths of the No., code, name, quantity and unit columns, in that order.
const int Widths[5] = {32, 60, 319, 71, 51};
} // namespace

TfrmMasterYakusokuSet::TfrmMasterYakusokuSet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("薬剤一覧"));
    setObjectName(QStringLiteral("frmMasterYakusokuSet"));
    cmbIjiKubun = new QComboBox(this);
    cmbIjiKubun->setMinimumWidth(220);
    GridList = new QTableWidget(this);
    // Row numbers to 999, IDs of six digits, names of 34 half-width
    // characters, prices "#,##0.00" to 9,999,999.00, units of four.
    SetupPresetGrid(GridList, Widths,
                    {QStringLiteral("999"), GridSampleDigits(6), QString(34, QChar(0xFF71)),
                     QStringLiteral("9,999,999.00"), QStringLiteral("カプセル")},
                    QSize(560, 360));
    GridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous selection lets Shift extend a pick over several rows, and SelectedLines takes
    // every row the selection touches.
    GridList->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // The filter sees Enter and Space before the table can use them itself.
    GridList->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("選択"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    // With autoDefault off, a focused button does not become the dialog's default, so Enter is
    // turned into 選択 only by the grid's filter.
    for (QPushButton *b : {btnOK, btnClose})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("医事区分"), this));
    top->addWidget(cmbIjiKubun, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridList, 1);
    layout->addLayout(buttons);

    connect(cmbIjiKubun, &QComboBox::activated, this, &TfrmMasterYakusokuSet::LoadCategory);
    // The double-click goes through btnOK, so it accepts exactly as 選択 does.
    connect(GridList, &QTableWidget::cellDoubleClicked, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMasterYakusokuSet::Prepare()
{
    m_categories = TPresetEditor::Categories(TDM1::DBYakuzai());
    cmbIjiKubun->clear();
    for (const TIjiKubunItem &item : m_categories)
        cmbIjiKubun->addItem(item.Text());
    // An index of -1 leaves the combo blank when there are no categories, and LoadCategory then
    // shows an empty grid.
    cmbIjiKubun->setCurrentIndex(m_categories.isEmpty() ? -1 : 0);
    LoadCategory(cmbIjiKubun->currentIndex());
}

void TfrmMasterYakusokuSet::LoadCategory(int index)
{
    // An index outside the list, such as -1 from an empty combo, gives no items and runs no query.
    m_items = index >= 0 && index < m_categories.size()
                  ? TPresetEditor::CategoryItems(TDM1::DBYakuzai(), m_categories.at(index).Code)
                  : QList<TPresetLine>{};
    FillPresetGrid(GridList, m_items);
    // The first row's code column becomes current, so keyboard moves start there.
    if (!m_items.isEmpty())
        GridList->setCurrentCell(0, 1);
    GridList->setFocus();
}

QList<TPresetLine> TfrmMasterYakusokuSet::SelectedLines() const
{
    // selectedIndexes gives one index per selected cell, so a row appears up to five times. The
    // set drops the duplicates and orders the rows ascending, which makes the output run top to
    // bottom.
    std::set<int> rows;
    for (const QModelIndex &index : GridList->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QList<TPresetLine> out;
    for (int r : rows) {
        if (r < 0 || r >= m_items.size())
            continue;
        TPresetLine l = m_items.at(r);
        // Each picked line is handed over with an empty quantity.
        l.Suryo.clear();
        out << l;
    }
    return out;
}

bool TfrmMasterYakusokuSet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GridList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter press 選択 and Space presses 閉じる. Both keys are consumed, so the table
        // does not also act on them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
        if (key == Qt::Key_Space) {
            btnClose->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
