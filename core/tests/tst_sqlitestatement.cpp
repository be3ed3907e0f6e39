/*
 * Holds SqliteStatement to QSqlQuery on the same connection: values bound through one must be
 * stored and read back as through the other. Each test function gets a fresh TestEnv from init,
 * with empty tables t, q and r, and cleanup releases it. The statements are prepared once and run
 * repeatedly. They meet a duplicate key, a write lock held by WriteLockHolder, and the databases
 * being closed and reopened underneath them. RowsEnded then has to tell a read cut short by a
 * damaged page from a normal end, for both kinds of reader.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/WriteLockHolder.h"

#include "core/DataBase1.h"
#include "core/DatabaseError.h"
#include "core/SqliteStatement.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

using namespace TestSupport;

namespace {

// How many of this process's open files are the given file.
int openHandlesOf(const QString &file)
{
    // The links under /proc/self/fd point at resolved paths, so the file is resolved the same way
    // before comparing.
    const QString target = QFileInfo(file).canonicalFilePath();
    int n = 0;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == target)
            ++n;
    return n;
}

} // namespace

class TestSqliteStatement : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY(m_env->openDatabases());
        // The key in r is its second column, so the typed binds are checked at a position after
        // another bound value.
        QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v);\n"
                                                          "CREATE TABLE q (k INTEGER PRIMARY KEY, v);\n"
                                                          "CREATE TABLE r (a, k INTEGER PRIMARY KEY, v);")));
    }
    void cleanup() { m_env.reset(); }

    // A value bound here is stored as QtSql stores it, and read back as
    // QtSql reads it: the callers' conversions stay as they were.
    void bindsAndReadsAsQtSqlDoes_data()
    {
        QTest::addColumn<QVariant>("value");
        // A null QString and an empty one are separate rows because the driver may store them
        // differently.
        QTest::newRow("null string") << QVariant(QString());
        QTest::newRow("empty string") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("ﾛｷｿﾆﾝ錠６０ｍｇ　１錠"));
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("int") << QVariant(-2520);
        QTest::newRow("64-bit") << QVariant(qlonglong(620000001234567LL));
        QTest::newRow("real") << QVariant(0.25);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("date") << QVariant(QDate(2026, 12, 13));
        QTest::newRow("invalid date") << QVariant(QDate());
    }
    // The value goes through SqliteStatement into t and through QtSql into q, and typeof plus
    // quote must give the same storage class and literal for both.
    void bindsAndReadsAsQtSqlDoes()
    {
        QFETCH(QVariant, value);
        const QSqlDatabase db = TDM1::DBIryo();
        SqliteStatement ours(db);
        QVERIFY(ours.prepare(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)")));
        ours.addBindValue(1);
        ours.addBindValue(value);
        QVERIFY2(ours.exec(), qPrintable(ours.lastError().text()));
        QVERIFY(exec(db, QStringLiteral("INSERT INTO q (k, v) VALUES (?, ?)"), {1, value}));
        QCOMPARE(scalar(db, QStringLiteral("SELECT typeof(v) || ':' || quote(v) FROM t")),
                 scalar(db, QStringLiteral("SELECT typeof(v) || ':' || quote(v) FROM q")));

        // The typed binds store what QtSql stores, each at its own place
        // after the values bound before it.
        const int type = value.typeId();
        // Typed binds exist for text, 64-bit integers and doubles, so only these types run this
        // part.
        if (type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::LongLong
            || type == QMetaType::Double) {
            SqliteStatement typed(db);
            QVERIFY(typed.prepare(QStringLiteral("INSERT INTO r (a, k, v) VALUES (?, ?, ?)")));
            // Two runs on one prepared statement: each exec starts the binds again at the first
            // placeholder, so the expected text is 前|1|X / 前|2|X, where X is q's typeof:quote.
            for (int run = 0; run < 2; ++run) {
                typed.addBindText(QStringLiteral("前"));
                typed.addBindInt64(run + 1);
                if (type == QMetaType::QString)
                    typed.addBindText(value.toString());
                else if (type == QMetaType::Double)
                    typed.addBindDouble(value.toDouble());
                else
                    typed.addBindInt64(value.toLongLong());
                QVERIFY2(typed.exec(), qPrintable(typed.lastError().text()));
            }
            QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(a || '|' || k || '|' || typeof(v) || ':' || quote(v), "
                                               "' / ') FROM r")),
                     QVariant(QStringLiteral("前|1|%1 / 前|2|%1")
                                  .arg(scalar(db, QStringLiteral("SELECT typeof(v) || ':' || quote(v) FROM q")).toString())));
        }

        // Both readers must agree on the type, nullness and value of v and of the integer key.
        SqliteStatement read(db);
        QVERIFY(read.prepare(QStringLiteral("SELECT v, k FROM t")));
        QVERIFY(read.exec());
        QVERIFY(read.next());
        QSqlQuery theirs(db);
        QVERIFY(theirs.exec(QStringLiteral("SELECT v, k FROM t")));
        QVERIFY(theirs.next());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(read.value(i).metaType(), theirs.value(i).metaType());
            QCOMPARE(read.value(i).isNull(), theirs.value(i).isNull());
            QCOMPARE(read.value(i), theirs.value(i));
            QCOMPARE(read.isNull(i), theirs.isNull(i));
        }
        QCOMPARE(read.columnName(0), QStringLiteral("v"));
        // t holds a single row.
        QVERIFY(!read.next());
    }

    // Prepared once and run again with other values; a failed run leaves
    // it usable, and a write another program holds up fails in the words
    // the clerk is shown for it.
    void runsAgainAfterRowsAndFailures()
    {
        const QSqlDatabase db = TDM1::DBIryo();
        SqliteStatement insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)")));
        for (int k = 1; k <= 3; ++k) {
            insert.addBindValue(k);
            insert.addBindValue(QStringLiteral("行%1").arg(k));
            QVERIFY(insert.exec());
        }
        insert.addBindValue(2); // taken
        insert.addBindValue(QStringLiteral("重複"));
        QVERIFY(!insert.exec());
        // Extended result codes keep the primary code in the low byte:
        // SQLITE_CONSTRAINT_PRIMARYKEY is 1555, and 1555 & 0xff is 19, SQLITE_CONSTRAINT.
        QCOMPARE(insert.lastError().nativeErrorCode().toInt() & 0xff, SQLITE_CONSTRAINT);

        SqliteStatement select(db);
        QVERIFY(select.prepare(QStringLiteral("SELECT v FROM t WHERE k >= ? ORDER BY k")));
        QStringList seen;
        // Reading only the first row for from = 2 and then from = 1 gives 行2 and 行1; the full run
        // after them adds 行1, 行2 and 行3.
        for (int from : {2, 1}) {
            select.addBindValue(from);
            QVERIFY(select.exec());
            // Left after its first row: the next run starts again.
            QVERIFY(select.next());
            seen << select.value(0).toString();
        }
        select.addBindValue(1);
        QVERIFY(select.exec());
        while (select.next())
            seen << select.value(0).toString();
        QCOMPARE(seen, QStringList({"行2", "行1", "行1", "行2", "行3"}));

        insert.addBindValue(4);
        insert.addBindValue(QStringLiteral("行4"));
        {
            // The other program's lock lasts only for this scope; the pass condition is an empty
            // result from anotherProgramWritingFault.
            WriteLockHolder other(db);
            QVERIFY(other.held());
            QVERIFY(!insert.exec());
            QCOMPARE(anotherProgramWritingFault(DatabaseErrorText(insert.lastError())), QString());
        }
        // Binding the same values again after the lock is gone must succeed, so the failed run has
        // left the statement usable, and t ends with 4 rows.
        insert.addBindValue(4);
        insert.addBindValue(QStringLiteral("行4"));
        QVERIFY(insert.exec());
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM t")).toInt(), 4);
    }

    // The program closes its files with statements still prepared, one of
    // them halfway through its rows: the file is let go of, and the
    // statements are prepared again on the connection opened after it.
    void connectionClosesWithStatementsOpen()
    {
        const QString file = m_env->path(QStringLiteral("IryoData.Mdb"));
        QVERIFY(exec(TDM1::DBIryo(), QStringLiteral("INSERT INTO t (k, v) VALUES (1, 'a'), (2, 'b')")));
        SqliteStatement halfway(TDM1::DBIryo());
        QVERIFY(halfway.prepare(QStringLiteral("SELECT v FROM t ORDER BY k")));
        QVERIFY(halfway.exec());
        QVERIFY(halfway.next());
        SqliteStatement idle(TDM1::DBIryo());
        QVERIFY(idle.prepare(QStringLiteral("SELECT count(*) FROM t")));
        // The file has to be open before closing so that the check after it means something.
        QVERIFY(openHandlesOf(file) > 0);

        m_env->closeDatabases();
        // No descriptor may still refer to the file, although one statement is halfway through its
        // rows and another is prepared.
        QCOMPARE(openHandlesOf(file), 0);
        // After the close, the halfway read yields no more rows and the idle statement cannot run.
        QVERIFY(!halfway.next());
        QVERIFY(!idle.exec());

        // After reopening, the idle statement runs again on the new connection and sees the two
        // rows inserted earlier.
        QVERIFY(m_env->openCopiedDatabases());
        QVERIFY(idle.exec());
        QVERIFY(idle.next());
        QCOMPARE(idle.value(0).toInt(), 2);
    }

    // A page damaged while the program runs stops a read halfway: the loop
    // ends as at the last row, and only the error tells the two apart, on
    // our statements and QtSql's alike. A read to the end is no error.
    void rowsEndedTellsAnErrorFromTheEnd()
    {
        const QSqlDatabase db = TDM1::DBIryo();
        // printf with %.60c repeats 'v' sixty times, so the 2000 rows spread over many pages and
        // one of them can be damaged alone.
        QVERIFY(exec(db, QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 2000) "
                                        "INSERT INTO t (k, v) SELECT k, printf('%.60c', 'v') FROM n")));
        // The generic lambda takes either reader; the row count comes back negative when RowsEnded
        // reports an error.
        const auto readAll = [&](auto &q, QString *error) {
            int rows = 0;
            while (q.next())
                ++rows;
            const bool ended = RowsEnded(q, error);
            return ended ? rows : -rows;
        };
        const QString sql = QStringLiteral("SELECT k, v FROM t ORDER BY k");
        SqliteStatement ours(db);
        QVERIFY(ours.prepare(sql));
        QVERIFY(ours.exec());
        QString error;
        // A complete read gives 2000 rows and no error from either reader.
        QCOMPARE(readAll(ours, &error), 2000);
        QSqlQuery theirs(db);
        QVERIFY(theirs.exec(sql));
        QCOMPARE(readAll(theirs, &error), 2000);
        QVERIFY(error.isEmpty());

        // The page holding row 1000 is damaged, so the read must stop after at least one row and
        // before row 1000, which means a result between -999 and -1.
        QVERIFY(DamagePageOfRow(m_env->path(QStringLiteral("IryoData.Mdb")), QStringLiteral("t"), 1000));
        QVERIFY(ours.exec());
        const int ourRows = readAll(ours, &error);
        QVERIFY2(ourRows < 0 && ourRows > -1000, qPrintable(QString::number(ourRows)));
        QVERIFY2(error.startsWith(QStringLiteral("データベースのファイルが壊れています．")), qPrintable(error));
        error.clear();
        QVERIFY(theirs.exec(sql));
        // QtSql has to stop after the same number of rows and report the same message.
        QCOMPARE(readAll(theirs, &error), ourRows);
        QVERIFY2(error.startsWith(QStringLiteral("データベースのファイルが壊れています．")), qPrintable(error));
    }

private:
    std::unique_ptr<TestEnv> m_env;
};

QTEST_MAIN(TestSqliteStatement)
#include "tst_sqlitestatement.moc"
