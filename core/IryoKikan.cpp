#include "core/IryoKikan.h"

#include <QSqlQuery>
#include <QVariant>

TIryoKikan IryoKikan;

bool LoadIryoKikan(const QSqlDatabase &db, TIryoKikan *out)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 表示名称, 名称１, 名称２, 郵便番号, 住所１, 住所２, 電話番号, 県番号, 機関コード "
                               "FROM T_医療機関マスター LIMIT 1"))
        || !q.next())
        return false;
    QString *fields[] = {&out->表示名称, &out->名称１, &out->名称２, &out->郵便番号, &out->住所１,
                         &out->住所２, &out->電話番号, &out->県番号, &out->機関コード};
    for (int i = 0; i < 9; ++i)
        *fields[i] = q.value(i).toString();
    return true;
}
