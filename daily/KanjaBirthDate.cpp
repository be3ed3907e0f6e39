#include "daily/KanjaBirthDate.h"

#include "core/Gengou.h"

namespace {

const QString kEmptyMask = QStringLiteral("  年  月  日");

int slot(const QString &text, int at)
{
    bool ok = false;
    const int v = text.mid(at, 2).trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

QStringList TKanjaBirthDate::EraItems()
{
    QStringList out;
    for (int i = 0; i <= LastGengouIndex(); ++i)
        out << QStringLiteral("%1:%2").arg(i + 1).arg(GengouName(i));
    return out;
}

int TKanjaBirthDate::EraOfKey(const QString &key)
{
    if (key.size() != 1)
        return -1;
    const QChar ch = key.at(0);
    for (int i = 0; i <= LastGengouIndex(); ++i) {
        if (ch == QChar(u'1' + i))
            return i;
        if (QString(ch).toUpper() == GengouLetter(i))
            return i;
    }
    return -1;
}

TKanjaBirthDate::Shown TKanjaBirthDate::Show(const QDate &date)
{
    const int d = DateToInt(date);
    if (!date.isValid() || d < GengouList[0].Start)
        return {-1, kEmptyMask};
    const TWareki w = SeirekiToWareki(d);
    const int y = w.EraDate / 10000, m = w.EraDate / 100 % 100, day = w.EraDate % 100;
    return {w.EraIndex, QStringLiteral("%1年%2月%3日").arg(y, 2).arg(m, 2).arg(day, 2)};
}

TKanjaBirthDate::Read TKanjaBirthDate::ReadEraDate(int eraIndex, const QString &maskText)
{
    // Positions in the mask "99年99月99日".
    const int y = slot(maskText, 0), m = slot(maskText, 3), d = slot(maskText, 6);
    if (y == 0 && m == 0 && d == 0)
        return {Status::Empty, {}};
    if (eraIndex < 0 || eraIndex > LastGengouIndex())
        return {Status::NoEra, {}};
    const QDate date = EraDateToDate(eraIndex, y, m, d);
    if (!date.isValid())
        return {Status::Invalid, {}};
    return {Status::Ok, date};
}

int TKanjaBirthDate::Age(const QDate &birth, const QDate &reference)
{
    return GetAge(DateToInt(birth), DateToInt(reference));
}
