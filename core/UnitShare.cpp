#include "core/UnitShare.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/SafeOpen.h"
#include "core/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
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

// Reads a typed value; empty when missing or of another type.
std::optional<QString> readTagged(const QString &file, const QString &name, const QString &tag)
{
    // QSettings would wait on a pipe or read a device put under the name.
    if (!SafeOpen::leadsToPlainFile(file))
        return std::nullopt;
    QSettings s(file, QSettings::IniFormat);
    const QVariant v = s.value(kKey + name);
    if (!v.isValid())
        return std::nullopt;
    const QString text = v.toString();
    if (!text.startsWith(tag))
        return std::nullopt;
    return text.mid(tag.size());
}

// QSettings writes its file by its own means, which follow a link under
// the name: it changes a copy in a folder of this user's own, and the
// settings file is then replaced as every file is (SafeWrite).
bool writeTagged(const QString &file, const QString &name, const QString &tagged)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    const std::optional<QByteArray> old = SafeWrite::readReplaced(file, kSettingsLimit);
    const QTemporaryDir work;
    if (!old || !work.isValid())
        return false;
    const QString copy = work.filePath(QStringLiteral("settings.ini"));
    if (!SafeWrite::writeFile(copy, *old))
        return false;
    {
        QSettings s(copy, QSettings::IniFormat);
        s.setValue(kKey + name, tagged);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    const std::optional<QByteArray> bytes = SafeWrite::readReplaced(copy, kSettingsLimit);
    if (!bytes)
        return false;
    SafeWrite::Options options;
    options.inPlaceWhenFolderLocked = true;
    options.refuseNotPlain = true;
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
