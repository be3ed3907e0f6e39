/*
 * Lists the bounds of each numeric column for the two file kinds and checks a database against
 * them, running one generated query per table. firstValueOutOfBounds walks the list in runs of
 * entries that share a table, so each table's columns must stay together. For each run it builds a
 * WHERE clause that holds when any column fails its condition, and binds each column's min and max
 * as numbered parameters. The first matching row gives the failing column and its quoted value.
 * The walk stops at the first such row or the first SQLite error.
 */
#include "launcher/StoredValueBounds.h"

#include <QByteArray>
#include <QList>

#include <cstring>

namespace Maintenance::Internal {

namespace {

// Figures the entry fields take.
constexpr qint64 kPatientId = 99999999;     // the patient code, eight digits
constexpr qint64 kMasterId = 99999999;      // a master item's code
constexpr qint64 kYearMonth = 999999;       // yyyymm
constexpr qint64 kPoints = 9999999;         // the receipt's seven-digit points boxes
// 9999999 points times 10 gives 99999990 yen.
constexpr qint64 kYen = kPoints * 10;       // a month's cost in yen, points x 10
constexpr qint64 kCopay = 999999;           // the six-digit copay fields
// The eight-digit amounts of the copay list (診療負担金一覧), which writes
// the month's cost, its two copays and the deduction as typed; a computed
// copay (the month's points times a share of up to 10) reaches as far.
constexpr qint64 kListAmount = 99999999;
// The deduction computed from the two copays at a subsidy of up to 100%.
constexpr qint64 kDeduction = 2 * kListAmount;
constexpr qint64 kPrice = 99999999;         // 点数・薬価, eight digits
constexpr double kQuantity = 9999.99;       // a fraction taken
constexpr qint64 kCount = 99;               // the two-digit count
constexpr qint64 kRow = 999;                // row numbers

// Each numeric column of the two files, once. The work tables TEMP_… hold
// the rows of the tables they stand for.
const QList<ValueBound> &iryoBounds()
{
    // The list is built on first use and kept for the program's life, so the
    // ValueOutOfBounds::bound pointers into it stay valid.
    static const QList<ValueBound> bounds = [] {
        QList<ValueBound> b{
            {"T_患者", "患者ID", 0, kPatientId, false, "患者コード"},
            {"T_患者", "性別", 0, 9, false, "性別（１桁）"},
            {"T_患者", "保険者外来負担割合", 0, 10, false, "負担割合"},
            {"T_患者", "保険者入院負担割合", 0, 10, false, "負担割合"},
            {"T_患者", "保険者法別番号", 0, 99, false, "法別番号"},
            {"T_患者", "市町村負担割合", 0, 10, false, "負担割合"},
            {"T_患者", "市町村法別番号", 0, 99, false, "法別番号"},
            {"T_患者", "公費①負担割合", 0, 10, false, "負担割合"},
            {"T_患者", "公費①法別番号", 0, 99, false, "法別番号"},
            {"T_患者", "公費②負担割合", 0, 10, false, "負担割合"},
            {"T_患者", "公費②法別番号", 0, 99, false, "法別番号"},
            {"T_患者", "レセプト様式", 0, 99, false, "レセプト様式（２桁）"},
            {"T_患者", "本人家族区分", 0, 2, false, "本人家族区分"},
            {"T_患者", "職務上の事由", 0, 3, false, "職務上の事由"},
            {"T_患者", "職員区分", 0, 1, false, "職員区分"},
            {"T_患者", "特記事項", 0, 99, false, "特記事項（２桁）"},
            {"T_患者", "特記事項１", 0, 99, false, "特記事項（２桁）"},
            {"T_患者", "補助割合", 0, 100, false, "補助割合"},
            {"T_患者", "原爆", 0, 9, false, "原爆（１桁）"},
            {"T_傷病名", "患者ID", 0, kPatientId, false, "患者コード"},
            {"T_傷病名", "行", 0, kRow, false, "行番号"},
            {"T_傷病名", "転帰", 0, 9, false, "転帰（１桁）"},
            {"T_傷病名", "主傷病", 0, 9, false, "主傷病（１桁）"},
            {"T_月次診療", "患者ID", 0, kPatientId, false, "患者コード"},
            {"T_月次診療", "診療年月", 0, kYearMonth, false, "診療年月"},
            {"T_月次診療", "保険診療日数", 0, 31, false, "診療日数"},
            {"T_月次診療", "公費①診療日数", 0, 31, false, "診療日数"},
            {"T_月次診療", "公費②診療日数", 0, 31, false, "診療日数"},
            {"T_月次診療", "保険請求点", 0, kListAmount, false, "診療負担金一覧の金額（８桁）"},
            {"T_月次診療", "保険薬剤一部負担金額", 0, kListAmount, false, "診療負担金一覧の金額（８桁）"},
            {"T_月次診療", "保険一部負担金額", 0, kListAmount, false, "診療負担金一覧の金額（８桁）"},
            {"T_月次診療", "公費①請求点", 0, kYen, false, "医療費（レセプトの点数欄の１０倍）"},
            {"T_月次診療", "公費①薬剤一部負担金額", 0, kCopay, false, "薬剤一部負担金（６桁）"},
            {"T_月次診療", "公費①一部負担金額", 0, kCopay, false, "一部負担金（６桁）"},
            {"T_月次診療", "公費②請求点", 0, kYen, false, "医療費（レセプトの点数欄の１０倍）"},
            {"T_月次診療", "公費②薬剤一部負担金額", 0, kCopay, false, "薬剤一部負担金（６桁）"},
            {"T_月次診療", "公費②一部負担金額", 0, kCopay, false, "一部負担金（６桁）"},
            {"T_月次診療", "修正", 0, 9, false, "修正（１桁）"},
            {"T_月次診療", "レセプト発行済", 0, 9, false, "発行済（１桁）"},
            {"T_月次診療", "請求書発行済", 0, 9, false, "発行済（１桁）"},
            {"T_月次診療", "領収書発行済", 0, 9, false, "発行済（１桁）"},
            {"T_月次診療", "控除金額", 0, kDeduction, false, "控除金額（二つの一部負担金の全額まで）"},
            {"T_法別番号", "ID", 0, kMasterId, false, "番号"},
            {"T_法別番号", "法別番号", 0, 99, false, "法別番号"},
            {"T_保険者マスター", "ID", 0, kMasterId, false, "番号"},
            {"T_保険者マスター", "保険者番号", 0, 99999999, false, "保険者番号（８桁）"},
            {"T_診療区分", "診療ID", 0, 99, false, "診療区分の番号"},
        };
        // The same bounds are appended for the table and for its TEMP_ copy, each as its own run,
        // which keeps the runs contiguous as the grouping in firstValueOutOfBounds needs.
        for (const char *table : {"T_月次診療明細", "TEMP_月次診療明細"}) {
            b += QList<ValueBound>{
                {table, "患者ID", 0, kPatientId, false, "患者コード"},
                {table, "診療年月", 0, kYearMonth, false, "診療年月"},
                {table, "ページ日", 0, 31, false, "診療日"},
                {table, "行", 0, kRow, false, "行番号"},
                {table, "Ｐコード", 0, 9999, false, "医事区分（４桁）"},
                {table, "医事ID", 0, kMasterId, false, "薬剤・診療行為のコード"},
                {table, "点数・薬価", 0, kPrice, true, "点数・薬価（８桁）"},
                {table, "数量", 0, kQuantity, true, "数量（9999.99まで）"},
                {table, "回数", 0, kCount, false, "回数（２桁）"},
                {table, "計算区分", 0, 9, false, "計算区分（１桁）"},
                {table, "点数", 0, kPoints, false, "点数（７桁）"},
                {table, "セット検査", 0, 9, false, "セット検査（１桁）"},
            };
        }
        for (const char *table : {"T_月次診療点数", "TEMP_月次診療点数"}) {
            b += QList<ValueBound>{
                {table, "患者ID", 0, kPatientId, false, "患者コード"},
                {table, "診療年月", 0, kYearMonth, false, "診療年月"},
                {table, "ページ日", 0, 31, false, "診療日"},
                {table, "Ｐコード", 0, 9999, false, "医事区分（４桁）"},
                {table, "点数", 0, kPoints, false, "点数（７桁）"},
                {table, "回数", 0, kCount, false, "回数（２桁）"},
            };
        }
        return b;
    }();
    return bounds;
}

const QList<ValueBound> &yakuzaiBounds()
{
    // Again a static, so the pointers handed out in ValueOutOfBounds stay valid.
    static const QList<ValueBound> bounds{
        {"T_薬剤", "ID", 0, kMasterId, false, "薬剤・診療行為のコード"},
        {"T_薬剤", "Ｐコード", 0, 9999, false, "医事区分（４桁）"},
        {"T_薬剤", "点数・薬価", 0, kPrice, true, "点数・薬価（８桁）"},
        {"T_薬剤", "計算区分", 0, 9, false, "計算区分（１桁）"},
        {"T_薬剤", "使用区分", 0, 5, false, "使用区分"},
        {"T_薬剤", "明細区分", 0, 2, false, "明細区分"},
        {"T_薬剤", "点麻区分", 0, 2, false, "点麻区分"},
        {"T_薬剤", "診療日数", 0, 1, false, "診療日数"},
        {"T_薬剤", "プリセット", 0, 99, true, "初期数量（２桁）"},
        {"T_薬剤", "重量", 0, kPrice, true, "重量"},
        {"T_薬剤", "診療区分", 0, 99, false, "診療区分の番号"},
        {"Ｐコード", "ID", 0, kMasterId, false, "番号"},
        {"Ｐコード", "Ｐコード", 0, 9999, false, "医事区分（４桁）"},
        {"Ｐコード", "医事属性", 0, 9, false, "医事属性（１桁）"},
        {"T_約束処方名", "ID", 0, kMasterId, false, "番号"},
        {"T_約束処方", "ID", 0, kMasterId, false, "番号"},
        {"T_約束処方", "行", 0, kRow, false, "行番号"},
        {"T_約束処方", "薬剤ID", 0, 999999999, false, "薬剤のコード（９桁）"},
        {"T_約束処方", "数量", 0, kQuantity, true, "数量（9999.99まで）"},
        {"T_セット検査名", "ID", 0, kMasterId, false, "番号"},
        {"T_セット検査名", "Ｐコード", 0, 9999, false, "医事区分（４桁）"},
        {"T_セット検査名", "点数", 0, kPrice, false, "点数（８桁）"},
        {"T_セット検査", "ID", 0, kMasterId, false, "番号"},
        {"T_セット検査", "行", 0, kRow, false, "行番号"},
    };
    return bounds;
}

QByteArray quoted(const char *name)
{
    // Double quotes inside the name are doubled and the whole name is wrapped in quotes. For
    // example, a"b becomes "a""b".
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

// The condition a value of the column holds, its bounds bound as the
// parameters first and first + 1.
QByteArray takenWhen(const ValueBound &b, int first)
{
    // The following values pass: NULL; ''; a text made only of digits, where NOT GLOB '*[^0-9]*'
    // rejects any other character, of at most 18 digits so that the CAST fits in 64 bits, whose
    // value is in range; and an integer in range. With first = 3 the bounds are ?3 and ?4. '0123'
    // passes as 123, while '-5', '1e3' and '12.5' fail.
    const QByteArray c = quoted(b.column);
    const QByteArray lo = '?' + QByteArray::number(first);
    const QByteArray hi = '?' + QByteArray::number(first + 1);
    QByteArray sql = "(" + c + " IS NULL OR (typeof(" + c + ") = 'text' AND (" + c + " = '' OR (" + c
        + " NOT GLOB '*[^0-9]*' AND length(" + c + ") <= 18 AND CAST(" + c + " AS INTEGER) BETWEEN " + lo + " AND "
        + hi + "))) OR (typeof(" + c + ") = 'integer' AND " + c + " BETWEEN " + lo + " AND " + hi + ")";
    // A real is allowed only for columns flagged real. In any other column even 1.0 fails.
    if (b.real)
        sql += " OR (typeof(" + c + ") = 'real' AND " + c + " BETWEEN " + lo + " AND " + hi + ")";
    return sql + ")";
}

} // namespace

ValueOutOfBounds firstValueOutOfBounds(sqlite3 *db, Kind kind)
{
    const QList<ValueBound> &bounds = kind == Kind::Iryo ? iryoBounds() : yakuzaiBounds();
    ValueOutOfBounds out;
    // One pass over each table: the first row with a value not taken, and
    // the first such column of it.
    for (qsizetype from = 0; from < bounds.size();) {
        // Advances past every consecutive entry with the same table. strcmp compares the names'
        // text, because equal names need not share one pointer.
        qsizetype to = from;
        while (to < bounds.size() && std::strcmp(bounds[to].table, bounds[from].table) == 0)
            ++to;
        QByteArray which = "CASE";
        QByteArray value = "CASE";
        QByteArray anyNot;
        for (qsizetype i = from; i < to; ++i) {
            // Parameters are numbered from 1 within each table. Column i - from takes 2(i - from)
            // + 1 and 2(i - from) + 2, so the third column of a table uses ?5 and ?6.
            const QByteArray taken = takenWhen(bounds[i], int(2 * (i - from) + 1));
            // CASE takes the first failing column in list order and yields its index relative to
            // from.
            which += " WHEN NOT " + taken + " THEN " + QByteArray::number(i - from);
            // quote() renders the value as an SQL literal, so a text shows its quotes and a blob
            // shows as X'…'.
            value += " WHEN NOT " + taken + " THEN quote(" + quoted(bounds[i].column) + ")";
            anyNot += (anyNot.isEmpty() ? "NOT " : " OR NOT ") + taken;
        }
        // LIMIT 1 is enough because one row settles the answer. Without ORDER BY, "first" is
        // whichever failing row SQLite reaches first.
        const QByteArray sql = "SELECT " + which + " END, " + value + " END FROM " + quoted(bounds[from].table)
            + " WHERE " + anyNot + " LIMIT 1";
        sqlite3_stmt *st = nullptr;
        // A preparation error, such as a table or column the file lacks, ends the whole check with
        // SQLite's message.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            out.error = QString::fromUtf8(sqlite3_errmsg(db));
            return out;
        }
        for (qsizetype i = from; i < to; ++i) {
            // Bounds are bound as doubles. SQLite compares integers and reals by value, so
            // 99999999 matches 99999999.0.
            sqlite3_bind_double(st, int(2 * (i - from) + 1), bounds[i].min);
            sqlite3_bind_double(st, int(2 * (i - from) + 2), bounds[i].max);
        }
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // Column 0 holds the index within the run, so adding from gives the entry in the full
            // list.
            out.bound = &bounds[from + sqlite3_column_int(st, 0)];
            out.value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        } else if (rc != SQLITE_DONE) {
            out.error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(st);
        // Returns at the first finding or error; otherwise the next table's run is checked.
        if (out.found() || !out.error.isEmpty())
            return out;
        from = to;
    }
    return out;
}

} // namespace Maintenance::Internal
