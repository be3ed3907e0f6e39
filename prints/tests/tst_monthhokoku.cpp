#include "testsupport/TestSupport.h"

#include "core/DataBase1.h"
#include "core/ui/RepPreview.h"
#include "prints/ui/MonthHokoku.h"
#include "prints/ui/MonthLineReport.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace TestSupport;

class TestMonthHokoku : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noMonth();
    void monthsNewestFirst();
    void versionByMonth_data();
    void versionByMonth();
    void failedBuildIsDropped();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestMonthHokoku::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
}

void TestMonthHokoku::cleanup() { m_env.reset(); }

void TestMonthHokoku::noMonth()
{
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.cmbYYMM->count(), 0);
    for (QPushButton *b : {win.btnSichoSon, win.BitBtn4}) {
        m_env->messages.clear();
        b->click();
        QCOMPARE(m_env->messages.lastText(), QStringLiteral("処理年月を指定してください。"));
        QVERIFY(win.findChildren<TrptMonthLines *>().isEmpty());
    }
}

void TestMonthHokoku::monthsNewestFirst()
{
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 200209), (2, 201905), (1, 200210), (3, 201905);\n")));
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(win.cmbYYMM->count(), 3);
    QCOMPARE(win.cmbYYMM->itemText(0), QStringLiteral("令和01年05月分"));
    QCOMPARE(win.cmbYYMM->itemData(0).toInt(), 201905);
    QCOMPARE(win.cmbYYMM->itemText(2), QStringLiteral("平成14年09月分"));
    QCOMPARE(win.cmbYYMM->currentIndex(), 0);
}

void TestMonthHokoku::versionByMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("version2");
    QTest::newRow("200209") << 200209 << false;
    QTest::newRow("200210") << 200210 << true;
    QTest::newRow("202404") << 202404 << true;
    QTest::newRow("199904") << 199904 << false;
}

void TestMonthHokoku::versionByMonth()
{
    QFETCH(int, month);
    QFETCH(bool, version2);
    QCOMPARE(TfrmSinryoMonthHokoku::IsVersion2(month), version2);
}

void TestMonthHokoku::failedBuildIsDropped()
{
    // A query that fails shows its error; no report is left to print.
    QVERIFY(execScript(TDM1::DBIryo(), QStringLiteral(
        "INSERT INTO T_月次診療 (患者ID, 診療年月) VALUES (1, 202404);\n"
        "DROP TABLE T_保険者マスター;\n")));
    TfrmSinryoMonthHokoku win;
    win.setAttribute(Qt::WA_DeleteOnClose, false);
    for (QPushButton *b : {win.btnSichoSon, win.BitBtn4}) {
        m_env->messages.clear();
        b->click();
        QCOMPARE(m_env->messages.shown.size(), 1);
        QCOMPARE(m_env->messages.shown.first().icon, Messages::Icon::Error);
        QVERIFY(m_env->messages.lastText().contains(QStringLiteral("T_保険者マスター")));
        QVERIFY(win.findChildren<TrptMonthLines *>().isEmpty());
        QVERIFY(!rptPreview || !rptPreview->isVisible());
    }
}

QTEST_MAIN(TestMonthHokoku)
#include "tst_monthhokoku.moc"
