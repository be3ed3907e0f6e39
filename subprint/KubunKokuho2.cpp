#include "subprint/KubunKokuho2.h"
#include "core/DatabaseError.h"
#include "daily/GetujiClaimed.h"

#include "prints/KubunKokuhoLines.h"
#include "subprint/SubCodeTables.h"

#include <QSqlQuery>

namespace Sub::KubunKokuho2 {

namespace {

// The national patient-months, those with something to claim.
const QString kKokuhoTypes = QStringLiteral("T_患者.レセプト様式 IN (2, 4, 7, 8, 10) AND ") + GetujiClaimedSql();
const QString kFromMonth = QStringLiteral("FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID ");

// The detail lines of one group: where picks the group's patients by the
// one bound value.
bool readGroup(const QSqlDatabase &db, int yearMonth, const QString &where, const QString &key, bool prefecture,
               QList<TMonthLine> *lines, QString *error)
{
    QSqlQuery q(db);
    const QString sql =
        QStringLiteral("SELECT T_患者.公費①法別番号, T_患者.年齢種別, T_患者.保険者外来負担割合, T_患者.レセプト様式, "
                       "T_診療区分.診療ID, T_診療区分.診療区分名, %1 "
                       "FROM (T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID) "
                       "INNER JOIN T_診療区分 ON T_患者.診療区分 = T_診療区分.診療ID "
                       "WHERE T_月次診療.診療年月 = ? AND %2 "
                       "GROUP BY T_患者.公費①法別番号, T_患者.年齢種別, T_患者.保険者外来負担割合, "
                       "T_患者.レセプト様式, T_診療区分.診療ID, T_診療区分.診療区分名 "
                       "ORDER BY T_患者.公費①法別番号, T_患者.年齢種別, T_患者.レセプト様式, "
                       "T_患者.保険者外来負担割合, T_診療区分.診療ID")
            .arg(MonthSumColumns(), where + QStringLiteral(" AND ") + GetujiClaimedSql());
    if (!RunBoundQuery(q, sql, {yearMonth, key}, error))
        return false;
    QString lastKind;
    while (q.next()) {
        const int rate = MonthInt(q.value(2));
        TMonthLine l = MonthSumsFromQuery(q, 6);
        l.Kind = 3;
        const QString kind = KindText(MonthInt(q.value(3)), MonthInt(q.value(1)), rate, prefecture);
        // The kind text shows when it changes within the group.
        l.TopLabel = kind == lastKind ? QString() : kind;
        lastKind = kind;
        l.MidLabel = MidText(MonthInt(q.value(0)), rate);
        l.Title = q.value(4).toString() + QLatin1Char(':') + q.value(5).toString();
        lines->append(l);
    }
    return RowsEnded(q, error);
}

struct Group {
    QString Key;
    QString Name;
    QString Code;
};

// The lines of a part (insurers or prefectures); a group without lines
// gets no heading. The part's last line closes the list.
bool readPart(const QSqlDatabase &db, int yearMonth, const QList<Group> &groups, const QString &where,
              bool prefecture, QList<TMonthLine> *lines, QString *error)
{
    const qsizetype first = lines->size();
    for (const Group &g : groups) {
        QList<TMonthLine> details;
        if (!readGroup(db, yearMonth, where, g.Key, prefecture, &details, error))
            return false;
        if (details.isEmpty())
            continue;
        TMonthLine h;
        h.Kind = 1;
        h.Title = g.Name;
        h.Code = g.Code;
        lines->append(h);
        lines->append(details);
    }
    if (lines->size() > first) {
        (*lines)[first].NewPage = true;
        lines->last().BottomLine = true;
    }
    return true;
}

bool readLeftOut(const QSqlDatabase &db, int yearMonth, TLeftOut *out, QString *error)
{
    QSqlQuery q(db);
    const QString sql =
        QStringLiteral("SELECT T_患者.保険者番号, "
                       "(SELECT Count(*) FROM T_保険者マスター WHERE T_保険者マスター.保険者番号 = T_患者.保険者番号), "
                       "(SELECT Count(*) FROM T_診療区分 WHERE T_診療区分.診療ID = T_患者.診療区分) ")
        + kFromMonth + QStringLiteral("WHERE T_月次診療.診療年月 = ? AND ") + kKokuhoTypes;
    if (!RunBoundQuery(q, sql, {yearMonth}, error))
        return false;
    while (q.next()) {
        const QString insurer = q.value(0).toString().trimmed();
        if (insurer.isEmpty())
            ++out->NoInsurer;
        else if (!insurer.startsWith(QStringLiteral("39")) && q.value(1).toInt() == 0)
            ++out->InsurerMissing;
        else if (q.value(2).toInt() == 0)
            ++out->ClassMissing;
    }
    return RowsEnded(q, error);
}

} // namespace

QString TLeftOut::Message() const
{
    if (!Any())
        return QString();
    QString s = QStringLiteral("次の患者は集計に含まれていません。");
    if (NoInsurer > 0)
        s += QStringLiteral("\n保険者番号がない患者：%1件").arg(NoInsurer);
    if (InsurerMissing > 0)
        s += QStringLiteral("\n保険者が登録されていない患者：%1件").arg(InsurerMissing);
    if (ClassMissing > 0)
        s += QStringLiteral("\n診療区分が登録されていない患者：%1件").arg(ClassMissing);
    // Where the missing ones are registered: the main program's menu.
    if (InsurerMissing > 0)
        s += QStringLiteral("\n保険者は Orvane事務システムの 各種登録 → 保険者登録 で登録します。");
    if (ClassMissing > 0)
        s += QStringLiteral("\n診療区分は Orvane事務システムの 各種登録 → 診療区分登録 で登録します。");
    return s;
}

QString KindText(int receptType, int ageType, int rate, bool prefecture)
{
    QString s = receptType == 4 ? QStringLiteral("老") : QStringLiteral("国");
    if (ageType == 1 || ageType == 2)
        s += (prefecture ? QStringLiteral("75") : QStringLiteral("70")) + QString::number(10 - rate)
             + QStringLiteral("割");
    return s;
}

QString MidText(int law1, int rate)
{
    if (law1 != 0)
        return QString::number(law1);
    return QStringLiteral("単") + QString::number(rate) + QStringLiteral("割");
}

bool Build(const QSqlDatabase &db, int yearMonth, QList<TMonthLine> *lines, TLeftOut *leftOut, QString *error)
{
    lines->clear();
    *leftOut = TLeftOut();

    // Registered insurers of the month's national patients, late-stage
    // elderly aside.
    QList<Group> insurers;
    {
        QSqlQuery q(db);
        const QString sql =
            QStringLiteral("SELECT T_患者.保険者番号, T_保険者マスター.保険者名 "
                           "FROM (T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID) "
                           "INNER JOIN T_保険者マスター ON T_患者.保険者番号 = T_保険者マスター.保険者番号 "
                           "WHERE T_月次診療.診療年月 = ? AND ")
            + kKokuhoTypes
            + QStringLiteral(" AND \"Left\"(T_患者.保険者番号, 2) <> ? "
                             "GROUP BY T_患者.保険者番号, T_保険者マスター.保険者名 ORDER BY T_患者.保険者番号");
        if (!RunBoundQuery(q, sql, {yearMonth, QStringLiteral("39")}, error))
            return false;
        while (q.next())
            insurers.append({q.value(0).toString(), q.value(1).toString(), q.value(0).toString()});
        if (!RowsEnded(q, error))
            return false;
    }
    // The prefectures of the late-stage elderly insurers, registered or not.
    QList<Group> prefectures;
    {
        QSqlQuery q(db);
        const QString sql = QStringLiteral("SELECT Mid(T_患者.保険者番号, 3, 2) ") + kFromMonth
                            + QStringLiteral("WHERE T_月次診療.診療年月 = ? AND ") + kKokuhoTypes
                            + QStringLiteral(" AND \"Left\"(T_患者.保険者番号, 2) = ? "
                                             "GROUP BY Mid(T_患者.保険者番号, 3, 2) ORDER BY Mid(T_患者.保険者番号, 3, 2)");
        if (!RunBoundQuery(q, sql, {yearMonth, QStringLiteral("39")}, error))
            return false;
        while (q.next()) {
            const QString ken = q.value(0).toString();
            prefectures.append({ken, GetKenName(ken) + QStringLiteral("後期高齢者"), QString()});
        }
        if (!RowsEnded(q, error))
            return false;
    }
    return readPart(db, yearMonth, insurers, QStringLiteral("T_患者.保険者番号 = ?"), false, lines, error)
           && readPart(db, yearMonth, prefectures,
                       QStringLiteral("Mid(T_患者.保険者番号, 1, 2) = '39' AND Mid(T_患者.保険者番号, 3, 2) = ?"),
                       true, lines, error)
           && readLeftOut(db, yearMonth, leftOut, error);
}

TMonthLayout Layout()
{
    // The main program's summary from the revision of October 2002, on
    // pages of 40 lines with the headings shaded.
    TMonthLayout l = TKubunKokuhoLines::Layout(true);
    l.Name = QStringLiteral("診療区分別総括（国保）");
    l.Caption = QStringLiteral("診療区分別総括（国保）");
    l.PageEndRule = false;
    l.HeadingRule = false;
    l.PagePrefix = QStringLiteral("ﾍﾟｰｼﾞ  : ");
    l.PageDigits = 0;
    l.DateLabel = QStringLiteral("印刷日　");
    l.NoClinicName = QStringLiteral("医療機関名の表示");
    l.RowsPerPage = 40;
    l.ClosingRule = false;
    for (TMonthSubPanel &panel : l.Panels) {
        if (panel.Kind != 1)
            continue;
        panel.Shaded = true;
        for (TMonthTextItem &item : panel.Items)
            if (item.source == TMonthTextItem::Source::CityNo)
                item.source = TMonthTextItem::Source::Code;
    }
    return l;
}

} // namespace Sub::KubunKokuho2
