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
