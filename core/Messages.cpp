#include "core/Messages.h"

#include <cstdio>

namespace {

QString g_title = QStringLiteral("Orvane");

// Without a screen: the text goes to the error output, questions take
// their default button.
class ConsoleBackend : public Messages::Backend {
public:
    void show(Messages::Icon, const QString &text, const QString &caption) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool question(const QString &text, const QString &caption, bool defaultNo) override
    {
        show(Messages::Icon::None, text, caption);
        return !defaultNo;
    }
    bool okCancel(const QString &text, const QString &caption, bool defaultCancel, Messages::Icon icon) override
    {
        show(icon, text, caption);
        return !defaultCancel;
    }
    bool retryCancel(const QString &text, const QString &caption, Messages::Icon icon) override
    {
        show(icon, text, caption);
        return false;
    }
};

ConsoleBackend g_console;
Messages::Backend *g_program = &g_console;
Messages::Backend *g_backend = nullptr;  // nullptr: the program's

Messages::Backend &backend() { return g_backend ? *g_backend : *g_program; }

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? g_title : caption;
}

} // namespace

namespace Messages {

QString appTitle() { return g_title; }
void setAppTitle(const QString &title) { g_title = title; }

void show(Icon icon, const QString &text, const QString &caption)
{
    backend().show(icon, text, captionOr(caption));
}

void showUntitled(Icon icon, const QString &text)
{
    backend().show(icon, text, QString());
}

bool question(const QString &text, const QString &caption, bool defaultNo)
{
    return backend().question(text, captionOr(caption), defaultNo);
}

bool okCancel(const QString &text, const QString &caption, bool defaultCancel, Icon icon)
{
    return backend().okCancel(text, captionOr(caption), defaultCancel, icon);
}

void notice(const QString &text) { backend().notice(text); }

void Backend::notice(const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

bool retryCancel(const QString &text, const QString &caption, Icon icon)
{
    return backend().retryCancel(text, captionOr(caption), icon);
}

Backend *setBackend(Backend *b)
{
    Backend *old = g_backend;
    g_backend = b;
    return old;
}

void setProgramBackend(Backend *b) { g_program = b ? b : &g_console; }

} // namespace Messages
