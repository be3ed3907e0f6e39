/*
 * Lists, searches and deletes master rows for one kind: the four drug kinds, 約束処方 or セット検査.
 * TMasterList::Load runs one query for its kind and turns every row into display strings, with the
 * row number in column 0 and the ID in column 1. RowId, FindId, FindRow and IdsOf read back only
 * from those strings. Deleting goes through AskDelete and, for drug kinds, AskDeletePresetLines
 * for confirmation, then through Delete in one transaction. The free functions name and colour the
 * kinds, format amounts, read stored values strictly and pick the next free master ID.
 */
#include "masters/MasterList.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/SqlFunctions.h"
#include "core/StoredDate.h"
#include "core/StrConv.h"
#include "core/WriteTransaction.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

bool IsYakuzaiKind(int kind)
{
    // This range check relies on the four drug kinds being consecutive in the enum.
    return kind >= mkNaifuku && kind <= mkIji;
}

QString MasterKindName(int kind)
{
    switch (kind) {
    case mkNaifuku: return QStringLiteral("内服薬剤");
    case mkTonpuku: return QStringLiteral("頓服薬剤");
    case mkGaiyo: return QStringLiteral("外用薬剤");
    case mkIji: return QStringLiteral("その他医事");
    case mkYakusoku: return QStringLiteral("約束処方");
    case mkSetKensa: return QStringLiteral("セット検査");
    default: return QString();
    }
}

QColor MasterKindColor(int kind)
{
    // The colours as blue-green-red values of the old palette.
    static const QRgb bgr[] = {0x00FFFFFF, 0x008080FF, 0x0080FFFF, 0x0080FF80, 0x00FFFF80, 0x00FF80FF, 0x00FEB381};
    // A kind outside the table uses entry 0. Each entry's low byte becomes red and bits 16-23
    // become blue.
    const QRgb v = kind >= 0 && kind <= mkSetKensa ? bgr[kind] : bgr[0];
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Only the three drug kinds have a fixed category. mkIji returns 0, which IjiKubunList and
// itemQuery read as "every other category".
int MasterKindPCode(int kind)
{
    switch (kind) {
    case mkNaifuku: return 2100;
    case mkTonpuku: return 2200;
    case mkGaiyo: return 2300;
    default: return 0;
    }
}

QString GroupedAmount(double value, int decimals)
{
    // A fixed en-US locale always gives comma grouping and a point as decimal separator, whatever
    // the system locale. For example, GroupedAmount(1234567.891, 2) gives "1,234,567.89".
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(value, 'f', decimals);
}

std::optional<double> StrictNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    // Numeric types convert directly. Anything else, Bool included, must read as text with an
    // optional sign and plain digits: " 12.5 " gives 12.5, while "1e3", "abc" and "" give nothing.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        break;
    }
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    const QString text = value.toString();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<qint64> StrictInteger(const QVariant &value)
{
    const std::optional<double> v = StrictNumber(value);
    // Only whole values within ±9e15 pass, inside the range a double holds exactly: 3.0 gives 3
    // and 3.5 gives nothing.
    if (!v || std::floor(*v) != *v || std::fabs(*v) > 9.0e15)
        return std::nullopt;
    return qint64(*v);
}

std::optional<qint64> NextMasterId(const QSqlDatabase &db, const QString &table)
{
    // Only IDs stored as SQLite integers within 1..MasterIdMax count; text or out-of-range IDs are
    // ignored by the MAX query and as gap starts in the later search.
    const auto inRange = [](const QString &column) {
        return QStringLiteral("typeof(%1) = 'integer' AND %1 BETWEEN 1 AND %2").arg(column).arg(MasterIdMax);
    };
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(ID) FROM %1 WHERE %2").arg(table, inRange(QStringLiteral("ID")))) || !q.next())
        return std::nullopt;
    // A table with no counted IDs starts at 1.
    if (q.value(0).isNull())
        return 1;
    const qint64 highest = q.value(0).toLongLong();
    // The usual case is the highest counted ID plus 1.
    if (highest < MasterIdMax)
        return highest + 1;
    // Every code up to the highest may be taken: the first gap.
    if (!q.exec(QStringLiteral("SELECT 1 FROM %1 WHERE ID = 1 LIMIT 1").arg(table)))
        return std::nullopt;
    // A free ID 1 is returned before any gap search.
    if (!q.next())
        return 1;
    // Finds the lowest counted ID whose successor is absent: with IDs 1, 2, 3, 5 and MasterIdMax
    // it gives 4.
    if (!q.exec(QStringLiteral("SELECT a.ID + 1 FROM %1 a WHERE %2 AND NOT EXISTS "
                               "(SELECT 1 FROM %1 b WHERE b.ID = a.ID + 1) ORDER BY a.ID LIMIT 1")
                    .arg(table, inRange(QStringLiteral("a.ID"))))
        || !q.next())
        return std::nullopt;
    const qint64 gap = q.value(0).toLongLong();
    // A successor beyond MasterIdMax means no ID in range is free.
    if (gap > MasterIdMax)
        return std::nullopt;
    return gap;
}

QString MasterDateText(const QVariant &stored)
{
    // NULL gives an empty text, a readable date gives yyyy/MM/dd, and anything else gives the raw
    // stored text.
    if (stored.isNull())
        return QString();
    const QDate d = ReadStoredDate(stored);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : stored.toString();
}

namespace {

QString idText(const QVariant &stored)
{
    // Whole numbers are normalised ("12.0" becomes "12"); other values keep their raw text, which
    // RowId later refuses.
    if (const std::optional<qint64> id = StrictInteger(stored))
        return QString::number(*id);
    return stored.isNull() ? QString() : stored.toString();
}

QString amountText(const QVariant &stored, int decimals)
{
    if (const std::optional<double> v = StrictNumber(stored))
        return GroupedAmount(*v, decimals);
    return QString();
}

QString keisanText(const QVariant &stored)
{
    // Codes 0-9 are named from KeisanKubunList; any other value gives an empty cell.
    const std::optional<qint64> v = StrictInteger(stored);
    return v && *v >= 0 && *v <= 9 ? ComboName(KeisanKubunList, int(*v)) : QString();
}

QString sinryoText(const QVariant &stored)
{
    // Only 0 and 1 have a caption; other values give an empty cell.
    const std::optional<qint64> v = StrictInteger(stored);
    if (v && *v == 0)
        return QStringLiteral("算出無");
    if (v && *v == 1)
        return QStringLiteral("算出有");
    return QString();
}

// The name of a category; the first row when the table holds it twice.
const char *const CategoryName =
    "(SELECT p.医事名称 FROM Ｐコード p WHERE p.Ｐコード = %1.Ｐコード ORDER BY p.ID LIMIT 1)";
// Uses the alias d, so only the drug query can embed it.
const char *const CategoryExists = "EXISTS (SELECT 1 FROM Ｐコード p WHERE p.Ｐコード = d.Ｐコード)";

// A drug kind binds its own Ｐコード and shows only items whose category row exists. The other kind
// takes everything else, so every item lands under exactly one kind: an item with Ｐコード 2100 but no
// 2100 row in Ｐコード shows under その他医事.
QString itemQuery(int kind)
{
    QString sql = QStringLiteral("SELECT d.ID, %1, d.薬剤名, d.計算区分, d.診療日数, d.点数・薬価, d.単位, "
                                 "d.修正年月日, d.最終使用日 FROM T_薬剤 d ")
                      .arg(QString::fromUtf8(CategoryName).arg(QStringLiteral("d")));
    const QString exists = QString::fromUtf8(CategoryExists);
    // An item whose category is missing from the category table shows
    // under その他医事, so that every item can be reached.
    if (MasterKindPCode(kind) != 0)
        sql += QStringLiteral("WHERE d.Ｐコード = ? AND %1 ").arg(exists);
    else
        sql += QStringLiteral("WHERE d.Ｐコード IS NULL OR d.Ｐコード NOT IN (2100, 2200, 2300) OR NOT %1 ").arg(exists);
    // Items sort by category, then by name under the JAPANESE collation, then by ID.
    sql += QStringLiteral("ORDER BY d.Ｐコード, d.薬剤名 COLLATE JAPANESE, d.ID");
    return sql;
}

int columnCount(int kind)
{
    return int(TMasterList::Columns(kind).size());
}

} // namespace

// Each column gets a width, a caption and a sample of the longest expected text. The order matches
// the cells Load builds: 5 columns for 約束処方, 7 for セット検査 and 10 for the drug kinds.
QList<TMasterColumn> TMasterList::Columns(int kind)
{
    // Longest expected values: row numbers and IDs of six digits, dates
    // yyyy/mm/dd, amounts to 9,999,999, names of 34 half-width characters
    // (the item editor's) or 20 full-width ones.
    const QString number = QStringLiteral("999999");
    const QString date = QStringLiteral("2026/12/28");
    const QString category = LongestName(SinryoCodeList);
    if (kind == mkYakusoku)
        return {{36, QStringLiteral("番号"), true, number},
                {58, QStringLiteral("コード"), true, number},
                {230, QStringLiteral("約束処方名"), false, QString(20, QChar(0x5DDD))},
                {77, QStringLiteral("登録年月日"), false, date},
                {77, QStringLiteral("最終利用日"), false, date}};
    if (kind == mkSetKensa)
        return {{36, QStringLiteral("番号"), true, number},
                {58, QStringLiteral("コード"), true, number},
                {80, QStringLiteral("医事区分"), false, category},
                {230, QStringLiteral("セット検査名"), false, QString(20, QChar(0x5DDD))},
                {70, QStringLiteral("点　　数"), true, QStringLiteral("9,999,999")},
                {77, QStringLiteral("登録年月日"), false, date},
                {77, QStringLiteral("最終利用日"), false, date}};
    return {{36, QStringLiteral("番号"), true, number},
            {58, QStringLiteral("コード"), true, number},
            {80, QStringLiteral("医事区分"), false, category},
            {235, QStringLiteral("医事名称（薬剤名称）"), false, QString(34, QChar(0xFF71))},
            {56, QStringLiteral("計算区分"), false, LongestName(KeisanKubunList)},
            {58, QStringLiteral("診療日数"), false, QStringLiteral("算出無")},
            {70, QStringLiteral("薬価・点数"), true, QStringLiteral("9,999,999.00")},
            {51, QStringLiteral("単位")},
            {66, QStringLiteral("登録年月日"), false, date},
            {66, QStringLiteral("最終利用日"), false, date}};
}

// Rebuilds every row. On failure it sets the error text and drops the rows; either way the list
// ends with at least one row, a blank one when empty, whose RowId gives nothing.
bool TMasterList::Load(const QSqlDatabase &db, QString *error)
{
    m_rows.clear();
    QSqlQuery q(db);
    bool ok = false;
    if (m_kind == mkYakusoku) {
        ok = q.prepare(QStringLiteral("SELECT ID, 約束処方名, 登録年月日, 最終利用日 FROM T_約束処方名 "
                                      "ORDER BY 約束処方名 COLLATE JAPANESE, ID"));
    } else if (m_kind == mkSetKensa) {
        ok = q.prepare(QStringLiteral("SELECT s.ID, %1, s.検査名, s.点数, s.登録年月日, s.最終利用日 "
                                      "FROM T_セット検査名 s ORDER BY s.Ｐコード, s.検査名 COLLATE JAPANESE, s.ID")
                           .arg(QString::fromUtf8(CategoryName).arg(QStringLiteral("s"))));
    } else {
        ok = q.prepare(itemQuery(m_kind));
        if (MasterKindPCode(m_kind) != 0)
            q.addBindValue(MasterKindPCode(m_kind));
    }
    if (ok)
        ok = q.exec();
    while (ok && q.next()) {
        QStringList cells;
        // Row numbers count from 1 in load order.
        cells << QString::number(m_rows.size() + 1) << idText(q.value(0));
        if (m_kind == mkYakusoku) {
            cells << q.value(1).toString() << MasterDateText(q.value(2)) << MasterDateText(q.value(3));
        } else if (m_kind == mkSetKensa) {
            cells << q.value(1).toString() << q.value(2).toString() << amountText(q.value(3), 0)
                  << MasterDateText(q.value(4)) << MasterDateText(q.value(5));
        } else {
            cells << q.value(1).toString() << q.value(2).toString() << keisanText(q.value(3))
                  << sinryoText(q.value(4)) << amountText(q.value(5), 2) << q.value(6).toString()
                  << MasterDateText(q.value(7)) << MasterDateText(q.value(8));
        }
        m_rows << cells;
    }
    // A read that stopped before the last row counts as a failure.
    ok = ok && RowsEnded(q);
    if (!ok) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        m_rows.clear();
    }
    if (m_rows.isEmpty()) {
        QStringList blank;
        for (int c = 0; c < columnCount(m_kind); ++c)
            blank << QString();
        m_rows << blank;
    }
    return ok;
}

QString TMasterList::Cell(int row, int col) const
{
    // An out-of-range row gives an empty text, and QStringList::value does the same for a bad
    // column.
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(col);
}

std::optional<qint64> TMasterList::RowId(int row) const
{
    const QString text = Cell(row, 1);
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Only canonical integer text passes, so "007", an empty cell or a raw non-integer ID gives
    // nothing.
    if (!ok || text.isEmpty() || text != QString::number(id))
        return std::nullopt;
    return id;
}

int TMasterList::FindId(qint64 id) const
{
    // Returns the first row holding the ID, or -1 if none does.
    for (int r = 0; r < m_rows.size(); ++r)
        if (RowId(r) == id)
            return r;
    return -1;
}

int TMasterList::SearchColumn() const
{
    // The search uses the name column: 2 for 約束処方, and 3 for the others, which have a category
    // column before the name.
    return m_kind == mkYakusoku ? 2 : 3;
}

// Searches forward from the row after current and wraps around, comparing both texts after
// KanaFold. With 5 rows and current 3, the rows are checked in the order 4, 0, 1, 2, 3; an
// out-of-range current starts at 0.
int TMasterList::FindRow(int current, const QString &text) const
{
    const QString wanted = KanaFold(text.trimmed());
    if (wanted.isEmpty() || m_rows.isEmpty())
        return -1;
    const int n = int(m_rows.size());
    const int start = current < 0 || current >= n ? 0 : current + 1;
    const int col = SearchColumn();
    for (int i = 0; i < n; ++i) {
        const int r = (start + i) % n;
        if (KanaFold(Cell(r, col)).contains(wanted))
            return r;
    }
    return -1;
}

QList<qint64> TMasterList::IdsOf(int first, int last) const
{
    // The ends may come in either order and are clamped to the rows; rows without a readable ID
    // are skipped.
    if (first > last)
        std::swap(first, last);
    QList<qint64> ids;
    for (int r = std::max(first, 0); r <= last && r < m_rows.size(); ++r)
        if (const std::optional<qint64> id = RowId(r))
            ids << *id;
    return ids;
}

StepResult TMasterList::AskDelete(int first, int last) const
{
    const QList<qint64> ids = IdsOf(first, last);
    // With nothing to delete, this returns done without asking.
    if (ids.isEmpty())
        return StepResult::done();
    QString what;
    if (m_kind == mkYakusoku)
        what = QStringLiteral("件の約束処方データを削除します。よろしいですか？");
    else if (m_kind == mkSetKensa)
        what = QStringLiteral("件のセット検査データを削除します。よろしいですか？");
    else
        what = QStringLiteral("件のマスターデータを削除します。よろしいですか？");
    // The count passes through StrConv with scWide before the message text.
    return StepResult::confirm(StrConv(QString::number(ids.size()), scWide) + what, true);
}

namespace {

// For n=3 this gives "?,?,?"; for n=0 it gives an empty text, which the caller avoids by checking
// for an empty ID list first.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

StepResult TMasterList::AskDeletePresetLines(const QSqlDatabase &db, int first, int last) const
{
    const QList<qint64> ids = IdsOf(first, last);
    // Only drug kinds can be referenced by 約束処方 lines.
    if (!IsYakuzaiKind(m_kind) || ids.isEmpty())
        return StepResult::done();
    QSqlQuery q(db);
    // Counts distinct 約束処方 IDs that use any of the selected drugs.
    q.prepare(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM T_約束処方 WHERE 薬剤ID IN (%1)").arg(placeholders(ids.size())));
    for (qint64 id : ids)
        q.addBindValue(id);
    // A failed query or a zero count returns done without asking.
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
        return StepResult::done();
    return StepResult::confirm(
        StrConv(QString::number(q.value(0).toInt()), scWide)
            + QStringLiteral("件の約束処方で使われています。約束処方からも削除しますが、よろしいですか？"),
        true);
}

// An empty selection still opens and commits an empty transaction. The first failing statement
// returns false before the commit.
bool TMasterList::Delete(const QSqlDatabase &db, int first, int last, QString *error) const
{
    const QList<qint64> ids = IdsOf(first, last);
    TWriteTransaction tx(db);
    if (!tx.isOpen()) {
        if (error)
            *error = tx.lastError();
        return false;
    }
    QStringList statements;
    // For 約束処方 and セット検査, the header and its lines are deleted by the same ID. For drugs, the 約束処方
    // lines that refer to the drug go first, then the drug row.
    if (m_kind == mkYakusoku)
        statements = {QStringLiteral("DELETE FROM T_約束処方名 WHERE ID = ?"), QStringLiteral("DELETE FROM T_約束処方 WHERE ID = ?")};
    else if (m_kind == mkSetKensa)
        statements = {QStringLiteral("DELETE FROM T_セット検査名 WHERE ID = ?"), QStringLiteral("DELETE FROM T_セット検査 WHERE ID = ?")};
    else
        statements = {QStringLiteral("DELETE FROM T_約束処方 WHERE 薬剤ID = ?"), QStringLiteral("DELETE FROM T_薬剤 WHERE ID = ?")};
    for (qint64 id : ids) {
        for (const QString &sql : std::as_const(statements)) {
            QSqlQuery q(db);
            if (!q.prepare(sql)) {
                if (error)
                    *error = DatabaseErrorText(q.lastError());
                return false;
            }
            q.addBindValue(id);
            if (!q.exec()) {
                if (error)
                    *error = DatabaseErrorText(q.lastError());
                return false;
            }
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError();
        return false;
    }
    return true;
}

QString TMasterList::DeleteFailedText() const
{
    // The failure message names the data of the list's kind.
    if (m_kind == mkYakusoku)
        return QStringLiteral("約束処方データの削除に失敗しました。");
    if (m_kind == mkSetKensa)
        return QStringLiteral("セット検査データの削除に失敗しました。");
    return QStringLiteral("マスターデータの削除に失敗しました。");
}
