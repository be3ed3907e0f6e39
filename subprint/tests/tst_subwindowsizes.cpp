/*
 * Checks that three of the print program's selection windows fit their longest values without a
 * sideways scroll bar. Each data row names a window, a sample text for some of its grid columns
 * and the column that must stay in view. The test opens the databases, adds one patient and one
 * month row with long insurance and public-expense values, and builds the chosen window with
 * MakeSelectionWindow, which also hands back its grid. WindowGridFitProblem then returns a
 * description of any column that does not fit; an empty text passes.
 */
#include "testsupport/TestSupport.h"
#include "testsupport/ui/GridFit.h"
#include "prints/tests/gridsamples_support.h"

#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "subprint/ui/FormSinryoFutankinList.h"
#include "subprint/ui/FormSinryoMeisaiPrint.h"
#include "subprint/ui/FormSinryoSeikyuPrint.h"

#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;
using Sub::TfrmSinryoMeisaiPrint;

class TestSubWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void windowsShowEveryColumn_data();
    void windowsShowEveryColumn();
};

void TestSubWindowSizes::windowsShowEveryColumn_data()
{
    // The window is passed as an int so one data table can serve all three window classes.
    QTest::addColumn<int>("window");
    QTest::addColumn<GridSamples>("samples");
    // The grid column that must lie fully inside the window; the test fails if it needs scrolling
    // to reach.
    QTest::addColumn<int>("lastColumn");
    // Eleven columns, the public-expense numbers last.
    QTest::newRow("receipt selection")
        << int(ReceiptSelection)
        << GridSamples{{TfrmSinryoMeisaiPrint::ColNo, QStringLiteral("9999")},
                       {TfrmSinryoMeisaiPrint::ColSimei, GridSampleWide(20)},
                       {TfrmSinryoMeisaiPrint::ColHokenNo, GridSampleDigits(8)},
                       {TfrmSinryoMeisaiPrint::ColKigo, GridSampleWide(12)},
                       {TfrmSinryoMeisaiPrint::ColKouhi, GridSampleDigits(2)},
                       {TfrmSinryoMeisaiPrint::ColFutan, GridSampleDigits(8)},
                       {TfrmSinryoMeisaiPrint::ColJukyu, GridSampleDigits(7)}}
        << int(TfrmSinryoMeisaiPrint::ColJukyu);
    // The copay list and bill selection rows take the shared sample sets from the grid samples
    // support.
    QTest::newRow("copay list") << int(CopayList) << CopayListSamples()
                                << int(Sub::TfrmSinryoFutankinList::ColSeikyu);
    QTest::newRow("bill selection") << int(BillSelection) << BillSelectionSamples()
                                    << int(Sub::TfrmSinryoSeikyuPrint::ColIssued);
}

void TestSubWindowSizes::windowsShowEveryColumn()
{
    // The print program's windows show their longest values whole, with no
    // sideways scroll bar, at 1024 x 768.
    QFETCH(int, window);
    QFETCH(GridSamples, samples);
    QFETCH(int, lastColumn);
    // The environment must exist before any TDM1 database call, since it opens the databases the
    // windows read.
    TestEnv env;
    QVERIFY(env.openDatabases());
    QSqlQuery q(TDM1::DBIryo());
    // The result of this statement is not checked; the inserts below name the added column.
    q.exec(QStringLiteral("ALTER TABLE T_月次診療 ADD COLUMN 負担者番号 TEXT"));
    // One patient with a long name, insurer number, symbol and public numbers, and one month row
    // for that patient, so the grids have a filled row to measure.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 性別, 保険者番号, 保険者記号・番号, レセプト様式, 公費①法別番号,"
        " 公費①負担番号, 公費①受給番号) VALUES "
        "(1, '長谷川　左衛門之助太郎兵衛右衛門丸一', 'ﾊｾｶﾞﾜ', 1, '06139876', '１２３４５・６７８９０１', 9, 12, "
        "'12123456$', '7654321$');\n"
        "INSERT INTO T_月次診療 (患者ID, 診療年月, 保険診療日数, 保険請求点, レセプト発行済, 修正) VALUES "
        "(1, 200804, 1, 1000, 1, 1);\n")));
    QTableWidget *grid = nullptr;
    // The int from the data row picks which of the three window classes is built; the grid pointer
    // is filled through the second argument.
    const std::unique_ptr<QWidget> w =
        MakeSelectionWindow<TfrmSinryoMeisaiPrint, Sub::TfrmSinryoFutankinList, Sub::TfrmSinryoSeikyuPrint>(window, &grid);
    // The window and grid stay alive through the unique_ptr until the check has run.
    const QString problem = WindowGridFitProblem(w.get(), grid, samples, lastColumn);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestSubWindowSizes)
#include "tst_subwindowsizes.moc"
