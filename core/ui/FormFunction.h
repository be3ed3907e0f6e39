#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;

// The bar of the twelve function-key buttons F1..F12 (three groups of
// four) on the patient and treatment windows. The host gives the captions
// and one click handler; a button with an empty caption has no function.
// One bar exists at a time, in frmFunction; it is freed with its host.
class TfrmFunction : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFunction(QWidget *parent = nullptr);
    ~TfrmFunction() override;

    // The host's click handler; it gets the key number 1..12.
    using Handler = std::function<void(int key)>;

    // The host's set-up when it shows its bar: creates the bar in
    // panelFunction when there is none (else moves it there), sets the twelve
    // captions (missing ones are empty) and the handler, and shows it.
    static TfrmFunction *Setup(QWidget *panelFunction, const QStringList &captions, Handler onClick);

    // Key preview for the host window: F1..F12 pressed anywhere in host,
    // for the keys listed, click their button when it is enabled and has a
    // function; the listed keys never reach the focused control.
    void SetKeyHost(QWidget *host, const QList<int> &keys);

    // Button of key 1..12 (nullptr outside).
    QPushButton *FuncButton(int key) const;
    void SetCaption(int key, const QString &caption);
    QString Caption(int key) const;
    void SetKeyEnabled(int key, bool enabled);
    bool IsKeyEnabled(int key) const;
    // Runs key's function as a click would: only when the button is enabled
    // and has a caption. True when the handler ran.
    bool ClickKey(int key);

    // 1..12 for F1..F12 (without Ctrl or Alt), else 0.
    static int FunctionKeyNumber(const QKeyEvent &event);

    std::array<QPushButton *, 12> FuncButtons{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void ButtonClick();

    std::array<QLabel *, 12> m_labels{};
    Handler m_handler;
    QPointer<QWidget> m_keyHost;
    QList<int> m_keys;
};

// The bar in use; nullptr when there is none.
extern TfrmFunction *frmFunction;
