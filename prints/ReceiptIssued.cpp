#include "prints/ReceiptIssued.h"
#include "core/DatabaseError.h"

#include "core/WriteTransaction.h"
#include "prints/ReceiptData.h"

#include <QSqlError>
#include <QSqlQuery>

bool MarkReceiptsIssued(const QSqlDatabase &db, int month, const QList<int> &kanjaIds, QString *error)
{
    if (kanjaIds.isEmpty())
        return true;
    TWriteTransaction tx(db);
    if (!tx.isOpen()) {
        if (error)
            *error = tx.lastError();
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=1 WHERE 患者ID=? AND 診療年月=?"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    for (int id : kanjaIds) {
        q.addBindValue(id);
        q.addBindValue(month);
        if (!q.exec()) {
            if (error)
                *error = DatabaseErrorText(q.lastError());
            return false;
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError();
        return false;
    }
    return true;
}

QList<TPreviewSinryoCandidate> ReceiptCandidates(const QSqlDatabase &db, const QList<int> &kanjaIds)
{
    QList<TPreviewSinryoCandidate> out;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT 氏名, フリカナ FROM T_患者 WHERE 患者ID=?")))
        return out;
    for (int id : kanjaIds) {
        q.addBindValue(id);
        if (q.exec() && q.next())
            out.append({id, q.value(1).toString(), q.value(0).toString()});
    }
    return out;
}

bool LoadReceiptList(const QSqlDatabase &db, int month, int receiptType, int group, QList<TReceiptListRow> *rows,
                     QString *error)
{
    rows->clear();
    TReceiptChoice choice;
    choice.Month = month;
    choice.ReceiptType = receiptType;
    choice.Group = group;
    choice.PrintMode = 2;  // issued or not
    QList<int> ids;
    if (!ReceiptPatients(db, choice, &ids, error))
        return false;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT T_患者.氏名, T_患者.性別, T_患者.保険者番号, T_患者.保険者記号・番号,"
                                  " IFNULL(T_月次診療.レセプト発行済, 0) FROM T_月次診療 INNER JOIN T_患者"
                                  " ON T_月次診療.患者ID = T_患者.患者ID WHERE T_月次診療.患者ID=? AND T_月次診療.診療年月=?"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    for (int id : ids) {
        q.addBindValue(id);
        q.addBindValue(month);
        if (!q.exec()) {
            if (error)
                *error = DatabaseErrorText(q.lastError());
            return false;
        }
        if (!q.next())
            continue;
        TReceiptListRow r;
        r.KanjaID = id;
        r.Simei = q.value(0).toString();
        r.Sex = q.value(1).toInt();
        r.HokenNo = q.value(2).toString();
        r.KigoBango = q.value(3).toString();
        r.Issued = q.value(4).toInt() != 0;
        rows->append(r);
    }
    return true;
}

bool SetReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool issued, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE T_月次診療 SET レセプト発行済=? WHERE 患者ID=? AND 診療年月=?"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    q.addBindValue(issued ? 1 : 0);
    q.addBindValue(kanjaId);
    q.addBindValue(month);
    if (!q.exec()) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("patient-month %1/%2 not found").arg(kanjaId).arg(month);
        return false;
    }
    return true;
}

bool ReadReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool *issued, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT IFNULL(レセプト発行済, 0) FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    q.addBindValue(kanjaId);
    q.addBindValue(month);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("patient-month %1/%2 not found").arg(kanjaId).arg(month);
        return false;
    }
    *issued = q.value(0).toInt() != 0;
    return true;
}
