/*
 * Loads, edits and saves two kinds of grouped master records: preset prescriptions and set
 * examinations. A preset is a header in T_約束処方名 with numbered item lines in T_約束処方; a set
 * examination is a header in T_セット検査名 with up to four content lines in T_セット検査. Each editor is
 * filled by StartNew or StartEdit, the window shows and changes those values, and Save receives
 * the edited values back. Save checks the input, then in one write transaction picks the code
 * through codeToSave, rewrites the header and clears the old lines through writeHeader, and
 * inserts the lines again numbered from 1. The static helpers feed the preset grid and the
 * category lists from T_薬剤 and the Ｐコード table.
 */
#include "masters/MasterPreset.h"
#include "core/DatabaseError.h"

#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/StoredDate.h"
#include "core/WriteTransaction.h"
#include "masters/MasterList.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Year, month and day without zero padding, so a month or day below 10 shows as one digit, as in
// "2002/11/5".
QString dateString(const QDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// The code a save writes: the code being edited when it is kept (it may
// lie outside the range, in an older file), else the typed number, else
// the next free code. Nothing, with the refusal, for a typed code outside
// 1 to MasterIdMax or when no code is free.
std::optional<qint64> codeToSave(const QSqlDatabase &db, bool keepShown, const QString &shown, const QString &text,
                                 const QString &table, StepResult *refusal)
{
    // The code being edited counts only when it reads as a whole number; otherwise the typed text
    // decides, even when keepShown is true.
    bool ok = false;
    const qint64 editing = shown.toLongLong(&ok);
    if (keepShown && ok)
        return editing;
    // A typed text that does not read, a blank one for instance, leaves the choice to
    // NextMasterId; a text that reads must lie in 1 to MasterIdMax, so a typed 0 is refused with
    // the range text and a warning icon.
    const std::optional<qint64> typed = DigitsValue(text.trimmed(), 9);
    if (typed && (*typed < 1 || *typed > MasterIdMax)) {
        *refusal = StepResult::refused(TMasterItemEditor::CodeRangeText(), Messages::Icon::Warning);
        return std::nullopt;
    }
    const std::optional<qint64> id = typed ? typed : NextMasterId(db, table);
    // Only reachable without a typed code: NextMasterId found every code taken, so the generic
    // save failure is reported without a database reason.
    if (!id)
        *refusal = StepResult::refused(PresetSaveFailedText());
    return id;
}

// A save that the database refused: the editors' failure and the reason.
StepResult saveFailed(const QString &why)
{
    return StepResult::refused(PresetSaveFailedText() + QLatin1Char('\n') + why);
}

// Writes the header row of id (changed when it is there, else added) and
// removes its lines; the database's reason on an error, else empty. Table
// and column names are this file's own constants.
QString writeHeader(const QSqlDatabase &db, const QString &table, const QString &lineTable, const QStringList &columns,
                    const QVariantList &values, qint64 id)
{
    // Whether id already has a header decides between UPDATE and INSERT, so a save under a code
    // already in use writes over that record's header.
    bool exists = false;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(table));
        q.addBindValue(id);
        if (!q.exec())
            return DatabaseErrorText(q.lastError());
        exists = q.next();
    }
    QSqlQuery q(db);
    if (exists) {
        // Joining with " = ?, " and appending " = ?" gives one placeholder per column, such as
        // "約束処方名 = ?, 登録年月日 = ?"; the final placeholder is the WHERE ID.
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, columns.join(QStringLiteral(" = ?, "))));
    } else {
        QStringList marks;
        // One mark more than there are columns, for the ID placed after them; both statements
        // therefore take the values in column order and then id last.
        for (int i = 0; i <= columns.size(); ++i)
            marks << QStringLiteral("?");
        q.prepare(QStringLiteral("INSERT INTO %1 (%2, ID) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.addBindValue(id);
    if (!q.exec())
        return DatabaseErrorText(q.lastError());
    // The old lines of id are deleted in every case, so the caller's inserts replace them wholly,
    // also when a save writes over another record's code.
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(lineTable));
    del.addBindValue(id);
    return del.exec() ? QString() : DatabaseErrorText(del.lastError());
}

} // namespace

// NULL, blank and "0" all mean no date; a stored value that ReadStoredDate cannot read is shown as
// its trimmed text.
QString PresetDateText(const QVariant &stored)
{
    const QString text = stored.toString().trimmed();
    if (stored.isNull() || text.isEmpty() || text == QLatin1String("0"))
        return QStringLiteral("----/--/--");
    const QDate d = ReadStoredDate(stored);
    return d.isValid() ? dateString(d) : text;
}

QString PresetTodayText()
{
    return dateString(Clock::today());
}

QString PresetSaveFailedText()
{
    return QStringLiteral("データの保存に失敗しました．");
}

QString PresetSuryoText(double value)
{
    // Two decimals without digit grouping: 1.5 gives "1.50", and Save reads this form back with
    // the C locale.
    return QString::number(value, 'f', 2);
}

std::optional<qint64> TPresetEditor::NextId(const QSqlDatabase &db)
{
    return NextMasterId(db, QStringLiteral("T_約束処方名"));
}

std::optional<TPresetLine> TPresetEditor::ItemLine(const QSqlDatabase &db, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, 薬剤名, 単位 FROM T_薬剤 WHERE ID = ?"));
    q.addBindValue(id);
    // A failed query and a missing item both give nothing; the quantity stays empty for the user
    // to fill in the grid.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return TPresetLine{QString::number(id), q.value(1).toString(), QString(), q.value(2).toString()};
}

QList<TPresetLine> TPresetEditor::CategoryItems(const QSqlDatabase &db, int pcode)
{
    QList<TPresetLine> out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, 薬剤名, 点数・薬価, 単位 FROM T_薬剤 WHERE Ｐコード = ? ORDER BY 薬剤名, ID"));
    q.addBindValue(pcode);
    if (!q.exec())
        return out;
    // The C locale with default options groups digits, so a price of 1234.5 shows as "1,234.50"; a
    // NULL or non-numeric price shows empty.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    while (q.next()) {
        const QVariant amount = q.value(2);
        bool ok = false;
        const double v = amount.toDouble(&ok);
        out << TPresetLine{ValueText(q.value(0)), q.value(1).toString(),
                           amount.isNull() || !ok ? QString() : c.toString(v, 'f', 2), q.value(3).toString()};
    }
    // When RowsEnded does not confirm the read reached its end, no items are returned at all
    // instead of part of them.
    if (!RowsEnded(q))
        out.clear();
    return out;
}

QList<TIjiKubunItem> TPresetEditor::Categories(const QSqlDatabase &db)
{
    QList<TIjiKubunItem> items;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Ｐコード, 医事名称 FROM Ｐコード ORDER BY Ｐコード, ID")))
        return items;
    while (q.next()) {
        // Only whole-number codes from 0 to 9999 become categories; other rows are skipped without
        // any report.
        const std::optional<qint64> code = StrictInteger(q.value(0));
        if (!code || *code < 0 || *code > 9999)
            continue;
        items << TIjiKubunItem{int(*code), q.value(1).toString()};
    }
    if (!RowsEnded(q))
        items.clear();
    return items;
}

void TPresetEditor::SetLine(QList<TPresetLine> &rows, int row, const TPresetLine &item)
{
    // A row beyond the list is reached by padding it with empty lines first.
    while (rows.size() <= row)
        rows << TPresetLine{};
    TPresetLine &line = rows[row];
    line.Code = item.Code;
    line.Name = item.Name;
    line.Tani = item.Tani;
    // Keeps the grid's trailing empty row: filling row 0 of a list holding only the empty row
    // gives [item, empty].
    if (row == rows.size() - 1)
        rows << TPresetLine{};
}

int TPresetEditor::PlacePicks(QList<TPresetLine> &rows, int current, const QList<TPresetLine> &picks)
{
    // A negative current, meaning no row is selected, starts at row 0.
    int target = qMax(0, current);
    for (int i = 0; i < picks.size(); ++i) {
        if (i > 0) {
            ++target;
            // Example: rows [A, B, empty], current 0, picks [X, Y]. X fills row 0; for Y, row 1
            // holds B, so an empty row is inserted there, giving [X, Y, B, empty], and 1 is
            // returned. A pick landing on an empty row fills it without an insert.
            if (target < rows.size() && !rows.at(target).Code.isEmpty())
                rows.insert(target, TPresetLine{});
        }
        SetLine(rows, target, picks.at(i));
    }
    // Covers an empty picks list, where SetLine never ran and rows may lack their trailing empty
    // row.
    if (rows.isEmpty() || !rows.last().Code.isEmpty())
        rows << TPresetLine{};
    return target;
}

void TPresetEditor::StartNew(const QSqlDatabase &db)
{
    m_edit = false;
    // With no free code the code field starts empty; Save then asks NextMasterId again, since the
    // edit flag is off.
    const std::optional<qint64> next = NextId(db);
    m_code = next ? QString::number(*next) : QString();
    m_name.clear();
    m_entry = PresetTodayText();
    m_use = QStringLiteral("----/--/--");
    m_lines = {TPresetLine{}};
}

bool TPresetEditor::StartEdit(const QSqlDatabase &db, qint64 id)
{
    m_edit = true;
    m_lines.clear();
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT ID, 約束処方名, 登録年月日, 最終利用日 FROM T_約束処方名 WHERE ID = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return false;
        m_code = QString::number(id);
        m_name = q.value(1).toString();
        m_entry = PresetDateText(q.value(2));
        m_use = PresetDateText(q.value(3));
    }
    QSqlQuery q(db);
    // The INNER JOIN leaves out lines whose item is no longer in T_薬剤; the rest come in their
    // stored 行 order.
    q.prepare(QStringLiteral("SELECT L.薬剤ID, D.薬剤名, L.数量, D.単位 FROM T_約束処方 L "
                             "INNER JOIN T_薬剤 D ON L.薬剤ID = D.ID WHERE L.ID = ? ORDER BY L.行"));
    q.addBindValue(id);
    if (q.exec()) {
        while (q.next()) {
            bool ok = false;
            const double v = q.value(2).toDouble(&ok);
            m_lines << TPresetLine{ValueText(q.value(0)), q.value(1).toString(),
                                   q.value(2).isNull() || !ok ? QString() : PresetSuryoText(v), q.value(3).toString()};
        }
    }
    // A preset read in part is not edited: its save would drop the lines not read.
    if (!RowsEnded(q)) {
        m_lines.clear();
        return false;
    }
    m_lines << TPresetLine{};
    return true;
}

StepResult TPresetEditor::Save(const QSqlDatabase &db, const QString &code, const QString &name,
                               const QList<TPresetLine> &lines, qint64 *savedId) const
{
    // Every input check runs before the transaction opens, so a refused input starts no write.
    if (name.trimmed().isEmpty())
        return StepResult::refused(QStringLiteral("約束処方名を入力してください。"), Messages::Icon::Warning);
    struct Stored {
        qint64 item;
        double suryo;
    };
    QList<Stored> stored;
    for (const TPresetLine &line : lines) {
        // An item's code as the line holds it, an older file's of more
        // than 8 digits as well.
        const std::optional<qint64> item = DigitsValue(line.Code.trimmed(), 18);
        if (!item)
            continue;
        double suryo = 0;
        if (!line.Suryo.trimmed().isEmpty()) {
            bool ok = false;
            // The C locale reads the grid's "0.00" form; one negative or unreadable quantity
            // refuses the whole save, quoting the text as typed.
            suryo = QLocale::c().toDouble(line.Suryo.trimmed(), &ok);
            if (!ok || suryo < 0)
                return StepResult::refused(QStringLiteral("数量 %1 は数値ではありません。").arg(line.Suryo.trimmed()),
                                           Messages::Icon::Warning);
        }
        stored << Stored{*item, suryo};
    }
    if (stored.isEmpty())
        return StepResult::refused(QStringLiteral("薬剤名を登録してください。"), Messages::Icon::Warning);

    // The code choice, header write, line deletion and line inserts all run inside this
    // transaction, and each failure below returns before commit.
    TWriteTransaction tx(db);
    if (!tx.isOpen())
        return saveFailed(tx.lastError());
    StepResult refusal;
    // The code stays editable: a preset saved under another code is written
    // there (added, or over the preset of that code), the opened one stays.
    const bool kept = m_edit && code.trimmed() == m_code;
    // Example: while editing preset 12, typing 15 saves to code 15 and leaves 12 as stored;
    // keeping 12, with or without spaces around it, saves to 12 even when it lies outside 1 to
    // MasterIdMax.
    const std::optional<qint64> next = codeToSave(db, kept, m_code, code, QStringLiteral("T_約束処方名"), &refusal);
    if (!next)
        return refusal;
    const qint64 id = *next;
    // 登録年月日 is rewritten with today's date in yyyy-MM-dd on every save, edits included; 最終利用日 is
    // not written here.
    if (const QString why = writeHeader(db, QStringLiteral("T_約束処方名"), QStringLiteral("T_約束処方"),
                                        {QStringLiteral("約束処方名"), QStringLiteral("登録年月日")},
                                        {name, Clock::today().toString(QStringLiteral("yyyy-MM-dd"))}, id);
        !why.isEmpty())
        return saveFailed(why);
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO T_約束処方 (ID, 薬剤ID, 数量, 行) VALUES (?, ?, ?, ?)"));
    // Lines are numbered 1, 2, 3 in grid order; skipped lines leave no gap in 行.
    int gyo = 1;
    for (const Stored &s : stored) {
        ins.addBindValue(id);
        ins.addBindValue(s.item);
        ins.addBindValue(s.suryo);
        ins.addBindValue(gyo++);
        if (!ins.exec())
            return saveFailed(DatabaseErrorText(ins.lastError()));
    }
    if (!tx.commit())
        return saveFailed(tx.lastError());
    // savedId is set only after the commit succeeds.
    if (savedId)
        *savedId = id;
    return StepResult::done();
}

std::optional<qint64> TSetKensaEditor::NextId(const QSqlDatabase &db)
{
    return NextMasterId(db, QStringLiteral("T_セット検査名"));
}

int TSetKensaEditor::CompleteIndex(const QList<TIjiKubunItem> &items, const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return -1;
    // A match anywhere in the text, not only at its start, counts: typing "20" picks "6020|検査"
    // when no earlier item holds "20".
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).Text().contains(t))
            return i;
    return -1;
}

std::optional<qint64> TSetKensaEditor::ParseTensu(const QString &text)
{
    QString t = text.trimmed();
    // Commas are removed wherever they stand, so "1,234" and "12,34" both read as 1234.
    t.remove(QLatin1Char(','));
    return DigitsValue(t, 9);
}

QString TSetKensaEditor::FormatTensu(const QString &text)
{
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    // Text that does not read is formatted as "0"; 1234 gives "1,234" with the grouping C locale.
    return grouped.toString(ParseTensu(text).value_or(0));
}

void TSetKensaEditor::StartNew(const QSqlDatabase &db)
{
    m_edit = false;
    // The category list is reloaded on every start, and the index that Save later receives is
    // checked against this list.
    m_items = TPresetEditor::Categories(db);
    m_fields = TSetKensaFields{};
    const std::optional<qint64> next = NextId(db);
    m_fields.Code = next ? QString::number(*next) : QString();
    m_entry = PresetTodayText();
    m_use = QStringLiteral("----/--/--");
}

bool TSetKensaEditor::StartEdit(const QSqlDatabase &db, qint64 id)
{
    m_edit = true;
    m_items = TPresetEditor::Categories(db);
    m_fields = TSetKensaFields{};
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT Ｐコード, 検査名, 点数, 登録年月日, 最終利用日 FROM T_セット検査名 WHERE ID = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return false;
        m_fields.Code = QString::number(id);
        m_fields.IjiKubun = ValueText(q.value(0));
        m_fields.Name = q.value(1).toString();
        m_fields.Tensu = FormatTensu(ValueText(q.value(2)));
        m_entry = PresetDateText(q.value(3));
        m_use = PresetDateText(q.value(4));
    }
    QSqlQuery q(db);
    // At most four content lines, in 行 order, fill the four fields.
    q.prepare(QStringLiteral("SELECT 検査内容 FROM T_セット検査 WHERE ID = ? ORDER BY 行 LIMIT 4"));
    q.addBindValue(id);
    if (q.exec())
        for (int i = 0; i < 4 && q.next(); ++i)
            m_fields.Kensa[i] = q.value(0).toString();
    // True only when RowsEnded confirms the content read ended; the header fields are filled
    // either way.
    return RowsEnded(q);
}

StepResult TSetKensaEditor::Save(const QSqlDatabase &db, const TSetKensaFields &f, int categoryIndex,
                                 qint64 *savedId) const
{
    if (f.Name.trimmed().isEmpty())
        return StepResult::refused(QStringLiteral("セット検査名を入力してください。"), Messages::Icon::Warning);
    // categoryIndex is only checked against m_items; the Ｐコード that is saved comes from f.IjiKubun.
    if (categoryIndex < 0 || categoryIndex >= m_items.size())
        return StepResult::refused(QStringLiteral("医事区分を選択してください。"), Messages::Icon::Warning);
    QStringList content;
    for (const QString &k : f.Kensa)
        if (!k.trimmed().isEmpty())
            content << k.trimmed();
    if (content.isEmpty())
        return StepResult::refused(QStringLiteral("検査内容を入力してください。"));
    // A category text that does not read as a code gives the generic failure text, without the
    // warning icon.
    const std::optional<qint64> pcode = DigitsValue(f.IjiKubun.trimmed(), 4);
    if (!pcode)
        return StepResult::refused(PresetSaveFailedText());
    const std::optional<qint64> tensu = ParseTensu(f.Tensu);
    // A blank points field saves 0; a non-blank one that does not read refuses the save, quoting
    // the text.
    if (!f.Tensu.trimmed().isEmpty() && !tensu)
        return StepResult::refused(QStringLiteral("点数 %1 は数値ではありません。").arg(f.Tensu.trimmed()),
                                   Messages::Icon::Warning);

    TWriteTransaction tx(db);
    if (!tx.isOpen())
        return saveFailed(tx.lastError());
    StepResult refusal;
    // Unlike the preset save, an edited set examination always keeps its loaded code when that
    // code reads as a number; the typed code decides only for a new record.
    const std::optional<qint64> next = codeToSave(db, m_edit, m_fields.Code, f.Code, QStringLiteral("T_セット検査名"), &refusal);
    if (!next)
        return refusal;
    const qint64 id = *next;
    if (const QString why =
            writeHeader(db, QStringLiteral("T_セット検査名"), QStringLiteral("T_セット検査"),
                        {QStringLiteral("Ｐコード"), QStringLiteral("検査名"), QStringLiteral("点数"), QStringLiteral("登録年月日")},
                        {*pcode, f.Name, tensu.value_or(0), Clock::today().toString(QStringLiteral("yyyy-MM-dd"))}, id);
        !why.isEmpty())
        return saveFailed(why);
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO T_セット検査 (ID, 行, 検査内容) VALUES (?, ?, ?)"));
    // Line numbers run from 1 over the non-blank contents only.
    for (int i = 0; i < content.size(); ++i) {
        ins.addBindValue(id);
        ins.addBindValue(i + 1);
        ins.addBindValue(content.at(i));
        if (!ins.exec())
            return saveFailed(DatabaseErrorText(ins.lastError()));
    }
    if (!tx.commit())
        return saveFailed(tx.lastError());
    if (savedId)
        *savedId = id;
    return StepResult::done();
}
