/*
 * Runs the day copy dialog. ListDays fills one checkable date button for each earlier treatment
 * day that TSinryoDayList returns, then checks and shows the first one. Clicking a button calls
 * ShowDay, which records ChosenDate and refills the read-only grid from DayRows. The buttons end
 * the modal loop through done() with a YYYYMMDD day, or with -1 on cancel, Esc or the close box.
 * RunDayCopy then hands a chosen day to TSinryoDayCopy. Date buttons are created on demand and
 * reused, and the button box grows with them so the scroll area can scroll them.
 */
#include "daily/ui/FormSinryoList.h"

#include "core/ui/ButtonKeys.h"
#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "core/Messages.h"
#include "daily/SinryoDayCopy.h"
#include "daily/SinryoModel.h"
#include "daily/SinryoRow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Date button geometry: button i sits ButtonTop + ButtonHeight * i from the top, so the buttons
// stack with no gap; the third (i = 2) is at y = 58.
constexpr int ButtonLeft = 7, ButtonTop = 8, ButtonWidth = 73, ButtonHeight = 25;

// Bottom-row buttons take neither auto-default nor tab focus, so a focused button is never pressed
// by Return; keyPressEvent alone decides what Enter does.
QPushButton *makeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

} // namespace

TfrmSinryoList::TfrmSinryoList(const QSqlDatabase &iryo, QWidget *owner)
    : QDialog(owner), m_list(iryo)
{
    // Enter copies the newest earlier day, whichever button has the focus.
    KeepEnterKey(this);
    setObjectName(QStringLiteral("frmSinryoList"));
    setWindowTitle(QStringLiteral("日付ＤＯ"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    resize(410, 524);

    auto *panel1 = new QWidget(this);
    panel1->setAutoFillBackground(true);
    QPalette pp = panel1->palette();
    pp.setColor(QPalette::Window, QColor(0x00, 0x40, 0x40));
    pp.setColor(QPalette::WindowText, Qt::white);
    panel1->setPalette(pp);
    auto *top = new QHBoxLayout(panel1);
    top->addWidget(new QLabel(QStringLiteral("患者氏名"), panel1));
    pnlName = new QLabel(panel1);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    top->addWidget(pnlName, 1);

    GridList = new QTableWidget(0, 4, this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setHorizontalHeaderLabels({QStringLiteral("診療行為名"), QStringLiteral("数量"),
                                         QStringLiteral("単位"), QStringLiteral("回数")});
    GridList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    GridList->verticalHeader()->hide();
    // The designed widths, widened to the item grid's longest names,
    // quantities and counts (the unit column stays empty); the grid as wide
    // as its columns.
    SetGridColumns(GridList, {193, 36, 33, 34},
                   {SinryoColumnSample(ColName), SinryoColumnSample(ColSuryo), QString(), SinryoColumnSample(ColKaisu)});
    // The grid is never narrower than 321 px and widens only when the sampled columns need more;
    // its height is fixed.
    GridList->setFixedSize(std::max(321, GridColumnsWidth(GridList)), 401);
    GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridList->setAlternatingRowColors(true);
    GridList->setEnabled(false); // display only

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFixedWidth(89);
    // The button box has no layout. addDateButton places each button with setGeometry and resizes
    // the box, since a scroll area scrolls only as far as its widget's size.
    m_buttonBox = new QWidget;
    ScrollBox1->setWidget(m_buttonBox);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // Button 0 always exists. It keeps the 診療無し caption when the list is empty, and ShowDay(0)
    // then returns at once.
    QPushButton *first = addDateButton(0);
    first->setText(QStringLiteral("診療無し"));

    btnBefore = makeButton(QStringLiteral("前回コピー"), this);
    btnCopy = makeButton(QStringLiteral("指定コピー"), this);
    btnCancel = makeButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnBefore);
    bottom->addWidget(new QLabel(QStringLiteral("(ENTER)"), this));
    bottom->addWidget(btnCopy);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    bottom->addWidget(new QLabel(QStringLiteral("(ESC)"), this));

    auto *middle = new QHBoxLayout;
    middle->addWidget(GridList);
    middle->addWidget(ScrollBox1);
    auto *main = new QVBoxLayout(this);
    main->addWidget(panel1);
    main->addLayout(middle);
    main->addLayout(bottom);

    connect(btnBefore, &QPushButton::clicked, this, &TfrmSinryoList::btnBeforeClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmSinryoList::btnCopyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSinryoList::btnCancelClick);
}

// index must equal DateButtons.size(): the button is appended, so its position in DateButtons and
// its group id both match its entry in DayList.
QPushButton *TfrmSinryoList::addDateButton(int index)
{
    auto *b = new QPushButton(m_buttonBox);
    b->setObjectName(QStringLiteral("btnSinryo%1").arg(index + 1));
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(ButtonLeft, ButtonTop + ButtonHeight * index, ButtonWidth, ButtonHeight);
    b->setStyleSheet(QStringLiteral("QPushButton:checked { background-color: lime; }"));
    m_group->addButton(b, index);
    // A button without a day (診療無し) shows nothing.
    connect(b, &QPushButton::clicked, this, [this, index] { ShowDay(index); });
    DateButtons.append(b);
    // The box grows to hold index + 1 buttons plus margins: for index 4 that is 16 + 125 = 141 px
    // high and 87 px wide, inside the 89 px scroll area.
    m_buttonBox->resize(ButtonLeft * 2 + ButtonWidth, ButtonTop * 2 + ButtonHeight * (index + 1));
    return b;
}

void TfrmSinryoList::ListDays(int patientId, const QString &name, int date)
{
    ListPatient = patientId;
    pnlName->setText(QLatin1Char(' ') + name);
    DayList = m_list.EarlierDays(patientId, date);
    // A read error is reported but not fatal; whatever list came back is still laid out.
    if (!m_list.LastError().isEmpty())
        Messages::error(QStringLiteral("診療日の一覧を読めませんでした。") + QLatin1Char('\n')
                        + m_list.LastError());
    for (int i = 0; i < DayList.size(); ++i) {
        // Existing buttons are relabelled; missing ones are created in turn, because i equals
        // DateButtons.size() whenever the first branch fails.
        QPushButton *b = i < DateButtons.size() ? DateButtons[i] : addDateButton(i);
        b->setText(TSinryoDayList::DateButtonText(DayList[i]));
    }
    // The newest day is checked and shown at once, so the grid is filled whenever there are days.
    // With none, ChosenDate stays 0 and 指定コピー does nothing.
    if (!DayList.isEmpty()) {
        DateButtons[0]->setChecked(true);
        ShowDay(0);
    }
}

// Returns false without a patient or on cancel; otherwise returns the copy's own result.
bool TfrmSinryoList::RunDayCopy(TSinryoModel &model, const QString &name, QWidget *owner)
{
    if (!model.HasPatient())
        return false;
    int chosen = -1;
    {
        TfrmSinryoList dlg(TDM1::DBIryo(), owner);
        chosen = dlg.ChooseDay(model.PatientID(), name, model.CurrentDate());
    }
    if (chosen == -1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = TSinryoDayCopy(TDM1::DBIryo()).CopyIntoModel(model, chosen);
    QApplication::restoreOverrideCursor();
    return ok;
}

// The listing runs under a wait cursor, which is restored before exec; the result is whatever
// value was passed to done().
int TfrmSinryoList::ChooseDay(int patientId, const QString &name, int date)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListDays(patientId, name, date);
    QApplication::restoreOverrideCursor();
    return exec();
}

void TfrmSinryoList::ShowDay(int index)
{
    // Guards the 診療無し button when the list is empty and any button beyond the current list.
    if (index < 0 || index >= DayList.size())
        return;
    ChosenDate = DayList[index];
    const QVector<TDayListRow> rows = m_list.DayRows(ListPatient, ChosenDate);
    if (!m_list.LastError().isEmpty())
        Messages::error(QStringLiteral("診療日の一覧を読めませんでした。") + QLatin1Char('\n')
                        + m_list.LastError());
    // setRowCount drops rows beyond the new count and setItem replaces old items, so a shorter day
    // leaves no leftovers.
    GridList->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        GridList->setItem(r, 0, new QTableWidgetItem(rows[r].Name));
        auto *suryo = new QTableWidgetItem(rows[r].Suryo);
        suryo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridList->setItem(r, 1, suryo);
        GridList->setItem(r, 2, new QTableWidgetItem(QString()));
        auto *kaisu = new QTableWidgetItem(rows[r].Kaisu);
        kaisu->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridList->setItem(r, 3, kaisu);
    }
}

// 前回コピー takes the first DayList entry, whichever button is checked.
void TfrmSinryoList::btnBeforeClick()
{
    if (!DayList.isEmpty())
        done(DayList.first());
}

void TfrmSinryoList::btnCopyClick()
{
    // ChosenDate 0 means no day has been shown, so there is nothing to copy.
    if (ChosenDate != 0)
        done(ChosenDate);
}

void TfrmSinryoList::btnCancelClick()
{
    done(-1);
}

void TfrmSinryoList::reject()
{
    done(-1); // Esc and the close box
}

// Return and keypad Enter both act as 前回コピー. Every other key, Esc included, goes to QDialog, which
// calls reject().
void TfrmSinryoList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnBeforeClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
