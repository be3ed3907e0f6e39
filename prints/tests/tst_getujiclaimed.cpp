#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "prints/HokenSyaLines.h"
#include "prints/HokenSyuruiLines.h"
#include "prints/KubunKokuhoLines.h"
#include "prints/KubunSyahoLines.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptIssued.h"
#include "prints/SichosonLines.h"
#include "prints/SinryoFutankinList.h"
#include "prints/SyahoHousyuLines.h"

#include <QtTest>

#include <functional>

using namespace TestSupport;

// A month record left with 0 points and no points rows (a day cut out to be
// pasted, the work stopped before the patient area) is no treatment of the
// month for the receipts and the monthly reports; the copayment list shows it.

namespace {

const int Month = 202410;
const int Prior = 202409;

// Patients of both groups with their month's points rows, in this month and
// the month before (the insurer report reads both).
const char *const kNormal =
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
const char *const kEmpty =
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

// Records of 0 points with rows behind them are treatment of the month: a
// reader that passes these by tests more than the rule.
const char *const kZeroWithRows =
    "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式, 本人家族区分, "
    " 保険者外来負担割合, 年齢種別, 診療区分) VALUES\n"
    " (21, '佐藤七海', 'ｻﾄｳ ﾅﾅﾐ', 2, '06130012', '12・500', 0, 1, 3, 0, 1),\n"
    " (22, '清水八郎', 'ｼﾐｽﾞ ﾊﾁﾛｳ', 1, '138057', '7・404', 2, 1, 3, 0, 2);\n"
    "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額,"
    " レセプト発行済, 全額自己負担) VALUES\n"
    " (21, 202410, 1, 0, 0, 0, 0, 0), (22, 202410, 2, 0, 0, 0, 0, 0);\n"
    "INSERT INTO T_月次診療点数 (患者ID, 診療年月, ページ日, Ｐコード, 点数, 回数) VALUES\n"
    " (21, 202410, 7, 1210, 0, 1), (22, 202410, 9, 1210, 0, 1);\n";

bool removePatients(int from, int to)
{
    const QSqlDatabase db = TDM1::DBIryo();
    for (const char *table : {"T_患者", "T_月次診療", "T_月次診療点数"}) {
        if (!exec(db, QStringLiteral("DELETE FROM %1 WHERE 患者ID BETWEEN ? AND ?").arg(QString::fromUtf8(table)),
                  {from, to}))
            return false;
    }
    return true;
}

QString linesText(const QList<TMonthLine> &lines)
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

QString recordText(const THokenRecord &r)
{
    return QStringLiteral("%1 %2,%3,%4,%5,%6")
        .arg(r.Title)
        .arg(r.Kensu)
        .arg(r.JituNiti)
        .arg(r.Tensu)
        .arg(r.YakuzaiFutan)
        .arg(r.ItibuFutan);
}

QString sideText(const THokenSyuruiSide &s)
{
    QStringList codes;
    for (auto it = s.Codes.cbegin(); it != s.Codes.cend(); ++it)
        codes << QStringLiteral("%1:%2x%3").arg(it.key()).arg(it->Tensu).arg(it->Kaisu);
    codes.sort();
    return QStringLiteral("%1 人 %2 円 %3/%4 円 %5 日 %6")
        .arg(s.Count)
        .arg(s.SeikyuYen)
        .arg(s.Itibu)
        .arg(s.Yakuzai)
        .arg(s.Days)
        .arg(codes.join(QLatin1Char(' ')));
}

QString idsText(const QList<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// One reader of the month as text; empty with the error failed.
using Reader = std::function<bool(QString *text, QString *error)>;

QList<int> receiptRun(int receiptType, int group, int printMode, QString *error, bool *ok)
{
    TReceiptChoice choice;
    choice.Month = Month;
    choice.ReceiptType = receiptType;
    choice.Group = group;
    choice.PrintMode = printMode;
    QList<int> ids;
    *ok = ReceiptPatients(TDM1::DBIryo(), choice, &ids, error);
    return ids;
}

Reader runReader(int receiptType, int group, int printMode)
{
    return [=](QString *text, QString *error) {
        bool ok = false;
        *text = idsText(receiptRun(receiptType, group, printMode, error, &ok));
        return ok;
    };
}

Reader listReader(int receiptType, int group)
{
    return [=](QString *text, QString *error) {
        QList<TReceiptListRow> rows;
        if (!LoadReceiptList(TDM1::DBIryo(), Month, receiptType, group, &rows, error))
            return false;
        QStringList out;
        for (const TReceiptListRow &r : rows)
            out << QStringLiteral("%1 %2 %3").arg(r.KanjaID).arg(r.Simei).arg(r.Issued);
        *text = out.join(QLatin1Char('\n'));
        return true;
    };
}

template <typename Lines>
Reader linesReader(Lines build, bool version2)
{
    return [=](QString *text, QString *error) {
        QList<TMonthLine> lines;
        if (!build(TDM1::DBIryo(), Month, version2, &lines, error))
            return false;
        *text = linesText(lines);
        return true;
    };
}

Reader syahoHousyuReader(bool version2)
{
    return [=](QString *text, QString *error) {
        QList<TMonthLine> lines;
        QList<TSyahoHousyu> unfit;
        if (!TSyahoHousyuLines::Build(TDM1::DBIryo(), Month, version2, &lines, &unfit, error))
            return false;
        *text = linesText(lines) + QStringLiteral("\nunfit ") + QString::number(unfit.size());
        return true;
    };
}

Reader hokenSyuruiReader()
{
    return [](QString *text, QString *error) {
        THokenSyuruiSide kokuho, syaho;
        if (!HokenSyurui::Build(TDM1::DBIryo(), Month, &kokuho, &syaho, error))
            return false;
        *text = sideText(kokuho) + QLatin1Char('\n') + sideText(syaho);
        return true;
    };
}

Reader hokenSyaReader()
{
    return [](QString *text, QString *error) {
        THokenSyaReport report;
        if (!HokenSya::Build(TDM1::DBIryo(), Month, &report, error))
            return false;
        const THokenSyaSheet sheet = HokenSya::Sheet(report);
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
        *text = out.join(QLatin1Char('\n'));
        return true;
    };
}

struct NamedReader {
    const char *name;
    Reader read;
};

QList<NamedReader> readers()
{
    return {
        {"receipt run, unissued only, social", runReader(-1, 1, 1)},
        {"receipt run, unissued only, national", runReader(-1, 2, 1)},
        {"receipt run, reissue, social", runReader(-1, 1, 2)},
        {"receipt run, diseases only, national", runReader(-1, 2, 3)},
        {"receipt run, one type", runReader(2, 0, 1)},
        {"receipt list, social", listReader(-1, 1)},
        {"receipt list, national", listReader(-1, 2)},
        {"receipt list, one type", listReader(0, 0)},
        {"municipality before 200210", linesReader(&TSichosonLines::Build, false)},
        {"municipality from 200210", linesReader(&TSichosonLines::Build, true)},
        {"summary by insurance kind", hokenSyuruiReader()},
        {"insurer report", hokenSyaReader()},
        {"fee claim before 200210", syahoHousyuReader(false)},
        {"fee claim from 200210", syahoHousyuReader(true)},
        {"category summary, social, before 200210", linesReader(&TKubunSyahoLines::Build, false)},
        {"category summary, social, from 200210", linesReader(&TKubunSyahoLines::Build, true)},
        {"category summary, national, before 200210", linesReader(&TKubunKokuhoLines::Build, false)},
        {"category summary, national, from 200210", linesReader(&TKubunKokuhoLines::Build, true)},
    };
}

} // namespace

class TestGetujiClaimed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readersPassEmptyRecords_data();
    void readersPassEmptyRecords();
    void unissuedRunLeavesEmptyRecordsOut();
    void copayListShowsEmptyRecords();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestGetujiClaimed::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QStringLiteral(
        "INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES (1, 12, '生活保護');\n"
        "INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES (1, 138057, '青空市'), (2, 138065, '緑町'),"
        " (3, 138073, '白浜村');\n"
        "INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES (1, '内科'), (2, '外科');\n")));
    QVERIFY(execScript(db, QString::fromUtf8(kNormal)));
    CreateHoubetuBango(nullptr);
}

void TestGetujiClaimed::cleanupTestCase()
{
    FreeHoubetuBango();
    m_env.reset();
}

void TestGetujiClaimed::readersPassEmptyRecords_data()
{
    QTest::addColumn<int>("reader");
    const QList<NamedReader> all = readers();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

// Each reader gives the same lines and totals with the empty records as
// without them, and sees records of 0 points that have rows.
void TestGetujiClaimed::readersPassEmptyRecords()
{
    QFETCH(int, reader);
    const Reader read = readers()[reader].read;
    const QSqlDatabase db = TDM1::DBIryo();
    QString without, with, zeroWithRows, error;
    QVERIFY2(read(&without, &error), qPrintable(error));
    QVERIFY(!without.isEmpty());

    QVERIFY(execScript(db, QString::fromUtf8(kEmpty)));
    const bool ok = read(&with, &error);
    QVERIFY(removePatients(11, 14));
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(with, without);

    QVERIFY(execScript(db, QString::fromUtf8(kZeroWithRows)));
    const bool ok2 = read(&zeroWithRows, &error);
    QVERIFY(removePatients(21, 22));
    QVERIFY2(ok2, qPrintable(error));
    QVERIFY2(zeroWithRows != without, qPrintable(without));
}

// The "unissued only" run never prints a 0-point receipt of a record whose
// rows were all deleted, though its flag is 0 and its days are left.
void TestGetujiClaimed::unissuedRunLeavesEmptyRecordsOut()
{
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QString::fromUtf8(kEmpty)));
    QString error;
    bool socialOk = false, nationalOk = false;
    const QList<int> social = receiptRun(-1, 1, 1, &error, &socialOk);
    const QList<int> national = receiptRun(-1, 2, 1, &error, &nationalOk);
    QVERIFY(removePatients(11, 14));
    QVERIFY2(socialOk && nationalOk, qPrintable(error));
    QCOMPARE(idsText(social), QStringLiteral("1,2"));
    QCOMPARE(idsText(national), QStringLiteral("3"));  // 4 is issued
}

void TestGetujiClaimed::copayListShowsEmptyRecords()
{
    const QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(execScript(db, QString::fromUtf8(kEmpty)));
    QString error;
    const QList<TFutankinRow> rows =
        SinryoFutankin::LoadRows(db, SinryoFutankin::ViewIryoHi, Month, -1, &error);
    QVERIFY(removePatients(11, 14));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList listed;
    for (const TFutankinRow &r : rows)
        listed << r.KanjaID + QLatin1Char(':') + r.Itibu;
    listed.sort();
    QCOMPARE(listed.join(QLatin1Char(' ')), QStringLiteral("11:0 12: 13:0 14:500 1:3700 2:7040 3:4760 4:9370"));
}

QTEST_GUILESS_MAIN(TestGetujiClaimed)
#include "tst_getujiclaimed.moc"
