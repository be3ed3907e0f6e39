/*
 * Launcher helpers for the two databases: they read and write their folders in the ini section
 * MDBSetting, check each database file and tell the user why it fails, start the main program or a
 * converter, sweep left-over temporary files, and build the texts of the backup and restore
 * dialogs. startSystem checks the Iryo file, saves its folder, then does the same for the Yakuzai
 * one, and only then runs the program, so a folder is saved only after its own file passed. When
 * the program does not start, the notes of the start check are dropped for both files.
 */
#include "launcher/GeneralMenu.h"
#include "core/SafeWrite.h"
#include "core/AppPaths.h"
#include "core/DataBase1.h"
#include "core/Launcher.h"
#include "core/Messages.h"
#include "core/StartCheckNote.h"
#include "core/UnitShare.h"

#include <QDir>
#include <QFileInfo>

namespace GeneralMenu {

using Maintenance::Kind;

namespace {
const QString kSection = QStringLiteral("MDBSetting");
}

QString readFolder(Kind kind)
{
    // An absent key yields the program folder.
    return IniReadString(kSection, kind == Kind::Iryo ? QStringLiteral("IryoPath") : QStringLiteral("YakuzaiPath"),
                         AppPaths::programDir());
}

QString databaseFile(const QString &folderText, Kind kind)
{
    // The file name is appended directly to what TDM1::DataFolder makes of the folder text.
    return TDM1::DataFolder(folderText) + Maintenance::fileName(kind);
}

namespace {

// The check of checkDatabase; its state.
Maintenance::FileCheck::State checkAndSay(const QString &folderText, Kind kind, bool forStart)
{
    using State = Maintenance::FileCheck::State;
    const QString path = databaseFile(folderText, kind);
    const Maintenance::FileCheck check = Maintenance::checkFile(path, kind, forStart);
    const QString name = kind == Kind::Iryo ? QStringLiteral("Orvane") : QStringLiteral("薬剤情報");
    const QString setIt = QStringLiteral("データベース先を設定してください．");
    // Good says nothing; Missing is an info, the other two are errors. Missing and Unusable ask
    // for another folder, and Unusable also shows the path and the check's detail.
    switch (check.state) {
    case State::Good:
        break;
    case State::Missing:
        Messages::info(name + QStringLiteral("のデータベースが存在しません．\n") + setIt);
        break;
    case State::DiskFull:
        // Another folder would not help: the disk needs room.
        Messages::error(name + QStringLiteral("のデータベースを開けませんでした．\nディスクの空き容量が足りません．\n")
                        + check.detail);
        break;
    case State::Unusable:
        Messages::error(name + QStringLiteral("のデータベースを開けませんでした．\n") + setIt + QLatin1Char('\n')
                        + QDir::toNativeSeparators(path) + QLatin1Char('\n') + check.detail);
        break;
    }
    return check.state;
}

} // namespace

bool checkDatabase(const QString &folderText, Kind kind, bool forStart)
{
    // The user has already been told why, so callers only need the verdict.
    return checkAndSay(folderText, kind, forStart) == Maintenance::FileCheck::State::Good;
}

bool checkBeforeCompaction(const QString &folderText, Kind kind)
{
    const Maintenance::FileCheck::State state = checkAndSay(folderText, kind, false);
    if (state == Maintenance::FileCheck::State::Good)
        return true;
    // A full disk was said as such: no connection to speak of.
    if (state != Maintenance::FileCheck::State::DiskFull)
        Messages::info(kind == Kind::Iryo ? QStringLiteral("医療データベースに接続できませんでした。")
                                          : QStringLiteral("薬剤データベースに接続できませんでした。"));
    return false;
}

bool writeIni(const QString &key, const QString &value)
{
    QString why;
    // The writer's own reason is shown when it gives one, otherwise the ini file's path.
    if (IniWriteString(kSection, key, value, &why))
        return true;
    Messages::error(QStringLiteral("設定ファイルに書き込めませんでした．\n")
                    + (why.isEmpty() ? QDir::toNativeSeparators(IniFilePath()) : why));
    return false;
}

namespace {

// Where a failed check leaves the clerk: a full disk is no matter of the
// folders.
StartOutcome afterCheck(Maintenance::FileCheck::State state)
{
    // Stay keeps the menu where it is; ShowPathTab sends the user to the folder settings.
    return state == Maintenance::FileCheck::State::DiskFull ? StartOutcome::Stay : StartOutcome::ShowPathTab;
}

StartOutcome checkAndStart(const QString &iryoFolder, const QString &yakuzaiFolder)
{
    using State = Maintenance::FileCheck::State;
    // The Iryo folder is saved before the Yakuzai file is checked, so a Yakuzai failure leaves the
    // new Iryo folder saved.
    if (const State s = checkAndSay(iryoFolder, Kind::Iryo, true); s != State::Good)
        return afterCheck(s);
    if (!writeIni(QStringLiteral("IryoPath"), iryoFolder))
        return StartOutcome::Stay;
    if (const State s = checkAndSay(yakuzaiFolder, Kind::Yakuzai, true); s != State::Good)
        return afterCheck(s);
    if (!writeIni(QStringLiteral("YakuzaiPath"), yakuzaiFolder))
        return StartOutcome::Stay;
    // Started depends only on whether ExecProgram succeeded.
    if (ExecProgram(AppPaths::programFile(QStringLiteral("Orvane"))))
        return StartOutcome::Started;
    Messages::info(QStringLiteral("Orvaneが起動できませんでした．"));
    return StartOutcome::Stay;
}

} // namespace

StartOutcome startSystem(const QString &iryoFolder, const QString &yakuzaiFolder)
{
    const StartOutcome outcome = checkAndStart(iryoFolder, yakuzaiFolder);
    // Both files' notes are dropped even when the first check failed before the second ran.
    if (outcome != StartOutcome::Started) {
        // No program follows to take the notes of this check.
        StartCheckNote::drop(databaseFile(iryoFolder, Kind::Iryo));
        StartCheckNote::drop(databaseFile(yakuzaiFolder, Kind::Yakuzai));
    }
    return outcome;
}

bool startConverter(const QString &folderText, Kind kind)
{
    if (!checkDatabase(folderText, kind))
        return false;
    // The converter reads the folder from the settings; its result does not stop the start.
    RegWriteString(kind == Kind::Iryo ? QStringLiteral("IryoDataPath") : QStringLiteral("YakuzaiDataPath"), folderText);
    // The converter is picked by kind; only a failed check or a failed ExecProgram gives false.
    return ExecProgram(AppPaths::programFile(kind == Kind::Iryo ? QStringLiteral("Tolvik") : QStringLiteral("Tolmar")));
}

void removeStaleTemporaries(const QString &iryoFolder, const QString &yakuzaiFolder)
{
    // The folders of both database files are swept first.
    QStringList folders{folderOfFile(databaseFile(iryoFolder, Kind::Iryo)),
                        folderOfFile(databaseFile(yakuzaiFolder, Kind::Yakuzai))};
    // The work folder of compaction for either file.
    for (const Kind kind : {Kind::Iryo, Kind::Yakuzai}) {
        const QString work = Maintenance::compactionFolder(databaseFile(kind == Kind::Iryo ? iryoFolder : yakuzaiFolder, kind),
                                                           compactionWorkFolder());
        // A file with no compaction work folder adds nothing.
        if (!work.isEmpty())
            folders << work;
    }
    // Only folders a backup was written to: the default one has none.
    for (const Kind kind : {Kind::Iryo, Kind::Yakuzai}) {
        const QString backUps = IniReadString(kSection, backUpKey(kind), QString());
        // A blank backup key is skipped; cleanPath brings the path to the same form as the others
        // so that removeDuplicates can match it.
        if (!backUps.trimmed().isEmpty())
            folders << QDir::cleanPath(backUps);
    }
    // Each folder is swept once, even when both databases share it.
    folders.removeDuplicates();
    for (const QString &folder : folders)
        SafeWrite::removeStoppedTemporaries(folder);
}

QString compactionWorkFolder()
{
    return Maintenance::workFolder();
}

QString folderOfFile(const QString &file)
{
    return QFileInfo(file).absolutePath();
}

QString backUpKey(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("IryoBackUpPath") : QStringLiteral("YakuzaiBackUpPath");
}

QString backUpFolder(Kind kind)
{
    // Here the default is the home folder, while removeStaleTemporaries reads the same key with an
    // empty default, so the home folder is swept only when it is stored.
    return IniReadString(kSection, backUpKey(kind), AppPaths::withTrailingSeparator(QDir::homePath()));
}

QString backUpQuestion(const QString &source, const QString &destination)
{
    return QStringLiteral("バックアップ元： ") + QDir::toNativeSeparators(source) + QStringLiteral("\n\nバックアップ先： ")
        + QDir::toNativeSeparators(destination) + QStringLiteral("\n\n以上の様にﾊﾞｯｸｱｯﾌﾟを行います．\n\n");
}

QString backUpCaption(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("医療ﾃﾞｰﾀﾊﾞｯｸｱｯﾌﾟの確認") : QStringLiteral("薬剤ﾃﾞｰﾀﾊﾞｯｸｱｯﾌﾟの確認");
}

QString restoreQuestion(const QString &source, const QString &live, Maintenance::LiveState state,
                        const QString &safetyCopy)
{
    QString now;
    // Readable and InUse both name the safety copy; Unreadable and Missing ignore safetyCopy.
    switch (state) {
    case Maintenance::LiveState::Readable:
    case Maintenance::LiveState::InUse:
        now = QStringLiteral("現在のデータは ") + QDir::toNativeSeparators(safetyCopy) + QStringLiteral(" に残します．");
        break;
    case Maintenance::LiveState::Unreadable:
        now = QStringLiteral("現在のファイルは読めないため，同じフォルダに別の名前で残します．");
        break;
    case Maintenance::LiveState::Missing:
        now = QStringLiteral("現在のファイルはありません．");
        break;
    }
    return QStringLiteral("リストア元： ") + QDir::toNativeSeparators(source) + QStringLiteral("\n\nリストア先： ")
        + QDir::toNativeSeparators(live) + QStringLiteral("\n\n以上の様にﾘｽﾄｱを行います．\n") + now;
}

QString restoreStatus(const Maintenance::Result &result)
{
    // Only the file names of the safety copy and the kept file are added, not their folders.
    QString text = result.message;
    if (!result.safetyCopy.isEmpty())
        text += QStringLiteral("\nリストア前のデータは ") + QFileInfo(result.safetyCopy).fileName()
            + QStringLiteral(" に残しました．");
    if (!result.keptAt.isEmpty())
        text += QStringLiteral("\n元のファイルは ") + QFileInfo(result.keptAt).fileName() + QStringLiteral(" に残しました．");
    return text;
}

QString keptAsideMessage(Kind kind, const Maintenance::Result &result)
{
    // Nothing was kept aside: an empty text.
    if (result.keptAt.isEmpty())
        return {};
    QString what;
    switch (result.keptBecause) {
    case Maintenance::KeptBecause::Unreadable:
        what = QStringLiteral("のファイルは読めなかったため，次の名前で残しました．\n");
        break;
    case Maintenance::KeptBecause::NotCopied:
        what = QStringLiteral("のファイルは控えのコピーを作れなかったため，そのまま次の名前で残しました．\n");
        break;
    case Maintenance::KeptBecause::WorkingFiles:
        what = QStringLiteral("は控えにコピーし，ファイルはそばに残っていた作業ファイルとともに次の名前でも残しました．\n");
        break;
    }
    // The kind's label, the reason and the full native path of the kept file.
    return QStringLiteral("リストア前の") + Maintenance::label(kind) + what + QDir::toNativeSeparators(result.keptAt);
}

QString restoreCaption(Kind kind)
{
    return kind == Kind::Iryo ? QStringLiteral("医療ﾃﾞｰﾀﾘｽﾄｱの確認") : QStringLiteral("薬剤ﾃﾞｰﾀﾘｽﾄｱの確認");
}

} // namespace GeneralMenu
