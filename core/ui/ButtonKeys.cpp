#include "core/ui/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

const char KeepEnterProperty[] = "orvaneKeepsEnter";

bool isEnterPress(const QKeyEvent &k)
{
    const Qt::KeyboardModifiers mods = k.modifiers() & ~Qt::KeypadModifier;
    return (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// Presses the focused button on Enter before the button's own handling,
// which in a plain window lets Enter pass to the window unused.
class EnterOnButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || !button->hasFocus())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnterPress(*key) || KeepsEnterKey(button))
            return false;
        // A held key presses the button once.
        if (!key->isAutoRepeat() && button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }
};

// The focus mark: a dotted frame inside the face of a focused push button,
// in the colour of its caption, whatever colours the button has.
class FocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button || (button->features & QStyleOptionButton::Flat))
            return;
        const QRect mark = option->rect.adjusted(4, 4, -5, -5);
        if (mark.width() < 4 || mark.height() < 4)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
        painter->drawRect(mark);
        painter->restore();
    }
};

} // namespace

void InstallButtonKeys()
{
    static EnterOnButton *filter = nullptr;
    if (filter)
        return;
    filter = new EnterOnButton(qApp);
    qApp->installEventFilter(filter);
    QApplication::setStyle(new FocusMarkStyle(QApplication::style()->name()));
}

void KeepEnterKey(QWidget *window)
{
    if (window)
        window->setProperty(KeepEnterProperty, true);
}

bool KeepsEnterKey(const QWidget *w)
{
    // Up to its own window: a dialog or message box opened over such a
    // window is a window of its own.
    for (; w; w = w->parentWidget()) {
        if (w->property(KeepEnterProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}
