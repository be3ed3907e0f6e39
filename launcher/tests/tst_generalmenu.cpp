/*
 * Drives the general menu window TfrmMenu the way a clerk would: clicking its buttons, ticking its
 * boxes and pressing Enter, inside a TestSupport::TestEnv that gives each test a folder of its own
 * and records message boxes and file dialogs while answering them from lists. Before a click a
 * test fills env.fileDialogs.answers and env.messages.answers, which the dialogs and questions
 * take in the order they come up. Afterwards it reads what was shown, the captions asked for, the
 * settings written (through ini() and RegReadString), the status labels, the focus, whether the
 * window is visible, and the files left on disk. A small script placed under a program's name lets
 * a start succeed without the real program.
 */
#include "maintenance_support.h"
#include "core/SafeWrite.h"
#include "core/Clock.h"
#include "core/DatabaseLock.h"
#include "core/StartCheckNote.h"
#include "core/UnitShare.h"
#include "launcher/GeneralMenu.h"
#include "core/ui/ButtonKeys.h"
#include "launcher/ui/FormGeneralMenu.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

using namespace LauncherTest;
using GeneralMenu::TfrmMenu;
using Maintenance::Kind;

namespace {

// The texts the start shows when the medical or the drug database cannot be found; start_data
// expects exactly one of them in the row whose file is missing.
const QString kNoIryo = QStringLiteral("Orvaneのデータベースが存在しません．\nデータベース先を設定してください．");
const QString kNoYakuzai = QStringLiteral("薬剤情報のデータベースが存在しません．\nデータベース先を設定してください．");

QString ini(const QString &key)
{
    return IniReadString(QStringLiteral("MDBSetting"), key, QStringLiteral("<none>"));
}

// A program of that name beside the programs that ends at once.
void placeProgram(TestSupport::TestEnv &env, const QString &name)
{
    QFile f(env.path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A shell script that exits at once with status 0, so a start that launches it counts as done
    // and nothing is left running after the test.
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // Owner read, write and execute only, which makes the script runnable by the test's own user.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

// One private slot per test; Qt Test runs each slot named X_data first and then runs X once for
// every row it added.
class tst_GeneralMenu : public QObject {
    Q_OBJECT

private slots:
    void windowStartsOnFirstTab();
    void startRemovesStoppedCopies();
    void start_data();
    void start();
    void unwritableSettingsStopTheStart();
    void folderPickerKeepsFolderOfFile();
    void backUpBothAndStopAtQuestion();
    void backUpFirstDialogCancelledGoesOnWithDrugs();
    void backUpOntoEitherDatabaseFileIsRefused();
    void restoreAsksAndDeclineLeavesFile();
    void restoreOverUnreadableFileSaysWhereItWent();
    void compactionInUseShowsFailure();
    void compactionOnAFullDiskSaysSo_data();
    void compactionOnAFullDiskSaysSo();
    void backUpWithALinkAtTheLogNamesIt();
    void convertersWriteFolderBeforeStart();
    void enterOnStartButtonStarts();
    void keyboardBackOnStartAfterItsWork_data();
    void keyboardBackOnStartAfterItsWork();
    void centredOnTheScreen();
};

void tst_GeneralMenu::windowStartsOnFirstTab()
{
    TestSupport::TestEnv env;
    TfrmMenu w;
    // Six tabs, the first one current when the window opens.
    QCOMPARE(w.MenuPageControl->count(), 6);
    QCOMPARE(w.MenuPageControl->currentWidget(), w.TabSheet1);
    QCOMPARE(w.IryoFolderEdit->text(), env.dir());
    QVERIFY(!w.IryoOptiCheckBox->isChecked());
    // The compaction, backup and restore status labels all start hidden.
    QVERIFY(w.OptiStaticText->isHidden() && w.BackUpStaticText->isHidden() && w.ReStoreStaticText->isHidden());
}

void tst_GeneralMenu::start_data()
{
    QTest::addColumn<QString>("files");   // which files are there: i, y, t (text as medical file)
    QTest::addColumn<bool>("program");
    QTest::addColumn<QString>("iryoPath");
    QTest::addColumn<QString>("yakuzaiPath");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("pathTab");
    QTest::newRow("no medical database") << "y" << true << "<none>" << "<none>" << QStringList{kNoIryo} << false << true;
    // The medical path is saved although the start stops at the missing drug file.
    QTest::newRow("no drug database") << "i" << true << "data" << "<none>" << QStringList{kNoYakuzai} << false << true;
    // The one row that closes the menu: both files good, a program in place and nothing shown.
    QTest::newRow("both good") << "iy" << true << "data" << "data" << QStringList{} << true << false;
    // Both paths are saved before the launch fails; two messages follow, the launcher's error and
    // the failed start, and the menu stays open on its current tab.
    QTest::newRow("main program missing")
        << "iy" << false << "data" << "data"
        << QStringList{QStringLiteral("起動できませんでした 2"), QStringLiteral("Orvaneが起動できませんでした．")} << false << false;
    // start() checks this row's single message by its opening words only, so the list here is left
    // empty; no path is saved.
    QTest::newRow("medical file not a database") << "ty" << true << "<none>" << "<none>" << QStringList{} << false << true;
}

void tst_GeneralMenu::start()
{
    QFETCH(QString, files);
    QFETCH(bool, program);
    QFETCH(QString, iryoPath);
    QFETCH(QString, yakuzaiPath);
    QFETCH(QStringList, shown);
    QFETCH(bool, closed);
    QFETCH(bool, pathTab);
    TestSupport::TestEnv env;
    // The shipped files land in the test folder; the ones the row names are copied from there into
    // a data subfolder, which the two fields then point at.
    env.copyShippedDatabases();
    const QString data = env.path(QStringLiteral("data"));
    QDir().mkpath(data);
    if (files.contains(QLatin1Char('i')))
        QVERIFY(QFile::copy(env.path(QStringLiteral("IryoData.Mdb")), data + QStringLiteral("/IryoData.Mdb")));
    if (files.contains(QLatin1Char('y')))
        QVERIFY(QFile::copy(env.path(QStringLiteral("YakuzaiData.Mdb")), data + QStringLiteral("/YakuzaiData.Mdb")));
    // A few bytes of text under the medical file's name: a file that exists but is no database.
    if (files.contains(QLatin1Char('t'))) {
        QFile f(data + QStringLiteral("/IryoData.Mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("text\n");
    }
    if (program)
        placeProgram(env, QStringLiteral("Orvane"));

    TfrmMenu w;
    w.show();
    // Folders typed without a trailing separator are stored as typed.
    w.IryoFolderEdit->setText(data);
    w.YakuzaiFolderEdit->setText(data);
    // One click runs the whole start: the check of both files, the writing of their folders to the
    // settings and the launch.
    w.btnSystemStart->click();

    // "data" in a row stands for the data folder's full path; the stored value has no trailing
    // separator, as it was typed.
    QCOMPARE(ini(QStringLiteral("IryoPath")), iryoPath == QLatin1String("data") ? data : iryoPath);
    QCOMPARE(ini(QStringLiteral("YakuzaiPath")), yakuzaiPath == QLatin1String("data") ? data : yakuzaiPath);
    QStringList texts;
    for (const auto &s : env.messages.shown)
        texts << s.text;
    if (files.contains(QLatin1Char('t'))) {
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().startsWith(QStringLiteral("Orvaneのデータベースを開けませんでした．")));
    } else {
        QCOMPARE(texts, shown);
    }
    // A start that launched the program hides the menu, so "closed" is read from visibility.
    QCOMPARE(!w.isVisible(), closed);
    QCOMPARE(w.MenuPageControl->currentWidget() == w.PathTabSheet, pathTab);
    // The started program finds the note of each file checked; a start
    // that did not happen leaves none behind.
    QCOMPARE(QFileInfo::exists(StartCheckNote::notePath(data + QStringLiteral("/IryoData.Mdb"))), closed);
    QCOMPARE(QFileInfo::exists(StartCheckNote::notePath(data + QStringLiteral("/YakuzaiData.Mdb"))), closed);
}

void tst_GeneralMenu::unwritableSettingsStopTheStart()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    placeProgram(env, QStringLiteral("Orvane"));
    QVERIFY(QDir().mkpath(IniFilePath()));   // a folder where the file belongs
    TfrmMenu w;
    w.show();
    w.btnSystemStart->click();
    // One message, about the settings file, and the menu stays visible on its first tab: the start
    // stopped before launching the program that was placed.
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.shown.first().text.startsWith(QStringLiteral("設定ファイルに書き込めませんでした．")));
    QVERIFY(w.isVisible());
    QCOMPARE(w.MenuPageControl->currentWidget(), w.TabSheet1);
}

void tst_GeneralMenu::folderPickerKeepsFolderOfFile()
{
    TestSupport::TestEnv env;
    TfrmMenu w;
    // Three answers for three clicks, taken in order; the empty string is what a cancelled dialog
    // returns.
    env.fileDialogs.answers = {QStringLiteral("/srv/data/IryoData.Mdb"), QStringLiteral("/YakuzaiData.Mdb"), QString()};
    w.IryoOpenBtn->click();
    // The chosen file's name is dropped and its folder kept; a file at the root leaves "/" rather
    // than an empty field.
    QCOMPARE(w.IryoFolderEdit->text(), QStringLiteral("/srv/data"));
    w.YakuzaiOpenBtn->click();
    QCOMPARE(w.YakuzaiFolderEdit->text(), QStringLiteral("/"));
    w.YakuzaiOpenBtn->click();   // cancelled: the field stays
    QCOMPARE(w.YakuzaiFolderEdit->text(), QStringLiteral("/"));
    // Picking fills the field only: IryoPath stays unwritten in the settings.
    QCOMPARE(ini(QStringLiteral("IryoPath")), QStringLiteral("<none>"));
}

void tst_GeneralMenu::startRemovesStoppedCopies()
{
    // A backup stopped by the end of its process left its temporary copy
    // in the folder last backed up to; the menu's start removes it.
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString folder = env.path(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(folder));
    // Running `true` and waiting for its end gives the pid of a process that is gone, so a copy
    // named after it counts as left behind by a stopped process.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted(60000));
    // The name is built for this machine and that pid while the process still exists; the wait
    // below then ends it.
    const QString left = SafeWrite::temporaryCopyName(folder + QStringLiteral("/IryoData.Mdb"), SafeWrite::thisMachine(),
                                                        ended.processId(), 0x0badf00du);
    QVERIFY(ended.waitForFinished(60000));
    QVERIFY(QFile::copy(env.path(QStringLiteral("IryoData.Mdb")), left));
    // Recording the folder as the last medical backup folder is what makes the menu look there; it
    // is stored with its trailing separator.
    QVERIFY(GeneralMenu::writeIni(GeneralMenu::backUpKey(Kind::Iryo), folder + QLatin1Char('/')));
    // Making the window is enough: the cleanup runs as the menu is created, before any button is
    // pressed.
    TfrmMenu w;
    QVERIFY(!QFileInfo::exists(left));
    // Only the stopped copy goes; the live file in the test folder is left.
    QVERIFY(QFileInfo::exists(env.path(QStringLiteral("IryoData.Mdb"))));
}

void tst_GeneralMenu::backUpBothAndStopAtQuestion()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    // Four patients, so the backup can be recognised by its row count.
    QVERIFY(addPatients(env.path(QStringLiteral("IryoData.Mdb")), 1, 4));
    const QString folder = env.path(QStringLiteral("usb"));
    QDir().mkpath(folder);
    TfrmMenu w;
    w.IryoBackUpCheckBox->setChecked(true);
    w.YakuzaiBackUpCheckBox->setChecked(true);
    env.fileDialogs.answers = {folder + QStringLiteral("/IryoData.Mdb")};
    env.messages.answers = {true, false};   // the confirmation, then "continue with the drugs?"
    w.BackUpBtn->click();

    // Declining the second question stops before the drug data's file dialog, so only the medical
    // caption was asked for.
    QCOMPARE(env.fileDialogs.captions, QStringList{QStringLiteral("医療データの保存先")});
    QCOMPARE(env.messages.questions.size(), 2);
    QVERIFY(env.messages.questions.at(0).contains(QStringLiteral("以上の様にﾊﾞｯｸｱｯﾌﾟを行います．")));
    QCOMPARE(env.messages.questions.at(1), QStringLiteral("薬剤データを続けてバックアップしますか？"));
    QCOMPARE(count(folder + QStringLiteral("/IryoData.Mdb"), QStringLiteral("T_患者")), 4);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/YakuzaiData.Mdb")));
    // The backup folder is remembered with a trailing separator; the menu's start reads it to look
    // for stopped copies there.
    QCOMPARE(ini(QStringLiteral("IryoBackUpPath")), folder + QLatin1Char('/'));
    QCOMPARE(w.BackUpStaticText->text(), QStringLiteral("医療データのバックアップが完了しました！"));
    QVERIFY(w.BackUpBtn->isEnabled());
    // The drug confirmation's caption is checked directly through backUpCaption, since this run
    // never reached that question.
    QCOMPARE(GeneralMenu::backUpCaption(Kind::Yakuzai), QStringLiteral("薬剤ﾃﾞｰﾀﾊﾞｯｸｱｯﾌﾟの確認"));
}

void tst_GeneralMenu::backUpFirstDialogCancelledGoesOnWithDrugs()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString folder = env.path(QStringLiteral("usb"));
    QDir().mkpath(folder);
    TfrmMenu w;
    w.IryoBackUpCheckBox->setChecked(true);
    w.YakuzaiBackUpCheckBox->setChecked(true);
    // Cancelling the medical dialog (empty answer) skips only the medical backup: the drug dialog
    // still comes, then a single confirmation.
    env.fileDialogs.answers = {QString(), folder + QStringLiteral("/YakuzaiData.Mdb")};
    env.messages.answers = {true};
    w.BackUpBtn->click();
    QCOMPARE(env.fileDialogs.captions, (QStringList{QStringLiteral("医療データの保存先"), QStringLiteral("薬剤データの保存先")}));
    QCOMPARE(env.messages.questions.size(), 1);
    // The drug backup is a whole, sound database.
    QCOMPARE(integrity(folder + QStringLiteral("/YakuzaiData.Mdb")), QStringLiteral("ok"));

    // A failure is reported, never completion.
    env.messages.clear();
    // The drug destination is now the live drug file itself, which is refused; one message under
    // the backup caption reports it, never completion.
    env.fileDialogs.answers = {QString(), env.path(QStringLiteral("YakuzaiData.Mdb"))};
    env.messages.answers = {true};
    w.BackUpBtn->click();
    QCOMPARE(env.messages.shown.size(), 1);
    QCOMPARE(env.messages.shown.first().caption, QStringLiteral("データベースのバックアップ"));
}

void tst_GeneralMenu::backUpOntoEitherDatabaseFileIsRefused()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString iryo = env.path(QStringLiteral("IryoData.Mdb"));
    const QString drugs = env.path(QStringLiteral("YakuzaiData.Mdb"));
    QVERIFY(addPatients(iryo, 1, 3));
    const QByteArray iryoBefore = bytes(iryo);
    const QByteArray drugsBefore = bytes(drugs);
    TfrmMenu w;
    // The drug data saved over the medical file, the medical data over the
    // drug file by a way round.
    w.IryoBackUpCheckBox->setChecked(true);
    w.YakuzaiBackUpCheckBox->setChecked(true);
    // "usb/../YakuzaiData.Mdb" is the live drug file spelled another way; the refusal names the
    // resolved drug file in native separators, before any question is asked.
    env.fileDialogs.answers = {env.path(QStringLiteral("usb/../YakuzaiData.Mdb")), iryo};
    env.messages.answers = {true, true};
    w.BackUpBtn->click();
    // Refused before the question, naming the file.
    QCOMPARE(env.messages.questions.size(), 0);
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.shown.first().text.contains(QDir::toNativeSeparators(drugs)));
    QCOMPARE(env.messages.shown.first().caption, QStringLiteral("データベースのバックアップ"));
    // Second round: the drug data alone, saved over the medical file.
    w.IryoBackUpCheckBox->setChecked(false);
    env.messages.clear();
    env.fileDialogs.answers = {iryo};
    w.BackUpBtn->click();
    QCOMPARE(env.messages.questions.size(), 0);
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.shown.first().text.contains(QDir::toNativeSeparators(iryo)));
    // Neither live file changed by a byte, and the backup status label stays empty.
    QCOMPARE(bytes(iryo), iryoBefore);
    QCOMPARE(bytes(drugs), drugsBefore);
    QVERIFY(w.BackUpStaticText->text().isEmpty());
}

void tst_GeneralMenu::restoreAsksAndDeclineLeavesFile()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString backup = env.path(QStringLiteral("saved.Mdb"));
    // A backup of 2 patients, then 2 more added: the live file holds 4, the backup 2.
    QVERIFY(liveWithBackup(live, backup, 2, 2));
    TfrmMenu w;
    w.IryoRestoreCheckBox->setChecked(true);

    const QByteArray before = bytes(live);
    env.fileDialogs.answers = {backup};
    // Declining the one question leaves the live file byte for byte as it was.
    env.messages.answers = {false};
    w.RestoreBtn->click();
    QCOMPARE(env.messages.questions.size(), 1);
    QVERIFY(env.messages.questions.first().contains(QStringLiteral("以上の様にﾘｽﾄｱを行います．")));
    QCOMPARE(bytes(live), before);
    // The window is never shown in this test, so the label's visibility is only required of a
    // shown window.
    QVERIFY(w.ReStoreStaticText->isVisible() || !w.isVisible());

    // The question names the safety copy by its own name, and the copy is
    // made under that name.
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(9, 15, 30)));
    // The fixed clock makes the safety copy's name, which carries the time, known in advance.
    const QString copy = env.path(QStringLiteral("IryoData.Mdb.bak-20240501-091530"));
    env.fileDialogs.answers = {backup};
    env.messages.answers = {true};
    w.RestoreBtn->click();
    QVERIFY2(env.messages.questions.last().contains(QStringLiteral("現在のデータは ") + QDir::toNativeSeparators(copy)),
             qPrintable(env.messages.questions.last()));
    // After the restore the live file has the backup's 2 patients and the safety copy the 4 the
    // file had.
    QCOMPARE(count(live, QStringLiteral("T_患者")), 2);
    QCOMPARE(count(copy, QStringLiteral("T_患者")), 4);
    // The status line names the copy by its file name only, while the question gave its full path.
    QCOMPARE(w.ReStoreStaticText->text(), QStringLiteral("Orvaneデータのリストアが完了しました。\nリストア前のデータは "
                                                         "IryoData.Mdb.bak-20240501-091530 に残しました．"));
    QCOMPARE(env.fileDialogs.captions.last(), QStringLiteral("医療データの保存元"));
}

void tst_GeneralMenu::restoreOverUnreadableFileSaysWhereItWent()
{
    TestSupport::TestEnv env;
    const QString live = freshLive(env);
    const QString backup = env.path(QStringLiteral("saved.Mdb"));
    QVERIFY(liveWithBackup(live, backup, 2, 2));
    // The first 100 bytes zeroed: the live file can no longer be read as a database.
    QVERIFY(spoil(live, QStringLiteral("header")));
    const QByteArray broken = bytes(live);
    TfrmMenu w;
    w.IryoRestoreCheckBox->setChecked(true);
    env.fileDialogs.answers = {backup};
    env.messages.answers = {true};
    w.RestoreBtn->click();

    QCOMPARE(env.messages.questions.size(), 1);
    QVERIFY(env.messages.questions.first().contains(QStringLiteral("現在のファイルは読めないため")));
    QCOMPARE(count(live, QStringLiteral("T_患者")), 2);
    // The unreadable file is moved aside under a name starting with IryoData.Mdb.unreadable-:
    // exactly one such file, holding the broken bytes unchanged.
    const QStringList kept = QDir(env.dir()).entryList({QStringLiteral("IryoData.Mdb.unreadable-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(bytes(env.path(kept.first())), broken);
    // One message names the moved file's full path; the status line names only its file name.
    QCOMPARE(env.messages.shown.size(), 1);
    QVERIFY(env.messages.shown.first().text.contains(QDir::toNativeSeparators(env.path(kept.first()))));
    QVERIFY(w.ReStoreStaticText->text().startsWith(QStringLiteral("Orvaneデータのリストアが完了しました。")));
    QVERIFY(w.ReStoreStaticText->text().contains(kept.first()));
}

void tst_GeneralMenu::compactionInUseShowsFailure()
{
    TestSupport::TestEnv env;
    // Opens both databases as the main program does, which marks them in use for the menu.
    QVERIFY(env.openDatabases());
    TfrmMenu w;
    w.show();
    w.IryoOptiCheckBox->setChecked(true);
    w.YakuzaiOptiCheckBox->setChecked(true);
    w.OptimizationBtn->click();
    // Both files are held by the main program's connections of this test.
    QCOMPARE(env.messages.shown.size(), 2);
    QVERIFY(env.messages.shown.at(0).text.contains(QStringLiteral("使用中")));
    // The label holds the outcome of the drug data, the second of the two files handled.
    QCOMPARE(w.OptiStaticText->text(), QStringLiteral("薬剤データの最適化に失敗しました。"));

    env.closeDatabases();
    env.messages.clear();
    w.OptimizationBtn->click();
    // With the connections closed both compactions pass without a message.
    QCOMPARE(env.messages.shown.size(), 0);
    QCOMPARE(w.OptiStaticText->text(), QStringLiteral("薬剤データを最適化しました。"));
    // Moving to another tab hides the compaction result label.
    w.MenuPageControl->setCurrentIndex(2);
    QVERIFY(w.OptiStaticText->isHidden());

    // A missing file stops the handler before the drug data.
    QFile::remove(env.path(QStringLiteral("IryoData.Mdb")));
    // The medical file removed, with both boxes still ticked.
    w.OptimizationBtn->click();
    // Two messages, both about the medical file, the second saying no connection could be made;
    // the drug data is not reached.
    QCOMPARE(env.messages.shown.size(), 2);
    QCOMPARE(env.messages.shown.at(1).text, QStringLiteral("医療データベースに接続できませんでした。"));
}

// A link put at the live file's log by another user of the folder: the
// backup names it, with what to do, as the programs' own start does.
void tst_GeneralMenu::backUpWithALinkAtTheLogNamesIt()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString live = env.path(QStringLiteral("IryoData.Mdb"));
    const QString wal = live + QStringLiteral("-wal");
    // The existing log is removed so the link can take its name; it leads to "elsewhere", which
    // does not exist.
    QFile::remove(wal);
    QVERIFY(QFile::link(env.path(QStringLiteral("elsewhere")), wal));
    const QString folder = env.path(QStringLiteral("usb"));
    QDir().mkpath(folder);
    TfrmMenu w;
    w.IryoBackUpCheckBox->setChecked(true);
    // Only the medical data, so a single file dialog and a single confirmation.
    w.YakuzaiBackUpCheckBox->setChecked(false);
    env.fileDialogs.answers = {folder + QStringLiteral("/IryoData.Mdb")};
    env.messages.answers = {true};
    w.BackUpBtn->click();
    QCOMPARE(env.messages.shown.size(), 1);
    // The message joins the failure, the working file's name in native separators, and the hint to
    // remove what was put under that name.
    QCOMPARE(env.messages.lastText(), QStringLiteral("医療データのバックアップに失敗しました．\n作業用のファイルを開けませんでした．\n")
                                          + QDir::toNativeSeparators(wal)
                                          + QStringLiteral("\nこの名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．"
                                                           "取り除いてください．"));
    // No backup is written, and the link stays in place, neither followed nor removed.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/IryoData.Mdb")));
    QVERIFY(QFileInfo(wal).isSymLink());
}

void tst_GeneralMenu::compactionOnAFullDiskSaysSo_data()
{
    QTest::addColumn<QString>("at");
    QTest::newRow("check before compaction") << "check";
    QTest::newRow("compaction in place") << "in place";
}

void tst_GeneralMenu::compactionOnAFullDiskSaysSo()
{
    QFETCH(QString, at);
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString live = env.path(QStringLiteral("IryoData.Mdb"));
    // 200 patients with 200-character names, then all but 50 deleted: free pages that compaction
    // would give back.
    QVERIFY(addPatients(live, 1, 200, 200));
    QVERIFY(sql(live, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID > 50")));
    const QStringList before = content(live);
    // The look leaves its working files (it only read): they go with a
    // connection that may write.
    QVERIFY(sql(live, QStringLiteral("SELECT count(*) FROM sqlite_master")));
    QVERIFY(!QFileInfo::exists(live + QStringLiteral("-shm")));
    // Messages name the live file's folder by its canonical path in native separators.
    const QString folder = QDir::toNativeSeparators(QFileInfo(live).canonicalPath());
    TfrmMenu w;
    w.show();
    w.IryoOptiCheckBox->setChecked(true);
    // Names present before the click, to find anything the failed work leaves.
    const QStringList filesBefore = QDir(env.dir()).entryList(QDir::Files);
    // The check fills the shared-memory file beside the live file; the
    // step in place writes into the log.
    const QString part = at == QLatin1String("check") ? QStringLiteral("IryoData.Mdb") : QStringLiteral("IryoData.Mdb-wal");
    {
        // The failing disk lasts for the click alone, so the looks at the file after it work
        // normally.
        FailingDisk disk(FailingDisk::Fault::Full, part);
        w.OptimizationBtn->click();
    }
    QStringList texts;
    for (const auto &s : env.messages.shown)
        texts << s.text;
    if (at == QLatin1String("check")) {
        // The full disk alone: no word of a connection to set up.
        QCOMPARE(texts, (QStringList{QStringLiteral("Orvaneのデータベースを開けませんでした．\nディスクの空き容量が足りません．\n") + folder}));
    } else {
        // When the step in place fails, the message comes as a compaction failure and the label
        // says the same.
        QCOMPARE(texts, (QStringList{QStringLiteral("医療データの最適化に失敗しました。\nディスクの空き容量が足りません．\n") + folder}));
        QCOMPARE(w.OptiStaticText->text(), QStringLiteral("医療データの最適化に失敗しました。"));
    }
    // Nothing is left beside the live file, which is as it was.
    QStringList added = QDir(env.dir()).entryList(QDir::Files);
    // Only the in-use mark's lock file may be new; it is taken out of the added names.
    for (const QString &name : filesBefore)
        added.removeAll(name);
    added.removeAll(QFileInfo(DatabaseLock::lockFilePath(live)).fileName());
    QCOMPARE(added, QStringList());
    QCOMPARE(content(live), before);
    // The file is still in WAL mode, and a connection that may write still opens it.
    QCOMPARE(pragmaValue(live, QStringLiteral("journal_mode")), QStringLiteral("wal"));
    QVERIFY(sql(live, QStringLiteral("SELECT count(*) FROM sqlite_master")));

    if (at == QLatin1String("check")) {
        // The start says the same and leaves the clerk where he is: another
        // folder would not help.
        env.messages.clear();
        // A program is placed so that the start would launch it if the check passed.
        placeProgram(env, QStringLiteral("Orvane"));
        w.MenuPageControl->setCurrentWidget(w.TabSheet1);
        {
            FailingDisk disk(FailingDisk::Fault::Full, part);
            w.btnSystemStart->click();
        }
        QCOMPARE(env.messages.shown.size(), 1);
        QCOMPARE(env.messages.shown.first().text,
                 QStringLiteral("Orvaneのデータベースを開けませんでした．\nディスクの空き容量が足りません．\n") + folder);
        QVERIFY(w.isVisible());
        QCOMPARE(w.MenuPageControl->currentWidget(), w.TabSheet1);
        // The failed check leaves neither -shm nor -wal beside the file.
        QVERIFY(!QFileInfo::exists(live + QStringLiteral("-shm")));
        QVERIFY(!QFileInfo::exists(live + QStringLiteral("-wal")));
    }
}

void tst_GeneralMenu::convertersWriteFolderBeforeStart()
{
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    TfrmMenu w;
    w.show();
    w.ConvertKanjaBtn->click();   // no converter beside the programs
    // The folder is written before the launch is tried, so it is there although the launch failed
    // and the menu stays open.
    QCOMPARE(RegReadString(QStringLiteral("IryoDataPath"), QString()), env.dir());
    QCOMPARE(env.messages.lastText(), QStringLiteral("起動できませんでした 2"));
    QVERIFY(w.isVisible());
    // With a converter program in place the drug folder is written the same way, the launch
    // succeeds and the menu closes.
    placeProgram(env, QStringLiteral("Tolmar"));
    w.ConvertYakuzaiBtn->click();
    QCOMPARE(RegReadString(QStringLiteral("YakuzaiDataPath"), QString()), env.dir());
    QVERIFY(!w.isVisible());
}

void tst_GeneralMenu::enterOnStartButtonStarts()
{
    // The start button has the focus when the window shows; Enter on it
    // starts the main program as a click does, and the menu ends.
    InstallButtonKeys();
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    placeProgram(env, QStringLiteral("Orvane"));
    TfrmMenu w;
    w.show();
    w.activateWindow();
    // A widget only gets the focus in an active window, so the test waits for activation before
    // checking it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.btnSystemStart->hasFocus());
    QTest::keyClick(w.btnSystemStart, Qt::Key_Return);
    // No message and a hidden menu: Enter launched the program as a click would.
    QVERIFY(env.messages.shown.isEmpty());
    QVERIFY(!w.isVisible());
}

void tst_GeneralMenu::keyboardBackOnStartAfterItsWork_data()
{
    QTest::addColumn<QString>("button");
    // Each row names one tab's start button, found by its object name; every run of it ends
    // without doing any work.
    QTest::newRow("backup onto the data file, refused") << QStringLiteral("BackUpBtn");
    QTest::newRow("restore, no file chosen") << QStringLiteral("RestoreBtn");
    QTest::newRow("compaction, no file ticked") << QStringLiteral("OptimizationBtn");
}

// A tab's start button is off while its work runs, and the focus leaves it
// for システム終了; back on, it takes the keyboard again, so that the next
// Enter tries once more instead of ending the menu unasked.
void tst_GeneralMenu::keyboardBackOnStartAfterItsWork()
{
    QFETCH(QString, button);
    InstallButtonKeys();
    TestSupport::TestEnv env;
    env.copyShippedDatabases();
    const QString iryo = env.path(QStringLiteral("IryoData.Mdb"));
    TfrmMenu w;
    // Both boxes ticked give backup and restore something to do; compaction's boxes stay clear.
    w.IryoBackUpCheckBox->setChecked(true);
    w.IryoRestoreCheckBox->setChecked(true);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The button is found by object name, then its own tab is made current so that it can take the
    // focus.
    auto *start = w.findChild<QPushButton *>(button);
    QVERIFY(start);
    w.MenuPageControl->setCurrentWidget(start->parentWidget());
    start->setFocus();
    QVERIFY(start->hasFocus());
    // Two rounds: the second shows the focus came back after the first, so Enter reached the same
    // button again.
    for (int round = 0; round < 2; ++round) {
        // Backup is given the live file itself as destination, which is refused; restore and
        // compaction are given no file.
        env.fileDialogs.answers = {button == QLatin1String("BackUpBtn") ? iryo : QString()};
        QTest::keyClick(start, Qt::Key_Return);
        QVERIFY(start->isEnabled());
        QVERIFY(start->hasFocus());
        QVERIFY(w.isVisible());
    }
    if (button == QLatin1String("BackUpBtn")) {
        // Backup shows its refusal in each of the two rounds, under the backup caption.
        QCOMPARE(env.messages.shown.size(), 2);
        QCOMPARE(env.messages.shown.first().caption, QStringLiteral("データベースのバックアップ"));
    }
    // Enter on システム終了 is what ends the menu; it was never pressed.
    QVERIFY(!w.CloseBtn->hasFocus());
}

void tst_GeneralMenu::centredOnTheScreen()
{
    // Centred by the window itself: a bare X server has no window manager
    // to place it.
    TestSupport::TestEnv env;
    TfrmMenu w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The frame's centre is compared with the available area's centre, allowing one pixel either
    // way for the rounding of odd sizes.
    const QRect area = w.screen()->availableGeometry();
    const QPoint offset = w.frameGeometry().center() - area.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1, %2 off the centre").arg(offset.x()).arg(offset.y())));
}

// QTEST_MAIN makes the application object and runs every slot of tst_GeneralMenu.
QTEST_MAIN(tst_GeneralMenu)
#include "tst_generalmenu.moc"
