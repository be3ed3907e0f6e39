#include "subprint/SubCodeTables.h"
#include "core/Gengou.h"

using namespace Qt::Literals::StringLiterals;

const std::array<TSinryoOverride, 2> SubSinryoOverrides = {{
    {9, u"深夜 ・ 救急"_s},
    {15, u"頓服薬剤"_s},
}};

const std::array<TTokkiOverride, 1> SubTokkiOverrides = {{
    {4, u"後保"_s},
}};

TSinryo SubSinryoRow(int row)
{
    if (row < 0 || row >= int(SinryoCodeList.size()))
        return TSinryo{0, 0, QString(), QString(), QString(), QString(), QString()};
    TSinryo r = SinryoCodeList[std::size_t(row)];
    for (const TSinryoOverride &o : SubSinryoOverrides)
        if (o.Row == row)
            r.Name = o.Name;
    return r;
}

QString SubSinryoName(int row)
{
    return SubSinryoRow(row).Name;
}

QString SubTokkiText(int code)
{
    for (const TTokkiOverride &o : SubTokkiOverrides)
        if (o.Code == code)
            return o.Text;
    return GetTokkiJikoShort(code).trimmed();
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
    if (yyyymm % 100 == 1)
        return (yyyymm / 100 - 1) * 100 + 12;
    return yyyymm - 1;
}

QString SubMenuDateText(const QDate &date)
{
    const TWarekiStr w = SeirekiToWarekiStr(date.year() * 10000 + date.month() * 100 + date.day());
    auto blank = [](QString two) {
        if (two.startsWith(QLatin1Char('0')))
            two[0] = QLatin1Char(' ');
        return two;
    };
    return w.Name + blank(w.Year) + QStringLiteral("年") + blank(w.Month) + QStringLiteral("月") + blank(w.Day)
        + QStringLiteral("日");
}
