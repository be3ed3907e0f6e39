#include "prints/ReceiptIssued.h"
#include "core/DatabaseError.h"

#include "core/WriteTransaction.h"
#include "prints/ReceiptData.h"

#include <QSqlError>
#include <QSqlQuery>

TReceiptJobReader::TReceiptJobReader(const QSqlDatabase &db) : m_db(db), m_reader(db), m_writer(db), m_begin(db), m_end(db)
{
}

bool TReceiptJobReader::Read(int kanjaId, int month, int printMode, TReceiptData *out, QByteArray *digest,
                             QString *error)
{
    if (digest)
        digest->clear();
    if (error)
        error->clear();
    // The sheet and the state its flag is checked against come from one
    // state of the file; nothing is written in it, so it ends in ROLLBACK.
    const bool own = !SqliteStatement::inTransaction(m_db);
    if (own && (!m_begin.prepare(QStringLiteral("BEGIN")) || !m_begin.exec())) {
        if (error)
            *error = DatabaseErrorText(m_begin.lastError());
        return false;
    }
    bool ok = m_reader.Read(kanjaId, month, printMode, out, error);
    if (ok && digest && !m_writer.Digest(kanjaId, month, digest)) {
        if (error)
            *error = m_writer.LastError();
        ok = false;
    }
    if (own && (!m_end.prepare(QStringLiteral("ROLLBACK")) || !m_end.exec())) {
        if (error && ok)
            *error = DatabaseErrorText(m_end.lastError());
        return false;
    }
    return ok;
}

bool TReceiptJobReader::MarkIssued(const QList<TGetujiPrinted> &printed, QList<TGetujiChangedPatient> *changed,
                                   QString *error)
{
    if (m_writer.MarkIssued(printed, {QStringLiteral("レセプト発行済")}, changed))
        return true;
    if (error)
        *error = m_writer.LastError();
    return false;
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

TGetujiWriter::Outcome SetReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool shown, bool issued,
                                        QString *error)
{
    TGetujiSeen seen;
    seen.Exists = true;
    seen.Values.insert(QStringLiteral("レセプト発行済"), shown ? 1 : 0);
    TGetujiWriter writer(db);
    const TGetujiWriter::Outcome outcome =
        writer.Save(kanjaId, month, seen, {{QStringLiteral("レセプト発行済"), issued ? 1 : 0}});
    if (error) {
        if (outcome == TGetujiWriter::Outcome::Changed)
            *error = ChangedElsewhereMessage();
        else if (outcome == TGetujiWriter::Outcome::PatientGone)
            *error = PatientGoneMessage();
        else if (outcome == TGetujiWriter::Outcome::Failed)
            *error = writer.LastError();
    }
    return outcome;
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

namespace {
int g_sheetsPerJob = 300;
}

int ReceiptSheetsPerJob()
{
    return g_sheetsPerJob;
}

void SetReceiptSheetsPerJob(int sheets)
{
    g_sheetsPerJob = sheets < 1 ? 300 : sheets;
}

QString ReceiptRunStoppedText(const QList<TReceiptJobDone> &done, int cancelledSheets, int pendingId, int pending)
{
    if (done.isEmpty())
        return {};
    QString text = QStringLiteral("止まるまでに印刷したもの：");
    for (const TReceiptJobDone &job : done) {
        text += QStringLiteral("\n  ") + job.Where + QStringLiteral("\n    ")
            + QStringLiteral("%1枚（患者%2人）").arg(job.Sheets).arg(job.Patients);
        if (!job.Marking)
            text += QStringLiteral("を印刷しました．");
        else if (job.MarkFailed)
            text += QStringLiteral("を印刷しましたが，発行済みにできませんでした．");
        else if (job.Marked == job.Patients)
            text += QStringLiteral("を印刷し，発行済みにしました．");
        else
            text += QStringLiteral("を印刷し，そのうち%1人を発行済みにしました．").arg(job.Marked);
    }
    text += QStringLiteral("\n印刷していないもの：");
    if (cancelledSheets > 0)
        text += QStringLiteral("\n  印刷途中の%1枚は取り消しました．").arg(cancelledSheets);
    if (pending > 0)
        text += QStringLiteral("\n  患者番号 %1 から後の%2人は，印刷も発行済みにもしていません．").arg(pendingId).arg(pending);
    else
        text += QStringLiteral("\n  ありません．");
    return text;
}
