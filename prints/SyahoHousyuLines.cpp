/*
 * Sorts one month's grouped claim totals into the fixed rows of the fee claim and builds its
 * printed lines. Build runs one grouped query and reads each group's keys and sums. It calls
 * Classify to pick a fixed row, a public-expense list, or both. BuildLines adds each group into
 * its row, its section sum and its public-expense list. It then fills the subtotal rows from the
 * section sums and appends the padded lists, the grand total, the remarks and the 原爆 line. The row
 * numbers in TLawRows, Sections1/2 and setSums index RowTitles1/2, so these tables must change
 * together.
 */
#include "prints/SyahoHousyuLines.h"
#include "core/DatabaseError.h"
#include "daily/GetujiClaimed.h"

#include "core/NumberText.h"

#include <QSqlQuery>

#include <array>

namespace {

// Kind picks the Layout panel of the line: 1 is a bracketed heading, 2 to 4 are titles indented
// 24, 48 and 72 units, and 5 spans the full title width.
struct TRowTitle {
    int Kind;
    const char16_t *Title;
};

// The heading of the insurance rows reads 医療保険 as on the claim form.
constexpr TRowTitle RowTitles1[] = {
    {1, u"老人保険"}, {2, u"老人と公費の併用"}, {2, u"老人単独"}, {2, u"①合計"}, {1, u"医療保険"},
    {2, u"医保本人と公費の併用"}, {2, u"医保単独（本人）"}, {3, u"０１【政】"}, {3, u"０２【船】"}, {4, u"職務上"},
    {4, u"職務外"}, {3, u"０３【日】"}, {3, u"０４【日特】"}, {3, u"３１～３４【共】"}, {4, u"下船３ヶ月"},
    {4, u"一般"}, {3, u"０６【組】"}, {3, u"０７【自】"}, {3, u"６３・７２～７５【退】"}, {2, u"計"},
    {2, u"医保家族と公費の併用"}, {2, u"医保単独（家族）"}, {3, u"０１【政】"}, {3, u"０２【船】"}, {3, u"０３【日】"},
    {3, u"０４【日特】"}, {3, u"３１～３４【共】"}, {3, u"０６【組】"}, {3, u"６３・７２～７５【退】"}, {2, u"計"},
    {2, u"②合計"}, {1, u"公費負担"},
};

constexpr TRowTitle RowTitles2[] = {
    {1, u"医療保険"}, {2, u"医保(70以上9割)と公費の併用"}, {2, u"医保(70以上9割)"}, {3, u"０１【政】"},
    {3, u"０２【船】"}, {4, u"職務上"}, {4, u"職務外"}, {3, u"０３【日】"}, {3, u"０４【日特】"},
    {3, u"３１～３４【共】"}, {4, u"下船３ヶ月"}, {4, u"一般"}, {3, u"０６【組】"}, {3, u"６３・７２～７５【退】"},
    {2, u"計"}, {2, u"医保(70以上8割)と公費の併用"}, {2, u"医保(70以上8割)"}, {3, u"０１【政】"}, {3, u"０２【船】"},
    {4, u"職務上"}, {4, u"職務外"}, {3, u"３１～３４【共】"}, {4, u"下船３ヶ月"}, {4, u"一般"}, {3, u"０６【組】"},
    {3, u"６３・７２～７５【退】"}, {2, u"計"}, {2, u"医保本人と公費の併用"}, {2, u"医保単独（本人）"},
    {3, u"０１【政】"}, {3, u"０２【船】"}, {4, u"職務上"}, {4, u"職務外"}, {3, u"０３【日】"}, {3, u"０４【日特】"},
    {3, u"３１～３４【共】"}, {4, u"下船３ヶ月"}, {4, u"一般"}, {3, u"０６【組】"}, {3, u"０７【自】"},
    {3, u"６３・７２～７５【退】"}, {2, u"計"}, {2, u"医保家族と公費の併用"}, {2, u"医保単独（家族）"},
    {3, u"０１【政】"}, {3, u"０２【船】"}, {3, u"０３【日】"}, {3, u"０４【日特】"}, {3, u"３１～３４【共】"},
    {3, u"０６【組】"}, {3, u"６３・７２～７５【退】"}, {2, u"計"}, {2, u"医保(3歳)と公費の併用"},
    {2, u"医保単独（3歳）"}, {3, u"０１【政】"}, {3, u"０２【船】"}, {3, u"０３【日】"}, {3, u"０４【日特】"},
    {3, u"３１～３４【共】"}, {3, u"０６【組】"}, {3, u"６３・７２～７５【退】"}, {2, u"計"}, {2, u"①合計"},
    {1, u"老人保険"}, {2, u"老人9割"}, {3, u"老人9割と公費の併用"}, {3, u"老人単独"}, {3, u"計"}, {2, u"老人8割"},
    {3, u"老人8割と公費の併用"}, {3, u"老人単独"}, {3, u"計"}, {2, u"②合計"}, {1, u"公費負担"},
};

// These counts pin the tables to the indices used elsewhere; for example, version 2 writes its ②合計
// to row 72, which must exist.
static_assert(std::size(RowTitles1) == 32);
static_assert(std::size(RowTitles2) == 74);

// The rows of one section by insurer law number; -1 where the section has
// no row for the law.
struct TLawRows {
    int Sei;          // 0, 1
    int SenJyo;       // 2, occupational (職務上の事由 1)
    int SenGai;       // 2, otherwise
    int Niti;         // 3
    int NitiToku;     // 4
    int Kumiai;       // 6
    int Ji;           // 7
    int KyoGesen;     // 31..34, within three months of leaving a ship (職務上の事由 2)
    int KyoIppan;     // 31..34, otherwise
    int Tai;          // 63, 72..75

    // Example with Honnin1: law 33 with 職務上の事由 2 gives KyoGesen, row 14 (下船３ヶ月), and any other
    // reason gives row 15 (一般). Law 5 matches no case and gives -1.
    int Row(int law, int syokumu) const
    {
        switch (law) {
        case 0:
        case 1: return Sei;
        case 2: return syokumu == 1 ? SenJyo : SenGai;
        case 3: return Niti;
        case 4: return NitiToku;
        case 6: return Kumiai;
        case 7: return Ji;
        case 63:
        case 72:
        case 73:
        case 74:
        case 75: return Tai;
        default: break;
        }
        if (law >= 31 && law <= 34)
            return syokumu == 2 ? KyoGesen : KyoIppan;
        return -1;
    }
};

// Each value is an index into RowTitles1 or RowTitles2; for example, Honnin1's Sei 7 is the
// "０１【政】" row under 医保単独（本人）.
constexpr TLawRows Honnin1{7, 9, 10, 11, 12, 16, 17, 14, 15, 18};
// The family sections have no 職務上/下船 split, so both variants of law 2 share row 23 and both
// variants of laws 31..34 share row 26. Law 7 has no family row.
constexpr TLawRows Kazoku1{22, 23, 23, 24, 25, 27, -1, 26, 26, 28};
constexpr TLawRows Kyu2{3, 5, 6, 7, 8, 12, -1, 10, 11, 13};
// The 70以上8割 section has no ０３/０４ or ０７ rows, so those laws give -1 there.
constexpr TLawRows Hati2{17, 19, 20, -1, -1, 24, -1, 22, 23, 25};
constexpr TLawRows Honnin2{29, 31, 32, 33, 34, 38, 39, 36, 37, 40};
constexpr TLawRows Kazoku2{44, 45, 45, 46, 47, 49, -1, 48, 48, 50};
constexpr TLawRows Sansai2{54, 55, 55, 56, 57, 59, -1, 58, 58, 60};

struct TSection {
    int First;
    int Last;
};

// Inclusive ranges of fixed rows; each group whose row falls in range i also adds into
// sectionSums[i]. Example: Sections1 {1, 2} covers both 老人 rows and feeds ①合計 at row 3.
constexpr TSection Sections1[] = {{1, 2}, {5, 18}, {20, 28}};
constexpr TSection Sections2[] = {{1, 13}, {15, 25}, {27, 40}, {42, 50}, {52, 60}, {65, 66}, {69, 70}};

bool isLocalLaw(int law)
{
    return law >= 90 && law <= 92;
}

} // namespace

// Of the receipt types the query admits (0, 1, 3, 5, 6, 9), only type 3 lands in InsuranceGroup 2.
void TSyahoHousyu::DeriveFlags()
{
    Genbaku = Kouhi1Law == 19 || Kouhi2Law == 19;
    LocalSubsidy = isLocalLaw(Kouhi1Law) || isLocalLaw(Kouhi2Law);
    switch (ReceptType) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 9: InsuranceGroup = 1; break;
    default: InsuranceGroup = 2; break;
    }
}

// Run again from scratch on each call: the three results are reset before any rule is applied.
void TSyahoHousyu::Classify(bool version2)
{
    DeriveFlags();
    const bool noKouhi = Kouhi1Law == 0 && Kouhi2Law == 0;
    const bool L = LocalSubsidy;
    const int T = ReceptType;
    const int A = AgeKind;
    const int H = HonninKazoku;
    // The insurer-law rows count only groups without public expense other
    // than a local subsidy.
    auto lawRow = [&](const TLawRows &rows) { return noKouhi || L ? rows.Row(InsurerLaw, SyokumuJiyu) : -1; };
    const bool kouhiType = T == 5 || T == 6;
    const bool insType = T == 0 || T == 1;

    RowIndex = -1;
    KouhiKind = -1;
    GenbakuLine = -1;
    bool kouhiRow = false;
    if (!version2) {
        switch (T) {
        // Type 3 counts as 老人単独 (row 2) unless a public law other than 原爆 or a local subsidy is
        // present; otherwise it goes to the combined row 1.
        case 3: RowIndex = noKouhi || Genbaku || L ? 2 : 1; break;
        case 5: RowIndex = 5; break;
        // Example: type 0, insurer law 6, no public law gives Honnin1.Kumiai, row 16. With public
        // law 12 it goes to the combined row 5.
        case 0: RowIndex = noKouhi || L ? Honnin1.Row(InsurerLaw, SyokumuJiyu) : 5; break;
        case 6: RowIndex = 20; break;
        case 1: RowIndex = noKouhi || L ? Kazoku1.Row(InsurerLaw, SyokumuJiyu) : 20; break;
        default: break;
        }
        kouhiRow = RowIndex == 1 || RowIndex == 5 || RowIndex == 20;
    } else {
        // The order of the tests matters. Each public-expense type without a local subsidy is
        // caught first by its combined row. A local subsidy falls through to the insurer-law rows
        // of the same age and family kind.
        if (kouhiType && A == 2 && !L)
            RowIndex = 1;
        else if ((insType || kouhiType) && A == 2)
            RowIndex = lawRow(Kyu2);
        else if (kouhiType && A == 1 && !L)
            RowIndex = 15;
        else if ((insType || kouhiType) && A == 1)
            RowIndex = lawRow(Hati2);
        else if (T == 5 && A == 0 && H == 1 && !L)
            RowIndex = 27;
        else if ((T == 0 || T == 5) && A == 0 && H == 1)
            RowIndex = lawRow(Honnin2);
        else if (T == 6 && A == 0 && H == 2 && !L)
            RowIndex = 42;
        else if ((T == 1 || T == 6) && A == 0 && H == 2)
            RowIndex = lawRow(Kazoku2);
        else if (kouhiType && A == 3 && !L)
            RowIndex = 52;
        else if ((insType || kouhiType) && A == 3)
            RowIndex = lawRow(Sansai2);
        else if (T == 3 && A == 2)
            RowIndex = noKouhi || Genbaku || L ? 66 : 65;
        else if (T == 3 && A == 1)
            RowIndex = noKouhi || Genbaku || L ? 70 : 69;
        // These are the combined-use rows of version 2; a group on one of them is also listed
        // under its public laws.
        static constexpr std::array kouhiRows{1, 15, 27, 42, 52, 65, 69};
        kouhiRow = std::find(kouhiRows.begin(), kouhiRows.end(), RowIndex) != kouhiRows.end();
    }
    // Two public laws give list 2. Type 9 gives list 3 when it has exactly one law, and in version
    // 2 always. Everything else gives list 1; for example, type 5 on row 5 with law 12 alone gives
    // list 1.
    if (kouhiRow || T == 9) {
        const bool both = Kouhi1Law != 0 && Kouhi2Law != 0;
        const bool one = (Kouhi1Law != 0) != (Kouhi2Law != 0);
        if (both)
            KouhiKind = 2;
        else if (T == 9 && (version2 || one))
            KouhiKind = 3;
        else
            KouhiKind = 1;
    }
    // Only InsuranceGroup 2, the 老人 type 3, counts in the 43(原爆) line.
    if (InsuranceGroup == 2 && Genbaku)
        GenbakuLine = 1;
}

QString TSyahoHousyu::LawLabel(int law1, int law2)
{
    return MonthLawLabel(law1, law2);
}

QString TSyahoHousyu::KeyText(bool version2) const
{
    QString s = QStringLiteral("レセプト様式 %1").arg(ReceptType);
    // Version 1 reads NULL for the age kind, so it is named only in version 2.
    if (version2)
        s += QStringLiteral("・年齢種別 %1").arg(AgeKind);
    return s
           + QStringLiteral("・本人家族区分 %1・保険者法別番号 %2・公費 %3, %4")
                 .arg(HonninKazoku)
                 .arg(ZeroPad(InsurerLaw, 2))
                 .arg(Kouhi1Law)
                 .arg(Kouhi2Law);
}

QList<TMonthLine> TSyahoHousyuLines::RowTitles(bool version2)
{
    QList<TMonthLine> lines;
    auto add = [&lines](const auto &table) {
        for (const TRowTitle &t : table) {
            TMonthLine l;
            l.Kind = t.Kind;
            l.Title = QString::fromUtf16(t.Title);
            lines.append(l);
        }
    };
    if (version2)
        add(RowTitles2);
    else
        add(RowTitles1);
    return lines;
}

QList<TMonthLine> TSyahoHousyuLines::BuildLines(const QList<TSyahoHousyu> &groups, bool version2)
{
    // Starts from the fixed rows with zero sums; groups and subtotals are added into them by
    // index.
    QList<TMonthLine> lines = RowTitles(version2);
    const QList<TSection> sections = version2 ? QList<TSection>(std::begin(Sections2), std::end(Sections2))
                                              : QList<TSection>(std::begin(Sections1), std::end(Sections1));
    QList<TMonthLine> sectionSums(sections.size());
    auto heading = [](const QString &title) {
        TMonthLine l;
        l.Kind = 2;
        l.Title = title;
        return l;
    };
    // Index 0 of each list is its heading, which is why the title search below starts at begin() +
    // 1.
    QList<TMonthLine> kouhiLists[3] = {{heading(QStringLiteral("公費と医保・老人の併用"))},
                                       {heading(QStringLiteral("公費と公費の併用"))},
                                       {heading(QStringLiteral("公費単独"))}};
    TMonthLine kouhiTotal = heading(QStringLiteral("③合計"));
    TMonthLine genbaku = heading(QStringLiteral("43(原爆)"));

    for (const TSyahoHousyu &g : groups) {
        const TMonthLine &sums = g;
        // A group with no fixed row (-1) skips both the row and the section sums but can still
        // enter a list and the 原爆 line.
        if (g.RowIndex >= 0 && g.RowIndex < lines.size()) {
            lines[g.RowIndex].AddSums(sums);
            for (int i = 0; i < sections.size(); ++i)
                if (g.RowIndex >= sections[i].First && g.RowIndex <= sections[i].Last)
                    sectionSums[i].AddSums(sums);
        }
        if (g.KouhiKind >= 1 && g.KouhiKind <= 3) {
            TMonthLine detail = sums;
            detail.Kind = 3;
            detail.Title = TSyahoHousyu::LawLabel(g.Kouhi1Law, g.Kouhi2Law);
            kouhiTotal.AddSums(sums);
            QList<TMonthLine> &list = kouhiLists[g.KouhiKind - 1];
            // Groups with the same law label merge into one detail line, so each law pair prints
            // once per list.
            auto found = std::find_if(list.begin() + 1, list.end(),
                                      [&](const TMonthLine &l) { return l.Title == detail.Title; });
            if (found != list.end())
                found->AddSums(sums);
            else
                list.append(detail);
        }
        if (g.GenbakuLine == 1)
            genbaku.AddSums(sums);
    }

    // The row is cleared first, so a total row holds only its sections even if a group was
    // classified onto it.
    auto setSums = [&lines](int row, std::initializer_list<TMonthLine> parts) {
        lines[row].ClearSums();
        for (const TMonthLine &p : parts)
            lines[row].AddSums(p);
    };
    int total1 = 0, total2 = 0;
    if (!version2) {
        setSums(3, {sectionSums[0]});
        setSums(19, {sectionSums[1]});
        setSums(29, {sectionSums[2]});
        // ②合計 is the 医療保険 sections 1 and 2; ①合計 at row 3 is the 老人 section alone.
        setSums(30, {sectionSums[1], sectionSums[2]});
        total1 = 3;
        total2 = 30;
    } else {
        setSums(14, {sectionSums[0]});
        setSums(26, {sectionSums[1]});
        setSums(41, {sectionSums[2]});
        setSums(51, {sectionSums[3]});
        setSums(61, {sectionSums[4]});
        setSums(62, {sectionSums[0], sectionSums[1], sectionSums[2], sectionSums[3], sectionSums[4]});
        setSums(67, {sectionSums[5]});
        setSums(71, {sectionSums[6]});
        setSums(72, {sectionSums[5], sectionSums[6]});
        total1 = 62;
        total2 = 72;
    }

    for (QList<TMonthLine> &list : kouhiLists) {
        // Each list prints at least four lines; for example, a heading with one law pair gains two
        // blank detail lines.
        while (list.size() < 4) {
            TMonthLine empty;
            empty.Kind = 3;
            list.append(empty);
        }
        lines += list;
    }
    lines.append(kouhiTotal);
    TMonthLine all;
    all.Kind = 5;
    all.Title = QStringLiteral("総件数①＋②＋③");
    // The grand total is ① + ② from the fixed rows plus ③ from the public-expense lists.
    all.AddSums(lines[total1]);
    all.AddSums(lines[total2]);
    all.AddSums(kouhiTotal);
    lines.append(all);
    TMonthLine remarks;
    remarks.Kind = 1;
    remarks.Title = QStringLiteral("備考");
    lines.append(remarks);
    lines.append(genbaku);
    return lines;
}

bool TSyahoHousyuLines::Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                              QList<TSyahoHousyu> *unfit, QString *error)
{
    lines->clear();
    unfit->clear();
    // The insurer law number is cut from the insurer number read as text;
    // it is grouped on here and turned into a number when read.
    const QString insurerLaw =
        QStringLiteral("substr(substr('        '||IFNULL(T_患者.保険者番号,''),-8),1,2)");
    QString keys = QStringLiteral("T_患者.職務上の事由,T_患者.本人家族区分,%1,T_患者.市町村法別番号,"
                                  "T_患者.公費①法別番号,T_患者.公費②法別番号,T_患者.原爆,T_患者.レセプト様式")
                       .arg(insurerLaw);
    // Column order is fixed by position: 0 age kind, 1 reason, 2 本人家族, 3 insurer law, 5 and 6 the
    // public laws, 8 receipt type, 9 on the sums.
    keys.prepend(version2 ? QStringLiteral("T_患者.年齢種別,") : QStringLiteral("NULL,"));
    // Records of full self-payment are left out. The receipt types are limited to those that
    // DeriveFlags and Classify handle.
    const QString sql =
        QStringLiteral("SELECT %1,%2 "
                       "FROM T_患者 INNER JOIN T_月次診療 ON T_患者.患者ID = T_月次診療.患者ID "
                       "WHERE T_月次診療.診療年月=? AND %3 "
                       "AND IIf(IsNumeric(T_月次診療.全額自己負担),T_月次診療.全額自己負担,0)=0 "
                       "AND T_患者.レセプト様式 IN (0,1,3,5,6,9) GROUP BY %1 ORDER BY %1")
            .arg(keys, MonthSumColumns(), GetujiClaimedSql());
    QSqlQuery q(db);
    if (!RunMonthQuery(q, sql, yearMonth, error))
        return false;
    QList<TSyahoHousyu> groups;
    while (q.next()) {
        TSyahoHousyu g;
        g.AgeKind = MonthInt(q.value(0));
        g.SyokumuJiyu = MonthInt(q.value(1));
        g.HonninKazoku = MonthInt(q.value(2));
        g.InsurerLaw = MonthInt(q.value(3));
        g.Kouhi1Law = MonthInt(q.value(5));
        g.Kouhi2Law = MonthInt(q.value(6));
        g.ReceptType = MonthInt(q.value(8));
        static_cast<TMonthLine &>(g) = MonthSumsFromQuery(q, 9);
        g.Classify(version2);
        // An unfit group is still kept in groups, so it can count in the 原爆 line if its
        // GenbakuLine is set.
        if (g.RowIndex < 0 && g.KouhiKind < 0)
            unfit->append(g);
        groups.append(g);
    }
    // On a read failure unfit is emptied too; lines was already cleared, so the caller gets
    // nothing partial.
    if (!RowsEnded(q, error)) {
        unfit->clear();
        return false;
    }
    // A month with no groups returns true with no lines at all, not the fixed rows with zeros.
    if (groups.isEmpty())
        return true;
    *lines = BuildLines(groups, version2);
    return true;
}

QString TSyahoHousyuLines::UnfitMessage(const QList<TSyahoHousyu> &unfit, bool version2)
{
    if (unfit.isEmpty())
        return QString();
    QStringList keys;
    for (const TSyahoHousyu &g : unfit)
        keys << g.KeyText(version2);
    // The count comes first, then one line of keys per unfit group.
    return QStringLiteral("報告書のどの欄にも当てはまらない集計が%1件あり、印刷されません。\n").arg(unfit.size())
           + keys.join(QLatin1Char('\n'));
}

TMonthLayout TSyahoHousyuLines::Layout()
{
    using S = TMonthTextItem::Source;
    TMonthLayout l;
    l.Name = QStringLiteral("診療報酬請求書");
    l.Caption = QStringLiteral("診療報酬請求書の印刷");
    // Five value columns of 100 units start at 220, where the widest titles end: panel 1's closing
    // bracket and panel 5's 220-wide title.
    l.ColumnX = {220, 320, 420, 520, 620};
    l.ColumnWidth = 100;
    l.Mask = QStringLiteral("#,###");
    l.ValueFont = QStringLiteral("ＭＳ Ｐ明朝");
    l.PageNumber = false;
    l.Panels = {
        {1, {{S::Literal, 0, 16, QStringLiteral("【")}, {S::Title, 16, 184, {}}, {S::Literal, 200, 20, QStringLiteral("】")}},
         false, false},
        {2, {{S::Title, 24, 196, {}}}, true, false},
        {3, {{S::Title, 48, 172, {}}}, true, false},
        {4, {{S::Title, 72, 148, {}}}, true, false},
        {5, {{S::Title, 0, 220, {}}}, true, false},
    };
    return l;
}
