#include "subprint/HokenSya2.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "daily/GetujiClaimed.h"
#include "prints/MonthLines.h"

#include <QSqlQuery>

#include <map>
#include <optional>
#include <tuple>

namespace Sub::HokenSya2 {

namespace {

// A whole number of a row, or nothing for NULL and text that is not one.
std::optional<qint64> number(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool isSyaho(int type)
{
    switch (type) {
    case 0: case 1: case 3: case 5: case 6: case 9: return true;
    default: return false;
    }
}

bool isKokuho(int type)
{
    switch (type) {
    case 2: case 4: case 7: case 8: case 10: return true;
    default: return false;
    }
}

// One patient-month as the report reads it.
struct MonthRow {
    int Month = 0;
    std::optional<qint64> Type;
    int AgeType = 0;
    int Law1 = 0;
    int HonninKazoku = 0;
    bool PaidInFull = false;
    qint64 Days = 0, Yen = 0, Yakuzai = 0;
    qint64 Itibu = 0;        // recomputed for social types
    qint64 StoredItibu = 0;  // as stored
};

bool readRows(const QSqlDatabase &db, int month, int prior, QList<MonthRow> *rows, QString *error)
{
    QSqlQuery q(db);
    if (!RunBoundQuery(q, QStringLiteral(
            "SELECT T_月次診療.診療年月, T_患者.レセプト様式, T_患者.年齢種別, T_患者.公費①法別番号, "
            "T_患者.本人家族区分, T_月次診療.全額自己負担, T_月次診療.保険診療日数, T_月次診療.保険請求点, "
            "T_月次診療.保険薬剤一部負担金額, T_月次診療.保険一部負担金額, T_患者.保険者外来負担割合 "
            "FROM T_月次診療 LEFT JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID "
            "WHERE (T_月次診療.診療年月 = ? OR T_月次診療.診療年月 = ?) AND ") + GetujiClaimedSql(),
            {month, prior}, error))
        return false;
    while (q.next()) {
        MonthRow r;
        r.Month = MonthInt(q.value(0));
        r.Type = number(q.value(1));
        r.AgeType = MonthInt(q.value(2));
        r.Law1 = MonthInt(q.value(3));
        r.HonninKazoku = MonthInt(q.value(4));
        r.PaidInFull = MonthInt(q.value(5)) != 0;
        r.Days = number(q.value(6)).value_or(0);
        r.Yen = number(q.value(7)).value_or(0);
        r.Yakuzai = number(q.value(8)).value_or(0);
        // Social copayments are recomputed from the points and the share.
        r.StoredItibu = number(q.value(9)).value_or(0);
        r.Itibu = r.Type && isSyaho(int(*r.Type)) ? RecalcFutan(r.Yen, q.value(10)) : r.StoredItibu;
        rows->append(r);
    }
    return RowsEnded(q, error);
}

bool readLaws(const QSqlDatabase &db, QHash<int, QString> *laws, QString *error)
{
    QSqlQuery q(db);
    if (!RunBoundQuery(q, QStringLiteral("SELECT 法別番号, 法別名 FROM T_法別番号"), {}, error))
        return false;
    while (q.next()) {
        const std::optional<qint64> law = number(q.value(0));
        if (law && !laws->contains(int(*law)))
            laws->insert(int(*law), q.value(1).toString());
    }
    return RowsEnded(q, error);
}

// A kind of a block: type, law, age and family, in the printed order.
using KindKey = std::tuple<int, int, int, int>;

struct Kind {
    qint64 Count = 0, Days = 0, Yen = 0, Yakuzai = 0, Itibu = 0;
};

} // namespace

qint64 RecalcFutan(qint64 seikyuYen, const QVariant &rate)
{
    const std::optional<qint64> r = number(rate);
    if (!r || *r <= 0)
        return 0;
    // yen x rate / 10, rounded half up to 10 yen: Int(yen x rate / 100 + 0.5) x 10.
    return (seikyuYen * *r + 50) / 100 * 10;
}

QString StyleLabel(int receptType)
{
    for (const TComboType &t : HokenTypeList)
        if (t.Code == receptType)
            return t.Name;
    return QString();
}

QString LawLabel(int law, const QString &name)
{
    return name + QStringLiteral("｢") + QString::number(law) + QStringLiteral("｣");
}

QString SyahoLabel(int receptType, int ageType, const QString &lawLabel)
{
    QString s = StyleLabel(receptType) + QLatin1Char(' ');
    if (ageType == 1)
        s += QStringLiteral("70以上８割");
    else if (ageType == 2)
        s += QStringLiteral("70以上９割");
    if (!lawLabel.isEmpty())
        s += QLatin1Char(':') + lawLabel;
    return s;
}

QString KokuhoLabel(int receptType, int ageType, int honninKazoku, const QString &lawLabel)
{
    QString s = StyleLabel(receptType);
    const bool elderly = receptType == 4;
    switch (ageType) {
    case 1: s += elderly ? QStringLiteral(" 75以上８割") : QStringLiteral(" 70以上８割"); break;
    case 2: s += elderly ? QStringLiteral(" 75以上９割") : QStringLiteral(" 70以上９割"); break;
    case 3: s += QStringLiteral(" ３歳児"); break;
    default: break;
    }
    if (receptType == 8 && (honninKazoku == 1 || honninKazoku == 2))
        s += honninKazoku == 1 ? QStringLiteral(",本人") : QStringLiteral(",家族");
    if (!lawLabel.isEmpty())
        s += QLatin1Char(',') + lawLabel;
    return s;
}

bool Build(const QSqlDatabase &db, int yearMonth, THokenSyaSheet *sheet, QString *error)
{
    *sheet = THokenSyaSheet();
    const int prior = HokenSya::PrevMonth(yearMonth);
    QList<MonthRow> rows;
    QHash<int, QString> laws;
    if (!readLaws(db, &laws, error) || !readRows(db, yearMonth, prior, &rows, error))
        return false;

    std::map<KindKey, Kind> syaho, kokuho;
    THokenRecord &jiko = sheet->Totals[3];
    qint64 jikoYen = 0;
    qint64 priorSyaho = 0, priorKokuho = 0;
    for (const MonthRow &r : rows) {
        const bool social = r.Type && isSyaho(int(*r.Type));
        const bool national = r.Type && isKokuho(int(*r.Type));
        if (r.Month == prior && r.Month != yearMonth) {
            // The previous month's claims; months paid in full are not claimed.
            if (r.PaidInFull)
                continue;
            if (social)
                priorSyaho += r.Yen - r.Yakuzai - r.Itibu;
            else if (national)
                priorKokuho += r.Yen - r.Yakuzai - r.Itibu;
            continue;
        }
        if (r.PaidInFull) {
            // Paid in full: on its own line only, with the stored copayments.
            ++jiko.Kensu;
            jiko.JituNiti += r.Days;
            jikoYen += r.Yen;
            jiko.YakuzaiFutan += r.Yakuzai;
            jiko.ItibuFutan += r.StoredItibu;
            continue;
        }
        if (!social && !national)
            continue;
        Kind &k = (social ? syaho : kokuho)[{int(*r.Type), r.Law1, r.AgeType, social ? 0 : r.HonninKazoku}];
        ++k.Count;
        k.Days += r.Days;
        k.Yen += r.Yen;
        k.Yakuzai += r.Yakuzai;
        k.Itibu += r.Itibu;
    }
    jiko.Tensu = jikoYen / 10;

    for (const auto &[key, k] : syaho) {
        const auto [type, law, age, family] = key;
        THokenRecord rec;
        rec.Title = SyahoLabel(type, age, laws.contains(law) ? LawLabel(law, laws.value(law)) : QString());
        rec.Kensu = k.Count;
        rec.JituNiti = k.Days;
        rec.Tensu = k.Yen / 10;
        // Public-expense copayments count as welfare, law 19 among them;
        // those of law 19 are neither printed nor added up.
        if (law > 0)
            sheet->Welfare += k.Yakuzai + k.Itibu;
        if (law != 19) {
            rec.YakuzaiFutan = k.Yakuzai;
            rec.ItibuFutan = k.Itibu;
        }
        sheet->Syaho.append(rec);
    }
    for (const auto &[key, k] : kokuho) {
        const auto [type, law, age, family] = key;
        THokenRecord rec;
        rec.Title = KokuhoLabel(type, age, family, laws.contains(law) ? LawLabel(law, laws.value(law)) : QString());
        rec.Kensu = k.Count;
        rec.JituNiti = k.Days;
        rec.Tensu = k.Yen / 10;
        rec.YakuzaiFutan = k.Yakuzai;
        rec.ItibuFutan = k.Itibu;
        sheet->Kokuho.append(rec);
    }

    THokenRecord *t = sheet->Totals;
    t[0] = HokenSya::SumOf(sheet->Syaho);
    t[1] = HokenSya::SumOf(sheet->Kokuho);
    t[2] = t[0];
    t[2].AddInto(t[1]);
    t[4] = t[2];
    t[4].AddInto(t[3]);
    // The claims: points x 10 less the copayments; the welfare amount stays
    // outside them.
    sheet->SyahoClaim = t[0].Tensu * 10 - t[0].YakuzaiFutan - t[0].ItibuFutan;
    sheet->KokuhoClaim = t[1].Tensu * 10 - t[1].YakuzaiFutan - t[1].ItibuFutan;
    sheet->PriorSyaho = priorSyaho;
    sheet->PriorKokuho = priorKokuho;
    return true;
}

THokenSyaStyle Style()
{
    THokenSyaStyle s;
    s.BlockRows = BlockRows;
    s.RowHeight = 17;
    s.TotalTitles = {QStringLiteral("合　　　計"), QStringLiteral("全額自己負担の為請求できないもの"),
                     QStringLiteral("総　合　計")};
    s.ClaimHeading = QStringLiteral("請　求　額");
    s.ClaimMask = QStringLiteral("#,##0");
    s.DateLabel = QStringLiteral("印刷日  ");
    s.NoClinicName = QStringLiteral("医療機関名の表示");
    return s;
}

} // namespace Sub::HokenSya2
