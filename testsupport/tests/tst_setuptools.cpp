// The project's own set-up tools. The build's step that makes the database
// files: the programs' data files are made only where none exist and are
// never written again, whatever happens to the schema; the empty files
// follow the schema. The program runner of run.sh: it returns when the last
// program started from it has ended.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs one query on a file through its own connection; the first value of
// the last row, or an empty variant.
QVariant query(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("dbfiles-") + QString::number(quintptr(&file));
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                while (q.next())
                    value = q.value(0);
            else
                qWarning() << q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace

class TstSetupTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_schema;
    QString m_bin;

    // The step exactly as the build runs it, on this test's folders.
    static QString tool(const QString &name)
    {
        return QDir(qEnvironmentVariable("ORVANE_BIN_DIR")).filePath(QStringLiteral("../tools/") + name);
    }

    struct Ran {
        int exitCode = -1;
        QString errors;
    };
    static Ran runall(const QString &script)
    {
        QProcess p;
        p.start(tool(QStringLiteral("orvane_runall")), {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
    }

    bool runStep(QString *output = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        if (cmake.isEmpty())
            return false;
        const QString mkdb = tool(QStringLiteral("orvane_mkdb"));
        p.start(cmake, {QStringLiteral("-DMKDB=") + mkdb, QStringLiteral("-DSCHEMA_DIR=") + m_schema,
                        QStringLiteral("-DBIN_DIR=") + m_bin,
                        QStringLiteral("-P"),
                        qEnvironmentVariable("ORVANE_TEST_SOURCE_DIR") + QStringLiteral("/schema/MakeDatabases.cmake")});
        p.waitForFinished(-1);
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Changes a schema file as an update does: new text, a newer time.
    void touchSchema(const QString &db, const QString &addedSql)
    {
        QFile f(m_schema + QLatin1Char('/') + db + QStringLiteral(".sql"));
        QVERIFY(f.open(QIODevice::Append));
        f.write(addedSql.toUtf8());
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    }

private slots:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        m_schema = m_tmp.filePath(QStringLiteral("schema"));
        m_bin = m_tmp.filePath(QStringLiteral("bin"));
        QDir(m_schema).removeRecursively();
        QDir(m_bin).removeRecursively();
        QVERIFY(QDir().mkpath(m_schema));
        for (const char *db : {"IryoData", "YakuzaiData"}) {
            const QString name = QString::fromLatin1(db) + QStringLiteral(".sql");
            QVERIFY(QFile::copy(qEnvironmentVariable("ORVANE_TEST_SOURCE_DIR") + QStringLiteral("/schema/") + name,
                                m_schema + QLatin1Char('/') + name));
            QFile::setPermissions(m_schema + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    void rebuildAfterSchemaChangeKeepsTheData()
    {
        QVERIFY(runStep());
        const QString iryo = m_bin + QStringLiteral("/IryoData.Mdb");
        const QString yakuzai = m_bin + QStringLiteral("/YakuzaiData.Mdb");
        QCOMPARE(query(iryo, QStringLiteral("SELECT COUNT(*) FROM T_患者")).toInt(), 0);

        // A clinic's first day: a patient, and an item of the master.
        QVERIFY(query(iryo, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名) VALUES (1, '山田 太郎')")).isNull());
        QCOMPARE(query(iryo, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID = 1")).toString(), QStringLiteral("山田 太郎"));
        QVERIFY(query(yakuzai, QStringLiteral("INSERT INTO T_薬剤 (ID, 薬剤名) VALUES (7, 'テスト錠')")).isNull());
        const QByteArray iryoBefore = digest(iryo);
        const QByteArray yakuzaiBefore = digest(yakuzai);

        touchSchema(QStringLiteral("IryoData"), QStringLiteral("\nCREATE TABLE T_新しい表 (番号 INTEGER);\n"));
        touchSchema(QStringLiteral("YakuzaiData"), QStringLiteral("\nCREATE TABLE T_新しい表 (番号 INTEGER);\n"));
        QString out;
        QVERIFY2(runStep(&out), qPrintable(out));
        QVERIFY2(runStep(&out), qPrintable(out));  // and once more, as the next build does

        QCOMPARE(digest(iryo), iryoBefore);
        QCOMPARE(digest(yakuzai), yakuzaiBefore);
        QCOMPARE(query(iryo, QStringLiteral("SELECT 氏名 FROM T_患者 WHERE 患者ID = 1")).toString(), QStringLiteral("山田 太郎"));
        QCOMPARE(query(yakuzai, QStringLiteral("SELECT 薬剤名 FROM T_薬剤 WHERE ID = 7")).toString(), QStringLiteral("テスト錠"));

        // The empty files follow the schema, and stay empty.
        for (const char *db : {"IryoData", "YakuzaiData"}) {
            const QString empty = m_bin + QStringLiteral("/empty/") + QString::fromLatin1(db) + QStringLiteral(".Mdb");
            QCOMPARE(query(empty, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'T_新しい表'")).toInt(), 1);
        }
        QCOMPARE(query(m_bin + QStringLiteral("/empty/IryoData.Mdb"), QStringLiteral("SELECT COUNT(*) FROM T_患者")).toInt(), 0);
    }

    void missingDataFileIsMadeButNeverBesideAnOrphanLog()
    {
        QVERIFY(runStep());
        const QString iryo = m_bin + QStringLiteral("/IryoData.Mdb");
        QVERIFY(QFile::remove(iryo));
        QVERIFY(runStep());
        QVERIFY(QFile::exists(iryo));
        QCOMPARE(query(iryo, QStringLiteral("SELECT COUNT(*) FROM T_患者")).toInt(), 0);

        // A log whose file went missing belongs to lost data: no new file
        // is put beside it, and the log is left as it is.
        QVERIFY(QFile::remove(iryo));
        QFile wal(iryo + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly));
        wal.write("not ours to touch");
        wal.close();
        QString out;
        QVERIFY2(runStep(&out), qPrintable(out));
        QVERIFY(!QFile::exists(iryo));
        QCOMPARE(digest(iryo + QStringLiteral("-wal")),
                 QCryptographicHash::hash("not ours to touch", QCryptographicHash::Sha256));
        QVERIFY2(out.contains(QStringLiteral("no new file made")), qPrintable(out));
    }

    void runnerWaitsForProgramsStartedFromIt()
    {
        // The first program starts a second and ends at once, as the
        // general menu does; the runner returns only after the second.
        const QString mark = m_tmp.filePath(QStringLiteral("second-ended"));
        QFile::remove(mark);
        const Ran ran = runall(QStringLiteral("(sh -c 'sleep 0.3; echo ended > \"%1\"' &) ; exit 0").arg(mark));
        QCOMPARE(ran.exitCode, 0);
        QFile f(mark);
        QVERIFY2(f.open(QIODevice::ReadOnly), "returned before the program started from the first had ended");
        QCOMPARE(f.readAll().trimmed(), QByteArray("ended"));
    }

    void runnerReportsAProgramThatFailed_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("first cannot start") << QStringLiteral("exec /nonexistent/OrvaneMain") << 127
                                            << QStringLiteral("status 127");
        QTest::newRow("started program ends with an error") << QStringLiteral("(sh -c 'exit 3' &) ; exit 0") << 3
                                                            << QStringLiteral("status 3");
        QTest::newRow("started program killed") << QStringLiteral("(sh -c 'kill -9 $$' &) ; exit 0") << 137
                                                << QStringLiteral("signal 9");
    }

    void runnerReportsAProgramThatFailed()
    {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const Ran ran = runall(script);
        QCOMPARE(ran.exitCode, exitCode);
        QVERIFY2(ran.errors.contains(said), qPrintable(ran.errors));
    }
};

QTEST_GUILESS_MAIN(TstSetupTools)
#include "tst_setuptools.moc"
