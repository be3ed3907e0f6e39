/*
 * Gives the programs' printer list through a replaceable provider and picks file names for the PDF
 * printer's jobs. provider() returns the provider set by tests when there is one, else the
 * platform's, which falls back to a list holding only the PDF printer. newPdfJobPath builds a
 * cleaned name with a timestamp in the PDF folder, then steps through pdfJobPathAfter until it
 * finds a name that nothing occupies.
 */
#include "core/Printers.h"
#include "core/Clock.h"
#include "core/UnitShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// Without the platform's printers: the PDF printer alone.
class PdfOnlyProvider : public Printers::Provider {
public:
    QStringList names() const override { return {Printers::pdfPrinterName()}; }
    QString defaultName() const override { return Printers::pdfPrinterName(); }
};

PdfOnlyProvider g_pdfOnly;
const Printers::Provider *g_platform = &g_pdfOnly;
const Printers::Provider *g_provider = nullptr;  // nullptr: the platform's

} // namespace

namespace Printers {

QString pdfPrinterName() { return QStringLiteral("Orvane PDF"); }
bool isPdfPrinter(const QString &name) { return name == pdfPrinterName(); }

const Provider &provider() { return g_provider ? *g_provider : *g_platform; }
void setProvider(const Provider *p) { g_provider = p; }
// A null provider puts back the PDF-only list, so provider() always has an object to return.
void setPlatformProvider(const Provider *p) { g_platform = p ? p : &g_pdfOnly; }

QString pdfFolder()
{
    const QString def = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                        + QStringLiteral("/Orvane PDF");
    QString folder = RegReadString(QStringLiteral("PdfFolder"), def);
    // A setting of only whitespace counts as unset and falls back to the Documents default.
    if (folder.trimmed().isEmpty())
        folder = def;
    QDir().mkpath(folder);
    // The trailing '/' lets callers append a file name directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString newPdfJobPath(const QString &documentName)
{
    QString base = documentName;
    // Each run of path separators, reserved characters or whitespace becomes one underscore: "Lab
    // report: A" gives "Lab_report_A".
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("Orvane");
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString folder = pdfFolder();
    QString path = folder + base + QLatin1Char('-') + stamp + QStringLiteral(".pdf");
    // A link counts as there, even one that leads nowhere.
    const auto there = [](const QString &p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
    };
    // A second job in the same second gets "-2", a third "-3", and so on.
    while (there(path))
        path = pdfJobPathAfter(path);
    return path;
}

QString pdfJobPathAfter(const QString &taken)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*-\\d{8}-\\d{6})(?:-(\\d+))?\\.pdf$"));
    const QRegularExpressionMatch m = numbered.match(taken);
    if (!m.hasMatch())
        return taken.chopped(taken.endsWith(QLatin1String(".pdf")) ? 4 : 0) + QStringLiteral("-2.pdf");
    // "DOC-yyyyMMdd-HHmmss.pdf" becomes "...-2.pdf"; "...-2.pdf" becomes "...-3.pdf".
    const int n = m.captured(2).isEmpty() ? 2 : m.captured(2).toInt() + 1;
    return m.captured(1) + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf");
}

} // namespace Printers
