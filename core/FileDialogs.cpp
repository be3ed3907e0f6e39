/*
 * Each dialog goes to the backend set by setBackend while that is not null, else to the program's
 * backend, which setProgramBackend replaces with NoDialogs when given null, so that every dialog
 * then returns an empty string, read as cancelled. The same file also builds the size and type
 * texts of the file list from a byte count and a QFileInfo.
 */
#include "core/FileDialogs.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>


namespace {

// Without windows every dialog is cancelled.
class NoDialogs : public FileDialogs::Backend {
public:
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString folder(QWidget *, const QString &, const QString &) override { return QString(); }
};

NoDialogs g_none;
FileDialogs::Backend *g_program = &g_none;
FileDialogs::Backend *g_backend = nullptr;  // nullptr: the program's

// setProgramBackend never stores null, so there is always a backend to answer.
FileDialogs::Backend &backend() { return g_backend ? *g_backend : *g_program; }

} // namespace

namespace FileDialogs {

QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return backend().openFile(parent, caption, dir, filter);
}

QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return backend().saveFile(parent, caption, dir, filter);
}

QString folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return backend().folder(parent, caption, dir);
}

QString sizeText(qint64 bytes)
{
    if (bytes < 0)
        return QString();
    const QLocale c = QLocale::c();
    if (bytes < 1024)
        return c.toString(bytes) + QStringLiteral(" バイト");
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // The value is cut, not rounded: 10239 bytes is 9.999 KB and shows as 9.9 KB, and 255999 bytes
    // shows as 249 KB.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // One decimal below 10, whole numbers above ("9.5 KB", "245 KB").
    const QString number = value < 10 ? QString::number(std::floor(value * 10) / 10, 'f', 1)
                                      : c.toString(qint64(std::floor(value)));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString typeText(const QFileInfo &info)
{
    if (info.isDir())
        return QStringLiteral("フォルダ");
    // "data.csv" gives "CSV ファイル", while "x.backup" and a name without suffix give plain "ファイル";
    // folders are answered before the suffix is looked at.
    static const QRegularExpression shortSuffix(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    const QString suffix = info.suffix();
    if (shortSuffix.match(suffix).hasMatch())
        return suffix.toUpper() + QStringLiteral(" ファイル");
    return QStringLiteral("ファイル");
}

void setBackend(Backend *b) { g_backend = b; }
void setProgramBackend(Backend *b) { g_program = b ? b : &g_none; }

} // namespace FileDialogs
