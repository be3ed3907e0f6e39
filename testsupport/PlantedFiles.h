#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// What another user of a shared folder can put under a name the programs
// use, and the checks that it was neither followed nor waited on.
namespace TestSupport {

// The mode bits of path itself (a link's own when it is one); -1 when
// nothing is there.
int modeOf(const QString &path);
// The bytes of a file, or "(none)".
QByteArray contentOf(const QString &path);

// A program that waits on a pipe would hold a test for ever: the test
// program ends instead after a while (SIGALRM), which fails it.
class NoHang {
public:
    explicit NoHang(unsigned seconds = 60);
    ~NoHang();
    NoHang(const NoHang &) = delete;
    NoHang &operator=(const NoHang &) = delete;
};

// kind: "link" (to a file of someone else's, 0600, "secret\n"), "dangling
// link" (to a name nothing is under), "pipe", "folder".
struct Planted {
    QString kind;
    QString name;
    QString target;   // a link's target, beside it
    // Puts it under the name; false when that failed.
    bool plant(const QString &at);
    // The target as it was and the planted thing still in place; false,
    // with a warning saying what changed, otherwise.
    bool untouched() const;
    // Only where a link leads unchanged (the planted thing itself may have
    // been taken away).
    bool targetUntouched() const;
};

// Rows "NAME KIND" of the columns name and kind, for each name and each
// kind of link and pipe.
void addPlantedRows(const QStringList &names);

} // namespace TestSupport
