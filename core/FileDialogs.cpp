#include "core/FileDialogs.h"

#include <QFileDialog>

namespace {

class PlatformDialogs : public FileDialogs::Backend {
public:
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString folder(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
};

PlatformDialogs g_platform;
FileDialogs::Backend *g_backend = &g_platform;

} // namespace

namespace FileDialogs {

QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return g_backend->openFile(parent, caption, dir, filter);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return g_backend->saveFile(parent, caption, dir, filter);
}

QString folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return g_backend->folder(parent, caption, dir);
}

void setBackend(Backend *backend) { g_backend = backend ? backend : &g_platform; }

} // namespace FileDialogs
