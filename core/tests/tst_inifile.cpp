/*
 * Tests IniFile and the IRYO.INI wrappers against files written byte by byte, so the parsing rules
 * are checked on exactly what a hand-edited or older file holds. Read cases cover blanks, quotes,
 * the case of names, comments, CRLF, a UTF-8 BOM and missing keys, with a marker default that
 * separates "not found" from an empty value. Write cases compare the whole file afterwards: only
 * the key's line changes or is added, line ends and CP932 encoding are kept, and values or names
 * that would break the line structure are refused with the file untouched. A last case puts pipes
 * and /dev/zero under the settings file names and expects the defaults back.
 */
#include "core/Cp932.h"
#include "core/IniFile.h"
#include "core/UnitShare.h"
#include "testsupport/PlantedFiles.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

// Truncate so each data row's bytes replace anything left before; a failed open is reported
// through QVERIFY inside this helper.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty QByteArray, the same as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The names in their usual spelling; other cases write them in upper or lower case to show names
// match without regard to case.
const QString kSection = QStringLiteral("MDBSetting");
const QString kIryo = QStringLiteral("IryoPath");

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsAsWindows_data();
    void readsAsWindows();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void writeKeepsOtherLines_data();
    void writeKeepsOtherLines();
    void refusesWhatWouldBreakTheFile();
    void shiftJisFileStaysShiftJis();
    void folderSettingThroughIryoIni();
    void settingsOfNoPlainFileAreNotWaitedOn_data();
    void settingsOfNoPlainFileAreNotWaitedOn();
};

// A file as a person, the general menu or an older version left it, and
// what the programs read from it.
void TestIniFile::readsAsWindows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // A marker no file contains, so rows that expect it prove the key was not found, while the
    // "empty value" row expects an empty string instead.
    const QString def = QStringLiteral("<default>");
    QTest::newRow("semicolon") << QByteArray("[MDBSetting]\nIryoPath=/data/a;b\n") << QStringLiteral("/data/a;b");
    QTest::newRow("commas") << QByteArray("[MDBSetting]\nIryoPath=/data/a,b,c\n") << QStringLiteral("/data/a,b,c");
    QTest::newRow("inner blanks") << QByteArray("[MDBSetting]\nIryoPath=/data/my  folder/x\n")
                                  << QStringLiteral("/data/my  folder/x");
    // Blanks and tabs around the brackets, the section name, the key and the value are all
    // dropped, while the inner blanks of the row before are kept.
    QTest::newRow("blanks around") << QByteArray("  [ MDBSetting ]  \n  IryoPath \t=  /data/a \t \n")
                                   << QStringLiteral("/data/a");
    QTest::newRow("lower-case names") << QByteArray("[mdbsetting]\niryopath=/x\n") << QStringLiteral("/x");
    // A matching pair of quotes at both ends is removed and the blanks inside them kept; a lone
    // opening quote, as in the row after next, stays part of the value.
    QTest::newRow("quoted") << QByteArray("[MDBSetting]\nIryoPath=\" /data/a b \"\n") << QStringLiteral(" /data/a b ");
    QTest::newRow("single quotes") << QByteArray("[MDBSetting]\nIryoPath='/q'\n") << QStringLiteral("/q");
    QTest::newRow("one quote stays") << QByteArray("[MDBSetting]\nIryoPath=\"/q\n") << QStringLiteral("\"/q");
    QTest::newRow("backslashes and percent") << QByteArray("[MDBSetting]\nIryoPath=D:\\Orvane\\%20data\\\n")
                                             << QStringLiteral("D:\\Orvane\\%20data\\");
    QTest::newRow("equals in value") << QByteArray("[MDBSetting]\nIryoPath=/a=b\n") << QStringLiteral("/a=b");
    QTest::newRow("empty value") << QByteArray("[MDBSetting]\nIryoPath=\n") << QString();
    QTest::newRow("CRLF, no last line end") << QByteArray("[MDBSetting]\r\nIryoPath=/crlf") << QStringLiteral("/crlf");
    // The first line for the key wins even when a later one differs only in case.
    QTest::newRow("first key counts") << QByteArray("[MDBSetting]\nIryoPath=/first\nIRYOPATH=/second\n")
                                      << QStringLiteral("/first");
    QTest::newRow("comment line") << QByteArray("[MDBSetting]\n;IryoPath=/old\nIryoPath=/new\n") << QStringLiteral("/new");
    // The BOM bytes must not stick to the section line, so the header still matches and the rest
    // decodes as UTF-8.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[MDBSetting]\nIryoPath=/データ\n")
                                    << QStringLiteral("/データ");
    // A key counts only in its own section: IryoPath under [Other] and another key under
    // MDBSetting both leave the default.
    QTest::newRow("key of another section") << QByteArray("[Other]\nIryoPath=/o\n[MDBSetting]\nYakuzaiPath=/y\n")
                                            << def;
    QTest::newRow("no section") << QByteArray("IryoPath=/loose\n") << def;
    QTest::newRow("empty file") << QByteArray() << def;
}

void TestIniFile::readsAsWindows()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("IRYO.INI"));
    writeBytes(path, file);
    QCOMPARE(IniFile(path).readString(kSection, kIryo, QStringLiteral("<default>")), expected);
}

// Written by the programs and read back, in any spelling of the names.
void TestIniFile::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("semicolon") << QStringLiteral("/data/a;b") << QStringLiteral("/data/a;b");
    QTest::newRow("comma") << QStringLiteral("/data/a,b") << QStringLiteral("/data/a,b");
    QTest::newRow("inner blanks") << QStringLiteral("/data/my folder") << QStringLiteral("/data/my folder");
    // Blanks and tabs at both ends are dropped on the way through.
    QTest::newRow("blanks around dropped") << QStringLiteral("  /data/x\t ") << QStringLiteral("/data/x");
    QTest::newRow("Japanese") << QStringLiteral("/データ/医療") << QStringLiteral("/データ/医療");
    // U+3000 survives, so trimming does not treat the ideographic space as a blank, although
    // QChar::isSpace counts it as one.
    QTest::newRow("ideographic space kept") << QStringLiteral("/a\u3000") << QStringLiteral("/a\u3000");
    QTest::newRow("empty") << QString() << QString();
}

void TestIniFile::valuesRoundTrip()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    IniFile ini(tmp.filePath(QStringLiteral("IRYO.INI")));
    QVERIFY(ini.writeString(kSection, kIryo, value));
    QCOMPARE(ini.readString(kSection, kIryo, QStringLiteral("<default>")), expected);
    // Section and key names in lower case find the same value.
    QCOMPARE(ini.readString(QStringLiteral("mdbsetting"), QStringLiteral("iryopath"), QStringLiteral("<default>")),
             expected);
    // Written again under other spellings: the same line changes.
    QVERIFY(ini.writeString(QStringLiteral("MDBSETTING"), QStringLiteral("iryopath"), value));
    QCOMPARE(ini.readString(kSection, kIryo, QString()), expected);
    // "ryo" occurs only in the key's line, because the values here contain no ASCII "ryo", so a
    // count of 1 shows the second write replaced that line instead of adding another.
    QCOMPARE(readBytes(ini.path()).count("ryo"), 1);
}

// The whole file after one write: only the key's line changes or comes in.
void TestIniFile::writeKeepsOtherLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The line keeps its original key spelling, indent and the blank before '='; only the value
    // after '=' is replaced, and the blank after '=' goes with it.
    QTest::newRow("key changed in place")
        << QByteArray("; folders of the data\n[MDBSetting]\n  iryopath = /old\nIryoBackUpPath=/bk\n\n[Other]\nx=1\n")
        << QByteArray("; folders of the data\n[MDBSetting]\n  iryopath =/new\nIryoBackUpPath=/bk\n\n[Other]\nx=1\n");
    // The new key goes after the section's last line, its comment included, but before the blank
    // line that separates it from [Other]; IryoPath under [Other] is left as it was.
    QTest::newRow("key added at the end of its section")
        << QByteArray("[mdbsetting]\nYakuzaiPath=/y\n; end\n\n[Other]\nIryoPath=/o\n")
        << QByteArray("[mdbsetting]\nYakuzaiPath=/y\n; end\nIryoPath=/new\n\n[Other]\nIryoPath=/o\n");
    // A file without a final line end gets one, and the added section and key take the file's
    // CRLF.
    QTest::newRow("section added, CRLF kept")
        << QByteArray("[Other]\r\nx=1")
        << QByteArray("[Other]\r\nx=1\r\n[MDBSetting]\r\nIryoPath=/new\r\n");
    // When there is no file, the written one uses LF.
    QTest::newRow("new file") << QByteArray() << QByteArray("[MDBSetting]\nIryoPath=/new\n");
}

void TestIniFile::writeKeepsOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("IRYO.INI"));
    // An empty "before" stands for no file at all, not an empty file.
    if (!before.isEmpty())
        writeBytes(path, before);
    QVERIFY(IniFile(path).writeString(kSection, kIryo, QStringLiteral("/new")));
    QCOMPARE(readBytes(path), after);
}

void TestIniFile::refusesWhatWouldBreakTheFile()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("IRYO.INI"));
    const QByteArray before("[MDBSetting]\nIryoPath=/a\n");
    writeBytes(path, before);
    IniFile ini(path);
    // Each refused case would otherwise add a line, make the key end early or close the section
    // name early: an LF that sneaks in a second key, a bare CR, '=' inside a key, a key of blanks
    // only, ']' in a section name.
    QVERIFY(!ini.writeString(kSection, kIryo, QStringLiteral("/b\nYakuzaiPath=/evil")));
    QVERIFY(!ini.writeString(kSection, kIryo, QStringLiteral("/b\r")));
    QVERIFY(!ini.writeString(kSection, QStringLiteral("Iryo=Path"), QStringLiteral("/b")));
    QVERIFY(!ini.writeString(kSection, QStringLiteral("  "), QStringLiteral("/b")));
    QVERIFY(!ini.writeString(QStringLiteral("MDB]Setting"), kIryo, QStringLiteral("/b")));
    // The file is byte for byte what it was, so refusals happen before anything is written.
    QCOMPARE(readBytes(path), before);
    // A folder where the file should be: nothing to write to.
    const QString folder = tmp.filePath(QStringLiteral("dir.ini"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!IniFile(folder).writeString(kSection, kIryo, QStringLiteral("/b")));
    QCOMPARE(IniFile(folder).readString(kSection, kIryo, QStringLiteral("def")), QStringLiteral("def"));
}

void TestIniFile::shiftJisFileStaysShiftJis()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("IRYO.INI"));
    // The file has no BOM and is written in CP932, yet the Japanese value reads back, so the
    // encoding is recognised from the bytes.
    writeBytes(path, Cp932Encode(QStringLiteral("; 医療データ\r\n[MDBSetting]\r\nIryoPath=D:\\医療\\\r\n")));
    IniFile ini(path);
    QCOMPARE(ini.readString(kSection, kIryo, QString()), QStringLiteral("D:\\医療\\"));
    // The new key is appended with the file's CRLF and stored in CP932; the earlier bytes stay as
    // they were.
    QVERIFY(ini.writeString(kSection, QStringLiteral("YakuzaiPath"), QStringLiteral("D:\\薬剤")));
    QCOMPARE(readBytes(path),
             Cp932Encode(QStringLiteral("; 医療データ\r\n[MDBSetting]\r\nIryoPath=D:\\医療\\\r\nYakuzaiPath=D:\\薬剤\r\n")));
    // A value the file's encoding cannot hold is refused, the file stays.
    QVERIFY(!ini.writeString(kSection, kIryo, QStringLiteral("/\U0001F600")));
    // After the refused emoji value, the earlier value still reads back, so the refusal left no
    // partial write.
    QCOMPARE(ini.readString(kSection, QStringLiteral("YakuzaiPath"), QString()), QStringLiteral("D:\\薬剤"));
}

// The programs' IRYO.INI beside them goes through the same rules.
void TestIniFile::folderSettingThroughIryoIni()
{
    // TestEnv provides the location that IniFilePath returns; IniReadString and IniWriteString
    // work on that file.
    TestEnv env;
    writeBytes(IniFilePath(), "[mdbsetting]\r\n; set by hand\r\niryopath = /data/a;b \r\n");
    // The blank before the line end is dropped on reading, though the file still holds it.
    QCOMPARE(IniReadString(kSection, kIryo, QString()), QStringLiteral("/data/a;b"));
    QVERIFY(IniWriteString(kSection, QStringLiteral("YakuzaiPath"), QStringLiteral("/data/c,d")));
    // The hand-written line keeps its lower-case names and blanks; only the new key's line is
    // added, in CRLF.
    QCOMPARE(readBytes(IniFilePath()),
             QByteArray("[mdbsetting]\r\n; set by hand\r\niryopath = /data/a;b \r\nYakuzaiPath=/data/c,d\r\n"));
    // The key was written as YakuzaiPath and is read back in lower case.
    QCOMPARE(IniReadString(kSection, QStringLiteral("yakuzaipath"), QString()), QStringLiteral("/data/c,d"));
}

void TestIniFile::settingsOfNoPlainFileAreNotWaitedOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to the endless zero device") << "zero";
}

// A pipe or a device under a settings file's name holds no program at its
// start: the settings read as missing.
void TestIniFile::settingsOfNoPlainFileAreNotWaitedOn()
{
    QFETCH(QString, kind);
    const NoHang noHang(20);
    TestEnv env;
    // Both settings files are replaced, so the Reg reads below meet the same kind of file as the
    // Ini read.
    for (const QString &path : {IniFilePath(), MachineSettingsPath()}) {
        // Removed first because mkfifo and QFile::link both fail when the path already exists.
        QFile::remove(path);
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }
    // All three reads must return their given defaults, as if the files were missing.
    QCOMPARE(IniReadString(kSection, kIryo, QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(RegReadString(QStringLiteral("PdfFolder"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(RegReadInteger(QStringLiteral("Printer"), 7), 7);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
