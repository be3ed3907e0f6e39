#include "daily/GetujiSheets.h"

#include "core/DatabaseError.h"

#include <algorithm>
#include <cstring>

namespace {

const QString ReceiptFlag = QStringLiteral("レセプト発行済");
const QString BillFlag = QStringLiteral("請求書発行済");
const QString PaymentFlag = QStringLiteral("領収書発行済");

// The patient's columns both receipts print: his name and sex, birth date,
// insurer and payers, receipt type and the remarks.
QStringList receiptPatientColumns()
{
    return {QStringLiteral("氏名"),           QStringLiteral("性別"),           QStringLiteral("生年月日"),
            QStringLiteral("保険者番号"),     QStringLiteral("保険者記号・番号"), QStringLiteral("保険者外来負担割合"),
            QStringLiteral("市町村負担番号"), QStringLiteral("市町村受給番号"),   QStringLiteral("公費①負担番号"),
            QStringLiteral("公費①受給番号"), QStringLiteral("公費①法別番号"),   QStringLiteral("公費②負担番号"),
            QStringLiteral("公費②受給番号"), QStringLiteral("公費②法別番号"),   QStringLiteral("レセプト様式"),
            QStringLiteral("本人家族区分"),   QStringLiteral("職務上の事由"),     QStringLiteral("特記事項"),
            QStringLiteral("特記事項１")};
}

QList<TGetujiSheet> makeSheets()
{
    const QStringList receiptMonth = {QStringLiteral("保険診療日数"), QStringLiteral("保険請求点"),
                                      QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額"),
                                      QStringLiteral("生保受給者番号")};
    const int rows = SheetDiseases | SheetDetails | SheetPoints;
    return {
        {TGetujiSheetKind::Receipt, {ReceiptFlag}, receiptMonth, receiptPatientColumns(), rows},
        // The 2008 receipt prints the public payers' days as well. It sets
        // no flag itself; the receipt's flag is the one the window shows.
        {TGetujiSheetKind::SubReceipt,
         {ReceiptFlag},
         receiptMonth + QStringList{QStringLiteral("公費①診療日数"), QStringLiteral("公費②診療日数")},
         receiptPatientColumns(),
         rows},
        // The cost, both copays, the deduction with its share, the name and
        // what chooses the copay's label.
        {TGetujiSheetKind::Bill,
         {BillFlag, PaymentFlag},
         {QStringLiteral("保険請求点"), QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額"),
          QStringLiteral("控除金額")},
         {QStringLiteral("氏名"), QStringLiteral("補助割合"), QStringLiteral("レセプト様式"),
          QStringLiteral("公費①法別番号"), QStringLiteral("公費②法別番号")},
         0},
        // The print program's bill prints the points by section and no
        // deduction; it sets no flag, and shows the main program's.
        {TGetujiSheetKind::SubBill,
         {BillFlag, PaymentFlag},
         {QStringLiteral("保険請求点"), QStringLiteral("保険薬剤一部負担金額"), QStringLiteral("保険一部負担金額")},
         {QStringLiteral("氏名")},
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

void TSheetState::add(double v)
{
    if (v == 0) {
        mix(Empty, 0);
        return;
    }
    // A whole figure stored as REAL prints as the same figure.
    if (v == double(qint64(v))) {
        add(qint64(v));
        return;
    }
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
    mix(Text, quint64(n));
    const QChar *p = text.constData();
    qsizetype i = 0;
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

bool ReadFileStamp(SqliteStatement &q, TFileStamp *stamp, QString *error)
{
    *stamp = TFileStamp{};
    if (!q.prepare(QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version), total_changes()"))
        || !q.exec() || !q.next()) {
        const QSqlError e = q.lastError();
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
