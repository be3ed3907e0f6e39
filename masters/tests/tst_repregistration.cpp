#include "testsupport/TestSupport.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "masters/ui/RepRegistration.h"

#include <QtTest>

#include <functional>

using namespace TestSupport;

class TestRepRegistration : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printedTextsKeepClearOfRules_data();
    void printedTextsKeepClearOfRules();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestRepRegistration::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
}

void TestRepRegistration::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

using MakeReport = std::function<TrptRegistration *()>;
Q_DECLARE_METATYPE(MakeReport)

void TestRepRegistration::printedTextsKeepClearOfRules_data()
{
    // The list, its records (texts as long as their fields take), its
    // column groups and the weights its columns share a group's width by.
    QTest::addColumn<MakeReport>("make");
    QTest::addColumn<bool>("yakuzai");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QList<qreal>>("weights");
    QTest::newRow("law numbers") << MakeReport([] { return new TrptHobetuMei; }) << false
                                 << QStringLiteral("INSERT INTO T_法別番号 (ID, 法別番号, 法別名) VALUES"
                                                   " (1, 1, '国民健康保険退職者医療制度本人家族'), (2, 12, '生活保護'),"
                                                   " (3, 88, 'ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ'), (4, 99, '９')")
                                 << 4 << QList<qreal>{2, 7};
    QTest::newRow("categories") << MakeReport([] { return new TrptIjiToroku; }) << true
                                << QStringLiteral("INSERT INTO Ｐコード (ID, Ｐコード, 医事名称, 医事属性) VALUES"
                                                  " (1, 1110, 'ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ', 5),"
                                                  " (2, 9999, '外用', 1), (3, 2100, '内服', 3)")
                                << 2 << QList<qreal>{2, 8, 6, 4};
    QTest::newRow("classes") << MakeReport([] { return new TrptSinryoKubunMei; }) << false
                             << QStringLiteral("INSERT INTO T_診療区分 (診療ID, 診療区分名) VALUES"
                                               " (1, '特定疾患療養管理指導対象慢性疾患の継続管理区分'), (99, '一般')")
                             << 2 << QList<qreal>{2, 9, 2};
    QTest::newRow("insurers") << MakeReport([] { return new TrptSichosonMaster; }) << false
                              << QStringLiteral("INSERT INTO T_保険者マスター (ID, 保険者番号, 保険者名) VALUES"
                                                " (1, 39131234, 'ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ'),"
                                                " (2, 99999999, '全国健康保険協会'), (3, 138, '東京都')")
                              << 2 << QList<qreal>{3, 7};
}

void TestRepRegistration::printedTextsKeepClearOfRules()
{
    // Numbers and names keep 1 mm from the rules around their cells: the
    // left and right ones (the double rule at the right edge included) and
    // the ones above and below; so do the column titles.
    QFETCH(MakeReport, make);
    QFETCH(bool, yakuzai);
    QFETCH(QString, sql);
    QFETCH(int, groups);
    QFETCH(QList<qreal>, weights);
    QVERIFY(execScript(yakuzai ? TDM1::DBYakuzai() : TDM1::DBIryo(), sql));
    TrptRegistration *rep = make();
    QVERIFY(rep->Build());
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    const std::vector<PdfWord> words = pdfWords(printed.pdfPath, 1);
    QVERIFY(!words.empty());

    // A4 portrait (794 units) within the margins left 50 and right 30; the
    // column titles (24) under the page header (top margin 50, 96), then
    // the rows of 24.
    const qreal groupWidth = (794.0 - 80) / groups;
    qreal total = 0;
    for (qreal w : weights)
        total += w;
    QList<double> xs{50 * 0.75};
    for (int g = 0; g < groups; ++g) {
        qreal x = 50 + g * groupWidth;
        for (qreal w : weights) {
            x += groupWidth * w / total;
            xs << x * 0.75;
        }
    }
    // The double rule's second line lies 2 units inside the last cell.
    xs << (50 + groups * groupWidth - 2) * 0.75;
    const qreal top = 50 + 96;
    QList<double> ys;
    for (int r = 0; r <= 3; ++r)
        ys << (top + r * 24) * 0.75;
    QString fault = wordNearRule(words, xs, ys.first(), ys.last(), MmPoints + 0.25);
    if (fault.isEmpty())
        fault = wordNearRowRule(words, ys, MmPoints);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    rep->Close();
}

QTEST_MAIN(TestRepRegistration)
#include "tst_repregistration.moc"
