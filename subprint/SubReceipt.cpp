/*
 * Serves the sub-print receipt window: it picks a month's claimed patients, loads their list rows,
 * reads and saves the month's recipient number, and keeps the clinic's bed count. Both list
 * queries go through runChoice. That function builds the type list and the bound values in the
 * order the placeholders appear. Each loader first empties its outputs and error, so a failure or
 * an empty type choice leaves an empty list. Errors come back as false with DatabaseErrorText, or
 * with the window's own message.
 */
#include "subprint/SubReceipt.h"
#include "core/DatabaseError.h"

#include "core/NumberText.h"
#include "daily/GetujiClaimed.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {

// The text a clinic's second name holds when it has the beds counted here.
const QString kBedMarker = QStringLiteral("Velmora");
// The count written when the clinic's second name holds kBedMarker. Any other clinic gets 0.
const int kBeds = 110;

// Returns false so callers can write "return q.exec() || fail(...)".
bool fail(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

// The month's patient-months of the types that have something to claim,
// joined to their patients, and the values bound in order.
QString choiceSql(const QString &columns, int month, int receiptType, int group, QVariantList *values)
{
    const QList<int> types = SubReceiptTypes(receiptType, group);
    QStringList marks;
    // The month goes in first, then each type, matching the order of the placeholders: 診療年月=?
    // comes before the IN list.
    values->append(month);
    for (int t : types) {
        marks << QStringLiteral("?");
        values->append(t);
    }
    // The IN list has one "?" per type, and both callers skip an empty type list before calling
    // here. The patient ID after the reading breaks ties between equal readings.
    return QStringLiteral("SELECT ") + columns
           + QStringLiteral(" FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID"
                            " WHERE T_月次診療.診療年月=? AND T_患者.レセプト様式 IN (%1) AND %2"
                            " ORDER BY T_患者.フリカナ COLLATE JAPANESE, T_月次診療.患者ID")
                 .arg(marks.join(QLatin1Char(',')), GetujiClaimedSql());
}

bool runChoice(QSqlQuery &q, const QString &columns, int month, int receiptType, int group, QString *error)
{
    QVariantList values;
    q.prepare(choiceSql(columns, month, receiptType, group, &values));
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() || fail(DatabaseErrorText(q.lastError()), error);
}

QString beforeDollar(const QString &stored)
{
    const qsizetype end = stored.indexOf(QLatin1Char('$'));
    return end < 0 ? stored : stored.left(end);
}

} // namespace

QList<int> SubReceiptTypes(int receiptType, int group)
{
    // A single type from 0 to 10 takes precedence over the group. Group 2 includes type 10, which
    // InsuranceGroup2008 places in no group.
    if (receiptType >= 0 && receiptType <= 10)
        return {receiptType};
    if (group == 1)
        return {0, 1, 3, 5, 6, 9};
    if (group == 2)
        return {2, 4, 7, 8, 10};
    return {};
}

bool SubReceiptPatients(const QSqlDatabase &db, int month, int receiptType, int group, QList<int> *ids,
                        QString *error)
{
    ids->clear();
    if (error)
        error->clear();
    // An empty choice is a success with no rows, not an error.
    if (SubReceiptTypes(receiptType, group).isEmpty())
        return true;
    QSqlQuery q(db);
    if (!runChoice(q, QStringLiteral("T_月次診療.患者ID"), month, receiptType, group, error))
        return false;
    while (q.next())
        ids->append(q.value(0).toInt());
    // A row-reading error drops the rows read so far, so a partial list is never returned.
    if (!RowsEnded(q, error)) {
        ids->clear();
        return false;
    }
    return true;
}

bool LoadSubReceiptList(const QSqlDatabase &db, int month, int receiptType, int group, QList<TSubReceiptRow> *rows,
                        QString *error)
{
    rows->clear();
    if (error)
        error->clear();
    if (SubReceiptTypes(receiptType, group).isEmpty())
        return true;
    QSqlQuery q(db);
    if (!runChoice(q,
                   QStringLiteral("T_患者.患者ID, T_患者.氏名, T_患者.性別, T_患者.保険者番号, T_患者.保険者記号・番号,"
                                  " IFNULL(T_月次診療.レセプト発行済, 0), IFNULL(T_月次診療.修正, 0),"
                                  " T_患者.公費①法別番号, T_患者.公費①負担番号, T_患者.公費①受給番号,"
                                  " T_月次診療.生保受給者番号"),
                   month, receiptType, group, error))
        return false;
    while (q.next()) {
        TSubReceiptRow r;
        r.KanjaID = q.value(0).toInt();
        r.Simei = q.value(1).toString();
        r.Sex = q.value(2).toInt();
        r.HokenNo = q.value(3).toString();
        r.KigoBango = q.value(4).toString();
        r.Issued = q.value(5).toInt() != 0;
        r.Corrected = q.value(6).toInt() != 0;
        bool ok = false;
        // The law is stored as text and trimmed before parsing: " 12" shows "12", while 0 or
        // non-numeric text shows nothing.
        const int law = q.value(7).toString().trimmed().toInt(&ok);
        if (ok && law != 0)
            r.KouhiLaw = QString::number(law);
        r.Futan = beforeDollar(q.value(8).toString());
        const QString month = q.value(10).toString();
        // The month's number wins unless it is blank after trimming. StoredJukyu keeps the raw
        // month value for SaveRecipientNumber's comparison.
        r.Jukyu = beforeDollar(month.trimmed().isEmpty() ? q.value(9).toString() : month);
        r.StoredJukyu = q.value(10);
        rows->append(r);
    }
    if (!RowsEnded(q, error)) {
        rows->clear();
        return false;
    }
    return true;
}

StepResult CheckRecipientNumber(const QString &text)
{
    const QString digits = text.trimmed();
    // An empty entry is accepted. Any other entry must satisfy DigitsValue within RecipientDigits
    // digits.
    if (digits.isEmpty() || DigitsValue(digits, RecipientDigits))
        return StepResult::done();
    return StepResult::refused(QStringLiteral("受給者番号は%1桁以内の数字で入力してください。").arg(RecipientDigits));
}

TGetujiWriter::Outcome SaveRecipientNumber(const QSqlDatabase &db, int month, int kanjaId, const QString &text,
                                           const QVariant &stored, QString *error)
{
    const StepResult check = CheckRecipientNumber(text);
    if (check.kind != StepResult::Kind::Done) {
        fail(check.text, error);
        return TGetujiWriter::Outcome::Failed;
    }
    const QString column = QStringLiteral("生保受給者番号");
    TGetujiSeen seen;
    // seen carries the value the caller read earlier as the row's expected state for the column
    // being written.
    seen.Exists = true;
    seen.Values.insert(column, stored);
    // A receipt printed with another number is to be issued again: the
    // writer clears its flag.
    TGetujiWriter writer(db);
    const TGetujiWriter::Outcome outcome = writer.Save(kanjaId, month, seen, {{column, text}});
    // Changed, PatientGone and Failed each set their own message. The outcome is returned in every
    // case.
    if (outcome == TGetujiWriter::Outcome::Changed)
        fail(ChangedElsewhereMessage(), error);
    else if (outcome == TGetujiWriter::Outcome::PatientGone)
        fail(PatientGoneMessage(), error);
    else if (outcome == TGetujiWriter::Outcome::Failed)
        fail(writer.LastError(), error);
    return outcome;
}

bool ReadRecipientNumber(const QSqlDatabase &db, int month, int kanjaId, QVariant *stored, QString *shown,
                         QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT T_月次診療.生保受給者番号, T_患者.公費①受給番号 FROM T_月次診療 INNER JOIN T_患者"
                             " ON T_月次診療.患者ID = T_患者.患者ID WHERE T_月次診療.診療年月=? AND T_月次診療.患者ID=?"));
    q.addBindValue(month);
    q.addBindValue(kanjaId);
    if (!q.exec())
        return fail(DatabaseErrorText(q.lastError()), error);
    // No row with no query error means the patient has no month row for that month.
    if (!q.next())
        return fail(q.lastError().isValid() ? DatabaseErrorText(q.lastError())
                                            : QStringLiteral("この患者の月次データが見つかりません。"),
                    error);
    *stored = q.value(0);
    const QString number = q.value(0).toString();
    *shown = beforeDollar(number.trimmed().isEmpty() ? q.value(1).toString() : number);
    return true;
}

bool UpdateBedCount(const QSqlDatabase &db, int month, QString *error)
{
    // Months up to 200803 leave the count untouched.
    if (month <= 200803)
        return true;
    // One statement: the marker is read and the count written together.
    QSqlQuery q(db);
    // The statement has no WHERE clause, so every row of the clinic table is set. A NULL 名称２
    // counts as empty and gets 0.
    q.prepare(QStringLiteral("UPDATE T_医療機関マスター SET 病床数 = CASE WHEN instr(IFNULL(名称２, ''), ?) > 0"
                             " THEN ? ELSE 0 END"));
    q.addBindValue(kBedMarker);
    q.addBindValue(kBeds);
    return q.exec() || fail(DatabaseErrorText(q.lastError()), error);
}

int ReadBedCount(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Only the first row is read. A failed query or an empty table gives 0.
    if (!q.exec(QStringLiteral("SELECT 病床数 FROM T_医療機関マスター")) || !q.next())
        return 0;
    return q.value(0).toInt();
}
