#pragma once
#include <QString>

// Message boxes of the programs. Every box goes through here: models and
// windows alike say what to show or ask, and the backend the program
// installs at start (core/ui: message boxes on the screen) shows it. Tests
// install a fake that answers without a window. Without a backend the text
// goes to the error output and a question takes its default answer.
//
// A model that must refuse or ask should not call the questions itself: it
// returns its refusal (the system's message) and the window asks.
namespace Messages {

enum class Icon { Information, Warning, Error, None, Question };

// The application title, the caption of every message box.
QString appTitle();
void setAppTitle(const QString &title);

// A box with an OK button; caption empty means the application title.
void show(Icon icon, const QString &text, const QString &caption = QString());
inline void info(const QString &text, const QString &caption = QString()) { show(Icon::Information, text, caption); }
inline void warning(const QString &text, const QString &caption = QString()) { show(Icon::Warning, text, caption); }
inline void error(const QString &text, const QString &caption = QString()) { show(Icon::Error, text, caption); }
// A box without an icon.
inline void plain(const QString &text, const QString &caption = QString()) { show(Icon::None, text, caption); }
// A box with an OK button whose caption stays empty.
void showUntitled(Icon icon, const QString &text);

// A Yes/No question; true for Yes. defaultNo makes No the default button.
bool question(const QString &text, const QString &caption = QString(), bool defaultNo = false);
// An OK/Cancel question; true for OK. defaultCancel makes Cancel the default.
bool okCancel(const QString &text, const QString &caption = QString(), bool defaultCancel = false,
              Icon icon = Icon::None);
// A Retry/Cancel question (a device or file that may come back); true for Retry.
bool retryCancel(const QString &text, const QString &caption = QString(), Icon icon = Icon::Warning);

// A passing note that needs no click (where a printed file went): shown for
// a few seconds and gone by itself. Without a screen it goes to the error
// output.
void notice(const QString &text);

// What shows the boxes.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void notice(const QString &text);
    virtual void show(Icon icon, const QString &text, const QString &caption) = 0;
    virtual bool question(const QString &text, const QString &caption, bool defaultNo) = 0;
    virtual bool okCancel(const QString &text, const QString &caption, bool defaultCancel, Icon icon) = 0;
    virtual bool retryCancel(const QString &text, const QString &caption, Icon icon) = 0;
};

// Replaces the backend (nullptr restores the program's); returns the old
// one (nullptr when it was the program's).
Backend *setBackend(Backend *backend);
// The program's backend, installed at start (nullptr: the error output).
void setProgramBackend(Backend *backend);

} // namespace Messages
