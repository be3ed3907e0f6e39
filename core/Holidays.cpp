#include "core/Holidays.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The n-th Monday of a month.
int nthMonday(int year, int month, int n)
{
    const int firstDow = QDate(year, month, 1).dayOfWeek(); // 1 = Monday
    return 1 + (8 - firstDow) % 7 + (n - 1) * 7;
}

// Day of the vernal and autumnal equinox in March and September, by the
// formula the national observatory's announcements follow.
int equinoxDay(int year, bool vernal)
{
    double base;
    int leapFrom;
    if (year <= 1979) {
        base = vernal ? 20.8357 : 23.2588;
        leapFrom = 1983;
    } else if (year <= 2099) {
        base = vernal ? 20.8431 : 23.2488;
        leapFrom = 1980;
    } else {
        base = vernal ? 21.8510 : 24.2488;
        leapFrom = 1980;
    }
    // The year's drift always counts from 1980; the leap-day correction
    // counts from leapFrom and is cut toward zero (negative before 1983).
    return int(std::floor(base + 0.242194 * (year - 1980) - (year - leapFrom) / 4));
}

// The holidays named by the law itself, without substitute and in-between days.
QString namedHoliday(const QDate &date)
{
    const int y = date.year(), m = date.month(), d = date.day();
    if (date < QDate(1948, 7, 20))
        return QString();

    // One-off days.
    struct OneOff { int y, m, d; const char16_t *name; };
    static constexpr OneOff oneOffs[] = {
        {1959, 4, 10, u"皇太子明仁親王の結婚の儀"},
        {1989, 2, 24, u"昭和天皇の大喪の礼"},
        {1990, 11, 12, u"即位礼正殿の儀"},
        {1993, 6, 9, u"皇太子徳仁親王の結婚の儀"},
        {2019, 5, 1, u"天皇の即位の日"},
        {2019, 10, 22, u"即位礼正殿の儀"},
    };
    for (const OneOff &o : oneOffs)
        if (o.y == y && o.m == m && o.d == d)
            return QString::fromUtf16(o.name);

    switch (m) {
    case 1:
        if (d == 1)
            return u"元日"_s;
        if ((y <= 1999 && d == 15) || (y >= 2000 && d == nthMonday(y, 1, 2)))
            return u"成人の日"_s;
        break;
    case 2:
        if (y >= 1967 && d == 11)
            return u"建国記念の日"_s;
        if (y >= 2020 && d == 23)
            return u"天皇誕生日"_s;
        break;
    case 3:
        if (y >= 1949 && d == equinoxDay(y, true))
            return u"春分の日"_s;
        break;
    case 4:
        if (d == 29) {
            if (y <= 1988)
                return u"天皇誕生日"_s;
            return y <= 2006 ? u"みどりの日"_s : u"昭和の日"_s;
        }
        break;
    case 5:
        if (d == 3)
            return u"憲法記念日"_s;
        if (d == 4 && y >= 2007)
            return u"みどりの日"_s;
        if (d == 5)
            return u"こどもの日"_s;
        break;
    case 7:
        if (y == 2020 && d == 23)
            return u"海の日"_s;
        if (y == 2020 && d == 24)
            return u"スポーツの日"_s;
        if (y == 2021 && d == 22)
            return u"海の日"_s;
        if (y == 2021 && d == 23)
            return u"スポーツの日"_s;
        if (y >= 1996 && y <= 2002 && d == 20)
            return u"海の日"_s;
        if (y >= 2003 && y != 2020 && y != 2021 && d == nthMonday(y, 7, 3))
            return u"海の日"_s;
        break;
    case 8:
        if (y == 2020)
            return d == 10 ? u"山の日"_s : QString();
        if (y == 2021)
            return d == 8 ? u"山の日"_s : QString();
        if (y >= 2016 && d == 11)
            return u"山の日"_s;
        break;
    case 9:
        if (y >= 1966 && y <= 2002 && d == 15)
            return u"敬老の日"_s;
        if (y >= 2003 && d == nthMonday(y, 9, 3))
            return u"敬老の日"_s;
        if (y >= 1948 && d == equinoxDay(y, false))
            return u"秋分の日"_s;
        break;
    case 10:
        if (y >= 1966 && y <= 1999 && d == 10)
            return u"体育の日"_s;
        if (y >= 2000 && y <= 2019 && d == nthMonday(y, 10, 2))
            return u"体育の日"_s;
        if (y >= 2022 && d == nthMonday(y, 10, 2))
            return u"スポーツの日"_s;
        break;
    case 11:
        if (d == 3)
            return u"文化の日"_s;
        if (d == 23)
            return u"勤労感謝の日"_s;
        break;
    case 12:
        if (y >= 1989 && y <= 2018 && d == 23)
            return u"天皇誕生日"_s;
        break;
    default:
        break;
    }
    return QString();
}

bool isNamed(const QDate &date)
{
    return !namedHoliday(date).isEmpty();
}

// A holiday on a Sunday moves to the next day that is no holiday (before
// 2007 only to the Monday; the rule exists from 12 April 1973).
bool isSubstitute(const QDate &date)
{
    if (date < QDate(1973, 4, 12) || isNamed(date))
        return false;
    if (date.year() < 2007)
        return date.dayOfWeek() == 1 && isNamed(date.addDays(-1));
    QDate back = date.addDays(-1);
    while (isNamed(back)) {
        if (back.dayOfWeek() == 7)
            return true;
        back = back.addDays(-1);
    }
    return false;
}

// A day between two holidays is a holiday too (from 27 December 1985;
// before 2007 not on a Sunday or a substitute holiday).
bool isBetweenHolidays(const QDate &date)
{
    if (date < QDate(1985, 12, 27) || isNamed(date))
        return false;
    if (!isNamed(date.addDays(-1)) || !isNamed(date.addDays(1)))
        return false;
    if (date.year() < 2007 && (date.dayOfWeek() == 7 || isSubstitute(date)))
        return false;
    return true;
}

} // namespace

QString HolidayName(const QDate &date)
{
    if (!date.isValid())
        return QString();
    const QString named = namedHoliday(date);
    if (!named.isEmpty())
        return named;
    if (isSubstitute(date))
        return u"振替休日"_s;
    if (isBetweenHolidays(date))
        return u"国民の休日"_s;
    return QString();
}

bool IsHoliday(const QDate &date)
{
    return !HolidayName(date).isEmpty();
}

QColor CalendarDayColor(const QDate &date)
{
    if (IsHoliday(date))
        return QColor(0, 128, 128); // teal
    switch (date.dayOfWeek()) {
    case 7:
        return QColor(Qt::red);
    case 6:
        return QColor(Qt::blue);
    default:
        return QColor();
    }
}
