/*
 * Builds the figures of the insurer report for a month and the month before. BuildMonth runs one
 * query of claimed patient-months per block, folds each row into that block's list by its kind
 * label, reads the welfare amount, then fills the five totals from the lists. Build does this for
 * both months, each month with the Version2 flag of its own month. Sheet copies this month's lists
 * and totals, and both months' claims, into what the page prints. Every sum goes through
 * FigureSums, so a figure out of range stops at the 64-bit limit.
 */
#include "prints/HokenSyaLines.h"
#include "prints/FigureSums.h"
#include "core/DatabaseError.h"
#include "daily/GetujiClaimed.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/StrConv.h"

#include <algorithm>

#include <QSqlError>
#include <QSqlQuery>

// shortName looks up a law number from either public-expense slot here; a law not listed, or 0,
// adds nothing to the label.
const QList<TKouhiShortName> KouhiShortNames = {
    {19, QStringLiteral("原爆「19」")},
    {12, QStringLiteral("生保「12」")},
    {91, QStringLiteral("重障「91」")},
    {27, QStringLiteral("老健「27」")},
};

void THokenRecord::AddInto(const THokenRecord &other)
{
    Kensu = FigureSums::add(Kensu, other.Kensu);
    JituNiti = FigureSums::add(JituNiti, other.JituNiti);
    Tensu = FigureSums::add(Tensu, other.Tensu);
    YakuzaiFutan = FigureSums::add(YakuzaiFutan, other.YakuzaiFutan);
    ItibuFutan = FigureSums::add(ItibuFutan, other.ItibuFutan);
}

// Tensu already holds points divided by 10, so multiplying by 10 gives yen without the dropped
// last digits: Tensu 500, drug copayment 200 and copayment 1000 give 5000 - 200 - 1000 = 3800.
qint64 THokenSyaMonth::SyahoClaim() const
{
    const THokenRecord &t = TotalList[0];
    using namespace FigureSums;
    return sub(sub(mul(t.Tensu, 10), t.YakuzaiFutan), t.ItibuFutan);
}

// Works like SyahoClaim but on the national total, with WelfareAmount added before the copayments
// are taken off.
qint64 THokenSyaMonth::KokuhoClaim() const
{
    const THokenRecord &t = TotalList[1];
    using namespace FigureSums;
    return sub(sub(add(mul(t.Tensu, 10), WelfareAmount), t.YakuzaiFutan), t.ItibuFutan);
}

// The previous month's national claim without its welfare amount; Sheet adds PriorWelfare back to
// it.
qint64 THokenSyaReport::PriorKokuho() const
{
    return FigureSums::sub(Prior.KokuhoClaim(), Prior.WelfareAmount);
}

namespace {

// A non-numeric 全額自己負担 counts as 0, so "=0" picks the patient-months not paid in full and "=1"
// those paid in full; any other number falls in no block.
const QString kNotAll = QStringLiteral("IIf(IsNumeric(T_月次診療.全額自己負担),T_月次診療.全額自己負担,0)");

// A law number of a slot; 0 when empty or not a number.
int lawOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString shortName(const QVariant &law)
{
    const int n = lawOf(law);
    for (const TKouhiShortName &k : KouhiShortNames)
        if (k.Law == n)
            return QStringLiteral(",") + k.Name;
    return QString();
}

enum class Block { Syaho, Kokuho, Sonota };

// Rows arrive in the SQL order. Each row either starts a new record or is added to the record with
// the same Title, so the list holds each kind once, in order of first appearance. Each row sets
// Kensu to 1, so the summed Kensu counts patient-months.
bool readBlock(const QSqlDatabase &db, THokenSyaMonth *m, Block block, QString *error)
{
    QString where;
    switch (block) {
    // Type 9 is in the social block here and type 10 is in no block; the full-paid block takes
    // every type.
    case Block::Syaho: where = QStringLiteral("T_患者.レセプト様式 IN (0, 1, 3, 5, 6, 9) AND ") + kNotAll + QStringLiteral("=0"); break;
    case Block::Kokuho: where = QStringLiteral("T_患者.レセプト様式 IN (2, 4, 7, 8) AND ") + kNotAll + QStringLiteral("=0"); break;
    case Block::Sonota: where = kNotAll + QStringLiteral("=1"); break;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT T_月次診療.保険診療日数, T_月次診療.保険請求点, T_月次診療.保険薬剤一部負担金額, "
                             "T_月次診療.保険一部負担金額, T_患者.公費①法別番号, T_患者.公費②法別番号, "
                             "T_患者.本人家族区分, T_患者.レセプト様式, T_患者.年齢種別 "
                             "FROM T_患者 INNER JOIN T_月次診療 ON T_患者.患者ID = T_月次診療.患者ID "
                             "WHERE T_月次診療.診療年月 = ? AND ")
              + GetujiClaimedSql() + QStringLiteral(" AND ") + where
              + QStringLiteral(" ORDER BY T_患者.レセプト様式, T_患者.公費①法別番号, T_患者.公費②法別番号, "
                               "T_患者.年齢種別, T_患者.患者ID"));
    q.addBindValue(m->Month);
    if (!q.exec()) {
        *error = DatabaseErrorText(q.lastError());
        return false;
    }
    QList<THokenRecord> &list = block == Block::Syaho    ? m->SyahoList
                                : block == Block::Kokuho ? m->KokuhoList
                                                         : m->SonotaList;
    while (q.next()) {
        const int type = q.value(7).toInt();
        const int law1 = lawOf(q.value(4));
        const int law2 = lawOf(q.value(5));
        THokenRecord r;
        // With Version2, every full-paid row gets the same empty Title and so sums into a single
        // record.
        if (block == Block::Sonota && m->Version2)
            r.Title = QString();
        else
            r.Title = HokenSya::KindLabel(type, q.value(6).toInt(), q.value(8).toInt(), q.value(4), q.value(5),
                                          m->Version2);
        r.Kensu = 1;
        r.JituNiti = q.value(0).toLongLong();
        // Integer division drops the last digit of each patient-month's points before summing:
        // 1234 gives 123.
        r.Tensu = q.value(1).toLongLong() / 10;
        r.YakuzaiFutan = q.value(2).toLongLong();
        r.ItibuFutan = q.value(3).toLongLong();
        // Social type 3 with law 19 in either slot claims no copayment; with Version2 the drug
        // copayment is cleared as well.
        if (block == Block::Syaho && type == 3 && (law1 == 19 || law2 == 19)) {
            r.ItibuFutan = 0;
            if (m->Version2)
                r.YakuzaiFutan = 0;
        } else if (block == Block::Kokuho && m->Version2
                   && (law1 == 19 || law1 == 91 || law2 == 19 || law2 == 91)) {
            r.ItibuFutan = 0;
            r.YakuzaiFutan = 0;
        }
        auto it = std::find_if(list.begin(), list.end(), [&r](const THokenRecord &x) { return x.Title == r.Title; });
        if (it != list.end())
            it->AddInto(r);
        else
            list.append(r);
    }
    return RowsEnded(q, error);
}

// The welfare amount is both copayments summed over social types 0, 1, 3, 5 and 6 (not 9), not
// paid in full, with law 90, 91 or 92 in either slot.
bool readWelfare(const QSqlDatabase &db, THokenSyaMonth *m, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Sum(T_月次診療.保険薬剤一部負担金額), Sum(T_月次診療.保険一部負担金額) "
                             "FROM T_患者 INNER JOIN T_月次診療 ON T_患者.患者ID = T_月次診療.患者ID "
                             "WHERE T_月次診療.診療年月 = ? AND T_患者.レセプト様式 IN (0, 1, 3, 5, 6) AND ")
              + GetujiClaimedSql() + QStringLiteral(" AND ") + kNotAll
              + QStringLiteral("=0 AND (T_患者.公費①法別番号 IN (90, 91, 92) OR T_患者.公費②法別番号 IN (90, 91, 92))"));
    q.addBindValue(m->Month);
    if (!q.exec()) {
        *error = DatabaseErrorText(q.lastError());
        return false;
    }
    // An aggregate with no matching rows gives NULL sums, which read as 0.
    m->WelfareAmount = q.next() ? FigureSums::add(q.value(0).toLongLong(), q.value(1).toLongLong()) : 0;
    return true;
}

} // namespace

namespace HokenSya {

// An empty list gives a zero record with an empty Title.
THokenRecord SumOf(const QList<THokenRecord> &list)
{
    THokenRecord t;
    for (const THokenRecord &r : list)
        t.AddInto(r);
    return t;
}

int PrevMonth(int yearMonth)
{
    // January steps back a year to December: 202401 - 100 + 11 = 202312; any other month just
    // subtracts 1, so 202405 gives 202404.
    return yearMonth % 100 == 1 ? yearMonth - 100 + 11 : yearMonth - 1;
}

// The name comes from the last HokenTypeList entry with the code, and is empty if none matches.
// With Version2, type 8 of age type 0 adds 本人 for family 1 and 家族 otherwise; age types 1 and 2 add
// the 75 mark for types 3 and 4, and the 70 mark for all others. The blank between the slots is
// always added, so law1 27 with an empty law2 ends in ",老健「27」 ".
QString KindLabel(int receptType, int honninKazoku, int ageType, const QVariant &law1, const QVariant &law2,
                  bool version2)
{
    QString s;
    for (const TComboType &t : HokenTypeList)
        if (t.Code == receptType)
            s = t.Name;
    if (version2) {
        if (receptType == 8 && ageType == 0)
            s += honninKazoku == 1 ? QStringLiteral("本人") : QStringLiteral("家族");
        const bool rouken = receptType == 3 || receptType == 4;
        switch (ageType) {
        case 1: s += rouken ? QStringLiteral(" 75以上８割") : QStringLiteral(" 70以上８割"); break;
        case 2: s += rouken ? QStringLiteral(" 75以上９割") : QStringLiteral(" 70以上９割"); break;
        case 3: s += QStringLiteral(" ３歳児"); break;
        default: break;
        }
    }
    return s + shortName(law1) + QStringLiteral(" ") + shortName(law2);
}

bool BuildMonth(const QSqlDatabase &db, int yearMonth, THokenSyaMonth *month, QString *error)
{
    *month = THokenSyaMonth();
    month->Month = yearMonth;
    // Bit 0 of the month's revision flags selects the Version2 rules.
    month->Version2 = (GetKaiteiFlags(yearMonth) & 1) != 0;
    if (!readBlock(db, month, Block::Syaho, error) || !readBlock(db, month, Block::Kokuho, error)
        || !readBlock(db, month, Block::Sonota, error) || !readWelfare(db, month, error))
        return false;
    // Total 2 is social plus national; total 4 is total 2 plus the full-paid block.
    month->TotalList[0] = SumOf(month->SyahoList);
    month->TotalList[1] = SumOf(month->KokuhoList);
    month->TotalList[2] = month->TotalList[0];
    month->TotalList[2].AddInto(month->TotalList[1]);
    month->TotalList[3] = SumOf(month->SonotaList);
    month->TotalList[4] = month->TotalList[2];
    month->TotalList[4].AddInto(month->TotalList[3]);
    return true;
}

bool Build(const QSqlDatabase &db, int yearMonth, THokenSyaReport *report, QString *error)
{
    // The previous month is read only if this month succeeds.
    return BuildMonth(db, yearMonth, &report->This, error)
           && BuildMonth(db, PrevMonth(yearMonth), &report->Prior, error);
}

THokenSyaSheet Sheet(const THokenSyaReport &report)
{
    const THokenSyaMonth &m = report.This;
    THokenSyaSheet s;
    s.Syaho = m.SyahoList;
    s.Kokuho = m.KokuhoList;
    for (int i = 0; i < 5; ++i)
        s.Totals[i] = m.TotalList[i];
    s.SyahoClaim = m.SyahoClaim();
    s.KokuhoClaim = m.KokuhoClaim();
    s.Welfare = m.WelfareAmount;
    s.PriorSyaho = report.PriorSyaho();
    // PriorKokuho took the welfare amount off, so adding PriorWelfare back gives the previous
    // national claim including it.
    s.PriorKokuho = FigureSums::add(report.PriorKokuho(), report.PriorWelfare());
    return s;
}

QStringList LeftOutKinds(const QList<THokenRecord> &list, int blockRows)
{
    QStringList out;
    // The last printed row of a block is its subtotal. With 12 rows, indexes 0 to 10 print and
    // index 11 onward is listed here, so a list of 11 kinds or fewer gives none. Trimming drops
    // the trailing blank that KindLabel leaves.
    for (qsizetype i = blockRows - 1; i < list.size(); ++i)
        out << list[i].Title.trimmed();
    return out;
}

QString PriorMonthText(int yearMonth)
{
    // The era year-month of the month before, converted to wide characters and put in full-width
    // brackets.
    return QStringLiteral("（") + StrConv(WarekiNengetuBun(PrevMonth(yearMonth)), scWide) + QStringLiteral("）");
}

} // namespace HokenSya
