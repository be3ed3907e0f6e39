#include "core/ui/Common.h"
#include "core/ui/FormMenu.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QApplication>

#include <algorithm>

void HideMenu()
{
    if (!frmMenu)
        return;
    frmMenu->pnlMenu->hide();
    frmMenu->pnlSubMenu->hide();
    // The layer that holds the panels lies over the task windows: hidden
    // with them, so the mouse reaches the task windows.
    if (QWidget *layer = frmMenu->pnlMenu->parentWidget())
        layer->hide();
}

void ShowMenu()
{
    if (!frmMenu)
        return;
    if (QWidget *layer = frmMenu->pnlMenu->parentWidget())
        layer->show();
    frmMenu->pnlMenu->show();
    frmMenu->pnlSubMenu->show();
    frmMenu->FocusTaskButton();
}

QPoint ChildWindowPos(const QSize &area, const QSize &window)
{
    return QPoint(std::max(0, (area.width() - window.width()) / 2), std::max(0, (area.height() - window.height()) / 2));
}

void CenterForm(const QWidget *panel, QWidget *form)
{
    form->move(ChildWindowPos(panel->size(), form->size()));
}

namespace {

// Hides the menu and centres the child whenever it is shown.
class ChildWindowWatch : public QObject {
public:
    ChildWindowWatch(QWidget *form, QMdiSubWindow *sub) : QObject(form), m_sub(sub) {}

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            HideMenu();
            if (frmMenu && m_sub) {
                // Centred in the working area: with the menu column hidden
                // it spans the whole window area the task windows lie in.
                m_sub->move(ChildWindowPos(frmMenu->MdiArea()->viewport()->size(), m_sub->size()));
            }
        }
        return false;
    }

private:
    QPointer<QMdiSubWindow> m_sub;
};

} // namespace

void OpenChildWindow(QWidget *form)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!frmMenu) {
        form->show();
        return;
    }
    QMdiSubWindow *sub = frmMenu->MdiArea()->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(form->windowTitle());
    // The window keeps the size it was designed with (when it set one),
    // the frame added around it.
    const QSize designed = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
    sub->adjustSize();
    if (designed.isValid())
        sub->resize(designed.expandedTo(form->minimumSizeHint()) + (sub->size() - form->size()));
    form->installEventFilter(new ChildWindowWatch(form, sub));
    // The form frees itself when it closes; its frame closes with it and
    // the menu comes back. The frame is held as a plain widget: when the
    // frame itself is being destroyed (closed by its own button, or with
    // the main window) it deletes the form from its destructor, and by then
    // it is no longer a sub-window to close or to ask anything.
    QPointer<QWidget> frame = sub;
    QObject::connect(form, &QObject::destroyed, frmMenu, [frame] {
        if (frame && qobject_cast<QMdiSubWindow *>(frame.data()))
            frame->close();
        if (!frmMenu)
            return; // the main window is going, and its task windows with it
        // The menu comes back only when no other task window is open. The
        // list may still hold the frame being destroyed: it is passed over
        // by its address alone.
        const void *const own = frame.data();
        for (QMdiSubWindow *other : frmMenu->MdiArea()->subWindowList())
            if (static_cast<const void *>(other) != own && other->widget())
                return;
        ShowMenu();
    });
    sub->show();
    form->show();
}

bool RaiseIfOpen(QWidget *form)
{
    if (!form)
        return false;
    form->show();
    form->raise();
    form->activateWindow();
    return true;
}

namespace {

// Puts the keyboard back on a control once more after its window's next
// activation has run its own handlers (a window that puts the keyboard on
// its first field whenever it comes to the front), then goes.
class FocusAfterActivation : public QObject {
public:
    FocusAfterActivation(QWidget *window, QWidget *target) : QObject(window), m_target(target)
    {
        window->installEventFilter(this);
        // An activation that does not come (the window was active already).
        QTimer::singleShot(1000, this, [this] { deleteLater(); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            const QPointer<QWidget> target = m_target;
            QTimer::singleShot(0, qApp, [target] {
                if (target && target->isVisible() && target->isEnabled())
                    target->setFocus(Qt::OtherFocusReason);
            });
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_target;
};

} // namespace

void ReturnFocusTo(QWidget *opener)
{
    if (!opener || !opener->isVisible() || !opener->isEnabled())
        return;
    QWidget *window = opener->window();
    opener->setFocus(Qt::OtherFocusReason);
    if (!window->isActiveWindow()) {
        new FocusAfterActivation(window, opener);
        window->activateWindow();
    }
}
