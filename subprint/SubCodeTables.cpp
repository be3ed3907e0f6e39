/*
 * Holds the print program's fixed tables, with lookups by code: receipt grid rows, special remarks
 * and prefectures. Each lookup walks its array in order and returns the first match, or nullptr or
 * empty text when none matches. The date helpers convert to the Japanese era through core/Gengou.h
 * and blank each leading zero so the columns line up.
 */
#include "subprint/SubCodeTables.h"
#include "core/Gengou.h"

using namespace Qt::Literals::StringLiterals;

// Array order is print order, so 4020 comes before 4000 within section 40. Each code appears once,
// so lookup by code is unambiguous.
const std::array<TSubSinryoCode, 35> SubSinryoCodeList = {{
    {1110, false, u"初診"_s, false, u"回"_s},
    {1210, false, u"再診"_s, false, u"回"_s},
    {1280, false, u"外来管理加算"_s, true, u"回"_s},
    {1232, false, u"時間外"_s, true, u"回"_s},
    {1233, false, u"休日"_s, true, u"回"_s},
    {1234, false, u"深夜"_s, true, u"回"_s},
    {1311, false, u"指導"_s, false, u""_s},
    {1400, false, u"往診"_s, false, u"回"_s},
    {1410, false, u"夜間"_s, false, u"回"_s},
    {1420, false, u"深夜 ・ 救急"_s, false, u"回"_s},
    {1430, false, u"在宅患者訪問診療"_s, false, u"回"_s},
    {1440, false, u"その他"_s, false, u""_s},
    {1450, false, u"薬剤"_s, false, u""_s},
    {2100, true, u"内服薬剤"_s, false, u"単"_s},
    {2120, false, u"内服調剤"_s, true, u"回"_s},
    {2200, true, u"頓服薬剤"_s, false, u"単"_s},
    {2300, true, u"外用薬剤"_s, false, u"単"_s},
    {2320, false, u"外用調剤"_s, true, u"回"_s},
    {2520, true, u"処方"_s, true, u"回"_s},
    {2600, true, u"麻毒"_s, false, u""_s},
    {2720, true, u"調基"_s, false, u""_s},
    {3110, true, u"皮下筋肉内"_s, false, u"回"_s},
    {3210, true, u"静脈内"_s, false, u"回"_s},
    {3310, true, u"その他"_s, false, u"回"_s},
    {4020, false, u"処置"_s, false, u"回"_s},
    {4000, false, u"薬剤"_s, false, u""_s},
    {5020, false, u"手術・麻酔"_s, false, u"回"_s},
    {5000, false, u"薬剤"_s, false, u""_s},
    {6020, false, u"検査"_s, false, u"回"_s},
    {6000, false, u"薬剤"_s, false, u""_s},
    {7010, false, u"画像診断"_s, false, u"回"_s},
    {7000, false, u"薬剤"_s, false, u""_s},
    {8020, false, u"処方せん"_s, false, u"回"_s},
    {8030, false, u"その他"_s, false, u""_s},
    {8000, false, u"薬剤"_s, false, u""_s},
}};

const TSubSinryoCode *SubSinryoRowOf(int code)
{
    // A linear search. The pointer points into the static table, so it stays valid for the whole
    // run.
    for (const TSubSinryoCode &row : SubSinryoCodeList)
        if (row.Code == code)
            return &row;
    return nullptr;
}

// Code 6 has no entry, so SubTokkiText(6) is empty.
const std::array<TSubTokki, 10> SubTokkiList = {{
    {1, u"公"_s},
    {2, u"長"_s},
    {3, u"長処"_s},
    {4, u"後保"_s},
    {5, u"高度"_s},
    {7, u"老併"_s},
    {8, u"老健"_s},
    {9, u"施"_s},
    {10, u"第三"_s},
    {11, u"治験"_s},
}};

QString SubTokkiText(int code)
{
    for (const TSubTokki &t : SubTokkiList)
        if (t.Code == code)
            return t.Text;
    return QString();
}

const std::array<TKen, 47> KenList = {{
    {u"01", u"北海道"}, {u"02", u"青森県"}, {u"03", u"岩手県"}, {u"04", u"宮城県"},
    {u"05", u"秋田県"}, {u"06", u"山形県"}, {u"07", u"福島県"}, {u"08", u"茨城県"},
    {u"09", u"栃木県"}, {u"10", u"群馬県"}, {u"11", u"埼玉県"}, {u"12", u"千葉県"},
    {u"13", u"東京都"}, {u"14", u"神奈川県"}, {u"15", u"新潟県"}, {u"16", u"富山県"},
    {u"17", u"石川県"}, {u"18", u"福井県"}, {u"19", u"山梨県"}, {u"20", u"長野県"},
    {u"21", u"岐阜県"}, {u"22", u"静岡県"}, {u"23", u"愛知県"}, {u"24", u"三重県"},
    {u"25", u"滋賀県"}, {u"26", u"京都府"}, {u"27", u"大阪府"}, {u"28", u"兵庫県"},
    {u"29", u"奈良県"}, {u"30", u"和歌山県"}, {u"31", u"鳥取県"}, {u"32", u"島根県"},
    {u"33", u"岡山県"}, {u"34", u"広島県"}, {u"35", u"山口県"}, {u"36", u"徳島県"},
    {u"37", u"香川県"}, {u"38", u"愛媛県"}, {u"39", u"高知県"}, {u"40", u"福岡県"},
    {u"41", u"佐賀県"}, {u"42", u"長崎県"}, {u"43", u"熊本県"}, {u"44", u"大分県"},
    {u"45", u"宮崎県"}, {u"46", u"鹿児島県"}, {u"47", u"沖縄県"},
}};

QString GetKenName(const QString &code)
{
    for (const TKen &k : KenList)
        if (code == QStringView(k.Code))
            return QString::fromUtf16(k.Name);
    return QString();
}

int PrevMonth(int yyyymm)
{
    // Only month 01 crosses a year: the year part drops by one and the month becomes 12.
    if (yyyymm % 100 == 1)
        return (yyyymm / 100 - 1) * 100 + 12;
    return yyyymm - 1;
}

namespace {
// Two digits with a blank for a leading zero: " 4", "12".
QString blankZero(QString two)
{
    // Only the first character is replaced: "04" becomes " 4", and "00" becomes " 0".
    if (two.startsWith(QLatin1Char('0')))
        two[0] = QLatin1Char(' ');
    return two;
}
} // namespace

QString SubMenuDateText(const QDate &date)
{
    // The date is packed as yyyymmdd, so 1 April 2008 is 20080401.
    const TWarekiStr w = SeirekiToWarekiStr(date.year() * 10000 + date.month() * 100 + date.day());
    return w.Name + blankZero(w.Year) + QStringLiteral("年") + blankZero(w.Month) + QStringLiteral("月")
           + blankZero(w.Day) + QStringLiteral("日");
}

QString SubMonthText(int yyyymm)
{
    const TWarekiStr w = WarekiNengetuStr(yyyymm);
    // A month that falls in no era prints as empty text rather than as a bare year and month.
    if (w.Name.isEmpty())
        return QString();
    return w.Name + blankZero(w.Year) + QStringLiteral("年") + blankZero(w.Month) + QStringLiteral("月");
}
