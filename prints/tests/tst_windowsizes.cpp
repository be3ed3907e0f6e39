/*
 * Fills a test database with one patient whose name is full length and whose amounts have seven
 * digits, plus one short patient. It then builds each of three selection windows and checks that
 * their grid columns, up to a given last column, show the widest sample values without clipping. A
 * new TestEnv is made for every data row and destroyed after it.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/ui/GridFit.h"
#include "prints/tests/gridsamples_support.h"

#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "prints/ui/FormSinryoFutankinList.h"
#include "prints/ui/FormSinryoMeisaiPrint.h"
#include "prints/ui/FormSinryoSeikyuPrint.h"

#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

class TestWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowsShowEveryColumn_data();
    void windowsShowEveryColumn();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Opens fresh databases for each data row. The first patient stresses the name, reading, insurer
// number and amount widths. The second patient has small values.
void TestWindowSizes::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    // Names of full length, amounts of seven digits.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, レセプト様式, 保険者番号, 保険者記号・番号) VALUES "
        "(12345678, '長谷川　左衛門之助太郎兵衛右衛門丸一', 'ﾊｾｶﾞﾜ ｻｴﾓﾝﾉｽｹﾀﾛｳﾍﾞｴ', 2, 0, '06139876', '１２３４５・６７８９０１'), "
        "(2, '井上', 'ｲﾉｳｴ', 1, 0, '01130012', '12-34');\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, 保険薬剤一部負担金額, 保険一部負担金額, "
        "控除金額, レセプト発行済) VALUES "
        "(12345678, 202404, 9, 9876540, 123450, 2962960, 1234567, 1), (2, 202404, 1, 5230, 0, 1570, 0, 0);\n")));
}

// Dropping the environment after each data row means the next window reads only the rows that init
// inserted.
void TestWindowSizes::cleanup()
{
    m_env.reset();
}

// Each data row gives the window kind, sample texts keyed by column, and the last column that has
// to lie inside the window.
void TestWindowSizes::windowsShowEveryColumn_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<GridSamples>("samples");
    QTest::addColumn<int>("lastColumn");
    // The issued column of the receipt selection, the one the clerk
    // clicks, lies inside the window.
    QTest::newRow("receipt selection")
        << int(ReceiptSelection)
        << GridSamples{{0, QStringLiteral("9999")}, {2, GridSampleWide(20)}, {3, QStringLiteral("女")},
                       {4, GridSampleDigits(8)}, {5, GridSampleWide(12)}, {6, QStringLiteral("済")}}
        << 7;
    // 請求額, the last column, shows 9,999,999 whole.
    QTest::newRow("copay list") << int(CopayList) << CopayListSamples()
                                << int(TfrmSinryoFutankinList::ColSeikyu);
    QTest::newRow("bill selection") << int(BillSelection) << BillSelectionSamples()
                                    << int(TfrmSinryoSeikyuPrint::ColIssued);
}

// MakeSelectionWindow builds the chosen window and reports its grid through the pointer.
// WindowGridFitProblem returns empty text when every column fits, and otherwise returns the
// reason, which QVERIFY2 prints.
void TestWindowSizes::windowsShowEveryColumn()
{
    QFETCH(int, window);
    QFETCH(GridSamples, samples);
    QFETCH(int, lastColumn);
    QTableWidget *grid = nullptr;
    const std::unique_ptr<QWidget> w =
        MakeSelectionWindow<TfrmSinryoMeisaiPrint, TfrmSinryoFutankinList, TfrmSinryoSeikyuPrint>(window, &grid);
    const QString problem = WindowGridFitProblem(w.get(), grid, samples, lastColumn);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // "No." no wider than its numbers need.
    if (window == ReceiptSelection)
        QVERIFY(grid->columnWidth(0) < 60);
}

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
