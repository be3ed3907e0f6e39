#include "core/UnitShare.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

namespace {

const QString kKey = QStringLiteral("SOFTWARE/ORVANE/");
const QString kIntTag = QStringLiteral("dword:");
const QString kStrTag = QStringLiteral("sz:");
const QString kDateTag = QStringLiteral("date:");
// Far beyond any settings file the programs write.
constexpr qsizetype kSettingsLimit = 1 << 20;

// A copy for QSettings in a private folder of this user's, made for one use.
bool writeWorkingCopy(const QString &copy, const QByteArray &bytes)
{
    SafeWrite::Options options;
    options.sharing.sharedFolder = false;
    return SafeWrite::writeFile(copy, bytes, options);
}

// The values of a settings file's bytes. QSettings reads only a file by
// its name: the bytes, read through the descriptor that was checked, are
// given to it as a file of this user's own, in a private folder no other
// user can put anything into. Nothing when that folder cannot be had.
std::optional<QMap<QString, QVariant>> valuesOf(const QByteArray &bytes)
{
    QMap<QString, QVariant> values;
    if (bytes.isEmpty())
        return values;
    const QTemporaryDir work;
    if (!work.isValid())
        return std::nullopt;
    // A name never used before in this program: QSettings keeps what it
    // read of a file by its name.
    const QString copy = work.filePath(QStringLiteral("read.ini"));
    if (!writeWorkingCopy(copy, bytes))
        return std::nullopt;
    const QSettings s(copy, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return std::nullopt;
    for (const QString &key : s.allKeys())
        values.insert(key, s.value(key));
    return values;
}

// The bytes of a settings file, read without waiting on a pipe or reading
// a device put under the name; empty when there is none. Nothing when it
// cannot be read.
std::optional<QByteArray> settingsBytes(const QString &file)
{
    const SafeOpen::Read read = SafeOpen::readFile(file, kSettingsLimit);
    if (read.fault == SafeOpen::Read::Fault::Missing)
        return QByteArray();
    if (!read.ok())
        return std::nullopt;
    return read.bytes;
}

// The values of a settings file as last read: a file read again with the
// same bytes is not given to QSettings again (a run of PDF jobs reads the
// PDF folder's setting for each).
std::optional<QMap<QString, QVariant>> currentValues(const QString &file)
{
    const std::optional<QByteArray> bytes = settingsBytes(file);
    if (!bytes)
        return std::nullopt;
    struct Read {
        QByteArray bytes;
        QMap<QString, QVariant> values;
    };
    static QMutex mutex;
    static QHash<QString, Read> last;
    {
        const QMutexLocker lock(&mutex);
        const auto it = last.constFind(file);
        if (it != last.cend() && it->bytes == *bytes)
            return it->values;
    }
    const auto values = valuesOf(*bytes);
    if (values) {
        const QMutexLocker lock(&mutex);
        last.insert(file, {*bytes, *values});
    }
    return values;
}

// Reads a typed value; empty when missing or of another type.
std::optional<QString> readTagged(const QString &file, const QString &name, const QString &tag)
{
    const auto values = currentValues(file);
    if (!values)
        return std::nullopt;
    const QVariant v = values->value(kKey + name);
    if (!v.isValid())
        return std::nullopt;
    const QString text = v.toString();
    if (!text.startsWith(tag))
        return std::nullopt;
    return text.mid(tag.size());
}

// QSettings writes its file by its own means, which follow a link under
// the name: it changes a copy in a folder of this user's own, and the
// settings file is then replaced as every file is (SafeWrite). Its own
// flush tells no failure (a full or failing temporary folder leaves its
// status as it was): what it wrote is read back and must hold every value
// of the old file with the new one, else nothing is written.
bool writeTagged(const QString &file, const QString &name, const QString &tagged)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    const std::optional<QByteArray> old = SafeWrite::readReplaced(file, kSettingsLimit);
    if (!old)
        return false;
    std::optional<QMap<QString, QVariant>> expected = valuesOf(*old);
    const QTemporaryDir work;
    if (!expected || !work.isValid())
        return false;
    expected->insert(kKey + name, tagged);
    const QString copy = work.filePath(QStringLiteral("settings.ini"));
    if (!writeWorkingCopy(copy, *old))
        return false;
    {
        QSettings s(copy, QSettings::IniFormat);
        s.setValue(kKey + name, tagged);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    const std::optional<QByteArray> bytes = SafeWrite::readReplaced(copy, kSettingsLimit);
    if (!bytes || valuesOf(*bytes) != expected)
        return false;
    SafeWrite::Options options;
    options.inPlaceWhenFolderLocked = true;
    options.refuseNotPlain = true;
    options.sharing.freshLikeFolder = true;
    return SafeWrite::writeFile(file, *bytes, options);
}

std::optional<int> parseInt(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

QString IniFilePath() { return AppPaths::programFile(QStringLiteral("IRYO.INI")); }
QString MachineSettingsPath() { return AppPaths::programFile(QStringLiteral("ORVANE.ini")); }
QString UserSettingsPath() { return AppPaths::userConfigDir() + QStringLiteral("ORVANE.ini"); }

QString IniReadString(const QString &section, const QString &ident, const QString &def)
{
    return IniFile(IniFilePath()).readString(section, ident, def);
}

QString IniFileUnreadableText()
{
    const QString why = IniFile(IniFilePath()).unreadable();
    if (why.isEmpty())
        return {};
    return QStringLiteral("設定ファイルを読めませんでした．．．プログラムを終了します。\n")
        + QDir::toNativeSeparators(IniFilePath()) + QLatin1Char('\n') + why;
}

bool IniWriteString(const QString &section, const QString &ident, const QString &value, QString *why)
{
    return IniFile(IniFilePath()).writeString(section, ident, value, why);
}

bool RegWriteInteger(const QString &name, int value)
{
    return writeTagged(MachineSettingsPath(), name, kIntTag + QString::number(value));
}

int RegReadInteger(const QString &name, int def)
{
    return parseInt(readTagged(MachineSettingsPath(), name, kIntTag)).value_or(def);
}

bool RegWriteDate(const QString &name, const QDateTime &value)
{
    if (!value.isValid())
        return false;
    return writeTagged(MachineSettingsPath(), name, kDateTag + value.toString(Qt::ISODate));
}

QDateTime RegReadDate(const QString &name, const QDateTime &def)
{
    const auto text = readTagged(MachineSettingsPath(), name, kDateTag);
    if (!text)
        return def;
    const QDateTime dt = QDateTime::fromString(*text, Qt::ISODate);
    return dt.isValid() ? dt : def;
}

bool RegWriteString(const QString &name, const QString &value)
{
    return writeTagged(MachineSettingsPath(), name, kStrTag + value);
}

QString RegReadString(const QString &name, const QString &def, bool *ok)
{
    const auto text = readTagged(MachineSettingsPath(), name, kStrTag);
    if (ok)
        *ok = text.has_value();
    return text.value_or(def);
}

bool RegWriteUserInteger(const QString &name, int value)
{
    return writeTagged(UserSettingsPath(), name, kIntTag + QString::number(value));
}

int RegReadUserInteger(const QString &name, int def)
{
    return parseInt(readTagged(UserSettingsPath(), name, kIntTag)).value_or(def);
}
