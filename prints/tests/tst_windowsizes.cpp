#include "testsupport/TestSupport.h"
#include "testsupport/ui/GridFit.h"

#include "core/DataBase1.h"
#include "core/ui/GridHelpers.h"
#include "prints/ui/FormSinryoFutankinList.h"
#include "prints/ui/FormSinryoMeisaiPrint.h"

#include <QTableWidget>
#include <QtTest>

using namespace TestSupport;

class TestWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiptSelectionShowsEveryColumn();
    void copayListShowsEveryColumn();

private:
    std::unique_ptr<TestEnv> m_env;
};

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

void TestWindowSizes::cleanup()
{
    m_env.reset();
}

void TestWindowSizes::receiptSelectionShowsEveryColumn()
{
    // The issued column, the one the clerk clicks, lies inside the window;
    // "No." is no wider than its numbers need.
    TfrmSinryoMeisaiPrint w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    const QString problem = WindowGridFitProblem(&w, w.GridList,
                                       {{0, QStringLiteral("9999")}, {2, GridSampleWide(20)}, {3, QStringLiteral("女")},
                                        {4, GridSampleDigits(8)}, {5, GridSampleWide(12)}, {6, QStringLiteral("済")}},
                                       7);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(w.GridList->columnWidth(0) < 60);
}

void TestWindowSizes::copayListShowsEveryColumn()
{
    // 請求額, the last column, shows 9,999,999 whole.
    TfrmSinryoFutankinList w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QList<QPair<int, QString>> samples = {{0, GridSampleDigits(6)}, {2, GridSampleWide(20)},
                                          {3, QString(20, QChar(0xFF71))}, {4, QStringLiteral("女")}};
    for (int c = TfrmSinryoFutankinList::ColIryoHi; c <= TfrmSinryoFutankinList::ColSeikyu; ++c)
        samples << qMakePair(c, GridSampleAmount());
    const QString problem = WindowGridFitProblem(&w, w.GridList, samples, TfrmSinryoFutankinList::ColSeikyu);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
