/*
 * Lists the patients of a month's receipts with their issued flags, and starts the receipt print
 * for the chosen month, type or group and issue mode. LoadPatients rebuilds the grid when the
 * month, type or group changes, and again when a started receipt is destroyed, so that flags set
 * by printing appear. m_group holds the choice: 0 for the single type in cmbReceptType, 1 or 2 for
 * the groups behind btnSyaho and btnKokuho. With a group chosen, the type combo is cleared and -1
 * is passed. ToggleIssued writes one patient's flag and, when that fails, shows what is stored;
 * the issue mode and the paper are kept per user.
 */
#include "prints/ui/FormSinryoMeisaiPrint.h"

#include "core/ui/ButtonKeys.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/UnitShare.h"
#include "core/ui/Common.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/ListReport.h"
#include "core/ui/PrintSelGroups.h"
#include "prints/ReceiptIssued.h"
#include "prints/SinryoKarte.h"
#include "prints/ui/MonthCombo.h"
#include "prints/ui/ReceiptSelRows.h"
#include "prints/ui/RepSinryoNyuinGai.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSinryoMeisaiPrint *frmSinryoMeisaiPrint = nullptr;

namespace {
// ToggleIssued reads the flag back by comparing the cell text with IssuedMark, so the grid must
// write exactly this string; Blank is a full-width space.
const QString IssuedMark = QStringLiteral("済");
const QString Blank = QStringLiteral("　");
}

TfrmSinryoMeisaiPrint::TfrmSinryoMeisaiPrint(QWidget *parent) : QWidget(parent)
{
    // Enter prints, whichever button has the focus.
    KeepEnterKey(this);
    frmSinryoMeisaiPrint = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("診療報酬印刷"));
    auto *layout = new QVBoxLayout(this);

    AddReceiptChoiceRow(this, layout, cmbYYMM, cmbReceptType, btnSyaho, btnKokuho);

    // The grid starts with one row, so a blank line shows before loading. Column 1 holds the
    // patient ID hidden, and ToggleIssued reads it from there.
    GridList = new QTableWidget(1, 8, this);
    GridList->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("患者ID"), QStringLiteral("氏　　　名"),
                                         QStringLiteral("性別"), QStringLiteral("保険者番号"),
                                         QStringLiteral("記号・番号"), QStringLiteral("発行済"), QStringLiteral("修正")});
    GridList->setColumnHidden(1, true);
    GridList->verticalHeader()->hide();
    GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridList->setAlternatingRowColors(true);
    GridList->installEventFilter(this);
    FitReceiptSelColumns(GridList);
    KeepGridColumnsInView(GridList);
    layout->addWidget(GridList, 1);

    AddReceiptModeRows(this, layout, lblCount, RadioButtonNew, RadioButtonAll, RadioButtonSyobyo, chkTeikei);

    AddPrintCloseButtons(this, layout, &btnPrint, &btnClose);

    // The user's last issue mode and paper.
    const int mode = RegReadUserInteger(QStringLiteral("MeisaiPrintMode"), 0);
    (mode == 1 ? RadioButtonAll : mode == 2 ? RadioButtonSyobyo : RadioButtonNew)->setChecked(true);
    chkTeikei->setChecked(RegReadUserInteger(QStringLiteral("TeikeiPrintMode"), 0) == 1);

    const QString error = FillMonthCombo(cmbYYMM);
    cmbReceptType->setCurrentIndex(0);
    if (!error.isEmpty())
        Messages::error(error);
    // Loaded once here; after this, only the connected signals reload the grid.
    LoadPatients();

    connect(cmbYYMM, &QComboBox::activated, this, [this] { LoadPatients(); });
    // Choosing a type selects group 0, which always reloads; clicking the group button that is
    // already chosen does nothing.
    connect(cmbReceptType, &QComboBox::activated, this, [this] { chooseGroup(0); });
    connect(btnSyaho, &QPushButton::clicked, this, [this] { chooseGroup(1); });
    connect(btnKokuho, &QPushButton::clicked, this, [this] { chooseGroup(2); });
    // Only a click on the issued column flips the flag.
    connect(GridList, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 6)
            ToggleIssued(row);
    });
    // The value written is the radio's index (0 new, 1 all, 2 disease), the same numbering the
    // constructor reads back; GetPrintMode numbers the modes 1 to 3 instead.
    const QList<QRadioButton *> radios = {RadioButtonNew, RadioButtonAll, RadioButtonSyobyo};
    for (int tag = 0; tag < radios.size(); ++tag)
        connect(radios[tag], &QRadioButton::clicked, this,
                [tag] { RegWriteUserInteger(QStringLiteral("MeisaiPrintMode"), tag); });
    connect(chkTeikei, &QCheckBox::clicked, this,
            [](bool on) { RegWriteUserInteger(QStringLiteral("TeikeiPrintMode"), on ? 1 : 0); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmSinryoMeisaiPrint::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmSinryoMeisaiPrint::~TfrmSinryoMeisaiPrint()
{
    // The receipt started here goes first, without reloading a grid that is going.
    const QList<TrptSinryoNyuinGai *> reports = findChildren<TrptSinryoNyuinGai *>(Qt::FindDirectChildrenOnly);
    for (TrptSinryoNyuinGai *rep : reports) {
        disconnect(rep, nullptr, this, nullptr);
        delete rep;
    }
    if (frmSinryoMeisaiPrint == this)
        frmSinryoMeisaiPrint = nullptr;
}

void TfrmSinryoMeisaiPrint::Execute(QWidget *)
{
    // A new window is opened only when RaiseIfOpen reports that none is open.
    if (!RaiseIfOpen(frmSinryoMeisaiPrint))
        OpenChildWindow(new TfrmSinryoMeisaiPrint);
}

int TfrmSinryoMeisaiPrint::GetPrintMode() const
{
    // Example: with RadioButtonSyobyo checked the result is 3; when neither All nor Syobyo is
    // checked it falls back to 1.
    return RadioButtonAll->isChecked() ? 2 : RadioButtonSyobyo->isChecked() ? 3 : 1;
}

void TfrmSinryoMeisaiPrint::chooseGroup(int group)
{
    // A group button clicked again is ignored; group 0 always passes, so a type change reloads.
    if (group != 0 && group == m_group)
        return;
    m_group = group;
    // The chosen group's button is shown in yellow and the other is reset.
    btnSyaho->setStyleSheet(group == 1 ? QStringLiteral("background-color: yellow") : QString());
    btnKokuho->setStyleSheet(group == 2 ? QStringLiteral("background-color: yellow") : QString());
    // Group 1 or 2 empties the type combo; going back to group 0 restores the first entry if the
    // combo was empty.
    if (group != 0)
        cmbReceptType->setCurrentIndex(-1);
    else if (cmbReceptType->currentIndex() < 0)
        cmbReceptType->setCurrentIndex(0);
    LoadPatients();
}

void TfrmSinryoMeisaiPrint::LoadPatients()
{
    // Without a month, the grid is left as it was.
    if (cmbYYMM->currentIndex() < 0)
        return;
    GridList->setRowCount(0);
    QList<TReceiptListRow> rows;
    QString error;
    // A group passes -1 as the type, and m_group goes along so that LoadReceiptList knows the
    // group.
    const int type = m_group == 0 ? cmbReceptType->currentData().toInt() : -1;
    if (!LoadReceiptList(TDM1::DBIryo(), cmbYYMM->currentData().toInt(), type, m_group, &rows, &error))
        Messages::error(error);
    // The count is shown even after a load error, taken from whatever rows came back.
    lblCount->setText(FullWidthNumber(int(rows.size())) + QStringLiteral("人"));
    // One empty row when there is no patient; it shows its row number.
    GridList->setRowCount(qMax(1, int(rows.size())));
    if (rows.isEmpty())
        GridList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    for (int i = 0; i < rows.size(); ++i) {
        const TReceiptListRow &r = rows.at(i);
        // Column 7 stays empty. Sex 1 shows 男 in blue, 2 shows 女 in red, and any other value shows
        // a blank in black.
        const QStringList cells = {QString::number(i + 1), QString::number(r.KanjaID), r.Simei,
                                   r.Sex == 1 ? QStringLiteral("男") : r.Sex == 2 ? QStringLiteral("女") : Blank,
                                   r.HokenNo, r.KigoBango, r.Issued ? IssuedMark : Blank, QString()};
        for (int c = 0; c < cells.size(); ++c)
            GridList->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        GridList->item(i, 3)->setForeground(r.Sex == 1 ? Qt::blue : r.Sex == 2 ? Qt::red : Qt::black);
    }
}

void TfrmSinryoMeisaiPrint::ToggleIssued(int row)
{
    const QString failed = QStringLiteral("発行済みフラグを変更できませんでした。\n");
    QTableWidgetItem *idItem = GridList->item(row, 1);
    QTableWidgetItem *flag = GridList->item(row, 6);
    // The empty row has no patient whose flag could change.
    if (!idItem || !flag || idItem->text().isEmpty() || cmbYYMM->currentIndex() < 0) {
        Messages::warning(failed + QStringLiteral("この行には患者がありません。"));
        return;
    }
    // The cell's current state goes to SetReceiptIssued together with its opposite; for example, a
    // cell showing 済 passes true, then false.
    const bool shown = flag->text() == IssuedMark;
    const int kanjaId = idItem->text().toInt();
    const int month = cmbYYMM->currentData().toInt();
    QString error;
    const TGetujiWriter::Outcome outcome = SetReceiptIssued(TDM1::DBIryo(), kanjaId, month, shown, !shown, &error);
    // Unchanged counts as success too, so the cell flips just as it does when the flag was
    // written.
    if (outcome == TGetujiWriter::Outcome::Written || outcome == TGetujiWriter::Outcome::Unchanged) {
        flag->setText(shown ? Blank : IssuedMark);
        return;
    }
    // The cell shows what is stored (another program may have changed
    // it); when even that cannot be read, the last value read stays.
    bool stored = false;
    if (ReadReceiptIssued(TDM1::DBIryo(), kanjaId, month, &stored))
        flag->setText(stored ? IssuedMark : Blank);
    // Only a Failed outcome adds the general failure line; any other outcome shows the error text
    // alone.
    if (outcome == TGetujiWriter::Outcome::Failed)
        Messages::warning(failed + error);
    else
        Messages::warning(error);
}

void TfrmSinryoMeisaiPrint::btnPrintClick()
{
    if (cmbYYMM->currentIndex() < 0) {
        Messages::warning(QStringLiteral("処理年月を指定してください。"));
        return;
    }
    // A receipt that is still printing blocks a second run.
    if (rptSinryoNyuinGai && rptSinryoNyuinGai->IsPrinting())
        return;
    TReceiptChoice choice;
    choice.Month = cmbYYMM->currentData().toInt();
    choice.ReceiptType = m_group == 0 ? cmbReceptType->currentData().toInt() : -1;
    choice.Group = m_group;
    choice.PrintMode = GetPrintMode();
    // Each print creates a new report owned by this window; the destructor deletes any report
    // still open.
    auto *rep = new TrptSinryoNyuinGai(this);
    // The flags the print set show when the receipt closes.
    connect(rep, &QObject::destroyed, this, [this] { LoadPatients(); });
    // The second argument is the inverse of chkTeikei: checked passes false.
    rep->PreviewMonth(choice, !chkTeikei->isChecked());
}

void TfrmSinryoMeisaiPrint::FormActivate()
{
    cmbReceptType->setFocus();
}

bool TfrmSinryoMeisaiPrint::event(QEvent *e)
{
    // Every control of a window hears its window become active: inside the
    // menu that is the main window, whichever task window is in front, and
    // the keyboard stays where it is. There the sub-window's own
    // activation counts (showEvent).
    if (e->type() == QEvent::WindowActivate && isWindow())
        FormActivate();
    return QWidget::event(e);
}

void TfrmSinryoMeisaiPrint::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Inside the menu the sub-window that holds the window is what becomes active.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !m_watchesActivation) {
        m_watchesActivation = true;
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
            // Only the change from inactive to active moves the focus.
            if (!(was & Qt::WindowActive) && (now & Qt::WindowActive))
                FormActivate();
        });
    }
    FormActivate();
}

bool TfrmSinryoMeisaiPrint::eventFilter(QObject *watched, QEvent *e)
{
    // Space on the grid flips the current row's flag and is consumed, so the grid does not also
    // act on it. With no current row, ToggleIssued finds no items and warns.
    if (watched == GridList && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        ToggleIssued(GridList->currentRow());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmSinryoMeisaiPrint::keyPressEvent(QKeyEvent *e)
{
    if (!PrintSelKey(e, btnPrint, btnClose))
        QWidget::keyPressEvent(e);
}
