/*
 * Imports a drug master CSV file, either added to or replacing the current data, and exports the
 * current data as CSV. SetBusy switches the window between working and idle. StopFlag is 0 while
 * work runs and 1 when the window is idle or a stop has been asked for. StopCheck is the progress
 * callback handed to the CSV reader and exporter: it asks whether to stop, moves the bar and
 * processes events so that the cancel button and window close are noticed. During an add, the
 * scale labels show reading as 0–50 and writing as 50–100.
 */
#include "masters/ui/FormMasterTensuInport.h"

#include "core/DataBase1.h"
#include "core/FileDialogs.h"
#include "core/LiveDataFiles.h"
#include "core/Messages.h"
#include "masters/MasterCsv.h"
#include "masters/MasterUsage.h"
#include "masters/ui/MasterUsageText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Points at the live window and is cleared by that window's destructor.
TfrmMasterTensuInport *frmMasterTensuInport = nullptr;

namespace {

const QString kFilter = QStringLiteral("CSVファイル（*.CSV） (*.csv *.CSV)");

// The hourglass while work runs, restored however the work ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmMasterTensuInport::TfrmMasterTensuInport(QWidget *parent) : QWidget(parent)
{
    frmMasterTensuInport = this;
    setWindowTitle(QStringLiteral("点数マスタの取込み"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    layout->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
    auto *scale = new QHBoxLayout;
    lbl0 = new QLabel(this);
    lbl50 = new QLabel(this);
    lbl100 = new QLabel(this);
    // The scale stands on one line under the bar, however tall the window.
    lbl0->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbl50->setAlignment(Qt::AlignCenter);
    lbl100->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *l : {lbl0, lbl50, lbl100}) {
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        scale->addWidget(l, 1);
    }
    layout->addLayout(scale);
    btnF4 = new QPushButton(QStringLiteral("キャンセル"), this);
    layout->addWidget(btnF4, 0, Qt::AlignCenter);
    auto *buttons = new QHBoxLayout;
    btnF1 = new QPushButton(QStringLiteral("追加取り込み"), this);
    btnF2 = new QPushButton(QStringLiteral("全取り替え"), this);
    btnF3 = new QPushButton(QStringLiteral("CSV出力"), this);
    btnF5 = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton *b : {btnF1, btnF2, btnF3, btnF5})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addStretch(1);
    resize(460, 180);

    connect(btnF1, &QPushButton::clicked, this, &TfrmMasterTensuInport::btnF1Click);
    connect(btnF2, &QPushButton::clicked, this, &TfrmMasterTensuInport::btnF2Click);
    connect(btnF3, &QPushButton::clicked, this, &TfrmMasterTensuInport::btnF3Click);
    connect(btnF4, &QPushButton::clicked, this, &TfrmMasterTensuInport::btnF4Click);
    connect(btnF5, &QPushButton::clicked, this, &QWidget::close);

    SetBusy(false);
    SetScale(0, 100);
}

TfrmMasterTensuInport::~TfrmMasterTensuInport()
{
    if (frmMasterTensuInport == this)
        frmMasterTensuInport = nullptr;
}

// StopFlag is 0 only while work runs. A close during work becomes a stop request that the next
// StopCheck asks about, and the window stays open. When idle, the close goes ahead.
void TfrmMasterTensuInport::closeEvent(QCloseEvent *e)
{
    // While work runs, closing only asks it to stop.
    if (StopFlag == 0) {
        StopFlag = 1;
        e->ignore();
        return;
    }
    e->accept();
}

// Busy mode shows the cancel button and disables the other four. Leaving busy mode empties the bar
// and sets StopFlag to 1, which closeEvent reads as idle.
void TfrmMasterTensuInport::SetBusy(bool busy)
{
    Label1->setText(busy ? QStringLiteral("処理中です・・・。") : QStringLiteral("処理を選択してください。"));
    btnF4->setVisible(busy);
    for (QPushButton *b : {btnF1, btnF2, btnF3, btnF5})
        b->setEnabled(!busy);
    if (busy) {
        StopFlag = 0;
    } else {
        ProgressBar1->setValue(0);
        StopFlag = 1;
    }
}

// Only the labels change; the bar's own range is set by StopCheck. For example, SetScale(50, 100)
// shows 50, 75 and 100%, and SetScale(0, 50) shows 0, 25 and 50%.
void TfrmMasterTensuInport::SetScale(int lo, int hi)
{
    lbl0->setText(QString::number(lo));
    lbl50->setText(QString::number(qRound(lo + (hi - lo) / 2.0)));
    lbl100->setText(QString::number(hi) + QStringLiteral("%"));
}

void TfrmMasterTensuInport::btnF4Click()
{
    StopFlag = 1;
}

// Returns false when the work should stop, and true to carry on.
bool TfrmMasterTensuInport::StopCheck(int done, int total)
{
    // With a stop pending, OK on the question stops the work, while Cancel clears the flag and the
    // work continues.
    if (StopFlag == 1) {
        if (Messages::okCancel(QStringLiteral("中断しますか？"), QString(), false, Messages::Icon::Warning))
            return false;
        StopFlag = 0;
    }
    if (ProgressBar1->maximum() != total)
        ProgressBar1->setRange(0, qMax(total, 1));
    ProgressBar1->setValue(done);
    // Events are processed on every tenth step (done 0, 10, 20 and so on), which lets a cancel
    // click or window close set StopFlag while the loop runs.
    if (done % 10 == 0)
        QCoreApplication::processEvents();
    return true;
}

void TfrmMasterTensuInport::btnF1Click()
{
    SetBusy(true);
    // The scale shows 0–50 while the file is read; ImportFile moves it to 50–100 for the write,
    // and it is reset to 0–100 afterwards.
    SetScale(0, 50);
    ImportFile(true);
    SetBusy(false);
    SetScale(0, 100);
}

void TfrmMasterTensuInport::btnF2Click()
{
    SetBusy(true);
    SetScale(0, 100);
    ImportFile(false);
    SetBusy(false);
}

void TfrmMasterTensuInport::btnF3Click()
{
    SetBusy(true);
    ExportCsv();
    SetBusy(false);
}

// Each step before the write can refuse with a message and return without writing: confirm, choose
// the file, check it is not a live data file, read the bytes, parse them into a plan, ask about
// unmatched rows and about items in use that would be lost.
void TfrmMasterTensuInport::ImportFile(bool adding)
{
    if (!Messages::okCancel(QStringLiteral("薬剤データを現在のデータに取り込みます。\n取り込むファイルを選択してください。"),
                            QString(), false, Messages::Icon::Information))
        return;
    const QString path = FileDialogs::openFile(this, QStringLiteral("取り込みファイル"), QString(), kFilter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // Looked at before it is opened: a database file opened and closed
    // here would lose this program's marks of use on it.
    const QString live = LiveDataFiles::refusal(path, LiveDataFiles::Use::Import);
    if (!live.isEmpty()) {
        Messages::error(live);
        return;
    }
    QString unreadable;
    // A failed read returns nullopt, with the reason left in unreadable.
    const std::optional<QByteArray> read = TMasterCsv::LoadFile(path, &unreadable);
    if (!read) {
        Messages::error(unreadable);
        return;
    }
    const QByteArray bytes = *read;

    QSqlDatabase db = TDM1::DBYakuzai();
    TMasterCsv::Plan plan;
    {
        WaitCursor wait;
        // Parses against the field list of db. StopCheck drives the bar and can stop the parse,
        // which is reported through plan.Stopped.
        plan = TMasterCsv::Read(bytes, MasterCsvFields(db), [this](int done, int total) { return StopCheck(done, total); });
    }
    if (plan.Stopped) {
        Messages::error(QStringLiteral("取り込みを中止しました。"));
        return;
    }
    if (!plan.ok()) {
        // Errors starting with 項目にID are shown with no icon, and all other errors with the error
        // icon.
        Messages::show(plan.Error.startsWith(QStringLiteral("項目にID")) ? Messages::Icon::None : Messages::Icon::Error, plan.Error);
        return;
    }
    // When some rows matched nothing, only Retry continues, and Cancel abandons the import.
    if (plan.Unmatched != 0
        && !Messages::retryCancel(TMasterCsv::UnmatchedQuestion(plan.Unmatched), QString(), Messages::Icon::None))
        return;
    QString confirm = adding ? QStringLiteral("指定したファイルを薬剤データに追加します。\nよろしいですか？")
                             : QStringLiteral("指定したファイルを現在の薬剤データと置き替えます。\nよろしいですか？");
    // Rows of the treatment pages whose item the file lacks would vanish
    // from their pages: the question says so and leans to Cancel.
    bool dropsItemsInUse = false;
    // Only a replace can remove items, so usage in DBIryo is checked against the ids in the plan
    // only in that case.
    if (!adding) {
        QString error;
        std::optional<TMasterUsage> usage;
        {
            WaitCursor wait;
            usage = TMasterUsage::DroppedByReplace(TDM1::DBIryo(), db, plan.Ids, &error);
        }
        if (!usage) {
            Messages::error(QStringLiteral("取り込みに失敗しました。\n") + error);
            return;
        }
        if (!usage->IsEmpty()) {
            dropsItemsInUse = true;
            confirm = MasterUsageText(*usage, QStringLiteral("ファイルにない薬剤")) + QStringLiteral("\n\n") + confirm;
        }
    }
    if (!Messages::okCancel(confirm, QString(), dropsItemsInUse, Messages::Icon::Warning))
        return;
    // A stop asked for while the questions were open still counts.
    if (StopFlag == 1 && Messages::okCancel(QStringLiteral("中断しますか？"), QString(), false, Messages::Icon::Warning)) {
        Messages::error(QStringLiteral("取り込みを中止しました。"));
        return;
    }
    // In add mode the scale moves to its second half for the write.
    if (adding)
        SetScale(50, 100);
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        // Replaces the data when not adding, and adds to it otherwise.
        written = TMasterCsv::Write(db, plan, !adding, &error);
    }
    if (!written) {
        Messages::error(QStringLiteral("取り込みに失敗しました。\n") + error);
        return;
    }
    // After a successful write the bar is filled to its maximum.
    ProgressBar1->setValue(ProgressBar1->maximum());
    Messages::warning(QStringLiteral("取り込みが完了しました。"));
}

// Builds all of the CSV bytes first and asks where to save them only after the data has passed its
// checks.
void TfrmMasterTensuInport::ExportCsv()
{
    if (!Messages::okCancel(QStringLiteral("現在の薬剤データを出力します。"), QString(), false, Messages::Icon::Information))
        return;
    TMasterExport out;
    {
        WaitCursor wait;
        out = TMasterCsv::Export(TDM1::DBYakuzai(), [this](int done, int total) { return StopCheck(done, total); });
    }
    if (out.Stopped) {
        Messages::error(QStringLiteral("取り込みを中止しました。"));
        return;
    }
    // Any bad or unreadable id refuses the whole export before a path is asked for.
    if (!out.BadIds.isEmpty() || !out.UnreadableIds.isEmpty()) {
        Messages::error(TMasterCsv::RefusalText(out));
        return;
    }
    if (!out.Error.isEmpty()) {
        Messages::error(out.Error);
        return;
    }
    // Loops until the file is saved or the user gives up. A cancelled dialog asks whether to
    // retry, a refused live-data path reopens the dialog, and a failed write asks whether to try
    // again.
    for (;;) {
        const QString path = FileDialogs::saveFile(this, QStringLiteral("出力先ファイル"), QStringLiteral("薬剤データ.CSV"), kFilter);
        if (path.isEmpty()) {
            if (Messages::retryCancel(QStringLiteral("処理が中断されました。"), QString(), Messages::Icon::Warning))
                continue;
            return;
        }
        const QString live = LiveDataFiles::refusal(path, LiveDataFiles::Use::Export);
        if (!live.isEmpty()) {
            Messages::error(live);
            continue;
        }
        QString why;
        if (TMasterCsv::SaveFile(path, out.Bytes, &why))
            return;
        if (!Messages::retryCancel(QStringLiteral("ファイルを作成できませんでした。\n") + why
                                       + QStringLiteral("\nファイルが開かれていないか、書込み禁止になっていないか確認してください。\n"
                                                        "繰り返しますか？"),
                                   QString(), Messages::Icon::Question))
            return;
    }
}
