#pragma once
#include <QString>

#include <functional>

// The in-use mark of a database file: a lock file beside it (the file's
// name with "-lock" added). A program that works on the file holds a shared
// lock on it for as long as its connection is open; maintenance that must
// have the file to itself (compaction, restore) takes the exclusive lock,
// which it gets only while no program holds the file. The locks go with
// the process, so a program that dies leaves nothing held. Lock files are
// never deleted: a program may be about to lock the one it opened. A new
// lock file gets the database file's mode (core/SideFile.h).
namespace DatabaseLock {

// Beside the file's real path: a link to the file finds the same lock.
QString lockFilePath(const QString &databaseFile);

// A lock held until the object goes out of scope or release() is called.
class Hold {
public:
    Hold() = default;
    ~Hold() { release(); }
    Hold(Hold &&other) noexcept : m_fd(other.m_fd), m_denied(other.m_denied) { other.m_fd = -1; }
    Hold &operator=(Hold &&other) noexcept;
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    bool held() const { return m_fd >= 0; }
    // Not held because the lock file could not be opened or made (the
    // folder's or the file's permissions), not because of another program.
    bool fileDenied() const { return m_denied; }
    void release();

    // Takes the lock without waiting; not held when another program holds
    // a lock that conflicts or the lock file cannot be opened. The shared
    // lock opens the file for reading only.
    static Hold shared(const QString &databaseFile);
    static Hold exclusive(const QString &databaseFile);

private:
    static Hold take(const QString &databaseFile, bool exclusive);
    int m_fd = -1;
    bool m_denied = false;
};

// The message of a lock file that cannot be opened.
QString deniedText(const QString &databaseFile);

// True while another program holds the file (a shared or exclusive lock on
// its lock file). A file without a lock file is not in use.
bool inUse(const QString &databaseFile);
// True while maintenance has the file to itself (an exclusive lock), so
// that a program would not open it. Creates no lock file.
bool heldAlone(const QString &databaseFile);

// Whether the file is in use (inUse) with no program of this computer
// holding its mark: held from another computer. A lock taken on a file of
// a shared folder from another computer is listed by that computer's
// system only (or, on the computer that serves the folder, as a lock of
// its file service, never as a program's lock of the whole file). False
// when the system's list of locks cannot be read.
bool heldByAnotherComputer(const QString &databaseFile);

namespace Testing {
// The system's table of locks read in place of /proc/locks; empty: the
// system's own.
void setLocksTable(const QString &path);
// Called before each read of the table of locks (a program ending at that
// instant); empty clears it.
void setBeforeLocksRead(std::function<void()> hook);
} // namespace Testing

} // namespace DatabaseLock
