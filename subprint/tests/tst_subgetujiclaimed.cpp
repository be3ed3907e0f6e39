/*
 * Each reader is a closure that runs one print-program query for the fixture Month against the
 * medical database and turns its result into text. Every reader becomes one data row and is handed
 * to CheckPassesEmptyRecords. initTestCase opens the databases once and loads two scripts, so all
 * rows read the same data. A row stores only an index into readers(), which is rebuilt in the test
 * body, so the list must come out in the same order on every call.
 */
#include "testsupport/TestSupport.h"
#include "prints/tests/getujiclaimed_support.h"

#include "core/DataBase1.h"
#include "subprint/HokenSya2.h"
#include "subprint/KubunKokuho2.h"
#include "subprint/SubReceipt.h"

#include <QtTest>

using namespace TestSupport;
using namespace GetujiClaimedFixture;

namespace {

// Captures receiptType and group by value. When SubReceiptPatients fails, its error is passed on
// and text is left unwritten.
Reader runReader(int receiptType, int group)
{
    return [=](QString *text, QString *error) {
        QList<int> ids;
        if (!SubReceiptPatients(TDM1::DBIryo(), Month, receiptType, group, &ids, error))
            return false;
        *text = idsText(ids);
        return true;
    };
}

Reader listReader(int receiptType, int group)
{
    return [=](QString *text, QString *error) {
        QList<TSubReceiptRow> rows;
        if (!LoadSubReceiptList(TDM1::DBIryo(), Month, receiptType, group, &rows, error))
            return false;
        // Each row becomes "KanjaID Simei Issued" on its own line; join adds no trailing newline.
        QStringList out;
        for (const TSubReceiptRow &r : rows)
            out << QStringLiteral("%1 %2 %3").arg(r.KanjaID).arg(r.Simei).arg(r.Issued);
        *text = out.join(QLatin1Char('\n'));
        return true;
    };
}

Reader insurerReader()
{
    return [](QString *text, QString *error) {
        THokenSyaSheet sheet;
        if (!Sub::HokenSya2::Build(TDM1::DBIryo(), Month, &sheet, error))
            return false;
        *text = sheetText(sheet);
        return true;
    };
}

Reader categoryReader()
{
    return [](QString *text, QString *error) {
        // leftOut is filled by the same Build call and appended after a newline, so the left-out
        // message is compared along with the month lines.
        QList<TMonthLine> lines;
        Sub::KubunKokuho2::TLeftOut leftOut;
        if (!Sub::KubunKokuho2::Build(TDM1::DBIryo(), Month, &lines, &leftOut, error))
            return false;
        *text = linesText(lines) + QLatin1Char('\n') + leftOut.Message();
        return true;
    };
}

struct NamedReader {
    const char *name;
    Reader read;
};

QList<NamedReader> readers()
{
    // The names double as QTest row tags. The integer arguments are passed to the builders
    // unchanged.
    return {
        {"receipt run, social", runReader(-1, 1)},
        {"receipt run, national", runReader(-1, 2)},
        {"receipt run, one type", runReader(0, 0)},
        {"receipt list, social", listReader(-1, 1)},
        {"receipt list, national", listReader(-1, 2)},
        {"insurer report", insurerReader()},
        {"category summary, national", categoryReader()},
    };
}

} // namespace

class TestSubGetujiClaimed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readersPassEmptyRecords_data();
    void readersPassEmptyRecords();

private:
    // Owned through a unique_ptr so that cleanupTestCase can destroy the environment before QTest
    // exits.
    std::unique_ptr<TestEnv> m_env;
};

void TestSubGetujiClaimed::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    const QSqlDatabase db = TDM1::DBIryo();
    // The databases must already be open, and the masters script runs before the normal data
    // script.
    QVERIFY(execScript(db, QString::fromUtf8(kMasters)));
    QVERIFY(execScript(db, QString::fromUtf8(kNormal)));
}

void TestSubGetujiClaimed::cleanupTestCase() { m_env.reset(); }

void TestSubGetujiClaimed::readersPassEmptyRecords_data()
{
    // An int index keeps the column type a plain registered one, where a std::function column
    // would need its own metatype.
    QTest::addColumn<int>("reader");
    const QList<NamedReader> all = readers();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

// The print program's receipt selection and run and its monthly reports
// give the same lines and totals with the empty records as without them.
void TestSubGetujiClaimed::readersPassEmptyRecords()
{
    QFETCH(int, reader);
    // The list is rebuilt here, so index i names the same reader only while readers() keeps its
    // order.
    CheckPassesEmptyRecords(readers()[reader].read);
}

QTEST_GUILESS_MAIN(TestSubGetujiClaimed)
#include "tst_subgetujiclaimed.moc"
