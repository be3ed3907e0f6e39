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
void setPlatformProvider(const Provider *p) { g_platform = p ? p : &g_pdfOnly; }

QString pdfFolder()
{
    const QString def = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                        + QStringLiteral("/Orvane PDF");
    QString folder = RegReadString(QStringLiteral("PdfFolder"), def);
    if (folder.trimmed().isEmpty())
        folder = def;
    QDir().mkpath(folder);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString newPdfJobPath(const QString &documentName)
{
    QString base = documentName;
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("Orvane");
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString folder = pdfFolder();
    QString path = folder + base + QLatin1Char('-') + stamp + QStringLiteral(".pdf");
    // A job being written is under the name with ".part" added.
    // A link counts as there, even one that leads nowhere.
    const auto there = [](const QString &p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
    };
    const auto taken = [&there](const QString &p) { return there(p) || there(p + QStringLiteral(".part")); };
    for (int n = 2; taken(path); ++n)
        path = folder + base + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf");
    return path;
}

} // namespace Printers
