#pragma once
#include <QString>

class QWidget;

// Message boxes of the program. Every box goes through here so that tests
// can answer them without a dialog on the screen.
namespace Messages {

enum class Icon { Information, Warning, Error };

// The application title, the caption of every message box.
QString appTitle();
void setAppTitle(const QString &title);

// A box with an OK button; caption empty means the application title.
void show(Icon icon, const QString &text, const QString &caption = QString());
inline void info(const QString &text, const QString &caption = QString()) { show(Icon::Information, text, caption); }
inline void warning(const QString &text, const QString &caption = QString()) { show(Icon::Warning, text, caption); }
inline void error(const QString &text, const QString &caption = QString()) { show(Icon::Error, text, caption); }

// A Yes/No question; true for Yes. defaultNo makes No the default button.
bool question(const QString &text, const QString &caption = QString(), bool defaultNo = false);

// What shows the boxes; the default one uses QMessageBox.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void show(Icon icon, const QString &text, const QString &caption) = 0;
    virtual bool question(const QString &text, const QString &caption, bool defaultNo) = 0;
};

// Replaces the backend (nullptr restores the default); returns the old one.
Backend *setBackend(Backend *backend);

} // namespace Messages
