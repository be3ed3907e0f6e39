/*
 * Reads receipts for printing and records which were issued. TReceiptJobReader::Read loads one
 * receipt, plus the file stamp when asked, inside a transaction it opens itself unless one is
 * already open. It also reduces what the receipt prints to a number with ReceiptState. MarkIssued
 * later passes m_writer a callback that reads each printed receipt again and returns its state as
 * it is now. The free functions serve the selection window and the end of a run: list rows,
 * reading and setting one issued flag, naming patients who went missing, and the sheet count per
 * job kept in a file-level variable.
 */
#include "prints/ReceiptIssued.h"
#include "core/DatabaseError.h"

#include "core/WriteTransaction.h"
#include "prints/ReceiptData.h"

#include <QSqlError>
#include <QSqlQuery>

// Every member works on the same connection; the BEGIN, ROLLBACK and stamp statements are prepared
// anew on each Read.
TReceiptJobReader::TReceiptJobReader(const QSqlDatabase &db)
    : m_db(db), m_reader(db), m_writer(db), m_begin(db), m_end(db), m_stamp(db)
{
}

// Values go in a fixed order: patient columns, month columns, print mode, diseases, sums, then
// detail rows. Any change in one of them, or in how many diseases or sums there are, feeds a
// different sequence.
quint64 ReceiptState(const TReceiptData &d)
{
    // The sheet definition's column lists decide which patient and month values count; a column
    // outside them can change without changing the state.
    const TGetujiSheet &sheet = GetujiSheet(TGetujiSheetKind::Receipt);
    TSheetState s;
    for (const QString &c : sheet.PatientColumns)
        s.add(d.kanja(c));
    for (const QString &c : sheet.MonthColumns)
        s.add(d.getuji(c));
    s.add(d.PrintMode);
    s.count(qsizetype(d.Diseases.size()));
    for (const TReceiptDisease &x : d.Diseases) {
        s.add(x.Name);
        // An invalid date goes in as 0, so every missing date feeds the same value.
        s.add(x.Start.isValid() ? x.Start.toJulianDay() : 0);
        s.add(x.Outcome);
        s.add(x.OutcomeDate.isValid() ? x.OutcomeDate.toJulianDay() : 0);
    }
    s.count(qsizetype(d.Sums.size()));
    for (const TReceiptSum &x : d.Sums) {
        s.add(x.Code);
        s.add(x.Points);
        s.add(x.Count);
        s.add(x.Inner);
    }
    AddPrintedDetails(&s, d.Details);
    return s.value();
}

bool TReceiptJobReader::Read(int kanjaId, int month, int printMode, TReceiptData *out, TGetujiPrinted *printed,
                             QString *error)
{
    // Outputs are reset first, so on any failure printed is empty and error holds only this call's
    // reason.
    if (printed)
        *printed = TGetujiPrinted{};
    if (error)
        error->clear();
    // Kept for MarkIssued, whose rereads use the mode of the last Read.
    m_printMode = printMode;
    // The sheet and the stamp of the file it was read from come from one
    // state of the file; nothing is written in it, so it ends in ROLLBACK.
    const bool own = !SqliteStatement::inTransaction(m_db);
    // When the caller already holds a transaction, it is used as is and neither begun nor ended
    // here.
    if (own && (!m_begin.prepare(QStringLiteral("BEGIN")) || !m_begin.exec())) {
        if (error)
            *error = DatabaseErrorText(m_begin.lastError());
        return false;
    }
    TFileStamp stamp;
    bool ok = m_reader.Read(kanjaId, month, printMode, out, error);
    // The stamp is read only when printed is wanted, inside the same transaction as the receipt.
    if (ok && printed && !ReadFileStamp(m_stamp, &stamp, error))
        ok = false;
    // A failed ROLLBACK returns false even after a good read. Its reason replaces error only when
    // the read succeeded, so an earlier reason is kept.
    if (own && (!m_end.prepare(QStringLiteral("ROLLBACK")) || !m_end.exec())) {
        if (error && ok)
            *error = DatabaseErrorText(m_end.lastError());
        return false;
    }
    // Filled only after every step succeeded, with the patient's row and name kept for naming him
    // later if he goes missing.
    if (ok && printed)
        *printed = TGetujiPrinted{kanjaId, month, ReceiptState(*out), out->KanjaRow, stamp,
                                  out->kanjaText(QStringLiteral("氏名"))};
    return ok;
}

bool TReceiptJobReader::MarkIssued(const QList<TGetujiPrinted> &printed, QList<TGetujiChangedPatient> *changed,
                                   QString *error)
{
    // Inside the write transaction: the receipt as it would print now.
    const auto reread = [this](const TGetujiPrinted &p, quint64 *state, bool *found, QString *why) {
        // found false with an empty why means the patient-month is not there now; that yields
        // state 0 and true, not a failure. A reason in why makes the callback return false.
        TReceiptData now;
        *found = m_reader.Read(p.PatientID, p.YearMonth, m_printMode, &now, why);
        if (!*found && !why->isEmpty())
            return false;
        *state = *found ? ReceiptState(now) : 0;
        return true;
    };
    const QStringList flags = GetujiSheet(TGetujiSheetKind::Receipt).Flags;
    // The flag columns to set come from the receipt sheet's definition.
    if (m_writer.MarkIssued(printed, flags, reread, changed))
        return true;
    if (error)
        *error = m_writer.LastError();
    return false;
}

bool NameMissingPatient(const QSqlDatabase &db, const TReceiptRunPatient &patient, TGetujiChangedPatient *named,
                        QString *error)
{
    *named = {patient.KanjaID, patient.Name};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Looked up by rowid, not by number, so a renumbered patient is still found.
    if (!q.prepare(QStringLiteral("SELECT 患者ID, 氏名 FROM T_患者 WHERE rowid=?"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    q.addBindValue(patient.Row);
    if (!q.exec()) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    // A row holding another name is another patient's (this one deleted,
    // his row given to a new one).
    if (q.next()) {
        if (q.value(1).toString() == patient.Name)
            named->PatientID = q.value(0).toInt();
        return true;
    }
    // No row at all keeps the chosen number; RowsEnded decides whether that counts as success.
    return RowsEnded(q, error);
}

QString MissingDuringPrintMessage(const QList<TGetujiChangedPatient> &missing)
{
    // For example, patients 12 and 40 give the heading and then two lines, each a number, a
    // full-width space and the name.
    if (missing.isEmpty())
        return QString();
    QString text = QStringLiteral("印刷の前に変更または削除された患者は印刷しませんでした：");
    for (const TGetujiChangedPatient &p : missing)
        text += QLatin1Char('\n') + QString::number(p.PatientID) + QStringLiteral("　") + p.Name;
    return text;
}

bool ReceiptCandidates(const QSqlDatabase &db, const QList<int> &kanjaIds, QList<TPreviewSinryoCandidate> *out,
                       QString *error)
{
    out->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // One prepared query is bound and run again for each id.
    if (!q.prepare(QStringLiteral("SELECT 氏名, フリカナ FROM T_患者 WHERE 患者ID=?"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    for (int id : kanjaIds) {
        q.addBindValue(id);
        if (!q.exec()) {
            if (error)
                *error = DatabaseErrorText(q.lastError());
            // Any failure empties out, so the caller never gets a partial list.
            out->clear();
            return false;
        }
        // A patient deleted since the run read its list is left out.
        if (q.next()) {
            // Built from the id, the フリカナ column and the 氏名 column, in that order.
            out->append({id, q.value(1).toString(), q.value(0).toString()});
        } else if (!RowsEnded(q, error)) {
            out->clear();
            return false;
        }
        // Releases the result before the next id is bound.
        q.finish();
    }
    return true;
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
    // Reading the rows runs only when choosing the patients succeeded; the ids pass between the
    // two calls.
    return ReceiptPatients(db, choice, &ids, error) && ReceiptListRows(db, month, ids, rows, error);
}

bool ReceiptListRows(const QSqlDatabase &db, int month, const QList<int> &ids, QList<TReceiptListRow> *rows,
                     QString *error)
{
    rows->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // IFNULL makes a NULL flag read as 0, that is, not issued.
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
            rows->clear();
            return false;
        }
        if (!q.next()) {
            // A patient-month deleted since the list of patients was read.
            if (!RowsEnded(q, error)) {
                rows->clear();
                return false;
            }
            // The missing patient-month is skipped, so rows can be shorter than ids.
            continue;
        }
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
    // What the caller saw: a record exists and its flag is shown. That becomes the expected stored
    // value passed to Save.
    TGetujiSeen seen;
    seen.Exists = true;
    seen.Values.insert(QStringLiteral("レセプト発行済"), shown ? 1 : 0);
    TGetujiWriter writer(db);
    const TGetujiWriter::Outcome outcome =
        writer.Save(kanjaId, month, seen, {{QStringLiteral("レセプト発行済"), issued ? 1 : 0}});
    // Each outcome gets its own message. Any other outcome leaves error as it was.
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
    // Unlike the other readers here, errors carry the driver's own text.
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
// Default job size; changed only through SetReceiptSheetsPerJob.
int g_sheetsPerJob = 300;
}

int ReceiptSheetsPerJob()
{
    return g_sheetsPerJob;
}

void SetReceiptSheetsPerJob(int sheets)
{
    // For example, 0 or -5 give 300 and 50 gives 50.
    g_sheetsPerJob = sheets < 1 ? 300 : sheets;
}
