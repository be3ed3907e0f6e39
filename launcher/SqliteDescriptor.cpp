/*
 * Lets SQLite open certain files through a descriptor that is already open, rather than by their
 * name. descriptorHooks replaces the "open" and "lstat" system calls of the "unix" VFS, once, with
 * wrappers. The wrappers look each name up in a map shared under a mutex. ThroughDescriptor adds
 * its name to that map when it is constructed and removes it when destroyed, but only if it was
 * the one that added it.
 */
#include "launcher/SqliteDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>

namespace Maintenance::Internal {

namespace {

const char kDescriptorPrefix[] = "/proc/self/fd/";

sqlite3_syscall_ptr g_baseOpen = nullptr;

sqlite3_syscall_ptr g_baseLstat = nullptr;

// The files opened through their descriptor, by their names.
std::mutex g_throughMutex;
std::map<std::string, int> g_through;

// Returns -1 for a null or unregistered name. The match is on the exact string, so the key must be
// spelled the way SQLite spells the path.
int descriptorOf(const char *name)
{
    if (!name)
        return -1;
    const std::lock_guard<std::mutex> lock(g_throughMutex);
    const auto it = g_through.find(name);
    return it == g_through.end() ? -1 : it->second;
}

int descriptorOpen(const char *name, int flags, int mode)
{
    const auto baseOpen = reinterpret_cast<int (*)(const char *, int, int)>(g_baseOpen);
    if (const int fd = descriptorOf(name); fd >= 0) {
        // The file itself, never made anew.
        const QByteArray own = kDescriptorPrefix + QByteArray::number(fd);
        // The file already exists, so O_CREAT and O_EXCL are cleared, since O_EXCL would make the
        // open fail. O_NOFOLLOW is cleared because /proc/self/fd/N is itself a link.
        return baseOpen(own.constData(), flags & ~(O_NOFOLLOW | O_CREAT | O_EXCL), mode);
    }
    return baseOpen(name, flags, mode);
}

int descriptorLstat(const char *name, struct stat *st)
{
    // fstat describes the open file, never a link, so SQLite finds nothing to resolve under the
    // name.
    if (const int fd = descriptorOf(name); fd >= 0)
        return ::fstat(fd, st);
    return reinterpret_cast<int (*)(const char *, struct stat *)>(g_baseLstat)(name, st);
}

} // namespace

bool descriptorHooks()
{
    // A static local runs the setup once. The result is kept, failure included, for every later
    // call.
    static const bool installed = [] {
        sqlite3_vfs *base = sqlite3_vfs_find("unix");
        if (!base || base->iVersion < 3 || !base->xGetSystemCall || !base->xSetSystemCall)
            return false;
        g_baseOpen = base->xGetSystemCall(base, "open");
        g_baseLstat = base->xGetSystemCall(base, "lstat");
        if (!g_baseOpen || !g_baseLstat)
            return false;
        if (base->xSetSystemCall(base, "lstat", reinterpret_cast<sqlite3_syscall_ptr>(&descriptorLstat)) != SQLITE_OK)
            return false;
        return base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(&descriptorOpen)) == SQLITE_OK;
    }();
    return installed;
}

ThroughDescriptor::ThroughDescriptor(const QString &path, int fd)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty when the folder does not exist, and the plain absolute folder is
    // used instead.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    m_name = QFile::encodeName((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName())
                 .toStdString();
    const std::lock_guard<std::mutex> lock(g_throughMutex);
    // emplace leaves an existing entry alone. A second object with the same name gets m_registered
    // false, its fd is never used, and its destructor keeps the first entry.
    m_registered = g_through.emplace(m_name, fd).second;
}

ThroughDescriptor::~ThroughDescriptor()
{
    if (!m_registered)
        return;
    const std::lock_guard<std::mutex> lock(g_throughMutex);
    g_through.erase(m_name);
}

} // namespace Maintenance::Internal
