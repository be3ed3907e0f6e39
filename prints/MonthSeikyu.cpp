/*
 * Loads one month's patient rows of a receipt type for the copay bill or receipt, turns them into
 * print cells and marks printed rows as issued. Each loaded row carries a TGetujiPrinted record
 * holding a state value computed over the bill's printed columns. LoadForPrint reads the rows and
 * the file stamp inside one read transaction. MarkIssued re-reads the same columns through
 * printedColumns and printedState and passes that re-read, with the printed records, to
 * TGetujiWriter::MarkIssued.
 */
#include "prints/MonthSeikyu.h"
#include "core/DatabaseError.h"

#include "core/Gengou.h"
#include "core/IryoKikan.h"
#include "core/StrConv.h"
#include "core/WriteTransaction.h"
#include "daily/Futankin.h"
#include "prints/SeikyuGaku.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Unlike RunBoundQuery, error may be null here.
void fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = DatabaseErrorText(q.lastError());
}

QString wide(qint64 n) { return StrConv(QString::number(n), scWide); }

// The columns the bill prints (the sheet table's), then the patient's row.
QString printedColumns()
{
    const TGetujiSheet &sheet = GetujiSheet(TGetujiSheetKind::Bill);
    QStringList columns;
    for (const QString &c : sheet.MonthColumns)
        columns << QStringLiteral("g.") + c;
    for (const QString &c : sheet.PatientColumns)
        columns << QStringLiteral("k.") + c;
    // The patient rowid comes last; Load reads it as the record's final column, outside the state.
    columns << QStringLiteral("k.rowid");
    return columns.join(QLatin1String(", "));
}

// The state of the bill from printedColumns(), read from column first on.
template <typename Query>
quint64 printedState(const Query &q, int first)
{
    const TGetujiSheet &sheet = GetujiSheet(TGetujiSheetKind::Bill);
    TSheetState s;
    s.add(q.value(first));  // 診療年月
    // The state covers 診療年月 plus every printed column, one value each, and stops before the rowid.
    const int n = int(sheet.MonthColumns.size() + sheet.PatientColumns.size());
    for (int i = 1; i <= n; ++i)
        s.add(q.value(first + i));
    return s.value();
}

} // namespace

bool TMonthSeikyu::Load(const QSqlDatabase &iryo, int month, int receptType, bool newOnly,
                        QList<TMonthSeikyuRow> *rows, QString *error, TMonthSeikyuSelect select)
{
    rows->clear();
    // Empty amounts count as 0 (the rule of the amount to claim): a month
    // row without a deduction still has its copay to claim.
    QString sql = QStringLiteral(
        "SELECT g.患者ID, g.診療年月, k.氏名, k.フリカナ, k.性別, k.保険者番号, k.保険者記号・番号,"
        " k.レセプト様式, k.公費①法別番号, k.公費②法別番号, k.補助割合,"
        " COALESCE(g.保険請求点, 0), g.保険薬剤一部負担金額, g.保険一部負担金額,"
        " g.控除金額, COALESCE(g.請求書発行済, 0), COALESCE(g.領収書発行済, 0), g.診療年月, %1"
        " FROM T_月次診療 g INNER JOIN T_患者 k ON g.患者ID = k.患者ID"
        " WHERE g.診療年月 = ? AND k.レセプト様式 = ?").arg(printedColumns());
    // Claims keeps only rows whose SeikyuGaku amount is above zero.
    if (select == TMonthSeikyuSelect::Claims)
        sql += QStringLiteral(" AND %1 > 0").arg(SeikyuGaku::Sql(QStringLiteral("g")));
    // A NULL issued flag counts as not yet billed.
    if (newOnly)
        sql += QStringLiteral(" AND COALESCE(g.請求書発行済, 0) = 0");
    // Patient ID breaks ties between equal readings, so the order is fixed.
    sql += QStringLiteral(" ORDER BY k.フリカナ, g.患者ID");
    QSqlQuery q(iryo);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        fail(q, error);
        return false;
    }
    // Bound in the order of the two '?': month, then receipt type.
    q.addBindValue(month);
    q.addBindValue(receptType);
    if (!q.exec()) {
        fail(q, error);
        return false;
    }
    while (q.next()) {
        TMonthSeikyuRow r;
        r.KanjaID = q.value(0).toInt();
        r.Month = q.value(1).toInt();
        r.Simei = q.value(2).toString();
        r.Furigana = q.value(3).toString();
        r.Sex = q.value(4).toInt();
        r.HokenNo = q.value(5).toString();
        r.Kigo = q.value(6).toString();
        r.ReceptType = q.value(7).toInt();
        r.Kouhi1Houbetu = q.value(8).toInt();
        r.Kouhi2Houbetu = q.value(9).toInt();
        r.HojoWari = q.value(10).toInt();
        r.IryoHi = q.value(11).toLongLong();
        r.YakuzaiFutan = SeikyuGaku::Amount(q.value(12));
        r.ItibuFutan = SeikyuGaku::Amount(q.value(13));
        r.Kojo = SeikyuGaku::Amount(q.value(14));
        r.SeikyuIssued = q.value(15).toLongLong() != 0;
        r.RyosyuIssued = q.value(16).toLongLong() != 0;
        r.Printed.PatientID = r.KanjaID;
        r.Printed.YearMonth = r.Month;
        // Column 17 is the second g.診療年月, so the state starts at the same value the re-read starts
        // at with column 0.
        r.Printed.State = printedState(q, 17);
        r.Printed.PatientRow = q.value(q.record().count() - 1).toLongLong();
        r.Printed.PatientName = r.Simei;
        rows->append(r);
    }
    // A failure while reading drops the rows already loaded.
    if (!RowsEnded(q, error)) {
        rows->clear();
        return false;
    }
    return true;
}

bool TMonthSeikyu::LoadForPrint(const QSqlDatabase &iryo, int month, int receptType, bool newOnly,
                                QList<TMonthSeikyuRow> *rows, QString *error, TMonthSeikyuSelect select)
{
    // The rows and the states their marks are checked against come from
    // one state of the file; nothing is written, so it ends in ROLLBACK.
    const bool own = !SqliteStatement::inTransaction(iryo);
    QSqlQuery t(iryo);
    if (own && !t.exec(QStringLiteral("BEGIN"))) {
        fail(t, error);
        return false;
    }
    bool ok = Load(iryo, month, receptType, newOnly, rows, error, select);
    SqliteStatement stampQuery(iryo);
    TFileStamp stamp;
    // The stamp is read only after a successful load.
    if (ok && !ReadFileStamp(stampQuery, &stamp, error))
        ok = false;
    // Every row gets the same stamp, the one read together with the rows.
    for (TMonthSeikyuRow &r : *rows)
        r.Printed.Stamp = stamp;
    // A rollback error is reported only when nothing failed before, so the first error text is
    // kept.
    if (own && !t.exec(QStringLiteral("ROLLBACK")) && ok) {
        fail(t, error);
        ok = false;
    }
    if (!ok)
        rows->clear();
    return ok;
}

qint64 TMonthSeikyuRow::Seikyu() const { return SeikyuGaku::Yen(YakuzaiFutan, ItibuFutan, Kojo); }

QString TMonthSeikyu::MoneyText(qint64 yen) { return Futankin::FormatYen(yen) + QLatin1Char(' '); }

QString TMonthSeikyu::FutanTitleB5(const TMonthSeikyuRow &row)
{
    // Receipt types 3 and 4, or law 41 in either slot, give 一部負担金.
    const bool itibu = row.ReceptType == 3 || row.ReceptType == 4 || row.Kouhi1Houbetu == 41 || row.Kouhi2Houbetu == 41;
    return itibu ? QStringLiteral("一部負担金") : QStringLiteral("負担金");
}

TMonthSeikyuCell TMonthSeikyu::Cell(const TMonthSeikyuRow *row, bool receipt, TMonthSeikyuPaper paper)
{
    TMonthSeikyuCell c;
    c.TopTitle = receipt ? QStringLiteral("医 療 負 担 金 領 収 書") : QStringLiteral("医 療 負 担 金 請 求 書");
    c.SeikyuTitle = receipt ? QStringLiteral("領収金額") : QStringLiteral("請求金額");
    c.Title3 = QStringLiteral("一部負担金");
    // Past the last patient the cell is a blank form.
    if (!row)
        return c;
    // Only B5 paper chooses the title by row; other paper keeps 一部負担金.
    if (paper == TMonthSeikyuPaper::B5)
        c.Title3 = FutanTitleB5(*row);
    // The month is the last two digits of yyyymm, right-aligned in two places: 202404 gives " 4"
    // in full width.
    c.Month = StrConv(QString::asprintf("%2d", row->Month % 100), scWide);
    c.Name = row->Simei;
    c.IryoHi = MoneyText(row->IryoHi);
    c.YakuzaiFutan = MoneyText(row->YakuzaiFutan);
    c.ItibuFutan = MoneyText(row->ItibuFutan);
    c.Sum = MoneyText(row->Sum());
    // The deduction lines print only for an amount of at least 1; a 補助割合 of 30 gives 控除 ３割, and 35
    // also gives ３ by integer division.
    if (row->Kojo >= 1) {
        c.Kojo = QStringLiteral("△ ") + MoneyText(row->Kojo);
        c.KojoTitle = QStringLiteral("控除 ") + wide(row->HojoWari / 10) + QStringLiteral("割");
        c.KojoTani = QStringLiteral("円");
    }
    c.Seikyu = MoneyText(row->Seikyu());
    return c;
}

QString TMonthSeikyu::DateLine(int today, TMonthSeikyuPaper paper)
{
    // Only the era comes from today; year, month and day stay blank, with wider gaps on A4.
    const TWareki w = SeirekiToWareki(today);
    const QString era = GengouName(w.EraIndex);
    return paper == TMonthSeikyuPaper::A4 ? era + QStringLiteral("　　　年　　　月　　　日")
                                          : era + QStringLiteral("　　年　　月　　日");
}

QString TMonthSeikyu::ClinicBlock(const QSqlDatabase &iryo)
{
    TIryoKikan k;
    // No clinic record gives an empty block.
    if (!LoadIryoKikan(iryo, &k))
        return QString();
    const QString br = QStringLiteral("\n\r");
    return k.住所１ + br + k.住所２ + br + k.名称１ + br + k.電話番号;
}

bool TMonthSeikyu::MarkIssued(const QSqlDatabase &iryo, const QList<TGetujiPrinted> &printed,
                              QList<TGetujiChangedPatient> *changed, QString *error)
{
    // Inside the write transaction: the bill as it would print now.
    SqliteStatement q(iryo);
    // found is false when the month row no longer exists, which still counts as success; finish
    // releases the query so the next record can prepare it again.
    const auto reread = [&q](const TGetujiPrinted &p, quint64 *state, bool *found, QString *why) {
        if (!q.prepare(QStringLiteral("SELECT g.診療年月, %1 FROM T_月次診療 g INNER JOIN T_患者 k ON g.患者ID = k.患者ID"
                                      " WHERE g.患者ID = ? AND g.診療年月 = ?")
                           .arg(printedColumns()))) {
            *why = DatabaseErrorText(q.lastError());
            return false;
        }
        q.addBindValue(p.PatientID);
        q.addBindValue(p.YearMonth);
        if (!q.exec()) {
            *why = DatabaseErrorText(q.lastError());
            return false;
        }
        *found = q.next();
        if (*found)
            *state = printedState(q, 0);
        // After a found row the rest is not read; otherwise RowsEnded decides whether the empty
        // result was an error.
        const bool ended = *found || RowsEnded(q, why);
        q.finish();
        return ended;
    };
    TGetujiWriter writer(iryo);
    if (writer.MarkIssued(printed, GetujiSheet(TGetujiSheetKind::Bill).Flags, reread, changed))
        return true;
    // The writer's error is passed on only when the caller gave error.
    if (error)
        *error = writer.LastError();
    return false;
}
