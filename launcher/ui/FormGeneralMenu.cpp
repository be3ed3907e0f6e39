/*
 * Builds the fixed-size general menu window and routes each of its buttons to a handler that
 * starts programs or runs maintenance on the two database files. The tabs are a start tab, three
 * alike maintenance tabs (compaction, backup, restore), a folder tab and an empty password tab.
 * The two folder edits are the state every handler reads, and live file paths are derived from
 * their text on each use. Maintenance steps run in the window's own thread. While one runs, its
 * start button stays disabled through a scope guard, a throttled event pump keeps the window
 * painted, and closeEvent refuses to close while any start button is disabled. Results go to the
 * tab's status label and to message boxes.
 */
#include "launcher/ui/FormGeneralMenu.h"
#include "core/FileDialogs.h"
#include "core/Messages.h"
#include "core/ui/OrvaneApp.h"
#include "launcher/GeneralMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace GeneralMenu {

using Maintenance::Kind;

namespace {

// Caption shared by the backup refusals, the backup failure box and the question about going on to
// the second file.
const QString kBackUpCaption = QStringLiteral("データベースのバックアップ");

// Gives the button an object name; the parent passed in owns it through Qt's parent-child tree, as
// with the check boxes below.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QCheckBox *checkBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// Lets the window repaint, as a status line changes.
void letMessagesThrough()
{
    // User input is excluded, so a click or key press cannot start another handler while one is
    // still inside its step; such events stay queued until control returns to the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The same while a long step runs in the window's thread, a few times a
// second: the step calls it very often.
void keepPainting()
{
    // The static timer is shared by every call from every step and is invalid at first, so the
    // first call always pumps. After that, events pass at most once per 100 ms: calls at 0, 40 and
    // 120 ms pump at 0 and 120 only.
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 100)
        return;
    last.start();
    letMessagesThrough();
}

// A start button is off while its work runs: the focus it had goes on to
// the next button (システム終了, where the next Enter would end the menu).
// It comes back with the button, which keeps the keyboard for the next try.
auto offWhileWorking(QPushButton *start)
{
    // Callers keep the returned guard in a local, so the button is re-enabled and refocused on
    // every return path of the handler, early returns included; closeEvent reads this disabled
    // state.
    start->setEnabled(false);
    return qScopeGuard([start] {
        start->setEnabled(true);
        start->setFocus(Qt::OtherFocusReason);
    });
}

QString withDetail(const Maintenance::Result &r)
{
    // An empty detail leaves just the message; otherwise the detail follows on its own line.
    return r.detail.isEmpty() ? r.message : r.message + QLatin1Char('\n') + r.detail;
}

} // namespace

TfrmMenu::TfrmMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Orvaneシステム 総合メニュー"));
    // The flags leave only a title and a close button, and setFixedSize keeps the window from
    // being resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(751, 386);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    pal.setColor(QPalette::ButtonText, Qt::blue);
    setPalette(pal);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Orvaneシステム 総合メニュー"), this);
    title->setObjectName(QStringLiteral("Panel1"));
    title->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    title->setStyleSheet(QStringLiteral("background: #000080; color: #00ffff; font-size: 27px; font-style: italic;"));
    top->addWidget(title, 1);
    CloseBtn = button(QStringLiteral("CloseBtn"), QStringLiteral("システム終了"), this);
    top->addWidget(CloseBtn);

    MenuPageControl = new QTabWidget(this);
    MenuPageControl->setObjectName(QStringLiteral("MenuPageControl"));

    // "開始"
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    {
        auto *lay = new QHBoxLayout(TabSheet1);
        auto *start = new QGroupBox(QStringLiteral("システムの起動"), TabSheet1);
        auto *sl = new QVBoxLayout(start);
        btnSystemStart = button(QStringLiteral("btnSystemStart"), QStringLiteral("Orvane事務システム"), start);
        sl->addWidget(btnSystemStart);
        auto *conv = new QGroupBox(QStringLiteral("旧システムからのデータ変換"), TabSheet1);
        auto *cl = new QVBoxLayout(conv);
        ConvertYakuzaiBtn = button(QStringLiteral("ConvertYakuzaiBtn"), QStringLiteral("旧薬剤データの取り込み"), conv);
        ConvertKanjaBtn = button(QStringLiteral("ConvertKanjaBtn"), QStringLiteral("旧患者データの取り込み"), conv);
        cl->addWidget(ConvertYakuzaiBtn);
        cl->addWidget(ConvertKanjaBtn);
        lay->addWidget(start);
        lay->addWidget(conv);
    }
    MenuPageControl->addTab(TabSheet1, QStringLiteral("開始"));

    // The three maintenance tabs are alike: two boxes, a start button, a status line.
    auto maintenanceTab = [this](const QString &tab, const QString &prefix, QCheckBox *&iryo, QCheckBox *&yakuzai,
                                 QPushButton *&start, const QString &startName, QLabel *&status,
                                 const QString &statusName) {
        auto *page = new QWidget;
        auto *lay = new QVBoxLayout(page);
        auto *group = new QGroupBox(QStringLiteral("ﾌｧｲﾙ選択"), page);
        auto *gl = new QHBoxLayout(group);
        iryo = checkBox(QStringLiteral("Iryo") + prefix + QStringLiteral("CheckBox"), QStringLiteral("Orvane"), group);
        yakuzai = checkBox(QStringLiteral("Yakuzai") + prefix + QStringLiteral("CheckBox"), QStringLiteral("薬剤システム"), group);
        gl->addWidget(iryo);
        gl->addWidget(yakuzai);
        start = button(startName, QStringLiteral("開始"), page);
        status = new QLabel(page);
        status->setObjectName(statusName);
        lay->addWidget(group);
        lay->addWidget(start, 0, Qt::AlignLeft);
        lay->addWidget(status);
        lay->addStretch();
        MenuPageControl->addTab(page, tab);
    };
    maintenanceTab(QStringLiteral("修復／最適化"), QStringLiteral("Opti"), IryoOptiCheckBox, YakuzaiOptiCheckBox,
                   OptimizationBtn, QStringLiteral("OptimizationBtn"), OptiStaticText, QStringLiteral("OptiStaticText"));
    maintenanceTab(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ"), QStringLiteral("BackUp"), IryoBackUpCheckBox, YakuzaiBackUpCheckBox,
                   BackUpBtn, QStringLiteral("BackUpBtn"), BackUpStaticText, QStringLiteral("BackUpStaticText"));
    maintenanceTab(QStringLiteral("ﾘｽﾄｱ"), QStringLiteral("Restore"), IryoRestoreCheckBox, YakuzaiRestoreCheckBox,
                   RestoreBtn, QStringLiteral("RestoreBtn"), ReStoreStaticText, QStringLiteral("ReStoreStaticText"));

    // "ﾃﾞｰﾀﾊﾟｽの設定"
    PathTabSheet = new QWidget;
    PathTabSheet->setObjectName(QStringLiteral("PathTabSheet"));
    {
        auto *grid = new QGridLayout(PathTabSheet);
        IryoFolderEdit = new QLineEdit(PathTabSheet);
        IryoFolderEdit->setObjectName(QStringLiteral("IryoFolderEdit"));
        YakuzaiFolderEdit = new QLineEdit(PathTabSheet);
        YakuzaiFolderEdit->setObjectName(QStringLiteral("YakuzaiFolderEdit"));
        IryoOpenBtn = button(QStringLiteral("IryoOpenBtn"), QStringLiteral("参照"), PathTabSheet);
        YakuzaiOpenBtn = button(QStringLiteral("YakuzaiOpenBtn"), QStringLiteral("参照"), PathTabSheet);
        grid->addWidget(new QLabel(QStringLiteral("医療ﾃﾞｰﾀのﾊﾟｽ"), PathTabSheet), 0, 0);
        grid->addWidget(IryoFolderEdit, 0, 1);
        grid->addWidget(IryoOpenBtn, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("薬剤ﾃﾞｰﾀのﾊﾟｽ"), PathTabSheet), 1, 0);
        grid->addWidget(YakuzaiFolderEdit, 1, 1);
        grid->addWidget(YakuzaiOpenBtn, 1, 2);
        grid->setRowStretch(2, 1);
    }
    MenuPageControl->addTab(PathTabSheet, QStringLiteral("ﾃﾞｰﾀﾊﾟｽの設定"));
    // The password tab offers nothing.
    MenuPageControl->addTab(new QWidget, QStringLiteral("ﾊﾟｽﾜｰﾄﾞの設定"));

    auto *supplier = new QLabel(QStringLiteral("Orvane"), this);
    supplier->setStyleSheet(QStringLiteral("color: green;"));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(MenuPageControl, 1);
    lay->addWidget(supplier, 0, Qt::AlignRight);

    // Status labels start hidden and are hidden again on each tab change, so a label shows text
    // only from a run made on the tab now shown.
    hideStatuses();
    // The folder edits are filled before removeStaleTemporaries, which is given their text, so the
    // cleanup sees the same folders the handlers will use.
    IryoFolderEdit->setText(readFolder(Kind::Iryo));
    YakuzaiFolderEdit->setText(readFolder(Kind::Yakuzai));
    removeStaleTemporaries(IryoFolderEdit->text(), YakuzaiFolderEdit->text());
    MenuPageControl->setCurrentWidget(TabSheet1);

    connect(MenuPageControl, &QTabWidget::currentChanged, this, [this] { hideStatuses(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSystemStart, &QPushButton::clicked, this, &TfrmMenu::btnSystemStartClick);
    connect(ConvertKanjaBtn, &QPushButton::clicked, this, &TfrmMenu::ConvertKanjaBtnClick);
    connect(ConvertYakuzaiBtn, &QPushButton::clicked, this, &TfrmMenu::ConvertYakuzaiBtnClick);
    connect(OptimizationBtn, &QPushButton::clicked, this, &TfrmMenu::OptimizationBtnClick);
    connect(BackUpBtn, &QPushButton::clicked, this, &TfrmMenu::BackUpBtnClick);
    connect(RestoreBtn, &QPushButton::clicked, this, &TfrmMenu::RestoreBtnClick);
    connect(IryoOpenBtn, &QPushButton::clicked, this, &TfrmMenu::IryoOpenBtnClick);
    connect(YakuzaiOpenBtn, &QPushButton::clicked, this, &TfrmMenu::YakuzaiOpenBtnClick);
}

void TfrmMenu::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Centres only on the first show that the program itself causes; a spontaneous show from the
    // window system keeps the current position. Focus returns to the start button on every show.
    if (!m_placed && !e->spontaneous()) {
        m_placed = true;
        CenterOnScreen(this);
    }
    btnSystemStart->setFocus();
}

void TfrmMenu::closeEvent(QCloseEvent *e)
{
    // A step under way repaints the window now and then; it is not closed
    // under it.
    if (!OptimizationBtn->isEnabled() || !BackUpBtn->isEnabled() || !RestoreBtn->isEnabled()) {
        // Ignoring the event keeps the window open; it can be closed once the running handler has
        // re-enabled its button.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TfrmMenu::hideStatuses()
{
    for (QLabel *l : {OptiStaticText, BackUpStaticText, ReStoreStaticText})
        l->hide();
}

void TfrmMenu::showStatus(QLabel *status, const QString &text)
{
    status->setText(text);
    status->show();
    // The new text is painted before the caller goes on into a step that blocks this thread.
    letMessagesThrough();
}

QLineEdit *TfrmMenu::folderEdit(Kind kind) const
{
    // Any kind other than Iryo maps to the Yakuzai edit.
    return kind == Kind::Iryo ? IryoFolderEdit : YakuzaiFolderEdit;
}

QString TfrmMenu::liveFile(Kind kind) const
{
    // Read from the edit on each call, so a path typed by hand is used without any confirmation
    // step.
    return databaseFile(folderEdit(kind)->text(), kind);
}

void TfrmMenu::btnSystemStartClick()
{
    // Started closes the menu; ShowPathTab switches to the folder tab where the paths are edited;
    // Stay leaves the window as it is.
    switch (startSystem(IryoFolderEdit->text(), YakuzaiFolderEdit->text())) {
    case StartOutcome::Started:
        close();
        break;
    case StartOutcome::ShowPathTab:
        MenuPageControl->setCurrentWidget(PathTabSheet);
        break;
    case StartOutcome::Stay:
        break;
    }
}

void TfrmMenu::ConvertKanjaBtnClick()
{
    // The patient converter uses the Iryo folder and the drug converter the Yakuzai folder; the
    // menu closes only when startConverter returns true.
    if (startConverter(IryoFolderEdit->text(), Kind::Iryo))
        close();
}

void TfrmMenu::ConvertYakuzaiBtnClick()
{
    if (startConverter(YakuzaiFolderEdit->text(), Kind::Yakuzai))
        close();
}

void TfrmMenu::pickFolder(Kind kind)
{
    // The filter shows the kind's label with the exact database file name in parentheses. The
    // dialog opens in the current folder, and only the folder of the chosen file is kept; a
    // cancelled dialog returns empty and leaves the edit unchanged.
    const QString name = Maintenance::fileName(kind);
    const QString filter = (kind == Kind::Iryo ? QStringLiteral("医療ﾃﾞｰﾀ (") : QStringLiteral("薬剤ﾃﾞｰﾀ ("))
        + name + QLatin1Char(')');
    const QString caption = kind == Kind::Iryo ? QStringLiteral("医療ﾃﾞｰﾀのﾊﾟｽ") : QStringLiteral("薬剤ﾃﾞｰﾀのﾊﾟｽ");
    const QString file = FileDialogs::openFile(this, caption, folderEdit(kind)->text(), filter);
    if (!file.isEmpty())
        folderEdit(kind)->setText(folderOfFile(file));
}

void TfrmMenu::IryoOpenBtnClick() { pickFolder(Kind::Iryo); }
void TfrmMenu::YakuzaiOpenBtnClick() { pickFolder(Kind::Yakuzai); }

bool TfrmMenu::compactOne(Kind kind)
{
    // A refusal from this pre-check is the only path that returns false, which makes the caller
    // skip the second database; a failed compaction still returns true, so the other checked file
    // is tried.
    if (!checkBeforeCompaction(folderEdit(kind)->text(), kind))
        return false;
    showStatus(OptiStaticText, Maintenance::label(kind) + QStringLiteral("を最適化しています．．．しばらくお待ちください"));
    // keepPainting is the progress callback, so the window keeps repainting while the compaction
    // runs in this thread.
    const Maintenance::Result r = Maintenance::compact(liveFile(kind), kind, compactionWorkFolder(),
                                                      keepPainting);
    if (r.ok) {
        showStatus(OptiStaticText, r.message);
        return true;
    }
    showStatus(OptiStaticText, Maintenance::label(kind) + QStringLiteral("の最適化に失敗しました。"));
    Messages::error(withDetail(r));
    return true;
}

void TfrmMenu::OptimizationBtnClick()
{
    // With neither box checked only the label text changes. The Iryo file is always done before
    // the Yakuzai file.
    const auto enable = offWhileWorking(OptimizationBtn);
    // The label's text is set without showing it; it becomes visible only when compactOne calls
    // showStatus.
    OptiStaticText->setText(QStringLiteral("最適化中です．．．しばらくお待ちください"));
    letMessagesThrough();
    if (IryoOptiCheckBox->isChecked() && !compactOne(Kind::Iryo))
        return;
    if (YakuzaiOptiCheckBox->isChecked())
        compactOne(Kind::Yakuzai);
}

// Returns NoFile when the save dialog is cancelled, Failed on a refused destination or a failed
// copy, and Done otherwise, which includes the user declining the confirmation.
TfrmMenu::BackUpStep TfrmMenu::backUpOne(Kind kind)
{
    const QString name = Maintenance::fileName(kind);
    const QString chosen = FileDialogs::saveFile(
        this, Maintenance::label(kind) + QStringLiteral("の保存先"), backUpFolder(kind) + name,
        (kind == Kind::Iryo ? QStringLiteral("医療ﾃﾞｰﾀ") : QStringLiteral("薬剤ﾃﾞｰﾀ")) + QStringLiteral(" (*.Mdb)"));
    if (chosen.isEmpty())
        return BackUpStep::NoFile;
    // The chosen folder is stored under the kind's backup key before any check, so the next dialog
    // opens there even if this backup is refused.
    writeIni(backUpKey(kind), QDir(folderOfFile(chosen)).absolutePath() + QLatin1Char('/'));
    const QString source = liveFile(kind);
    // Both live files, not just the one being saved, are handed to the destination check and to
    // the backup itself.
    const QStringList liveFiles{liveFile(Kind::Iryo), liveFile(Kind::Yakuzai)};
    const Maintenance::Result allowed = Maintenance::checkBackUpDestination(chosen, liveFiles);
    if (!allowed.ok) {
        Messages::show(Messages::Icon::Error, allowed.message, kBackUpCaption);
        return BackUpStep::Failed;
    }
    // Cancel counts as Done, not Failed, so the caller still offers to continue with the drug
    // data.
    if (!Messages::okCancel(backUpQuestion(source, chosen), backUpCaption(kind)))
        return BackUpStep::Done;
    showStatus(BackUpStaticText, Maintenance::label(kind) + QStringLiteral("をバックアップしています．．．しばらくお待ちください"));
    const Maintenance::Result r = Maintenance::backUp(source, chosen, kind, liveFiles, keepPainting);
    if (!r.ok) {
        // The waiting text is cleared so it is not left standing after a failed copy.
        BackUpStaticText->clear();
        Messages::show(Messages::Icon::Error, withDetail(r), kBackUpCaption);
        return BackUpStep::Failed;
    }
    showStatus(BackUpStaticText, r.message);
    return BackUpStep::Done;
}

void TfrmMenu::BackUpBtnClick()
{
    const auto enable = offWhileWorking(BackUpBtn);
    // Iryo checked: Failed ends the handler, and Done with Yakuzai also checked asks first, where
    // Cancel ends it. NoFile goes straight on to Yakuzai without asking. Iryo unchecked: only
    // Yakuzai runs, if checked.
    if (IryoBackUpCheckBox->isChecked()) {
        const BackUpStep step = backUpOne(Kind::Iryo);
        if (step == BackUpStep::Failed)
            return;
        if (step == BackUpStep::Done && YakuzaiBackUpCheckBox->isChecked()
            && !Messages::okCancel(QStringLiteral("薬剤データを続けてバックアップしますか？"), kBackUpCaption))
            return;
    }
    if (YakuzaiBackUpCheckBox->isChecked())
        backUpOne(Kind::Yakuzai);
}

void TfrmMenu::restoreOne(Kind kind)
{
    const QString name = Maintenance::fileName(kind);
    const QString chosen = FileDialogs::openFile(
        this, Maintenance::label(kind) + QStringLiteral("の保存元"), backUpFolder(kind) + name,
        (kind == Kind::Iryo ? QStringLiteral("医療ﾃﾞｰﾀ") : QStringLiteral("薬剤ﾃﾞｰﾀ")) + QStringLiteral(" (*.Mdb)"));
    if (chosen.isEmpty())
        return;
    // As with backup, the folder is remembered before the source is checked.
    writeIni(backUpKey(kind), QDir(folderOfFile(chosen)).absolutePath() + QLatin1Char('/'));
    const QString live = liveFile(kind);
    const Maintenance::Result check = Maintenance::checkRestoreSource(chosen, live, kind);
    if (!check.ok) {
        Messages::error(withDetail(check));
        return;
    }
    // InUse stops before any question. A Readable live file gets a safety copy path, shown in the
    // question and passed to restore; any other state passes an empty path.
    const Maintenance::LiveState state = Maintenance::liveState(live, kind);
    if (state == Maintenance::LiveState::InUse) {
        Messages::error(Maintenance::inUseMessage(kind, live));
        return;
    }
    // The copy of a readable file is named in the question and made under that name.
    const QString safetyCopy = state == Maintenance::LiveState::Readable ? Maintenance::safetyCopyPath(live) : QString();
    if (!Messages::okCancel(restoreQuestion(chosen, live, state, safetyCopy), restoreCaption(kind)))
        return;
    const Maintenance::Result r = Maintenance::restore(chosen, live, kind, keepPainting, safetyCopy);
    // The kept-aside note is built whether or not the restore succeeded: on failure it is appended
    // to the error text, and on success it is shown as a separate information box after the
    // status.
    const QString kept = keptAsideMessage(kind, r);
    if (!r.ok) {
        Messages::error(kept.isEmpty() ? withDetail(r) : withDetail(r) + QLatin1Char('\n') + kept);
        return;
    }
    showStatus(ReStoreStaticText, restoreStatus(r));
    if (!kept.isEmpty())
        Messages::info(kept);
}

void TfrmMenu::RestoreBtnClick()
{
    const auto enable = offWhileWorking(RestoreBtn);
    // Shown first so any earlier text stays visible even when both restores stop before reaching
    // showStatus; each kind runs independently of how the other ended.
    ReStoreStaticText->show();
    if (IryoRestoreCheckBox->isChecked())
        restoreOne(Kind::Iryo);
    if (YakuzaiRestoreCheckBox->isChecked())
        restoreOne(Kind::Yakuzai);
}

} // namespace GeneralMenu
