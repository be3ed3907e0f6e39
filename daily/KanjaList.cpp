#include "daily/KanjaList.h"
#include "core/DatabaseError.h"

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
        if (!RowsEnded(q, error))
            return lines;
    }

    // The columns the lines show, read by their place in the query; the
    // columns of the upgrade are read as 0 on a file without them.
    const QSqlRecord table = db.record(QStringLiteral("T_患者"));
    QStringList columns = {QStringLiteral("患者ID"), QStringLiteral("氏名"), QStringLiteral("フリカナ"),
                           QStringLiteral("生年月日"), QStringLiteral("レセプト様式"), QStringLiteral("保険者番号"),
                           QStringLiteral("保険者記号・番号"), QStringLiteral("本人家族区分"),
                           QStringLiteral("保険者外来負担割合"), QStringLiteral("診療区分"), QStringLiteral("年齢種別"),
                           QStringLiteral("市町村負担番号"), QStringLiteral("市町村受給番号"), QStringLiteral("市町村負担割合"),
                           QStringLiteral("公費①負担番号"), QStringLiteral("公費①受給番号"), QStringLiteral("公費①負担割合"),
                           QStringLiteral("公費②負担番号"), QStringLiteral("公費②受給番号"), QStringLiteral("公費②負担割合"),
                           QStringLiteral("補助割合")};
    enum { Id, Name, Reading, Birth, Type, PayerNo, Kigo, Honnin, Share, Class, AgeType, Payers, Hojo = Payers + 9 };
    for (const int optional : {int(Class), int(AgeType)})
        if (!table.contains(columns[optional]))
            columns[optional] = QStringLiteral("0");

    QString sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM T_患者");
    if (o.TypeMode == 1)
        sql += QStringLiteral(" WHERE レセプト様式 = ?");
    sql += o.PrintOrder == 1 ? QStringLiteral(" ORDER BY 患者ID") : QStringLiteral(" ORDER BY JapaneseKey(フリカナ), 患者ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    if (o.TypeMode == 1)
        q.addBindValue(o.ReceiptType);
    if (!q.exec()) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return lines;
    }
    while (q.next()) {
        TKanjaListLine l;
        l.KanjaID = QString::asprintf("%.8d", q.value(Id).toInt());
        l.Simei = q.value(Name).toString();
        l.Furigana = q.value(Reading).toString();
        if (const int birth = dateInt(q.value(Birth)); birth != 0) {
            const TWarekiStr w = SeirekiToWarekiStr(birth);
            l.Birth = w.Letter + w.Year + QLatin1Char('.') + w.Month + QLatin1Char('.') + w.Day;
            l.Age = QString::number(GetAge(birth, today));
        }
        const QVariant type = q.value(Type);
        if (!type.isNull() && type.toInt() >= 0 && type.toInt() <= 10)
            l.HokenType = HokenTypeList[type.toInt()].Name;
        l.HokenNo = q.value(PayerNo).toString().leftJustified(8, QLatin1Char(' '), true);
        l.Kigo = q.value(Kigo).toString();
        const int honnin = q.value(Honnin).toInt();
        l.Honnin = honnin == 1 ? QStringLiteral("本人") : honnin == 2 ? QStringLiteral("家族") : QString();
        l.Futan = shareText(q.value(Share));
        l.SinryoKubun = classes.value(q.value(Class).toInt(), QStringLiteral("00:未指定"));
        const int ageType = q.value(AgeType).toInt();
        const char16_t *ageNames[] = {u"", u"老８", u"老９", u"３歳"};
        l.AgeType = ageType >= 1 && ageType <= 3 ? QString::fromUtf16(ageNames[ageType]) : QString();

        // Payer number, recipient number and share of one payer.
        auto payer = [&](int first, QString &f, QString &j, QString &w) {
            f = PayerCells(q.value(first).toString(), 8);
            j = PayerCells(q.value(first + 1).toString(), 7);
            // The share belongs to a payer number that is there.
            w = f.trimmed().isEmpty() ? QString() : q.value(first + 2).toString();
        };
        payer(Payers, l.SichoFutanNo, l.SichoJukyuNo, l.SichoWari);
        payer(Payers + 3, l.Kouhi1FutanNo, l.Kouhi1JukyuNo, l.Kouhi1Wari);
        payer(Payers + 6, l.Kouhi2FutanNo, l.Kouhi2JukyuNo, l.Kouhi2Wari);
        l.Hojo = shareText(q.value(Hojo));
        lines.append(std::move(l));
    }
    if (!RowsEnded(q, error))
        lines.clear();
    return lines;
}
