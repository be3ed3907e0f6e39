#include "sinryo_support.h"

TestSections::TestSections()
{
    const QList<Row> rows = {
        {0, 1110, false, QStringLiteral("回")},   {1, 1210, false, QStringLiteral("回")},
        {2, 1280, true, QStringLiteral("回")},    {13, 2100, false, QStringLiteral("単位")},
        {14, 2120, true, QStringLiteral("回")},   {18, 2520, true, QStringLiteral("回")},
        {28, 6020, false, QStringLiteral("回")},  {29, 6000, false, QString()},
        {34, 8000, false, QString()},
    };
    for (const Row &r : rows) {
        m_rows.insert(r.section, r);
        m_index.insert(r.code, r.section);
    }
    for (int c : {1111, 1112, 1113})
        m_index.insert(c, 0);
    for (int c : {1220, 1291, 1292})
        m_index.insert(c, 1);
    for (int c : {2528, 2529})
        m_index.insert(c, 18);
    for (int c : {8011, 8040})
        m_index.insert(c, 34);
}

int TestSections::IndexOf(int code) const { return m_index.value(code, -1); }
int TestSections::CodeOf(int section) const { return m_rows.value(section).code; }
bool TestSections::Marked(int section) const { return m_rows.value(section).marked; }
QString TestSections::Unit(int section) const { return m_rows.value(section).unit; }

TSinryoRow makeRow(const QString &code, int kind, const QString &price, const QString &quantity,
                   const QString &count, int setLine, int dayItem, int ijiId)
{
    TSinryoRow r;
    r[ColName] = QStringLiteral("item");
    r[ColPCode] = code;
    r[ColKeisan] = QString::number(kind);
    r[ColTensuYakka] = price;
    r[ColSuryo] = quantity;
    r[ColKaisu] = count;
    r[ColTensu] = QStringLiteral("0");
    r[ColSetKensa] = QString::number(setLine);
    r[ColNissu] = QString::number(dayItem);
    r[ColIjiID] = QString::number(ijiId);
    return r;
}
