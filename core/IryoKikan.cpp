#include "core/IryoKikan.h"
#include "core/DatabaseError.h"
#include "core/WriteTransaction.h"

#include <QSqlError>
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

namespace {
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}
} // namespace

bool SaveIryoKikan(const QSqlDatabase &db, const TIryoKikan &r, QString *error)
{
    // The first row is found and written under one lock: two programs
    // saving a clinic that has no row yet must not insert two.
    TWriteTransaction t(db);
    if (!t.isOpen()) {
        if (error)
            *error = t.lastError();
        return false;
    }
    QSqlQuery first(db);
    if (!first.exec(QStringLiteral("SELECT min(rowid) FROM T_医療機関マスター")) || !first.next()) {
        if (error)
            *error = DatabaseErrorText(first.lastError());
        return false;
    }
    const QVariant rowid = first.value(0);
    first.finish();
    QSqlQuery q(db);
    if (rowid.isNull()) {
        q.prepare(QStringLiteral("INSERT INTO T_医療機関マスター (表示名称, 名称１, 名称２, 郵便番号, 住所１, 住所２, "
                                 "電話番号, 県番号, 機関コード) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    } else {
        q.prepare(QStringLiteral("UPDATE T_医療機関マスター SET 表示名称 = ?, 名称１ = ?, 名称２ = ?, 郵便番号 = ?, "
                                 "住所１ = ?, 住所２ = ?, 電話番号 = ?, 県番号 = ?, 機関コード = ? WHERE rowid = ?"));
    }
    for (const QString *f : {&r.表示名称, &r.名称１, &r.名称２, &r.郵便番号, &r.住所１, &r.住所２, &r.電話番号,
                             &r.県番号, &r.機関コード})
        q.addBindValue(textOrNull(*f));
    if (!rowid.isNull())
        q.addBindValue(rowid);
    if (!q.exec()) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    q.finish();
    if (!t.commit()) {
        if (error)
            *error = t.lastError();
        return false;
    }
    return true;
}

QString ClinicMenuCaption(const TIryoKikan &r)
{
    const QString caption = r.表示名称.isEmpty() ? r.名称１.trimmed() : r.表示名称.trimmed();
    return caption.isEmpty() ? QStringLiteral("医療機関名") : caption;
}

QString CurrentClinicName(const QSqlDatabase &db, const QString &noRow)
{
    TIryoKikan r;
    if (!LoadIryoKikan(db, &r))
        return noRow;
    return r.MenuName().trimmed();
}
