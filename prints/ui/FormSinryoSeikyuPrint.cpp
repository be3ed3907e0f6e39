/*
 * Lists a month's patients of one insurance type with their bill-issued flags, and prints the
 * month's bills on B5 or A4 paper. TSeikyuPrintRules decide whether the issue mode is shown, which
 * settings keys hold the paper and the date, whether the date flag is stored inverted, whether it
 * is written at each click, and which rows are loaded. Only the public constructor sets
 * frmSinryoSeikyuPrint, so Execute cannot reach a window built through the rules constructor. Each
 * print deletes the previous report, builds a new one for the chosen paper, previews it and, if
 * the window still exists, reloads the grid.
 */
#include "prints/ui/FormSinryoSeikyuPrint.h"

#include "core/ui/ButtonKeys.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/UnitShare.h"
#include "core/ui/Common.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/PrintSelGroups.h"
#include "prints/MonthSeikyu.h"
#include "prints/SinryoKarte.h"
#include "prints/ui/MonthCombo.h"
#include "prints/ui/RepMonthSeikyu.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSinryoSeikyuPrint *frmSinryoSeikyuPrint = nullptr;

namespace {

// Vertical centring is added to the given alignment, and every cell is selectable but never
// editable.
QTableWidgetItem *cell(const QString &text, Qt::Alignment align)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TfrmSinryoSeikyuPrint::TfrmSinryoSeikyuPrint(QWidget *parent) : TfrmSinryoSeikyuPrint(TSeikyuPrintRules(), parent)
{
    frmSinryoSeikyuPrint = this;
}

TfrmSinryoSeikyuPrint::TfrmSinryoSeikyuPrint(const TSeikyuPrintRules &rules, QWidget *parent)
    : QWidget(parent), Rules(rules)
{
    // Enter prints, whichever button has the focus.
    KeepEnterKey(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("診療請求・領収書印刷"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);

    auto *choice = new QGridLayout;
    choice->addWidget(new QLabel(QStringLiteral("処理年月"), this), 0, 0);
    cmbYYMM = new QComboBox(this);
    choice->addWidget(cmbYYMM, 0, 1);
    choice->addWidget(new QLabel(QStringLiteral("保険種別"), this), 1, 0);
    cmbReceptType = new QComboBox(this);
    cmbReceptType->setMaxVisibleItems(15);
    choice->addWidget(cmbReceptType, 1, 1);
    layout->addLayout(choice);

    auto *options = new QHBoxLayout;
    auto *modeBox = new QGroupBox(this);
    auto *modeLayout = new QVBoxLayout(modeBox);
    RadioButtonNew = new QRadioButton(QStringLiteral("新規発行印刷"), modeBox);
    RadioButtonAll = new QRadioButton(QStringLiteral("再発行を含む印刷"), modeBox);
    modeLayout->addWidget(RadioButtonNew);
    modeLayout->addWidget(RadioButtonAll);
    auto *paperBox = new QGroupBox(this);
    auto *paperLayout = new QVBoxLayout(paperBox);
    RadioButtonB5 = new QRadioButton(QStringLiteral("Ｂ５用紙印刷"), paperBox);
    RadioButtonA4 = new QRadioButton(QStringLiteral("Ａ４用紙印刷"), paperBox);
    paperLayout->addWidget(RadioButtonB5);
    paperLayout->addWidget(RadioButtonA4);
    ckDatePrint = new QCheckBox(QStringLiteral("日付を印刷する"), this);
    // The mode box is hidden when the rules say so; RadioButtonNew is still checked below, so
    // GetPrintMode then returns 1.
    modeBox->setVisible(Rules.ShowMode);
    options->addWidget(modeBox);
    options->addWidget(paperBox);
    options->addWidget(ckDatePrint);
    options->addStretch();
    layout->addLayout(options);

    // The grid has no rows until the one-row call below, which leaves a single blank line even if
    // no month is found.
    GridList = new QTableWidget(0, ColumnCount, this);
    GridList->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("氏　　　名"), QStringLiteral("性別"),
                                         QStringLiteral("保険者番号"), QStringLiteral("記号・番号"),
                                         QStringLiteral("発行済")});
    GridList->verticalHeader()->hide();
    GridList->verticalHeader()->setDefaultSectionSize(18);
    GridList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridList->setSelectionMode(QAbstractItemView::SingleSelection);
    GridList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridList->setAlternatingRowColors(true);
    GridList->setStyleSheet(QStringLiteral("QTableWidget { background: #E2FFE6; alternate-background-color: #F2F2F2; }"));
    // The designed widths, widened to the longest values: numbers of the
    // list to 9999, names of 20 full-width characters, insurer numbers of 8
    // digits, symbols and numbers of 12 full-width characters.
    SetGridColumns(GridList, {36, 198, 33, 65, 113, 48},
                   {QStringLiteral("9999"), GridSampleWide(20), QStringLiteral("女"), GridSampleDigits(8),
                    GridSampleWide(12)});
    GridList->setRowCount(1);
    layout->addWidget(GridList, 1);

    AddPrintCloseButtons(this, layout, &btnPrint, &btnClose);

    // FormCreate: the types, the months (newest first), new forms on B5
    // (or the paper kept).
    for (const TComboType &t : HokenTypeList)
        cmbReceptType->addItem(t.Name, t.Code);
    // An empty type list leaves the index at -1, and LoadPatients then loads nothing.
    if (cmbReceptType->count() > 0)
        cmbReceptType->setCurrentIndex(0);
    const QString error = FillMonthCombo(cmbYYMM);
    RadioButtonNew->setChecked(true);
    // Without a paper key, or with any stored value other than 1 (the default is 2), B5 is chosen.
    const bool a4 = !Rules.PaperKey.isEmpty() && RegReadInteger(Rules.PaperKey, 2) == 1;
    (a4 ? RadioButtonA4 : RadioButtonB5)->setChecked(true);
    const int date = RegReadInteger(Rules.DateKey, 0);
    // Example: with DateInverted, a stored 0 checks the box; otherwise, only a stored 1 does.
    ckDatePrint->setChecked(Rules.DateInverted ? date == 0 : date == 1);
    // Loaded before the cursor is restored, so the wait cursor covers the database read.
    LoadPatients();
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Messages::error(error);

    connect(cmbYYMM, &QComboBox::activated, this, &TfrmSinryoSeikyuPrint::LoadPatients);
    connect(cmbReceptType, &QComboBox::activated, this, &TfrmSinryoSeikyuPrint::LoadPatients);
    connect(ckDatePrint, &QCheckBox::clicked, this, &TfrmSinryoSeikyuPrint::ckDatePrintClick);
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmSinryoSeikyuPrint::~TfrmSinryoSeikyuPrint()
{
    if (frmSinryoSeikyuPrint == this)
        frmSinryoSeikyuPrint = nullptr;
}

void TfrmSinryoSeikyuPrint::Execute(QWidget *)
{
    if (frmSinryoSeikyuPrint) {
        frmSinryoSeikyuPrint->show();
        frmSinryoSeikyuPrint->raise();
        frmSinryoSeikyuPrint->activateWindow();
        return;
    }
    OpenChildWindow(new TfrmSinryoSeikyuPrint);
}

int TfrmSinryoSeikyuPrint::GetPrintMode() const
{
    // Returns 0 only when neither radio is checked.
    if (RadioButtonNew->isChecked())
        return 1;
    if (RadioButtonAll->isChecked())
        return 2;
    return 0;
}

void TfrmSinryoSeikyuPrint::LoadPatients()
{
    // A month and a type are both needed; otherwise, the grid stays as it was.
    if (cmbYYMM->currentIndex() < 0 || cmbReceptType->currentIndex() < 0)
        return;
    // Updates are off while the rows are rebuilt. clearContents followed by one row leaves a
    // single blank line when the load returns nothing.
    GridList->setUpdatesEnabled(false);
    GridList->clearContents();
    GridList->setRowCount(1);
    QList<TMonthSeikyuRow> rows;
    QString error;
    if (!TMonthSeikyu::Load(TDM1::DBIryo(), cmbYYMM->currentData().toInt(), cmbReceptType->currentData().toInt(), false,
                            &rows, &error, Rules.Select))
        Messages::error(error);
    // Without a patient the grid keeps one blank row.
    GridList->setRowCount(qMax(1, int(rows.size())));
    const QIcon issued = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int i = 0; i < rows.size(); ++i) {
        const TMonthSeikyuRow &r = rows.at(i);
        GridList->setItem(i, ColNo, cell(QString::number(i + 1), Qt::AlignRight));
        GridList->setItem(i, ColName, cell(r.Simei, Qt::AlignLeft));
        QTableWidgetItem *sex = cell(r.Sex == 1 ? QStringLiteral("男") : r.Sex == 2 ? QStringLiteral("女") : QStringLiteral("　"),
                                     Qt::AlignHCenter);
        if (r.Sex == 1)
            sex->setForeground(Qt::blue);
        else if (r.Sex == 2)
            sex->setForeground(Qt::red);
        GridList->setItem(i, ColSex, sex);
        GridList->setItem(i, ColHokenNo, cell(r.HokenNo, Qt::AlignLeft));
        GridList->setItem(i, ColKigo, cell(r.Kigo, Qt::AlignLeft));
        // The issued column: the bill's flag, shown as the issued mark.
        QTableWidgetItem *mark = cell(QString(), Qt::AlignHCenter);
        // The flag is kept as "1" or "0" in the item's user data; the cell itself shows only the
        // icon.
        mark->setData(Qt::UserRole, r.SeikyuIssued ? QStringLiteral("1") : QStringLiteral("0"));
        if (r.SeikyuIssued)
            mark->setIcon(issued);
        GridList->setItem(i, ColIssued, mark);
    }
    GridList->setUpdatesEnabled(true);
}

void TfrmSinryoSeikyuPrint::btnPrintClick()
{
    if (cmbYYMM->currentIndex() < 0) {
        Messages::warning(QStringLiteral("処理年月を指定してください。"));
        return;
    }
    const int month = cmbYYMM->currentData().toInt();
    // An unselected type gives invalid data, which reads as 0, and negative data is raised to 0.
    const int type = qMax(0, cmbReceptType->currentData().toInt());
    // If this window is destroyed during PreviewMonth, the QPointer becomes null and the reload
    // below is skipped.
    const QPointer<TfrmSinryoSeikyuPrint> self(this);
    // A closed report frees itself later: every print starts a fresh one.
    delete rptMonthSeikyuA4;
    delete rptMonthSeikyuB5;
    // The paper radio picks the report class, and both classes are parented to this window.
    TrptMonthSeikyu *rep = RadioButtonA4->isChecked() ? static_cast<TrptMonthSeikyu *>(new TrptMonthSeikyuA4(this))
                                                       : new TrptMonthSeikyuB5(this);
    rep->PreviewMonth(month, GetPrintMode(), type);
    // The issued marks may have changed.
    if (self)
        LoadPatients();
}

void TfrmSinryoSeikyuPrint::ckDatePrintClick()
{
    // With DateOnClick unset, the date choice is written only when the window closes.
    if (Rules.DateOnClick)
        writeSettings();
}

void TfrmSinryoSeikyuPrint::writeSettings()
{
    // Stored inverted in the main program: 1 means the forms go without
    // their date line.
    const bool on = ckDatePrint->isChecked();
    // Example: a checked box with DateInverted stores 0 and an unchecked one stores 1; without
    // inversion, a checked box stores 1.
    RegWriteInteger(Rules.DateKey, on != Rules.DateInverted ? 1 : 0);
    if (!Rules.PaperKey.isEmpty())
        RegWriteInteger(Rules.PaperKey, RadioButtonA4->isChecked() ? 1 : 2);
}

void TfrmSinryoSeikyuPrint::closeEvent(QCloseEvent *e)
{
    // Written at every close, whatever DateOnClick says.
    writeSettings();
    QWidget::closeEvent(e);
}

void TfrmSinryoSeikyuPrint::keyPressEvent(QKeyEvent *e)
{
    if (!PrintSelKey(e, btnPrint, btnClose))
        QWidget::keyPressEvent(e);
}
