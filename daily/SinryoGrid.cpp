/*
 * Keeps the item grid of one day's treatment page as plain data, with grid row r stored in
 * Page.Rows[r - 1] and one empty typing row kept at the end. Each edit, picker choice, paste, cut
 * or change is applied to those rows first and then checked against the receipt limits on a
 * recalculated copy; a refused change puts the rows back as they were. An accepted change is
 * written through the host, as one row when the stored lines are known to match the grid, else as
 * the whole page. The month's treatment days move by the difference the rows count before and
 * after. Master reads and last-use dates go to the master database held in m_yakuzai.
 */
#include "daily/SinryoGrid.h"

#include "core/Clock.h"
#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/DatabaseError.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/StrConv.h"
#include "daily/SinryoCalc.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

namespace {

// True only when the trimmed cell parses as a whole integer, so an empty cell or text gives false;
// code is overwritten either way.
bool CodeOf(const QString &cell, int &code)
{
    bool ok = false;
    code = cell.trimmed().toInt(&ok);
    return ok;
}

// Price text for the unit-price column, in the same form on every path that puts an item on a row.
QString PriceText(double price)
{
    return PlainNumber(price);
}

} // namespace

// Delegates to the main constructor with the master database from TDM1.
TSinryoGrid::TSinryoGrid(TSinryoGridHost &host) : TSinryoGrid(host, TDM1::DBYakuzai()) {}

// Page refers to the host's page itself, so the grid and the host always see the same rows; an
// empty page gets one row so that a typing row exists from the start.
TSinryoGrid::TSinryoGrid(TSinryoGridHost &host, const QSqlDatabase &yakuzai)
    : Page(host.Page()), m_host(host), m_yakuzai(yakuzai)
{
    if (Page.Rows.isEmpty())
        Page.Rows.append(TSinryoRow{});
}

// --- rows -------------------------------------------------------------------

QString TSinryoGrid::Cell(int row, int col) const
{
    // Row 0 is the header and the last valid row is Page.Rows.size(), so a header or out-of-range
    // cell reads as empty text.
    if (row < 1 || row >= RowCount() || col < 0 || col >= SinryoColCount)
        return QString();
    return Page.Rows[row - 1][std::size_t(col)];
}

void TSinryoGrid::SetCell(int row, int col, const QString &text)
{
    // Writes outside the rows are dropped silently, the same bounds as Cell.
    if (row < 1 || row >= RowCount() || col < 0 || col >= SinryoColCount)
        return;
    // A "-" only hides the quantity: the row keeps the last one it had.
    if (col == ColSuryo && text.trimmed() != QLatin1String("-"))
        Page.Rows[row - 1][ColHeldSuryo] = text;
    Page.Rows[row - 1][std::size_t(col)] = text;
}

bool TSinryoGrid::HasItem(int row) const
{
    // An item ID made only of spaces counts as no item.
    return !Cell(row, ColIjiID).trimmed().isEmpty();
}

int TSinryoGrid::SetLine(int row) const
{
    // Set examination line number of the row, 0 for a row outside a set; a row past the end also
    // gives 0, which the set checks below rely on.
    return SinryoCalc::CellInt(Cell(row, ColSetKensa), 0);
}

void TSinryoGrid::EnsureTypingRow()
{
    // Only one empty row is added, and only when the last row took an item, so repeated calls
    // never stack empty rows.
    if (HasItem(RowCount() - 1))
        Page.Rows.append(TSinryoRow{});
}

void TSinryoGrid::InsertRow(int row)
{
    // row may equal RowCount(), which inserts past the last row and so appends.
    if (row < 1 || row > RowCount())
        return;
    // The new empty row takes grid row row; the row that was there and every row below move down
    // by one.
    Page.Rows.insert(row - 1, TSinryoRow{});
}

void TSinryoGrid::DeleteRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    Page.Rows.removeAt(row - 1);
    // Deleting the only row would leave no typing row, so an empty one takes its place.
    if (Page.Rows.isEmpty())
        Page.Rows.append(TSinryoRow{});
    // Keeps the cursor on a real row after the last one went away.
    if (CurrentRow >= RowCount())
        CurrentRow = RowCount() - 1;
}

int TSinryoGrid::TreatmentDaysOfRow(int row) const
{
    // Header and out-of-range rows count no treatment days.
    if (row < 1 || row >= RowCount())
        return 0;
    return SinryoCalc::TreatmentDaysOfRow(Page.Rows[row - 1]);
}

int TSinryoGrid::CountTreatmentDays() const
{
    return SinryoCalc::CountTreatmentDays(Page.Rows);
}

void TSinryoGrid::MoveTreatmentDays(int delta)
{
    // The host holds the month's treatment days; a zero delta makes no call to it.
    if (delta != 0)
        m_host.SetTreatmentDays(m_host.TreatmentDays() + delta);
}

QString TSinryoGrid::FormatQuantity(qint64 value4)
{
    // An empty text and not "0.00" is what a zero quantity shows.
    if (value4 == 0)
        return QString();
    // Two decimals, the third and fourth rounded half away from zero.
    const bool negative = value4 < 0;
    qint64 a = negative ? -value4 : value4;
    // Rounds the 1/10000 value to hundredths: 12345 gives (12345 + 50) / 100 = 123, shown as
    // "1.23"; -12355 gives 124 and "-1.24".
    const qint64 cents = (a + 50) / 100;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// --- page -------------------------------------------------------------------

bool TSinryoGrid::SavePage()
{
    // Only a successful whole-page write proves the stored lines match the grid rows.
    const bool ok = m_host.SavePage();
    if (ok) {
        m_linesInStep = true;
        // Remembers which page was written, so SaveEditedRow can tell whether m_linesInStep still
        // speaks of the page now loaded.
        m_stepPage = LoadedPage();
    }
    return ok;
}

void TSinryoGrid::SaveEditedRow(int row)
{
    // A row left out at loading (its item is gone from the master) or a gap
    // in the stored lines shifts the grid rows against the stored 行: a
    // single-row write would then replace the wrong stored row.
    const TLoadedPage page = LoadedPage();
    // The page counts as the same only when patient, year-month and day all agree.
    const bool samePage = page.PatientID == m_stepPage.PatientID && page.YearMonth == m_stepPage.YearMonth
                          && page.Day == m_stepPage.Day;
    // One row is written only after a whole-page write of this very page; otherwise the whole page
    // is written, which also sets m_linesInStep for the next edit.
    if (m_linesInStep && samePage)
        m_host.SaveEditedRow(row);
    else
        SavePage();
}

bool TSinryoGrid::PageFitsReceipt(int pageBefore)
{
    // The check runs on a copy, so Page and its totals stay as they were until the caller keeps or
    // restores the rows.
    TSinryoPage trial = Page;
    trial.RecalcPage(m_host.Sections());
    const qint64 monthBefore = MonthSum().MonthPoints;
    // The month total with the page's old points swapped for the new: month 1000, pageBefore 200
    // and a new page total of 350 give 1150.
    const qint64 month = monthBefore - pageBefore + qint64(trial.PageTotal);
    // A page or month already beyond the receipt (stored before these
    // checks) may still be mended: only a change that makes it worse is
    // refused.
    const bool pageFits = trial.FitsReceipt() || trial.LargestPoints <= Page.LargestPoints;
    const bool monthFits = qAbs(month) <= SinryoCalc::MaxPoints || qAbs(month) <= qAbs(monthBefore);
    if (pageFits && monthFits)
        return true;
    // The refusal is shown here, so callers only restore their rows and return false.
    Messages::error(SinryoCalc::PointsRefusal());
    return false;
}

void TSinryoGrid::LoadPage(bool force)
{
    m_host.LoadPage(force);
    // A forced load may bring lines stored in another order, so single-row writes stop until the
    // next whole-page write.
    if (force)
        m_linesInStep = false;
    // The typing row is added after the host has filled Page.
    if (Page.Rows.isEmpty() || HasItem(RowCount() - 1))
        Page.Rows.append(TSinryoRow{});
    // A pending inserted row or a selection made on the old rows has no meaning on the new page.
    InsertedItemRow = 0;
    EndSelection();
    // Keeps the cursor between the first row and the typing row.
    CurrentRow = qBound(1, CurrentRow, RowCount() - 1);
}

QString TSinryoGrid::SectionNameOf(int code) const
{
    return m_host.SectionNameOf(code);
}

void TSinryoGrid::RefreshSectionNames()
{
    // Shows a section name only on the first row of a run with the same code: codes 20, 20, 30
    // give a name, an empty cell and a name; rows without a numeric code are skipped and do not
    // break a run.
    bool havePrev = false;
    int prev = 0;
    for (int r = 1; r < RowCount(); ++r) {
        int code = 0;
        if (!CodeOf(Cell(r, ColPCode), code))
            continue;
        SetCell(r, ColKubun, havePrev && code == prev ? QString() : SectionNameOf(code));
        prev = code;
        havePrev = true;
    }
}

void TSinryoGrid::RefreshDashes()
{
    for (int r = 1; r < RowCount(); ++r) {
        int code = 0;
        if (!CodeOf(Cell(r, ColPCode), code))
            continue;
        // Codes not found in SinryoCodeList leave the row's cells as they are.
        const int s = GetSinryoIndex(code);
        if (s < 0)
            continue;
        const TSinryo &section = SinryoCodeList[std::size_t(s)];
        const int line = SetLine(r);
        // Rows of a section marked "×", of group 11, or on any set line show "-" for the quantity;
        // the held quantity stays.
        if (section.Mark == QStringLiteral("×") || section.Group == 11 || line != 0)
            SetCell(r, ColSuryo, QStringLiteral("-"));
        // Every set line but the last shows "-" for the count, since the set counts once on its
        // last line; a next line that is not larger marks the last one.
        if (line != 0 && line < SetLine(r + 1))
            SetCell(r, ColKaisu, QStringLiteral("-"));
    }
}

void TSinryoGrid::SetEnteredQuantity(int row, qint64 value4)
{
    // The row keeps the quantity even where it shows "-": a kind without
    // one shows the dash right after entry as the page shows it read again.
    SetCell(row, ColSuryo, FormatQuantity(value4));
    if (QuantityNotApplicable(row))
        SetCell(row, ColSuryo, QStringLiteral("-"));
}

bool TSinryoGrid::QuantityNotApplicable(int row) const
{
    int code = 0;
    // A row without a numeric code or with an unknown code takes a quantity.
    if (!CodeOf(Cell(row, ColPCode), code))
        return false;
    const int s = GetSinryoIndex(code);
    if (s < 0)
        return false;
    if (SinryoCodeList[std::size_t(s)].Group == 11)
        return true;
    const int kind = SinryoCalc::CellInt(Cell(row, ColKeisan), 0);
    // Outside group 11, only calculation kinds 3 and 4 take a quantity; an empty or non-numeric
    // kind reads as 0 and takes none.
    return kind != 3 && kind != 4;
}

// --- editing ----------------------------------------------------------------

QString TSinryoGrid::EditorText(int row, int col) const
{
    const QString text = Cell(row, col);
    // "0.00" and a count of 0 open as an empty editor; other text is shown unchanged.
    if (col == ColSuryo && text.trimmed() == QLatin1String("0.00"))
        return QString();
    if (col == ColKaisu) {
        bool ok = false;
        // ok is tested so that non-numeric text, which also gives 0, is still shown as it is.
        if (text.trimmed().toInt(&ok) == 0 && ok)
            return QString();
    }
    return text;
}

bool TSinryoGrid::CommitEdit(int row, int col, const QString &text, bool modified)
{
    // An out-of-range row or a column without an editor accepts the text and changes nothing.
    if (row < 1 || row >= RowCount())
        return true;
    // A row without an item keeps no quantity or count, and any other text typed there is dropped.
    if (!HasItem(row) && col != ColName) {
        if (col == ColSuryo || col == ColKaisu)
            SetCell(row, col, QString());
        return true;
    }
    const bool setRow = SetLine(row) != 0;
    // rowBefore and pageBefore are taken before any cell changes, so a refusal can put the row
    // back and the month check can swap in the old points.
    const TSinryoRow rowBefore = Page.Rows[row - 1];
    const int pageBefore = Page.PageTotal;
    // A number is taken only when it is one the row and the receipt can
    // hold; a text left unchanged is the cell's own and passes.
    auto refuse = [&](const QString &why) {
        Page.Rows[row - 1] = rowBefore;
        Messages::error(why);
        return false;
    };
    if (col == ColName) {
        SetCell(row, ColName, text);
    } else if (col == ColSuryo) {
        // Rows that take no quantity and set lines always show "-", whatever was typed.
        if (QuantityNotApplicable(row) || setRow) {
            SetCell(row, ColSuryo, QStringLiteral("-"));
        } else {
            const std::optional<qint64> v = SinryoCalc::TypedQuantity(text);
            // Text that is no valid quantity is refused only when the user changed it; unchanged
            // text falls back to the number already in the cell, or to 0.
            if (!v && modified)
                return refuse(SinryoCalc::QuantityRefusal());
            SetCell(row, ColSuryo, FormatQuantity(v.value_or(SinryoCalc::CellDecimal(text).value_or(0))));
            // An unchanged cell skips the receipt check because its points are already on the
            // page.
            if (modified && !PageFitsReceipt(pageBefore)) {
                Page.Rows[row - 1] = rowBefore;
                return false;
            }
        }
    } else if (col == ColKaisu) {
        const std::optional<int> typed = SinryoCalc::TypedCount(text);
        if (!typed && modified)
            return refuse(SinryoCalc::CountRefusal());
        // Same fallback as the quantity: an unchanged text that does not pass TypedCount is read
        // back as the number it holds.
        const int n = typed.value_or(SinryoCalc::CellInt(text, 0));
        // Treatment days are counted before the count changes, so only the difference moves the
        // month below.
        const int before = TreatmentDaysOfRow(row);
        if (setRow) {
            // On a set row only the last line shows the number; the other lines keep "-".
            const bool lastLine = SetLine(row) >= SetLine(row + 1);
            SetCell(row, ColKaisu, lastLine ? QString::number(n) : QStringLiteral("-"));
        } else {
            SetCell(row, ColKaisu, n == 0 ? QString() : QString::number(n));
        }
        if (modified && !PageFitsReceipt(pageBefore)) {
            Page.Rows[row - 1] = rowBefore;
            return false;
        }
        // Runs only after the receipt check, so a refused count moves no treatment days.
        MoveTreatmentDays(TreatmentDaysOfRow(row) - before);
    } else {
        return true;
    }
    int code = 0;
    // Only a changed row with a numeric code is written; RefreshDashes then reapplies the dashes
    // on all rows.
    if (modified && CodeOf(Cell(row, ColPCode), code)) {
        SaveEditedRow(row);
        RefreshDashes();
    }
    return true;
}

bool TSinryoGrid::InsertPickedItem(int mode, const TPickerRow &choice)
{
    // A row on a set line cannot be replaced by any picker choice, whatever the mode.
    if (SetLine(CurrentRow) != 0) {
        Messages::error(QStringLiteral("セット検査は書き換えできません。"));
        return false;
    }
    // Any mode other than set examination or preset goes to the single-item path.
    switch (mode) {
    case TSinryoPicker::SetKensa:
        return PutSetKensa(choice);
    case TSinryoPicker::Yakusoku:
        return PutYakusoku(choice);
    default:
        return PutTandoku(choice);
    }
}

int TSinryoGrid::NextFreeRow(int r)
{
    // The next row past the end is appended; a row already holding an item is pushed down by an
    // empty one, so the lines of a set or preset never overwrite items below.
    ++r;
    if (r >= RowCount())
        Page.Rows.append(TSinryoRow{});
    else if (HasItem(r))
        InsertRow(r);
    return r;
}

void TSinryoGrid::TouchLastUse(const QString &table, const QString &column, const QString &id)
{
    QSqlQuery q(m_yakuzai);
    // Table and column names are put into the SQL text, not bound; each caller here passes fixed
    // names.
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column));
    // The last-use date is today's date in yyyy-MM-dd; the result of the query is not checked.
    q.addBindValue(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    q.addBindValue(id.toLongLong());
    q.exec();
}

double TSinryoGrid::PresetQuantity(const QString &id)
{
    QSqlQuery q(m_yakuzai);
    // Only a nonzero preset is found, so 0 stands for both no preset and a failed read.
    q.prepare(QStringLiteral("SELECT プリセット FROM T_薬剤 WHERE プリセット <> 0 AND ID = ?"));
    q.addBindValue(id.toLongLong());
    if (q.exec() && q.next())
        return q.value(0).toDouble();
    return 0;
}

bool TSinryoGrid::PutSetKensa(const TPickerRow &choice)
{
    // A set needs an empty row to start on; the message asks for an insert first.
    if (HasItem(CurrentRow)) {
        Messages::warning(QStringLiteral("既に医事が登録されています。挿入を行ってからセット検査を登録してください。"));
        return false;
    }
    QSqlQuery q(m_yakuzai);
    q.prepare(QStringLiteral(
        "SELECT T_セット検査名.ID, T_セット検査名.Ｐコード, T_セット検査名.検査名, T_セット検査名.点数, "
        "T_セット検査名.登録年月日, T_セット検査名.最終利用日, T_セット検査.行, T_セット検査.検査内容 "
        "FROM T_セット検査名 INNER JOIN T_セット検査 ON T_セット検査名.ID = T_セット検査.ID "
        "WHERE T_セット検査名.ID = ? ORDER BY 行"));
    // Lines come ordered by their stored line, which becomes ColSetKensa on each grid row.
    q.addBindValue(choice.ID.toLongLong());
    if (!q.exec())
        return true;
    struct Line {
        QString id, code, points, text, line;
    };
    QVector<Line> lines;
    // Column 3 (points) goes through ValueText; columns 4 and 5 of the query are read but not
    // kept.
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toString(), ValueText(q.value(3)), q.value(7).toString(),
                      q.value(6).toString()});
    // A read that stops on an error shows it and puts nothing on the grid.
    if (QString error; !RowsEnded(q, &error)) {
        Messages::error(error);
        return false;
    }
    // A set without lines leaves the grid untouched.
    if (lines.isEmpty())
        return true;
    // Every line's points are checked before any row is written, so a bad price leaves all rows as
    // they were.
    for (const Line &l : lines)
        if (!SinryoCalc::CellDecimal(l.points)) {
            Messages::error(SinryoCalc::PriceRefusal(l.text));
            return false;
        }

    // The whole row list is kept, since the set may add and insert several rows.
    const QVector<TSinryoRow> rowsBefore = Page.Rows;
    const int pageBefore = Page.PageTotal;
    int r = CurrentRow;
    for (int i = 0; i < lines.size(); ++i) {
        // The first line goes on the current row, each later one on the row NextFreeRow gives.
        if (i > 0)
            r = NextFreeRow(r);
        const Line &l = lines[i];
        SetCell(r, ColIjiID, l.id);
        SetCell(r, ColSuryo, QStringLiteral("-"));
        SetCell(r, ColKaisu, QStringLiteral("-"));
        SetCell(r, ColPCode, l.code);
        SetCell(r, ColTensuYakka, l.points);
        SetCell(r, ColName, l.text);
        SetCell(r, ColTani, QString());
        SetCell(r, ColKeisan, QStringLiteral("1"));
        // The section name goes only on the first line, as RefreshSectionNames would leave it.
        SetCell(r, ColKubun, i == 0 ? SectionNameOf(l.code.toInt()) : QString());
        SetCell(r, ColSetKensa, l.line);
        SetCell(r, ColTensu, QStringLiteral("0"));
        SetCell(r, ColNissu, QStringLiteral("0"));
    }
    // The set counts once, with its points on the last line.
    SetCell(r, ColKeisan, QStringLiteral("1"));
    // r is the last line here; its points become the set's points and every other line keeps 0.
    SetCell(r, ColTensu, Cell(r, ColTensuYakka));
    SetCell(r, ColKaisu, QStringLiteral("1"));
    if (!PageFitsReceipt(pageBefore)) {
        Page.Rows = rowsBefore;
        return false;
    }
    // The set is written as a whole page, then the cursor goes to its last line.
    SavePage();
    EnsureTypingRow();
    CurrentRow = r;
    CurrentCol = ColSuryo;
    // The set's last-use date is written only after the set was put on the page.
    TouchLastUse(QStringLiteral("T_セット検査名"), QStringLiteral("最終利用日"), choice.ID);
    return true;
}

bool TSinryoGrid::PutYakusoku(const TPickerRow &choice)
{
    QSqlQuery q(m_yakuzai);
    q.prepare(QStringLiteral(
        "SELECT T_約束処方.ID, T_約束処方.行, T_薬剤.ID, T_約束処方.数量, "
        "T_薬剤.Ｐコード, T_薬剤.点数・薬価, T_薬剤.薬剤名, T_薬剤.単位, "
        "T_薬剤.計算区分, T_薬剤.診療区分 "
        "FROM T_約束処方 INNER JOIN T_薬剤 ON T_約束処方.薬剤ID = T_薬剤.ID "
        "WHERE T_約束処方.ID = ? ORDER BY T_約束処方.行"));
    q.addBindValue(choice.ID.toLongLong());
    if (!q.exec())
        return true;
    // Treatment days before the preset, so only what the new rows add moves the month.
    const int before = CountTreatmentDays();
    const QVector<TSinryoRow> rowsBefore = Page.Rows;
    const int pageBefore = Page.PageTotal;
    int r = CurrentRow;
    bool first = true;
    while (q.next()) {
        // Same placement as a set: the first line replaces the current row, later lines take free
        // rows below.
        if (!first)
            r = NextFreeRow(r);
        first = false;
        const QString id = q.value(2).toString();
        SetCell(r, ColIjiID, id);
        // The count is left empty for the user to type; the preset gives only the quantity.
        SetCell(r, ColKaisu, QString());
        SetCell(r, ColPCode, q.value(4).toString());
        const std::optional<double> price = SinryoCalc::StoredNumber(q.value(5));
        // A price that is not a number undoes every row written so far.
        if (!price) {
            Page.Rows = rowsBefore;
            Messages::error(SinryoCalc::PriceRefusal(q.value(6).toString()));
            return false;
        }
        SetCell(r, ColTensuYakka, PriceText(*price));
        SetCell(r, ColName, q.value(6).toString());
        SetCell(r, ColTani, q.value(7).toString());
        SetCell(r, ColKeisan, q.value(8).toString());
        // The stored quantity in 1/10000 goes through SetEnteredQuantity, so kinds without a
        // quantity show "-"; a missing one gives an empty cell.
        SetEnteredQuantity(r, SinryoCalc::CellDecimal(ValueText(q.value(3))).value_or(0));
        SetCell(r, ColKubun, SectionNameOf(q.value(4).toInt()));
        SetCell(r, ColSetKensa, QStringLiteral("0"));
        SetCell(r, ColTensu, QStringLiteral("0"));
        // The count typed later must count treatment days as on a loaded row.
        SetCell(r, ColNissu, QString::number(m_host.IsTreatmentDayItem(id.toLongLong())));
    }
    if (QString error; !RowsEnded(q, &error)) {
        Page.Rows = rowsBefore;
        Messages::error(error);
        return false;
    }
    // first still true means the preset had no lines, and the grid was not touched.
    if (first)
        return true;
    if (!PageFitsReceipt(pageBefore)) {
        Page.Rows = rowsBefore;
        return false;
    }
    // A refused save has read the page and the days again.
    if (!SavePage())
        return false;
    // Section names are redone over all rows, since the preset lines may share codes with rows
    // around them.
    RefreshSectionNames();
    EnsureTypingRow();
    CurrentRow = r;
    CurrentCol = ColSuryo;
    // Counted after a successful save, from the rows as written.
    MoveTreatmentDays(CountTreatmentDays() - before);
    TouchLastUse(QStringLiteral("T_約束処方名"), QStringLiteral("最終利用日"), choice.ID);
    return true;
}

bool TSinryoGrid::PutTandoku(const TPickerRow &choice)
{
    const int r = CurrentRow;
    // Outside the rows or with no chosen ID nothing is put, and the call still counts as accepted.
    if (r < 1 || r >= RowCount() || choice.ID.isEmpty())
        return true;
    // A chosen item whose price is not a number is refused before anything changes.
    if (!choice.PriceIsNumber) {
        Messages::error(SinryoCalc::PriceRefusal(choice.Name));
        return false;
    }
    const TSinryoRow rowBefore = Page.Rows[r - 1];
    const int pageBefore = Page.PageTotal;
    const QString old = Cell(r, ColIjiID).trimmed();
    const QString id = choice.ID;
    int drop = 0;
    // drop is the treatment days the old item counted: a count of 3 on a treatment-day item gives
    // 3, any count on another item gives 0.
    if (!old.isEmpty())
        drop = SinryoCalc::CellInt(Cell(r, ColKaisu), 0) * m_host.IsTreatmentDayItem(old.toLongLong());

    // The item's last-use date is written before the receipt check, so it stays written even when
    // the choice is refused below.
    TouchLastUse(QStringLiteral("T_薬剤"), QStringLiteral("最終使用日"), id);
    SetCell(r, ColIjiID, id);
    SetCell(r, ColPCode, QString::number(choice.Code));
    SetCell(r, ColTani, choice.Unit);
    SetCell(r, ColTensuYakka, PriceText(choice.Price));
    SetCell(r, ColKeisan, QString::number(choice.Kind));
    SetCell(r, ColNissu, QString::number(m_host.IsTreatmentDayItem(id.toLongLong())));

    const double preset = PresetQuantity(id);
    // True only when a preset exists and the row takes a quantity.
    PresetSkipsQuantity = preset != 0 && !QuantityNotApplicable(r);

    const bool changed = id != old;
    // A new item starts with its preset quantity and no count; qRound64 turns a preset of 1.5 into
    // 15000, shown as "1.50".
    if (changed) {
        SetEnteredQuantity(r, qRound64(preset * 10000));
        SetCell(r, ColKaisu, QString());
        SetCell(r, ColName, choice.Name);
        SetCell(r, ColSetKensa, QStringLiteral("0"));
    } else {
        RefreshSectionNames();
    }
    const int code = choice.Code;
    // No section name when the row above has the same code; row 1 reads the header, which is
    // empty, so it always gets the name.
    SetCell(r, ColKubun, Cell(r - 1, ColPCode).trimmed() == QString::number(code) ? QString() : SectionNameOf(code));
    if (!PageFitsReceipt(pageBefore)) {
        Page.Rows[r - 1] = rowBefore;
        // The preset flag is reset along with the row, so a refused choice leaves no quantity skip
        // behind.
        PresetSkipsQuantity = false;
        return false;
    }
    // The same item again keeps its count, and with it its treatment days.
    if (changed)
        MoveTreatmentDays(-drop);

    // A new item or a pending inserted row changes the stored lines, so the whole page is written;
    // the same item again writes only its row, and only with a nonzero code.
    if (changed || InsertedItemRow != 0)
        SavePage();
    else if (code != 0)
        SaveEditedRow(r);
    EnsureTypingRow();
    return true;
}

// --- inserted row -------------------------------------------------------------

bool TSinryoGrid::InsertItemRow()
{
    // Only one inserted row may be pending, and it goes above a row that holds an item.
    if (InsertedItemRow != 0 || !HasItem(CurrentRow))
        return false;
    if (SetLine(CurrentRow) >= 2) {
        Messages::error(QStringLiteral("セット検査の途中に追加することはできません。"));
        return false;
    }
    // The current row moves down one, and its old number becomes the empty row, on its name cell.
    InsertRow(CurrentRow);
    InsertedItemRow = CurrentRow;
    CurrentCol = ColName;
    return true;
}

bool TSinryoGrid::SelectCell(int row, int col)
{
    // Only the name, quantity and count columns can be selected.
    if (col != ColName && col != ColSuryo && col != ColKaisu)
        return false;
    if (row < 1 || row >= RowCount())
        return false;
    // With a row pending, only its own name cell can be selected; any other cell first saves or
    // removes that row and the selection is refused this once.
    if (InsertedItemRow != 0 && !(row == InsertedItemRow && col == ColName)) {
        RemoveInsertedRow();
        return false;
    }
    CurrentRow = row;
    CurrentCol = col;
    return true;
}

void TSinryoGrid::RemoveInsertedRow()
{
    if (InsertedItemRow == 0)
        return;
    // The code cell decides: a row that took an item has a numeric code there.
    int code = 0;
    // A row that took an item stays: it is on the page and in the tables.
    if (CodeOf(Cell(InsertedItemRow, ColPCode), code)) {
        SavePage();
        RefreshSectionNames();
    } else {
        // An empty inserted row is dropped, and the rows below move back up.
        DeleteRow(InsertedItemRow);
    }
    InsertedItemRow = 0;
}

// --- row selection ------------------------------------------------------------

bool TSinryoGrid::StartSelection(int row)
{
    // No selection starts while an inserted row is pending or on a row without an item.
    if (InsertedItemRow != 0 || !HasItem(row))
        return false;
    CurrentRow = row;
    // Keeps the cursor on a column that has an editor.
    if (CurrentCol != ColName && CurrentCol != ColSuryo && CurrentCol != ColKaisu)
        CurrentCol = ColName;
    RowSelecting = true;
    SelectionStart = SelectionEnd = row;
    return true;
}

void TSinryoGrid::DragSelection(int row)
{
    // The end only follows rows that hold an item, so the typing row never joins the selection.
    if (RowSelecting && row != SelectionEnd && HasItem(row))
        SelectionEnd = row;
}

void TSinryoGrid::FinishSelection()
{
    if (!RowSelecting)
        return;
    int top = SelectionTop();
    int bottom = SelectionBottom();
    while (top > 1 && SetLine(top) > 1)
        --top;
    if (SetLine(bottom) >= 1)
        while (bottom + 1 < RowCount() && SetLine(bottom + 1) == SetLine(bottom) + 1)
            ++bottom;
    SelectionStart = top;
    SelectionEnd = bottom;
}

void TSinryoGrid::EndSelection()
{
    RowSelecting = false;
    // Zero start and end select no row, since row 0 is the header.
    SelectionStart = SelectionEnd = 0;
}

bool TSinryoGrid::IsSelected(int row) const
{
    // Nothing counts as selected once RowSelecting is false, whatever the bounds hold.
    return RowSelecting && row >= SelectionTop() && row <= SelectionBottom();
}

// --- clipboard ----------------------------------------------------------------

StepResult TSinryoGrid::AskSelectedRows(const QString &refusal, const QString &question)
{
    if (!RowSelecting)
        return StepResult::done();
    const int top = SelectionTop();
    const int bottom = SelectionBottom();
    // Start and end are put in top-to-bottom order before the question is asked.
    SelectionStart = top;
    SelectionEnd = bottom;
    if (SelectionSplitsSet())
        return StepResult::refused(refusal);
    return StepResult::confirm(question);
}

bool TSinryoGrid::SelectionSplitsSet() const
{
    return SetLine(SelectionBottom() + 1) > 1 || SetLine(SelectionTop()) >= 2;
}

StepResult TSinryoGrid::AskCopyRows()
{
    return AskSelectedRows(QStringLiteral("セット検査の途中では、コピーできません。"),
                           QStringLiteral("選択行をコピーします。よろしいですか？"));
}

bool TSinryoGrid::CopyRows()
{
    // The same checks as the Ask step, in case the rows changed between the question and the Yes.
    if (!RowSelecting || SelectionSplitsSet())
        return false;
    const int top = SelectionTop();
    // The clipboard gets copies of the rows from top to bottom inclusive.
    RowClipboard = Page.Rows.mid(top - 1, SelectionBottom() - top + 1);
    EndSelection();
    SavePage();
    return true;
}

StepResult TSinryoGrid::AskCutRows()
{
    return AskSelectedRows(QStringLiteral("セット検査の途中では、削除できません。"),
                           QStringLiteral("選択行を切り取りします。よろしいですか？"));
}

bool TSinryoGrid::CutRows()
{
    if (!RowSelecting || SelectionSplitsSet())
        return false;
    const int top = SelectionTop();
    const int bottom = SelectionBottom();
    RowClipboard = Page.Rows.mid(top - 1, bottom - top + 1);
    const int before = CountTreatmentDays();
    // Rows are deleted from the bottom up so the numbers of the rows still to delete do not shift.
    for (int r = bottom; r >= top; --r)
        DeleteRow(r);
    EndSelection();
    MoveTreatmentDays(CountTreatmentDays() - before);
    SavePage();
    RefreshSectionNames();
    return true;
}

StepResult TSinryoGrid::AskPasteRows()
{
    if (RowClipboard.isEmpty() || InsertedItemRow != 0)
        return StepResult::done();
    if (SetLine(CurrentRow) >= 2)
        return StepResult::refused(QStringLiteral("セット検査の途中には、挿入することはできません。"));
    // The row count is converted with scWide before it goes into the question.
    const QString count = StrConv(QString::number(RowClipboard.size()), scWide);
    return StepResult::confirm(QStringLiteral("選択行に切り取った ") + count + QStringLiteral(" 行を貼り付けます。"));
}

StepResult TSinryoGrid::PasteRows()
{
    // Repeats the Ask checks; an impossible paste simply ends with nothing done.
    if (RowClipboard.isEmpty() || InsertedItemRow != 0 || SetLine(CurrentRow) >= 2)
        return StepResult::done();
    const int r = CurrentRow;
    const int before = CountTreatmentDays();
    // Every clipboard row gets a row of its own: nothing below is overwritten.
    for (int i = 0; i < RowClipboard.size(); ++i)
        Page.Rows.insert(r - 1 + i, RowClipboard[i]);
    // A failed write ends the paste without the question about clearing the clipboard.
    if (!SavePage())
        return StepResult::done();
    RefreshSectionNames();
    MoveTreatmentDays(CountTreatmentDays() - before);
    return StepResult::confirm(QStringLiteral("切り取った行をクリアしますか？"), true);
}

void TSinryoGrid::BeginChange()
{
    // Saved rows and points are what ApplyChangeResult restores when the changed prices do not
    // fit.
    m_rowsBeforeChange = Page.Rows;
    m_pageBeforeChange = Page.PageTotal;
}

bool TSinryoGrid::ApplyChangeResult(int result)
{
    if (!RowSelecting)
        return false;
    // Only a price change is checked against the receipt, and only when BeginChange kept rows.
    if (result == -2 && !m_rowsBeforeChange.isEmpty() && !PageFitsReceipt(m_pageBeforeChange)) {
        Page.Rows = m_rowsBeforeChange;
        m_rowsBeforeChange.clear();
        EndSelection();
        return false;
    }
    m_rowsBeforeChange.clear();
    const int top = SelectionTop();
    const int bottom = SelectionBottom();
    // -1 changed nothing and writes nothing.
    if (result == -1) {
        EndSelection();
        return false;
    }
    // A receipt code result sets that code and its section name on every selected row, then the
    // page is written and the names are redone.
    if (result != -2) {
        const QString name = SectionNameOf(result);
        for (int r = top; r <= bottom; ++r) {
            SetCell(r, ColPCode, QString::number(result));
            SetCell(r, ColKubun, name);
        }
    }
    EndSelection();
    SavePage();
    RefreshSectionNames();
    return true;
}

bool TSinryoGrid::DayHasItems() const
{
    // Only rows with an item make a day: the typing row (or an empty
    // inserted row) alone leaves nothing to delete.
    for (int r = 1; r < RowCount(); ++r)
        if (HasItem(r))
            return LoadedPage().PatientID > 0;
    return false;
}

StepResult TSinryoGrid::AskDeleteDay()
{
    if (!DayHasItems())
        return StepResult::beep();
    const TLoadedPage page = LoadedPage();
    const int ym = page.YearMonth;
    // ym holds the year times 100 plus the month; the whole date text is converted with scWide.
    const QString date = StrConv(QStringLiteral("%1年%2月%3日").arg(ym / 100).arg(ym % 100).arg(page.Day), scWide);
    return StepResult::confirm(date + QStringLiteral("の診療行為を削除します。") + QLatin1Char('\n')
                               + QStringLiteral("よろしいですか？"));
}

bool TSinryoGrid::DeleteDay()
{
    // Checked again in case the rows changed after the question.
    if (!DayHasItems())
        return false;
    EndSelection();
    // The host takes the page's treatment days off the month and empties it.
    if (!m_host.DeleteDay())
        return false; // rolled back: the page stays as it is
    // The host empties the page; the typing row comes back and the cursor goes to row 1.
    if (Page.Rows.isEmpty())
        Page.Rows.append(TSinryoRow{});
    InsertedItemRow = 0;
    CurrentRow = 1;
    return true;
}
