#include "core/IniFile.h"
#include "core/Cp932.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

#include <optional>
#include <vector>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
// Far beyond any settings file the programs write.
constexpr qint64 kIniLimit = 1 << 20;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Drops spaces and tabs at both ends; other white space (an ideographic
// space, for one) belongs to the text.
QString trimBlanks(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

struct Line {
    QString text;   // without its line end
    QString end;    // "\r\n", "\n" or empty on a last line without one
};

// The file as lines, with what it takes to write it back unchanged.
struct Content {
    std::vector<Line> lines;
    bool cp932 = false;
    bool bom = false;
    bool writable = true;   // false when the bytes could not be decoded exactly
};

// A settings file is a few hundred bytes; anything this large is none of ours.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

Content parse(QByteArray bytes);

// Something under the name that a read does not reach: a link leading
// nowhere.
bool somethingThere(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Why the file cannot be read, in the clinic's words; empty when it can
// (or is not there).
QString readFault(const QString &path, const SafeOpen::Read &read)
{
    switch (read.fault) {
    case SafeOpen::Read::Fault::None:
        return {};
    case SafeOpen::Read::Fault::Missing:
        return somethingThere(path) ? QStringLiteral("リンクの先にファイルがありません．") : QString();
    case SafeOpen::Read::Fault::NotPlainFile:
        return SafeOpen::notPlainFileHint();
    case SafeOpen::Read::Fault::TooLarge:
        return QStringLiteral("設定ファイルとしては大きすぎます．");
    case SafeOpen::Read::Fault::Failed:
        break;
    }
    if (read.error == EACCES || read.error == EPERM)
        return QStringLiteral("ファイルを読む権限がありません．");
    return SafeWrite::errorText(read.error);
}

std::optional<Content> load(const QString &path)
{
    // Never waiting on a pipe or reading a device put under the name.
    const SafeOpen::Read read = SafeOpen::readFile(path, kMaxFileBytes);
    if (read.fault == SafeOpen::Read::Fault::Missing)
        return Content{};
    if (!read.ok())
        return std::nullopt;
    return parse(read.bytes);
}

Content parse(QByteArray bytes)
{
    Content c;
    if (bytes.startsWith(kUtf8Bom)) {
        c.bom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        if (auto sjis = Cp932DecodeStrict(bytes)) {
            text = *sjis;
            c.cp932 = true;
        } else {
            text = Cp932Decode(bytes);
            c.cp932 = true;
            c.writable = false;
        }
    }
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), pos);
        Line line;
        if (nl < 0) {
            line.text = text.mid(pos);
            pos = text.size();
        } else {
            line.text = text.mid(pos, nl - pos);
            line.end = QStringLiteral("\n");
            pos = nl + 1;
        }
        if (line.text.endsWith(QLatin1Char('\r'))) {
            line.text.chop(1);
            line.end.prepend(QLatin1Char('\r'));
        }
        c.lines.push_back(line);
    }
    return c;
}

// A section line's name, or nothing when the line is no section line.
std::optional<QString> sectionName(const QString &line)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    return trimBlanks(close > 0 ? t.mid(1, close - 1) : t.mid(1));
}

// Where a key stands in the file.
struct Place {
    int section = -1;   // line of the section, -1 when missing
    int key = -1;       // line of the key, -1 when missing
    int last = -1;      // last line of the section that is not blank
};

Place find(const Content &c, const QString &section, const QString &key)
{
    Place p;
    bool inSection = false;
    for (int i = 0; i < int(c.lines.size()); ++i) {
        const QString &line = c.lines[size_t(i)].text;
        if (const auto name = sectionName(line)) {
            if (inSection)
                break;
            if (name->compare(section, Qt::CaseInsensitive) == 0) {
                inSection = true;
                p.section = p.last = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!trimBlanks(line).isEmpty())
            p.last = i;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (p.key < 0 && eq >= 0 && trimBlanks(line.left(eq)).compare(key, Qt::CaseInsensitive) == 0)
            p.key = i;
    }
    return p;
}

QString valueOf(const QString &line)
{
    QString v = trimBlanks(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const auto c = load(m_path);
    if (!c)
        return def;
    const Place p = find(*c, section, key);
    if (p.key < 0)
        return def;
    return valueOf(c->lines[size_t(p.key)].text);
}

QString IniFile::unreadable() const
{
    return readFault(m_path, SafeOpen::readFile(m_path, kMaxFileBytes));
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value, QString *why)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || section.contains(QLatin1Char(']'))
        || key.contains(QLatin1Char('=')) || trimBlanks(key).isEmpty() || trimBlanks(key).startsWith(QLatin1Char('['))
        || trimBlanks(key).startsWith(QLatin1Char(';')))
        return false;
    // Read as it is replaced: a plain file only, never through a link.
    SafeWrite::Failure failure;
    const std::optional<QByteArray> old = SafeWrite::readReplaced(m_path, kIniLimit, &failure);
    if (!old) {
        if (why)
            *why = SafeWrite::reasonText(failure);
        return false;
    }
    std::optional<Content> c = parse(*old);
    if (!c->writable)
        return false;

    QString eol = QStringLiteral("\n");
    for (const Line &l : c->lines) {
        if (!l.end.isEmpty()) {
            eol = l.end;
            break;
        }
    }
    const Place p = find(*c, section, key);
    if (p.key >= 0) {
        // The key keeps its spelling and what stands before the "=".
        QString &text = c->lines[size_t(p.key)].text;
        text = text.left(text.indexOf(QLatin1Char('=')) + 1) + value;
    } else {
        std::vector<Line> add;
        if (p.section < 0)
            add.push_back({QLatin1Char('[') + section + QLatin1Char(']'), eol});
        add.push_back({key + QLatin1Char('=') + value, eol});
        const size_t at = p.section < 0 ? c->lines.size() : size_t(p.last) + 1;
        if (at > 0 && c->lines[at - 1].end.isEmpty())
            c->lines[at - 1].end = eol;
        c->lines.insert(c->lines.begin() + qsizetype(at), add.begin(), add.end());
    }

    QString text;
    for (const Line &l : c->lines)
        text += l.text + l.end;
    QByteArray bytes;
    if (c->cp932) {
        const auto encoded = Cp932EncodeStrict(text);
        if (!encoded)
            return false;
        bytes = *encoded;
    } else {
        bytes = text.toUtf8();
        if (c->bom)
            bytes.prepend(kUtf8Bom);
    }
    // Replaced whole, keeping its mode and group (a file shared by a group
    // stays writable by it); in a folder that cannot be written, written in
    // place when it is a plain file.
    SafeWrite::Options options;
    options.inPlaceWhenFolderLocked = true;
    options.refuseNotPlain = true;
    options.sharing.freshLikeFolder = true;
    if (SafeWrite::writeFile(m_path, bytes, options, &failure))
        return true;
    if (why)
        *why = SafeWrite::reasonText(failure);
    return false;
}
