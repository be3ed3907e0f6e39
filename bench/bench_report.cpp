// Speed and memory of the report layer: a dense list report (56 ruled rows
// of a name and five masked amounts per A4 page, with page header and
// column headings) rendered into preview pages and printed to PDF through
// the built-in PDF printer.
//
//   bench_report            runs N = 100 and N = 1000, each in its own process
//   bench_report N          one run of N pages
#include "core/AppPaths.h"
#include "core/Printers.h"
#include "core/UnitShare.h"
#include "core/report/PrintJob.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

struct DenseReport {
    ReportLayout rep;
    int line = 0;
    int lines = 0;
    ReportItem *page = nullptr;
    ReportItem *name = nullptr;
    ReportItem *values[5] = {};

    explicit DenseReport(int pages) : lines(pages * 56)
    {
        rep.title = QStringLiteral("bench");
        rep.page.setMargins(36, 36, 36, 36);
        ReportPanel &head = rep.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 60);
        head.addItem(QStringLiteral("ItemTitle"), 0, 0, 722, 33, QStringLiteral("市町村別報告書\r\n（平成１４年１０月分）"))
            .setAlignment(ReportItem::HAlign::Center, ReportItem::VAlign::Bottom)
            .setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 16));
        head.addItem(QStringLiteral("itemIryoKikan"), 0, 40, 252, 17, QStringLiteral("オルヴェイン内科クリニック"));
        head.addItem(QStringLiteral("itemDate"), 500, 34, 222, 13, QStringLiteral("印刷日 2002/11/05"))
            .setAlignment(ReportItem::HAlign::Right);
        page = &head.addItem(QStringLiteral("itemPage"), 500, 47, 222, 13);
        page->setAlignment(ReportItem::HAlign::Right);
        head.beforePrint = [this](const PrintEvent &e) {
            page->setText(QStringLiteral("ﾍﾟｰｼﾞ ：") + QString::asprintf("%.3d", e.report.pageNumber()));
        };
        ReportPanel &cols = rep.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, 20);
        const char *heads[] = {"件　数", "実日数", "点　数", "薬剤負担金", "一部負担金"};
        for (int i = 0; i < 5; ++i)
            cols.addItem(QString(), 220 + 100 * i, 0, 100, 20, QString::fromUtf8(heads[i]))
                .setAlignment(ReportItem::HAlign::Center)
                .setFrame(LineStyle::Thin);
        ReportGrid &grid = rep.addGrid(QStringLiteral("GridList"), 1, 56, ReportPanel::Align::Top, 56 * 17);
        ReportPanel &sub = grid.addSubPanel(QStringLiteral("SubPanelC"), 720, 17);
        name = &sub.addItem(QStringLiteral("FNameC"), 0, 0, 220, 17);
        name->setFont(ReportFont(QStringLiteral("ＭＳ Ｐ明朝"), 12)).setLines(LineStyle::Thin, LineStyle::Thin, LineStyle::None, LineStyle::None);
        for (int i = 0; i < 5; ++i) {
            values[i] = &sub.addItem(QString(), 220 + 100 * i, 0, 100, 17);
            values[i]->setMask(QStringLiteral("#,##0")).setAlignment(ReportItem::HAlign::Right).setMargins(0, 4)
                .setLines(LineStyle::Thin, LineStyle::None, i == 4 ? LineStyle::HalfTone : LineStyle::None, LineStyle::None);
        }
        grid.onCell = [this, &sub](ReportGrid &g, int, int, const QRectF &, ReportGrid::CellStatus &status) {
            if (line >= lines) {
                status = ReportGrid::CellStatus::Skip;
                return;
            }
            g.setSubPanel(&sub);
            name->setText(QStringLiteral("【国保】") + QString::number(line % 97) + QStringLiteral(" 東京都千代田区"));
            for (int i = 0; i < 5; ++i)
                values[i]->setText(QString::number((line * 7919 + i * 104729) % 9999999));
            ++line;
        };
    }
    bool more() const { return line < lines; }
};

int runOnce(int n)
{
    QTemporaryDir tmp;
    AppPaths::setProgramDir(tmp.path());
    AppPaths::setUserConfigDir(tmp.path());
    RegWriteString(QStringLiteral("PdfFolder"), tmp.path() + QStringLiteral("/pdf"));

    // 1. Preview build: every page rendered into page models.
    DenseReport build(n);
    ReportPreview preview;
    QElapsedTimer t;
    t.start();
    while (build.more())
        preview.addPage(build.rep.renderPage());
    const double buildSec = t.nsecsElapsed() / 1e9;
    const long buildPeak = peakKb();

    // 2. Showing a page: painted into an image at 100 %.
    t.restart();
    const int shown = qMin(20, preview.pageCount());
    for (int i = 1; i <= shown; ++i) {
        preview.gotoPage(i);
        (void)preview.renderCurrent(1.0);
    }
    const double showMs = t.nsecsElapsed() / 1e6 / shown;
    preview.clear();

    // 3. Print run: pages produced again and printed to a PDF file.
    DenseReport print(n);
    PrintJob job;
    t.restart();
    if (!job.begin(Printers::pdfPrinterName(), QStringLiteral("bench"), print.rep.page)) {
        std::fprintf(stderr, "cannot start the PDF job\n");
        return 1;
    }
    while (print.more())
        job.printPage(print.rep.renderPage());
    const QString path = job.outputPath();
    job.end();
    const double printSec = t.nsecsElapsed() / 1e9;

    std::printf("N=%d pages\n", n);
    std::printf("  preview build : %8.1f pages/s (%.2f s)\n", n / buildSec, buildSec);
    std::printf("  page shown    : %8.1f ms per page at 100 %%\n", showMs);
    std::printf("  print to PDF  : %8.1f pages/s (%.2f s), file %.1f MB\n", n / printSec, printSec,
                QFileInfo(path).size() / 1048576.0);
    std::printf("  peak memory   : %8.1f MB after the build, %.1f MB at the end\n", buildPeak / 1024.0, peakKb() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        // Each size in a fresh process, so that peak memory is its own.
        for (const char *n : {"100", "1000"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(n)});
            p.waitForFinished(-1);
            if (p.exitCode() != 0)
                return p.exitCode();
        }
        return 0;
    }
    QGuiApplication app(argc, argv);
    const int n = QString::fromLocal8Bit(argv[1]).toInt();
    return runOnce(n > 0 ? n : 100);
}
