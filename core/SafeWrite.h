#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// Writing a file by its name in a folder that other users may write (the
// programs' folder with the settings, the data folder, a shared folder for
// CSV files, a backup disk). The one way every file the programs write by a
// name is made:
// - a new file under a name of its own beside the target, made without
//   following a link and without waiting on a pipe (SafeOpen), held by a
//   lock while it is written (the removal of stopped copies passes over it);
// - its mode and group taken from a model file (the data file, or the file
//   it replaces), made with the owner's bits only first and widened to the
//   model's mode afterwards, so that it is never more open than the model;
// - its data written and synced; its name compared with the file made just
//   before the rename; renamed over the target (a link or a pipe under the
//   target's name is replaced, never written through); the folder synced.
// Any failed step fails the write, and what was made under the name of its
// own is removed again.
namespace SafeWrite {

// The steps of a write, in order.
enum class Step {
    None,
    Create,       // the new file made
    Mode,         // its mode and group given
    Write,        // its data written
    SyncFile,     // its data on the disk
    Check,        // its name still names the file made (before and after the rename)
    Rename,       // renamed into place
    SyncFolder,   // the folder's entry on the disk
    InPlace,      // written in place (a folder that cannot be written)
};

struct Failure {
    Step step = Step::None;
    int error = 0;       // errno of the failed call (0 for Check)
    QString path;        // the target, the name the clerk knows
    bool renamed = false;  // the file had taken the target's name already
    bool failed() const { return step != Step::None; }
};

// How the new file's mode and group are chosen.
struct Sharing {
    // A file whose mode and group the new file takes (read and write bits;
    // the owner always reads and writes). Empty: the plain file the write
    // replaces, when one is there.
    QString like;
    // Whether the plain file replaced is the model when like is empty.
    bool likeReplaced = true;
    // The mode of a file without a model, less the umask.
    mode_t fresh = 0666;
    // A file without a model takes its folder's group and, whatever the
    // umask, the folder's read and write bits for that group (read for
    // others where the folder lets them read): a file of a folder a group
    // shares stays writable by the next clerk of the group.
    bool freshLikeFolder = false;
    // Whether the folder is one where temporaries of stopped writes may be
    // left (removeStoppedTemporaries); not a private folder made for one
    // use and removed again.
    bool sharedFolder = true;
};

// A new file beside a target, written and then put in place by commit().
// One not committed is removed when it goes.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Makes the file beside target, under tempName when given (in target's
    // folder), else under temporaryName(target).
    bool create(const QString &target, const Sharing &sharing = {}, const QString &tempName = {});

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The file's name until it is put in place.
    const QString &path() const { return m_path; }
    const QString &target() const { return m_target; }

    bool write(const QByteArray &bytes);
    // Whether the name of its own still names the file made here (another
    // user of the folder may have put something else under it).
    bool stillMade() const;
    // Data synced, name compared, renamed over the target (replace false:
    // never over a file there, EEXIST), the name compared again, folder
    // synced. A failure before the rename removes the file; one after it
    // (the folder's sync) leaves the file in place under the target's name.
    bool commit(bool replace = true);
    // The same, never over a file there: when the target's name is taken
    // (a link included) the file takes nameAfter(taken) instead, and so on
    // until a name is free. target() is then the name it took.
    bool commitUnderFreeName(const std::function<QString(const QString &taken)> &nameAfter);
    // Removes the file when its name still names it, and lets go of it.
    void discard();

    const Failure &failure() const { return m_failure; }

private:
    bool commitAs(bool replace, const std::function<QString(const QString &taken)> &nameAfter);
    bool fail(Step step, int error, bool renamed = false);
    void close();

    int m_fd = -1;
    QString m_path;
    QString m_target;
    struct stat m_made {};
    Failure m_failure;
};

struct Options {
    Sharing sharing;
    // Settings: when the folder cannot be written, the file is written in
    // place, only when it is a plain file opened without following a link.
    bool inPlaceWhenFolderLocked = false;
    // A plain file under the name that the user may not write is refused,
    // as it would be written in place.
    bool refuseReadOnly = true;
    // Anything but a plain file under the name (a link, a pipe, a folder)
    // is refused instead of replaced: a file the write changes (settings)
    // must not lose what a link led to.
    bool refuseNotPlain = false;
};

// What a write that changes a file reads of it first: the bytes of the
// plain file under the name, read without following a link or waiting on
// a pipe; empty when nothing is there. Nothing, with the reason in
// *failure (step Create), when something other than a plain file is there,
// when it cannot be read or is larger than limit.
std::optional<QByteArray> readReplaced(const QString &target, qint64 limit, Failure *failure = nullptr);

// Writes bytes as the whole file target, by the steps above. False with
// the failed step in *failure.
bool writeFile(const QString &target, const QByteArray &bytes, const Options &options = {},
               Failure *failure = nullptr);

// Why a write failed, in the clinic's words, with the target on its own line.
QString reasonText(const Failure &failure);

// The one table of the system's errors in the clinic's words: what the
// error errno of a file being written (at step) means, without the file.
QString errorText(int error, Step step = Step::None);

// The name of a temporary file beside target:
// TARGET.orvane-tmp-MACHINE-PID-RANDOM, MACHINE eight hex digits naming the
// computer, PID the writing process, RANDOM eight hex digits. TARGET is the
// target's name cut short (at a whole character) where the whole would
// not leave room for a working file's ending (SQLite's "-journal") within
// the file system's limit of a name (255 bytes).
QString temporaryName(const QString &target);
QString temporaryCopyName(const QString &target, const QString &machine, qint64 pid, quint32 random);
// MACHINE of this computer.
QString thisMachine();

// What a file name beside a target says of the temporary it belongs to:
// a temporary of temporaryName(), or a working file SQLite made beside one
// ("-journal", "-wal", "-shm").
struct Temporary {
    QString copy;       // the temporary's own name (without a working file's ending)
    QString machine;    // MACHINE
    qint64 pid = 0;     // PID
};
std::optional<Temporary> parseTemporary(const QString &fileName);

// Removes from folder the temporaries of writes that stopped (a program
// killed, a computer that went down), with the working files beside them:
// one of this computer whose process has ended and whose lock nobody
// holds; one of another computer only once it has not changed for a day
// (its process may still run there). A PDF job's temporary of an earlier
// version ("NAME.pdf.part") goes by the day's rule. Anything but a plain
// file under such a name is left alone. Returns the names removed.
// The first file a program makes in a folder (NewFile) removes them there.
QStringList removeStoppedTemporaries(const QString &folder);

// Gives from the name to in one step, never over a file there: false with
// EEXIST when to is taken.
bool renameNoReplace(const QString &from, const QString &to);

// Syncs a folder's entries to the disk; false with errno set.
bool syncFolder(const QString &folder);

// Whether the process of that id still runs on this computer (another
// user's too).
bool processRuns(qint64 pid);

namespace Testing {
// The calls that give a file made its mode and group. A hook answering an
// errno fails the call with it (a file system that holds no modes answers
// ENOSYS or EPERM); 0 lets the call run. Empty clears it.
enum class ModeCall { Chown, Chmod };
void setModeHook(std::function<int(ModeCall call, const QString &path)> hook);
// The steps Create, SyncFile, Rename and SyncFolder, as a disk failing
// there would fail them (a folder that cannot be written fails Create with
// EACCES): a hook answering an errno fails the step with it. path: the
// target made for, the file synced, the target renamed to, the folder
// synced. Empty clears it.
void setStepHook(std::function<int(Step step, const QString &path)> hook);
// The next write in each folder looks for stopped temporaries there again,
// as the first write of a program just started does.
void lookForStoppedAgain();
} // namespace Testing

} // namespace SafeWrite
