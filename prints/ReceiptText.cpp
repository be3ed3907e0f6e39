/*
 * Turns a patient-month's stored values into the texts the receipt form prints: rows of digit
 * boxes, the birth date in era form, the sex and duty-cause words, the remark and clinic blocks,
 * the disease band of up to five slots, and the payer marks. Each function keeps no state and
 * works from its arguments and the code and era tables.
 */
#include "prints/ReceiptText.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"

namespace {

// Separates the lines of the multi-line boxes; the remark box puts it twice between its two texts.
const QString kLineBreak = QStringLiteral("\n\r");

// Two characters as a number, blanks before it allowed (as the form's
// digit rows read a number's start).
bool readsAsNumber(const QString &two, int *value)
{
    // A trailing blank or a sign refuses the pair: " 7" reads 7, while "7 " and "-7" do not read
    // as a number.
    const QString t = two.trimmed();
    if (t.isEmpty() || two.endsWith(QLatin1Char(' ')))
        return false;
    bool ok = false;
    *value = t.toInt(&ok);
    return ok && !t.startsWith(QLatin1Char('+')) && !t.startsWith(QLatin1Char('-'));
}

// A number without its leading zero: " 7".
QString blankZero(const QString &twoDigits)
{
    // e.g. "07" gives " 7", "12" stays as it is.
    return twoDigits.startsWith(QLatin1Char('0')) ? QLatin1Char(' ') + twoDigits.mid(1) : twoDigits;
}

bool isNationalType(int type)
{
    return type == 2 || type == 4 || type == 7 || type == 8 || type == 10;
}

} // namespace

QString ReceiptNumberText(const QString &stored)
{
    const qsizetype end = stored.indexOf(QLatin1Char('$'));
    return end < 0 ? stored : stored.left(end);
}

QStringList SetDigitBoxes(const QString &text, int boxCount)
{
    QStringList boxes;
    for (int i = 0; i < boxCount; ++i)
        boxes << (i < text.size() ? QString(text.at(i)) : QString());
    int value = 0;
    // Traced through InsurerDigitBoxes: "6123456" is padded to " 6123456", its first pair " 6"
    // reads 6, so the first box shows "0" instead of a blank; "  123456" has a blank first pair
    // and keeps its blanks.
    if (boxCount == 8 && text.size() > 1 && readsAsNumber(text.left(2), &value) && value < 10)
        boxes[0] = QStringLiteral("0");
    return boxes;
}

QStringList InsurerDigitBoxes(const QString &stored)
{
    // The "$" end and any blanks are cut before right-justifying, so the digits fill the last
    // boxes.
    const QString number = ReceiptNumberText(stored).trimmed();
    return SetDigitBoxes(number.rightJustified(8, QLatin1Char(' ')), 8);
}

QString ReceiptBirthDayText(const QDate &birth)
{
    if (!birth.isValid())
        return QString();
    const int date = DateToInt(birth);
    if (date < GengouList[0].Start)
        return QString();
    const TWarekiStr w = SeirekiToWarekiStr(date);
    return w.Name + blankZero(w.Year) + QStringLiteral("年") + blankZero(w.Month) + QStringLiteral("月")
           + blankZero(w.Day) + QStringLiteral("日");
}

QString ReceiptSexText(int sex)
{
    return sex == 1 ? QStringLiteral("男") : sex == 2 ? QStringLiteral("女") : QString();
}

QString ReceiptSyokumuText(int syokumu)
{
    switch (syokumu) {
    case 1: return QStringLiteral("職務上");
    case 2: return QStringLiteral("下船後３ヶ月以内");
    case 3: return QStringLiteral("通勤災害");
    default: return QString();
    }
}

QString ReceiptTokkiText(int tokki, int tokki1)
{
    return ReceiptTokkiLines(GetTokkiJikoShort(tokki), GetTokkiJikoShort(tokki1));
}

QString ReceiptTokkiLines(const QString &first, const QString &second)
{
    if (!first.isEmpty() && !second.isEmpty())
        return first + kLineBreak + kLineBreak + second;
    return first.isEmpty() ? second : first;
}

QString ReceiptClinicText(const TIryoKikan &c)
{
    return c.住所１ + kLineBreak + c.住所２ + kLineBreak + c.名称１ + kLineBreak + c.名称２ + kLineBreak + c.電話番号;
}

TReceiptDiseaseSlots ReceiptDiseaseSlots(const TReceiptData &data)
{
    TReceiptDiseaseSlots place;
    // The number advances only after a dated disease: dated A, undated B and dated C give the
    // names "(1)A", "   B" and "(2)C", and DiseaseNo counts only the dated ones.
    int n = 1;
    // At most five slots: the diseases after them go to the remark column.
    for (const TReceiptDisease &s : data.Diseases) {
        if (place.Used == 5)
            break;
        const int i = place.Used++;
        const QString no = QStringLiteral("(%1)").arg(n);
        if (s.Start.isValid()) {
            place.Names[i] = no + s.Name;
            const TWarekiStr w = SeirekiToWarekiStr(DateToInt(s.Start));
            place.Starts[i] = no + w.Year + QStringLiteral("年") + w.Month + QStringLiteral("月") + w.Day
                              + QStringLiteral("日");
        } else {
            place.Names[i] = QStringLiteral("   ") + s.Name;
        }
        // With a death in the month no per-disease outcome prints; the third outcome slot shows 死亡
        // instead.
        if (!data.DeathInMonth) {
            const QString outcome = GetTenkiName(s.Outcome);
            if (!outcome.isEmpty())
                place.Outcomes[i] = no + outcome;
        }
        if (s.Start.isValid()) {
            ++n;
            ++place.DiseaseNo;
        }
    }
    if (data.DeathInMonth)
        place.Outcomes[2] = QStringLiteral("死亡");
    return place;
}

TReceiptMarks ReceiptMarks(const TReceiptData &data)
{
    TReceiptMarks m;
    // A national receipt type gets the Kokuho mark and any other type the other-expense mark. The
    // local-subsidy circle takes the first of laws 91, 92 and 90, in that order, found in either
    // payer.
    const bool national = isNationalType(data.ReceiptType());
    m.Kokuho = national;
    m.OtherExpense = !national;
    if (!national && data.Flags.LocalSubsidy) {
        const auto has = [&data](int law) { return data.Flags.Kouhi1Law == law || data.Flags.Kouhi2Law == law; };
        m.Circle = has(91) ? TReceiptMarks::Place::Syo
                   : has(92) ? TReceiptMarks::Place::Bo
                   : has(90) ? TReceiptMarks::Place::Nyu
                             : TReceiptMarks::Place::None;
    }
    return m;
}

QString ReceiptGenbakuText(const TReceiptData &data)
{
    return data.Flags.Rouken && data.Flags.Genbaku ? QStringLiteral("１９") : QString();
}
