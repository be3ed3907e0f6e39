#include "gridfake_support.h"

#include "core/CodeTables.h"
#include "daily/SinryoCalc.h"

#include <QSqlQuery>
#include <QVariant>

int CodeTableSections::IndexOf(int code) const { return GetSinryoIndex(code); }
int CodeTableSections::CodeOf(int section) const { return SinryoCodeList[std::size_t(section)].Code; }
bool CodeTableSections::Marked(int section) const { return !SinryoCodeList[std::size_t(section)].Mark.isEmpty(); }
QString CodeTableSections::Unit(int section) const { return SinryoCodeList[std::size_t(section)].Unit; }

void FakeGridHost::SetTreatmentDays(int d) { days = SinryoCalc::ClampTreatmentDays(d, 31); }

QVector<TSinryoRow> MemoryGridStore::LoadPage(int, int, int day)
{
    QVector<TSinryoRow> rows = pages.value(day);
    rows.append(TSinryoRow{});
    return rows;
}

void MemoryGridStore::keepPoints(int day, const TSinryoPage &page, const TSinryoSections &sections)
{
    QMap<int, int> &p = points[day];
    p.clear();
    for (int s = 0; s < TSinryoSections::Count; ++s)
        if (page.SectionTotals[std::size_t(s)].Points != 0)
            p[sections.CodeOf(s)] = page.SectionTotals[std::size_t(s)].Points;
}

bool MemoryGridStore::SavePage(int, int, int day, const TSinryoPage &page, const TSinryoSections &sections)
{
    ++pageSaves;
    QVector<TSinryoRow> kept;
    for (const TSinryoRow &r : page.Rows) {
        bool ok = false;
        r[ColIjiID].trimmed().toInt(&ok);
        if (ok)
            kept.append(r);
    }
    pages[day] = kept;
    keepPoints(day, page, sections);
    return true;
}

bool MemoryGridStore::SaveRows(int, int, int day, const TSinryoPage &page, const QList<int> &,
                               const TSinryoSections &sections)
{
    ++rowSaves;
    QVector<TSinryoRow> kept;
    for (const TSinryoRow &r : page.Rows)
        if (!r[ColIjiID].trimmed().isEmpty())
            kept.append(r);
    pages[day] = kept;
    keepPoints(day, page, sections);
    return true;
}

bool MemoryGridStore::DeleteDay(int, int, int day)
{
    deletedDays << day;
    pages.remove(day);
    points.remove(day);
    return true;
}

QVector<TPointsSumRow> MemoryGridStore::MonthPointsRows(int, int)
{
    QMap<int, qint64> sums;
    for (const QMap<int, int> &day : points)
        for (auto it = day.begin(); it != day.end(); ++it)
            sums[it.key()] += it.value();
    QVector<TPointsSumRow> rows;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        rows.append({it.key(), it.value(), 0, 0});
    return rows;
}

int MemoryGridStore::IsTreatmentDayItem(int id)
{
    QSqlQuery q(m_yakuzai);
    q.prepare(QStringLiteral("SELECT 診療日数 FROM T_薬剤 WHERE 診療日数 = 1 AND ID = ?"));
    q.addBindValue(id);
    return q.exec() && q.next() ? 1 : 0;
}

QString MemoryGridStore::SectionNameOf(int code)
{
    QSqlQuery q(m_yakuzai);
    q.prepare(QStringLiteral("SELECT 医事名称 FROM Ｐコード WHERE Ｐコード = ?"));
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}
