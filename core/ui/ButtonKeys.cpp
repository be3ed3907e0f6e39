#include "core/ui/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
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

// Where no window manager hands the keyboard on, a dialog or message box
// that closes leaves the program without an active window: keys go nowhere
// until a click. The window it was opened over takes the keyboard back.
class KeyboardBackAfterDialog : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        auto *dialog = qobject_cast<QWidget *>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal())
            return false;
        const QPointer<QWidget> closed(dialog);
        const QPointer<QWidget> below(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr);
        QTimer::singleShot(0, qApp, [closed, below] {
            const QWidget *active = QApplication::activeWindow();
            if (active && active != closed && active->isVisible())
                return;
            // Another dialog still open, else the window below, else the
            // program's main window.
            QWidget *next = QApplication::activeModalWidget();
            if (!next && below && below->isVisible())
                next = below;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (!next && qobject_cast<QMainWindow *>(top) && top->isVisible() && top->isEnabled())
                    next = top;
            if (next && next != closed)
                next->activateWindow();
        });
        return false;
    }
};

// Draws the focus mark: a dotted frame in the given colour, when the rect
// leaves room for one.
void drawFocusMark(QPainter *painter, const QRect &mark, const QColor &colour)
{
    if (mark.width() < 4 || mark.height() < 4)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1, Qt::DotLine));
    painter->drawRect(mark);
    painter->restore();
}

// The focus mark of the focused control, shown from the moment it has the
// focus (not only after a Tab, as the platform styles do), whatever colours
// it has: a dotted frame inside the face of a push button and inside the
// field of a drop-down list, in the colour of its text; around the caption
// of a radio button or a check box, in the caption's colour.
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
        drawFocusMark(painter, option->rect.adjusted(4, 4, -5, -5), option->palette.color(QPalette::ButtonText));
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Radio buttons and check boxes ask for the frame around their
        // caption; a push button has its own mark above.
        if (element == PE_FrameFocusRect && (qobject_cast<const QRadioButton *>(widget)
                                             || qobject_cast<const QCheckBox *>(widget))) {
            drawFocusMark(painter, option->rect.adjusted(-2, 0, -1, -1), option->palette.color(QPalette::WindowText));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ComboBox || !(option->state & State_HasFocus))
            return;
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (!combo || combo->editable)
            return;
        const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
        drawFocusMark(painter, field.adjusted(-2, 1, 1, -2), option->palette.color(QPalette::ButtonText));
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
    qApp->installEventFilter(new KeyboardBackAfterDialog(qApp));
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
