#include "core/report/PrintJob.h"
#include "core/Printers.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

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
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_path = Printers::newPdfJobPath(documentName);
        m_printer->setOutputFileName(m_path);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (info.isNull())
            return false;
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    m_printer->setDocName(documentName);
    m_printer->setCreator(QStringLiteral("Orvane"));
    m_printer->setFullPage(true);
    m_printer->setPageLayout(setup.pageLayout());
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_printer.reset();
        return false;
    }
    return true;
}

bool PrintJob::printPage(const ReportPage &page)
{
    if (!isActive())
        return false;
    if (m_pages > 0 && !m_printer->newPage())
        return false;
    page.paint(*m_painter, m_printer->resolution() / PageSetup::UnitsPerInch);
    ++m_pages;
    return true;
}

bool PrintJob::end()
{
    if (!isActive())
        return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    const bool error = m_printer->printerState() == QPrinter::Error;
    m_printer.reset();
    return ok && !error;
}

void PrintJob::abort()
{
    if (!isActive())
        return;
    if (m_path.isEmpty())
        m_printer->abort();
    m_painter->end();
    m_painter.reset();
    m_printer.reset();
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}
