#include "daily/SinryoDayList.h"
#include "core/DatabaseError.h"

#include "core/NumberText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

int TSinryoDayList::PreviousYearMonth(int yearMonth)
{
    const int y = yearMonth / 100;
    const int m = yearMonth % 100;
    return m <= 1 ? (y - 1) * 100 + 12 : y * 100 + m - 1;
}

QVector<int> TSinryoDayList::EarlierDays(int patientId, int date)
{
    m_error.clear();
    QVector<int> days;
    const int yearMonth = date / 100;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 診療年月, ページ日 FROM T_月次診療明細"
                             " WHERE 患者ID=? AND ((診療年月=? AND ページ日<?) OR 診療年月=?)"
                             " GROUP BY 患者ID, 診療年月, ページ日"
                             " ORDER BY 診療年月 DESC, ページ日 DESC"));
    q.addBindValue(patientId);
    q.addBindValue(yearMonth);
    q.addBindValue(date % 100);
    q.addBindValue(PreviousYearMonth(yearMonth));
    if (!q.exec()) {
        m_error = DatabaseErrorText(q.lastError());
        return days;
    }
    while (q.next())
        days.append(q.value(0).toInt() * 100 + q.value(1).toInt());
    if (!RowsEnded(q, &m_error))
        days.clear();
    return days;
}

QVector<TDayListRow> TSinryoDayList::DayRows(int patientId, int date)
{
    m_error.clear();
    QVector<TDayListRow> rows;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 診療行為名, 数量, 回数 FROM T_月次診療明細"
                             " WHERE 患者ID=? AND 診療年月=? AND ページ日=? ORDER BY 行"));
    q.addBindValue(patientId);
    q.addBindValue(date / 100);
    q.addBindValue(date % 100);
    if (!q.exec()) {
        m_error = DatabaseErrorText(q.lastError());
        return rows;
    }
    while (q.next())
        rows.append({q.value(0).toString(), SuryoText(q.value(1).toDouble()),
                      KaisuText(q.value(2).toInt())});
    if (!RowsEnded(q, &m_error))
        rows.clear();
    return rows;
}

QString TSinryoDayList::DateButtonText(int date)
{
    const int month = date / 100 % 100;
    const int day = date % 100;
    return QString::number(month).rightJustified(2, QLatin1Char(' ')) + QStringLiteral("月")
        + QString::number(day).rightJustified(2, QLatin1Char(' ')) + QStringLiteral("日");
}

QString TSinryoDayList::SuryoText(double suryo)
{
    // The quantity shows when it rounds (halves to even) to more than 0.
    if (std::nearbyint(suryo) <= 0)
        return QString();
    return PlainNumber(suryo);
}

QString TSinryoDayList::KaisuText(int kaisu)
{
    return kaisu > 0 ? QString::number(kaisu) : QString();
}
