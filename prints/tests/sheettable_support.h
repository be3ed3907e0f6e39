#pragma once
// Checks a sheet's row of the table of sheets (daily/GetujiSheets) against
// what the sheet prints: the columns of the month record and of the
// patient that change the printed texts are exactly those the row lists.

#include "daily/GetujiSheets.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace SheetTable {

inline const QString MonthTable = QStringLiteral("T_月次診療");
inline const QString PatientTable = QStringLiteral("T_患者");

// The texts a sheet prints with one column set to a value for every
// patient it prints (no column: as stored): one entry per patient, his
// key, Sep, then the texts.
inline const QChar Sep = QChar(0x1f);
using TPrintedTexts = std::function<QStringList(const QString &table, const QString &column, const QVariant &value)>;

// The values a column of the type is given in turn: those the printed
// codes, numbers and dates take, and others beside them.
inline QVariantList ValuesOf(const QString &type)
{
    if (type.startsWith(QLatin1String("INT"), Qt::CaseInsensitive))
        return {QVariant(), 0, 1, 2, 3, 4, 5, 8, 9, 10, 12, 19, 27, 39, 41, 54, 90, 91, 92, 2583};
    return {QVariant(), QString(), QStringLiteral("12345678"), QStringLiteral("39123456"), QStringLiteral("7654321"),
            QStringLiteral("2001-02-03"), QStringLiteral("甲乙")};
}

// Whether a patient printed in both prints otherwise in one of them; a
// patient the value leaves out of the sheets (not of its receipt type)
// prints nothing to compare.
inline bool PrintsOtherwise(const QStringList &a, const QStringList &b)
{
    QMap<QString, QString> byKey;
    for (const QString &e : a)
        byKey.insert(e.section(Sep, 0, 0), e);
    for (const QString &e : b) {
        const auto it = byKey.constFind(e.section(Sep, 0, 0));
        if (it != byKey.cend() && *it != e)
            return true;
    }
    return false;
}

// For the two tables, the columns (sorted) whose value changes what
// printed gives; the key columns 患者ID and 診療年月 are not changed.
inline QMap<QString, QStringList> ColumnsThatPrint(const QSqlDatabase &db, const TPrintedTexts &printed)
{
    QMap<QString, QStringList> found;
    const QStringList asStored = printed(QString(), QString(), QVariant());
    for (const QString &table : {MonthTable, PatientTable}) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
        QList<QPair<QString, QString>> columns;
        while (q.next())
            columns.append({q.value(0).toString(), q.value(1).toString()});
        QStringList &list = found[table];
        for (const auto &[column, type] : columns) {
            if (column == QStringLiteral("患者ID") || column == QStringLiteral("診療年月"))
                continue;
            const QVariantList values = ValuesOf(type);
            if (std::any_of(values.cbegin(), values.cend(),
                            [&](const QVariant &v) { return PrintsOtherwise(asStored, printed(table, column, v)); }))
                list << column;
        }
        list.sort();
    }
    return found;
}

// The sheet's columns of the table, sorted.
inline QMap<QString, QStringList> ColumnsOfTable(const TGetujiSheet &sheet)
{
    QStringList month = sheet.MonthColumns, patient = sheet.PatientColumns;
    month.sort();
    patient.sort();
    return {{MonthTable, month}, {PatientTable, patient}};
}

// printed for sheets read from the file: the column is set in every row
// inside a transaction that is rolled back after the read.
inline TPrintedTexts FromTheFile(const QSqlDatabase &db, const std::function<QStringList()> &read)
{
    return [db, read](const QString &table, const QString &column, const QVariant &value) {
        if (table.isEmpty())
            return read();
        QSqlDatabase d = db;
        d.transaction();
        QSqlQuery q(d);
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column));
        q.addBindValue(value);
        q.exec();
        const QStringList texts = read();
        d.rollback();
        return texts;
    };
}

} // namespace SheetTable

#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptSheet.h"

#include <memory>
#include <vector>

namespace SheetTable {

// The patients of April 2024 the receipt sweeps start from: a social
// insured person alone; an aged one with the municipal payer and two
// public payers (welfare, law 12, first); a national one with a public
// payer of law 41; a public payer alone (law 19); a national one with a
// second public payer alone.
inline std::vector<TReceiptData> ReceiptBases()
{
    const auto make = [](int type, QHash<QString, QVariant> kanja, QHash<QString, QVariant> getuji) {
        TReceiptData d;
        d.KanjaID = type + 1;
        d.Month = 202404;
        kanja.insert(QStringLiteral("レセプト様式"), type);
        d.Kanja = kanja;
        d.Getuji = getuji;
        d.Flags = ReadPayerFlags(d.Kanja);
        return d;
    };
    return {
        make(0,
             {{QStringLiteral("氏名"), QStringLiteral("山田太郎")}, {QStringLiteral("性別"), 1},
              {QStringLiteral("生年月日"), QStringLiteral("1950-05-01")}, {QStringLiteral("保険者番号"), QStringLiteral("06130105")},
              {QStringLiteral("保険者記号・番号"), QStringLiteral("12・345")}, {QStringLiteral("保険者外来負担割合"), 3},
              {QStringLiteral("本人家族区分"), 1}, {QStringLiteral("年齢種別"), 0}},
             {{QStringLiteral("保険診療日数"), 3}, {QStringLiteral("保険請求点"), 14870},
              {QStringLiteral("保険薬剤一部負担金額"), 120}, {QStringLiteral("保険一部負担金額"), 4460}}),
        make(3,
             {{QStringLiteral("氏名"), QStringLiteral("青木花子")}, {QStringLiteral("性別"), 2},
              {QStringLiteral("生年月日"), QStringLiteral("1932-09-30")}, {QStringLiteral("保険者番号"), QStringLiteral("06130105")},
              {QStringLiteral("保険者記号・番号"), QStringLiteral("7・81")}, {QStringLiteral("保険者外来負担割合"), 1},
              {QStringLiteral("本人家族区分"), 2}, {QStringLiteral("年齢種別"), 1},
              {QStringLiteral("市町村負担番号"), QStringLiteral("27130012")}, {QStringLiteral("市町村受給番号"), QStringLiteral("3333333")},
              {QStringLiteral("公費①負担番号"), QStringLiteral("12130017")}, {QStringLiteral("公費①受給番号"), QStringLiteral("1111111")},
              {QStringLiteral("公費①法別番号"), 12}, {QStringLiteral("公費②負担番号"), QStringLiteral("54130012")},
              {QStringLiteral("公費②受給番号"), QStringLiteral("2222222")}, {QStringLiteral("公費②法別番号"), 54},
              {QStringLiteral("特記事項"), 1}, {QStringLiteral("特記事項１"), 2}},
             {{QStringLiteral("保険診療日数"), 2}, {QStringLiteral("保険請求点"), 8760},
              {QStringLiteral("保険一部負担金額"), 870}, {QStringLiteral("生保受給者番号"), QStringLiteral("7654321")}}),
        make(2,
             {{QStringLiteral("氏名"), QStringLiteral("上田一郎")}, {QStringLiteral("性別"), 1},
              {QStringLiteral("生年月日"), QStringLiteral("1952-01-15")}, {QStringLiteral("保険者番号"), QStringLiteral("138016")},
              {QStringLiteral("保険者記号・番号"), QStringLiteral("3・406")}, {QStringLiteral("保険者外来負担割合"), 2},
              {QStringLiteral("年齢種別"), 2}, {QStringLiteral("公費①負担番号"), QStringLiteral("41130011")},
              {QStringLiteral("公費①受給番号"), QStringLiteral("4444444")}, {QStringLiteral("公費①法別番号"), 41}},
             {{QStringLiteral("保険診療日数"), 1}, {QStringLiteral("保険請求点"), 6530},
              {QStringLiteral("保険薬剤一部負担金額"), 90}, {QStringLiteral("保険一部負担金額"), 1960}}),
        make(9,
             {{QStringLiteral("氏名"), QStringLiteral("江口和子")}, {QStringLiteral("性別"), 2},
              {QStringLiteral("生年月日"), QStringLiteral("1940-07-07")}, {QStringLiteral("公費①負担番号"), QStringLiteral("19130017")},
              {QStringLiteral("公費①受給番号"), QStringLiteral("5555555")}, {QStringLiteral("公費①法別番号"), 19}},
             {{QStringLiteral("保険診療日数"), 4}, {QStringLiteral("保険請求点"), 21940}}),
        make(7,
             {{QStringLiteral("氏名"), QStringLiteral("小林進")}, {QStringLiteral("性別"), 1},
              {QStringLiteral("生年月日"), QStringLiteral("1961-12-24")}, {QStringLiteral("保険者番号"), QStringLiteral("138016")},
              {QStringLiteral("保険者外来負担割合"), 3}, {QStringLiteral("公費②負担番号"), QStringLiteral("54130012")},
              {QStringLiteral("公費②受給番号"), QStringLiteral("6666666")}, {QStringLiteral("公費②法別番号"), 54}},
             {{QStringLiteral("保険診療日数"), 2}, {QStringLiteral("保険請求点"), 9830},
              {QStringLiteral("保険薬剤一部負担金額"), 150}, {QStringLiteral("保険一部負担金額"), 2950}}),
    };
}

// printed for the receipt of the rules, built from the bases with the
// column set in memory, as the reader would have read it.
inline TPrintedTexts ReceiptTexts(const TReceiptRules &rules)
{
    auto sheet = std::make_shared<TReceiptSheet>(rules);
    const std::vector<TReceiptData> bases = ReceiptBases();
    return [sheet, bases, &rules](const QString &table, const QString &column, const QVariant &value) {
        QStringList texts;
        for (TReceiptData d : bases) {
            if (table == MonthTable)
                d.Getuji.insert(column, value);
            if (table == PatientTable) {
                d.Kanja.insert(column, value);
                d.Flags = ReadPayerFlags(d.Kanja);
            }
            texts << QString::number(d.KanjaID) + Sep
                         + sheet->BuildSheet(TReceiptSplit(d, TReceiptMaster(), 2, &rules), TReceiptPaper::Plain, 1)
                               .texts()
                               .join(Sep);
        }
        return texts;
    };
}

} // namespace SheetTable

#include "prints/MonthSeikyu.h"

namespace SheetTable {

// The bills of the month as read from the file, every receipt type: each
// patient's texts by cell (the bill and payment receipt in each paper).
inline QStringList BillTexts(const QSqlDatabase &db, int month,
                             const std::function<QStringList(const TMonthSeikyuRow &)> &cell)
{
    QStringList texts;
    for (int type = 0; type <= 10; ++type) {
        QList<TMonthSeikyuRow> rows;
        TMonthSeikyu::Load(db, month, type, false, &rows, nullptr, TMonthSeikyuSelect::Every);
        for (const TMonthSeikyuRow &r : rows)
            texts << QString::number(r.KanjaID) + Sep + cell(r).join(Sep);
    }
    return texts;
}

} // namespace SheetTable
