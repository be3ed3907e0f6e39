/*
 * Describes each monthly sheet in one table built once: the issued flags it shows, the month and
 * patient columns it prints, the row parts it prints and, for receipts, which diseases it lists.
 * The flag functions read that table to find which issued flags an edit must clear. TSheetState
 * takes sheet values through add, with zero, NULL and empty text all as Empty. The printed-detail
 * functions read rows, order them and feed them to TSheetState, and ReadFileStamp reads SQLite's
 * change counters.
 */
#include "daily/GetujiSheets.h"

#include "core/DatabaseError.h"
#include "daily/SinryoSections.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

const QString ReceiptFlag = QStringLiteral("レセプト発行済");
const QString BillFlag = QStringLiteral("請求書発行済");
const QString PaymentFlag = QStringLiteral("領収書発行済");

// The patient's columns both receipts print: his name and sex, birth date,
// insurer and payers, receipt type, the person and age kinds of the
// header's third box and the remarks.
QStringList receiptPatientColumns()
{
    return {QStringLiteral("氏名"),           QStringLiteral("性別"),           QStringLiteral("生年月日"),
            QStringLiteral("保険者番号"),     QStringLiteral("保険者記号・番号"), QStringLiteral("保険者外来負担割合"),
            QStringLiteral("市町村負担番号"), QStringLiteral("市町村受給番号"),   QStringLiteral("公費①負担番号"),
            QStringLiteral("公費①受給番号"), QStringLiteral("公費①法別番号"),   QStringLiteral("公費②負担番号"),
            QStringLiteral("公費②受給番号"), QStringLiteral("公費②法別番号"),   QStringLiteral("レセプト様式"),
            QStringLiteral("本人家族区分"),   QStringLiteral("年齢種別"),         QStringLiteral("職務上の事由"),
            QStringLiteral("特記事項"),       QStringLiteral("特記事項１")};
}

int monthOf(const QDate &date)
{
    // The month as a yyyymm number, so months compare as plain integers and the day is ignored.
    return date.year() * 100 + date.month();
}

bool startedBy(const TSheetDisease &d, int month)
{
    return !d.Start.isValid() || monthOf(d.Start) <= month;
}

// The main program's receipt: begun by the month and not ended before it.
bool receiptLists(const TSheetDisease &d, int month)
{
    return startedBy(d, month) && !(d.OutcomeDate.isValid() && monthOf(d.OutcomeDate) < month);
}

// The 2008 receipt: the outcome date counts only when an outcome is set.
bool receipt2008Lists(const TSheetDisease &d, int month)
{
    // Unlike receiptLists, a disease whose Outcome is 0 stays listed past a valid outcome date.
    return startedBy(d, month) && (d.Outcome == 0 || !d.OutcomeDate.isValid() || monthOf(d.OutcomeDate) >= month);
}

QList<TGetujiSheet> makeSheets()
{
    const QStringList receiptMonth = {QStringLiteral("保険診療日数"), QStringLiteral("保険請求点"),
                                      QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額"),
                                      QStringLiteral("生保受給者番号")};
    const int rows = SheetDiseases | SheetDetails | SheetPoints;
    // Fields in TGetujiSheet's order: kind, flags, month columns, patient columns, parts, disease
    // rule; the bills leave the rule empty.
    return {
        {TGetujiSheetKind::Receipt, {ReceiptFlag}, receiptMonth, receiptPatientColumns(), rows, receiptLists},
        // The 2008 receipt prints the public payers' days as well, and the
        // month's payer number (a column the print program adds) before
        // the patient's. It sets no flag itself; the receipt's flag is the
        // one the window shows.
        {TGetujiSheetKind::SubReceipt,
         {ReceiptFlag},
         receiptMonth + QStringList{QStringLiteral("公費①診療日数"), QStringLiteral("公費②診療日数"),
                                    QStringLiteral("負担者番号")},
         receiptPatientColumns(),
         rows,
         receipt2008Lists},
        // The cost, both copays, the deduction with its share, the name and
        // what chooses the copay's label.
        {TGetujiSheetKind::Bill,
         {BillFlag, PaymentFlag},
         {QStringLiteral("保険請求点"), QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額"),
          QStringLiteral("控除金額")},
         {QStringLiteral("氏名"), QStringLiteral("補助割合"), QStringLiteral("レセプト様式"),
          QStringLiteral("公費①法別番号"), QStringLiteral("公費②法別番号")},
         0},
        // The print program's bill prints the points by section, the cost,
        // both copays and the deduction with its share; it sets no flag,
        // and shows the main program's.
        {TGetujiSheetKind::SubBill,
         {BillFlag, PaymentFlag},
         {QStringLiteral("保険請求点"), QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額"),
          QStringLiteral("控除金額")},
         {QStringLiteral("氏名"), QStringLiteral("補助割合")},
         SheetPoints},
    };
}

} // namespace

const QList<TGetujiSheet> &GetujiSheets()
{
    static const QList<TGetujiSheet> sheets = makeSheets();
    return sheets;
}

const TGetujiSheet &GetujiSheet(TGetujiSheetKind kind)
{
    for (const TGetujiSheet &s : GetujiSheets())
        if (s.Kind == kind)
            return s;
    // Every kind needs an entry in makeSheets.
    Q_UNREACHABLE();
}

const QStringList &GetujiIssuedFlags()
{
    static const QStringList flags = {ReceiptFlag, BillFlag, PaymentFlag};
    return flags;
}

bool IsGetujiIssuedFlag(const QString &column)
{
    return GetujiIssuedFlags().contains(column);
}

QStringList GetujiFlagsClearedBy(const QStringList &changedColumns)
{
    QStringList cleared;
    // A flag is cleared when any sheet carrying it prints a changed month column, and break adds
    // it only once; patient columns are not checked. So changing 控除金額 clears 請求書発行済 and 領収書発行済 but
    // not レセプト発行済, 生保受給者番号 clears only レセプト発行済, and 保険請求点 clears all three.
    for (const QString &flag : GetujiIssuedFlags()) {
        for (const TGetujiSheet &s : GetujiSheets()) {
            if (!s.Flags.contains(flag))
                continue;
            const bool prints = std::any_of(changedColumns.cbegin(), changedColumns.cend(),
                                            [&s](const QString &c) { return s.MonthColumns.contains(c); });
            if (prints) {
                cleared << flag;
                break;
            }
        }
    }
    return cleared;
}

QList<QList<TSheetDisease>> ListedDiseases(const QList<TSheetDisease> &diseases, int month)
{
    QList<QList<TSheetDisease>> lists;
    for (const TGetujiSheet &s : GetujiSheets()) {
        // Only the two receipts pass, so the result holds the receipt's list, then the 2008
        // receipt's.
        if (!(s.Parts & SheetDiseases) || !s.ListsDisease)
            continue;
        QList<TSheetDisease> listed;
        for (const TSheetDisease &d : diseases)
            if (s.ListsDisease(d, month))
                listed.append(d);
        lists.append(listed);
    }
    return lists;
}

QStringList GetujiFlagsClearedByParts(int changedParts)
{
    QStringList cleared;
    if (changedParts == 0)
        return cleared;
    // SheetPoints alone clears レセプト発行済 through the receipts and both bill flags through SubBill;
    // SheetDetails alone clears only レセプト発行済.
    for (const QString &flag : GetujiIssuedFlags())
        for (const TGetujiSheet &s : GetujiSheets())
            if (s.Flags.contains(flag) && (s.Parts & changedParts)) {
                cleared << flag;
                break;
            }
    return cleared;
}

void TSheetState::add(double v)
{
    // Zero, including -0.0, goes in as the same Empty as NULL, empty text and integer 0.
    if (v == 0) {
        mix(Empty, 0);
        return;
    }
    // A whole figure stored as REAL prints as the same figure. Only a value
    // inside the range of a 64-bit integer is converted (NaN is in none);
    // any other is taken by its bits.
    if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
        // The check that follows keeps only whole values, so 3.0 goes in as the integer 3,
        // matching an INTEGER 3.
        const qint64 whole = qint64(v);
        if (double(whole) == v) {
            add(whole);
            return;
        }
    }
    // A fractional value goes in as its raw bit pattern tagged Real.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    mix(Real, bits);
}

void TSheetState::add(const QString &text)
{
    if (text.isEmpty()) {
        mix(Empty, 0);
        return;
    }
    const qsizetype n = text.size();
    // The length goes in first, so where one text ends and the next begins is part of the input.
    mix(Text, quint64(n));
    const QChar *p = text.constData();
    qsizetype i = 0;
    // Four 16-bit QChars fill each 64-bit word; 6 characters give one full word and one holding
    // characters 4–5 with the rest zero.
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        mix(Text, word);
    }
    if (i < n) {
        quint64 word = 0;
        std::memcpy(&word, p + i, size_t(n - i) * sizeof(QChar));
        mix(Text, word);
    }
}

void TSheetState::add(const QVariant &v)
{
    if (v.isNull()) {
        mix(Empty, 0);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    // Integers and bool: 0 and false go in as Empty, like a zero double.
    case QMetaType::Bool: {
        const qint64 n = v.toLongLong();
        if (n == 0)
            mix(Empty, 0);
        else
            add(n);
        return;
    }
    case QMetaType::Double:
        add(v.toDouble());
        return;
    case QMetaType::QString:
        add(*static_cast<const QString *>(v.constData()));
        return;
    default:
        add(v.toString());
    }
}

const QString &PrintedDetailColumns()
{
    // PrintedDetailOf reads these by position, from Ｐコード at 0 to 行 at 9; a reorder here must be
    // matched there.
    static const QString columns =
        QStringLiteral("Ｐコード, 医事ID, 計算区分, 診療行為名, 数量, 回数, 点数, セット検査, ページ日, 行");
    return columns;
}

TPlacedDetail PrintedDetailOf(const SqliteStatement &q)
{
    TPlacedDetail r;
    TPrintedDetail &d = r.Detail;
    // A NULL Ｐコード marks a code-less detail, whose Group of -1 sorts before every coded group.
    d.NoCode = q.isNull(0);
    d.Code = q.intValue(0);
    d.IjiID = q.int64Value(1);
    d.Keisan = q.intValue(2);
    d.Name = q.textValue(3);
    d.Quantity = q.doubleValue(4);
    d.Count = q.intValue(5);
    d.Points = q.intValue(6);
    d.SetKensa = q.intValue(7);
    r.PageDay = q.intValue(8);
    r.Row = q.intValue(9);
    r.Group = PrintedDetailGroup(d.NoCode ? QString() : q.textValue(0), d.NoCode);
    return r;
}

bool DetailPrints(const TPrintedDetail &detail)
{
    // Only codes DefaultSinryoSections finds print; the rest are left out of AddPrintedDetails.
    return DefaultSinryoSections().IndexOf(detail.Code) >= 0;
}

qint64 PrintedDetailGroup(const QString &codeText, bool noCode)
{
    if (noCode)
        return -1;
    // Each of the first two characters becomes its code unit plus 1 in a 17-bit field, and a
    // missing one becomes 0, so groups compare like text prefixes: "1" gives 6553600, "10"
    // 6553649, "12" 6553651.
    qint64 order = 0;
    for (int i = 0; i < 2; ++i)
        order = (order << 17) | (i < codeText.size() ? codeText.at(i).unicode() + 1 : 0);
    return order;
}

void SortAsPrinted(std::vector<TPlacedDetail> *rows)
{
    // Stable, so rows equal on all four keys keep their input order.
    std::stable_sort(rows->begin(), rows->end(), [](const TPlacedDetail &a, const TPlacedDetail &b) {
        return std::tie(a.Group, a.PageDay, a.Row, a.Detail.Code) < std::tie(b.Group, b.PageDay, b.Row, b.Detail.Code);
    });
}

void AddPrintedDetails(TSheetState *state, const std::vector<TPrintedDetail> &rows)
{
    TSheetState &s = *state;
    // The count of printing rows goes first; placement (page day, row, group) is not in
    // TPrintedDetail and never goes in.
    s.count(qsizetype(std::count_if(rows.cbegin(), rows.cend(), DetailPrints)));
    for (const TPrintedDetail &x : rows) {
        if (!DetailPrints(x))
            continue;
        // Nine values per row in this fixed order; changing the set or the order changes every
        // state.
        s.add(x.NoCode ? 1 : 0);
        s.add(x.Code);
        s.add(x.IjiID);
        s.add(x.Keisan);
        s.add(x.Name);
        s.add(x.Quantity);
        s.add(x.Count);
        s.add(x.Points);
        s.add(x.SetKensa);
    }
}

bool ReadFileStamp(SqliteStatement &q, TFileStamp *stamp, QString *error)
{
    *stamp = TFileStamp{};
    // data_version changes when another connection commits and total_changes counts this
    // connection's changes, so together they catch a change from either side.
    if (!q.prepare(QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version), total_changes()"))
        || !q.exec() || !q.next()) {
        const QSqlError e = q.lastError();
        // The error is taken before finish, which runs on both paths; on failure the stamp stays
        // as reset above.
        q.finish();
        if (error)
            *error = e.isValid() ? DatabaseErrorText(e) : QStringLiteral("PRAGMA data_version");
        return false;
    }
    stamp->DataVersion = q.int64Value(0);
    stamp->Changes = q.int64Value(1);
    q.finish();
    return true;
}
