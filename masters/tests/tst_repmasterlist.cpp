#include "master_support.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ui/ListReportTestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/report/ReportGrid.h"
#include "masters/ui/FormMasterListSel.h"
#include "masters/ui/RepMasterList.h"

#include <QComboBox>
#include <QRadioButton>
#include <QtTest>

using namespace TestSupport;

namespace {

QList<qreal> widths(ReportLayout &layout, const QString &panel)
{
    QList<qreal> w;
    ReportPanel *p = layout.findPanel(panel);
    if (!p)
        return w;
    for (const auto &item : p->items())
        w << item->rect().width();
    return w;
}

} // namespace

class TestRepMasterList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pointsMasterLayout();
    void presetAndSetLayouts();
    void selectionWindow();
    void presetListPrints();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestRepMasterList::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(MasterTestData::Open(*m_env));
    Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(10, 0)));
}

void TestRepMasterList::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

void TestRepMasterList::pointsMasterLayout()
{
    std::unique_ptr<TrptYakuzaiList> rep(new TrptYakuzaiList(20));
    const PageSetup &page = rep->LightRep1.page;
    QCOMPARE(page.paper, PageSetup::Paper::A4);
    QCOMPARE(page.orientation, QPageLayout::Landscape);
    QCOMPARE(QList<qreal>({page.marginTop, page.marginLeft, page.marginRight, page.marginBottom}),
             QList<qreal>({54, 54, 49, 36}));
    // The last column takes the rest of the 1020 units inside the margins.
    QCOMPARE(widths(rep->LightRep1, QStringLiteral("LRLayoutPanel2")),
             QList<qreal>({225, 76, 56, 56, 56, 56, 56, 78, 98, 78, 25, 79, 81}));
    QCOMPARE(widths(rep->LightRep1, QStringLiteral("SubPanelLine")), widths(rep->LightRep1, QStringLiteral("LRLayoutPanel2")));
    auto *grid = static_cast<ReportGrid *>(rep->LightRep1.findPanel(QStringLiteral("GridList")));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 39);
    QCOMPARE(rep->LightRep1.title, QStringLiteral("医事登録の印刷"));
}

void TestRepMasterList::presetAndSetLayouts()
{
    std::unique_ptr<TrptMasterYakusoku> preset(new TrptMasterYakusoku(0));
    std::unique_ptr<TrptMasterSetKensa> set(new TrptMasterSetKensa(1));
    for (ReportLayout *l : {&preset->LightRep1, &set->LightRep1}) {
        QCOMPARE(l->page.orientation, QPageLayout::Portrait);
        QCOMPARE(QList<qreal>({l->page.marginTop, l->page.marginLeft, l->page.marginRight, l->page.marginBottom}),
                 QList<qreal>({36, 36, 36, 36}));
        QCOMPARE(static_cast<ReportGrid *>(l->findPanel(QStringLiteral("GridList")))->rowCount(), 60);
    }
    // 722 units inside the margins.
    QCOMPARE(widths(preset->LightRep1, QStringLiteral("subTitle")), QList<qreal>({57, 240, 80, 80, 265}));
    QCOMPARE(widths(preset->LightRep1, QStringLiteral("mainTitle")), QList<qreal>({57, 80, 93, 227, 69, 69, 127}));
    QCOMPARE(widths(set->LightRep1, QStringLiteral("subTitle")), QList<qreal>({57, 227, 93, 69, 80, 80, 116}));
    QCOMPARE(widths(set->LightRep1, QStringLiteral("mainTitle")), QList<qreal>({57, 320, 345}));
    QCOMPARE(preset->LightRep1.title, QStringLiteral("約束処方登録の印刷"));
    QCOMPARE(set->LightRep1.title, QStringLiteral("セット検査登録の印刷"));
    // Outer borders double on every band.
    for (const QString &band : {QStringLiteral("subTitle"), QStringLiteral("subDiteil"), QStringLiteral("mainTitle"),
                                QStringLiteral("mainDetail"), QStringLiteral("ClearLine")}) {
        const auto &items = preset->LightRep1.findPanel(band)->items();
        QCOMPARE(items.front()->line(ReportItem::Left), LineStyle::Double);
        QCOMPARE(items.back()->line(ReportItem::Right), LineStyle::Double);
    }
}

void TestRepMasterList::selectionWindow()
{
    TfrmMasterListSel win;
    QCOMPARE(win.JokenComboBox->count(), 12);
    QCOMPARE(win.JokenComboBox->currentText(), QStringLiteral("00|全印刷"));
    QCOMPARE(win.JokenComboBox->itemText(5), QStringLiteral("20|投薬"));
    QVERIFY(win.rbMaster->isChecked() && win.rbName->isChecked());
    QVERIFY(win.JokenComboBox->isEnabled());
    win.rbYakusoku->click();
    QVERIFY(!win.JokenComboBox->isEnabled());
    win.rbMaster->click();
    QVERIFY(win.JokenComboBox->isEnabled());
    win.JokenComboBox->setCurrentIndex(5);
    QCOMPARE(win.GroupCode(), 20);
    QCOMPARE(win.PrintOrder(), 0);
    win.rbCode->click();
    QCOMPARE(win.PrintOrder(), 1);
}

void TestRepMasterList::presetListPrints()
{
    auto *rep = new TrptMasterYakusoku(1);
    QVERIFY(rep->Build());
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    QCOMPARE(printed.pageCount, 1);
    const QString page = printed.pages.at(0);
    QVERIFY(page.contains(QStringLiteral("約 束 処 方 印 刷")));
    QVERIFY(page.contains(QStringLiteral("ﾍﾟｰｼﾞ ：001")));
    // Code order: preset 1 before preset 2.
    QVERIFY(page.indexOf(QStringLiteral("ｶｾﾞｾｯﾄ")) < page.indexOf(QStringLiteral("ｲﾁｮｳ")));
    QVERIFY(page.contains(QStringLiteral("ﾛｷｿﾆﾝ")));
    rep->Close();
}

QTEST_MAIN(TestRepMasterList)
#include "tst_repmasterlist.moc"
