/*
 * Builds the message text that reports master items still used in treatment rows, from a
 * TMasterUsage and the caller's word for those items. An empty usage gives an empty string.
 * Otherwise the text has a summary line of counts, then up to five item entries and up to five
 * patient entries, each list followed by a count of the entries left out, and then a closing line
 * about what happens to those rows. The lines are joined with newlines.
 */
#include "masters/ui/MasterUsageText.h"

#include "core/StrConv.h"

#include <QStringList>

namespace {

// Entries listed of each kind; the rest are counted.
constexpr qsizetype kShown = 5;

// Every count in the message goes through StrConv with scWide before it is put into the text.
QString wide(qsizetype n) { return StrConv(QString::number(n), scWide); }

// "  101 山田太郎"; the number alone when there is no name.
QString entry(qint64 id, const QString &name)
{
    QString text = QStringLiteral("  ") + QString::number(id);
    if (!name.isEmpty())
        text += QLatin1Char(' ') + name;
    return text;
}

} // namespace

QString MasterUsageText(const TMasterUsage &usage, const QString &items)
{
    // An empty string tells the caller there is nothing to report.
    if (usage.IsEmpty())
        return QString();
    QStringList lines;
    lines << items + QStringLiteral("のうち") + wide(usage.Items.size()) + QStringLiteral("件が、患者")
                 + wide(usage.Patients.size()) + QStringLiteral("人・延べ") + wide(usage.PatientMonths)
                 + QStringLiteral("か月分の診療明細で使われています。");
    lines << QStringLiteral("薬剤：");
    // The loop stops at kShown. With 7 items, entries 0 to 4 are listed, and the next check adds
    // "ほか" with a count of 2.
    for (qsizetype i = 0; i < usage.Items.size() && i < kShown; ++i)
        lines << entry(usage.Items.at(i).Id, usage.Items.at(i).Name);
    if (usage.Items.size() > kShown)
        lines << QStringLiteral("  ほか ") + wide(usage.Items.size() - kShown) + QStringLiteral("件");
    lines << QStringLiteral("患者：");
    for (qsizetype i = 0; i < usage.Patients.size() && i < kShown; ++i)
        lines << entry(usage.Patients.at(i).Id, usage.Patients.at(i).Name);
    if (usage.Patients.size() > kShown)
        lines << QStringLiteral("  ほか ") + wide(usage.Patients.size() - kShown) + QStringLiteral("人");
    lines << QStringLiteral("これらの明細は診療画面に表示されなくなり、そのページを次に保存したときに削除されます。");
    // There is no trailing newline after the closing line.
    return lines.join(QLatin1Char('\n'));
}
