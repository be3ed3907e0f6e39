#include "sinryo_support.h"

TSinryoRow makeRow(const QString &code, int kind, const QString &price, const QString &quantity,
                   const QString &count, int setLine, int dayItem, qint64 ijiId)
{
    TSinryoRow r;
    r[ColName] = QStringLiteral("item");
    r[ColPCode] = code;
    r[ColKeisan] = QString::number(kind);
    r[ColTensuYakka] = price;
    r[ColSuryo] = quantity;
    r[ColKaisu] = count;
    r[ColTensu] = QStringLiteral("0");
    r[ColSetKensa] = QString::number(setLine);
    r[ColNissu] = QString::number(dayItem);
    r[ColIjiID] = QString::number(ijiId);
    return r;
}

#include "testsupport/TestSupport.h"
#include <QSqlDatabase>

bool loadSinryoFixture(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai)
{
    using TestSupport::execScript;
    return execScript(yakuzai, QStringLiteral(
               "INSERT INTO T_薬剤 (ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分, 診療日数) VALUES\n"
               " (1, 1210, '再診料', NULL, 72, 1, 1), (2, 2100, '薬Ａ', '錠', 12.3, 4, 0),\n"
               " (3, 2100, '薬Ｂ', '錠', 5.0, 4, 0), (4, 2100, '薬Ｃ', 'g', 10, 4, 0),\n"
               " (5, 1280, '外来管理加算', NULL, 52, 1, 0), (6, 6020, '検査', NULL, 150, 1, 0);\n"
               "INSERT INTO Ｐコード (ID, Ｐコード, 医事名称, 医事属性) VALUES\n"
               " (1, 1210, '再診', 0), (2, 2100, '内服薬剤', 0), (3, 1280, '外来管理', 0), (4, 6020, '検査', 0);\n"))
           && execScript(iryo, QStringLiteral(
               "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 生年月日, 保険者外来負担割合) VALUES\n"
               " (101, '山田太郎', 'ﾔﾏﾀﾞﾀﾛｳ', 1, '1950-05-01', 3), (102, '青木花子', 'ｱｵｷﾊﾅｺ', 2, '1932-09-30', 1);\n"
               "INSERT INTO T_月次診療明細 (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 点数・薬価, 数量, 回数, 計算区分, 診療行為名, 点数, セット検査) VALUES\n"
               " (101, 200210, 1, 1, 1210, 1, 72, 0, 1, 1, '再診料', 72, 0),\n"
               " (101, 200210, 1, 2, 2100, 2, 12.3, 2, 0, 4, '薬Ａ', 0, 0),\n"
               " (101, 200210, 1, 3, 2100, 4, 10, 1, 7, 4, '薬Ｃ', 3, 0),\n"
               " (101, 200210, 8, 1, 1210, 1, 72, 0, 1, 1, '再診料', 72, 0),\n"
               " (101, 200210, 0, 1, 1210, 1, 72, 0, 1, 1, 'no day', 72, 0),\n"
               " (101, 200209, 3, 1, 1210, 1, 72, 0, 1, 1, '再診料', 72, 0),\n"
               " (102, 200210, 1, 1, 1210, 1, 72, 0, 1, 1, '再診料', 72, 0);\n"
               "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数, 内加算点数) VALUES\n"
               " (101, 200210, 1, 1210, 72, 1, 0), (101, 200210, 1, 2100, 21, 7, 0),\n"
               " (101, 200210, 8, 1210, 72, 1, 0), (101, 200210, 0, 1210, 72, 1, 0),\n"
               " (101, 200209, 3, 1210, 72, 1, 0), (102, 200210, 1, 1210, 72, 1, 0);\n"));
}
