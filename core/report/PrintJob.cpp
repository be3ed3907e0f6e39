#include "core/report/PrintJob.h"
#include "core/Messages.h"
#include "core/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace {

PlatformPrintTargetFactory &platformTargets()
{
    static PlatformPrintTargetFactory factory;
    return factory;
}

std::function<void(const ReportPage &)> &pageObserver()
{
    static std::function<void(const ReportPage &)> observer;
    return observer;
}

// The built-in PDF printer: one file per job, the whole sheet painted.
class PdfTarget : public PrintTarget {
public:
    PdfTarget(const QString &path, const QString &documentName, const PageSetup &setup) : m_writer(path)
    {
        m_writer.setResolution(1200);
        m_writer.setTitle(documentName);
        m_writer.setCreator(QStringLiteral("Orvane"));
        m_writer.setPageLayout(setup.pageLayout());
    }
    QPaintDevice *device() override { return &m_writer; }
    qreal resolution() const override { return m_writer.resolution(); }
    bool newPage() override { return m_writer.newPage(); }
    bool finish() override { return true; }
    void abort() override {}

private:
    QPdfWriter m_writer;
};

} // namespace

void SetPlatformPrintTargets(PlatformPrintTargetFactory factory) { platformTargets() = std::move(factory); }

void SetPrintedPageObserver(std::function<void(const ReportPage &)> observer) { pageObserver() = std::move(observer); }

PrintJob::PrintJob() = default;

PrintJob::~PrintJob()
{
    if (isActive())
        abort();
}

bool PrintJob::begin(const QString &printerName, const QString &documentName, const PageSetup &setup)
{
    if (isActive())
        abort();
    m_pages = 0;
    m_path.clear();
    if (Printers::isPdfPrinter(printerName)) {
        m_path = Printers::newPdfJobPath(documentName);
        m_target = std::make_unique<PdfTarget>(m_path, documentName, setup);
    } else if (platformTargets()) {
        m_target = platformTargets()(printerName, documentName, setup);
    }
    if (!m_target)
        return false;
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_target->device())) {
        m_painter.reset();
        m_target.reset();
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        return false;
    }
    return true;
}

bool PrintJob::nextSheet()
{
    return isActive() && (m_pages == 0 || m_target->newPage());
}

void PrintJob::paintPage(const ReportPage &page)
{
    page.paint(*m_painter, m_target->resolution() / PageSetup::UnitsPerInch);
    ++m_pages;
    if (pageObserver())
        pageObserver()(page);
}

bool PrintJob::printPage(const ReportPage &page)
{
    if (!nextSheet())
        return false;
    paintPage(page);
    return true;
}

bool PrintJob::printPage(const std::function<ReportPage()> &build)
{
    if (!nextSheet())
        return false;
    paintPage(build());
    return true;
}

bool PrintJob::end()
{
    if (!isActive())
        return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    const bool finished = m_target->finish();
    m_target.reset();
    if (ok && finished && !m_path.isEmpty()) {
        // The built-in PDF printer has no paper to show: say where the file went.
        const QFileInfo file(m_path);
        Messages::notice(QStringLiteral("PDFファイルに出力しました（%1ページ）。\nフォルダ：%2\nファイル名：%3")
                             .arg(m_pages)
                             .arg(QDir::toNativeSeparators(file.absolutePath()), file.fileName()));
    }
    return ok && finished;
}

void PrintJob::abort()
{
    if (!isActive())
        return;
    m_target->abort();
    m_painter->end();
    m_painter.reset();
    m_target.reset();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}
