#include "core/Launcher.h"
#include "core/Messages.h"

#include <QFile>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

int StartProgram(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    if (file.isEmpty())
        return ENOENT;
    char *argv[] = {const_cast<char *>(file.constData()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, file.constData(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        return rc;
    // The started program is not watched; only its exit status is collected
    // so that it does not linger as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return 0;
}

bool ExecProgram(const QString &path)
{
    const int rc = StartProgram(path);
    if (rc == 0)
        return true;
    Messages::show(Messages::Icon::Information, QStringLiteral("起動できませんでした ") + QString::number(rc));
    return false;
}
