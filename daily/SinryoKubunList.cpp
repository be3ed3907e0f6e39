#include "daily/SinryoKubunList.h"
#include "core/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

TSinryoKubunList::TSinryoKubunList()
{
    m_items.append({0, QStringLiteral("未登録")});
}

bool TSinryoKubunList::Load(const QSqlDatabase &db)
{
    m_items.resize(1);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 診療ID, 診療区分名 FROM T_診療区分 ORDER BY 診療ID")))
        return false;
    while (q.next())
        m_items.append({q.value(0).toInt(), q.value(1).toString()});
    if (!RowsEnded(q)) {
        m_items.resize(1);
        return false;
    }
    return true;
}

QStringList TSinryoKubunList::Captions() const
{
    QStringList list;
    for (const TComboType &t : m_items)
        list.append(QString::number(t.Code).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
                    + t.Name);
    return list;
}

int TSinryoKubunList::IndexOf(int code) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Code == code)
            return i;
    return -1;
}

int TSinryoKubunList::CodeAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].Code : -1;
}

bool TSinryoKubunList::WritePatientClass(const QSqlDatabase &db, int patientId, int code,
                                         QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE T_患者 SET 診療区分=? WHERE 患者ID=?"));
    q.addBindValue(code);
    q.addBindValue(patientId);
    if (q.exec() && q.numRowsAffected() == 1)
        return true;
    if (error)
        *error = DatabaseErrorText(q.lastError());
    return false;
}
