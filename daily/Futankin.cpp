/*
 * Implements the billing panel's rules as free functions on plain values: yen shown with
 * separators, typed amounts read back, the month's deduction rounded half to even in whole
 * numbers, and the welfare number taken from the public expenses.
 */
#include "daily/Futankin.h"

#include "core/NumberText.h"


namespace Futankin {

QString FormatYen(qint64 yen)
{
    QString digits = QString::number(yen < 0 ? -yen : yen);
    // Commas go in from the right on the magnitude: for 1234567 one goes in at 4, then one at 1,
    // giving 1,234,567.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return yen < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<int> TypedAmount(const QString &text, int maxDigits)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return 0;
    // The digit limit is held to 1–9, so any accepted value fits an int.
    const std::optional<qint64> v = DigitsValue(t, qBound(1, maxDigits, 9));
    if (!v)
        return std::nullopt;
    return int(*v);
}

QString AmountRefusal()
{
    return QStringLiteral("金額は0から999,999までの整数で入力してください。");
}

int AmountOf(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : 0;
}

qint64 DeductionYen(qint64 copaySum, int ratePercent)
{
    const qint64 n = copaySum * ratePercent;
    const qint64 mag = n < 0 ? -n : n;
    // Rounding works on the magnitude, so -105 at 50 % gives -52, the mirror of 105.
    qint64 q = mag / 100;
    const qint64 r = mag % 100;
    if (r > 50 || (r == 50 && q % 2 == 1))
        ++q;
    return n < 0 ? -q : q;
}

QString WelfareNumberFromKouhi(int law1, const QString &jukyu1, int law2, const QString &jukyu2)
{
    if (law1 == SeihoHoubetu)
        return jukyu1.left(7);
    if (law2 == SeihoHoubetu)
        return jukyu2.left(7);
    return QString();
}

bool WelfareEditable(int law1, int law2, const QString &shown)
{
    return law1 == SeihoHoubetu || law2 == SeihoHoubetu || !shown.isEmpty();
}

QString WelfareNumberShown(const QString &stored)
{
    return stored.left(7).trimmed();
}

} // namespace Futankin
