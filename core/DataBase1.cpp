#include "core/DataBase1.h"
#include "core/AppPaths.h"
#include "core/Messages.h"
#include "core/SqlFunctions.h"
#include "core/UnitShare.h"
#include "core/WriteTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

TDM1 *DM1 = nullptr;

QString TDM1::DataFolder(const QString &iniValue)
{
    if (iniValue.trimmed().isEmpty())
        return AppPaths::programDir();
    return AppPaths::withTrailingSeparator(iniValue);
}

QString TDM1::OpenDatabase(const QString &connection, const QString &file, const QString &markerTable)
{
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("missing: ") + file;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // mode=rw: opening must never create the file.
    QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    db.setDatabaseName(uri + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    QString why;
    if (!db.open()) {
        why = db.lastError().text();
    } else if (!RegisterSqlFunctions(db)) {
        // Registered before any statement runs: SQLite refuses while one is active.
        why = QStringLiteral("SQL functions could not be registered");
    } else {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
        q.addBindValue(markerTable);
        if (!q.exec() || !q.next())
            why = q.lastError().text();
        else if (q.value(0).toInt() != 1)
            why = QStringLiteral("not a database of this system: ") + file;
    }
    if (why.isEmpty()) {
        // Several programs share the files: readers must not block the writer.
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    if (!why.isEmpty()) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    return why;
}

bool TDM1::DM1Create()
{
    DM1 = this;
    const QString iryoFolder = DataFolder(IniReadString(QStringLiteral("MDBSetting"), QStringLiteral("IryoPath"), QString()));
    if (!OpenDatabase(QLatin1String(IryoName), iryoFolder + QStringLiteral("IryoData.Mdb"), QStringLiteral("T_患者")).isEmpty()) {
        Messages::show(Messages::Icon::Information,
                       QStringLiteral("Orvaneデータが見つかりませんでした．．．プログラムを終了します。"));
        return false;
    }
    const QString drugFolder = DataFolder(IniReadString(QStringLiteral("MDBSetting"), QStringLiteral("YakuzaiPath"), QString()));
    if (!OpenDatabase(QLatin1String(YakuzaiName), drugFolder + QStringLiteral("YakuzaiData.Mdb"), QStringLiteral("T_薬剤")).isEmpty()) {
        Messages::show(Messages::Icon::Information,
                       QStringLiteral("点数マスタデータが見つかりませんでした．．．プログラムを終了します。"));
        Close();
        return false;
    }
    UpdateTables();
    return true;
}

QStringList TDM1::UpgradeStatements()
{
    return {
        QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 保険一部負担金額修正 INTEGER"),
        QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 全額自己負担 INTEGER"),
        QStringLiteral("ALTER TABLE T_患者 ADD COLUMN 診療区分 INTEGER"),
        QStringLiteral("ALTER TABLE T_月次診療点数 ADD COLUMN 内加算点数 INTEGER"),
        QStringLiteral("ALTER TABLE TEMP_月次診療点数 ADD COLUMN 内加算点数 INTEGER"),
        QStringLiteral("ALTER TABLE T_患者 ADD COLUMN 年齢種別 INTEGER"),
        QStringLiteral("ALTER TABLE T_患者 ADD COLUMN 老人年齢 INTEGER"),
        QStringLiteral("Create Table T_TMP\n"
                       "(市町村番号 Integer,レセプト様式 Integer,年齢種別 Integer,保険者外来負担割合 Integer,\n"
                       "本人家族区分 Integer,診療区分コード Integer,公費①法別番号 Integer,公費②法別番号 Integer,\n"
                       "患者IDのｶｳﾝﾄ Integer,保険診療日数の合計 Integer,保険請求点の合計 Integer,"
                       "保険薬剤一部負担金額の合計 Integer,保険一部負担金額の合計 Integer)"),
    };
}

QStringList TDM1::UpdateTables()
{
    QStringList shown;
    QSqlDatabase db = DBIryo();
    for (const QString &sql : UpgradeStatements()) {
        QSqlQuery q(db);
        if (q.exec(sql))
            continue;
        const QString err = q.lastError().databaseText();
        // The usual case on an up-to-date file: nothing to do.
        if (err.contains(QLatin1String("duplicate column name")) || err.contains(QLatin1String("already exists")))
            continue;
        const QString text = QStringLiteral("データベースの更新に失敗しました。\n") + sql + QLatin1Char('\n') + err;
        Messages::show(Messages::Icon::Error, text);
        shown << text;
    }
    UniquePatientNumbers(db);
    return shown;
}

bool TDM1::UniquePatientNumbers(const QSqlDatabase &db)
{
    // Files shipped before the number index was unique: it becomes unique
    // when no number is taken twice. A file that has such numbers keeps its
    // index as it is; the patient register still refuses a taken number.
    const QString unique = QStringLiteral("SELECT \"unique\" FROM pragma_index_list('T_患者') WHERE name = ?");
    auto isUnique = [&db, &unique] {
        QSqlQuery q(db);
        q.prepare(unique);
        q.addBindValue(QStringLiteral("IX_患者_患者ID"));
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    };
    auto exists = [&db] {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"));
        q.addBindValue(QStringLiteral("IX_患者_患者ID"));
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    };
    if (!exists() || isUnique())
        return true;
    TWriteTransaction t(db);
    if (!t.isOpen())
        return false;
    // Checked again under the lock: another program may be doing the same.
    if (!exists() || isUnique())
        return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM T_患者 WHERE 患者ID IS NOT NULL GROUP BY 患者ID HAVING count(*) > 1 LIMIT 1"))
        || q.next())
        return false;
    q.finish();
    const bool ok = q.exec(QStringLiteral("DROP INDEX IX_患者_患者ID"))
                    && q.exec(QStringLiteral("CREATE UNIQUE INDEX IX_患者_患者ID ON T_患者 (患者ID)"));
    return ok && t.commit();
}

void TDM1::Close()
{
    for (const char *name : {IryoName, YakuzaiName}) {
        const QString conn = QLatin1String(name);
        if (!QSqlDatabase::contains(conn))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    if (DM1 == this)
        DM1 = nullptr;
}

QSqlDatabase TDM1::DBIryo() { return QSqlDatabase::database(QLatin1String(IryoName), false); }
QSqlDatabase TDM1::DBYakuzai() { return QSqlDatabase::database(QLatin1String(YakuzaiName), false); }
