// Speed of the report layer against a bare QPainter program: a dense list
// report (56 ruled rows of a name and five masked amounts per A4 page,
// with page header and column headings).
//
//   1. page models for the preview: the report renders N pages into page
//      models; the bare program records the same drawing calls into a
//      plain list per page.
//   2. printing to PDF: the report renders each page again and prints it
//      through the built-in PDF printer; the bare program paints the same
//      straight onto a QPdfWriter.
//
// The runs are interleaved (project, bare, project, ...) and the minimum
// and median of each are shown, as the machine may be busy. The pages are
// checked alike: sample pages painted into images, and the text of both
// PDF files.
//
//   bench_report                 N = 1000 pages, 5 rounds
//   bench_report N [ROUNDS] [--preview]   --preview: the page models alone
//   bench_report --memory N      peak memory of one preview build and print (own process)
#include "core/AppPaths.h"
#include "core/Printers.h"
#include "core/UnitShare.h"
#include "core/report/PrintJob.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Reads the peak resident set size of this process, which getrusage reports in kilobytes on Linux.
// Being a peak, it never falls, so a later reading also covers everything measured before it.
long peakKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Rows per page for both programs. The grid below is RowsPerPage * 17 = 952 units high, and the
// bare program steps its rows by the same 17.
constexpr int RowsPerPage = 56;
// The five column headings, shared by both programs so that their pages can match. Other code
// assumes exactly five columns.
const char *const Heads[] = {"件　数", "実日数", "点　数", "薬剤負担金", "一部負担金"};

QString title() { return QStringLiteral("市町村別報告書\r\n（平成１４年１０月分）"); }
QString clinic() { return QStringLiteral("オルヴェイン内科クリニック"); }
QString printDate() { return QStringLiteral("印刷日 2002/11/05"); }
// %.3d pads the number with zeros to at least three digits, so page 7 gives 007 and page 1000
// gives 1000.
QString pageText(int page) { return QStringLiteral("ﾍﾟｰｼﾞ ：") + QString::asprintf("%.3d", page); }
QString nameText(int line) { return QStringLiteral("【国保】") + QString::number(line % 97) + QStringLiteral(" 東京都千代田区"); }
int amount(int line, int i) { return (line * 7919 + i * 104729) % 9999999; }

// Builds the layout once, then feeds rows to it through the grid callback. line counts the rows
// emitted so far across all pages, and lines is the total, so each renderPage call uses up the
// next 56 rows.
struct DenseReport {
    ReportLayout rep;
    int line = 0;
    int lines = 0;
    // Kept so that the callbacks can change item texts per page and per row without looking the
    // items up.
    ReportItem *page = nullptr;
    ReportItem *name = nullptr;
    ReportItem *values[5] = {};

    // lines is the total row count; 1000 pages give 56000 rows.
    explicit DenseReport(int pages) : lines(pages * RowsPerPage)
    {
        rep.title = QStringLiteral("bench");
        // The bare program adds these 36-unit margins by hand to every x and to every header y.
        rep.page.setMargins(36, 36, 36, 36);
        ReportPanel &head = rep.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top, 60);
        // The title box is 722 wide, and the bare program centres its title within the same 722.
        head.addItem(QStringLiteral("ItemTitle"), 0, 0, 722, 33, title())
            .setAlignment(ReportItem::HAlign::Center, ReportItem::VAlign::Bottom)
            .setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 16));
        head.addItem(QStringLiteral("itemIryoKikan"), 0, 40, 252, 17, clinic());
        head.addItem(QStringLiteral("itemDate"), 500, 34, 222, 13, printDate()).setAlignment(ReportItem::HAlign::Right);
        page = &head.addItem(QStringLiteral("itemPage"), 500, 47, 222, 13);
        page->setAlignment(ReportItem::HAlign::Right);
        // Sets the page text each time the header prints. The lambda captures this, so the
        // DenseReport must stay where it was built while pages are rendered.
        head.beforePrint = [this](const PrintEvent &e) { page->setText(pageText(e.report.pageNumber())); };
        ReportPanel &cols = rep.addPanel(QStringLiteral("LRLayoutPanel2"), ReportPanel::Align::Top, 20);
        for (int i = 0; i < 5; ++i)
            cols.addItem(QString(), 220 + 100 * i, 0, 100, 20, QString::fromUtf8(Heads[i]))
                .setAlignment(ReportItem::HAlign::Center)
                .setFrame(LineStyle::Thin);
        // One column of RowsPerPage rows, with a height of 56 * 17.
        ReportGrid &grid = rep.addGrid(QStringLiteral("GridList"), 1, RowsPerPage, ReportPanel::Align::Top,
                                       RowsPerPage * 17);
        // 720 wide = a 220-wide name cell plus five 100-wide amount cells.
        ReportPanel &sub = grid.addSubPanel(QStringLiteral("SubPanelC"), 720, 17);
        name = &sub.addItem(QStringLiteral("FNameC"), 0, 0, 220, 17);
        name->setFont(ReportFont(QStringLiteral("ＭＳ Ｐ明朝"), 12)).setLines(LineStyle::Thin, LineStyle::Thin, LineStyle::None, LineStyle::None);
        for (int i = 0; i < 5; ++i) {
            values[i] = &sub.addItem(QString(), 220 + 100 * i, 0, 100, 17);
            // The bare program mirrors the mask and the right alignment with grouped() and with
            // text ending 4 units short of the cell's right edge. The image comparison expects
            // these to agree.
            values[i]->setMask(QStringLiteral("#,##0")).setAlignment(ReportItem::HAlign::Right).setMargins(0, 4)
                .setLines(LineStyle::Thin, LineStyle::None, i == 4 ? LineStyle::HalfTone : LineStyle::None, LineStyle::None);
        }
        // Called for each grid cell. Once every row has been emitted, Skip leaves the remaining
        // cells of the page empty.
        grid.onCell = [this, &sub](ReportGrid &g, int, int, const QRectF &, ReportGrid::CellStatus &status) {
            if (line >= lines) {
                status = ReportGrid::CellStatus::Skip;
                return;
            }
            // The same template panel is reused for every cell, so the texts set just below are
            // what this cell draws.
            g.setSubPanel(&sub);
            name->setText(nameText(line));
            for (int i = 0; i < 5; ++i)
                values[i]->setText(QString::number(amount(line, i)));
            ++line;
        };
    }
    // The callers keep calling renderPage while this is true. Since each page uses 56 rows, this
    // yields exactly N pages.
    bool more() const { return line < lines; }
};

// The bare program: the same page drawn with plain calls, the positions
// worked out by hand (only centred and right-aligned texts are measured),
// the amounts grouped by hand. It draws onto a QPainter (the PDF file) or
// records the calls into a plain list (a page kept for the preview).
struct BareList {
    // One recorded drawing call. kind says which of the other fields it uses.
    struct Op {
        int kind;  // 0 font, 1 pen, 2 text, 3 line
        int arg;   // font or pen number
        QPointF p1, p2;
        QString text;
    };
    // The calls in the order draw() issued them, so play() can repeat them exactly.
    std::vector<Op> ops;
    void setFont(int f) { ops.push_back(Op{0, f, {}, {}, {}}); }
    void setPen(int pen) { ops.push_back(Op{1, pen, {}, {}, {}}); }
    void drawText(QPointF p, const QString &t) { ops.push_back(Op{2, 0, p, {}, t}); }
    void drawLine(QLineF l) { ops.push_back(Op{3, 0, l.p1(), l.p2(), {}}); }
};

// Holds three fonts and three pens addressed by number. draw() is written once and runs against
// either a PainterSink (live drawing) or a BareList (recording), so both paths issue identical
// calls.
class BarePainter {
public:
    BarePainter()
    {
        // Index 0 is the 16-point title font, 1 is the 12-point font for headers and amounts, and
        // 2 is the name font.
        m_fonts[0] = ReportFont(QStringLiteral("ＭＳ 明朝"), 16).toQFont();
        m_fonts[1] = ReportFont(QStringLiteral("ＭＳ 明朝"), 12).toQFont();
        m_fonts[2] = ReportFont(QStringLiteral("ＭＳ Ｐ明朝"), 12).toQFont();
        // Pen 0 draws text. Pens 1 and 2 draw 0.5-wide rules with flat caps, so the line ends stop
        // at the cell corners; pen 2 is the grey one for the half-tone line.
        m_pens[0] = QPen(Qt::black);
        m_pens[1] = QPen(Qt::black, 0.5);
        m_pens[1].setCapStyle(Qt::FlatCap);
        m_pens[2] = QPen(QColor(128, 128, 128), 0.5);
        m_pens[2].setCapStyle(Qt::FlatCap);
    }

    // Draws page `page` (from 1) onto a painter, one unit `scale` device pixels.
    void paint(QPainter &p, int page, qreal scale, int &line) const
    {
        p.save();
        // Maps layout units to device pixels. For the PDF this is 1200 / UnitsPerInch.
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        PainterSink sink{p, *this};
        draw(sink, page, line);
        p.restore();
    }
    // Recording needs no painter; font metrics are the only font work.
    void record(BareList &list, int page, int &line) const { draw(list, page, line); }
    // Plays a recorded page onto a painter.
    void play(QPainter &p, const BareList &list, qreal scale) const
    {
        p.save();
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        for (const BareList::Op &op : list.ops) {
            switch (op.kind) {
            // Fonts and pens stay in effect for the ops that follow, just as they do in a
            // painter's state.
            case 0: p.setFont(m_fonts[op.arg]); break;
            case 1: p.setPen(m_pens[op.arg]); break;
            case 2: p.drawText(op.p1, op.text); break;
            // Kind 3, a line.
            default: p.drawLine(QLineF(op.p1, op.p2)); break;
            }
        }
        p.restore();
    }

private:
    QFont m_fonts[3];
    QPen m_pens[3];

    struct PainterSink {
        QPainter &p;
        const BarePainter &b;
        void setFont(int f) { p.setFont(b.m_fonts[f]); }
        void setPen(int pen) { p.setPen(b.m_pens[pen]); }
        void drawText(QPointF pos, const QString &t) { p.drawText(pos, t); }
        void drawLine(QLineF l) { p.drawLine(l); }
    };

    template <class Sink>
    void draw(Sink &p, int page, int &line) const
    {
        // Measured with the same ReportFont definitions as the layout, so the widths match.
        const QFontMetricsF &big = ReportFont(QStringLiteral("ＭＳ 明朝"), 16).metrics();
        const QFontMetricsF &mincho = ReportFont(QStringLiteral("ＭＳ 明朝"), 12).metrics();
        const QFontMetricsF &pmincho = ReportFont(QStringLiteral("ＭＳ Ｐ明朝"), 12).metrics();
        p.setPen(0);
        // Title: two centred lines on the bottom of its box.
        p.setFont(0);
        const QStringList t = title().split(QStringLiteral("\r\n"));
        // The two lines sit on the bottom of the 33-high box at y 36: top = 69 - 2 * height.
        qreal top = 36 + 33 - 2 * big.height();
        for (const QString &s : t) {
            // Centred as 36 + (722 - width) / 2; a width of 300 gives x 247.
            p.drawText(QPointF(36 + (722 - big.horizontalAdvance(s)) / 2, top + big.ascent()), s);
            top += big.height();
        }
        p.setFont(1);
        const qreal mAsc = mincho.ascent(), mH = mincho.height();
        // Vertically centred in a 17-high box at y 76: the baseline is 76 + (17 - height) / 2 +
        // ascent.
        p.drawText(QPointF(36, 36 + 40 + (17 - mH) / 2 + mAsc), clinic());
        const QString date = printDate(), pg = pageText(page);
        // Right-aligned against 36 + 500 + 222 = 758.
        p.drawText(QPointF(36 + 500 + 222 - mincho.horizontalAdvance(date), 36 + 34 + (13 - mH) / 2 + mAsc), date);
        p.drawText(QPointF(36 + 500 + 222 - mincho.horizontalAdvance(pg), 36 + 47 + (13 - mH) / 2 + mAsc), pg);
        for (int i = 0; i < 5; ++i) {
            const QString h = QString::fromUtf8(Heads[i]);
            const qreal x = 36 + 220 + 100 * i;
            p.setPen(0);
            // 96 = the 36 margin + the 60-high header panel. Each heading is centred in its
            // 100-wide cell.
            p.drawText(QPointF(x + (100 - mincho.horizontalAdvance(h)) / 2, 96 + (20 - mH) / 2 + mAsc), h);
            p.setPen(1);
            // Four thin lines frame each heading cell.
            p.drawLine(QLineF(x, 96, x + 100, 96));
            p.drawLine(QLineF(x, 96, x, 116));
            p.drawLine(QLineF(x + 100, 96, x + 100, 116));
            p.drawLine(QLineF(x, 116, x + 100, 116));
        }
        const qreal pAsc = pmincho.ascent(), pH = pmincho.height();
        for (int r = 0; r < RowsPerPage; ++r, ++line) {
            // Rows start at 116 = 96 + the 20-high heading panel, so row 55 starts at y 1051.
            const qreal y = 116 + r * 17;
            p.setFont(2);
            p.setPen(0);
            p.drawText(QPointF(36, y + (17 - pH) / 2 + pAsc), nameText(line));
            p.setPen(1);
            // The name cell gets only a top and a left line; each amount cell gets a top line.
            p.drawLine(QLineF(36, y, 36 + 220, y));
            p.drawLine(QLineF(36, y, 36, y + 17));
            p.setFont(1);
            for (int i = 0; i < 5; ++i) {
                const qreal x = 36 + 220 + 100 * i;
                const QString v = grouped(amount(line, i));
                p.setPen(0);
                // Right-aligned, ending 4 units before the cell's right edge.
                p.drawText(QPointF(x + 96 - mincho.horizontalAdvance(v), y + (17 - mH) / 2 + mAsc), v);
                p.setPen(1);
                p.drawLine(QLineF(x, y, x + 100, y));
                if (i == 4) {
                    p.setPen(2);
                    p.drawLine(QLineF(x + 100, y, x + 100, y + 17));
                }
            }
        }
    }

    // Inserts a comma every three digits from the right. For 1234567 (size 7), i = 4 gives
    // 1234,567, then i = 1 gives 1,234,567.
    static QString grouped(int v)
    {
        QString s = QString::number(v);
        for (qsizetype i = s.size() - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(','));
        return s;
    }
};

// One time in seconds per round for each of the four runs.
struct Figures {
    std::vector<double> projectBuild, bareBuild, projectPdf, barePdf;
};

double minOf(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
// Sorts a copy; an even count averages the two middle values, so {1,3,2,4} gives 2.5.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The ratios are project over bare, so a value above 1 means the report layer is slower.
void printRow(const char *what, const std::vector<double> &project, const std::vector<double> &bare, const char *goal)
{
    std::printf("  %-30s project min %6.3f s  median %6.3f s | bare min %6.3f s  median %6.3f s | ratio min %.2fx  median %.2fx  (goal %s)\n",
                what, minOf(project), medianOf(project), minOf(bare), medianOf(bare), minOf(project) / minOf(bare),
                medianOf(project) / medianOf(bare), goal);
}

// Wall-clock time in seconds, taken from the nanosecond count.
double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e9;
}

// Runs pdftotext with -layout, writing to standard output ("-"). It returns an empty string if the
// program fails or exits nonzero.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns 0 when the sampled pages and the PDF text match, and 2 otherwise. The program and config
// paths and the PdfFolder value point into a temporary directory that is removed on return.
int compare(int n, int rounds, bool withPdf)
{
    QTemporaryDir tmp;
    AppPaths::setProgramDir(tmp.path());
    AppPaths::setUserConfigDir(tmp.path());
    RegWriteString(QStringLiteral("PdfFolder"), tmp.path() + QStringLiteral("/pdf"));
    const BarePainter bare;
    // Only the page setup of a one-page report is needed, so the bare PDF gets the same page
    // layout.
    const PageSetup setup = DenseReport(1).rep.page;

    Figures f;
    ReportPreview preview;
    std::vector<BareList> bareModels;
    QString projectPdf, barePdf;
    // Project and bare runs alternate within each round, so a busy spell hits both.
    for (int round = 0; round < rounds; ++round) {
        // 1. Page models for the preview.
        preview.clear();
        f.projectBuild.push_back(timed([&] {
            // The layout is built inside the timed block, so its setup counts.
            DenseReport build(n);
            while (build.more())
                preview.addPage(build.rep.renderPage());
        }));
        bareModels.clear();
        f.bareBuild.push_back(timed([&] {
            // Reserving avoids reallocation while the N pages are recorded.
            bareModels.reserve(size_t(n));
            int line = 0;
            for (int pg = 1; pg <= n; ++pg) {
                bareModels.emplace_back();
                bare.record(bareModels.back(), pg, line);
            }
        }));

        // 2. The same printed to PDF.
        if (!withPdf) {
            std::fprintf(stderr, "round %d done\n", round + 1);
            continue;
        }
        // Deletes the previous round's project PDF; the last round's file stays for the text
        // comparison.
        if (!projectPdf.isEmpty())
            QFile::remove(projectPdf);
        f.projectPdf.push_back(timed([&] {
            DenseReport print(n);
            PrintJob job;
            if (!job.begin(Printers::pdfPrinterName(), QStringLiteral("bench"), print.rep.page))
                return;
            while (print.more())
                job.printPage(print.rep.renderPage());
            // The path is read before end().
            projectPdf = job.outputPath();
            job.end();
        }));
        barePdf = tmp.path() + QStringLiteral("/bare.pdf");
        f.barePdf.push_back(timed([&] {
            QPdfWriter writer(barePdf);
            // At 1200 dpi, paint() scales by 1200 / UnitsPerInch.
            writer.setResolution(1200);
            writer.setTitle(QStringLiteral("bench"));
            writer.setCreator(QStringLiteral("Orvane"));
            writer.setPageLayout(setup.pageLayout());
            QPainter p(&writer);
            int line = 0;
            for (int pg = 1; pg <= n; ++pg) {
                // The writer starts on a page, so a new page is added only before pages 2 onwards.
                if (pg > 1)
                    writer.newPage();
                bare.paint(p, pg, writer.resolution() / PageSetup::UnitsPerInch, line);
            }
        }));
        std::fprintf(stderr, "round %d done\n", round + 1);
    }

    // The same pages: sample pages as images, the whole text of the PDF files.
    bool same = preview.pageCount() == n && int(bareModels.size()) == n;
    // Samples the first, second, middle and last pages. n / 2 is 0 only when n is 1, and the pg <
    // 1 check ends the sampling there.
    for (int pg : {1, 2, n / 2, n}) {
        if (!same || pg < 1)
            break;
        // Both images have the same size, and the bare one starts white, so only the drawing
        // decides whether they are equal.
        QImage img(preview.page(pg)->toImage(1.0));
        QImage bareImg(img.size(), QImage::Format_RGB32);
        bareImg.fill(Qt::white);
        {
            QPainter p(&bareImg);
            bare.play(p, bareModels[size_t(pg - 1)], 1.0);
        }
        if (img != bareImg) {
            std::printf("  page %d differs from the bare program's\n", pg);
            same = false;
        }
    }
    const QString projectText = withPdf ? pdfText(projectPdf) : QString();
    // An empty project text, for example when pdftotext fails, counts as a difference.
    const bool sameText = !withPdf || (!projectText.isEmpty() && projectText == pdfText(barePdf));
    if (!sameText)
        std::printf("  the PDF text differs from the bare program's\n");

    std::printf("N=%d pages, %d interleaved rounds (the machine is shared: compare min and median)\n", n, rounds);
    printRow("page models for the preview", f.projectBuild, f.bareBuild, "<= 1.3x");
    if (withPdf) {
        printRow("printing to PDF", f.projectPdf, f.barePdf, "about 1.14x");
        std::printf("  PDF files: project %.1f MB, bare %.1f MB\n", QFileInfo(projectPdf).size() / 1048576.0,
                    QFileInfo(barePdf).size() / 1048576.0);
    }
    std::printf("  pages identical: %s (images of sample pages), PDF text identical: %s\n", same ? "yes" : "NO",
                sameText ? "yes" : "NO");
    // Any difference gives exit code 2, whatever the timings.
    return same && sameText ? 0 : 2;
}

// Runs in a process of its own, so the peak memory reflects only this build and print. It shows up
// to 20 pages at 100 % and averages the time per page.
int memory(int n)
{
    QTemporaryDir tmp;
    AppPaths::setProgramDir(tmp.path());
    AppPaths::setUserConfigDir(tmp.path());
    RegWriteString(QStringLiteral("PdfFolder"), tmp.path() + QStringLiteral("/pdf"));
    DenseReport build(n);
    ReportPreview preview;
    while (build.more())
        preview.addPage(build.rep.renderPage());
    const long buildPeak = peakKb();
    QElapsedTimer t;
    t.start();
    const int shown = qMin(20, preview.pageCount());
    for (int i = 1; i <= shown; ++i) {
        preview.gotoPage(i);
        (void)preview.renderCurrent(1.0);
    }
    const double showMs = t.nsecsElapsed() / 1e6 / shown;
    // The preview is cleared before printing; the final peak reading still includes the build,
    // since a peak never falls.
    preview.clear();
    DenseReport print(n);
    PrintJob job;
    // Returns 1 if the PDF printer cannot be started.
    if (!job.begin(Printers::pdfPrinterName(), QStringLiteral("bench"), print.rep.page))
        return 1;
    while (print.more())
        job.printPage(print.rep.renderPage());
    job.end();
    std::printf("N=%d pages: page shown %.1f ms at 100 %%, peak memory %.1f MB after the preview build, %.1f MB at the end\n",
                n, showMs, buildPeak / 1024.0, peakKb() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform so the bench runs without a display, unless a platform is
    // already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Memory mode needs the page count after --memory.
    if (argc >= 3 && QByteArray(argv[1]) == "--memory") {
        QGuiApplication app(argc, argv);
        return memory(qMax(1, QString::fromLocal8Bit(argv[2]).toInt()));
    }
    // With no arguments, the program reruns itself: first the comparison with 1000 pages and 5
    // rounds, then --memory with 100 and with 1000, each in a fresh process so one run's peak does
    // not carry into the next. Output is forwarded, and only the comparison's exit code is
    // returned.
    if (argc < 2) {
        // The comparison, then the memory of each size in a fresh process.
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("1000"), QStringLiteral("5")});
        p.waitForFinished(-1);
        const int rc = p.exitCode();
        for (const char *n : {"100", "1000"}) {
            QProcess m;
            m.setProcessChannelMode(QProcess::ForwardedChannels);
            m.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--memory"), QString::fromLatin1(n)});
            m.waitForFinished(-1);
        }
        return rc;
    }
    QGuiApplication app(argc, argv);
    // A non-numeric argument reads as 0, which qMax raises to 1.
    const int n = qMax(1, QString::fromLocal8Bit(argv[1]).toInt());
    const int rounds = argc >= 3 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    // --preview is recognised only as the third argument, after ROUNDS.
    const bool withPdf = !(argc >= 4 && QByteArray(argv[3]) == "--preview");
    return compare(n, rounds, withPdf);
}
