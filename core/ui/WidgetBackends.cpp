#include "core/ui/WidgetBackends.h"
#include "core/ui/ButtonKeys.h"
#include "core/FileDialogs.h"
#include "core/Messages.h"
#include "core/Printers.h"
#include "core/report/PrintJob.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

QMessageBox::Icon boxIcon(Messages::Icon icon)
{
    switch (icon) {
    case Messages::Icon::Information: return QMessageBox::Information;
    case Messages::Icon::Warning: return QMessageBox::Warning;
    case Messages::Icon::Error: return QMessageBox::Critical;
    case Messages::Icon::Question: return QMessageBox::Question;
    case Messages::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

class BoxBackend : public Messages::Backend {
public:
    void show(Messages::Icon icon, const QString &text, const QString &caption) override
    {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    bool question(const QString &text, const QString &caption, bool defaultNo) override
    {
        return ask(QMessageBox::Question, text, caption, QStringLiteral("はい(&Y)"), QMessageBox::YesRole,
                   QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, defaultNo);
    }
    bool okCancel(const QString &text, const QString &caption, bool defaultCancel, Messages::Icon icon) override
    {
        return ask(boxIcon(icon), text, caption, QStringLiteral("OK"), QMessageBox::AcceptRole,
                   QStringLiteral("キャンセル"), QMessageBox::RejectRole, defaultCancel);
    }
    bool retryCancel(const QString &text, const QString &caption, Messages::Icon icon) override
    {
        return ask(boxIcon(icon), text, caption, QStringLiteral("再試行(&R)"), QMessageBox::AcceptRole,
                   QStringLiteral("キャンセル"), QMessageBox::RejectRole, false);
    }

private:
    static bool ask(QMessageBox::Icon icon, const QString &text, const QString &caption, const QString &first,
                    QMessageBox::ButtonRole firstRole, const QString &second, QMessageBox::ButtonRole secondRole,
                    bool defaultSecond)
    {
        QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton *a = box.addButton(first, firstRole);
        QPushButton *b = box.addButton(second, secondRole);
        box.setDefaultButton(defaultSecond ? b : a);
        box.setEscapeButton(b);
        box.exec();
        return box.clickedButton() == a;
    }
};

class PlatformDialogs : public FileDialogs::Backend {
public:
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString folder(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
};

class PlatformPrinters : public Printers::Provider {
public:
    QStringList names() const override
    {
        QStringList list = QPrinterInfo::availablePrinterNames();
        list.append(Printers::pdfPrinterName());
        return list;
    }
    QString defaultName() const override
    {
        const QString def = QPrinterInfo::defaultPrinterName();
        return def.isEmpty() ? Printers::pdfPrinterName() : def;
    }
};

// A job on a platform printer through QPrinter, the whole sheet painted.
class PrinterTarget : public PrintTarget {
public:
    explicit PrinterTarget(const QPrinterInfo &info) : m_printer(info, QPrinter::HighResolution) {}
    QPaintDevice *device() override { return &m_printer; }
    qreal resolution() const override { return m_printer.resolution(); }
    bool newPage() override { return m_printer.newPage(); }
    bool finish() override { return m_printer.printerState() != QPrinter::Error; }
    void abort() override { m_printer.abort(); }

    QPrinter m_printer;
};

std::unique_ptr<PrintTarget> platformTarget(const QString &printerName, const QString &documentName,
                                            const PageSetup &setup)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return nullptr;
    auto target = std::make_unique<PrinterTarget>(info);
    target->m_printer.setDocName(documentName);
    target->m_printer.setCreator(QStringLiteral("Orvane"));
    target->m_printer.setFullPage(true);
    target->m_printer.setPageLayout(setup.pageLayout());
    return target;
}

} // namespace

void InstallWidgetBackends()
{
    static BoxBackend boxes;
    static PlatformDialogs dialogs;
    static PlatformPrinters printers;
    Messages::setProgramBackend(&boxes);
    FileDialogs::setProgramBackend(&dialogs);
    Printers::setPlatformProvider(&printers);
    SetPlatformPrintTargets(platformTarget);
    InstallButtonKeys();
}
