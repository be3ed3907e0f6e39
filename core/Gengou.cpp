#include "core/Gengou.h"

#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/StrConv.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool usedRow(int i)
{
    return i >= 0 && i < int(GengouList.size()) && GengouList[std::size_t(i)].Start != 0;
}

struct ParsedDate {
    int year = 0;
    int yearDigits = 0;
    int month = 0;
    int day = 0;
};

// Year, month and day separated by sep; blanks around the numbers are
// allowed, so that a date typed or pasted with blanks in it reads as the
// same date.
bool splitDate(const QString &text, QChar sep, ParsedDate &out)
{
    const QString s = QRegularExpression::escape(QString(sep));
    const QRegularExpression re(QStringLiteral("^ *([0-9]{1,4}) *%1 *([0-9]{1,2}) *%1 *([0-9]{1,2}) *$").arg(s));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    out.yearDigits = int(m.capturedLength(1));
    out.year = m.captured(1).toInt();
    out.month = m.captured(2).toInt();
    out.day = m.captured(3).toInt();
    return true;
}

} // namespace

int LastGengouIndex()
{
    int last = 0;
    while (usedRow(last + 1))
        ++last;
    return last;
}

QString GengouName(int eraIndex)
{
    return usedRow(eraIndex) ? QString::fromUtf16(GengouList[std::size_t(eraIndex)].Name) : QString();
}

QString GengouLetter(int eraIndex)
{
    return usedRow(eraIndex) ? QString::fromUtf16(GengouList[std::size_t(eraIndex)].Letter) : QString();
}

int WarekiToSeireki(int eraIndex, int eraDate)
{
    if (!usedRow(eraIndex))
        return 0;
    return (GengouList[std::size_t(eraIndex)].Start / 10000) * 10000 + eraDate - 10000;
}

TWareki SeirekiToWareki(int date)
{
    for (int i = LastGengouIndex(); i >= 0; --i) {
        const int start = GengouList[std::size_t(i)].Start;
        if (start <= date)
            return {i, date - (start / 10000) * 10000 + 10000};
    }
    return {0, 0};
}

void SeirekiToWareki(int date, int &eraIndex, int &eraDate)
{
    const TWareki w = SeirekiToWareki(date);
    eraIndex = w.EraIndex;
    eraDate = w.EraDate;
}

TWarekiStr SeirekiToWarekiStr(int date)
{
    const TWareki w = SeirekiToWareki(date);
    TWarekiStr out;
    out.Letter = GengouLetter(w.EraIndex);
    out.Name = GengouName(w.EraIndex);
    out.Year = ZeroPad(w.EraDate / 10000, 2);
    out.Month = ZeroPad(w.EraDate / 100 % 100, 2);
    out.Day = ZeroPad(w.EraDate % 100, 2);
    return out;
}

bool FindGengou(const QString &text, int &eraIndex)
{
    const int last = LastGengouIndex();
    for (int i = 0; i <= last; ++i) {
        if (text == GengouName(i) || text == GengouLetter(i)) {
            eraIndex = i;
            return true;
        }
    }
    eraIndex = 0;
    return false;
}

int GetMonthDays(int yearMonth)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = yearMonth / 100;
    const int month = yearMonth % 100;
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

int GetAge(int birth, int reference)
{
    if (birth <= 0)
        return 0;
    int age = reference / 10000 - birth / 10000;
    const int refMonth = reference / 100 % 100, birthMonth = birth / 100 % 100;
    if (refMonth < birthMonth || (refMonth == birthMonth && reference % 100 < birth % 100))
        --age;
    return age > 0 ? age : 0;
}

QString NormalizeDateStr(const QString &text)
{
    qsizetype firstDigit = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) >= u'0' && text.at(i) <= u'9') {
            firstDigit = i;
            break;
        }
    }
    if (firstDigit < 0)
        return QString();
    const QString prefix = text.left(firstDigit);
    const QString datePart = text.mid(firstDigit);

    ParsedDate p;
    QChar sep = u'/';
    if (!splitDate(datePart, sep, p)) {
        sep = u'.';
        if (!splitDate(datePart, sep, p))
            return QString();
    }

    if (prefix.isEmpty()) {
        int year = p.year;
        if (p.yearDigits <= 2)
            year += Clock::today().year() / 100 * 100;
        const QDate d(year, p.month, p.day);
        if (!d.isValid() || year < 1)
            return QString();
        return ZeroPad(year, 4) + sep + ZeroPad(p.month, 2) + sep + ZeroPad(p.day, 2);
    }

    int era = 0;
    if (!FindGengou(StrConv(prefix, scUpperCase), era))
        return QString();
    // An era year of more digits would be cut to its last two and name
    // another year than the one typed.
    if (p.yearDigits > 2)
        return QString();
    const QDate d = EraDateToDate(era, p.year, p.month, p.day);
    if (!d.isValid())
        return QString();
    return ZeroPad(d.year(), 4) + u'/' + ZeroPad(d.month(), 2) + u'/' + ZeroPad(d.day(), 2);
}

QDate EraDateToDate(int eraIndex, int eraYear, int month, int day)
{
    if (!usedRow(eraIndex) || eraYear < 1 || eraYear > 99 || month < 1 || month > 12 || day < 1 || day > 31)
        return QDate();
    // The date is checked in the Western year it stands for, not in the
    // year the digits would mean without the era: S63/02/29 is 1988/02/29,
    // while S04/02/29 (1929) does not exist.
    return IntToDate(WarekiToSeireki(eraIndex, eraYear * 10000 + month * 100 + day));
}

QDate ReadTypedDate(const QString &text)
{
    const QString n = NormalizeDateStr(text);
    if (n.isEmpty())
        return QDate();
    // "yyyy/mm/dd", or "yyyy.mm.dd" for a Western date typed with points.
    const QChar sep = n.at(4);
    return QDate::fromString(n, QStringLiteral("yyyy%1MM%1dd").arg(sep));
}

QString TypedDateForms()
{
    // One day in each form, in the era the table gives it.
    static constexpr int example = 20261201;
    const TWareki e = SeirekiToWareki(example);
    const int y = e.EraDate / 10000, m = e.EraDate / 100 % 100, d = e.EraDate % 100;
    const QString letter = GengouLetter(e.EraIndex);
    const QString padded = letter + ZeroPad(y, 2) + u'.' + ZeroPad(m, 2) + u'.' + ZeroPad(d, 2);
    const QString bare = letter + QString::number(y) + u'.' + QString::number(m) + u'.' + QString::number(d);
    const QString western = ZeroPad(example / 10000, 4) + u'/' + ZeroPad(example / 100 % 100, 2) + u'/'
                            + ZeroPad(example % 100, 2);
    QStringList letters;
    for (int i = 0; i <= LastGengouIndex(); ++i)
        letters << GengouLetter(i);
    return QStringLiteral("入力例：") + padded + u'　' + bare + u'　' + western + QStringLiteral("\n元号は頭文字（")
           + letters.join(u'・') + QStringLiteral("）で，区切りは「.」か「/」です．");
}

int GetKaiteiFlags(int yearMonth)
{
    int flags = 0;
    for (const TKaitei &k : KaiteiList)
        if (k.FirstMonth <= yearMonth)
            flags |= k.Flag;
    return flags;
}

int DateToInt(const QDate &date)
{
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

QDate IntToDate(int date)
{
    const int month = date / 100 % 100, day = date % 100;
    if (date <= 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return QDate();
    return QDate(date / 10000, month, day);
}

QString EraMonthPanelText(const QDate &date)
{
    const TWareki w = SeirekiToWareki(DateToInt(date));
    return StrConv(GengouName(w.EraIndex) + ZeroPad(w.EraDate / 10000, 2) + QStringLiteral("年")
                       + ZeroPad(w.EraDate / 100 % 100, 2) + QStringLiteral("月"),
                   scWide);
}

namespace {

// The era and era date of a treatment month's first day; era date 0 for
// a month the era texts leave empty.
TWareki monthWareki(int yearMonth)
{
    const int year = yearMonth / 100, month = yearMonth % 100;
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return {};
    return SeirekiToWareki(yearMonth * 100 + 1);
}

} // namespace

TWarekiStr WarekiNengetuStr(int yearMonth)
{
    if (monthWareki(yearMonth).EraDate == 0)
        return {};
    TWarekiStr s = SeirekiToWarekiStr(yearMonth * 100 + 1);
    s.Day.clear();
    return s;
}

QString WarekiNengetu(int yearMonth)
{
    const TWarekiStr s = WarekiNengetuStr(yearMonth);
    if (s.Name.isEmpty())
        return QString();
    return s.Name + s.Year + u'年' + s.Month + u'月';
}

QString WarekiNengetuBun(int yearMonth)
{
    const QString text = WarekiNengetu(yearMonth);
    return text.isEmpty() ? text : text + u'分';
}

QString WarekiNengetuBunZenkaku(int yearMonth)
{
    const TWareki w = monthWareki(yearMonth);
    if (w.EraDate == 0)
        return QString();
    return GengouName(w.EraIndex) + StrConv(QString::number(w.EraDate / 10000), scWide) + u'年'
           + StrConv(QString::number(w.EraDate / 100 % 100), scWide) + u'月' + u'分';
}
