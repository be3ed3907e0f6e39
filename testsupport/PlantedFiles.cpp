/*
 * Helpers for tests that plant a link, a dangling link, a pipe or a folder where the code under
 * test may write, and then check that it was left alone. plant makes the object and records its
 * name and target path; untouched and targetUntouched check it afterwards and log the first change
 * they find; addPlantedRows adds one data row per name and kind. NoHang arms an alarm for its
 * lifetime, so a blocked open on a pipe ends the process through SIGALRM.
 */
#include "testsupport/PlantedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

int modeOf(const QString &path)
{
    struct stat st = {};
    // lstat reads the entry itself rather than a link's target; only the permission bits are kept,
    // and -1 stands for a missing path.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

NoHang::NoHang(unsigned seconds) { ::alarm(seconds); }
NoHang::~NoHang() { ::alarm(0); }

bool Planted::plant(const QString &at)
{
    name = at;
    target = at + QStringLiteral(".target");
    if (kind == QLatin1String("link")) {
        QFile f(target);
        // The target gets known content and mode 0600, so untouched can tell whether a write or a
        // chmod went through the link.
        if (!f.open(QIODevice::WriteOnly) || f.write("secret\n") != 7)
            return false;
        f.close();
        return ::chmod(QFile::encodeName(target).constData(), 0600) == 0 && QFile::link(target, at);
    }
    if (kind == QLatin1String("dangling link"))
        return QFile::link(target, at);
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(at).constData(), 0666) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(at);
    return false;
}

bool Planted::untouched() const
{
    struct stat st = {};
    auto fail = [this](const char *what) {
        qWarning("%s: %s", qPrintable(name), what);
        return false;
    };
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return fail("gone");
    if (kind == QLatin1String("link")) {
        if (!S_ISLNK(st.st_mode))
            return fail("no longer a link");
        if (modeOf(target) != 0600)
            return fail("its target's mode changed");
        if (contentOf(target) != QByteArray("secret\n"))
            return fail("its target's content changed");
    } else if (kind == QLatin1String("dangling link")) {
        if (!S_ISLNK(st.st_mode))
            return fail("no longer a link");
        // A dangling link's target must stay absent, as neither a file nor a new link.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return fail("something was made where it leads");
    } else if (kind == QLatin1String("pipe")) {
        if (!S_ISFIFO(st.st_mode))
            return fail("no longer a pipe");
    } else if (!S_ISDIR(st.st_mode)) {
        return fail("no longer a folder");
    }
    return true;
}

bool Planted::targetUntouched() const
{
    if (kind == QLatin1String("link") && (modeOf(target) != 0600 || contentOf(target) != QByteArray("secret\n"))) {
        qWarning("%s: where it leads was changed", qPrintable(name));
        return false;
    }
    if (kind == QLatin1String("dangling link") && (QFileInfo::exists(target) || QFileInfo(target).isSymLink())) {
        qWarning("%s: something was made where it leads", qPrintable(name));
        return false;
    }
    return true;
}

void addPlantedRows(const QStringList &names)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    for (const QString &name : names) {
        // Folders are not among the rows added here.
        for (const char *kind : {"link", "dangling link", "pipe"})
            QTest::newRow(qPrintable(name + QLatin1Char(' ') + QLatin1String(kind))) << name << QString::fromLatin1(kind);
    }
}

} // namespace TestSupport
