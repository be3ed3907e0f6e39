/*
 * Builds the month's treatment-class summary for social insurance. Build loads the class names,
 * then runs one grouped query per section condition (four before October 2002, eight from it),
 * each bound to the month and limited by GetujiClaimedSql and a zero full-self-payment flag. It
 * keeps the rows of each query as one list, in query order. BuildLines passes that list of lists
 * to buildBefore or buildFrom, which emit line kinds 1 (section heading), 2 (group label), 3
 * (detail with sums), 4 (subtotal or total) and 5 (class heading). Layout gives the sub-panel for
 * each of those kinds, and a list's position is the index the builders rely on.
 */
#include "prints/KubunSyahoLines.h"
#include "core/DatabaseError.h"
#include "daily/GetujiClaimed.h"


#include <QSqlQuery>

namespace {

// Title for a class code missing from T_診療区分; a non-numeric 診療区分 is read as 0 by the query and
// ends here unless the table has a code 0.
const QString kUnknownClass = QStringLiteral("00:診療区分未指定");

// Headings pass no sums and so carry zeros; detail lines copy the row's sums, so later subtotals
// can add them unchanged.
TMonthLine line(int kind, const QString &title, const TMonthLine &sums = {})
{
    TMonthLine l = sums;
    l.Kind = kind;
    l.Title = title;
    return l;
}

// Only the two law numbers decide a new pair heading; rows come sorted by class first, so with
// rows (class 1, law 12), (class 1, law 21), (class 2, law 12) byPair heads 12, 21, then 12 again.
bool samePair(const TSinryoSyaho &a, const TSinryoSyaho &b)
{
    return a.Kouhi1Law == b.Kouhi1Law && a.Kouhi2Law == b.Kouhi2Law;
}

// q[0] is type 3, q[1] types 0 and 1 keyed by 本人家族区分, q[2] types 5 and 6, q[3] type 9; q[1] and
// q[2] share one heading and one subtotal.
QList<TMonthLine> buildBefore(const QList<QList<TSinryoSyaho>> &q, const TMonthNames &classes)
{
    QList<TMonthLine> out;
    TMonthLine roujin = line(4, QStringLiteral("老人医療小計"));
    TMonthLine syaho = line(4, QStringLiteral("社保医療小計"));
    TMonthLine kouhi = line(4, QStringLiteral("公費医療小計"));
    // Appends a kind-3 line titled by the class name and adds the row's sums to the section's
    // subtotal.
    auto detail = [&](const TSinryoSyaho &r, TMonthLine &subtotal) {
        out.append(line(3, classes.Name(r.KubunCode, kUnknownClass), r.Sums));
        subtotal.AddSums(r.Sums);
    };
    // Rows grouped under a heading per law pair; a pair without law numbers
    // is headed "単独" where alone says so (the elderly), else left empty.
    auto byPair = [&](const QList<TSinryoSyaho> &rows, TMonthLine &subtotal, bool alone) {
        const TSinryoSyaho *prev = nullptr;
        for (const TSinryoSyaho &r : rows) {
            // The first row always opens a heading, since prev starts null.
            if (!prev || !samePair(*prev, r)) {
                const QString label = TSinryoSyaho::LawLabel(r.Kouhi1Law, r.Kouhi2Law, false);
                out.append(line(2, label.isEmpty() && alone ? QStringLiteral("単独") : label));
            }
            detail(r, subtotal);
            prev = &r;
        }
    };
    if (!q[0].isEmpty()) {
        out.append(line(1, QStringLiteral("老人医療")));
        byPair(q[0], roujin, true);
        out.append(roujin);
    }
    if (!q[1].isEmpty()) {
        out.append(line(1, QStringLiteral("社保医療")));
        // prev starts at -1 so the first row always gets a heading; value 1 is 本人 and any other
        // value, 0 included, is 家族, so sorted rows class 1 本人, class 1 家族, class 2 本人 give three
        // headings.
        int prev = -1;
        for (const TSinryoSyaho &r : q[1]) {
            if (r.HonninKazoku != prev)
                out.append(line(2, r.HonninKazoku == 1 ? QStringLiteral("単独本人") : QStringLiteral("単独家族")));
            detail(r, syaho);
            prev = r.HonninKazoku;
        }
    }
    if (!q[2].isEmpty()) {
        // The 社保医療 heading is written once, here only when q[1] did not already write it.
        if (q[1].isEmpty())
            out.append(line(1, QStringLiteral("社保医療")));
        byPair(q[2], syaho, false);
    }
    // One subtotal for both q[1] and q[2].
    if (!q[1].isEmpty() || !q[2].isEmpty())
        out.append(syaho);
    if (!q[3].isEmpty()) {
        out.append(line(1, QStringLiteral("公費医療")));
        // The single group heading of this section takes the first row's law pair.
        out.append(line(2, TSinryoSyaho::LawLabel(q[3].first().Kouhi1Law, q[3].first().Kouhi2Law, false)));
        for (const TSinryoSyaho &r : q[3])
            detail(r, kouhi);
        out.append(kouhi);
    }
    // No rows in any query gives an empty list with no total line.
    if (out.isEmpty())
        return out;
    // Sections that were empty add zero subtotals, so the total equals the sum of the printed
    // subtotals.
    TMonthLine total = line(4, QStringLiteral("合　計"));
    total.AddSums(roujin);
    total.AddSums(syaho);
    total.AddSums(kouhi);
    out.append(total);
    return out;
}

// Each section lists the query indexes it groups; a section whose queries are all empty prints
// nothing, and this version emits no grand total.
QList<TMonthLine> buildFrom(const QList<QList<TSinryoSyaho>> &q, const TMonthNames &classes)
{
    struct Section {
        QString heading;
        QString subtotal;
        QList<int> queries;
    };
    // labels[i] names query i, so its order must follow the conditions built in Build.
    static const QStringList labels = {
        QStringLiteral("◇医保（70以上９割）◇"), QStringLiteral("◇医保（70以上８割）◇"), QStringLiteral("◇単独本人◇"),
        QStringLiteral("◇単独家族◇"),         QStringLiteral("◇医保３歳◇"),         QStringLiteral("◇老人９割◇"),
        QStringLiteral("◇老人８割◇"),         QStringLiteral("◇公費単独◇")};
    const QList<Section> sections = {
        {QStringLiteral("社保医療"), QStringLiteral("社保医療小計"), {0, 1, 2, 3, 4}},
        {QStringLiteral("老保医療"), QStringLiteral("老保医療小計"), {5, 6}},
        {QStringLiteral("公費医療"), QStringLiteral("公費医療小計"), {7}},
    };
    QList<TMonthLine> out;
    for (const Section &s : sections) {
        if (std::all_of(s.queries.begin(), s.queries.end(), [&](int i) { return q[i].isEmpty(); }))
            continue;
        out.append(line(1, s.heading));
        TMonthLine subtotal = line(4, s.subtotal);
        for (int i : s.queries) {
            if (q[i].isEmpty())
                continue;
            out.append(line(2, labels[i]));
            // prev starts at -1 so each group opens with a kind-5 class heading; rows (class 1, no
            // law), (class 1, law 12), (class 2, no law) give heading 01, 単独, label of 12, heading
            // 02, 単独.
            int prev = -1;
            for (const TSinryoSyaho &r : q[i]) {
                if (r.KubunCode != prev)
                    out.append(line(5, classes.Name(r.KubunCode, kUnknownClass)));
                out.append(line(3, TSinryoSyaho::LawLabel(r.Kouhi1Law, r.Kouhi2Law, true), r.Sums));
                subtotal.AddSums(r.Sums);
                prev = r.KubunCode;
            }
        }
        // Each section's subtotal covers all its non-empty queries.
        out.append(subtotal);
    }
    return out;
}

} // namespace

// version2 changes only the all-zero pair; one zero law and one non-zero law give the non-zero
// law's label alone.
QString TSinryoSyaho::LawLabel(int law1, int law2, bool version2)
{
    if (law1 == 0 && law2 == 0 && version2)
        return QStringLiteral("単独");
    return MonthLawLabel(law1, law2);
}

QList<TMonthLine> TKubunSyahoLines::BuildLines(const QList<QList<TSinryoSyaho>> &queries, const TMonthNames &classes,
                                               bool version2)
{
    return version2 ? buildFrom(queries, classes) : buildBefore(queries, classes);
}

bool TKubunSyahoLines::Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                             QString *error)
{
    // Cleared first, so every failure below leaves no lines.
    lines->clear();
    QString err;
    // Class names load before any sum query; their error stops the build.
    const TMonthNames classes = TMonthNames::Classes(db, &err);
    if (!err.isEmpty()) {
        *error = err;
        return false;
    }
    const QString type = QStringLiteral("T_患者.レセプト様式");
    // Non-numeric 年齢種別 reads as 0 here, so patients with no age kind fall into the 本人 and 家族
    // groups, while the other conditions compare 年齢種別 directly.
    const QString age = QStringLiteral("IIf(IsNumeric(T_患者.年齢種別),T_患者.年齢種別,0)");
    QList<QPair<QString, bool>> conditions; // the condition, and whether 本人家族区分 is a key
    if (!version2) {
        conditions = {{type + QStringLiteral("=3"), false},
                      {type + QStringLiteral(" IN (0,1)"), true},
                      {type + QStringLiteral(" IN (5,6)"), false},
                      {type + QStringLiteral("=9"), false}};
    } else {
        // Children under three of insured families count with the insured.
        const QString social = QStringLiteral(" AND %1 IN (0,1,5,6)").arg(type);
        // Entry order is the query index that buildFrom's labels and sections use.
        conditions = {{QStringLiteral("T_患者.年齢種別=2") + social, false},
                      {QStringLiteral("T_患者.年齢種別=1") + social, false},
                      {QStringLiteral("%1=0 AND %2 IN (0,5)").arg(age, type), false},
                      {QStringLiteral("%1=0 AND %2 IN (1,6)").arg(age, type), false},
                      {QStringLiteral("T_患者.年齢種別=3") + social, false},
                      {QStringLiteral("T_患者.年齢種別=2 AND %1=3").arg(type), false},
                      {QStringLiteral("T_患者.年齢種別=1 AND %1=3").arg(type), false},
                      {type + QStringLiteral("=9"), false}};
    }
    // A non-numeric class code groups as 0.
    const QString kubun = QStringLiteral("IIf(IsNumeric(T_患者.診療区分),CInt(T_患者.診療区分),0)");
    QList<QList<TSinryoSyaho>> queries;
    for (const auto &[condition, withHonnin] : conditions) {
        // keys are at once the select items, GROUP BY and ORDER BY; the extra 本人家族区分 key moves the
        // sums from column 3 to column 4.
        const QString keys = QStringLiteral("%1,T_患者.公費①法別番号,T_患者.公費②法別番号%2")
                                 .arg(kubun, withHonnin ? QStringLiteral(",T_患者.本人家族区分") : QString());
        // The month is the only bound value; rows whose full-self-payment flag is set (non-numeric
        // reads as 0) are left out.
        const QString sql =
            QStringLiteral("SELECT %1,%3 "
                           "FROM T_患者 INNER JOIN T_月次診療 ON T_患者.患者ID = T_月次診療.患者ID "
                           "WHERE %2 AND T_月次診療.診療年月=? AND %4 "
                           "AND IIf(IsNumeric(T_月次診療.全額自己負担),T_月次診療.全額自己負担,0)=0 "
                           "GROUP BY %1 ORDER BY %1")
                .arg(keys, condition, MonthSumColumns(), GetujiClaimedSql());
        QSqlQuery q(db);
        if (!RunMonthQuery(q, sql, yearMonth, error))
            return false;
        QList<TSinryoSyaho> rows;
        while (q.next()) {
            TSinryoSyaho r;
            r.KubunCode = MonthInt(q.value(0));
            r.Kouhi1Law = MonthInt(q.value(1));
            r.Kouhi2Law = MonthInt(q.value(2));
            // Sums start right after the keys: 3 or 4.
            const int first = withHonnin ? 4 : 3;
            if (withHonnin)
                r.HonninKazoku = MonthInt(q.value(3));
            r.Sums = MonthSumsFromQuery(q, first);
            rows.append(r);
        }
        if (!RowsEnded(q, error))
            return false;
        queries.append(rows);
    }
    *lines = BuildLines(queries, classes, version2);
    return true;
}

TMonthLayout TKubunSyahoLines::Layout(bool version2)
{
    using S = TMonthTextItem::Source;
    TMonthLayout l;
    l.Name = QStringLiteral("診療区分別総括(社保)");
    l.Caption = QStringLiteral("診療区分別総括(社保)の印刷");
    l.ColumnX = {220, 320, 420, 520, 620};
    l.ColumnWidth = 100;
    l.Mask = QStringLiteral("#,###");
    l.ValueFont = QStringLiteral("ＭＳ Ｐ明朝");
    // From October 2002 detail titles sit at 72, under the kind-5 class heading at 48; its width
    // keeps every title ending at the first value column, 220.
    const qreal detailX = version2 ? 72 : 48;
    // One panel per line kind the builders emit; only kinds 3 and 4 print the five sums.
    l.Panels = {
        {1, {{S::Literal, 0, 16, QStringLiteral("【")}, {S::Title, 16, 184, {}}, {S::Literal, 200, 20, QStringLiteral("】")}},
         false, false},
        {2, {{S::Title, 24, 196, {}}}, false, false},
        {3, {{S::Title, detailX, 220 - detailX, {}}}, true, false},
        {4, {{S::Title, 0, 220, {}}}, true, false},
        {5, {{S::Title, 48, 172, {}}}, false, false},
    };
    return l;
}
