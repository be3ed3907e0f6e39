#include "core/ui/WidgetBackends.h"
#include "core/ui/ButtonKeys.h"
#include "core/FileDialogs.h"
#include "core/Messages.h"
#include "core/Printers.h"
#include "core/report/PrintJob.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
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
#include <optional>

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

// Where a note would go with nothing under it: near the bottom of the
// window, centred, and inside the screen.
QPoint PreferredNoticePos(const QSize &note, const QRect &window, const QRect &screen)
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

// The nearest place to preferred, inside area, where a note covers none of
// the controls; none when there is no such place.
std::optional<QPoint> ClearNoticePos(const QSize &note, const QPoint &preferred, const QRect &area,
                                     const QList<QRect> &controls)
{
    const auto clear = [&](const QPoint &at) {
        const QRect r(at, note);
        return std::none_of(controls.begin(), controls.end(), [&r](const QRect &c) { return r.intersects(c); });
    };
    if (area.contains(QRect(preferred, note)) && clear(preferred))
        return preferred;
    const auto distance = [&preferred](const QPoint &at) {
        const qint64 dx = at.x() - preferred.x(), dy = at.y() - preferred.y();
        return dx * dx + dy * dy;
    };
    // Every place of the note inside the area, in steps of a few pixels
    // and its last place at each edge.
    const auto steps = [](int from, int to) {
        QList<int> at;
        for (int v = from; v < to; v += 4)
            at << v;
        if (to >= from)
            at << to;
        return at;
    };
    const QList<int> xs = steps(area.left(), area.right() + 1 - note.width());
    const QList<int> ys = steps(area.top(), area.bottom() + 1 - note.height());
    std::optional<QPoint> best;
    for (int y : ys)
        for (int x : xs) {
            const QPoint at(x, y);
            if ((!best || distance(at) < distance(*best)) && clear(at))
                best = at;
        }
    return best;
}

// Where a note goes. A click on the note only closes it, so a control
// under it could not be reached while it shows: it goes to the place
// nearest its preferred one, inside the window it stands over, that covers
// no control of that window nor of the other windows shown (one of them
// may lie over it, or come to the front when the one over it closes);
// else to such a place clear of its own window's controls; else beside
// the window on the screen; and when there is none, to its preferred place.
QPoint NoticePos(const QSize &note, const QRect &window, const QRect &screen, const QList<QRect> &controls,
                 const QList<QRect> &otherControls = {})
{
    const QPoint preferred = PreferredNoticePos(note, window, screen);
    const QRect area = screen.isValid() ? window.intersected(screen) : window;
    if (const auto at = ClearNoticePos(note, preferred, area, controls + otherControls))
        return *at;
    if (!otherControls.isEmpty())
        if (const auto at = ClearNoticePos(note, preferred, area, controls))
            return *at;
    // Beside the window: under it, else over it.
    if (screen.isValid()) {
        for (const int y : {window.bottom() + 1, window.top() - note.height()}) {
            const QRect r(QPoint(preferred.x(), y), note);
            if (screen.contains(r) && !r.intersects(window))
                return r.topLeft();
        }
    }
    return preferred;
}

// The places on the screen of the controls of a window, which a note must
// leave free: buttons, fields, drop-down lists, lists and grids, scroll
// bars, tab bars, and the title bars of the task windows inside it (their
// buttons). Labels, a preview's page and the grounds are not controls.
QList<QRect> NoticeControls(const QWidget *window)
{
    QList<QRect> rects;
    const auto add = [&rects](const QWidget *w, const QRect &part) {
        if (!part.isEmpty())
            rects << QRect(w->mapToGlobal(part.topLeft()), part.size());
    };
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window)
            continue;
        // The part of it that shows: a control scrolled out of its area
        // lies under nothing.
        const QRect shown = w->visibleRegion().boundingRect();
        if (const auto *sub = qobject_cast<const QMdiSubWindow *>(w)) {
            if (const QWidget *inside = sub->widget())
                add(w, shown.intersected(QRect(0, 0, w->width(), inside->geometry().top())));
            continue;
        }
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
            || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w)
            || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w)
            || qobject_cast<const QPlainTextEdit *>(w))
            add(w, shown);
    }
    return rects;
}

// The window a note stands over: the largest one shown (the preview, the
// main window), not the small printing window that is active when a job
// ends: at its foot the note would lie over the preview's toolbar.
// A window shown on the screen that a note may stand over.
bool shownWindow(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && !w->isMinimized() && type != Qt::ToolTip && type != Qt::Popup && type != Qt::SplashScreen;
}

QWidget *noticeWindow()
{
    QWidget *best = nullptr;
    qint64 bestArea = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!shownWindow(w))
            continue;
        const qint64 area = qint64(w->width()) * w->height();
        if (area > bestArea || (area == bestArea && w->isActiveWindow())) {
            best = w;
            bestArea = area;
        }
    }
    return best;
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
    // A note near the bottom of the largest window shown (or the screen),
    // over none of its controls, that takes no focus and closes itself; a
    // newer note replaces it.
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
        QList<QRect> controls;
        QScreen *screen = QGuiApplication::primaryScreen();
        QList<QRect> otherControls;
        if (QWidget *w = noticeWindow()) {
            area = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            controls = NoticeControls(w);
            for (QWidget *other : QApplication::topLevelWidgets())
                if (other != w && other != label && shownWindow(other))
                    otherControls += NoticeControls(other);
            if (w->screen())
                screen = w->screen();
        } else if (screen) {
            area = screen->availableGeometry();
        }
        label->move(NoticePos(label->size(), area, screen ? screen->availableGeometry() : QRect(), controls,
                              otherControls));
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

// The file list's columns in Japanese whatever the platform's type names:
// sizes in バイト and KB/MB/GB, "フォルダ" and "CSV ファイル" as types, the
// dates as "2026/12/13 10:57", and Japanese column captions.
class JapaneseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole || index.column() == NameColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case SizeColumn:
            return info.isDir() ? QString() : FileDialogs::sizeText(files->size(source));
        case TypeColumn:
            return FileDialogs::typeText(info);
        case DateColumn: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? modified.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
        }
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case NameColumn: return QStringLiteral("名前");
            case SizeColumn: return QStringLiteral("サイズ");
            case TypeColumn: return QStringLiteral("種類");
            case DateColumn: return QStringLiteral("更新日");
            default: break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The widest text each column shows: sizes up to "1,023 バイト" and
// "1,023 KB", types up to a four-letter suffix's.
int columnTextWidth(const QFontMetrics &fm, int column)
{
    QStringList samples;
    switch (column) {
    case JapaneseFileColumns::SizeColumn:
        samples = {FileDialogs::sizeText(1023), FileDialogs::sizeText(1023LL * 1024)};
        break;
    case JapaneseFileColumns::TypeColumn:
        samples = {QStringLiteral("フォルダ"), QStringLiteral("WWWW ファイル"), QStringLiteral("MMMM ファイル")};
        break;
    case JapaneseFileColumns::DateColumn:
        samples = {QStringLiteral("0000/00/00 00:00")};
        break;
    default:
        break;
    }
    int width = 0;
    for (const QString &text : samples)
        width = std::max(width, fm.horizontalAdvance(text));
    return width;
}

// Qt's own file dialog on every platform: its texts in Japanese, the
// columns above, each as wide as its texts need and the names taking
// the rest, at a size that fits a 1024 x 768 screen.
QString runFileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                      QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setProxyModel(new JapaneseFileColumns(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    dialog.resize(std::min(880, area.width() - 40), std::min(540, area.height() - 60));
    for (QTreeView *view : dialog.findChildren<QTreeView *>()) {
        QHeaderView *header = view->header();
        const QFontMetrics fm(view->font());
        for (int column : {JapaneseFileColumns::SizeColumn, JapaneseFileColumns::TypeColumn, JapaneseFileColumns::DateColumn}) {
            const int caption = header->fontMetrics().horizontalAdvance(
                view->model()->headerData(column, Qt::Horizontal).toString());
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, std::max(columnTextWidth(fm, column), caption) + 24);
        }
        header->setStretchLastSection(false);
        header->setSectionResizeMode(JapaneseFileColumns::NameColumn, QHeaderView::Stretch);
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
