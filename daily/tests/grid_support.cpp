#include "grid_support.h"

#include "core/DataBase1.h"
#include "testsupport/MasterFixture.h"
#include "testsupport/TestSupport.h"

#include <QSqlQuery>

using TestSupport::execScript;
using TestSupport::scalar;

GridFixture::GridFixture() : model(TDM1::DBIryo(), TDM1::DBYakuzai()), host(model), grid(host)
{
    model.SetCalendarDate(QDate(2026, 10, 5));
    model.LoadPatient(101);
    grid.LoadPage(true);
}

bool LoadGridFixture()
{
    return MasterFixture::Load(TDM1::DBYakuzai())
        && execScript(TDM1::DBIryo(), QStringLiteral(
               "DELETE FROM T_患者;\n"
               "DELETE FROM T_月次診療;\n"
               "DELETE FROM T_月次診療明細;\n"
               "DELETE FROM T_月次診療点数;\n"
               "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者外来負担割合) VALUES\n"
               " (101, '山田太郎', 'ﾔﾏﾀﾞﾀﾛｳ', 1, '1950-05-01', 3), (102, '青木花子', 'ｱｵｷﾊﾅｺ', 2, '1960-09-30', 3);\n"
               "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
               " (101, 202610, 6, 1, 1210, 2, 69, 0, 1, 1, 'ｻｲｼﾝﾘｮｳ', 69, 0),\n"
               " (102, 202610, 5, 1, 1210, 2, 69, 0, 1, 1, 'ｻｲｼﾝﾘｮｳ', 69, 0),\n"
               " (101, 202610, 7, 1, 1210, 2, 69, 0, 1, 1, 'ｻｲｼﾝﾘｮｳ', 69, 0),\n"
               " (101, 202610, 7, 2, 2100, 99, 20, 1, 0, 4, 'ﾏｽﾀｰﾆﾅｲ', 0, 0),\n"
               " (101, 202610, 7, 3, 2100, 13, 10, 1, 3, 4, 'ﾑｺｽﾀ錠', 3, 0);\n"
               "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES\n"
               " (101, 202610, 6, 1210, 69, 1, 0), (102, 202610, 5, 1210, 69, 1, 0),\n"
               " (101, 202610, 7, 1210, 69, 1, 0), (101, 202610, 7, 2100, 9, 3, 0);\n"));
}

int StoredRowCount(int patient, int day, const QString &table)
{
    return scalar(TDM1::DBIryo(),
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 患者ID = ? AND 診療年月 = 202610 AND ページ日 = ?").arg(table),
                  {patient, day})
        .toInt();
}

QList<int> StoredLines(int patient, int day, const QString &table)
{
    QSqlQuery q(TDM1::DBIryo());
    q.prepare(QStringLiteral("SELECT 行 FROM %1 WHERE 患者ID = ? AND 診療年月 = 202610 AND ページ日 = ? ORDER BY 行").arg(table));
    q.addBindValue(patient);
    q.addBindValue(day);
    QList<int> lines;
    if (q.exec())
        while (q.next())
            lines << q.value(0).toInt();
    return lines;
}

QVariant StoredPoints(int patient, int day, int code, const QString &table)
{
    QSqlQuery q(TDM1::DBIryo());
    q.prepare(QStringLiteral("SELECT 点数 FROM %1 WHERE 患者ID = ? AND 診療年月 = 202610 AND ページ日 = ? AND Ｐコード = ?").arg(table));
    q.addBindValue(patient);
    q.addBindValue(day);
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

int StoredPointsRows(int patient, int day, const QString &table)
{
    return scalar(TDM1::DBIryo(),
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 患者ID = ? AND 診療年月 = 202610 AND ページ日 = ?").arg(table),
                  {patient, day})
        .toInt();
}
