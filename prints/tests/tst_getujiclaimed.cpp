/*
 * Runs the month-end claim builders against a fixture database and compares their results as text.
 * Each reader wraps one builder in a Reader closure that writes the result to text and returns
 * whether the build succeeded, so one data-driven test can pass every builder to
 * CheckPassesEmptyRecords. initTestCase opens the databases, loads the master and normal scripts,
 * then creates HoubetuBango; cleanupTestCase frees it before the environment goes. Two more tests
 * add the kEmpty script, run one query, and remove patients 11 to 14 before checking anything.
 */
#include "testsupport/TestSupport.h"
#include "prints/tests/getujiclaimed_support.h"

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

using namespace TestSupport;

using namespace GetujiClaimedFixture;

namespace {

// Renders one side as a single line. Each code becomes key:points x count, so code 120 with Tensu
// 50 and Kaisu 2 gives "120:50x2". The codes are sorted so the text does not hang on the
// container's order.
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

// Asks ReceiptPatients for the ids chosen for the fixture Month. Success goes out through ok and
// the failure text through error, so a caller can make several runs before verifying any of them.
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

// Captures its arguments by value, so the closure stays valid after readers() returns its list.
Reader runReader(int receiptType, int group, int printMode)
{
    return [=](QString *text, QString *error) {
        bool ok = false;
        *text = idsText(receiptRun(receiptType, group, printMode, error, &ok));
        return ok;
    };
}

// Writes one row per line as "KanjaID Simei Issued". A failed load returns false and leaves text
// as it was.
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

// build is any callable taking the database, month, version flag, output list and error. version2
// picks the before or from 200210 form, as the rows in readers() name them.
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

// Only the number of unfit records is appended, not their contents, so a change in how many
// records fall outside the claim still changes the text.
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

// The kokuho side is written first, then the syaho side, one line each.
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

// Compares the report through the sheet built from it, so the sheet layout is checked along with
// the figures.
Reader hokenSyaReader()
{
    return [](QString *text, QString *error) {
        THokenSyaReport report;
        if (!HokenSya::Build(TDM1::DBIryo(), Month, &report, error))
            return false;
        *text = sheetText(HokenSya::Sheet(report));
        return true;
    };
}

struct NamedReader {
    const char *name;
    Reader read;
};

// Rebuilt on each call. The test rows hold only an index into this list, so its order must be the
// same in readersPassEmptyRecords_data and readersPassEmptyRecords. The runReader arguments are
// receipt type, group and print mode, with group 1 social, 2 national, and modes 1 to 3 as the row
// names give them.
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
    QVERIFY(execScript(db, QString::fromUtf8(GetujiClaimedFixture::kMasters)));
    QVERIFY(execScript(db, QString::fromUtf8(GetujiClaimedFixture::kNormal)));
    CreateHoubetuBango(nullptr);
}

void TestGetujiClaimed::cleanupTestCase()
{
    FreeHoubetuBango();
    m_env.reset();
}

// The column holds the position in readers(), and NamedReader.name becomes the row's name.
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
    CheckPassesEmptyRecords(readers()[reader].read);
}

// The "unissued only" run never prints a 0-point receipt of a record whose
// rows were all deleted, though its flag is 0 and its days are left.
void TestGetujiClaimed::unissuedRunLeavesEmptyRecordsOut()
{
    const QSqlDatabase db = TDM1::DBIryo();
    // Adds the empty-record patients to the normal fixture for this test only.
    QVERIFY(execScript(db, QString::fromUtf8(kEmpty)));
    QString error;
    bool socialOk = false, nationalOk = false;
    const QList<int> social = receiptRun(-1, 1, 1, &error, &socialOk);
    const QList<int> national = receiptRun(-1, 2, 1, &error, &nationalOk);
    // Removes the patients before any check, because a failing QVERIFY or QCOMPARE returns early
    // and would otherwise leave the kEmpty rows for the next test.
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
    // Loads the copay rows for the fixture Month with -1 as the type argument, then removes the
    // added patients before checking the error.
    const QList<TFutankinRow> rows =
        SinryoFutankin::LoadRows(db, SinryoFutankin::ViewIryoHi, Month, -1, &error);
    QVERIFY(removePatients(11, 14));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList listed;
    for (const TFutankinRow &r : rows)
        listed << r.KanjaID + QLatin1Char(':') + r.Itibu;
    listed.sort();
    // The entries are sorted as strings, so "11:0" comes before "1:3700" because '1' sorts below
    // ':'. Patient 12 has an empty copay and shows as "12:".
    QCOMPARE(listed.join(QLatin1Char(' ')), QStringLiteral("11:0 12: 13:0 14:500 1:3700 2:7040 3:4760 4:9370"));
}

QTEST_GUILESS_MAIN(TestGetujiClaimed)
#include "tst_getujiclaimed.moc"
