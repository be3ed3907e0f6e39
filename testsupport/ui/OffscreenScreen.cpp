#include "testsupport/ui/OffscreenScreen.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>

#include <memory>

namespace TestSupport {

void UseOffscreenScreen(int width, int height)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    // The platform reads its screens from a file named in its options; the
    // file lives as long as the test program.
    static std::unique_ptr<QTemporaryFile> config;
    config = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/orvane-screen-XXXXXX.json"));
    if (!config->open())
        return;
    config->write(QStringLiteral("{\"screens\": [{\"name\": \"clinic\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                 "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                      .arg(width)
                      .arg(height)
                      .toUtf8());
    config->close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config->fileName()));
}

} // namespace TestSupport
