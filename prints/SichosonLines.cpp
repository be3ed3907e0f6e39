/*
 * Builds the lines of the municipality report for one month and defines the layout they print on.
 * Build reads the insurer names, then the main rows grouped by municipality and by national or
 * elderly side, then the public-expense rows. BuildLines cuts the main rows into runs of one
 * municipality, which relies on both main queries ordering by it first, and passes each run to the
 * pre-October-2002 builder or the later one. Each builder appends a heading, its sections and
 * totals, and then that municipality's public-expense breakdown. The Kind of every line (1 to 7)
 * selects its panel in Layout.
 */
#include "prints/SichosonLines.h"
#include "core/DatabaseError.h"
#include "daily/GetujiClaimed.h"

#include <QSqlQuery>

#include <array>

namespace {

// The municipality key is the last six characters of the insurer number.
const QString kCity = QStringLiteral("\"Right\"(T_患者.保険者番号,6)");
// Receipt form 4 counts as the elderly side (2), and every other form as national (1).
const QString kKokuhoRoho = QStringLiteral("IIf(T_患者.レセプト様式=4,2,1)");
// Keeps the patient-months whose full-self-pay mark is 0 or not numeric.
const QString kNotAll = QStringLiteral("IIf(IsNumeric(T_月次診療.全額自己負担),T_月次診療.全額自己負担,0)=0");
// The national patient-months, those with something to claim.
const QString kNational = QStringLiteral("T_患者.レセプト様式 IN (2,4,7,8) AND ") + GetujiClaimedSql();
// The four sums come in this order. Each select puts a patient count just before them, and
// MonthSumsFromRow reads from that count's column onward.
const QString kSums = QStringLiteral(
    "Sum(T_月次診療.保険診療日数),Sum(T_月次診療.保険請求点),"
    "Sum(T_月次診療.保険薬剤一部負担金額),Sum(T_月次診療.保険一部負担金額)");
const QString kFrom = QStringLiteral(" FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID ");

// The law number of a payer number: its first two characters as a number,
// 0 for a payer that is blank or cleared.
QString lawOf(const QString &column)
{
    // e.g. a payer number starting "12" gives 12, while a blank one or one starting with
    // non-digits gives 0.
    return QStringLiteral("IIf(IsNumeric(\"Left\"(%1,2)),CInt(\"Left\"(%1,2)),0)").arg(column);
}

QList<QVariant> rowValues(const QSqlQuery &q, int count)
{
    QList<QVariant> v;
    for (int i = 0; i < count; ++i)
        v << q.value(i);
    return v;
}

TMonthLine named(int kind, const QString &title)
{
    TMonthLine l;
    l.Kind = kind;
    l.Title = title;
    return l;
}

struct TCategory {
    int category;
    const char *heading;
    const char *title;
};

// In printing order; 3 and 2 share one ≪一般≫.
const TCategory kCategories[] = {
    {0, "≪一般(７０以上９割)≫", "外　来"}, {1, "≪一般（７０以上８割）≫", "外　来"},
    {3, "≪一般≫", "外来３割"},             {2, "≪一般≫", "外来２割"},
    {4, "≪一般 ３歳児≫", "外　来"},        {5, "≪退職 本人≫", "外　来"},
    {7, "≪退職（７０以上８割）≫", "外　来"}, {6, "≪退職（７０以上９割）≫", "外　来"},
    {8, "≪退職 家族≫", "外　来"},          {9, "≪退職 ３歳児≫", "外　来"},
    {10, "≪老人 ９割≫", "外　来"},         {11, "≪老人 ８割≫", "外　来"},
};

void appendBreakdown(QList<TMonthLine> &out, const QList<TSichosonRow> &breakdown, int city, bool version2)
{
    // Index 0 holds the national side and index 1 the elderly side, for KokuhoRoho 1 or 2.
    QList<TMonthLine> lists[2];
    QList<std::pair<int, int>> keys[2];
    TMonthLine totals[2];
    TMonthLine all = named(5, QStringLiteral("公費負担分合計"));
    bool any = false;
    for (const TSichosonRow &r : breakdown) {
        if (r.CityNo != city)
            continue;
        any = true;
        const int side = r.KokuhoRoho == 2 ? 1 : 0;
        TMonthLine l = r.Sums;
        l.Kind = 4;
        l.Title = MonthKouhiTitle(r.Kouhi1Law, r.Kouhi2Law);
        all.AddSums(l);
        totals[side].AddSums(l);
        // Version 2 merges rows whose two laws form the same pair in either order: laws (12, 51)
        // and (51, 12) add into the line first made for that pair. Version 1 keeps one line per
        // breakdown row.
        if (version2) {
            // One line per combination of payers, in whichever slots.
            const std::pair<int, int> key = std::minmax(r.Kouhi1Law, r.Kouhi2Law);
            const qsizetype at = keys[side].indexOf(key);
            if (at >= 0) {
                lists[side][at].AddSums(l);
                continue;
            }
            keys[side].append(key);
        }
        lists[side].append(l);
    }
    // A municipality without public-expense rows gets no breakdown section at all.
    if (!any)
        return;
    out.append(named(2, QStringLiteral("◇うち公費負担分◇")));
    const char *heads[2][2] = {{"<<国民保険>>", "<<老人保険>>"}, {"≪国民保険≫", "≪老人保険≫"}};
    const char *totalTitles[2] = {"国民保険合計", "老人保険合計"};
    for (int side = 0; side < 2; ++side) {
        if (lists[side].isEmpty())
            continue;
        out.append(named(3, QString::fromUtf8(heads[version2 ? 1 : 0][side])));
        out.append(lists[side]);
        // Only version 1 closes each side with its own total (kind 7); both versions close with
        // the overall public-expense total.
        if (!version2) {
            TMonthLine t = totals[side];
            t.Kind = 7;
            t.Title = QString::fromUtf8(totalTitles[side]);
            out.append(t);
        }
    }
    out.append(all);
}

TMonthLine heading(const TSichosonRow &row, const TMonthNames &insurers)
{
    TMonthLine h = named(1, insurers.Name(row.CityNo));
    h.CityNo = row.CityNo;
    return h;
}

// Before October 2002: runs of rows with the same share group.
int rateGroup(const TSichosonRow &r)
{
    // Type-8 rows group by insured person (-2 for HonninKazoku 1, -3 otherwise) rather than by
    // share, so each such run gets its own heading.
    if (r.ReceptType == 8)
        return r.HonninKazoku == 1 ? -2 : -3;
    return r.FutanRate;
}

void buildCityOld(QList<TMonthLine> &out, const QList<TSichosonRow> &rows, qsizetype from, qsizetype to,
                  const QList<TSichosonRow> &breakdown, const TMonthNames &insurers)
{
    out.append(heading(rows.at(from), insurers));
    TMonthLine national = named(5, QStringLiteral("国民保険合計"));
    TMonthLine elderly = named(5, QStringLiteral("老人保険合計"));
    qsizetype i = from;
    // National rows come before elderly ones within a municipality because the query orders by
    // side right after municipality. A municipality with elderly rows only skips this block, and
    // its national total stays empty.
    if (rows.at(i).KokuhoRoho == 1) {
        out.append(named(2, QStringLiteral("◇国民保険◇")));
        bool first = true;
        while (i < to && rows.at(i).KokuhoRoho == 1) {
            const TSichosonRow &head = rows.at(i);
            // The general heading prints once, before the first run; each type-8 run prints its
            // own insured-person heading.
            if (first || head.ReceptType == 8) {
                const int group = rateGroup(head);
                out.append(named(3, head.ReceptType != 8 ? QStringLiteral("《一　　　般》")
                                    : group == -2      ? QStringLiteral("《退職者本人》")
                                                       : QStringLiteral("《退職者家族》")));
            }
            first = false;
            // A non-type-8 title is built from 10 minus the share, e.g. a share of 3 gives 7.
            TMonthLine line = named(4, head.ReceptType == 8 ? QStringLiteral("外来")
                                                             : QStringLiteral("外来") + MonthWideNumber(10 - head.FutanRate)
                                                                   + QStringLiteral("割"));
            const int group = rateGroup(head);
            // Consecutive rows of one group add into one line. The query's ordering by form, then
            // share, then person keeps equal groups of a form next to each other.
            while (i < to && rows.at(i).KokuhoRoho == 1 && rateGroup(rows.at(i)) == group) {
                line.AddSums(rows.at(i).Sums);
                ++i;
            }
            national.AddSums(line);
            out.append(line);
        }
        out.append(national);
    }
    // Whatever remains of the run is elderly and is summed into one kind-6 line, whatever its form
    // or share.
    if (i < to) {
        out.append(named(2, QStringLiteral("◇老人保険◇")));
        TMonthLine line = named(6, QStringLiteral("外来"));
        for (; i < to; ++i)
            line.AddSums(rows.at(i).Sums);
        out.append(line);
        elderly.AddSums(line);
        out.append(elderly);
    }
    // Only version 1 prints a municipality total, which is the national and elderly totals added
    // together.
    TMonthLine city = named(5, QStringLiteral("市町村合計"));
    city.AddSums(national);
    city.AddSums(elderly);
    out.append(city);
    appendBreakdown(out, breakdown, rows.at(from).CityNo, false);
}

void buildCityNew(QList<TMonthLine> &out, const QList<TSichosonRow> &rows, qsizetype from, qsizetype to,
                  const QList<TSichosonRow> &breakdown, const TMonthNames &insurers)
{
    // Rows add into slots by Category first, so the rows of one category anywhere in the run print
    // as a single line.
    std::array<TMonthLine, 12> slotLines;
    std::array<bool, 12> used{};
    TMonthLine national = named(5, QStringLiteral("国民保険合計"));
    TMonthLine elderly = named(5, QStringLiteral("老人保険合計"));
    for (qsizetype i = from; i < to; ++i) {
        const int c = TSichosonLines::Category(rows.at(i));
        // Category 14 rows are left out of every line and every total.
        if (c > 11)
            continue;
        slotLines[c].AddSums(rows.at(i).Sums);
        used[c] = true;
        (c <= 9 ? national : elderly).AddSums(rows.at(i).Sums);
    }
    out.append(heading(rows.at(from), insurers));
    // Prints one side. Nothing prints when none of its categories was used; otherwise it prints
    // its header, the used categories in kCategories order, and the side total.
    auto block = [&](const char *title, int firstCat, int lastCat, const TMonthLine &total) {
        bool anyUsed = false;
        for (int c = firstCat; c <= lastCat; ++c)
            anyUsed = anyUsed || used[c];
        if (!anyUsed)
            return;
        out.append(named(2, QString::fromUtf8(title)));
        bool ippan = false;
        for (const TCategory &cat : kCategories) {
            if (cat.category < firstCat || cat.category > lastCat || !used[cat.category])
                continue;
            // Categories 3 and 2 share one ≪一般≫ heading: whichever of them prints first carries
            // it, and the other follows without one.
            const bool shared = cat.category == 2 || cat.category == 3;
            if (!shared || !ippan)
                out.append(named(3, QString::fromUtf8(cat.heading)));
            ippan = ippan || shared;
            TMonthLine line = slotLines[cat.category];
            line.Kind = 4;
            line.Title = QString::fromUtf8(cat.title);
            out.append(line);
        }
        out.append(total);
    };
    block("◇国民保険◇", 0, 9, national);
    block("◇老人保険◇", 10, 11, elderly);
    appendBreakdown(out, breakdown, rows.at(from).CityNo, true);
}

} // namespace

int TSichosonLines::Category(const TSichosonRow &r)
{
    switch (r.ReceptType) {
    case 2:
    case 7:
        switch (r.AgeKind) {
        case 2: return 0;
        case 1: return 1;
        // e.g. form 7, age kind 0 and share 2 give category 2, printed as 外来２割 under ≪一般≫.
        case 0: return r.FutanRate == 3 ? 3 : 2;
        case 3: return 4;
        default: return 14;
        }
    case 8:
        switch (r.AgeKind) {
        case 0: return r.HonninKazoku == 2 ? 8 : 5;
        case 1: return 7;
        case 2: return 6;
        case 3: return 9;
        default: return 14;
        }
    case 4:
        return r.AgeKind == 1 ? 11 : 10;
    default:
        return 14;
    }
}

QList<TMonthLine> TSichosonLines::BuildLines(const QList<TSichosonRow> &rows, const QList<TSichosonRow> &breakdown,
                                             const TMonthNames &insurers, bool version2)
{
    QList<TMonthLine> out;
    qsizetype from = 0;
    // Each pass takes the run of rows with the CityNo of rows[from]; since from < to always holds,
    // every row falls into exactly one run.
    while (from < rows.size()) {
        qsizetype to = from + 1;
        while (to < rows.size() && rows.at(to).CityNo == rows.at(from).CityNo)
            ++to;
        if (version2)
            buildCityNew(out, rows, from, to, breakdown, insurers);
        else
            buildCityOld(out, rows, from, to, breakdown, insurers);
        from = to;
    }
    return out;
}

bool TSichosonLines::Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                           QString *error)
{
    // Cleared first, so a failed read leaves no lines.
    lines->clear();
    QString err;
    const TMonthNames insurers = TMonthNames::Insurers(db, &err);
    if (!err.isEmpty()) {
        *error = err;
        return false;
    }

    // Main rows: CityNo, KokuhoRoho, type, family, share, age kind, law1, law2, then the sums.
    QString main;
    // Version 2 also groups by the payers' law numbers and the age kind. Version 1 selects 0 for
    // those three and applies the full-self-pay filter, which version 2's query does not.
    if (version2) {
        main = QStringLiteral("SELECT %1,%2,T_患者.レセプト様式,T_患者.本人家族区分,T_患者.保険者外来負担割合,"
                              "T_患者.年齢種別,T_患者.公費①法別番号,T_患者.公費②法別番号,Count(T_月次診療.患者ID),%3")
                   .arg(kCity, kKokuhoRoho, kSums)
               + kFrom
               + QStringLiteral("WHERE T_月次診療.診療年月=? AND %1 "
                                "GROUP BY %2,%3,T_患者.レセプト様式,T_患者.本人家族区分,T_患者.保険者外来負担割合,"
                                "T_患者.公費①法別番号,T_患者.公費②法別番号,T_患者.年齢種別 ORDER BY %2")
                     .arg(kNational, kCity, kKokuhoRoho);
    } else {
        // Grouped by the payer numbers' first characters as they stand.
        main = QStringLiteral("SELECT %1,%2,T_患者.レセプト様式,T_患者.本人家族区分,T_患者.保険者外来負担割合,"
                              "0,0,0,Count(T_患者.患者ID),%3")
                   .arg(kCity, kKokuhoRoho, kSums)
               + kFrom
               + QStringLiteral("WHERE T_月次診療.診療年月=? AND %1 AND %2 "
                                "GROUP BY T_患者.本人家族区分,%3,T_患者.保険者外来負担割合,T_患者.レセプト様式,%4,"
                                "\"Left\"(T_患者.公費①負担番号,2),\"Left\"(T_患者.公費②負担番号,2) "
                                "ORDER BY %4,%3,T_患者.レセプト様式,T_患者.保険者外来負担割合 DESC,T_患者.本人家族区分")
                     .arg(kNotAll, kNational, kKokuhoRoho, kCity);
    }
    QList<TSichosonRow> rows;
    {
        QSqlQuery q(db);
        if (!RunMonthQuery(q, main, yearMonth, error))
            return false;
        while (q.next()) {
            // 13 columns: the eight keys, the count and the four sums.
            const QList<QVariant> v = rowValues(q, 13);
            TSichosonRow r;
            r.CityNo = MonthInt(v[0]);
            r.KokuhoRoho = MonthInt(v[1]) == 1 ? 1 : 2;
            r.ReceptType = MonthInt(v[2]);
            r.HonninKazoku = MonthInt(v[3]);
            r.FutanRate = MonthInt(v[4]);
            r.AgeKind = MonthInt(v[5]);
            r.Kouhi1Law = MonthInt(v[6]);
            r.Kouhi2Law = MonthInt(v[7]);
            r.Sums = MonthSumsFromRow(v, 8);
            rows.append(r);
        }
        if (!RowsEnded(q, error))
            return false;
    }
    // With no main rows the result is true with no lines, and the breakdown query is not run.
    if (rows.isEmpty())
        return true;

    // Public-expense breakdown: national patient-months of payers with a
    // law number, not paid in full by the patient.
    const QString law1 = lawOf(QStringLiteral("T_患者.公費①負担番号"));
    const QString law2 = lawOf(QStringLiteral("T_患者.公費②負担番号"));
    // HAVING keeps only the groups where at least one payer has a law number. Rows of every
    // municipality come back, and appendBreakdown picks out each municipality's own.
    const QString breakdownSql =
        QStringLiteral("SELECT %1,%2,%3,%4,Count(T_患者.患者ID),%5").arg(kCity, kKokuhoRoho, law1, law2, kSums) + kFrom
        + QStringLiteral("WHERE T_月次診療.診療年月=? AND %1 AND %2 GROUP BY %3,%4,%5,%6 HAVING %5<>0 OR %6<>0 "
                         "ORDER BY %3,%4,%5,%6")
              .arg(kNational, kNotAll, kCity, kKokuhoRoho, law1, law2);
    QList<TSichosonRow> breakdown;
    {
        QSqlQuery q(db);
        if (!RunMonthQuery(q, breakdownSql, yearMonth, error))
            return false;
        while (q.next()) {
            // 9 columns: the four keys, the count and the four sums.
            const QList<QVariant> v = rowValues(q, 9);
            TSichosonRow r;
            r.CityNo = MonthInt(v[0]);
            r.KokuhoRoho = MonthInt(v[1]) == 1 ? 1 : 2;
            r.Kouhi1Law = MonthInt(v[2]);
            r.Kouhi2Law = MonthInt(v[3]);
            r.Sums = MonthSumsFromRow(v, 4);
            breakdown.append(r);
        }
        if (!RowsEnded(q, error))
            return false;
    }
    *lines = BuildLines(rows, breakdown, insurers, version2);
    return true;
}

TMonthLayout TSichosonLines::Layout()
{
    using S = TMonthTextItem::Source;
    TMonthLayout l;
    l.Name = QStringLiteral("市町村別報告書");
    l.Caption = QStringLiteral("市町村別報告書の印刷");
    // Five value columns, 100 wide, start at x 220, which is where every title ends: e.g. kind 4
    // titles start at 72 with a width of 148.
    l.ColumnX = {220, 320, 420, 520, 620};
    l.ColumnWidth = 100;
    l.Mask = QStringLiteral("#,##0");
    l.PageEndRule = true;
    // Panels by Kind: 1 is the municipality heading (the name in 【】, then its number); 2 and 5 sit
    // at indent 24, 3 and 7 at 48, and 4 and 6 at 72.
    l.Panels = {
        {1, {{S::Literal, 0, 16, QStringLiteral("【")}, {S::Title, 16, 184, {}}, {S::Literal, 200, 20, QStringLiteral("】")},
             {S::CityNo, 220, 500, {}}}, false, false},
        {2, {{S::Title, 24, 196, {}}}, false, false},
        {3, {{S::Title, 48, 172, {}}}, false, false},
        {4, {{S::Title, 72, 148, {}}}, true, false},
        {5, {{S::Title, 24, 196, {}}}, true, false},
        {6, {{S::Title, 72, 148, {}}}, true, false},
        {7, {{S::Title, 48, 172, {}}}, true, false},
    };
    return l;
}
