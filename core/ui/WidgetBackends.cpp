#include "core/ui/WidgetBackends.h"
#include "core/ui/ButtonKeys.h"
#include "core/FileDialogs.h"
#include "core/Messages.h"
#include "core/Printers.h"
#include "core/report/PrintJob.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>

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

// The owner of a message box: the active window, unless it takes no input
// (the main window while a report builds): a box it owned could not be
// answered.
QWidget *boxOwner()
{
    QWidget *w = QApplication::activeWindow();
    return w && w->isEnabled() ? w : nullptr;
}

// Where a note goes: near the bottom of the window, centred, and inside
// the screen.
QPoint NoticePos(const QSize &note, const QRect &window, const QRect &screen)
{
    QPoint at(window.center().x() - note.width() / 2, window.bottom() - note.height() - 40);
    if (!screen.isValid())
        return at;
    // Whatever the window's size and place, the whole note on the screen,
    // its first line first.
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - note.width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - note.height())));
    return at;
}

class BoxBackend : public Messages::Backend {
public:
    void show(Messages::Icon icon, const QString &text, const QString &caption) override
    {
        QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, boxOwner());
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
    // A note near the bottom of the active window (or the screen) that
    // takes no focus and closes itself; a newer note replaces it.
    void notice(const QString &text) override
    {
        if (m_notice)
            m_notice->close();
        auto *label = new QLabel(text);
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        label->setAttribute(Qt::WA_DeleteOnClose);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setObjectName(QStringLiteral("OrvaneNotice"));
        label->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #808080;"
                                            " padding: 8px 12px; }"));
        label->adjustSize();
        QRect area;
        QScreen *screen = QGuiApplication::primaryScreen();
        if (QWidget *w = QApplication::activeWindow()) {
            area = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (w->screen())
                screen = w->screen();
        } else if (screen) {
            area = screen->availableGeometry();
        }
        label->move(NoticePos(label->size(), area, screen ? screen->availableGeometry() : QRect()));
        label->show();
        QTimer::singleShot(8000, label, &QWidget::close);
        m_notice = label;
    }

private:
    static bool ask(QMessageBox::Icon icon, const QString &text, const QString &caption, const QString &first,
                    QMessageBox::ButtonRole firstRole, const QString &second, QMessageBox::ButtonRole secondRole,
                    bool defaultSecond)
    {
        QMessageBox box(icon, caption, text, QMessageBox::NoButton, boxOwner());
        QPushButton *a = box.addButton(first, firstRole);
        QPushButton *b = box.addButton(second, secondRole);
        box.setDefaultButton(defaultSecond ? b : a);
        box.setEscapeButton(b);
        box.exec();
        return box.clickedButton() == a;
    }

    QPointer<QLabel> m_notice;
};

// The 更新日 column of the file list in the Japanese form
// ("2026/12/13 10:57"), not in the machine's own date form.
class FileDateColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == DateColumn && role == Qt::DisplayRole) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                return modified.isValid() ? modified.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    static constexpr int DateColumn = 3;
};

// Qt's own file dialog on every platform (its texts in Japanese, the dates
// in the Japanese form, the date column wide enough for them).
QString runFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                      QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setProxyModel(new FileDateColumn(&dialog));
    for (QTreeView *view : dialog.findChildren<QTreeView *>()) {
        QHeaderView *header = view->header();
        const QFontMetrics fm(view->font());
        const int text = std::max(fm.horizontalAdvance(QStringLiteral("0000/00/00 00:00")),
                                  header->fontMetrics().horizontalAdvance(
                                      view->model()->headerData(FileDateColumn::DateColumn, Qt::Horizontal).toString()));
        header->resizeSection(FileDateColumn::DateColumn, text + 24);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

class PlatformDialogs : public FileDialogs::Backend {
public:
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    }
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    }
    QString folder(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return runFileDialog(parent, caption, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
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
