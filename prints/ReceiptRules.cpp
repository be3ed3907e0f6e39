/*
 * Implements the main program's receipt rules together with the shared helpers and the default
 * behaviours of TReceiptRules. The main rules turn a patient's month data into the header's
 * classification texts, payer numbers, unit prices, days and totals. Most of these read fields of
 * TReceiptData by their stored names and branch on the receipt type, the payer flags and the
 * October 2002 revision flag. The defaults delegate to shared tables: the sheet table for which
 * diseases are listed, and the receipt-row table for section labels.
 */
#include "prints/ReceiptRules.h"
#include "prints/FigureSums.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/StrConv.h"
#include "daily/SinryoCalc.h"
#include "prints/ReceiptText.h"

#include <tuple>

bool IsKaitei200210(int month)
{
    // Only bit 1 of the month's revision flags is tested; other bits are ignored here.
    return (GetKaiteiFlags(month) & 1) != 0;
}

int ReceiptMonthOf(const QDate &date)
{
    // For example, 2002-10-05 gives 200210, the same integer month form that Month and
    // IsKaitei200210 take.
    return date.year() * 100 + date.month();
}

bool ReceiptDiseaseStartedBy(const TReceiptDisease &s, int month)
{
    // A disease without a valid start date counts as started in every month. A start of 2002-11
    // against month 200210 gives 200211 > 200210, so false.
    return !s.Start.isValid() || ReceiptMonthOf(s.Start) <= month;
}

QString InsuranceKindText(int receiptType)
{
    // Types 0, 1, 5 and 6 share the social box; any type not listed here leaves the box blank.
    switch (receiptType) {
    case 0: case 1: case 5: case 6: return QStringLiteral("1 社 ");
    case 2: case 7: return QStringLiteral("1 国 ");
    case 9: case 10: return QStringLiteral("2 公費");
    case 3: case 4: return QStringLiteral("3 老人");
    case 8: return QStringLiteral("4 退職");
    default: return QString();
    }
}

QString CombinationText(int receiptType, const TReceiptPayerFlags &flags)
{
    // Without a law number for either public payer the receipt is single.
    if (flags.Kouhi1Law == 0 && flags.Kouhi2Law == 0)
        return QStringLiteral("1 単独");
    // A public-only receipt (type 9), a local subsidy, or Genbaku together with Rouken also counts
    // as single, though a public payer is set. The same flags make PublicNumbers leave the first
    // payer's numbers out.
    if (receiptType == 9 || flags.LocalSubsidy || (flags.Genbaku && flags.Rouken))
        return QStringLiteral("1 単独");
    return QStringLiteral("2 ２併");
}

QString PersonKindText(int month, int ageKind, int honninKazoku)
{
    // Under the revision, age kinds 1 to 3 decide alone. Any other age kind, and every month
    // before, falls through to 本人家族区分.
    if (IsKaitei200210(month)) {
        switch (ageKind) {
        case 1: return QStringLiteral("0 高外8");
        case 2: return QStringLiteral("8 高外9");
        case 3: return QStringLiteral("4 三外");
        default: break;
        }
    }
    if (honninKazoku == 1)
        return QStringLiteral("2 本外");
    if (honninKazoku == 2)
        return QStringLiteral("6 家外");
    // An honninKazoku value other than 1 or 2 leaves the box blank.
    return QString();
}

std::array<QString, 3> TMainReceiptRules::HeaderBoxes(const TReceiptData &d) const
{
    // The order here is the order of ItemIka1 to ItemIka3 on the sheet: insurance kind,
    // combination, person kind.
    return {InsuranceKindText(d.ReceiptType()), CombinationText(d.ReceiptType(), d.Flags),
            PersonKindText(d.Month, d.kanjaInt(QStringLiteral("年齢種別")), d.kanjaInt(QStringLiteral("本人家族区分")))};
}

QString TMainReceiptRules::RatioText(const TReceiptData &d) const
{
    // The benefit share is 10 minus the stored outpatient burden: a stored 3 prints as 7 割,
    // converted by StrConv with scWide.
    const int share = 10 - d.kanjaInt(QStringLiteral("保険者外来負担割合"));
    return StrConv(QString::number(share) + QStringLiteral(" 割"), scWide);
}

QStringList TMainReceiptRules::NumberBoxes(const QString &stored, int boxCount) const
{
    // The stored text passes through ReceiptNumberText before SetDigitBoxes splits it over
    // boxCount boxes.
    return SetDigitBoxes(ReceiptNumberText(stored), boxCount);
}

QStringList TMainReceiptRules::InsurerBoxes(const QString &stored) const
{
    return InsurerDigitBoxes(stored);
}

TReceiptPublicNumbers TMainReceiptRules::PublicNumbers(const TReceiptData &d) const
{
    TReceiptPublicNumbers n;
    // Law 12 takes the month's welfare recipient number.
    const QString seiho = d.getuji(QStringLiteral("生保受給者番号")).toString();
    // The first payer's numbers stay empty under the same local-subsidy and Rouken-with-Genbaku
    // conditions that make CombinationText print 単独. The second payer's numbers are filled in
    // every case.
    if (!(d.Flags.LocalSubsidy || (d.Flags.Rouken && d.Flags.Genbaku))) {
        n.Futan1 = d.kanjaText(QStringLiteral("公費①負担番号"));
        // For law 12 the recipient number comes from the month's record (getuji), not from the
        // patient's record.
        n.Jukyu1 = d.kanjaInt(QStringLiteral("公費①法別番号")) == 12 ? seiho : d.kanjaText(QStringLiteral("公費①受給番号"));
    }
    n.Futan2 = d.kanjaText(QStringLiteral("公費②負担番号"));
    n.Jukyu2 = d.kanjaInt(QStringLiteral("公費②法別番号")) == 12 ? seiho : d.kanjaText(QStringLiteral("公費②受給番号"));
    return n;
}

QString TMainReceiptRules::BirthDayText(const TReceiptData &d) const
{
    return ReceiptBirthDayText(ReceiptStoredDate(d.kanja(QStringLiteral("生年月日"))));
}

TReceiptMarks TMainReceiptRules::Marks(const TReceiptData &d) const
{
    return ReceiptMarks(d);
}

QString TMainReceiptRules::GenbakuText(const TReceiptData &d) const
{
    return ReceiptGenbakuText(d);
}

int ShoshinTimeCode(const TReceiptData &d)
{
    // The rows print by day and row within their code's group, and every
    // code folding into 1110 is of one group: the first such row printed.
    for (const TReceiptDetail &m : d.Details)
        if (m.Code != 1110 && SinryoCalc::FoldSinryoCode(m.Code) == 1110)
            return m.Code;
    // No row folds into 1110 under a code of its own, so UnitPrice falls back to the sum's code.
    return 0;
}

QString TMainReceiptRules::UnitPrice(const TReceiptData &d, const TReceiptSum &s) const
{
    // Both figures are read as 64-bit integers, so the divisions below are integer divisions.
    const qint64 count = s.Count.toLongLong();
    const qint64 points = s.Points.toLongLong();
    switch (s.Code) {
    case 1110:
    case 1111:
    case 1112:
    case 1113: {
        // The points of a first visit are stored under 1110; the time of
        // day it was entered at is kept on its detail rows.
        const int entered = ShoshinTimeCode(d);
        // The code of the detail rows wins over the sum's code. Since the points are stored under
        // 1110, that code (or an unknown one) prints no time text.
        switch (entered ? entered : s.Code) {
        case 1111: return QStringLiteral("時間外");
        case 1112: return QStringLiteral("休日");
        case 1113: return QStringLiteral("深夜");
        default: return QString();
        }
    }
    case 1210:
    case 1280:
        // Points divided by count, truncated: 150 points over 2 prints 75. A zero count prints
        // nothing and so never divides by zero.
        return count > 0 ? QString::number(points / count) : QString();
    case 2520:
        // Under MultiShohou the 2520 row prints no unit price. Otherwise it is worked out like
        // 2120 and 2320.
        if (d.MultiShohou)
            return QString();
        [[fallthrough]];
    case 2120:
    case 2320:
        // The inner amount is taken off the points before dividing. Points 300, Inner 60 and count
        // 4 give (300 − 60) / 4 = 60.
        return count > 0 ? QString::number(FigureSums::sub(points, s.Inner) / count) : QString();
    default:
        return QString();
    }
}

TReceiptDiseaseSlots TReceiptRules::DiseaseSlots(const TReceiptData &d) const
{
    // The default slots are those of the shared ReceiptDiseaseSlots.
    return ReceiptDiseaseSlots(d);
}

TSheetDisease SheetDiseaseOf(const TReceiptDisease &s)
{
    return {s.Name, s.Start, s.Outcome, s.OutcomeDate};
}

bool TReceiptRules::ListsDisease(const TReceiptDisease &s, int month) const
{
    // The table of sheets holds the rule: a change of what it lists clears
    // the receipt's issued flag.
    return GetujiSheet(TGetujiSheetKind::Receipt).ListsDisease(SheetDiseaseOf(s), month);
}

QString TReceiptRules::RemarkDiseaseText(int n, const QString &name) const
{
    // With n = 6 and the name X this gives " (6)X", the leading blank included.
    return QStringLiteral(" (%1)").arg(n) + name;
}

TReceiptRowLabel TReceiptRules::RowLabel(int code) const
{
    const int index = GetSinryoIndex(code);
    // A code missing from the table gets an empty label, so its row prints no fixed texts.
    if (index < 0)
        return {};
    const TSinryo &row = SinryoCodeList[size_t(index)];
    // Only the first character of the table's unit is kept for the row.
    return {row.Column, row.Name, row.Mark, row.Unit.left(1)};
}

QString TReceiptRules::TokkiText(const TReceiptData &d) const
{
    return ReceiptTokkiText(d.kanjaInt(QStringLiteral("特記事項")), d.kanjaInt(QStringLiteral("特記事項１")));
}

TReceiptDays TMainReceiptRules::Days(const TReceiptData &d) const
{
    TReceiptDays days;
    const qint64 n = d.getujiNumber(QStringLiteral("保険診療日数"));
    // Zero or fewer days print nothing. A public-only receipt (type 9) puts the days in the ① box,
    // every other type in 保.
    if (n > 0) {
        const QString text = StrConv(QString::number(n), scWide);
        (d.ReceiptType() == 9 ? days.Kohi1 : days.Hoken) = text;
    }
    return days;
}

TReceiptTotals TMainReceiptRules::Totals(const TReceiptData &d) const
{
    TReceiptTotals t;
    const bool kohiOnly = d.ReceiptType() == 9;
    const qint64 yen = d.getujiNumber(QStringLiteral("保険請求点"));
    if (yen > 0)
        (kohiOnly ? t.Kohi1Seikyu : t.HokenSeikyu) = QString::number(yen / 10);
    const qint64 drug = d.getujiNumber(QStringLiteral("保険薬剤一部負担金額"));
    if (drug > 0)
        (kohiOnly || d.Flags.Kouhi41 ? t.Kohi1Yakuzai : t.HokenYakuzai) = QString::number(drug);
    const qint64 copay = d.getujiNumber(QStringLiteral("保険一部負担金額"));
    if (copay > 0) {
        // Kouhi41 without Rouken goes to ①, and Rouken before the revision goes to the insurance
        // column. In every other case the co-payment is not printed.
        if (d.Flags.Kouhi41 && !d.Flags.Rouken)
            t.Kohi1Itibu = QString::number(copay);
        else if (d.Flags.Rouken && !IsKaitei200210(d.Month))
            t.HokenItibu = QString::number(copay);
    }
    return t;
}
