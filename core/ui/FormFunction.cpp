/*
 * Holds the function-key bar: twelve caption labels and buttons built in code, one shared instance
 * in frmFunction that Setup creates or moves into each host, and one handler that every click
 * reaches through ClickKey. A button click finds its key number through the Tag property. F1..F12
 * presses are caught by an application-wide event filter that SetKeyHost installs while a host is
 * set.
 */
#include "core/ui/FormFunction.h"

#include "core/StrConv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmFunction *frmFunction = nullptr;

namespace {
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 27;
constexpr int kLabelHeight = 17;
constexpr int kLeft = 4;
constexpr int kGap = 3;       // between the buttons of a group
constexpr int kGroupGap = 12; // between the groups
} // namespace

TfrmFunction::TfrmFunction(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFunction"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(971, 50);
    FormCreate();
}

TfrmFunction::~TfrmFunction()
{
    // Mirrors SetKeyHost, which installs the application filter only while a host is set.
    if (m_keyHost)
        qApp->removeEventFilter(this);
    // Cleared only while it still points here, so no pointer to a freed bar is left behind.
    if (frmFunction == this)
        frmFunction = nullptr;
}

void TfrmFunction::FormCreate()
{
    int x = kLeft;
    for (int key = 1; key <= 12; ++key) {
        auto *label = new QLabel(QStringLiteral(" ") + StrConv(QStringLiteral("F%1").arg(key), scWide), this);
        label->setObjectName(QStringLiteral("lblF%1").arg(key));
        label->setGeometry(x, 3, kButtonWidth, kLabelHeight);
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128)); // navy
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        m_labels[std::size_t(key - 1)] = label;

        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btnF%1").arg(key));
        button->setGeometry(x, 3 + kLabelHeight + 1, kButtonWidth, kButtonHeight);
        // Tag carries the key number 1..12 that ButtonClick reads back through sender.
        button->setProperty("Tag", key);
        // The bar never takes the keyboard focus: the field being edited keeps it.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, &TfrmFunction::ButtonClick);
        FuncButtons[std::size_t(key - 1)] = button;

        // Groups of four: x runs 4, 83, 162, 241 for F1..F4, then after the wider gap 329 for F5
        // (241 + 76 + 12).
        x += kButtonWidth + (key % 4 == 0 ? kGroupGap : kGap);
    }
}

TfrmFunction *TfrmFunction::Setup(QWidget *panelFunction, const QStringList &captions, Handler onClick)
{
    // A bar that already exists is reused: a new host moves it into its own panel and replaces the
    // captions and the handler.
    if (!frmFunction) {
        frmFunction = new TfrmFunction(panelFunction);
    } else if (frmFunction->parentWidget() != panelFunction) {
        frmFunction->setParent(panelFunction);
    }
    frmFunction->move(1, 1);
    // The host's panel shows the whole bar, a pixel around it.
    panelFunction->setMinimumSize(frmFunction->width() + 2, frmFunction->height() + 2);
    for (int key = 1; key <= 12; ++key)
        frmFunction->SetCaption(key, key - 1 < captions.size() ? captions[key - 1] : QString());
    frmFunction->m_handler = std::move(onClick);
    if (!frmFunction->isVisible())
        frmFunction->show();
    return frmFunction;
}

void TfrmFunction::SetKeyHost(QWidget *host, const QList<int> &keys)
{
    // The filter goes on with the first host and comes off when the host is cleared; the key list
    // is replaced on every call.
    if (!m_keyHost && host)
        qApp->installEventFilter(this);
    else if (m_keyHost && !host)
        qApp->removeEventFilter(this);
    m_keyHost = host;
    m_keys = keys;
}

QPushButton *TfrmFunction::FuncButton(int key) const
{
    return key >= 1 && key <= 12 ? FuncButtons[std::size_t(key - 1)] : nullptr;
}

void TfrmFunction::SetCaption(int key, const QString &caption)
{
    if (QPushButton *b = FuncButton(key))
        b->setText(caption);
}

QString TfrmFunction::Caption(int key) const
{
    const QPushButton *b = FuncButton(key);
    return b ? b->text() : QString();
}

void TfrmFunction::SetKeyEnabled(int key, bool enabled)
{
    if (QPushButton *b = FuncButton(key))
        b->setEnabled(enabled);
}

bool TfrmFunction::IsKeyEnabled(int key) const
{
    const QPushButton *b = FuncButton(key);
    return b && b->isEnabled();
}

bool TfrmFunction::ClickKey(int key)
{
    const QPushButton *b = FuncButton(key);
    // A disabled key, a key without a caption or a bar without a handler gives false and runs
    // nothing.
    if (!b || !b->isEnabled() || b->text().isEmpty() || !m_handler)
        return false;
    // A copy: the handler may close the host and with it this bar.
    const Handler handler = m_handler;
    handler(key);
    return true;
}

void TfrmFunction::ButtonClick()
{
    if (const auto *b = qobject_cast<QPushButton *>(sender()))
        ClickKey(b->property("Tag").toInt());
}

int TfrmFunction::FunctionKeyNumber(const QKeyEvent &event)
{
    // Ctrl or Alt with an F-key gives 0 and is left to the window; Shift is not checked, so
    // Shift+F5 gives 5.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return 0;
    const int k = event.key();
    return k >= Qt::Key_F1 && k <= Qt::Key_F12 ? k - Qt::Key_F1 + 1 : 0;
}

bool TfrmFunction::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is taken as well, because a shortcut on the same key would otherwise act
    // before any key press arrives.
    if (!m_keyHost || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees every object's events, so only those aimed at the host or a widget inside it
    // are considered.
    if (!widget || (widget != m_keyHost && !m_keyHost->isAncestorOf(widget)))
        return false;
    const int key = FunctionKeyNumber(*static_cast<QKeyEvent *>(event));
    if (key == 0 || !m_keys.contains(key))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the key comes as a key press, not as a control's shortcut
        return true;
    }
    // The press is consumed even when ClickKey declines, so a listed key never reaches the focused
    // control.
    ClickKey(key);
    return true;
}
