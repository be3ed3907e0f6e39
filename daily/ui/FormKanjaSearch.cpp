/*
 * A modal patient picker. On its first showing it lists every patient and puts the count in the
 * caption; Search refills the list from the two typed prefixes. An event filter on both fields and
 * the list decides what the Enter, Down and Esc keys do. Execute runs the dialog and turns its
 * result into a patient number, or 0.
 */
#include "daily/ui/FormKanjaSearch.h"

#include "core/ui/ButtonKeys.h"
#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/KeyFilters.h"
#include "daily/KanjaSearch.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Hourglass while the list is read.
struct WaitCursor {
    // Scoped guard: the override cursor is restored when the reading scope ends, even on an early
    // return.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// No button is the default or auto-default, so Enter never presses a button by itself; the event
// filter alone decides what it does.
QPushButton *makeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

int TfrmKanjaSearch::Execute(QWidget *parent)
{
    // The dialog has a parent, so something else may delete it while exec runs; the QPointer then
    // becomes null, nothing is read from it, and the result is 0.
    QPointer<TfrmKanjaSearch> dlg = new TfrmKanjaSearch(parent);
    const int result = dlg->exec();
    int id = 0;
    if (dlg) {
        // Only ResultChosen yields a number; done(-1), a rejection or any other result returns 0.
        if (result == ResultChosen)
            id = dlg->SelectedKanjaId();
        delete dlg;
    }
    return id;
}

TfrmKanjaSearch::TfrmKanjaSearch(QWidget *parent) : QDialog(parent)
{
    // Enter chooses in the list and searches in the fields, nothing more.
    KeepEnterKey(this);
    setWindowTitle(QStringLiteral("患者検索"));
    resize(322, 585);

    EditFurigana = new QLineEdit(this);
    EditFurigana->setObjectName(QStringLiteral("EditFurigana"));
    EditFurigana->setMaxLength(20);
    InstallHankakuKana(EditFurigana);
    EditSimei = new QLineEdit(this);
    EditSimei->setObjectName(QStringLiteral("EditSimei"));
    EditSimei->setMaxLength(20);
    btnExec = makeButton(QStringLiteral("検索実行"), this);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("ﾌﾘｶﾞﾅ"), this), 0, 0);
    fields->addWidget(EditFurigana, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("氏　名"), this), 1, 0);
    fields->addWidget(EditSimei, 1, 1);
    fields->addWidget(btnExec, 0, 2, 2, 1);

    GridKanjaList = new QTableWidget(0, 3, this);
    GridKanjaList->setObjectName(QStringLiteral("GridKanjaList"));
    GridKanjaList->setHorizontalHeaderLabels(
        {QStringLiteral("患者番号"), QStringLiteral("氏名"), QStringLiteral("フリカナ")});
    GridKanjaList->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    GridKanjaList->verticalHeader()->hide();
    // The designed widths, widened to the longest values: numbers of 8
    // digits, names and readings of 20 characters.
    SetGridColumns(GridKanjaList, {64, 107, 128}, {GridSampleDigits(8), GridSampleWide(20), QString(20, QChar(0xFF71))});
    GridKanjaList->verticalHeader()->setDefaultSectionSize(20);
    GridKanjaList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridKanjaList->setSelectionMode(QAbstractItemView::SingleSelection);
    GridKanjaList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridKanjaList->setWordWrap(false);
    GridKanjaList->setAlternatingRowColors(true);
    QPalette pal = GridKanjaList->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xFF, 0xFF, 0xCE));
    // Navy selection while the list has the focus, as on every list here.
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    GridKanjaList->setPalette(pal);

    btnOK = makeButton(QStringLiteral("選　択"), this);
    btnCancel = makeButton(QStringLiteral("キャンセル"), this);
    auto *buttons = new QGridLayout;
    buttons->addWidget(btnOK, 0, 0);
    buttons->addWidget(btnCancel, 0, 1);
    buttons->addWidget(new QLabel(QStringLiteral("（ＥＮＴＥＲ）"), this), 1, 0, Qt::AlignHCenter);
    buttons->addWidget(new QLabel(QStringLiteral("（ＥＳＣ）"), this), 1, 1, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(GridKanjaList, 1);
    layout->addLayout(buttons);

    connect(btnExec, &QPushButton::clicked, this, &TfrmKanjaSearch::btnExecClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmKanjaSearch::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmKanjaSearch::btnCancelClick);
    connect(GridKanjaList, &QTableWidget::cellDoubleClicked, this, &TfrmKanjaSearch::btnOKClick);

    // The filter on these three widgets handles select-on-focus and the Down, Enter and Esc keys.
    for (QWidget *w : {static_cast<QWidget *>(EditFurigana), static_cast<QWidget *>(EditSimei),
                       static_cast<QWidget *>(GridKanjaList)})
        w->installEventFilter(this);
}

void TfrmKanjaSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The full list is read on the first showing only; later showings keep the last search.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmKanjaSearch::FormShow()
{
    WaitCursor wait;
    const QSqlDatabase db = TDM1::DBIryo();
    // The count and the list come from two separate reads.
    const int count = TKanjaSearch::CountAll(db);
    setWindowTitle(QStringLiteral("患者検索（%1人）").arg(count));
    fillGrid(TKanjaSearch::ListAll(db));
    EditFurigana->setFocus();
}

void TfrmKanjaSearch::btnExecClick()
{
    WaitCursor wait;
    fillGrid(TKanjaSearch::Search(TDM1::DBIryo(), EditFurigana->text(), EditSimei->text()));
}

void TfrmKanjaSearch::fillGrid(const QList<TKanjaSearch::Row> &rows)
{
    // Painting stays off while the rows are replaced, so the table is not redrawn once for each
    // cell.
    GridKanjaList->setUpdatesEnabled(false);
    GridKanjaList->clearContents();
    GridKanjaList->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *num = new QTableWidgetItem(QString::number(rows.at(i).kanjaId));
        num->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridKanjaList->setItem(i, 0, num);
        GridKanjaList->setItem(i, 1, new QTableWidgetItem(rows.at(i).simei));
        GridKanjaList->setItem(i, 2, new QTableWidgetItem(rows.at(i).furigana));
    }
    // An empty result leaves no current row, so SelectedKanjaId returns 0 and Choose does nothing.
    if (!rows.isEmpty())
        GridKanjaList->setCurrentCell(0, 0);
    GridKanjaList->setUpdatesEnabled(true);
}

int TfrmKanjaSearch::SelectedKanjaId() const
{
    const int row = GridKanjaList->currentRow();
    const QTableWidgetItem *item = row >= 0 ? GridKanjaList->item(row, 0) : nullptr;
    // A missing item, or text that is not a number, gives 0.
    return item ? item->text().toInt() : 0;
}

void TfrmKanjaSearch::btnOKClick()
{
    // A patient number of 0 means nothing is chosen, so the click or double-click is ignored and
    // the dialog stays open.
    if (SelectedKanjaId() != 0)
        done(ResultChosen);
}

void TfrmKanjaSearch::btnCancelClick()
{
    // -1 is not ResultChosen, so Execute returns 0.
    done(-1);
}

void TfrmKanjaSearch::reject()
{
    // Esc and the window's close button reach here, so every way out without a choice goes through
    // btnCancelClick.
    btnCancelClick();
}

bool TfrmKanjaSearch::eventFilter(QObject *watched, QEvent *event)
{
    const bool isEdit = watched == EditFurigana || watched == EditSimei;
    if (event->type() == QEvent::FocusIn && isEdit) {
        auto *edit = static_cast<QLineEdit *>(watched);
        // The select-all is queued until the focus-in has been handled, so the whole text ends up
        // selected and the next key replaces it.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Down:
            // Down in either field moves to the list; in the list it keeps its normal meaning.
            if (isEdit) {
                GridKanjaList->setFocus();
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (watched == GridKanjaList)
                btnOKClick();
            else if (isEdit)
                btnExecClick();
            // Enter is swallowed on all three widgets; with the focus on the list it chooses, in a
            // field it searches.
            return true;
        case Qt::Key_Escape:
            btnCancelClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
