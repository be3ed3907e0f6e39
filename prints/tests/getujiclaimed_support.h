#pragma once
#include "core/DataBase1.h"
#include "prints/HokenSyaLines.h"
#include "prints/MonthLines.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

#include <functional>

// A month of both insurance groups for the readers of the month records of
// both programs. A month record left with 0 points and no points rows (a day
// cut out to be pasted, the work stopped before the patient area) is no
// treatment of the month for the receipts and the monthly reports; the
// copayment list shows it.
namespace GetujiClaimedFixture {

using TestSupport::exec;

// Public-expense laws, insurers and treatment classes the reports name.
inline const char *const kMasters =
    "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 12, '生活保護');\n"
    "INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市'), (2, 138065, '緑町'),"
    " (3, 138073, '白浜村');\n"
    "INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科'), (2, '外科');\n";

inline constexpr int Month = 202410;

// Patients of both groups with their month's points rows, in this month and
// the month before (the insurer report reads both).
inline const char *const kNormal =
    "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式, 本人家族区分, "
    " 保険者外来負担割合, 年齢種別, 診療区分) VALUES\n"
    " (1, '青木一郎', 'ｱｵｷ ｲﾁﾛｳ', 1, '06130012', '12・345', 0, 1, 3, 0, 1),\n"
    " (2, '井上花子', 'ｲﾉｳｴ ﾊﾅｺ', 2, '06130012', '12・346', 1, 2, 3, 0, 1),\n"
    " (3, '上田次郎', 'ｳｴﾀﾞ ｼﾞﾛｳ', 1, '138057', '7・101', 2, 1, 3, 0, 2),\n"
    " (4, '江藤三郎', 'ｴﾄｳ ｻﾌﾞﾛｳ', 1, '138065', '7・202', 8, 1, 3, 0, 1);\n"
    "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額,"
    " レセプト発行済, 全額自己負担) VALUES\n"
    " (1, 202410, 2, 12340, 0, 3700, 0, 0), (2, 202410, 3, 23450, 120, 7040, 0, 0),\n"
    " (3, 202410, 1, 15870, 0, 4760, 0, 0), (4, 202410, 4, 31230, 50, 9370, 1, 0),\n"
    " (1, 202409, 1, 7560, 0, 2270, 1, 0), (3, 202409, 2, 9980, 0, 2990, 1, 0);\n"
    "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES\n"
    " (1, 202410, 3, 1210, 73, 1), (1, 202410, 17, 1280, 52, 1),\n"
    " (2, 202410, 5, 1110, 288, 1), (2, 202410, 12, 6020, 1057, 2),\n"
    " (3, 202410, 8, 1110, 288, 1), (3, 202410, 8, 2120, 1299, 1),\n"
    " (4, 202410, 2, 1110, 288, 1), (4, 202410, 9, 6020, 2835, 3),\n"
    " (1, 202409, 4, 1110, 756, 1), (3, 202409, 6, 1210, 998, 2);\n";

// The records with nothing to claim: beside a patient of the same kind and
// in kinds of their own, their points NULL, 0, '' or blank, days left
// behind, one with a copay typed in the copayment list.
inline const char *const kEmpty =
    "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式, 本人家族区分, "
    " 保険者外来負担割合, 年齢種別, 診療区分) VALUES\n"
    " (11, '小川四郎', 'ｵｶﾞﾜ ｼﾛｳ', 1, '06130012', '12・400', 0, 1, 3, 0, 1),\n"
    " (12, '加藤葉子', 'ｶﾄｳ ﾖｳｺ', 2, '06130020', '3・55', 5, 1, 3, 0, 2),\n"
    " (13, '木村五郎', 'ｷﾑﾗ ｺﾞﾛｳ', 1, '138057', '7・303', 2, 1, 3, 0, 2),\n"
    " (14, '久保六郎', 'ｸﾎﾞ ﾛｸﾛｳ', 1, '138073', '9・12', 7, 2, 2, 1, 1);\n"
    "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額,"
    " レセプト発行済, 全額自己負担) VALUES\n"
    " (11, 202410, 3, 0, 0, 0, 0, 0), (12, 202410, 2, NULL, NULL, NULL, 0, 0),\n"
    " (13, 202410, 3, '', 0, 0, 0, 0), (14, 202410, 1, ' ', 0, 500, 0, 0),\n"
    " (11, 202409, 2, 0, 0, 0, 0, 0), (13, 202409, 1, NULL, 0, 0, 0, 0);\n";

// Records of 0 points with rows behind them are treatment of the month, and
// show in every reader's text: the check sees a record it should count.
inline const char *const kZeroWithRows =
    "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式, 本人家族区分, "
    " 保険者外来負担割合, 年齢種別, 診療区分) VALUES\n"
    " (21, '佐藤七海', 'ｻﾄｳ ﾅﾅﾐ', 2, '06130012', '12・500', 0, 1, 3, 0, 1),\n"
    " (22, '清水八郎', 'ｼﾐｽﾞ ﾊﾁﾛｳ', 1, '138057', '7・404', 2, 1, 3, 0, 2);\n"
    "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額,"
    " レセプト発行済, 全額自己負担) VALUES\n"
    " (21, 202410, 1, 0, 0, 0, 0, 0), (22, 202410, 2, 0, 0, 0, 0, 0);\n"
    "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES\n"
    " (21, 202410, 7, 1210, 0, 1), (22, 202410, 9, 1210, 0, 1);\n";

// Deletes the patients from to to and their month records.
inline bool removePatients(int from, int to)
{
    const QSqlDatabase db = TDM1::DBIryo();
    for (const char *table : {"T_患者", "T_月次診療", "T_月次診療点数"}) {
        if (!exec(db, QStringLiteral("DELETE FROM %1 WHERE 患者ID BETWEEN ? AND ?").arg(QString::fromUtf8(table)),
                  {from, to}))
            return false;
    }
    return true;
}

inline QString linesText(const QList<TMonthLine> &lines)
{
    QStringList out;
    for (const TMonthLine &l : lines)
        out << QStringLiteral("%1 %2 %3 [%4|%5] %6,%7,%8,%9,%10")
                   .arg(l.Kind)
                   .arg(l.Title)
                   .arg(l.CityNo)
                   .arg(l.TopLabel, l.MidLabel)
                   .arg(l.Kensu)
                   .arg(l.JituNiti)
                   .arg(l.Tensu)
                   .arg(l.YakuzaiFutan)
                   .arg(l.ItibuFutan);
    return out.join(QLatin1Char('\n'));
}

inline QString recordText(const THokenRecord &r)
{
    return QStringLiteral("%1 %2,%3,%4,%5,%6")
        .arg(r.Title)
        .arg(r.Kensu)
        .arg(r.JituNiti)
        .arg(r.Tensu)
        .arg(r.YakuzaiFutan)
        .arg(r.ItibuFutan);
}

// The insurer report's page: both blocks, the totals and the claims.
inline QString sheetText(const THokenSyaSheet &sheet)
{
    QStringList out;
    for (const THokenRecord &r : sheet.Syaho)
        out << recordText(r);
    for (const THokenRecord &r : sheet.Kokuho)
        out << recordText(r);
    for (const THokenRecord &r : sheet.Totals)
        out << recordText(r);
    out << QStringLiteral("claims %1 %2 welfare %3 prior %4 %5")
               .arg(sheet.SyahoClaim)
               .arg(sheet.KokuhoClaim)
               .arg(sheet.Welfare)
               .arg(sheet.PriorSyaho)
               .arg(sheet.PriorKokuho);
    return out.join(QLatin1Char('\n'));
}

inline QString idsText(const QList<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// One reader of the month as text; false with the error when it failed.
using Reader = std::function<bool(QString *text, QString *error)>;

// The reader gives the same text with the empty records as without them,
// and another with records of 0 points that have rows.
inline void CheckPassesEmptyRecords(const Reader &read)
{
    const QSqlDatabase db = TDM1::DBIryo();
    QString without, with, zeroWithRows, error;
    QVERIFY2(read(&without, &error), qPrintable(error));
    QVERIFY(!without.isEmpty());

    QVERIFY(TestSupport::execScript(db, QString::fromUtf8(kEmpty)));
    const bool ok = read(&with, &error);
    QVERIFY(removePatients(11, 14));
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(with, without);

    QVERIFY(TestSupport::execScript(db, QString::fromUtf8(kZeroWithRows)));
    const bool ok2 = read(&zeroWithRows, &error);
    QVERIFY(removePatients(21, 22));
    QVERIFY2(ok2, qPrintable(error));
    QVERIFY2(zeroWithRows != without, qPrintable(without));
}

} // namespace GetujiClaimedFixture
