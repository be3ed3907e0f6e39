#include "daily/KanjaSearch.h"

#include "core/DatabaseError.h"
#include "core/SqlFunctions.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QList<TKanjaSearch::Row> readRows(QSqlQuery &q)
{
    QList<TKanjaSearch::Row> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(2).toString(), q.value(1).toString()});
    // A list cut short by an error is no list: none, as when the search fails.
    if (!RowsEnded(q))
        out.clear();
    return out;
}

} // namespace

int TKanjaSearch::CountAll(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Count(T_患者.患者ID) AS 患者IDのｶｳﾝﾄ FROM T_患者")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

QList<TKanjaSearch::Row> TKanjaSearch::ListAll(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 患者ID, フリカナ, 氏名 FROM T_患者 ORDER BY JapaneseKey(フリカナ), 患者ID")))
        return {};
    return readRows(q);
}

QList<TKanjaSearch::Row> TKanjaSearch::Search(const QSqlDatabase &db, const QString &furigana, const QString &simei)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 患者ID, フリカナ, 氏名 FROM T_患者 "
                             "WHERE (KanaFold(フリカナ) LIKE ? ESCAPE '\\') AND (KanaFold(氏名) LIKE ? ESCAPE '\\') "
                             "ORDER BY JapaneseKey(フリカナ), 患者ID"));
    q.addBindValue(PrefixPattern(furigana));
    q.addBindValue(PrefixPattern(simei));
    if (!q.exec())
        return {};
    return readRows(q);
}

QString TKanjaSearch::PrefixPattern(const QString &typed)
{
    // Fold first, then escape: folding turns full-width ％ ＿ ＼ into the
    // ASCII characters that LIKE would take as wildcards.
    return EscapeLike(KanaFold(typed)) + QLatin1Char('%');
}
