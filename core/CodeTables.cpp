#include "core/CodeTables.h"

using namespace Qt::Literals::StringLiterals;

const std::array<TComboType, 11> HokenTypeList = {{
    {0, u"00:社保本人"_s},
    {1, u"01:社保家族"_s},
    {2, u"02:国保単独"_s},
    {3, u"03:老人社保"_s},
    {4, u"04:老人国保"_s},
    {5, u"05:社公本人"_s},
    {6, u"06:社公家族"_s},
    {7, u"07:国公併用"_s},
    {8, u"08:国保退職"_s},
    {9, u"09:公費単独"_s},
    {10, u"10:その他"_s},
}};

bool IsSyahoType(int receptType)
{
    switch (receptType) {
    case 0: case 1: case 3: case 5: case 6: case 9:
        return true;
    default:
        return false;
    }
}

bool IsKokuhoType(int receptType)
{
    switch (receptType) {
    case 2: case 4: case 7: case 8:
        return true;
    default:
        return false;
    }
}

const std::array<TSinryo, 35> SinryoCodeList = {{
    {11, 1110, u"  "_s, u"初診"_s, u"11 初　　診"_s, u""_s, u"回"_s},
    {12, 1210, u"  "_s, u"再診"_s, u"12 再　　診"_s, u""_s, u"回"_s},
    {12, 1280, u"  "_s, u"外来管理加算"_s, u"   外来管理"_s, u"×"_s, u"回"_s},
    {12, 1232, u"  "_s, u"時間外"_s, u"   時 間 外"_s, u"×"_s, u"回"_s},
    {12, 1233, u"  "_s, u"休日"_s, u"   休　　日"_s, u"×"_s, u"回"_s},
    {12, 1234, u"  "_s, u"深夜"_s, u"   深　　夜"_s, u"×"_s, u"回"_s},
    {13, 1311, u"  "_s, u"指導"_s, u"13 指　　導"_s, u""_s, u""_s},
    {14, 1400, u"  "_s, u"往診"_s, u"14 往　　診"_s, u""_s, u"回"_s},
    {14, 1410, u"  "_s, u"夜間"_s, u"   夜　　間"_s, u""_s, u"回"_s},
    {14, 1420, u"  "_s, u"深夜・緊急"_s, u"   深夜緊急"_s, u""_s, u"回"_s},
    {14, 1430, u"  "_s, u"在宅患者訪問診療"_s, u"   在宅訪問"_s, u""_s, u"回"_s},
    {14, 1440, u"  "_s, u"その他"_s, u"   そ の 他"_s, u""_s, u""_s},
    {14, 1450, u"  "_s, u"薬剤"_s, u"   薬　　剤"_s, u""_s, u""_s},
    {20, 2100, u"21"_s, u"内服薬剤"_s, u"21 内服薬剤"_s, u""_s, u"単位"_s},
    {20, 2120, u"  "_s, u"内服調剤"_s, u"   内服調剤"_s, u"×"_s, u"回"_s},
    {20, 2200, u"22"_s, u"屯服薬剤"_s, u"22 屯服薬剤"_s, u""_s, u"単位"_s},
    {20, 2300, u"23"_s, u"外用薬剤"_s, u"23 外用薬剤"_s, u""_s, u"単位"_s},
    {20, 2320, u"  "_s, u"外用調剤"_s, u"   外用調剤"_s, u"×"_s, u"回"_s},
    {20, 2520, u"25"_s, u"処方"_s, u"25 処　　方"_s, u"×"_s, u"回"_s},
    {20, 2600, u"26"_s, u"麻毒"_s, u"26 麻　　毒"_s, u""_s, u""_s},
    {20, 2720, u"27"_s, u"調基"_s, u"27 調　　基"_s, u""_s, u""_s},
    {30, 3110, u"31"_s, u"皮下筋肉内"_s, u"30 皮下筋肉内"_s, u""_s, u"回"_s},
    {30, 3210, u"32"_s, u"静脈内"_s, u"   静　脈　内"_s, u""_s, u"回"_s},
    {30, 3310, u"33"_s, u"その他"_s, u"   そ　の　他"_s, u""_s, u"回"_s},
    {40, 4020, u"  "_s, u"処置"_s, u"40 処　　　置"_s, u""_s, u"回"_s},
    {40, 4000, u"  "_s, u"薬剤"_s, u"   薬　　　剤"_s, u""_s, u""_s},
    {50, 5020, u"  "_s, u"手術・麻酔"_s, u"50 手術麻酔"_s, u""_s, u"回"_s},
    {50, 5000, u"  "_s, u"薬剤"_s, u"   薬　　剤"_s, u""_s, u""_s},
    {60, 6020, u"  "_s, u"検査"_s, u"60 検　　査"_s, u""_s, u"回"_s},
    {60, 6000, u"  "_s, u"薬剤"_s, u"   薬　　剤"_s, u""_s, u""_s},
    {70, 7010, u"  "_s, u"画像診断"_s, u"70 画像診断"_s, u""_s, u"回"_s},
    {70, 7000, u"  "_s, u"薬剤"_s, u"   薬　　剤"_s, u""_s, u""_s},
    {80, 8020, u"  "_s, u"処方せん"_s, u"80 処方せん"_s, u""_s, u"回"_s},
    {80, 8030, u"  "_s, u"その他"_s, u"   そ　の　他"_s, u""_s, u""_s},
    {80, 8000, u"  "_s, u"薬剤"_s, u"   薬　　　剤"_s, u""_s, u""_s},
}};

const std::array<TSinryoName, 11> SinryoNameList = {{
    {11, u"初診"_s},
    {12, u"再診"_s},
    {13, u"指導"_s},
    {14, u"在宅"_s},
    {20, u"投薬"_s},
    {30, u"注射"_s},
    {40, u"処置"_s},
    {50, u"手術・麻酔"_s},
    {60, u"検査"_s},
    {70, u"画像診断"_s},
    {80, u"その他"_s},
}};

const std::array<TTokkiJiko, 10> TokkiList = {{
    {1, u"01:公  "_s, u" 公 "_s},
    {2, u"02:長  "_s, u" 長 "_s},
    {3, u"03:長処"_s, u"長処"_s},
    {4, u"04:老保"_s, u"老保"_s},
    {5, u"05:高度"_s, u"高度"_s},
    {7, u"07:老併"_s, u"老併"_s},
    {8, u"08:老健"_s, u"老健"_s},
    {9, u"09:施  "_s, u" 施 "_s},
    {10, u"10:第三"_s, u"第三"_s},
    {11, u"11:治験"_s, u"治験"_s},
}};

const std::array<TTenkiType, 3> TenkiList = {{
    {1, u"治癒"_s},
    {2, u"中止"_s},
    {3, u"死亡"_s},
}};

const std::array<TAgeType, 3> AgeTypeList = {{
    {1, u"老８"_s},
    {2, u"老９"_s},
    {3, u"３歳"_s},
}};

const std::array<TComboType, 10> KeisanKubunList = {{
    {0, u"算無"_s},
    {1, u"点数"_s},
    {2, u"割増"_s},
    {3, u"金額"_s},
    {4, u"薬価"_s},
    {5, u"写版"_s},
    {6, u"部位"_s},
    {7, u"Ｘ手"_s},
    {8, u"階①"_s},
    {9, u"階②"_s},
}};

const std::array<TComboType, 6> SiyouKubunList = {{
    {0, u"入無"_s},
    {1, u"日付"_s},
    {2, u"一般"_s},
    {3, u"写版"_s},
    {4, u"プ１"_s},
    {5, u"プ２"_s},
}};

const std::array<TComboType, 3> MeisaiKubunList = {{
    {0, u"未表示"_s},
    {1, u"表示"_s},
    {2, u"表示２"_s},
}};

const std::array<TComboType, 3> TenmaKubunList = {{
    {0, QString()},
    {1, u"点滴"_s},
    {2, u"麻毒薬"_s},
}};

const std::array<TComboType, 6> IjiZokuseiList = {{
    {0, u"無し"_s},
    {1, u"自動"_s},
    {2, u"回数"_s},
    {3, u"日数"_s},
    {4, u"有無"_s},
    {5, u"自動・固有点数"_s},
}};

const std::array<QString, 6> IjiZokuseiNames = {{
    u"無し"_s, u"自動"_s, u"回数"_s, u"日数"_s, u"有無"_s, u"自動・固有点数"_s,
}};

int GetSinryoIndex(int code)
{
    switch (code) {
    case 1110: case 1111: case 1112: case 1113: return 0;
    case 1210: case 1220: case 1291: case 1292: return 1;
    case 1280: return 2;
    case 1232: return 3;
    case 1233: return 4;
    case 1234: return 5;
    case 1311: return 6;
    case 1400: return 7;
    case 1410: return 8;
    case 1420: return 9;
    case 1430: return 10;
    case 1440: return 11;
    case 1450: return 12;
    case 2100: return 13;
    case 2120: return 14;
    case 2200: case 2220: return 15;
    case 2300: return 16;
    case 2320: return 17;
    case 2520: case 2528: case 2529: return 18;
    case 2600: case 2621: case 2622: return 19;
    case 2720: return 20;
    case 3110: return 21;
    case 3210: return 22;
    case 3310: return 23;
    case 4020: return 24;
    case 4000: return 25;
    case 5020: return 26;
    case 5000: return 27;
    case 6020: return 28;
    case 6000: return 29;
    case 7010: case 7011: return 30;
    case 7000: return 31;
    case 8020: return 32;
    case 8030: return 33;
    case 8000: case 8011: case 8040: return 34;
    default: return -1;
    }
}

bool IsYakuzaiCode(int code)
{
    return code == 2100 || code == 2200 || code == 2300;
}

int GetSinryoGroup(int code)
{
    const int group = code < 2000 ? code / 100 : (code / 1000) * 10;
    for (const TSinryoName &row : SinryoNameList)
        if (row.Group == group)
            return group;
    return 0;
}

QString GetSinryoGroupName(int group)
{
    for (const TSinryoName &row : SinryoNameList)
        if (row.Group == group)
            return row.Name;
    return QString();
}

QString GetTokkiJikoText(int code)
{
    for (const TTokkiJiko &row : TokkiList)
        if (row.Code == code)
            return row.Text;
    return QString();
}

QString GetTokkiJikoShort(int code)
{
    for (const TTokkiJiko &row : TokkiList)
        if (row.Code == code)
            return row.Short;
    return QString();
}

QString GetTenkiName(int code)
{
    for (const TTenkiType &row : TenkiList)
        if (row.Code == code)
            return row.Name;
    return QString();
}

QString GetTenkiText(int code)
{
    const QString name = GetTenkiName(code);
    return name.isEmpty() ? QString() : QString::number(code) + u':' + name;
}

QString GetAgeTypeText(int code)
{
    for (const TAgeType &row : AgeTypeList)
        if (row.Code == code)
            return QString::number(code) + u':' + row.Name;
    return QString();
}

QString GetIjiZokuseiName(int code)
{
    return code >= 0 && code < int(IjiZokuseiNames.size()) ? IjiZokuseiNames[std::size_t(code)] : QString();
}
