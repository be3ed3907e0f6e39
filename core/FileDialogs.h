#pragma once
#include <QString>

class QFileInfo;
class QWidget;

// File choice dialogs of the program. Every dialog goes through here so
// that tests can answer them without a window on the screen.
namespace FileDialogs {

// The chosen file, or empty when cancelled.
QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
// The chosen folder, or empty when cancelled.
QString folder(QWidget *parent, const QString &caption, const QString &dir);

class Backend {
public:
    virtual ~Backend() = default;
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString folder(QWidget *parent, const QString &caption, const QString &dir) = 0;
};

// The file list's texts: a size in バイト below 1 KB, else in KB, MB or
// GB ("804 バイト", "1.5 KB", "245 KB"); a type as "フォルダ", or the
// suffix's file type ("CSV ファイル"; "ファイル" for a suffix of more than
// four letters or digits, or none).
QString sizeText(qint64 bytes);
QString typeText(const QFileInfo &info);

// Replaces the backend (nullptr restores the program's dialogs).
void setBackend(Backend *backend);
// The program's dialogs, installed at start (core/ui); without them every
// dialog counts as cancelled.
void setProgramBackend(Backend *backend);

} // namespace FileDialogs
