#pragma once
// Helpers of the general-menu tests: plain SQLite access to a file with a
// connection of its own, and a second process that works on a file while
// the test does something else.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {
class TestEnv;
}

namespace LauncherTest {

// Copies the shipped files into the test's folder; the medical file's path.
QString freshLive(TestSupport::TestEnv &env);

// Runs statements on the file; false (with a warning) on failure.
bool sql(const QString &file, const QString &statements);
// Number of rows of a table; -1 when it cannot be read.
qint64 count(const QString &file, const QString &table);
// The first answer of a pragma, read-only.
QString pragmaValue(const QString &file, const QString &pragma);
// The answer of PRAGMA integrity_check ("ok" on a sound file).
QString integrity(const QString &file);
// The number of rows of a table in the main file alone, without its WAL.
qint64 countWithoutLog(const QString &file, const QString &table);
QByteArray bytes(const QString &file);
// Every row of every table, read-only: the table's name, then its rows as
// text in sorted order (NULL and blobs told apart); empty when it cannot
// be read.
QStringList content(const QString &file);
// Adds patients firstId.. with a long name each, in one transaction.
bool addPatients(const QString &file, int firstId, int n, int nameLength = 20);
// Spoils a database file as a failing disk or a careless copy does:
// "page" (its third page overwritten), "truncated" (cut in half), "header"
// (its first 100 bytes zeroed), "text" (a text file in its place), "empty",
// "missing" (its working files stay); "readable" leaves it. False when it
// could not.
bool spoil(const QString &file, const QString &how);
// Patients 1..before in live, backed up to backup, then after more added.
bool liveWithBackup(const QString &live, const QString &backup, int before, int after, int nameLength = 20);

// A disk that fails, for SQLite's files whose names contain part, while
// the object lives: writes fail as on a full disk (Full; a database's
// shared-memory file is made but cannot grow), or the file cannot be made
// as in a folder without write permission (NoWrite). It is put in front of
// SQLite's own file access for connections opened meanwhile.
class FailingDisk {
public:
    enum class Fault { Full, NoWrite };
    FailingDisk(Fault fault, const QString &part);
    ~FailingDisk();
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;
};

// The test program started again as a helper process. Modes:
//   hold FILE      marks FILE in use as the main program does and keeps a
//                  connection; lines on its input: "release" (drops the
//                  mark, keeps the connection), "close" (drops both),
//                  "count TABLE", "check"
//   walrow FILE    adds table probe with one row that stays in the WAL
//   backup SRC DST runs the step and stops in its middle ("busy")
//   compact LIVE WORK N
//                  compacts with the work folder WORK and stops at its Nth
//                  call of the progress function ("busy")
//   restore SRC LIVE N
//                  runs the step and stops at its Nth call of the progress
//                  function ("busy"); with N 0 it runs to the end and
//                  answers "calls" and their number
// It answers "ready" when set up.
class Child {
public:
    ~Child();
    bool start(const QStringList &args);
    // The next line of its output (empty after 60 s or when it ended).
    QByteArray readLine();
    QByteArray ask(const QByteArray &line);
    void killHard();
    QProcess &process() { return m_p; }

private:
    QProcess m_p;
};

// The helper's body; returns its exit code. Runs when the test program is
// started with the variable ORVANE_LAUNCHER_CHILD set.
int childMain(const QStringList &args);
bool isChild();

} // namespace LauncherTest
