#pragma once
#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Opening the files the programs make or read in a folder that other users
// may write (beside the data files, in the PDF folder): a name that is a
// symbolic link is never followed, nothing waits on a named pipe or a
// device put under the name, and a mode is given only to a file this very
// call has made. Anything but a plain file under the name is refused.
namespace SafeOpen {

enum class Create {
    Never,       // the file must be there
    IfMissing,   // opened when there, made when not
    New,         // made here, never one already there (a link included)
};

struct File {
    int fd = -1;            // open, blocking, close-on-exec; -1 on failure
    bool created = false;   // made by this call
    int error = 0;          // errno of a failure (ELOOP: a link under the name; ENXIO: no plain file)
    bool ok() const { return fd >= 0; }
};

// Opens path with access (O_RDONLY, O_WRONLY or O_RDWR, plus O_TRUNC or
// O_APPEND). A file made here gets exactly newMode when setMode is true
// (whatever the umask), otherwise newMode less the umask.
File open(const QString &path, int access, Create create, mode_t newMode = 0666, bool setMode = false);

// The same, for callers that keep to a descriptor and errno.
int openFd(const QString &path, int access, Create create, mode_t newMode = 0666, bool setMode = false);

// Whether something other than a plain file stands under the name: a
// link (even one to a plain file), a named pipe, a device, a folder.
bool notPlainFile(const QString &path);

// What to do about a name that holds something other than a plain file,
// in the clinic's words.
QString notPlainFileHint();

// Reading a file by a name a clerk or the settings give: a link is followed
// to the file it leads to, the file is opened without waiting and read only
// when it is a plain file, and never more than limit bytes of it (a file
// larger than that, or one that grows past it while it is read, is refused).
struct Read {
    enum class Fault {
        None,
        Missing,        // nothing under the name (a link leading nowhere included)
        NotPlainFile,   // a pipe, a device, a folder, or a link to one
        TooLarge,       // more than the limit
        Failed,         // any other error of the system (error)
    };
    QByteArray bytes;
    Fault fault = Fault::None;
    int error = 0;     // errno of the failure
    bool ok() const { return fault == Fault::None; }
};
Read readFile(const QString &path, qint64 limit);

// The same read of a file already opened (fd, which it closes): never more
// than limit bytes.
Read readOpened(int fd, qint64 limit);

// The same open alone: a descriptor (blocking, close-on-exec) of the plain
// file the name leads to, or -1 with errno (ENXIO: no plain file).
int openToRead(const QString &path);

// Whether the name leads to a plain file (a link to one included): what
// SQLite may open by that name without waiting.
bool leadsToPlainFile(const QString &path);

} // namespace SafeOpen
