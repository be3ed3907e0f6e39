#include "core/report/PrintJob.h"
#include "core/Messages.h"
#include "core/Printers.h"
#include "core/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a PDF job's file is being put in place: the test hook of its
// steps sees those steps alone, not the other files written meanwhile
// (the settings the print dialog saves).
bool &pdfFileCommitting()
{
    static bool committing = false;
    return committing;
}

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

// Bytes the PDF files may still take in all (tests); negative: no limit.
qint64 &pdfSpaceLeft()
{
    static qint64 left = -1;
    return left;
}

// The file of a PDF job. It writes through a buffer of its own and keeps
// the first failed write's error: QFile forgets an error at its next
// write, so a disk that filled up during a page would pass unnoticed, or
// be told only as some failure.
class PdfFile : public QIODevice {
public:
    explicit PdfFile(SafeWrite::NewFile &file) : m_file(file) {}

    bool open(OpenMode mode) override
    {
        // Made always new, beside the job's name (SafeWrite): never through
        // a link, into a pipe or over a file that stands under the name.
        if (!m_file.isOpen()) {
            failed(m_file.failure().error);
            return false;
        }
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // Writes out what is buffered; false when any write failed.
    bool flush()
    {
        if (m_file.isOpen())
            writeOut();
        if (isOpen())
            QIODevice::close();
        return m_errno == 0;
    }
    // The error of the first write that failed (0: none).
    int errorNumber() const { return m_errno; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_errno != 0)
            return -1;
        m_buffer.append(data, len);
        if (m_buffer.size() >= kChunk && !writeOut())
            return -1;
        return len;
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;

    bool writeOut()
    {
        const char *p = m_buffer.constData();
        qint64 left = m_buffer.size();
        while (m_errno == 0 && left > 0) {
            qint64 n = left;
            if (pdfSpaceLeft() >= 0)
                n = qMin(n, pdfSpaceLeft());
            const ssize_t written = n > 0 ? ::write(m_file.fd(), p, size_t(n)) : -1;
            if (written < 0 && n > 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                failed(n > 0 && written < 0 ? errno : ENOSPC);
                break;
            }
            if (pdfSpaceLeft() >= 0)
                pdfSpaceLeft() -= written;
            p += written;
            left -= written;
        }
        m_buffer.clear();
        return m_errno == 0;
    }
    void failed(int errnum)
    {
        if (m_errno == 0)
            m_errno = errnum;
        setErrorString(QString::fromLocal8Bit(strerror(errnum)));
    }

    SafeWrite::NewFile &m_file;
    int m_errno = 0;
    QByteArray m_buffer;
};

// The built-in PDF printer: one file per job, the whole sheet painted. The
// job writes under a temporary name of its own (SafeWrite's, unique to the
// job) and takes the job's name only when it has been written whole: a run
// that ends abnormally leaves no file that looks like a finished job. It
// never replaces a file in the folder, a link included: when another
// program's job took the name meanwhile (both of the same second), it takes
// the next free one. The file is on the disk under its name (file and
// folder synced) before the job reports success, so that what the run then
// marks as printed survives a power cut with its file.
class PdfTarget : public PrintTarget {
public:
    PdfTarget(const QString &path, const QString &documentName, const PageSetup &setup)
        : m_path(path), m_file(m_new), m_writer(&m_file)
    {
        m_new.create(m_path);
        m_file.open(QIODevice::WriteOnly);
        m_writer.setResolution(1200);
        m_writer.setTitle(documentName);
        m_writer.setCreator(QStringLiteral("Orvane"));
        m_writer.setPageLayout(setup.pageLayout());
    }
    // A job not finished leaves no file: its file under the temporary name
    // goes with m_new.
    ~PdfTarget() override = default;
    QPaintDevice *device() override { return &m_writer; }
    qreal resolution() const override { return m_writer.resolution(); }
    bool newPage() override { return m_writer.newPage() && m_file.errorNumber() == 0; }
    bool finish() override
    {
        if (!m_file.flush())
            return false;
        pdfFileCommitting() = true;
        const bool committed = m_new.commitUnderFreeName(Printers::pdfJobPathAfter);
        pdfFileCommitting() = false;
        m_path = m_new.target();
        if (committed)
            return true;
        const SafeWrite::Failure f = m_new.failure();
        m_finishErrno = f.error != 0 ? f.error : EIO;
        m_finishStep = f.step;
        // Not known to be on the disk: the job failed, and its file goes.
        if (f.step == SafeWrite::Step::SyncFolder)
            ::unlink(QFile::encodeName(m_path).constData());
        return false;
    }
    void abort() override {}
    QString outputPath() const override { return m_path; }
    QString error() const override
    {
        const int errnum = m_file.errorNumber() != 0 ? m_file.errorNumber() : m_finishErrno;
        const SafeWrite::Step step = m_file.errorNumber() != 0 ? m_new.failure().step : m_finishStep;
        if (errnum == 0 && step == SafeWrite::Step::None)
            return {};
        return SafeWrite::errorText(errnum, step) + QStringLiteral("\nフォルダ：")
            + QDir::toNativeSeparators(QFileInfo(m_path).absolutePath());
    }

private:
    QString m_path;
    SafeWrite::NewFile m_new;
    PdfFile m_file;
    QPdfWriter m_writer;
    int m_finishErrno = 0;
    SafeWrite::Step m_finishStep = SafeWrite::Step::None;
};

} // namespace

void SetPlatformPrintTargets(PlatformPrintTargetFactory factory) { platformTargets() = std::move(factory); }

void SetPrintedPageObserver(std::function<void(const ReportPage &)> observer) { pageObserver() = std::move(observer); }

void SetPdfSpaceLeft(qint64 bytes) { pdfSpaceLeft() = bytes < 0 ? -1 : bytes; }

void SetPdfFileStepHook(PdfFileStepHook hook)
{
    if (!hook) {
        SafeWrite::Testing::setStepHook({});
        return;
    }
    SafeWrite::Testing::setStepHook([hook = std::move(hook)](SafeWrite::Step step, const QString &path) {
        if (!pdfFileCommitting())
            return 0;
        switch (step) {
        case SafeWrite::Step::SyncFile:
            return hook(PdfFileStep::SyncFile, path) ? 0 : EIO;
        case SafeWrite::Step::Rename:
            return hook(PdfFileStep::Rename, path) ? 0 : EIO;
        case SafeWrite::Step::SyncFolder:
            return hook(PdfFileStep::SyncFolder, path) ? 0 : EIO;
        default:
            return 0;
        }
    });
}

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
    // A PDF file that could not be made fails the start, with its reason.
    m_error = m_target->error();
    if (!m_error.isEmpty()) {
        m_target.reset();
        return false;
    }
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
    if (!isActive())
        return false;
    if (m_pages == 0 || m_target->newPage())
        return true;
    m_error = m_target->error();
    return false;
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
    if (!m_path.isEmpty())
        m_path = m_target->outputPath();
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

QString PrintJob::startFailureMessage(const QString &printerName) const
{
    const QString text = QStringLiteral("プリンタ「%1」で印刷を開始できませんでした。").arg(printerName);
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
