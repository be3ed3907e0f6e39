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

// The built-in PDF printer: one file per job, the whole sheet painted. The
// job writes under a temporary name and takes the job's name only when it
// has been written whole: a run that ends abnormally leaves no file that
// looks like a finished job.
class PdfTarget : public PrintTarget {
public:
    PdfTarget(const QString &path, const QString &documentName, const PageSetup &setup)
        : m_path(path), m_file(path + QStringLiteral(".part")), m_writer(&m_file)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_error = m_file.errorString();
        m_writer.setResolution(1200);
        m_writer.setTitle(documentName);
        m_writer.setCreator(QStringLiteral("Orvane"));
        m_writer.setPageLayout(setup.pageLayout());
    }
    ~PdfTarget() override
    {
        if (!m_done) {
            m_file.close();
            m_file.remove();
        }
    }
    QPaintDevice *device() override { return &m_writer; }
    qreal resolution() const override { return m_writer.resolution(); }
    bool newPage() override { return m_writer.newPage(); }
    bool finish() override
    {
        const bool written = m_file.isOpen() && m_file.flush() && m_file.error() == QFileDevice::NoError;
        const bool full = m_file.error() == QFileDevice::ResourceError;
        if (m_error.isEmpty() && !written)
            m_error = m_file.errorString();
        m_file.close();
        if (!written || !m_file.rename(m_path)) {
            if (m_error.isEmpty())
                m_error = m_file.errorString();
            if (full)
                m_error = QStringLiteral("ディスクの空き容量が足りません。\n") + m_error;
            return false;
        }
        m_done = true;
        return true;
    }
    void abort() override {}
    QString error() const override { return m_error; }

private:
    QString m_path;
    QFile m_file;
    QPdfWriter m_writer;
    QString m_error;
    bool m_done = false;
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
    m_error.clear();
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
        m_error = m_target->error();
        m_painter.reset();
        m_target.reset();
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
    m_error = m_target->error();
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

QString PrintJob::failureMessage(const QString &printerName) const
{
    const QString text = QStringLiteral("プリンタ「%1」への印刷に失敗しました。").arg(printerName);
    return m_error.isEmpty() ? text : text + QLatin1Char('\n') + m_error;
}

void PrintJob::abort()
{
    if (!isActive())
        return;
    m_target->abort();
    m_painter->end();
    m_painter.reset();
    m_target.reset();   // a PDF file under its temporary name is removed
}
