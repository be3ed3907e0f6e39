/*
 * Lays out the remark column of the outpatient receipt. BuildRemarkGroups turns the claimed detail
 * rows into entries: a section, its item lines, points and a count, with equal entries merged.
 * Splitter first fills rows with the diseases the disease band had no room for, then a separator
 * line, then the entries, in sheets of RemarkRows rows. RemarkRowText cuts a line at the column's
 * width, and the rest continues on following rows. TReceiptSplit runs the splitter once when it is
 * built and then hands out each sheet's rows; LoadReceiptMaster supplies each drug ID's unit and
 * whether it is shown.
 */
#include "prints/ReceiptRemarks.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/Cp932.h"
#include "core/Gengou.h"
#include "core/report/ReportItem.h"
#include "prints/ReceiptGeometry.h"
#include "prints/ReceiptText.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <deque>

namespace {

// Kinds of calculation that collect into a block until the row with the
// block's points: 点数, 金額, 薬価.
bool collects(int keisan) { return keisan == 1 || keisan == 3 || keisan == 4; }

// Adds a finished entry, or its count to an equal one.
void addGroup(std::vector<TReceiptRemarkGroup> &groups, int section, const QStringList &items, int points, int count)
{
    // Equal means the same section, points and item lines. For example, "X" at 30 points with
    // count 1 and again with count 2 become one entry with count 3.
    const int found = FindRemarkGroup(groups, items, section, points);
    if (found >= 0)
        groups[size_t(found)].Count += count;
    else
        groups.push_back({section, items, points, count});
}

// "%2s×%2s" of the entry's last line.
QString totalText(int points, int count)
{
    // A field width of 2 pads on the left without cutting: points 5 and count 3 give " 5× 3",
    // while 120 and 12 give "120×12".
    return QStringLiteral("%1×%2").arg(QString::number(points), 2).arg(QString::number(count), 2);
}

// "03.04.01": era year, month and day with leading zeros.
QString diseaseDateText(const QDate &d)
{
    const TWarekiStr w = SeirekiToWarekiStr(DateToInt(d));
    return w.Year + QLatin1Char('.') + w.Month + QLatin1Char('.') + w.Day;
}

// Runs the column's row rules over the whole patient once.
class Splitter {
public:
    // The diseases the band already printed (band.Used) are skipped, and numbering goes on from
    // band.DiseaseNo. Print mode 3 leaves no entries, so only diseases fill the column.
    Splitter(const TReceiptData &data, const TReceiptMaster &master, int printMode, const TReceiptRules *rules)
        : m_data(data), m_rules(rules ? rules : &mainRules())
    {
        const TReceiptDiseaseSlots band = rules ? rules->DiseaseSlots(data) : ReceiptDiseaseSlots(data);
        m_disease = size_t(band.Used);
        m_diseaseNo = band.DiseaseNo;
        if (printMode != 3) {
            const std::vector<TReceiptRemarkGroup> groups = BuildRemarkGroups(data.Details, master);
            m_groups.assign(groups.begin(), groups.end());
        }
    }

    // The do-while makes at least one sheet even when nothing remains. Each sheet has exactly
    // RemarkRows rows, with empty rows padding the last one.
    std::vector<std::vector<TReceiptRemarkRow>> sheets()
    {
        std::vector<std::vector<TReceiptRemarkRow>> out;
        const bool perPatient = m_rules->RemarkColumnPerPatient();
        do {
            std::vector<TReceiptRemarkRow> rows;
            if (!perPatient) {
                // With a column per sheet, the first entry of each sheet shows its section code
                // again and opens no separator line.
                m_lastSection = 0;
                // A separator has nothing to separate at a sheet's top.
                if (!out.empty())
                    m_lineAfterDiseases = false;
            }
            for (int i = 0; i < ReceiptGeometry::RemarkRows; ++i)
                rows.push_back(next());
            out.push_back(std::move(rows));
        } while (remains());
        return out;
    }

private:
    const TReceiptData &m_data;
    const TReceiptRules *m_rules;
    // The entries not yet finished; the front one is the entry being printed.
    std::deque<TReceiptRemarkGroup> m_groups;
    // Lines of the current entry, or the cut-off rest of one, still to print.
    QStringList m_pending;
    int m_lastSection = 0;
    bool m_lineAfterDiseases = false;
    // Set while a long disease name has taken its first row and its second row comes next.
    bool m_wrap = false;
    size_t m_disease = 0;
    int m_diseaseNo = 1;

    static const TReceiptRules &mainRules()
    {
        static const TMainReceiptRules rules;
        return rules;
    }

    static TReceiptRemarkRow lineRow()
    {
        TReceiptRemarkRow r;
        r.kind = TReceiptRemarkRow::Kind::Line;
        return r;
    }

    bool diseasesLeft() const { return m_disease < m_data.Diseases.size(); }
    bool remains() const { return diseasesLeft() || !m_groups.empty() || !m_pending.isEmpty(); }

    // Order of precedence: a pending separator, then diseases, then entries.
    TReceiptRemarkRow next()
    {
        if (m_lineAfterDiseases) {
            m_lineAfterDiseases = false;
            return lineRow();
        }
        return diseasesLeft() ? diseaseRow() : entryRow();
    }

    TReceiptRemarkRow diseaseRow()
    {
        const TReceiptDisease &s = m_data.Diseases[m_disease];
        TReceiptRemarkRow r;
        r.kind = TReceiptRemarkRow::Kind::Disease;
        const QString name = m_rules->RemarkDiseaseText(m_diseaseNo, s.Name);
        // A name of at most 30 by Cp932Length takes one row. A longer one is printed Wide on its
        // first row, and a second row of blanks carries its date and outcome.
        if (Cp932Length(name) <= 30) {
            m_wrap = false;
            r.Text = name;
        } else if (!m_wrap) {
            m_wrap = true;
            r.Text = name;
            r.Wide = true;
        } else {
            m_wrap = false;
            r.Text = QStringLiteral("       ");
        }
        // The date and outcome go only on the disease's last row; the disease counter advances
        // only there.
        if (s.Start.isValid()) {
            if (!m_wrap)
                r.Date = diseaseDateText(s.Start);
        } else {
            // Without a date the name takes its one row.
            m_wrap = false;
        }
        // When the patient died in the month, no disease shows an outcome.
        if (!m_wrap && !m_data.DeathInMonth)
            r.Outcome = GetTenkiName(s.Outcome);
        if (!m_wrap) {
            ++m_diseaseNo;
            ++m_disease;
            // After the last disease, the next row is a separator line.
            if (!diseasesLeft())
                m_lineAfterDiseases = true;
        }
        return r;
    }

    // Ends the entry being printed on row r.
    void finishGroup(TReceiptRemarkRow &r)
    {
        const TReceiptRemarkGroup &g = m_groups.front();
        // An entry with zero points and zero count ends without a total.
        if (g.Points >= 1 || g.Count >= 1)
            r.Total = totalText(g.Points, g.Count);
        m_groups.pop_front();
    }

    // Puts an entry line on row r: what does not fit its row goes on over
    // the next, before the entry's further items.
    void putLine(TReceiptRemarkRow &r, const QString &line)
    {
        QString rest;
        r.Text = RemarkRowText(line, &rest);
        if (!rest.isEmpty())
            m_pending.prepend(rest);
    }

    TReceiptRemarkRow entryRow()
    {
        TReceiptRemarkRow r;
        if (!m_pending.isEmpty()) {
            r.kind = TReceiptRemarkRow::Kind::Entry;
            // A continuation line starts with a blank, an entry's first line with '*'.
            putLine(r, QLatin1Char(' ') + m_pending.takeFirst());
            if (m_pending.isEmpty())
                finishGroup(r);
            return r;
        }
        // With nothing left, an empty row pads the sheet.
        if (m_groups.empty())
            return r;
        const TReceiptRemarkGroup &g = m_groups.front();
        if (g.Section != m_lastSection) {
            // The separator uses up a row without taking the entry. Resetting m_lastSection makes
            // the next call print the code, such as "(20)".
            if (m_lastSection != 0) {
                // A new section begins on the next row.
                m_lastSection = 0;
                return lineRow();
            }
            r.Code = QStringLiteral("(%1)").arg(g.Section);
        }
        m_lastSection = g.Section;
        r.kind = TReceiptRemarkRow::Kind::Entry;
        m_pending = g.Items;
        putLine(r, QLatin1Char('*') + m_pending.takeFirst());
        if (m_pending.isEmpty())
            finishGroup(r);
        return r;
    }
};

} // namespace

bool LoadReceiptMaster(const QSqlDatabase &yakuzai, TReceiptMaster *out, QString *error)
{
    out->clear();
    QSqlQuery q(yakuzai);
    if (!q.exec(QStringLiteral("SELECT ID, 単位, 明細区分 FROM T_薬剤"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // The first row of each ID wins, and its unit is trimmed.
        if (!out->contains(id))
            out->insert(id, {q.value(1).toString().trimmed(), q.value(2).toInt()});
    }
    if (!RowsEnded(q, error)) {
        out->clear();
        return false;
    }
    return true;
}

ReportFont ReceiptRemarkFont()
{
    return ReportFont(QStringLiteral("ＭＳ 明朝"), ReceiptGeometry::FontRow);
}

qreal ReceiptRemarkTextRoom()
{
    // The text width is the name column less the gap kept from a solid rule.
    return ReceiptGeometry::RemarkName - RuleClearance(LineStyle::Solid);
}

QString RemarkRowText(const QString &line, QString *rest)
{
    rest->clear();
    ReportFont least = ReceiptRemarkFont();
    // Measured at the narrowest stretch allowed, so the cut keeps whatever could still be squeezed
    // into the row; 0.01 absorbs rounding.
    least.stretch = RemarkLeastStretch;
    const ReportFont::WidthBound &bound = least.widthBound();
    const qreal room = ReceiptRemarkTextRoom();
    const auto fits = [&](qsizetype n) { return bound.advance(line.left(n)) <= room + 0.01; };
    if (fits(line.size()))
        return line;
    // The longest start of whole characters that fits.
    qsizetype lo = 1, hi = line.size() - 1;
    // Binary search over prefix lengths from 1 to size-1, using the upper middle so the loop ends.
    // At least one character is kept even when none fits; a line of one character comes back
    // whole.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    qsizetype end = lo;
    // Never splits a surrogate pair.
    if (end < line.size() && line.at(end).isLowSurrogate())
        --end;
    // A cut within the last word (the quantity and unit) moves before it;
    // the blank before it is the break.
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
    qsizetype from = end;
    // For example, "*ABC 10mg" with "*ABC 1" fitting gives "*ABC" and the rest "10mg". Requiring
    // blank > 1 ignores a blank at the leading marker.
    if (blank > 1 && end > blank) {
        end = blank;
        from = blank + 1;
    }
    while (from < line.size() && line.at(from) == QLatin1Char(' '))
        ++from;
    *rest = line.mid(from);
    return line.left(end);
}

QString RemarkQuantityText(double quantity)
{
    // Rounded to two places, then trailing zeros and point dropped: 2.50 gives "2.5", 3.004 gives
    // "3", and -0.001 gives "0" rather than "-0".
    QString s = QString::number(std::round(quantity * 100) / 100, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

int FindRemarkGroup(const std::vector<TReceiptRemarkGroup> &groups, const QStringList &items, int section, int points)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].Section == section && groups[i].Points == points && groups[i].Items == items)
            return int(i);
    return -1;
}

std::vector<TReceiptRemarkGroup> BuildRemarkGroups(const std::vector<TReceiptDetail> &details,
                                                   const TReceiptMaster &master)
{
    std::vector<TReceiptRemarkGroup> groups;
    QStringList pending;
    for (const TReceiptDetail &m : details) {
        // Not claimed: as if the row were not there.
        if (!DetailPrints(m))
            continue;
        // For example, code 2105 gives section 21.
        const int section = m.Code / 100;
        int shown = 1;
        QString unit;
        // Only rows with SetKensa 0 look up the master; an ID not found keeps shown 1 and no unit.
        if (m.SetKensa == 0) {
            const auto it = master.constFind(m.IjiID);
            if (it != master.constEnd()) {
                unit = it->Unit;
                shown = it->Shown;
            }
        }
        // A hidden row is dropped together with the lines collected so far.
        if (shown <= 0) {
            pending.clear();
            continue;
        }
        if (m.SetKensa == 0 && !collects(m.Keisan)) {
            // A row that does not collect stands alone, and its points count as 0 when its count
            // is 0.
            addGroup(groups, section, {m.Name}, m.Count != 0 ? m.Points : 0, m.Count);
            pending.clear();
            continue;
        }
        // A quantity is added when the unit is known, or on the first line of a 薬価 block.
        const bool withQuantity = !unit.isEmpty() || (pending.isEmpty() && m.Keisan == 4);
        pending << (withQuantity ? m.Name + QLatin1Char(' ') + RemarkQuantityText(m.Quantity) + unit : m.Name);
        // The row with points closes the block, using its points and count. Lines still collecting
        // when the details end are not added.
        if (m.Points > 0) {
            addGroup(groups, section, pending, m.Points, m.Count);
            pending.clear();
        }
    }
    return groups;
}

TReceiptSplit::TReceiptSplit(const TReceiptData &data, const TReceiptMaster &master, int printMode,
                             const TReceiptRules *rules)
    : m_data(data), m_printMode(printMode)
{
    // The split happens once, here; RemarkRows only reads the result.
    m_sheets = Splitter(m_data, master, printMode, rules).sheets();
}

const std::vector<TReceiptRemarkRow> &TReceiptSplit::RemarkRows(int sheetNo) const
{
    static const std::vector<TReceiptRemarkRow> none;
    // Sheets are numbered from 1. Any other number gets a static empty list, so the returned
    // reference stays valid.
    return sheetNo >= 1 && sheetNo <= SheetCount() ? m_sheets[size_t(sheetNo - 1)] : none;
}
