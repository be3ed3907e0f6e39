#include "daily/SinryoCalc.h"

#include "core/NumberText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace SinryoCalc {

namespace {

// A cell of plain digits (blanks around, a sign before), read in place:
// the store reads every row's cells at every save. None for anything
// else, which takes the general reading.
// The text without the blanks around it; most cells have none.
QStringView trimmedView(QStringView t)
{
    if (t.isEmpty() || (!t.front().isSpace() && !t.back().isSpace()))
        return t;
    return t.trimmed();
}

std::optional<qint64> plainInteger(QStringView t)
{
    t = trimmedView(t);
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qsizetype i = 0;
    const bool negative = t[0] == QLatin1Char('-');
    if (negative || t[0] == QLatin1Char('+'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return negative ? -v : v;
}

} // namespace

qint64 CellId(const QString &text, qint64 def, bool *ok)
{
    if (const std::optional<qint64> v = plainInteger(text)) {
        if (ok)
            *ok = true;
        return *v;
    }
    bool good = false;
    // An empty cell (the row for typing, a count not given) is no number.
    const QStringView t = trimmedView(text);
    const qint64 v = t.isEmpty() ? 0 : t.toLongLong(&good);
    if (ok)
        *ok = good;
    return good ? v : def;
}

int CellInt(const QString &text, int def, bool *ok)
{
    bool good = false;
    const qint64 v = CellId(text, 0, &good);
    good = good && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    if (ok)
        *ok = good;
    return good ? int(v) : def;
}

std::optional<int> TypedCount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    const std::optional<qint64> n = DigitsValue(t, 9);
    if (!n || *n > MaxCount)
        return std::nullopt;
    return int(*n);
}

std::optional<qint64> TypedQuantity(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        return std::nullopt;
    const std::optional<qint64> v = CellDecimal(t);
    if (!v || *v < 0 || *v > MaxQuantity4)
        return std::nullopt;
    return v;
}

std::optional<double> StoredNumber(const QVariant &value)
{
    if (value.isNull())
        return 0.0;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    }
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    }
    }
}

QString PriceRefusal(const QString &name)
{
    return QStringLiteral("「%1」の点数・薬価が数値ではないため、登録できません。").arg(name);
}

QString CountRefusal()
{
    return QStringLiteral("回数は0から%1までの整数で入力してください。").arg(MaxCount);
}

QString QuantityRefusal()
{
    return QStringLiteral("数量は0から9999.99までの数値で入力してください。");
}

QString PointsRefusal()
{
    return QStringLiteral("点数が%1点を超えるため、入力できません。").arg(QStringLiteral("9,999,999"));
}

std::optional<qint64> CellDecimal(const QString &text)
{
    const QStringView t = trimmedView(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
        if (whole > 100000000000LL)
            return std::nullopt; // beyond any amount the system keeps
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    qint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++fracDigits) {
            const int d = t[i].unicode() - '0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                roundUp = d >= 5;
        }
    }
    if (i != t.size() || digits + fracDigits == 0)
        return std::nullopt;
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    qint64 v = whole * 10000 + frac + (roundUp ? 1 : 0);
    return negative ? -v : v;
}

double RowValue(int kind, qint64 quantity4, qint64 price4)
{
    switch (kind) {
    case 1:
    case 2: {
        qint64 whole = price4 / 10000;
        if (price4 % 10000 > 0)
            ++whole;
        return double(whole);
    }
    case 3:
    case 4: {
        const long double price = static_cast<long double>(price4) / 10000.0L;
        const long double quantity = static_cast<long double>(quantity4) / 10000.0L;
        return double(price / 10.0L * quantity);
    }
    default:
        return 0.0;
    }
}

int TruncToInt(long double value)
{
    if (!(value == value))
        return 0;
    const long double t = std::trunc(value);
    if (t >= static_cast<long double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<long double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

int BlockPoints(double block)
{
    // The constant is added in extended precision: 12.5 gives 12, 12.6 gives 13.
    const int points = TruncToInt(static_cast<long double>(block) + 0.4999L);
    return points < 1 ? 1 : points;
}

int RoundTo10Yen(long double yen)
{
    const long double tenth = yen / 10.0L;
    return TruncToInt(yen >= 0 ? tenth + 0.5L : tenth - 0.5L) * 10;
}

int FoldSinryoCode(int code)
{
    switch (code) {
    case 1110: case 1111: case 1112: case 1113:
        return 1110;
    case 1210: case 1220: case 1291: case 1292:
        return 1210;
    case 2200: case 2220:
        return 2200;
    case 2520: case 2528: case 2529:
        return 2520;
    case 2600: case 2621: case 2622:
        return 2600;
    case 7010: case 7011:
        return 7010;
    case 8000: case 8011: case 8040:
        return 8000;
    default:
        return code;
    }
}

int AutoCopay(qint64 monthPoints, int share)
{
    return RoundTo10Yen(static_cast<long double>(monthPoints) * share);
}

int ExpectedCopay(qint64 medicalCost, int share)
{
    // rint rounds halves to even under the default rounding mode.
    const long double points = std::rint(static_cast<long double>(medicalCost) / 10.0L);
    return RoundTo10Yen(points * share);
}

int TreatmentDaysOfRow(const TSinryoRow &row)
{
    if (CellInt(row[ColSetKensa], 0) != 0 || CellInt(row[ColNissu], 0) == 0)
        return 0;
    return CellInt(row[ColKaisu], 0);
}

int CountTreatmentDays(const QVector<TSinryoRow> &rows)
{
    int days = 0;
    for (const TSinryoRow &row : rows)
        days += TreatmentDaysOfRow(row);
    return days;
}

int ClampTreatmentDays(int days, int monthDays)
{
    if (days < 0)
        return 0;
    return days > monthDays ? monthDays : days;
}

} // namespace SinryoCalc
