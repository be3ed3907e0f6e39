/*
 * Builds the lines of the national-insurance summary by treatment class. Build reads claimed
 * patient-months of types 2, 4, 7 and 8 that are not fully self-paid, grouped by insurer city
 * number and the other keys. Merge joins the groups that sameRow treats as one, and BuildLines
 * turns them into a heading line per city followed by one line per class with its top and middle
 * labels. Version2 decides which keys count and how the labels read. Layout gives the fixed page
 * design of those lines.
 */
#include "prints/KubunKokuhoLines.h"
#include "core/DatabaseError.h"
#include "daily/GetujiClaimed.h"

#include <QSqlQuery>

#include <optional>

namespace {

// Without Version2, age, share and family never split rows. With it, the age kind must match; for
// age 0, type 8 also needs the same family and other types the same share, while a non-zero age
// ignores both.
bool sameRow(const TKubunKokuhoRow &a, const TKubunKokuhoRow &b, bool version2)
{
    if (a.CityNo != b.CityNo || a.KubunCode != b.KubunCode || a.ReceptType != b.ReceptType
        || a.Kouhi1Law != b.Kouhi1Law || a.Kouhi2Law != b.Kouhi2Law)
        return false;
    if (!version2)
        return true;
    if (a.AgeKind != b.AgeKind)
        return false;
    if (a.AgeKind != 0)
        return true;
    return a.ReceptType == 8 ? a.HonninKazoku == b.HonninKazoku : a.FutanRate == b.FutanRate;
}

} // namespace

// Each row is compared with every merged row, not just the last, and joins the first match. The
// list keeps order of first appearance, so the SQL ordering by city keeps each city's rows
// together.
QList<TKubunKokuhoRow> TKubunKokuhoLines::Merge(const QList<TKubunKokuhoRow> &rows, bool version2)
{
    QList<TKubunKokuhoRow> merged;
    for (const TKubunKokuhoRow &r : rows) {
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const TKubunKokuhoRow &m) { return sameRow(m, r, version2); });
        if (it == merged.end()) {
            merged.append(r);
            continue;
        }
        it->Sums.AddSums(r.Sums);
        if (!version2) {
            // The merged row keeps the share and family of the last row.
            it->FutanRate = r.FutanRate;
            it->HonninKazoku = r.HonninKazoku;
        }
    }
    return merged;
}

// Without Version2, type 8 tells family 1 from the rest; with it, type 8 at age 0 tells family 2
// from the rest. With Version2, a type 4 row of any age other than 1 reads 老９割, and an unknown
// type or age gives an empty label.
QString TKubunKokuhoLines::TopLabel(const TKubunKokuhoRow &r, bool version2)
{
    if (!version2) {
        switch (r.ReceptType) {
        case 8: return r.HonninKazoku == 1 ? QStringLiteral("退本") : QStringLiteral("退家");
        case 4: return QStringLiteral("老");
        case 2:
        case 7: return QStringLiteral("国");
        default: return QString();
        }
    }
    switch (r.ReceptType) {
    case 2:
    case 7:
        switch (r.AgeKind) {
        case 2: return QStringLiteral("国70９割");
        case 1: return QStringLiteral("国70８割");
        case 3: return QStringLiteral("国３歳");
        case 0: return QStringLiteral("国");
        default: return QString();
        }
    case 4:
        return r.AgeKind == 1 ? QStringLiteral("老８割") : QStringLiteral("老９割");
    case 8:
        switch (r.AgeKind) {
        case 2: return QStringLiteral("退70９割");
        case 1: return QStringLiteral("退70８割");
        case 3: return QStringLiteral("退３歳");
        case 0: return r.HonninKazoku == 2 ? QStringLiteral("退家族") : QStringLiteral("退本人");
        default: return QString();
        }
    default:
        return QString();
    }
}

QString TKubunKokuhoLines::MidLabel(const TKubunKokuhoRow &r)
{
    // Public-expense laws take the place of the share: only the first law gives it alone, only the
    // second gives ":" then it, and both give them joined by ":".
    if (r.Kouhi1Law != 0 || r.Kouhi2Law != 0) {
        QString s;
        if (r.Kouhi1Law != 0)
            s = MonthWideNumber(r.Kouhi1Law);
        if (r.Kouhi2Law != 0)
            s += QLatin1Char(':') + MonthWideNumber(r.Kouhi2Law);
        return s;
    }
    // Type 4 shows no share; other types show the share in the wide text of MonthWideNumber
    // between 単 and 割.
    if (r.ReceptType == 4)
        return QStringLiteral("単");
    return QStringLiteral("単") + MonthWideNumber(r.FutanRate) + QStringLiteral("割");
}

QList<TMonthLine> TKubunKokuhoLines::BuildLines(const QList<TKubunKokuhoRow> &merged, const TMonthNames &insurers,
                                                const TMonthNames &classes, bool version2)
{
    QList<TMonthLine> out;
    std::optional<int> city;
    QString prevTop, prevMid;
    for (const TKubunKokuhoRow &r : merged) {
        bool afterHeading = false;
        // The first row, and every change of city, puts a Kind 1 heading before the row.
        if (!city || *city != r.CityNo) {
            TMonthLine h;
            h.Kind = 1;
            h.Title = insurers.Name(r.CityNo);
            h.CityNo = r.CityNo;
            out.append(h);
            city = r.CityNo;
            afterHeading = true;
        }
        TMonthLine l = r.Sums;
        l.Kind = 3;
        // A class without a name prints the fallback label.
        l.Title = classes.Name(r.KubunCode, QStringLiteral("00:診療区分未指定"));
        const QString top = TopLabel(r, version2);
        const QString mid = MidLabel(r);
        // A top label equal to the previous row's is left blank, except just after a heading. The
        // middle label is blanked the same way, but only without Version2. prevTop and prevMid
        // take the label even when it is not printed.
        l.TopLabel = !afterHeading && top == prevTop ? QString() : top;
        l.MidLabel = !version2 && !afterHeading && mid == prevMid ? QString() : mid;
        prevTop = top;
        prevMid = mid;
        out.append(l);
    }
    return out;
}

bool TKubunKokuhoLines::Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                              QString *error)
{
    // The lines are cleared first, so a failed build leaves them empty.
    lines->clear();
    QString err;
    const TMonthNames insurers = TMonthNames::Insurers(db, &err);
    // Class names are read only when the insurer names came back without an error.
    const TMonthNames classes = err.isEmpty() ? TMonthNames::Classes(db, &err) : TMonthNames();
    if (!err.isEmpty()) {
        *error = err;
        return false;
    }
    // The city number is the last six characters of the insurer number.
    const QString city = QStringLiteral("\"Right\"(T_患者.保険者番号,6)");
    // t1 and t2 only order the groups: types rank 2, 7, 4, 8, and age types rank 2, then 1, then 0
    // or non-numeric, then the rest.
    const QString t1 = QStringLiteral("IIf(T_患者.レセプト様式=2,20,IIf(T_患者.レセプト様式=7,30,"
                                      "IIf(T_患者.レセプト様式=4,40,IIf(T_患者.レセプト様式=8,80,T_患者.レセプト様式))))");
    const QString t2 = QStringLiteral("IIf(IsNumeric(T_患者.年齢種別),IIf(T_患者.年齢種別=2,10,IIf(T_患者.年齢種別=1,20,"
                                      "IIf(T_患者.年齢種別=0,30,40))),30)");
    // A non-numeric class reads as 0.
    const QString k = QStringLiteral("IIf(IsNumeric(T_患者.診療区分),CInt(T_患者.診療区分),0)");
    // Without Version2 the age column is NULL, so ages are not grouped apart.
    const QString keys = QStringLiteral("%1,T_患者.レセプト様式,%2,T_患者.保険者外来負担割合,T_患者.本人家族区分,%3,"
                                        "T_患者.公費①法別番号,T_患者.公費②法別番号")
                             .arg(city, version2 ? QStringLiteral("T_患者.年齢種別") : QStringLiteral("NULL"), k);
    const QString order = version2 ? QStringLiteral("%1,%2,%3,%4,T_患者.公費①法別番号,T_患者.公費②法別番号,"
                                                    "T_患者.保険者外来負担割合,T_患者.本人家族区分")
                                         .arg(city, t1, t2, k)
                                   : QStringLiteral("%1,%2,T_患者.保険者外来負担割合,T_患者.本人家族区分,%3,"
                                                    "T_患者.公費①法別番号,T_患者.公費②法別番号")
                                         .arg(city, t1, k);
    // %1 fills both SELECT and GROUP BY, so each row starts with the eight key columns and the
    // five sums follow.
    const QString sql =
        QStringLiteral("SELECT %1,Count(T_月次診療.患者ID),Sum(T_月次診療.保険診療日数),Sum(T_月次診療.保険請求点),"
                       "Sum(T_月次診療.保険薬剤一部負担金額),Sum(T_月次診療.保険一部負担金額) "
                       "FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID "
                       "WHERE T_月次診療.診療年月=? AND %3 "
                       "AND IIf(IsNumeric(T_月次診療.全額自己負担),T_月次診療.全額自己負担,0)=0 "
                       "AND T_患者.レセプト様式 IN (2,4,7,8) GROUP BY %1 ORDER BY %2")
            .arg(keys, order, GetujiClaimedSql());
    QSqlQuery q(db);
    if (!RunMonthQuery(q, sql, yearMonth, error))
        return false;
    QList<TKubunKokuhoRow> rows;
    while (q.next()) {
        TKubunKokuhoRow r;
        r.CityNo = MonthInt(q.value(0));
        r.ReceptType = MonthInt(q.value(1));
        r.AgeKind = MonthInt(q.value(2));
        r.FutanRate = MonthInt(q.value(3));
        r.HonninKazoku = MonthInt(q.value(4));
        r.KubunCode = MonthInt(q.value(5));
        r.Kouhi1Law = MonthInt(q.value(6));
        r.Kouhi2Law = MonthInt(q.value(7));
        QList<QVariant> sums;
        // Columns 8 to 12 are count, days, points, drug copayment and copayment, in the order of
        // the SELECT.
        for (int i = 8; i < 13; ++i)
            sums << q.value(i);
        r.Sums = MonthSumsFromRow(sums, 0);
        rows.append(r);
    }
    if (!RowsEnded(q, error))
        return false;
    *lines = BuildLines(Merge(rows, version2), insurers, classes, version2);
    return true;
}

TMonthLayout TKubunKokuhoLines::Layout(bool version2)
{
    using S = TMonthTextItem::Source;
    TMonthLayout l;
    l.Name = QStringLiteral("診療区分別総括(国保)");
    l.Caption = QStringLiteral("診療区分別総括(国保)の印刷");
    l.ColumnX = {270, 360, 450, 540, 630};
    l.ColumnWidth = 90;
    l.BlankHeadingX = 90;
    l.Mask = QStringLiteral("#,###");
    l.ValueFont = QStringLiteral("ＭＳ 明朝");
    l.PageEndRule = true;
    l.HeadingRule = version2;
    // With Version2 the top label band is 58 wide, otherwise 34, and the middle label and title
    // start later to match. For either value, 78 + top and 192 - top add up to 270, the first
    // value column.
    const qreal top = version2 ? 58 : 34;
    l.Panels = {
        {1, {{S::BracketTitle, 0, 220, {}}, {S::CityNo, 220, 500, {}}}, false, true},
        {3, {{S::TopLabel, 22, top, {}}, {S::MidLabel, 22 + top, 56, {}}, {S::Title, 78 + top, 192 - top, {}}}, true, false},
    };
    return l;
}
