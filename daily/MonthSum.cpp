#include "daily/MonthSum.h"

void TMonthSum::Sum(const QVector<TPointsSumRow> &rows, const TSinryoSections &sections)
{
    Sections.fill(TMonthSection{});
    MonthPoints = 0;
    for (const TPointsSumRow &r : rows) {
        const int s = sections.IndexOf(r.Code);
        if (s < 0 || s >= TSinryoSections::Count)
            continue;
        MonthPoints += r.Points;
        TMonthSection &m = Sections[s];
        if (!sections.Unit(s).contains(QStringLiteral("単")) && sections.Marked(s)) {
            // Each such section gets one summed row (its codes are stored
            // folded), so this is the points per count without surcharges.
            if (m.Count + r.Count != 0) {
                m.UnitPrice = (m.UnitPrice + r.Points - r.Added) / (m.Count + r.Count);
                m.HasUnitPrice = true;
            } else {
                m.UnitPrice = 0;
                m.HasUnitPrice = false;
            }
        }
        m.Count += r.Count;
        m.Total += r.Points;
    }
}

void TMonthPoints::Clear()
{
    m_loaded = false;
    m_days.clear();
    m_codes.clear();
}

void TMonthPoints::add(const TPointsSumRow &r, int sign)
{
    CodeSum &c = m_codes[r.Code];
    c.Sum.Code = r.Code;
    c.Sum.Points += sign * r.Points;
    c.Sum.Count += sign * r.Count;
    c.Sum.Added += sign * r.Added;
    c.Rows += sign;
    if (c.Rows == 0)
        m_codes.erase(r.Code);
}

void TMonthPoints::SetMonth(int patientID, int yearMonth, const QVector<TDayPointsRow> &rows)
{
    Clear();
    m_patientID = patientID;
    m_yearMonth = yearMonth;
    for (const TDayPointsRow &r : rows) {
        m_days[r.Day].append(r.Row);
        add(r.Row, 1);
    }
    m_loaded = true;
}

void TMonthPoints::SetDay(int day, const QVector<TPointsSumRow> &rows)
{
    if (const auto held = m_days.find(day); held != m_days.end()) {
        for (const TPointsSumRow &r : held->second)
            add(r, -1);
        m_days.erase(held);
    }
    if (rows.isEmpty())
        return;
    for (const TPointsSumRow &r : rows)
        add(r, 1);
    m_days[day] = rows;
}

QVector<TPointsSumRow> TMonthPoints::Rows() const
{
    QVector<TPointsSumRow> rows;
    rows.reserve(qsizetype(m_codes.size()));
    for (const auto &[code, sum] : m_codes)
        rows.append(sum.Sum);
    return rows;
}
