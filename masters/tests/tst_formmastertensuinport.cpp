#include "master_support.h"
#include "testsupport/PlantedFiles.h"
#include "testsupport/TestSupport.h"

#include "core/Cp932.h"
#include "core/DataBase1.h"
#include "core/ui/ClickPanel.h"
#include "core/ui/FormMenu.h"
#include "masters/MasterCsv.h"
#include "masters/MasterItem.h"
#include "masters/ui/FormMasterTensuInport.h"
#include "core/LiveDataFiles.h"
#include "core/SafeOpen.h"
#include "testsupport/PlantedFiles.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

int masterCount() { return scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT COUNT(*) FROM T_薬剤")).toInt(); }

QString nameOf(int id)
{
    return scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = ?"), {id}).toString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// This process's record locks on the file at path, as the system lists
// them (/proc/locks): SQLite's marks of use.
QStringList locksOn(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {QStringLiteral("no file")};
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no /proc/locks")};
    const QString inode = QStringLiteral(":%1").arg(st.st_ino);
    const QString pid = QString::number(::getpid());
    QStringList out;
    for (const QString &line : QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        // "1: POSIX ADVISORY READ pid maj:min:inode start end"
        if (cells.size() >= 6 && cells[1] == QLatin1String("POSIX") && cells[4] == pid && cells[5].endsWith(inode))
            out << cells.mid(1).join(QLatin1Char(' '));
    }
    out.sort();
    return out;
}

} // namespace

class TestFormMasterTensuInport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idleState();
    void exportWritesTheChosenFile();
    void exportCancelledWritesNothing();
    void exportNeverWritesThroughAPlantedName_data();
    void exportNeverWritesThroughAPlantedName();
    void replaceAllImportsTheFile();
    void addingAsksAboutMissingColumns();
    void replaceThatDropsItemsInUseSaysSo();
    void badFileIsShownWithItsLine();
    void stopRequestLeavesTheMasterAsItWas_data();
    void stopRequestLeavesTheMasterAsItWas();
    void liveDataFileIsNeitherWrittenNorRead_data();
    void liveDataFileIsNeitherWrittenNorRead();
    void registrationPlaceIsTheMenus();
    void scaleStandsOnOneLine();
    void importOfWhatIsNoFileReturnsAtOnce_data();
    void importOfWhatIsNoFileReturnsAtOnce();
    void newFileBesideTheDataThroughALinkAndDotDotIsRefused();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TfrmMasterTensuInport> m_win;
};

void TestFormMasterTensuInport::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
    m_win = std::make_unique<TfrmMasterTensuInport>();
    m_win->show();
}

void TestFormMasterTensuInport::cleanup()
{
    m_win.reset();
    m_env.reset();
}

void TestFormMasterTensuInport::idleState()
{
    QCOMPARE(m_win->Label1->text(), QStringLiteral("処理を選択してください。"));
    QVERIFY(!m_win->btnF4->isVisible());
    QVERIFY(m_win->btnF1->isEnabled() && m_win->btnF5->isEnabled());
    QCOMPARE(m_win->lbl0->text() + m_win->lbl50->text() + m_win->lbl100->text(), QStringLiteral("050100%"));
    QCOMPARE(m_win->StopFlag, 1);
}

void TestFormMasterTensuInport::exportWritesTheChosenFile()
{
    const QString path = m_env->path(QStringLiteral("薬剤データ.CSV"));
    m_env->fileDialogs.answers = {path};
    m_win->btnF3->click();
    QCOMPARE(m_env->messages.questions.first(), QStringLiteral("現在の薬剤データを出力します。"));
    QCOMPARE(m_env->fileDialogs.captions, QStringList{QStringLiteral("出力先ファイル")});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), TMasterCsv::Export(TDM1::DBYakuzai()).Bytes);
    QVERIFY(m_env->messages.shown.isEmpty());  // no message on success
    QCOMPARE(m_win->StopFlag, 1);
}

void TestFormMasterTensuInport::exportCancelledWritesNothing()
{
    // The save dialog cancelled, then Retry, cancelled again, then Cancel.
    m_env->messages.answers = {true, true, false};
    m_win->btnF3->click();
    QCOMPARE(m_env->messages.questions,
             (QStringList{QStringLiteral("現在の薬剤データを出力します。"), QStringLiteral("処理が中断されました。"),
                          QStringLiteral("処理が中断されました。")}));
    QCOMPARE(m_env->fileDialogs.captions.size(), 2);
    QVERIFY(QDir(m_env->dir()).entryList({QStringLiteral("*.CSV"), QStringLiteral("*.csv")}).isEmpty());

    // An unwritable target: asked again, Cancel ends.
    m_env->messages.clear();
    m_env->fileDialogs.answers = {m_env->path(QStringLiteral("no/such/folder/a.csv"))};
    m_env->messages.answers = {true, false};
    m_win->btnF3->click();
    QVERIFY(m_env->messages.questions.last().startsWith(QStringLiteral("ファイルを作成できませんでした。")));
}

void TestFormMasterTensuInport::exportNeverWritesThroughAPlantedName_data()
{
    addPlantedRows({QStringLiteral("薬剤データ.CSV")});
    QTest::newRow("薬剤データ.CSV folder") << QStringLiteral("薬剤データ.CSV") << QStringLiteral("folder");
}

// Another clerk of the shared folder puts a link (to a file of his own, or
// to none), a pipe or a folder under the dialog's default name: the export
// never writes through it and never waits on it. The CSV takes the name by
// its rename; a folder there is refused with the words that name it.
void TestFormMasterTensuInport::exportNeverWritesThroughAPlantedName()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const NoHang noHang;
    const QString path = m_env->path(name);
    Planted planted{kind, {}, {}};
    QVERIFY(planted.plant(path));
    m_env->fileDialogs.answers = {path};
    m_env->messages.answers = {true, false};   // the question, then Cancel at a refusal
    m_win->btnF3->click();
    QVERIFY(planted.targetUntouched());
    QVERIFY(QDir(m_env->dir()).entryList({QStringLiteral("*orvane-tmp*")}, QDir::Files | QDir::System).isEmpty());
    if (kind == QLatin1String("folder")) {
        QVERIFY(planted.untouched());
        QCOMPARE(m_env->messages.questions.last(),
                 QStringLiteral("ファイルを作成できませんでした。\n"
                                "この名前にはファイルでないもの（リンク，名前付きパイプなど）が置かれています．取り除いてください．\n")
                     + QDir::toNativeSeparators(path)
                     + QStringLiteral("\nファイルが開かれていないか、書込み禁止になっていないか確認してください。\n繰り返しますか？"));
        return;
    }
    QCOMPARE(m_env->messages.questions, QStringList{QStringLiteral("現在の薬剤データを出力します。")});
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), TMasterCsv::Export(TDM1::DBYakuzai()).Bytes);
}

void TestFormMasterTensuInport::replaceAllImportsTheFile()
{
    const QString path = m_env->path(QStringLiteral("in.csv"));
    QVERIFY(writeFile(path, Cp932Encode(QStringLiteral("\"ID\",\"Ｐコード\",\"薬剤名\"\r\n1,2100,\"A\"\r\n2,2100,\"B\"\r\n"))));
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    // The header lacks 12 columns: Retry goes on.
    QCOMPARE(m_env->messages.questions,
             (QStringList{QStringLiteral("薬剤データを現在のデータに取り込みます。\n取り込むファイルを選択してください。"),
                          QStringLiteral("項目の数が １２ 個一致しません\n処理を続行しますか？"),
                          QStringLiteral("指定したファイルを現在の薬剤データと置き替えます。\nよろしいですか？")}));
    QCOMPARE(m_env->fileDialogs.captions, QStringList{QStringLiteral("取り込みファイル")});
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("取り込みが完了しました。"));
    QCOMPARE(masterCount(), 2);
    QCOMPARE(nameOf(2), QStringLiteral("B"));
    QCOMPARE(m_win->Label1->text(), QStringLiteral("処理を選択してください。"));
}

void TestFormMasterTensuInport::addingAsksAboutMissingColumns()
{
    const QString path = m_env->path(QStringLiteral("in.csv"));
    QVERIFY(writeFile(path, Cp932Encode(QStringLiteral("\"ID\",\"Ｐコード\",\"薬剤名\"\r\n5,1110,\"A\"\r\n900,2100,\"B\"\r\n"))));
    // Cancel on the column question changes nothing.
    m_env->fileDialogs.answers = {path};
    m_env->messages.answers = {true, false};
    m_win->btnF1->click();
    QCOMPARE(masterCount(), 8);
    QCOMPARE(nameOf(5), QStringLiteral("初診料"));

    m_env->messages.clear();
    m_env->fileDialogs.answers = {path};
    m_win->btnF1->click();
    QCOMPARE(m_env->messages.questions.last(), QStringLiteral("指定したファイルを薬剤データに追加します。\nよろしいですか？"));
    QCOMPARE(masterCount(), 9);
    QCOMPARE(nameOf(5), QStringLiteral("A"));
    QCOMPARE(scalar(TDM1::DBYakuzai(), QStringLiteral("SELECT 点数・薬価 FROM T_薬剤 WHERE ID = 5")).toDouble(), 270.0);
    QCOMPARE(nameOf(900), QStringLiteral("B"));
    QCOMPARE(m_win->lbl0->text(), QStringLiteral("0"));
    QCOMPARE(m_win->lbl100->text(), QStringLiteral("100%"));
}

void TestFormMasterTensuInport::replaceThatDropsItemsInUseSaysSo()
{
    QVERIFY(MasterTestData::LoadTreatmentRows(TDM1::DBIryo()));
    const QString path = m_env->path(QStringLiteral("in.csv"));

    // A file holding every item: the question as it always was, OK the default.
    QVERIFY(writeFile(path, TMasterCsv::Export(TDM1::DBYakuzai()).Bytes));
    m_env->fileDialogs.answers = {path};
    m_env->messages.answers = {true, false};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.questions.last(), QStringLiteral("指定したファイルを現在の薬剤データと置き替えます。\nよろしいですか？"));
    QVERIFY(!m_env->messages.defaultsNo.last());

    // A file lacking items in use: the question names the first five items
    // and patients, counts the rest, and has Cancel as its default.
    QVERIFY(writeFile(path, Cp932Encode(QStringLiteral("\"ID\",\"Ｐコード\",\"薬剤名\"\r\n3,2200,\"ﾛｷｿﾆﾝ\"\r\n"))));
    m_env->messages.clear();
    m_env->fileDialogs.answers = {path};
    m_env->messages.answers = {true, true, false};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.questions.size(), 3);
    QCOMPARE(m_env->messages.questions.last(),
             QStringLiteral("ファイルにない薬剤のうち６件が、患者６人・延べ７か月分の診療明細で使われています。\n"
                            "薬剤：\n  1 ｶﾞｽﾀｰ錠\n  2 ﾑｺｽﾀ錠\n  5 初診料\n  6 ﾆｮｳｹﾝｻ\n  7 ﾏｲｺﾞ\n  ほか １件\n"
                            "患者：\n  101 山田太郎\n  102 鈴木花子\n  103 佐藤一郎\n  104 田中次郎\n  105 伊藤三郎\n  ほか １人\n"
                            "これらの明細は診療画面に表示されなくなり、そのページを次に保存したときに削除されます。\n\n"
                            "指定したファイルを現在の薬剤データと置き替えます。\nよろしいですか？"));
    QVERIFY(m_env->messages.defaultsNo.last());
    QCOMPARE(masterCount(), 8);

    // The check cannot read the treatment rows: nothing is replaced.
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("ALTER TABLE T_月次診療明細 RENAME TO T_月次診療明細_old")));
    m_env->messages.clear();
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Error);
    QVERIFY(m_env->messages.lastText().startsWith(QStringLiteral("取り込みに失敗しました。\n")));
    QCOMPARE(masterCount(), 8);
    QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("ALTER TABLE T_月次診療明細_old RENAME TO T_月次診療明細")));

    // OK replaces the master.
    m_env->messages.clear();
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("取り込みが完了しました。"));
    QCOMPARE(masterCount(), 1);
}

void TestFormMasterTensuInport::badFileIsShownWithItsLine()
{
    const QString path = m_env->path(QStringLiteral("in.csv"));
    QVERIFY(writeFile(path, QByteArray("ID,\xE7\x82\xB9\xE6\x95\xB0\xE3\x83\xBB\xE8\x96\xAC\xE4\xBE\xA1\r\n1,2\r\n2,x\r\n")
                                .prepend("\xEF\xBB\xBF")));
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
    QVERIFY(m_env->messages.lastText().contains(QStringLiteral("3行目 2列目（点数・薬価）の「x」は数値ではありません。")));
    QCOMPARE(masterCount(), 8);

    // A category the category table lacks: refused when it would be written.
    QVERIFY(writeFile(path, Cp932Encode(QStringLiteral("\"ID\",\"Ｐコード\"\r\n1,2100\r\n2,5555\r\n"))));
    m_env->messages.clear();
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.shown.last().icon, Messages::Icon::Error);
    QVERIFY2(m_env->messages.lastText().contains(QStringLiteral("3行目 2列目（Ｐコード）の「5555」は医事区分に登録されていません。")),
             qPrintable(m_env->messages.lastText()));
    QCOMPARE(masterCount(), 8);

    // A file without an ID column: the plain box.
    QVERIFY(writeFile(path, QByteArray("a,b\r\n1,2\r\n")));
    m_env->messages.clear();
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::None);
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("項目にIDが含まれていませんでした。処理を中止します。"));
}

void TestFormMasterTensuInport::stopRequestLeavesTheMasterAsItWas_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("cancel button") << false;
    QTest::newRow("closing the window") << true;
}

void TestFormMasterTensuInport::stopRequestLeavesTheMasterAsItWas()
{
    QFETCH(bool, byClosing);
    QByteArray file = Cp932Encode(QStringLiteral("\"ID\",\"薬剤名\"\r\n"));
    for (int i = 1; i <= 40; ++i)
        file += QByteArray::number(i) + ",\"x\"\r\n";
    const QString path = m_env->path(QStringLiteral("in.csv"));
    QVERIFY(writeFile(path, file));
    m_env->fileDialogs.answers = {path};
    // The request arrives while the file is being read (events are let
    // through every 10 rows); "中断しますか？" is answered with OK.
    TfrmMasterTensuInport *win = m_win.get();
    QTimer::singleShot(0, win, [win, byClosing] {
        QVERIFY(win->btnF4->isVisible());
        QVERIFY(!win->btnF1->isEnabled());
        QCOMPARE(win->Label1->text(), QStringLiteral("処理中です・・・。"));
        if (byClosing)
            QVERIFY(!win->close());
        else
            win->btnF4->click();
    });
    m_win->btnF2->click();
    QVERIFY(m_env->messages.questions.contains(QStringLiteral("中断しますか？")));
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("取り込みを中止しました。"));
    QCOMPARE(masterCount(), 8);
    QVERIFY(m_win->isVisible());
    QCOMPARE(m_win->StopFlag, 1);
}

void TestFormMasterTensuInport::liveDataFileIsNeitherWrittenNorRead_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("export onto the drug data") << true << "YakuzaiData.Mdb";
    QTest::newRow("export onto the medical data") << true << "IryoData.Mdb";
    QTest::newRow("export onto the drug data's log") << true << "YakuzaiData.Mdb-wal";
    QTest::newRow("export onto a link to the drug data") << true << "link.csv";
    QTest::newRow("import of the drug data") << false << "YakuzaiData.Mdb";
    QTest::newRow("import of the medical data's shared memory") << false << "IryoData.Mdb-shm";
}

void TestFormMasterTensuInport::liveDataFileIsNeitherWrittenNorRead()
{
    QFETCH(bool, exporting);
    QFETCH(QString, chosen);
    const QString drugs = m_env->path(QStringLiteral("YakuzaiData.Mdb"));
    const QString medical = m_env->path(QStringLiteral("IryoData.Mdb"));
    QVERIFY(QFile::link(drugs, m_env->path(QStringLiteral("link.csv"))));
    // Both files read once, so that SQLite holds its marks on them.
    QCOMPARE(masterCount(), 8);
    QVERIFY(scalar(TDM1::DBIryo(), QStringLiteral("SELECT count(*) FROM T_患者")).isValid());
    const QString path = m_env->path(chosen);
    // Compared by what the system tells of the file, never by reading it:
    // a close of a descriptor of the test's own would drop the marks too.
    const auto state = [&path] {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return QString();
        return QStringLiteral("%1 %2 %3.%4").arg(st.st_ino).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    };
    const QString before = state();
    QVERIFY(!before.isEmpty());
    const auto allLocks = [&] {
        QStringList all;
        for (const QString &db : {drugs, medical}) {
            for (const QString &side : {QString(), QStringLiteral("-shm")})
                all << locksOn(db + side);
        }
        return all;
    };
    const QStringList locks = allLocks();
    QVERIFY2(!locks.filter(QStringLiteral("POSIX")).isEmpty(), qPrintable(locks.join(QLatin1Char('\n'))));

    m_env->fileDialogs.answers = {path};
    m_env->messages.answers = {true, false};  // the export asks again: Cancel
    (exporting ? m_win->btnF3 : m_win->btnF2)->click();
    QVERIFY(!m_env->messages.shown.isEmpty());
    const QString refusal = m_env->messages.shown.first().text;
    QVERIFY2(refusal.startsWith(exporting ? QStringLiteral("出力先にデータベースそのものは選べません．")
                                          : QStringLiteral("取込み元にデータベースそのものは選べません．")),
             qPrintable(refusal));
    QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
    // Every mark of use held before is held still (SQLite may hold a
    // read mark more at this moment; none may be gone).
    // The system's list of locks is read in pieces while other processes
    // change it, so an entry can be missed by one reading: a mark counts as
    // gone only when several readings in a row miss it (nothing here takes
    // a mark again once it is dropped).
    const auto missing = [&] {
        QStringList after = allLocks();
        QStringList gone;
        for (const QString &lock : locks)
            if (!after.removeOne(lock))
                gone << lock;
        return gone;
    };
    QStringList gone = missing();
    for (int reading = 0; reading < 5 && !gone.isEmpty(); ++reading) {
        QTest::qSleep(20);
        gone = missing();
    }
    QVERIFY2(gone.isEmpty(), qPrintable(gone.join(QLatin1Char('\n')) + QStringLiteral(" gone; now:\n")
                                        + allLocks().join(QLatin1Char('\n'))));
    QCOMPARE(state(), before);
    QCOMPARE(masterCount(), 8);
}

void TestFormMasterTensuInport::importOfWhatIsNoFileReturnsAtOnce_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to the endless zero device") << "zero";
    QTest::newRow("file of more than 100 MB") << "large";
}

// A pipe, a device or a file too large for a master, chosen for the
// import: refused in a box at once, naming the file, the master unchanged.
void TestFormMasterTensuInport::importOfWhatIsNoFileReturnsAtOnce()
{
    QFETCH(QString, chosen);
    const NoHang noHang(20);
    const QString path = m_env->path(chosen + QStringLiteral(".csv"));
    if (chosen == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
    } else if (chosen == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // Sparse: its size is told without 100 MB being written.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(TMasterCsv::MaxFileBytes + 1));
    }
    m_env->fileDialogs.answers = {path};
    m_win->btnF2->click();
    QCOMPARE(m_env->messages.shown.size(), 1);
    QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
    const QString text = m_env->messages.lastText();
    QCOMPARE(text.section(QLatin1Char('\n'), 1, 1), QDir::toNativeSeparators(path));
    if (chosen == QLatin1String("large"))
        QCOMPARE(text, QStringLiteral("ファイルが大きすぎるため取り込めません。\n") + QDir::toNativeSeparators(path)
                           + QStringLiteral("\n取り込めるのは100 MBまでのファイルです。"));
    else
        QCOMPARE(text, QStringLiteral("ファイルを開けませんでした。\n") + QDir::toNativeSeparators(path) + QLatin1Char('\n')
                           + SafeOpen::notPlainFileHint());
    QCOMPARE(masterCount(), 8);
    QCOMPARE(m_win->Label1->text(), QStringLiteral("処理を選択してください。"));
}

// A name not there yet, written through a link and "..": beside the data
// when the link is followed before the ".." is taken, as the system does.
// Its export would be the drug data's journal.
void TestFormMasterTensuInport::newFileBesideTheDataThroughALinkAndDotDotIsRefused()
{
    QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("inner"))));
    QVERIFY(QDir().mkpath(m_env->path(QStringLiteral("elsewhere"))));
    // elsewhere/link leads to inner, whose ".." is the data folder; by its
    // text alone, link/.. would be "elsewhere".
    QVERIFY(QFile::link(m_env->path(QStringLiteral("inner")), m_env->path(QStringLiteral("elsewhere/link"))));
    const QString journal = m_env->path(QStringLiteral("YakuzaiData.Mdb-journal"));
    QVERIFY(!QFileInfo::exists(journal));
    const QString chosen = m_env->path(QStringLiteral("elsewhere/link/../YakuzaiData.Mdb-journal"));
    QCOMPARE(LiveDataFiles::resolvedPath(chosen), QFileInfo(m_env->dir()).canonicalFilePath() + QStringLiteral("/YakuzaiData.Mdb-journal"));
    for (bool exporting : {true, false}) {
        m_env->messages.clear();
        m_env->fileDialogs.answers = {chosen};
        m_env->messages.answers = {true, false};   // the export asks again: Cancel
        (exporting ? m_win->btnF3 : m_win->btnF2)->click();
        QVERIFY(!m_env->messages.shown.isEmpty());
        QVERIFY2(m_env->messages.shown.first().text.startsWith(exporting ? QStringLiteral("出力先にデータベースそのものは選べません．")
                                                                         : QStringLiteral("取込み元にデータベースそのものは選べません．")),
                 qPrintable(m_env->messages.shown.first().text));
        QVERIFY(!QFileInfo::exists(journal));
    }
    QCOMPARE(masterCount(), 8);
    // Elsewhere, the same name is no file of the data's.
    const QString apart = m_env->path(QStringLiteral("elsewhere/YakuzaiData.Mdb-journal"));
    QVERIFY(LiveDataFiles::refusal(apart, LiveDataFiles::Use::Export).isEmpty());
}

// A refusal that names a missing category says where it is registered in
// the menu's own words: the group panel's caption, then the button's.
void TestFormMasterTensuInport::registrationPlaceIsTheMenus()
{
    const QStringList place = IjiKubunRegisteredAt().split(QStringLiteral(" → "));
    QCOMPARE(place.size(), 2);
    TfrmMenu menu;
    int group = 0;
    for (int i = 0; i < 4; ++i)
        if (menu.MenuPanels[std::size_t(i)]->text() == place.at(0))
            group = i + 1;
    QVERIFY2(group > 0, qPrintable(place.at(0)));
    const auto &entries = MenuEntries();
    QVERIFY(std::any_of(entries.begin(), entries.end(), [&](const TMenuEntry &e) {
        return e.group == group && QString::fromUtf8(e.caption) == place.at(1)
               && QString::fromUtf8(e.className) == QLatin1String("TfrmIjiToroku");
    }));
}

// The scale under the progress bar ("0", "50", "100%") stands on one line,
// however tall the window is made: the first line of ink of each label at
// the same height on the screen.
void TestFormMasterTensuInport::scaleStandsOnOneLine()
{
    for (const QSize &size : {m_win->size(), QSize(600, 420)}) {
        m_win->resize(size);
        QApplication::processEvents();
        QList<int> tops;
        for (QLabel *label : {m_win->lbl0, m_win->lbl50, m_win->lbl100}) {
            const QImage image = label->grab().toImage();
            const QColor ground = label->palette().color(label->backgroundRole());
            int top = -1;
            for (int y = 0; y < image.height() && top < 0; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < qGray(ground.rgb()) - 80) {
                        top = y;
                        break;
                    }
            QVERIFY2(top >= 0, qPrintable(label->text()));
            tops << label->mapTo(m_win.get(), QPoint(0, top)).y();
        }
        QVERIFY2(tops.at(0) == tops.at(1) && tops.at(1) == tops.at(2),
                 qPrintable(QStringLiteral("%1 %2 %3 at %4x%5").arg(tops.at(0)).arg(tops.at(1)).arg(tops.at(2))
                                .arg(size.width()).arg(size.height())));
    }
}

QTEST_MAIN(TestFormMasterTensuInport)
#include "tst_formmastertensuinport.moc"
