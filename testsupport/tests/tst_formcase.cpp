// The form-case runner as a user runs it: the built orvane-formcase on
// case folders written here.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *kCaseIni = "[case]\nform=patient-list\ntoday=2024-05-10\n[options]\norder=number\n";

// Seed data for every case here: one clinic row with a NULL display name and patients 1 and 2; the
// good case's sql check reads these back as "1|name|;2|name|", rows joined by ';' and columns by
// '|', with the unset birth date left empty after the last '|'.
const char *kIryoSql =
    "INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '青空医院');\n"
    "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 本人家族区分) VALUES (1, '山田 太郎', 'ﾔﾏﾀﾞ ﾀﾛｳ', 0, 1);\n"
    "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 本人家族区分) VALUES (2, '青木 花子', 'ｱｵｷ ﾊﾅｺ', 1, 2);\n";

// Every kind of check, each holding for the case above.
const QStringList kGoodChecks = {
    QStringLiteral("# a comment"),
    QStringLiteral("pages\t1"),
    QStringLiteral("files\t1"),
    QString(),
    QStringLiteral("1\t登 録 患 者 一 覧 表（患者番号順）"),
    QStringLiteral("1\t山田　太郎"),  // blanks of either width, as extraction places them
    QStringLiteral("*\t01:社保家族"),
    QStringLiteral("!1\t00000003"),
    QStringLiteral("=1\tﾍﾟｰｼﾞ ：001"),
    QStringLiteral("!=1\t山田"),
    QStringLiteral("sql\tSELECT 患者ID, 氏名, 生年月日 FROM T_患者 ORDER BY 患者ID\t1|山田 太郎|;2|青木 花子|"),
};

// Makes the parent folders first, so nested case folders such as a/empty can be written in one
// call.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// A case folder is these three files; expect.txt holds one check per line and ends with a newline.
void writeCase(const QString &folder, const QStringList &checks, const QString &ini = QString::fromUtf8(kCaseIni),
               const QString &sql = QString::fromUtf8(kIryoSql))
{
    writeFile(folder + QStringLiteral("/case.ini"), ini);
    writeFile(folder + QStringLiteral("/iryo.sql"), sql);
    writeFile(folder + QStringLiteral("/expect.txt"), checks.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// exitCode stays -1 when the runner crashed or could not be waited for, so any comparison against
// 0 or 1 fails.
struct Run {
    int exitCode = -1;
    QStringList lines;
};

// Starts the built runner from ORVANE_BIN_DIR and waits with no time limit; stderr is kept apart
// so that only the PASS/FAIL lines on stdout are compared.
Run runner(const QStringList &folders)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QDir(qEnvironmentVariable("ORVANE_BIN_DIR")).filePath(QStringLiteral("orvane-formcase")), folders);
    Run r;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
        qWarning() << "runner did not finish:" << p.errorString() << p.readAllStandardError();
        return r;
    }
    r.exitCode = p.exitCode();
    // SkipEmptyParts drops the empty entry after the final newline, so one case yields exactly one
    // line.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

} // namespace

class TestFormCase : public QObject {
    Q_OBJECT
private slots:
    void goodCasePasses();
    void firstFailedCheckIsNamed_data();
    void firstFailedCheckIsNamed();
    void parentFolderIsSearched();
    void printProgramFormsStartAsItDoes();
};

// Every kind of check holds, so the run prints a single PASS line and exits 0.
void TestFormCase::goodCasePasses()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/good");
    writeCase(folder, kGoodChecks);
    const Run r = runner({folder});
    QCOMPARE(r.lines, QStringList{QStringLiteral("PASS ") + folder});
    QCOMPARE(r.exitCode, 0);
}

void TestFormCase::firstFailedCheckIsNamed_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("ini");
    const QString ini = QString::fromUtf8(kCaseIni);
    // Each row gives a wrong check, a fragment the FAIL reason must contain, and the case.ini to
    // use.
    QTest::newRow("pages") << "pages\t2" << "found 1" << ini;
    QTest::newRow("files") << "files\t0" << "found 1" << ini;
    QTest::newRow("page text") << "1\t佐藤" << "page 1 reads \"登録患者一覧表" << ini;
    QTest::newRow("page past the last") << "2\t山田" << "no page 2 (1 printed)" << ini;
    QTest::newRow("some page") << "*\t佐藤" << "on no page of 1" << ini;
    QTest::newRow("text not on page") << "!1\t00000002" << "found on page 1" << ini;
    QTest::newRow("item is part of one") << "=1\t山田" << "no such item; items: \"" << ini;
    QTest::newRow("item present") << "!=1\t山田 太郎" << "the item is there" << ini;
    QTest::newRow("message") << "message\t印刷" << "no message" << ini;
    QTest::newRow("sql result") << "sql\tSELECT count(*) FROM T_患者\t3" << "found \"2\"" << ini;
    QTest::newRow("sql error") << "sql\tSELECT nothing FROM T_患者\t3" << "query failed: " << ini;
    // An empty check means the failure comes from case.ini itself, before any check is read, so no
    // "line N" prefix is expected.
    QTest::newRow("unknown form") << "" << "unknown form \"nothing\""
                                  << QStringLiteral("[case]\nform=nothing\ntoday=2024-05-10\n");
    QTest::newRow("unknown option") << "" << "unknown option \"sort\" of form patient-list"
                                    << QStringLiteral("[case]\nform=patient-list\ntoday=2024-05-10\n[options]\nsort=1\n");
}

// A copy of the good case with one wrong check among good ones, and another
// wrong check after it: the FAIL line names the first.
void TestFormCase::firstFailedCheckIsNamed()
{
    QFETCH(QString, check);
    QFETCH(QString, found);
    QFETCH(QString, ini);
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/bad");
    QStringList checks = kGoodChecks;
    if (!check.isEmpty())
        checks.insert(5, check);
    checks << QStringLiteral("pages\t7");
    writeCase(folder, checks, ini);
    const Run r = runner({folder});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.lines.size(), 1);
    const QString prefix = QStringLiteral("FAIL ") + folder + QStringLiteral(": ");
    QVERIFY2(r.lines.first().startsWith(prefix), qPrintable(r.lines.first()));
    const QString why = r.lines.first().mid(prefix.size());
    if (!check.isEmpty())
        QVERIFY2(why.startsWith(QStringLiteral("line 6 \"%1\": ").arg(QString(check).replace(QLatin1Char('\t'), QStringLiteral("<TAB>")))),
                 qPrintable(why));
    QVERIFY2(why.contains(found), qPrintable(why));
    QVERIFY2(!why.contains(QStringLiteral("pages<TAB>7")), qPrintable(why));
}

// A folder without case.ini is searched below, in sorted order; a case
// that prints nothing shows its message; one failed case fails the run.
void TestFormCase::parentFolderIsSearched()
{
    QTemporaryDir tmp;
    // "all" has no case.ini itself, so the runner must search below it, two levels deep for
    // a/empty.
    const QString parent = tmp.path() + QStringLiteral("/all");
    writeCase(parent + QStringLiteral("/b-good"), kGoodChecks);
    // Option type=5 leaves nothing to print: no pages, no files, only the message.
    writeCase(parent + QStringLiteral("/a/empty"),
              {QStringLiteral("pages\t0"), QStringLiteral("files\t0"),
               QStringLiteral("message\t印刷するデータは見つかりませんでした．")},
              QStringLiteral("[case]\nform=patient-list\ntoday=2024-05-10\n[options]\ntype=5\n"));
    // A folder with no case.ini and no cases below it gives no output line at all.
    QDir().mkpath(parent + QStringLiteral("/c-no-case"));
    Run r = runner({parent});
    // Sorted order puts a/empty before b-good.
    QCOMPARE(r.lines, (QStringList{QStringLiteral("PASS ") + parent + QStringLiteral("/a/empty"),
                                   QStringLiteral("PASS ") + parent + QStringLiteral("/b-good")}));
    QCOMPARE(r.exitCode, 0);

    // The same folder is rewritten to expect one page, so this case now fails with "found 0".
    writeCase(parent + QStringLiteral("/a/empty"), {QStringLiteral("pages\t1")},
              QStringLiteral("[case]\nform=patient-list\ntoday=2024-05-10\n[options]\ntype=5\n"));
    // A folder that does not exist is reported after the others, in argument order, and it fails
    // the run too.
    r = runner({parent, tmp.path() + QStringLiteral("/missing")});
    QCOMPARE(r.lines, (QStringList{QStringLiteral("FAIL ") + parent + QStringLiteral("/a/empty: line 1 \"pages<TAB>1\": found 0"),
                                   QStringLiteral("PASS ") + parent + QStringLiteral("/b-good"),
                                   QStringLiteral("FAIL ") + tmp.path() + QStringLiteral("/missing: no such folder")}));
    QCOMPARE(r.exitCode, 1);
}

// The print program's forms run after its own start, which adds its
// columns: a case without them prints, and one that adds them itself too.
void TestFormCase::printProgramFormsStartAsItDoes()
{
    QTemporaryDir tmp;
    // This form needs a month as well as today's date.
    const QString ini = QStringLiteral("[case]\nform=sub-receipt\nmonth=202404\ntoday=2024-05-10\n[options]\ntype=0\n");
    const QString sql = QStringLiteral(
        "INSERT INTO T_医療機関マスター (名称１, 名称２) VALUES ('青空医院', 'Velmora診療所');\n"
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 保険者番号, 保険者外来負担割合, レセプト様式, 本人家族区分) VALUES"
        " (1, '山田 太郎', 'ﾔﾏﾀﾞ ﾀﾛｳ', '06130012', 3, 0, 1);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点) VALUES (1, 202404, 2, 18630);\n");
    // These are the columns the print program's start adds; the second case creates them itself,
    // so a start that added them again unconditionally would fail on it.
    const QString added = QStringLiteral(
        "ALTER TABLE T_月次診療 ADD COLUMN 受給者番号 TEXT;\n"
        "ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT;\n"
        "ALTER TABLE T_医療機関マスター ADD COLUMN 病床数 INTEGER;\n");
    // Both cases must read the added columns as empty ("|" for two NULLs) and 病床数 as 110, although
    // neither SQL sets that value.
    const QStringList checks = {
        QStringLiteral("pages\t1"),
        QStringLiteral("1\t山田"),
        QStringLiteral("=1\t1,863"),
        QStringLiteral("sql\tSELECT 受給者番号, 負担者番号 FROM T_月次診療\t|"),
        QStringLiteral("sql\tSELECT 病床数 FROM T_医療機関マスター\t110"),
    };
    const QString bare = tmp.path() + QStringLiteral("/a-without-columns");
    const QString own = tmp.path() + QStringLiteral("/b-columns-added");
    writeCase(bare, checks, ini, sql);
    writeCase(own, checks, ini, added + sql);
    // Given only the temporary folder, the runner finds both cases below it, a- before b-.
    const Run r = runner({tmp.path()});
    QCOMPARE(r.lines, (QStringList{QStringLiteral("PASS ") + bare, QStringLiteral("PASS ") + own}));
    QCOMPARE(r.exitCode, 0);
}

// The test runs without a GUI; only the runner it starts uses QApplication, on the offscreen
// platform.
QTEST_GUILESS_MAIN(TestFormCase)
#include "tst_formcase.moc"
