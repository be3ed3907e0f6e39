#pragma once
#include <QString>

// An INI file read and written by the rules of a Windows profile file, as
// IRYO.INI has always been kept by the programs and edited by hand:
// - a value is the whole text after the first "=" of its line, with the
//   blanks around it dropped and one pair of enclosing quotes (" or ')
//   removed; ";" and "," are plain characters;
// - section and key names match without regard to case; the first section
//   and the first key of that name count;
// - writing changes or adds the one line of the key and keeps every other
//   line of the file (comments, other keys, order, line ends) as it was.
// The file is opened for each call and closed again; nothing is cached.
// Text is UTF-8; a file that is not valid UTF-8 is taken as Shift_JIS
// (CP932) and written back in it.
class IniFile {
public:
    explicit IniFile(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }

    // The value, or def when the file, the section or the key is missing.
    QString readString(const QString &section, const QString &key, const QString &def) const;

    // Why the file cannot be read although something is there (a file of
    // another user, a pipe, a folder, a link leading nowhere, a file far
    // too large), in the clinic's words; empty when it can be read or
    // nothing is there.
    QString unreadable() const;

    // Writes the value, creating the file or section when missing. False
    // when the file cannot be written, or when a name or the value would
    // not stay on its own line (a line break, "=" in a key, "]" in a
    // section) or cannot be written in the file's encoding. The file is
    // replaced whole (SafeWrite) with its mode and group; in a folder that
    // cannot be written it is written in place, only when it is a plain
    // file. *why: the reason of a failed write, in the clinic's words.
    bool writeString(const QString &section, const QString &key, const QString &value, QString *why = nullptr);

private:
    QString m_path;
};
