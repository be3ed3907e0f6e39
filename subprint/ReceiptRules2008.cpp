/*
 * Answers the receipt engine's questions under the 2008 rules, and gives the free helpers these
 * answers share. TReceiptData supplies two kinds of value: patient values through kanja, kanjaInt
 * and kanjaText, and the month's values through getuji and getujiNumber. The receipt type first
 * picks a group (InsuranceGroup2008) and whether a local subsidy applies (LocalSubsidyLaw2008).
 * Those results, with the age code and the late-elderly insurer test, decide the header boxes,
 * marks, totals and public numbers. Month values come before patient values wherever both exist.
 * The bed count given to SetBedCount is the only state kept, and only BedText reads it.
 */
#include "subprint/ReceiptRules2008.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/StrConv.h"
#include "core/report/DisplayMask.h"
#include "prints/ReceiptText.h"
#include "subprint/SubCodeTables.h"

namespace {

// Header box texts: a code digit, a blank, then the label the box prints.
const QString kSya = QStringLiteral("1 社");
const QString kKoku = QStringLiteral("1 国");
const QString kTandoku = QStringLiteral("1 単独");
const QString kHeiyo = QStringLiteral("2 ２併");
const QString kHonGai = QStringLiteral("2 本外");
const QString kKaGai = QStringLiteral("6 家外");

QString money(qint64 value)
{
    return FormatMask(QStringLiteral("#,###"), double(value));
}

// Writes the decimal digits in full width through StrConv, so 12 gives "１２".
QString wideNumber(qint64 n)
{
    return StrConv(QString::number(n), scWide);
}

// "(n)" + era year, month and day with their leading zeros.
QString startText(int n, const QDate &start)
{
    // An invalid start date gives empty text, so that disease's start slot prints nothing.
    if (!start.isValid())
        return QString();
    const TWarekiStr w = SeirekiToWarekiStr(DateToInt(start));
    return QStringLiteral("(%1)").arg(n) + w.Year + QStringLiteral("年") + w.Month + QStringLiteral("月") + w.Day
           + QStringLiteral("日");
}

} // namespace

int InsuranceGroup2008(int receiptType)
{
    switch (receiptType) {
    case 0: case 1: case 3: case 5: case 6: case 9: return 1;
    case 2: case 4: case 7: case 8: return 2;
    default: return 0;
    }
}

// Only social types 0, 1, 3, 5 and 6 can carry a local subsidy. Type 9 is in the social group but
// is excluded here.
int LocalSubsidyLaw2008(const TReceiptData &d)
{
    switch (d.ReceiptType()) {
    case 0: case 1: case 3: case 5: case 6: break;
    default: return 0;
    }
    const int law = d.kanjaInt(QStringLiteral("公費①法別番号"));
    // Law 91 gives 91; law 93 or 0 gives 0. Callers therefore test the result with ">= 1".
    return law >= 90 && law <= 92 ? law : 0;
}

bool IsKoukiHokensya(const QString &insurerNo)
{
    bool ok = false;
    // The first two characters must parse as a number equal to 39: "39123456" is late-elderly, and
    // "06123456" (6) is not.
    const int law = insurerNo.left(2).toInt(&ok);
    return ok && law == 39;
}

QString AgeCode2008(int month, int ageKind, int rate, bool kouki)
{
    // Age kind 1 has a code for each of rates 1 to 3. Age kind 2 has codes only for rates 1 and 3.
    // Age kind 3 ignores the rate.
    if (ageKind == 1) {
        switch (rate) {
        case 1: return QStringLiteral("8 高外一");
        case 2: return QStringLiteral("0 高外8");
        case 3: return QStringLiteral("0 高外7");
        default: return QString();
        }
    }
    if (ageKind == 2) {
        if (rate == 1)
            return kouki || month >= 200804 ? QStringLiteral("8 高外一") : QStringLiteral("8 高外9");
        // 高外7 has the code 0, as for age kind 1.
        if (rate == 3)
            return QStringLiteral("0 高外7");
        return QString();
    }
    if (ageKind == 3)
        return QStringLiteral("4 三外");
    return QString();
}

// With stored "1234$x" and 6 boxes, number is "1234" and lead is 2, giving "", "", "1", "2", "3",
// "4". A number longer than the box count keeps its left part and fills every box.
QStringList RightAlignedBoxes(const QString &stored, int boxCount)
{
    const qsizetype end = stored.indexOf(QLatin1Char('$'));
    const QString number = (end < 0 ? stored : stored.left(end)).trimmed().left(boxCount);
    QStringList boxes;
    const qsizetype lead = boxCount - number.size();
    for (int i = 0; i < boxCount; ++i)
        boxes << (i < lead ? QString() : QString(number.at(i - lead)));
    return boxes;
}

// The three boxes are the insurance kind, single or combined with a public payer, and the person
// or age code. Where a type's row uses age, an empty age code falls back to 本外/家外 in some types
// (0, 1, 2, 7, 8) but stays empty in type 4.
std::array<QString, 3> TReceiptRules2008::HeaderBoxes(const TReceiptData &d) const
{
    const int ageKind = d.kanjaInt(QStringLiteral("年齢種別"));
    const bool aged = ageKind == 1 || ageKind == 2;
    const bool honnin = d.kanjaInt(QStringLiteral("本人家族区分")) == 1;
    const bool kouki = IsKoukiHokensya(d.kanjaText(QStringLiteral("保険者番号")));
    const QString age = AgeCode2008(d.Month, ageKind, d.kanjaInt(QStringLiteral("保険者外来負担割合")), kouki);
    const bool law1 = d.kanjaInt(QStringLiteral("公費①法別番号")) != 0;
    const bool local = LocalSubsidyLaw2008(d) >= 1;
    const QString person = honnin ? kHonGai : kKaGai;
    switch (d.ReceiptType()) {
    case 0:
        return {kSya, kTandoku, aged ? age : kHonGai};
    case 1:
        return {kSya, kTandoku, aged ? age : kKaGai};
    case 2:
        // Type 2 tests the age code, not the age kind, so age kind 3 (三外) also replaces the
        // person.
        return {kKoku, kTandoku, !age.isEmpty() ? age : person};
    case 3:
        // Type 3 without a first public law is always 家外. With one, a local subsidy keeps it 単独
        // rather than ２併.
        if (!law1)
            return {kSya, kTandoku, kKaGai};
        return {kSya, local ? kTandoku : kHeiyo, kHonGai};
    case 4:
        return {kouki ? QStringLiteral("3 後期") : QStringLiteral("3 老人"), law1 ? kHeiyo : kTandoku, age};
    case 5:
    case 6:
        if (aged)
            return {kSya, kTandoku, age};
        return {kSya, law1 && !local ? kHeiyo : kTandoku, d.ReceiptType() == 5 ? kHonGai : kKaGai};
    case 7:
        return {kKoku, kHeiyo, aged ? age : person};
    case 8:
        if (!age.isEmpty())
            return {QStringLiteral("4 退職"), kTandoku, age};
        return {QStringLiteral("4 退職"), law1 ? kHeiyo : kTandoku, person};
    case 9:
        return {QStringLiteral("2 公費"), kTandoku, person};
    // Types outside 0 to 9 (such as 10) get three empty boxes.
    default:
        return {};
    }
}

QString TReceiptRules2008::RatioText(const TReceiptData &d) const
{
    const int rate = d.kanjaInt(QStringLiteral("保険者外来負担割合"));
    const int share = d.kanjaInt(QStringLiteral("年齢種別")) == 1 && rate == 1 ? 9 - rate : 10 - rate;
    return wideNumber(share) + QStringLiteral("　割");
}

QStringList TReceiptRules2008::NumberBoxes(const QString &stored, int boxCount) const
{
    return RightAlignedBoxes(stored, boxCount);
}

QStringList TReceiptRules2008::InsurerBoxes(const QString &stored) const
{
    return RightAlignedBoxes(stored, 8);
}

TReceiptPublicNumbers TReceiptRules2008::PublicNumbers(const TReceiptData &d) const
{
    TReceiptPublicNumbers n;
    // A local subsidy leaves the public payers' boxes blank.
    if (LocalSubsidyLaw2008(d) >= 1)
        return n;
    const QString futan = d.getuji(QStringLiteral("負担者番号")).toString();
    // The month's payer number wins when it is not empty. The recipient number below is tested
    // after trimming, so an all-blank month value also falls back to the patient's.
    n.Futan1 = !futan.isEmpty() ? futan : d.kanjaText(QStringLiteral("公費①負担番号"));
    const QString jukyu = d.getuji(QStringLiteral("生保受給者番号")).toString();
    n.Jukyu1 = !jukyu.trimmed().isEmpty() ? jukyu : d.kanjaText(QStringLiteral("公費①受給番号"));
    n.Futan2 = d.kanjaText(QStringLiteral("公費②負担番号"));
    n.Jukyu2 = d.kanjaText(QStringLiteral("公費②受給番号"));
    return n;
}

QString TReceiptRules2008::BirthDayText(const TReceiptData &d) const
{
    const QDate birth = ReceiptStoredDate(d.kanja(QStringLiteral("生年月日")));
    // An invalid birth date, or one before the first era in GengouList, prints nothing.
    if (!birth.isValid() || DateToInt(birth) < GengouList[0].Start)
        return QString();
    const TWarekiStr w = SeirekiToWarekiStr(DateToInt(birth));
    return w.Name + w.Year + QStringLiteral("年") + w.Month + QStringLiteral("月") + w.Day + QStringLiteral("日");
}

TReceiptMarks TReceiptRules2008::Marks(const TReceiptData &d) const
{
    TReceiptMarks m;
    const int group = InsuranceGroup2008(d.ReceiptType());
    m.Kokuho = group == 2;
    // Every type outside the national group gets the other-expense mark, including group 0.
    m.OtherExpense = group != 2;
    switch (LocalSubsidyLaw2008(d)) {
    case 90: m.Circle = TReceiptMarks::Place::Nyu; break;
    case 91: m.Circle = TReceiptMarks::Place::Syo; break;
    case 92: m.Circle = TReceiptMarks::Place::Bo; break;
    default: break;
    }
    return m;
}

QString TReceiptRules2008::GenbakuText(const TReceiptData &) const
{
    return QString();
}

QString TReceiptRules2008::UnitPrice(const TReceiptData &, const TReceiptSum &) const
{
    return QString();
}

TReceiptDays TReceiptRules2008::Days(const TReceiptData &d) const
{
    TReceiptDays days;
    const qint64 hoken = d.getujiNumber(QStringLiteral("保険診療日数"));
    // A public-only receipt (type 9) shows the insurance days in the first public payer's column.
    // Zero or fewer days leaves the box empty.
    if (hoken > 0)
        (d.ReceiptType() == 9 ? days.Kohi1 : days.Hoken) = wideNumber(hoken);
    const qint64 kohi2 = d.getujiNumber(QStringLiteral("公費②診療日数"));
    if (kohi2 > 0)
        days.Kohi2 = wideNumber(kohi2);
    return days;
}

TReceiptTotals TReceiptRules2008::Totals(const TReceiptData &d) const
{
    TReceiptTotals t;
    const int type = d.ReceiptType();
    // Only national receipts (group 2) move the copays. Law 19 as the first payer leaves both rows
    // empty, because the else branch is then not reached. The second payer is used only when there
    // is no first law.
    if (InsuranceGroup2008(type) == 2) {
        // National receipts show the copays in the row of the public payer.
        const int law1 = d.kanjaInt(QStringLiteral("公費①法別番号"));
        const int law2 = d.kanjaInt(QStringLiteral("公費②法別番号"));
        const QString drug = money(d.getujiNumber(QStringLiteral("保険薬剤一部負担金額")));
        const QString copay = money(d.getujiNumber(QStringLiteral("保険一部負担金額")));
        if (law1 >= 1) {
            if (law1 != 19) {
                t.Kohi1Yakuzai = drug;
                t.Kohi1Itibu = copay;
            }
        } else if (law2 > 0 && law2 != 19) {
            t.Kohi2Yakuzai = drug;
            t.Kohi2Itibu = copay;
        }
    }
    // The claim total prints only when neither public day count is at least 1. It is 保険請求点 div 10:
    // 12345 points print "1,234".
    if (d.getujiNumber(QStringLiteral("公費①診療日数")) < 1 && d.getujiNumber(QStringLiteral("公費②診療日数")) < 1)
        (type == 9 ? t.Kohi1Seikyu : t.HokenSeikyu) = money(d.getujiNumber(QStringLiteral("保険請求点")) / 10);
    return t;
}

TReceiptDiseaseSlots TReceiptRules2008::DiseaseSlots(const TReceiptData &d) const
{
    TReceiptDiseaseSlots place;
    for (const TReceiptDisease &s : d.Diseases) {
        // At most five diseases fill slots; the rest are dropped.
        if (place.Used == 5)
            break;
        const int i = place.Used++;
        place.Names[size_t(i)] = QStringLiteral("(%1)").arg(i + 1) + s.Name;
        place.Starts[size_t(i)] = startText(i + 1, s.Start);
        if (!d.DeathInMonth)
            place.Outcomes[size_t(i)] = GetTenkiName(s.Outcome);
    }
    // A death in the month blanks every outcome and writes 死亡 into the third slot, whether or not
    // three diseases were placed.
    if (d.DeathInMonth)
        place.Outcomes[2] = QStringLiteral("死亡");
    // The number the next disease would take: three placed diseases give 4.
    place.DiseaseNo = place.Used + 1;
    return place;
}

bool TReceiptRules2008::ListsDisease(const TReceiptDisease &s, int month) const
{
    return GetujiSheet(TGetujiSheetKind::SubReceipt).ListsDisease(SheetDiseaseOf(s), month);
}

TReceiptRowLabel TReceiptRules2008::RowLabel(int code) const
{
    const TSubSinryoCode *row = SubSinryoRowOf(code);
    if (!row)
        return {};
    // ShowCode rows print the code div 100 (2100 prints "21"). A code with no row gives an empty
    // label.
    return {row->ShowCode ? QString::number(row->Code / 100) : QString(), row->Name,
            row->Times ? QStringLiteral("×") : QString(), row->Unit};
}

QString TReceiptRules2008::TokkiText(const TReceiptData &d) const
{
    return ReceiptTokkiLines(SubTokkiText(d.kanjaInt(QStringLiteral("特記事項"))),
                             SubTokkiText(d.kanjaInt(QStringLiteral("特記事項１"))));
}

QString TReceiptRules2008::RemarkDiseaseText(int n, const QString &name) const
{
    return QStringLiteral("(%1)").arg(n) + name;
}

QString TReceiptRules2008::BedText(const TReceiptData &) const
{
    // Above 0 the count prints in ASCII digits: 20 gives "（20床）".
    return m_beds > 0 ? QStringLiteral("（%1床）").arg(m_beds) : QString();
}
