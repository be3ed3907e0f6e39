#pragma once
#include <QString>

#include <string>

namespace Maintenance::Internal {

// SQLite follows the links in a file's name before it opens the file, and
// opens it again by name whenever it likes: a file opened and checked here
// would not be the file it reads or writes once another user of the folder
// has put something else (a link to a file of his choosing, a pipe) under
// the name. A file registered here (ThroughDescriptor: its name as given,
// absolute) is opened by SQLite's own file access through the descriptor
// that was checked, by the name /proc/self/fd/N, which the system opens
// anew as that very file whatever stands under the file's name since; and
// when SQLite looks whether the name is a link, it is told what the
// descriptor holds, so that the name is kept as it stands. Its working
// files (-journal, -wal, -shm) keep their names beside it and are opened as
// before, never through a link. Every other name is handled as before.

// Whether SQLite's own file access goes through the descriptors registered;
// false when it cannot be set up.
bool descriptorHooks();

// While it lives, SQLite opens the file named path through fd.
class ThroughDescriptor {
public:
    ThroughDescriptor() = default;
    // Named as SQLite names it: its folder's links resolved, the file's
    // own name as it stands.
    ThroughDescriptor(const QString &path, int fd);
    ~ThroughDescriptor();
    ThroughDescriptor(const ThroughDescriptor &) = delete;
    ThroughDescriptor &operator=(const ThroughDescriptor &) = delete;
    bool registered() const { return m_registered; }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    bool m_registered = false;
};

} // namespace Maintenance::Internal
