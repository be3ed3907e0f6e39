#include "testsupport/ui/ListReportTestSupport.h"
#include "testsupport/InkClearance.h"
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "daily/ui/FormKanjaPrintSel.h"
#include "daily/ui/RepKanjaList.h"
#include "core/ui/RepPreview.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QtTest>

using namespace TestSupport;

class TestRepKanjaList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twentyTwoPatientsTwoPages();
    void twoLinesOfARowKeepApart();
    void columnHeadsReadable();
    void typeFilter();
    void emptyResultShowsMessageAndNoPdf();
    void dialogChoices();
    void keyboardBackOnPrintAfterPreview();

private:
    void addPatients();
    std::unique_ptr<TestEnv> m_env;
};

void TestRepKanjaList::init()
{
    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->openDatabases());
    Clock::setFixed(QDateTime(QDate(2024, 1, 10), QTime(10, 0)));
}

void TestRepKanjaList::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_env.reset();
}

void TestRepKanjaList::addPatients()
{
    QSqlDatabase db = TDM1::DBIryo();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_医療機関マスター (表示名称, 名称１) VALUES (NULL, '青空医院')")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, フリカナ, 生年月日, レセプト様式, 本人家族区分, 診療区分) "
                                    "VALUES (1, '山田 太郎', 'ﾔﾏﾀﾞ ﾀﾛｳ', '1932-09-30', 0, 1, 4)")));
    for (int i = 2; i <= 22; ++i) {
        QVERIFY(exec(db, QStringLiteral("INSERT INTO T_患者 (患者ID, 氏名, フリカナ, レセプト様式, 本人家族区分) VALUES (?, ?, ?, ?, 2)"),
                     {i, QStringLiteral("患者%1").arg(i), QStringLiteral("ｶﾝｼﾞｬ%1").arg(i, 2, 10, QLatin1Char('0')),
                      i <= 4 ? 10 : 2}));
    }
}

void TestRepKanjaList::twentyTwoPatientsTwoPages()
{
    addPatients();
    auto *rep = new TrptKanjaList({1, 0, 0});
    QVERIFY(rep->Build());
    const PrintedReport printed = printListReportToPdf(*rep);
    QVERIFY(printed.ok);
    QCOMPARE(printed.pageCount, 2);
    const QString first = printed.pages.at(0);
    QVERIFY(first.contains(QStringLiteral("登 録 患 者 一 覧 表（患者番号順）")));
    QVERIFY(first.contains(QStringLiteral("青空医院")));
    QVERIFY(first.contains(QStringLiteral("印刷日：2024年 1月10日")));
    QVERIFY(first.contains(QStringLiteral("ﾍﾟｰｼﾞ ：001")));
    QVERIFY(first.contains(QStringLiteral("00000001")));
    QVERIFY(first.contains(QStringLiteral("S07.09.30")));
    QVERIFY(first.contains(QStringLiteral("本人")));
    QVERIFY(first.contains(QStringLiteral("00:未指定")));
    QVERIFY(first.contains(QStringLiteral("00000021")));
    QVERIFY(!first.contains(QStringLiteral("00000022")));
    const QString second = printed.pages.at(1);
    QVERIFY(second.contains(QStringLiteral("ﾍﾟｰｼﾞ ：002")));
    QVERIFY(second.contains(QStringLiteral("00000022")));
    // Line numbers run on across the pages and start again with each print run.
    QVERIFY(second.contains(QRegularExpression(QStringLiteral("\\b22\\s+00000022"))));
    const PrintedReport again = printListReportToPdf(*rep, 2, 2);
    QCOMPARE(again.pageCount, 1);
    QVERIFY(again.pages.at(0).contains(QRegularExpression(QStringLiteral("\\b22\\s+00000022"))));
    // Every text of the column heads and the lines keeps 1 mm from the cell
    // rules (the line number never runs into the patient number, a narrow
    // column's head prints smaller inside its rules).
    QList<double> rules;
    double x = 0;
    for (double w : {0.0, 30.0, 70.0, 120.0, 70.0, 30.0, 80.0, 65.0, 100.0, 36.0, 30.0, 84.0, 36.0, 89.0, 89.0, 89.0, 30.0}) {
        x += w;
        rules << (38 + x) * 0.75;
    }
    const std::vector<PdfWord> words = pdfWords(printed.pdfPath, 2);
    QVERIFY(!words.empty());
    // The column heads start under the header (top margin 54), the lines under them.
    const double headTop = 54 + TrptKanjaList::HeaderHeight;
    const QString fault = wordNearRule(words, rules, headTop * 0.75,
                                       (headTop + TrptKanjaList::HeadingHeight + TrptKanjaList::LinesHeight) * 0.75,
                                       MmPoints + 0.25);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    rep->Close();
}

void TestRepKanjaList::twoLinesOfARowKeepApart()
{
    // Name over reading and payer number over recipient number, by the
    // boxes of the texts as painted: both lines whole and at least 0.5 mm
    // apart (the voiced marks of the reading clear of the name), and every
    // text of the lines 1 mm from the rules above and below it.
    addPatients();
    QVERIFY(exec(TDM1::DBIryo(),
                 QStringLiteral("UPDATE T_患者 SET 市町村負担番号 = '81136017$', 市町村受給番号 = '0123456$', 市町村負担割合 = 1,"
                                " 公費①負担番号 = '54137015$', 公費①受給番号 = '7654321$', 公費①負担割合 = 3,"
                                " 公費②負担番号 = '10131411$', 公費②受給番号 = '1357924$' WHERE 患者ID IN (1, 21)")));
    auto *rep = new TrptKanjaList({1, 0, 0});
    QVERIFY(rep->Build());
    const ReportPage *page = rep->LRPreviewControl1.page(1);
    QVERIFY(page);
    const std::vector<PdfWord> words = pageWords(*page);
    constexpr double pt = 0.75;
    const double bodyTop = 54 + TrptKanjaList::HeaderHeight + TrptKanjaList::HeadingHeight;
    const double row = TrptKanjaList::LinesHeight / TrptKanjaList::LinesPerPage;
    QList<double> rules;
    for (int i = 0; i <= TrptKanjaList::LinesPerPage; ++i)
        rules << (bodyTop + i * row) * pt;
    const QString fault = wordNearRowRule(words, rules, MmPoints + 0.5 * pt);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // The cells of two lines: 氏名 and the three payers, by their columns' left edges and widths.
    const struct {
        double left, width;
    } cells[] = {{38 + 100, 120}, {38 + 751, 89}, {38 + 840, 89}, {38 + 929, 89}};
    int pairs = 0;
    for (int i = 0; i < TrptKanjaList::LinesPerPage; ++i) {
        for (const auto &c : cells) {
            std::vector<PdfWord> in;
            for (const PdfWord &w : words)
                if (w.xMin >= c.left * pt && w.xMax <= (c.left + c.width) * pt && w.yMin >= rules[i]
                    && w.yMax <= rules[i + 1])
                    in.push_back(w);
            if (in.size() < 2)
                continue;
            QCOMPARE(in.size(), size_t(2));
            const PdfWord &upper = in[0].yMin < in[1].yMin ? in[0] : in[1];
            const PdfWord &lower = in[0].yMin < in[1].yMin ? in[1] : in[0];
            QVERIFY2(lower.yMin - upper.yMax >= 0.5 * MmPoints,
                     qPrintable(QStringLiteral("\"%1\" and \"%2\" are %3 pt apart")
                                    .arg(upper.text, lower.text).arg(lower.yMin - upper.yMax)));
            ++pairs;
        }
    }
    QCOMPARE(pairs, 21 + 2 * 3);  // every name with its reading, two patients' payers
    const QStringList texts = page->texts();
    for (const QString &whole : {QStringLiteral("山田 太郎"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"), QStringLiteral("81136017 1"),
                                 QStringLiteral("0123456"), QStringLiteral("1357924")})
        QVERIFY2(texts.contains(whole), qPrintable(whole));
    // The second lines take the room the gap leaves: the reading and the
    // recipient number as large as the name and the payer number above them.
    QHash<QString, int> sizes;
    for (const ReportPage::TextRun &run : page->textRuns())
        sizes.insert(run.text, run.size);
    QCOMPARE(sizes.value(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")), sizes.value(QStringLiteral("山田 太郎")));
    QCOMPARE(sizes.value(QStringLiteral("0123456")), sizes.value(QStringLiteral("81136017 1")));
    QVERIFY(sizes.value(QStringLiteral("0123456")) >= 8);
    rep->Close();
}

void TestRepKanjaList::columnHeadsReadable()
{
    // By the texts as painted: the heads of the narrow columns stand on two
    // lines at the size of the others, every head's ink 1 mm from the rules
    // around it (its font box, taller than its ink, is no measure of it).
    addPatients();
    auto *rep = new TrptKanjaList({1, 0, 0});
    QVERIFY(rep->Build());
    const ReportPage *page = rep->LRPreviewControl1.page(1);
    QVERIFY(page);
    const double headTop = 54 + TrptKanjaList::HeaderHeight, headBottom = headTop + TrptKanjaList::HeadingHeight;
    QStringList heads;
    for (const ReportPage::TextRun &run : page->textRuns()) {
        if (run.box.center().y() <= headTop || run.box.center().y() >= headBottom)
            continue;
        heads << run.text;
        QVERIFY2(run.size >= 10, qPrintable(QStringLiteral("%1 at size %2").arg(run.text).arg(run.size)));
    }
    for (const char *head : {"本人", "家族", "年齢", "種別", "補助", "％", "市町村", "受給者番号", "記号・番号"})
        QVERIFY2(heads.contains(QString::fromUtf8(head)), qPrintable(heads.join(QLatin1Char(','))));
    const QStringList faults = TestSupport::inkClearanceFaults(*page);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    rep->Close();
}

void TestRepKanjaList::typeFilter()
{
    addPatients();
    auto *rep = new TrptKanjaList({0, 1, 10});
    QVERIFY(rep->Build());
    const PrintedReport printed = printListReportToPdf(*rep);
    QCOMPARE(printed.pageCount, 1);
    const QString text = printed.pages.at(0);
    QVERIFY(text.contains(QStringLiteral("保険種別【10:その他】")));
    QVERIFY(text.contains(QStringLiteral("（フリガナ順）")));
    QCOMPARE(text.count(QStringLiteral("10:その他")), 4); // the type line and three patients
    QVERIFY(!text.contains(QStringLiteral("00000005")));
    rep->Close();
}

void TestRepKanjaList::emptyResultShowsMessageAndNoPdf()
{
    addPatients();
    auto *rep = new TrptKanjaList({0, 1, 5});
    QVERIFY(!rep->Build());
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("印刷するデータは見つかりませんでした．"));
    QVERIFY(QDir(m_env->pdfDir()).entryList(QDir::Files).isEmpty());
}

void TestRepKanjaList::dialogChoices()
{
    TfrmKanjaPrintSel dlg;
    QCOMPARE(dlg.PrintOrder(), 0);
    QCOMPARE(dlg.TypeMode(), 0);
    QVERIFY(!dlg.TypeComboBox->isEnabled());
    QCOMPARE(dlg.TypeComboBox->currentIndex(), -1);
    QCOMPARE(dlg.TypeComboBox->count(), 11);
    dlg.rbNo->click();
    QCOMPARE(dlg.PrintOrder(), 1);
    dlg.rbType->click();
    QCOMPARE(dlg.TypeMode(), 1);
    QVERIFY(dlg.TypeComboBox->isEnabled());
    QCOMPARE(dlg.ReceiptType(), 0);
    dlg.TypeComboBox->setCurrentIndex(10);
    dlg.rbAll->click();
    QVERIFY(!dlg.TypeComboBox->isEnabled());
    dlg.rbType->click();
    QCOMPARE(dlg.ReceiptType(), 10);
    // Nothing to print for this choice: the message, and the dialog stays.
    dlg.btnPrintClick();
    QCOMPARE(m_env->messages.lastText(), QStringLiteral("印刷するデータは見つかりませんでした．"));
}

// Once the preview closes, the keyboard is back on the 印刷 button that
// asked for it (not on the dialog's first choice), so that Enter prints
// again; and again after a second preview.
void TestRepKanjaList::keyboardBackOnPrintAfterPreview()
{
    addPatients();
    TfrmKanjaPrintSel dlg;
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    int previews = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, &closer, [&previews] {
        if (rptPreview && rptPreview->isVisible()) {
            ++previews;
            rptPreview->btnClose->click();
        }
    });
    closer.start(20);
    dlg.btnPrint->setFocus();
    QTRY_VERIFY(dlg.btnPrint->hasFocus());
    for (int round = 1; round <= 2; ++round) {
        dlg.btnPrint->click();
        QCOMPARE(previews, round);
        QTRY_VERIFY(dlg.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), dlg.btnPrint);
        // Still there once the closed report is gone and the events have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), dlg.btnPrint);
    }
}

QTEST_MAIN(TestRepKanjaList)
#include "tst_repkanjalist.moc"
