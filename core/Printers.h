#pragma once
#include <QString>
#include <QStringList>

// The printer list of the programs: the platform's printers followed by
// one built-in PDF printer. Printing to the PDF printer writes each job as
// a new file in a folder that is a setting ("PdfFolder").
namespace Printers {

// Name of the built-in PDF printer.
QString pdfPrinterName();
bool isPdfPrinter(const QString &name);

class Provider {
public:
    virtual ~Provider() = default;
    virtual QStringList names() const = 0;   // in the platform's order
    virtual QString defaultName() const = 0; // empty when there is none
};

// The list in force; tests replace it (nullptr restores the platform's).
const Provider &provider();
void setProvider(const Provider *p);
// The platform's list, installed at start by the window layer (core/ui);
// without it the list holds the PDF printer alone.
void setPlatformProvider(const Provider *p);

inline QStringList names() { return provider().names(); }
inline QString defaultName() { return provider().defaultName(); }

// Folder of the PDF printer's files, ending in '/'; created on demand.
QString pdfFolder();
// A new, unused file name for one job in that folder:
// DOCUMENT-yyyyMMdd-HHmmss.pdf, or with "-2", "-3"… added when taken.
QString newPdfJobPath(const QString &documentName);
// The name a job takes when the one it chose was taken meanwhile (another
// program's job of the same second): the next number.
QString pdfJobPathAfter(const QString &taken);

// A fixed list, for tests.
class FixedProvider : public Provider {
public:
    FixedProvider(QStringList names, QString def) : m_names(std::move(names)), m_default(std::move(def)) {}
    QStringList names() const override { return m_names; }
    QString defaultName() const override { return m_default; }
private:
    QStringList m_names;
    QString m_default;
};

} // namespace Printers
