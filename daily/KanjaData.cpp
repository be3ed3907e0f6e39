#include "daily/KanjaData.h"
#include "daily/GetujiWriter.h"
#include "core/DatabaseError.h"

#include "core/Messages.h"
#include "core/SqlFunctions.h"
#include "core/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kInputError = QStringLiteral("入力エラー");

QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// Runs one statement; on failure keeps the error text.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    *error = DatabaseErrorText(q.lastError());
    return false;
}

// Tables whose rows belong to one patient, in the order they are cleared.
const char *const kPatientTables[] = {"T_傷病名", "T_月次診療", "T_月次診療点数", "T_月次診療明細"};

} // namespace

int TKanjaData::NextKanjaID(const QSqlDatabase &db)
{
    return SqlFirstValue(db, QStringLiteral("SELECT Max(T_患者.患者ID) AS IDの最大 FROM T_患者"), {}).toInt() + 1;
}

bool TKanjaData::KanjaExists(const QSqlDatabase &db, int kanjaId)
{
    return SqlFirstValue(db, QStringLiteral("SELECT Count(*) FROM T_患者 WHERE 患者ID=?"), {kanjaId}).toInt() > 0;
}

bool TKanjaData::HasPatientRows(const QSqlDatabase &db, int kanjaId)
{
    for (const char *t : kPatientTables) {
        if (SqlFirstValue(db, QStringLiteral("SELECT Count(*) FROM %1 WHERE 患者ID=?").arg(QString::fromUtf8(t)), {kanjaId})
                .toInt()
            > 0)
            return true;
    }
    return false;
}

QString TKanjaData::LeftoverRowsMessage(int kanjaId)
{
    return QStringLiteral("患者番号 %1 には登録されていない患者の傷病名または診療データが残っています．"
                          "別の番号を入力してください．")
        .arg(kanjaId);
}

bool TKanjaData::NameExists(const QSqlDatabase &db, const QString &name, int excludeId)
{
    return SqlFirstValue(db, QStringLiteral("SELECT Count(*) FROM T_患者 WHERE 氏名=? AND 患者ID IS NOT ?"),
                      {name, excludeId == 0 ? QVariant() : QVariant(excludeId)})
               .toInt()
        > 0;
}

bool TKanjaData::ConfirmName(const QSqlDatabase &db, const QString &name, int excludeId)
{
    if (!NameExists(db, name, excludeId))
        return true;
    return Messages::question(QStringLiteral("氏名が重複しています．続行しますか？"), QStringLiteral("入力確認"));
}

int TKanjaData::NumberOf(const QString &numberBox)
{
    bool ok = false;
    const int n = numberBox.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString TKanjaData::ChangedElsewhereMessage()
{
    return QStringLiteral("表示中の患者データは他のプログラムで変更または削除されました．\n"
                          "この変更は登録せずに，データを読み直します．");
}

int TKanjaData::Save(const QSqlDatabase &db, TKanjaRecord &rec, Mode mode, const QString &numberBox,
                     const QDate &today, bool *changedElsewhere)
{
    if (changedElsewhere)
        *changedElsewhere = false;
    if (rec.text(QStringLiteral("氏名")).trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("氏名は必ず入力してください"), kInputError);
        return 0;
    }
    if (mode == Mode::None)
        return 0;
    // Whatever reached the record (a paste, a drop), a number the register
    // would refuse is never written.
    if (QString why = rec.NumberRefusal(); !why.isEmpty() || !(why = rec.TextRefusal()).isEmpty()) {
        Messages::warning(why, kInputError);
        return 0;
    }
    const int ownId = mode == Mode::Edit ? rec.loadedId() : 0;

    // The number is chosen and checked inside the writing transaction:
    // another program adding a patient at the same time cannot take it
    // between the check and the write.
    TWriteTransaction t(db);
    if (!t.isOpen()) {
        Messages::error(QStringLiteral("患者データを登録できませんでした．\n") + t.lastError());
        return 0;
    }
    // Read under the write lock: what the window shows must still be
    // what is stored, or the save would put back another program's old
    // values.
    if (mode == Mode::Edit && !rec.StoredAsLoaded(db)) {
        t.rollback();
        if (changedElsewhere)
            *changedElsewhere = true;
        Messages::warning(ChangedElsewhereMessage());
        return 0;
    }
    QString error;
    int id = NumberOf(numberBox);
    if (id == 0 && mode == Mode::New) {
        id = NextKanjaID(db);
        // Numbers that still carry another patient's rows are passed over.
        while (HasPatientRows(db, id))
            ++id;
    } else if (id == 0) {
        id = ownId;
    }
    if (id != ownId) {
        QString refusal;
        if (KanjaExists(db, id))
            refusal = QStringLiteral("患者番号 %1 は他の患者に登録されています．別の番号を入力してください．").arg(id);
        else if (HasPatientRows(db, id))
            refusal = LeftoverRowsMessage(id);
        if (!refusal.isEmpty()) {
            t.rollback();
            Messages::warning(refusal, kInputError);
            return 0;
        }
    }

    TKanjaRecord row = rec;
    row.Derive(today);
    row.setValue(QStringLiteral("患者ID"), id);

    QSqlQuery q(db);
    QVariantList values;
    QStringList cols;
    for (const QString &c : row.columns()) {
        cols << quoted(c);
        values << row.value(c);
    }
    bool ok;
    if (mode == Mode::New) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        ok = run(q, QStringLiteral("INSERT INTO T_患者 (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u',')),
                 values, &error);
    } else {
        QStringList sets;
        for (const QString &c : std::as_const(cols))
            sets << c + QStringLiteral("=?");
        values << ownId;
        ok = run(q, QStringLiteral("UPDATE T_患者 SET %1 WHERE 患者ID=?").arg(sets.join(u',')), values, &error);
        // The patient may have been deleted meanwhile (another window or
        // program): nothing was saved, so it must not look as if it was.
        if (ok && q.numRowsAffected() == 0) {
            ok = false;
            error = QStringLiteral("患者番号 %1 の患者が見つかりませんでした．").arg(ownId);
        }
        // A new number takes the patient's diseases and months along, so
        // that nothing is left under a number that no patient has.
        TGetujiWriter months(db);
        for (const char *tbl : kPatientTables) {
            if (!ok || id == ownId)
                break;
            if (QString::fromUtf8(tbl) == QStringLiteral("T_月次診療")) {
                ok = months.Renumber(ownId, id);
                if (!ok)
                    error = months.LastError();
                continue;
            }
            ok = run(q, QStringLiteral("UPDATE %1 SET 患者ID=? WHERE 患者ID=?").arg(QString::fromUtf8(tbl)),
                     {id, ownId}, &error);
        }
    }
    q.finish();
    if (ok && !t.commit()) {
        ok = false;
        error = t.lastError();
    }
    if (!ok) {
        t.rollback();
        Messages::error(QStringLiteral("患者データを登録できませんでした．\n") + error);
        return 0;
    }
    rec = row;
    rec.markSaved(id);
    return id;
}

bool TKanjaData::Delete(const QSqlDatabase &db, int kanjaId)
{
    TWriteTransaction t(db);
    QString error;
    bool ok = t.isOpen();
    if (!ok)
        error = t.lastError();
    QSqlQuery q(db);
    if (ok)
        ok = run(q, QStringLiteral("DELETE FROM T_患者 WHERE 患者ID=?"), {kanjaId}, &error);
    q.finish();
    // The month rows go through their one writer.
    TGetujiWriter months(db);
    for (const char *t : kPatientTables) {
        if (!ok)
            break;
        const QString table = QString::fromUtf8(t);
        if (table == QStringLiteral("T_月次診療")) {
            ok = months.Delete(kanjaId, 0);
            if (!ok)
                error = months.LastError();
            continue;
        }
        ok = run(q, QStringLiteral("DELETE FROM %1 WHERE 患者ID=?").arg(table), {kanjaId}, &error);
    }
    q.finish();
    if (ok && !t.commit()) {
        ok = false;
        error = t.lastError();
    }
    if (!ok) {
        t.rollback();
        Messages::error(QStringLiteral("患者データを削除できませんでした．データは元のままです．\n") + error);
    }
    return ok;
}

QList<int> TKanjaData::ReadingOrder(const QSqlDatabase &db)
{
    QList<int> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 患者ID FROM T_患者 ORDER BY JapaneseKey(フリカナ), 患者ID")))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    if (!RowsEnded(q))
        out.clear();
    return out;
}

int TKanjaData::Neighbour(const QSqlDatabase &db, int kanjaId, int step)
{
    const QList<int> order = ReadingOrder(db);
    const int at = order.indexOf(kanjaId);
    if (at < 0)
        return 0;
    const int to = at + step;
    return to >= 0 && to < order.size() ? order.at(to) : 0;
}

QString TKanjaData::LawName(const QSqlDatabase &db, int lawNumber)
{
    return SqlFirstValue(db, QStringLiteral("SELECT 法別名 FROM T_法別番号 WHERE 法別番号=?"), {lawNumber}).toString();
}

QList<QPair<int, QString>> TKanjaData::TreatmentClassList(const QSqlDatabase &db)
{
    QList<QPair<int, QString>> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 診療ID,診療区分名 FROM T_診療区分 ORDER BY 診療ID")))
        return out;
    while (q.next()) {
        const int id = q.value(0).toInt();
        out.append({id, QStringLiteral("%1:%2").arg(id, 2, 10, QLatin1Char('0')).arg(q.value(1).toString())});
    }
    if (!RowsEnded(q))
        out.clear();
    return out;
}
