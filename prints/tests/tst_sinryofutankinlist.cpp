/*
 * Qt Test suite for the patient copayment list. Before each test, init opens a fresh test
 * environment and seeds six patients and five month rows. Each test then loads rows with LoadRows
 * for a view, month and type, edits their amount strings, saves them back with SaveRow, and checks
 * T_月次診療 directly with SQL. The tests cover which patients each view lists, claims matching the
 * monthly bills, which issued marks a save clears, writes made after the read, zero and malformed
 * amounts, deduction recalculation and its rollback, and the fixed texts.
 */
#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "daily/KanjaData.h"
#include "daily/SinryoStore.h"
#include "prints/MonthSeikyu.h"
#include "prints/SinryoFutankinList.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace TestSupport;
using namespace SinryoFutankin;

// Qt runs init before and cleanup after each private slot, so every test starts from the same seed
// rows.
class TestSinryoFutankinList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void views_data();
    void views();
    void cells();
    void claimsAgreeWithTheBills();
    void editWritesOnlyTheAmounts();
    void newRowHoldsOnlyTheAmounts();
    void againstAnotherWriter_data();
    void againstAnotherWriter();
    void zeroAmounts_data();
    void zeroAmounts();
    void refusesAmountsThatAreNoWholeNumbers_data();
    void refusesAmountsThatAreNoWholeNumbers();
    void recalculation_data();
    void recalculation();
    void recalculationFailureLeavesEveryRow();
    void texts();

private:
    // Turns the whole month table into text, so a test can show that a refused save or a failed
    // recalculation changed nothing.
    QString dump() const;
    // Owns the databases for one test; cleanup destroys it before init builds the next.
    std::unique_ptr<TestEnv> m_env;
};

void TestSinryoFutankinList::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    // Seed rows: 11 claims 200+3700−0 = 3900 at a 50 % subsidy; 12 has only a March row; 13 has
    // points but no copay; 14 is the only patient with レセプト様式 1, and its deduction 950 exceeds its
    // copay 900; 15 has no row; 16's deduction equals its copay of 600.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式, 補助割合) VALUES "
        "(11, '青木', 'ｱｵｷ', 1, 0, 50), (12, '井上', 'ｲﾉｳｴ', 2, 0, 0), (13, '上田', 'ｳｴﾀﾞ', 1, 0, 35), "
        "(14, '江口', 'ｴｸﾞﾁ', 1, 1, 0), (15, '小田', 'ｵﾀﾞ', 2, 0, 0), (16, '加藤', 'ｶﾄｳ', 1, 0, 0);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, "
        "控除金額, 生保受給者番号, 修正) VALUES "
        "(11, 202404, 2, 12340, 200, 3700, 0, '1234567', 0), (12, 202403, 1, 5000, 0, 1500, 0, NULL, 0), "
        "(13, 202404, 1, 700, 0, 0, 0, NULL, 0), (14, 202404, 1, 3000, 0, 900, 950, NULL, 0), "
        "(16, 202404, 1, 2000, 0, 600, 600, NULL, 0);\n")));
}

void TestSinryoFutankinList::cleanup() { m_env.reset(); }

// Selects every column, ordered by patient and month, so two dumps of unchanged data compare
// equal. Each row's values are joined with '|' and the rows with newlines.
QString TestSinryoFutankinList::dump() const
{
    QSqlQuery q(TDM1::DBIryo());
    q.exec(QStringLiteral("SELECT * FROM T_月次診療 ORDER BY 患者ID, 診療年月"));
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        for (int c = 0; c < q.record().count(); ++c)
            cols << q.value(c).toString();
        rows << cols.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

void TestSinryoFutankinList::views_data()
{
    // view is the list's view index, type the patient type filter (−1 for all), ids the expected
    // patients in list order.
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("ids");
    // 12 has rows of another month only, 15 none at all.
    QTest::newRow("all patients") << 0 << -1 << QStringList{"11", "12", "13", "14", "15", "16"};
    QTest::newRow("all patients of type 1") << 0 << 1 << QStringList{"14"};
    // The medical cost view needs only a 202404 row, so 13 appears with its 700 points and no
    // copay.
    QTest::newRow("medical cost") << 1 << -1 << QStringList{"11", "13", "14", "16"};
    QTest::newRow("medical cost of type 0") << 1 << 0 << QStringList{"11", "13", "16"};
    // 13 drops out here because both its copays are 0, while 16 stays although its claim nets to
    // 0.
    QTest::newRow("copayments") << 2 << -1 << QStringList{"11", "14", "16"};
    // 11 claims 3900 and 14 claims 900−950 = −50, so a negative claim is listed. 16's 600−600 = 0
    // is not.
    QTest::newRow("amount to claim, negative included") << 3 << -1 << QStringList{"11", "14"};
    // Type 0 removes 14, the only type 1 patient, leaving 11.
    QTest::newRow("amount to claim of type 0") << 3 << 0 << QStringList{"11"};
}

void TestSinryoFutankinList::views()
{
    QFETCH(int, view);
    QFETCH(int, type);
    QFETCH(QStringList, ids);
    QString error;
    QStringList got;
    // The error string is passed in so the test can show that loading reported no failure.
    for (const TFutankinRow &r : LoadRows(TDM1::DBIryo(), view, 202404, type, &error))
        got << r.KanjaID;
    QCOMPARE(error, QString());
    QCOMPARE(got, ids);
}

void TestSinryoFutankinList::cells()
{
    // ViewAll lists all six patients in ID order, with or without a month row, so index 1 is 12
    // and index 3 is 14.
    const QList<TFutankinRow> rows = LoadRows(TDM1::DBIryo(), ViewAll, 202404, -1);
    QCOMPARE(rows.size(), 6);
    const TFutankinRow &aoki = rows.at(0);
    QCOMPARE(aoki.Simei, QStringLiteral("青木"));
    QCOMPARE(aoki.Sex, QStringLiteral("1"));
    // The fifth amount is the claim: 200 + 3700 − 0 = 3900.
    QCOMPARE(aoki.Amounts(), (std::array<QString, 5>{"12340", "200", "3700", "0", "3900"}));
    // Without a row of the month: empty amounts, a claim of 0.
    QCOMPARE(rows.at(1).Amounts(), (std::array<QString, 5>{"", "", "", "", "0"}));
    // A deduction above the copayments shows as a negative claim.
    QCOMPARE(rows.at(3).Seikyu, QStringLiteral("-50"));
    // Months returns only months that have rows, newest first.
    QCOMPARE(Months(TDM1::DBIryo()), (QList<int>{202404, 202403}));
    // The print program leaves the claim empty as well.
    const QList<TFutankinRow> sub = LoadRows(TDM1::DBIryo(), ViewAll, 202404, -1, nullptr, ViewRules::Sub);
    // With ViewRules::Sub, 12's claim is empty rather than 0. A patient with a row still gets the
    // same 3900 as under Main.
    QCOMPARE(sub.at(1).Amounts(), (std::array<QString, 5>{"", "", "", "", ""}));
    QCOMPARE(sub.at(0).Seikyu, QStringLiteral("3900"));
}

void TestSinryoFutankinList::claimsAgreeWithTheBills()
{
    // Empty amounts count 0 in the list's view of claims as on the bills: a
    // month row without a deduction (or without a drug copay) still has
    // its copay to claim, and a deduction is taken off a copay that stands
    // alone. The figure each bill prints is the list's 請求 of the patient.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式, 補助割合) VALUES "
        "(21, '木村', 'ｷﾑﾗ', 1, 0, 0), (22, '工藤', 'ｸﾄﾞｳ', 2, 0, 0), (23, '小林', 'ｺﾊﾞﾔｼ', 1, 0, 0), "
        "(24, '佐藤', 'ｻﾄｳ', 2, 0, 0), (25, '清水', 'ｼﾐｽﾞ', 1, 0, 30);\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, 控除金額) VALUES "
        "(21, 202404, 4430, 0, 1330, NULL), (22, 202404, 2170, NULL, 650, 0), (23, 202404, 990, NULL, NULL, NULL), "
        "(24, 202404, 3380, 120, 1010, NULL), (25, 202404, 3000, NULL, 900, 300);\n")));
    QList<TMonthSeikyuRow> bills;
    // Loads the bills for 202404 and type 0, matching the list's type filter below.
    QVERIFY(TMonthSeikyu::Load(TDM1::DBIryo(), 202404, 0, false, &bills));
    QMap<QString, QString> printed;
    qint64 billTotal = 0;
    for (const TMonthSeikyuRow &b : bills) {
        const QString a4 = TMonthSeikyu::Cell(&b, false, TMonthSeikyuPaper::A4).Seikyu;
        // The figure printed must be the same for both calls, the flag set with B5 paper and unset
        // with A4.
        QCOMPARE(TMonthSeikyu::Cell(&b, true, TMonthSeikyuPaper::B5).Seikyu, a4);
        printed.insert(QString::number(b.KanjaID), a4);
        billTotal += b.Seikyu();
    }
    // QMap sorts the keys as strings. 13, 16 and 23 claim 0 and get no bill; 14 is type 1.
    QCOMPARE(printed.keys(), (QStringList{"11", "21", "22", "24", "25"}));
    // Bill amounts carry a thousands separator and a trailing blank, so the list's figures below
    // are formatted through MoneyText before comparing.
    QCOMPARE(printed.value(QStringLiteral("24")), QStringLiteral("1,130 "));
    QCOMPARE(printed.value(QStringLiteral("25")), QStringLiteral("600 "));
    // 3900 + 1330 + 650 + 1130 + 600 = 7610.
    QCOMPARE(billTotal, 3900 + 1330 + 650 + 1130 + 600);
    // Both rule sets must agree with the bills, because the claim view leaves out empty claims
    // either way.
    for (const ViewRules rules : {ViewRules::Main, ViewRules::Sub}) {
        QMap<QString, QString> listed;
        qint64 listTotal = 0;
        for (const TFutankinRow &r : LoadRows(TDM1::DBIryo(), ViewHutanZero, 202404, 0, nullptr, rules)) {
            // CellAmount reads the list's claim text as a number, which is then formatted exactly
            // as the bills print it.
            listed.insert(r.KanjaID, TMonthSeikyu::MoneyText(CellAmount(r.Seikyu)));
            listTotal += CellAmount(r.Seikyu);
        }
        QCOMPARE(listed, printed);
        QCOMPARE(listTotal, billTotal);
    }
}

void TestSinryoFutankinList::editWritesOnlyTheAmounts()
{
    QSqlDatabase db = TDM1::DBIryo();
    // Every issued mark is set first, so the result shows which marks each kind of edit clears.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1, 請求書発行済=1, 領収書発行済=1")));
    TFutankinRow row = LoadRows(db, ViewIryoHi, 202404, -1).at(0);
    // The cost leaves the claim alone, but the receipt and the bill (its
    // 医療費) print it: their marks are cleared.
    row.IryoHi = QStringLiteral("12,500");
    QCOMPARE(SaveRow(db, 202404, row, false), SaveResult::Saved);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 || '|' || ifnull(保険一部負担金額修正, '') || '|' || レセプト発行済 "
                                       "|| 請求書発行済 || 領収書発行済 || '|' || 保険診療日数 || '|' || 生保受給者番号 || '|' || 修正 "
                                       "FROM T_月次診療 WHERE 患者ID=11")).toString(),
             QStringLiteral("12500||000|2|1234567|0"));
    // A copay that changes the claim: marked as typed, receipt, bill and
    // payment receipt to be issued again.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1, 請求書発行済=1, 領収書発行済=1")));
    row = LoadRows(db, ViewIryoHi, 202404, -1).at(0);
    row.Itibu = QStringLiteral("3000");
    // The flag is true when the copay cell was typed. The stored 保険一部負担金額修正 then becomes 1, while
    // the medical-cost save above left it NULL.
    QCOMPARE(SaveRow(db, 202404, row, true), SaveResult::Saved);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険一部負担金額 || '|' || 保険一部負担金額修正 || '|' || レセプト発行済 "
                                       "|| 請求書発行済 || 領収書発行済 || '|' || 保険診療日数 FROM T_月次診療 WHERE 患者ID=11"))
                 .toString(),
             QStringLiteral("3000|1|000|2"));
    // A deduction, which no receipt prints: only the bill and payment
    // receipt are to be issued again.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1, 請求書発行済=1, 領収書発行済=1")));
    row = LoadRows(db, ViewIryoHi, 202404, -1).at(0);
    row.Kojo = QStringLiteral("1500");
    // Only the receipt mark survives: "100" reads レセプト, 請求書, 領収書.
    QCOMPARE(SaveRow(db, 202404, row, false), SaveResult::Saved);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 控除金額 || '|' || レセプト発行済 || 請求書発行済 || 領収書発行済 "
                                       "FROM T_月次診療 WHERE 患者ID=11")).toString(),
             QStringLiteral("1500|100"));
    // Edits update the existing row for patient 11; none inserts a row.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 5);
}

void TestSinryoFutankinList::newRowHoldsOnlyTheAmounts()
{
    QSqlDatabase db = TDM1::DBIryo();
    // 小田 has no month row, so this save inserts one.
    TFutankinRow row = LoadRows(db, ViewAll, 202404, -1).at(4); // 小田, no row at all
    QCOMPARE(row.KanjaID, QStringLiteral("15"));
    row.IryoHi = QStringLiteral("1000");
    row.Itibu = QStringLiteral("300");
    QCOMPARE(SaveRow(db, 202404, row, false), SaveResult::Saved);
    // Amounts left empty are stored as 0. Days and the copay mark stay NULL, since the list holds
    // neither.
    QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 || '|' || 保険薬剤一部負担金額 || '|' || 保険一部負担金額 || '|' || "
                                       "控除金額 || '|' || ifnull(保険診療日数, 'null') || '|' || ifnull(保険一部負担金額修正, 'null') "
                                       "FROM T_月次診療 WHERE 患者ID=15 AND 診療年月=202404")).toString(),
             QStringLiteral("1000|0|300|0|null|null"));
    // The empty line of an empty list writes nothing.
    QCOMPARE(SaveRow(db, 202404, TFutankinRow{}, true), SaveResult::Nothing);
    // Five seed rows plus the one inserted for 15.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療")).toInt(), 6);
}

void TestSinryoFutankinList::againstAnotherWriter_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("patient");
    // Indexes the cells array in the test: IryoHi, Yakuzai, Itibu, Kojo.
    QTest::addColumn<int>("cell"); // 0 to 3: the amount typed, -1 none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    // Format days|points|drug copay|copay|deduction|copay mark, or empty when the month row is
    // gone.
    QTest::addColumn<QString>("stored"); // the month row afterwards, empty for none
    // SaveResult values are stored as int because the data column is int.
    const int changed = int(SaveResult::ChangedElsewhere);
    const int gone = int(SaveResult::PatientGone);
    // Treatment entry saved the month of 青木 (11) after the list read it
    // (his deduction recomputed at 50 %; the copay's mark, which it did not
    // change, stays as stored).
    QTest::newRow("treatment entry saved after the read: refused") << "entry" << 11 << 2 << "3,480" << changed
                                                                    << "3|14870|200|4460|2330|";
    // With nothing typed, SaveRow returns Nothing rather than ChangedElsewhere, even though the
    // row changed.
    QTest::newRow("moved through without typing: nothing written") << "entry" << 11 << -1 << "" << int(SaveResult::Nothing)
                                                                   << "3|14870|200|4460|2330|";
    // 小田 (15) was listed without figures; his first day came meanwhile.
    QTest::newRow("listed without figures, month created meanwhile") << "first day" << 15 << 0 << "1,000" << changed
                                                                     << "1|6530|0|1960|0|0";
    // The same save of 青木 by another program (another connection to the
    // file): refused, and said to come from there.
    QTest::newRow("another program saved after the read: refused") << "other program" << 11 << 2 << "3,480" << changed
                                                                    << "3|14870|200|4460|2330|";
    // Deleting the patient also removes his month row, so nothing is stored afterwards.
    QTest::newRow("deleted meanwhile") << "deleted" << 13 << 2 << "210" << gone << "";
    QTest::newRow("listed without figures, deleted meanwhile") << "deleted" << 15 << 0 << "2,340" << gone << "";
    // The print program's number and the days are no columns of the list:
    // the deduction typed is written alone beside them.
    QTest::newRow("other columns changed meanwhile: the typed one written") << "other columns" << 16 << 3 << "180"
                                                                           << int(SaveResult::Saved) << "2|2000|0|600|180|";
}

void TestSinryoFutankinList::againstAnotherWriter()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, patient);
    QFETCH(int, cell);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(QString, stored);
    QSqlDatabase db = TDM1::DBIryo();
    // Picks the listed row of the patient by ID, as it was read before the other write.
    TFutankinRow row;
    for (const TFutankinRow &r : LoadRows(db, ViewAll, 202404, -1))
        if (r.KanjaID == QString::number(patient))
            row = r;
    QCOMPARE(row.KanjaID, QString::number(patient));

    // Treatment entry's store, on the same connection as the list.
    TSinryoStore store(db, TDM1::DBYakuzai());
    TSeikyu entry;
    entry.PatientID = patient;
    entry.YearMonth = 202404;
    if (meanwhile == QLatin1String("entry")) {
        entry.TreatmentDays = 3;
        entry.MedicalCost = 14870;
        entry.DrugCopay = 200;
        entry.Copay = 4460;
        QCOMPARE(store.SaveMonthSummary(entry), TSinryoStore::SummaryWrite::Updated);
    } else if (meanwhile == QLatin1String("first day")) {
        entry.TreatmentDays = 1;
        entry.MedicalCost = 6530;
        entry.Copay = 1960;
        QCOMPARE(store.SaveMonthSummary(entry), TSinryoStore::SummaryWrite::Inserted);
    } else if (meanwhile == QLatin1String("other program")) {
        // A second, separately named connection to the same database file stands in for a write by
        // another process.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(db.databaseName());
        QVERIFY(other.open());
        QVERIFY(exec(other, QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=3, 保険請求点=14870, 保険薬剤一部負担金額=200, "
                                           "保険一部負担金額=4460, 控除金額=2330 WHERE 患者ID=? AND 診療年月=202404"),
                     {patient}));
        // The handle is released before removeDatabase, which Qt expects once no QSqlDatabase
        // still refers to the connection.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
    } else if (meanwhile == QLatin1String("deleted")) {
        QVERIFY(TKanjaData::Delete(db, patient));
    } else {
        // "other columns": changes only fields the list does not show.
        QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=2, 生保受給者番号='7654321' WHERE 患者ID=?"),
                     {patient}));
    }

    // Pointers let one data column choose which amount to overwrite.
    QString *cells[] = {&row.IryoHi, &row.Yakuzai, &row.Itibu, &row.Kojo};
    if (cell >= 0)
        *cells[cell] = typed;
    QString error;
    // The copay flag is passed only when the copay cell (index 2) was typed, as the list would do.
    QCOMPARE(int(SaveRow(db, 202404, row, cell == 2, &error)), result);
    // Treatment entry is a window of this program, on its connection.
    if (result == int(SaveResult::ChangedElsewhere))
        QCOMPARE(error, ChangedElsewhereMessage(meanwhile != QLatin1String("other program")));
    if (result == int(SaveResult::PatientGone))
        QCOMPARE(error, PatientGoneMessage());
    // group_concat over no rows yields NULL, which reads as the empty string expected when the row
    // was deleted.
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(保険診療日数 || '|' || 保険請求点 || '|' || 保険薬剤一部負担金額 || '|' "
                                       "|| 保険一部負担金額 || '|' || 控除金額 || '|' || ifnull(保険一部負担金額修正, '')) "
                                       "FROM T_月次診療 WHERE 患者ID=? AND 診療年月=202404"), {patient})
                 .toString(),
             stored);
    if (meanwhile == QLatin1String("other columns"))
        QCOMPARE(scalar(db, QStringLiteral("SELECT 生保受給者番号 FROM T_月次診療 WHERE 患者ID=?"), {patient}).toString(),
                 QStringLiteral("7654321"));
}

void TestSinryoFutankinList::zeroAmounts_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("rowsLeft");
    // With days at 0 and nothing else to keep, zeroing the points deletes 13's row.
    QTest::newRow("nothing else: deleted") << QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=0 WHERE 患者ID=13") << 0;
    // With no setup, the seeded day count of 1 keeps the row.
    QTest::newRow("treatment days: kept") << QString() << 1;
    // An issued receipt mark keeps the row even with days NULL.
    QTest::newRow("issued: kept")
        << QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=NULL, レセプト発行済=1 WHERE 患者ID=13") << 1;
    // The 全額自己負担 flag keeps the row.
    QTest::newRow("full self-payment: kept")
        << QStringLiteral("UPDATE T_月次診療 SET 保険診療日数=0, 全額自己負担=1 WHERE 患者ID=13") << 1;
}

void TestSinryoFutankinList::zeroAmounts()
{
    QFETCH(QString, setUp);
    QFETCH(int, rowsLeft);
    QSqlDatabase db = TDM1::DBIryo();
    if (!setUp.isEmpty())
        QVERIFY(exec(db, setUp));
    // The medical cost view lists 11, 13, 14 and 16, so index 1 is 13.
    TFutankinRow row = LoadRows(db, ViewIryoHi, 202404, -1).at(1);
    QCOMPARE(row.KanjaID, QStringLiteral("13"));
    // 13's copays and deduction are already 0, so this makes every amount 0.
    row.IryoHi = QStringLiteral("0");
    QCOMPARE(SaveRow(db, 202404, row, false), SaveResult::Saved);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 患者ID=13")).toInt(), rowsLeft);
    if (rowsLeft)
        QCOMPARE(scalar(db, QStringLiteral("SELECT 保険請求点 FROM T_月次診療 WHERE 患者ID=13")).toInt(), 0);
    // A patient without a row keeps having none.
    TFutankinRow none = LoadRows(db, ViewAll, 202404, -1).at(4);
    none.Kojo = QStringLiteral("0");
    QCOMPARE(SaveRow(db, 202404, none, false), SaveResult::Nothing);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM T_月次診療 WHERE 患者ID=15")).toInt(), 0);
}

void TestSinryoFutankinList::refusesAmountsThatAreNoWholeNumbers_data()
{
    QTest::addColumn<QString>("typed");
    // Each text must be refused: a fraction, an inner blank, a sign, and nine digits.
    QTest::newRow("decimal point") << QStringLiteral("12.5");
    QTest::newRow("blank inside") << QStringLiteral("1 2");
    QTest::newRow("sign") << QStringLiteral("-5");
    QTest::newRow("nine digits") << QStringLiteral("123456789");
}

void TestSinryoFutankinList::refusesAmountsThatAreNoWholeNumbers()
{
    QFETCH(QString, typed);
    QSqlDatabase db = TDM1::DBIryo();
    // Taken before the save, so the test can show that a refused amount leaves every row
    // untouched.
    const QString before = dump();
    TFutankinRow row = LoadRows(db, ViewIryoHi, 202404, -1).at(0);
    row.Itibu = typed;
    QString error;
    QCOMPARE(SaveRow(db, 202404, row, true, &error), SaveResult::BadAmount);
    QCOMPARE(error, AmountRefusal());
    QCOMPARE(dump(), before);
    // TypedAmount refuses the same text the save refused.
    QVERIFY(!TypedAmount(typed));
}

void TestSinryoFutankinList::recalculation_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("drugCopay");
    QTest::addColumn<int>("copay");
    QTest::addColumn<int>("deduction");
    // Deduction = rate × (drug copay + copay). The expected values round halves to the even yen:
    // 105 × 50 % = 52.5 gives 52, 115 × 50 % = 57.5 gives 58, 90 × 35 % = 31.5 gives 32, and 1234
    // × 30 % = 370.2 gives 370.
    QTest::newRow("105 at 50 %") << 50 << 5 << 100 << 52;
    QTest::newRow("115 at 50 %") << 50 << 0 << 115 << 58;
    QTest::newRow("90 at 35 %") << 35 << 0 << 90 << 32;
    QTest::newRow("1,234 at 30 %") << 30 << 34 << 1200 << 370;
    QTest::newRow("no subsidy") << 0 << 200 << 3700 << 0;
}

void TestSinryoFutankinList::recalculation()
{
    QFETCH(int, rate);
    QFETCH(int, drugCopay);
    QFETCH(int, copay);
    QFETCH(int, deduction);
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("UPDATE T_患者 SET 補助割合=? WHERE 患者ID=11"), {rate}));
    // The stale 999 shows the deduction is replaced, not kept.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 保険薬剤一部負担金額=?, 保険一部負担金額=?, 控除金額=999 "
                                    "WHERE 患者ID=11"), {drugCopay, copay}));
    // A row of a patient no longer registered.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_月次診療 (患者ID, 診療年月, 保険一部負担金額, 控除金額) VALUES (99, 202404, 500, 100)")));
    // Bills and payment receipts were printed before.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 請求書発行済=1, 領収書発行済=1")));
    int rows = 0;
    QString error;
    QVERIFY(Recalculate(db, 202404, &rows, &error));
    QCOMPARE(error, QString());
    // Five rows of 202404 (11, 13, 14, 16 and 99); 12's March row is not counted.
    QCOMPARE(rows, 5);
    QCOMPARE(scalar(db, QStringLiteral("SELECT 控除金額 FROM T_月次診療 WHERE 患者ID=11")).toInt(), deduction);
    // Every other row gets 0: their rate is 0, or, for 99, there is no patient row.
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(控除金額, ',') FROM (SELECT 控除金額 FROM T_月次診療 "
                                       "WHERE 患者ID<>11 ORDER BY 患者ID, 診療年月)")).toString(),
             QStringLiteral("0,0,0,0,0"));
    // A bill printed for another claim is to be issued again; 上田's claim
    // stays 0 and his marks stay.
    QCOMPARE(scalar(db, QStringLiteral("SELECT group_concat(患者ID || ':' || 請求書発行済 || 領収書発行済, ',') FROM "
                                       "(SELECT * FROM T_月次診療 WHERE 診療年月=202404 ORDER BY 患者ID)")).toString(),
             QStringLiteral("11:00,13:11,14:00,16:00,99:00"));
}

void TestSinryoFutankinList::recalculationFailureLeavesEveryRow()
{
    QSqlDatabase db = TDM1::DBIryo();
    // With a deduction of 7 everywhere, recalculation would change every row, so any partial write
    // would show in the dump.
    QVERIFY(exec(db, QStringLiteral("UPDATE T_月次診療 SET 控除金額=7")));
    const QString before = dump();
    // A temporary trigger aborts the update of patient 16's row.
    QVERIFY(exec(db, QStringLiteral("CREATE TEMP TRIGGER fail_recalc BEFORE UPDATE ON T_月次診療 WHEN OLD.患者ID=16 "
                                    "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")));
    QString error;
    QVERIFY(!Recalculate(db, 202404, nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("forced failure")));
    // Rows updated before the abort must be back as they were, so the dump matches the earlier
    // one.
    QCOMPARE(dump(), before);
}

void TestSinryoFutankinList::texts()
{
    // 2024 is 令和6 and 2002 is 平成14, with full-width digits and spaced-out title characters.
    QCOMPARE(Title(202404), QStringLiteral("令和６年４月分　診　療　負　担　金　一　覧　表"));
    QCOMPARE(Title(200204), QStringLiteral("平成１４年４月分　診　療　負　担　金　一　覧　表"));
    // Index 0 means all insurers, and index n shows code n−1. Past the last entry (index 12) the
    // line is empty.
    QCOMPARE(HokenLine(0), QStringLiteral("【すべての保険】"));
    QCOMPARE(HokenLine(1), QStringLiteral("00:社保本人"));
    QCOMPARE(HokenLine(11), QStringLiteral("10:その他"));
    QCOMPARE(HokenLine(12), QString());
    // The question uses half-width digits and a two-digit month, unlike the title.
    QCOMPARE(RecalcQuestion(200204), QStringLiteral("平成14年04月分の控除額を再計算します。よろしいですか？"));
    // Sex codes map to text; an unknown code gives the empty string.
    QCOMPARE(SexText(QStringLiteral("2")), QStringLiteral("女"));
    QCOMPARE(SexText(QStringLiteral("x")), QString());
}

// Runs under QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestSinryoFutankinList)
#include "tst_sinryofutankinlist.moc"
