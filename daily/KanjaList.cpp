#include "daily/KanjaList.h"

#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/StoredDate.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

int dateInt(const QVariant &v)
{
    const QDate d = ReadStoredDate(v);
    return d.isValid() ? DateToInt(d) : 0;
}

QString shareText(const QVariant &v)
{
    const int n = v.toInt();
    return n == 0 ? QString() : QString::number(n);
}

} // namespace

QString TKanjaList::PayerCells(const QString &stored, int width)
{
    QString cells = stored;
    if (cells.endsWith(QLatin1Char('$')))
        cells.chop(1);
    return cells.leftJustified(width, QLatin1Char(' '), true);
}

QString TKanjaList::Title(int printOrder)
{
    return QStringLiteral("登 録 患 者 一 覧 表") + (printOrder == 1 ? QStringLiteral("（患者番号順）") : QStringLiteral("（フリガナ順）"));
}

QString TKanjaList::TypeLine(const TKanjaListOptions &o)
{
    if (o.TypeMode != 1)
        return QString();
    return QStringLiteral("保険種別【") + ComboName(HokenTypeList, o.ReceiptType) + QStringLiteral("】");
}

QString TKanjaList::PrintDateText(int today)
{
    return QStringLiteral("印刷日：") + QString::asprintf("%4d年%2d月%2d日", today / 10000, today / 100 % 100, today % 100);
}

QList<TKanjaListLine> TKanjaList::Build(const QSqlDatabase &db, const TKanjaListOptions &o, int today, QString *error)
{
    QList<TKanjaListLine> lines;
    QHash<int, QString> classes;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 診療ID, 診療区分名 FROM T_診療区分 ORDER BY 診療ID"))) {
            while (q.next()) {
                const int id = q.value(0).toInt();
                if (!classes.contains(id))
                    classes.insert(id, QString::asprintf("%.2d", id) + QLatin1Char(':') + q.value(1).toString());
            }
        }
    }

    QString sql = QStringLiteral("SELECT * FROM T_患者");
    if (o.TypeMode == 1)
        sql += QStringLiteral(" WHERE レセプト様式 = ?");
    sql += o.PrintOrder == 1 ? QStringLiteral(" ORDER BY 患者ID") : QStringLiteral(" ORDER BY フリカナ COLLATE JAPANESE, 患者ID");
    QSqlQuery q(db);
    q.prepare(sql);
    if (o.TypeMode == 1)
        q.addBindValue(o.ReceiptType);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return lines;
    }
    const QSqlRecord rec = q.record();
    const bool hasClass = rec.indexOf(QStringLiteral("診療区分")) >= 0;
    const bool hasAgeType = rec.indexOf(QStringLiteral("年齢種別")) >= 0;
    while (q.next()) {
        auto v = [&q](const char *column) { return q.value(QString::fromUtf8(column)); };
        TKanjaListLine l;
        l.KanjaID = QString::asprintf("%.8d", v("患者ID").toInt());
        l.Simei = v("氏名").toString();
        l.Furigana = v("フリカナ").toString();
        if (const int birth = dateInt(v("生年月日")); birth != 0) {
            const TWarekiStr w = SeirekiToWarekiStr(birth);
            l.Birth = w.Letter + w.Year + QLatin1Char('.') + w.Month + QLatin1Char('.') + w.Day;
            l.Age = QString::number(GetAge(birth, today));
        }
        const QVariant type = v("レセプト様式");
        if (!type.isNull() && type.toInt() >= 0 && type.toInt() <= 10)
            l.HokenType = HokenTypeList[type.toInt()].Name;
        l.HokenNo = v("保険者番号").toString().leftJustified(8, QLatin1Char(' '), true);
        l.Kigo = v("保険者記号・番号").toString();
        const int honnin = v("本人家族区分").toInt();
        l.Honnin = honnin == 1 ? QStringLiteral("本人") : honnin == 2 ? QStringLiteral("家族") : QString();
        l.Futan = shareText(v("保険者外来負担割合"));
        const int cls = hasClass ? v("診療区分").toInt() : 0;
        l.SinryoKubun = classes.value(cls, QStringLiteral("00:未指定"));
        const int ageType = hasAgeType ? v("年齢種別").toInt() : 0;
        const char16_t *ageNames[] = {u"", u"老８", u"老９", u"３歳"};
        l.AgeType = ageType >= 1 && ageType <= 3 ? QString::fromUtf16(ageNames[ageType]) : QString();

        auto payer = [&](const char *futan, const char *jukyu, const char *wari, QString &f, QString &j, QString &w) {
            const QString stored = v(futan).toString();
            f = PayerCells(stored, 8);
            j = PayerCells(v(jukyu).toString(), 7);
            // The share belongs to a payer number that is there.
            w = f.trimmed().isEmpty() ? QString() : v(wari).toString();
        };
        payer("市町村負担番号", "市町村受給番号", "市町村負担割合", l.SichoFutanNo, l.SichoJukyuNo, l.SichoWari);
        payer("公費①負担番号", "公費①受給番号", "公費①負担割合", l.Kouhi1FutanNo, l.Kouhi1JukyuNo, l.Kouhi1Wari);
        payer("公費②負担番号", "公費②受給番号", "公費②負担割合", l.Kouhi2FutanNo, l.Kouhi2JukyuNo, l.Kouhi2Wari);
        l.Hojo = shareText(v("補助割合"));
        lines.append(l);
    }
    return lines;
}
