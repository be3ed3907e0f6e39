#include "core/HoubetuBango.h"
#include "core/DatabaseError.h"

#include "core/DataBase1.h"

#include <QSqlQuery>
#include <QVariant>

#include <limits>

THoubetuBango *HoubetuBango = nullptr;

THoubetuBango::THoubetuBango(QObject *owner)
    : THoubetuBango(TDM1::DBIryo(), owner)
{
}

THoubetuBango::THoubetuBango(const QSqlDatabase &db, QObject *owner)
    : QObject(owner)
{
    Load(db);
}

THoubetuBango::~THoubetuBango()
{
    if (HoubetuBango == this)
        HoubetuBango = nullptr;
}

void THoubetuBango::Load(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    qint64 highest = 0;
    // Only integer numbers count: a text or a fraction in the column sorts
    // above every integer and would hide all the names.
    if (q.exec(QStringLiteral("SELECT MAX(法別番号) AS 法別番号の最大 FROM T_法別番号 "
                              "WHERE typeof(法別番号) = 'integer'")) && q.next())
        highest = q.value(0).toLongLong(); // NULL for an empty table reads as 0
    m_size = highest + 1;

    // The names are kept by number, not in an array of Size() entries, so a
    // stray large or negative number in the table cannot blow up the cache.
    // Rows with equal numbers come in the order they were stored; the last
    // one wins.
    if (!q.exec(QStringLiteral("SELECT 法別名,法別番号 FROM T_法別番号 WHERE typeof(法別番号) = 'integer' "
                               "ORDER BY 法別番号, rowid")))
        return;
    while (q.next()) {
        bool ok = false;
        const qint64 n = q.value(1).toLongLong(&ok);
        if (!ok || n <= 0 || n >= m_size || n > std::numeric_limits<int>::max())
            continue; // never returned by GetName
        m_names.insert(int(n), q.value(0).toString());
    }
    // Names read in part are not kept: none shows rather than a wrong one.
    if (!RowsEnded(q))
        m_names.clear();
}

QString THoubetuBango::GetName(int n) const
{
    if (n <= 0 || n >= m_size)
        return QString();
    return m_names.value(n);
}

void THoubetuBango::ClearNames()
{
    m_names.clear();
}

THoubetuBango *THoubetuBango::Instance()
{
    return HoubetuBango;
}

THoubetuBango *CreateHoubetuBango(QObject *owner)
{
    delete HoubetuBango;
    HoubetuBango = new THoubetuBango(owner);
    return HoubetuBango;
}

THoubetuBango *RebuildHoubetuBango()
{
    QObject *owner = HoubetuBango ? HoubetuBango->parent() : nullptr;
    if (HoubetuBango)
        HoubetuBango->ClearNames();
    return CreateHoubetuBango(owner);
}

void FreeHoubetuBango()
{
    if (HoubetuBango)
        HoubetuBango->ClearNames();
    delete HoubetuBango;
    HoubetuBango = nullptr;
}

QString HoubetuName(int n)
{
    return HoubetuBango ? HoubetuBango->GetName(n) : QString();
}
