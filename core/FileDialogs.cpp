#include "core/FileDialogs.h"


namespace {

// Without windows every dialog is cancelled.
class NoDialogs : public FileDialogs::Backend {
public:
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString folder(QWidget *, const QString &, const QString &) override { return QString(); }
};

NoDialogs g_none;
FileDialogs::Backend *g_program = &g_none;
FileDialogs::Backend *g_backend = nullptr;  // nullptr: the program's

FileDialogs::Backend &backend() { return g_backend ? *g_backend : *g_program; }

} // namespace

namespace FileDialogs {

QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return backend().openFile(parent, caption, dir, filter);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return backend().saveFile(parent, caption, dir, filter);
}

QString folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return backend().folder(parent, caption, dir);
}

void setBackend(Backend *b) { g_backend = b; }
void setProgramBackend(Backend *b) { g_program = b ? b : &g_none; }

} // namespace FileDialogs
