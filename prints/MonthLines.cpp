/*
 * Shared helpers of the line-list monthly reports. A builder puts MonthSumColumns into its SELECT,
 * runs it with RunMonthQuery, and reads each row's five sums with MonthSumsFromQuery in that same
 * column order. TMonthNames turns codes into titles, and MonthLawLabel does the same for
 * public-expense law numbers. PaginateMonthLines then splits the finished lines into page rows
 * under the layout's rule flags.
 */
#include "prints/MonthLines.h"
#include "prints/FigureSums.h"
#include "core/DatabaseError.h"

#include "core/Gengou.h"
#include "core/HoubetuBango.h"
#include "core/NumberText.h"
#include "core/StrConv.h"

#include <QSqlError>
#include <QSqlQuery>

// Only the five sums change; kind, title and labels stay those of this line.
void TMonthLine::AddSums(const TMonthLine &other)
{
    Kensu = FigureSums::add(Kensu, other.Kensu);
    JituNiti = FigureSums::add(JituNiti, other.JituNiti);
    Tensu = FigureSums::add(Tensu, other.Tensu);
    YakuzaiFutan = FigureSums::add(YakuzaiFutan, other.YakuzaiFutan);
    ItibuFutan = FigureSums::add(ItibuFutan, other.ItibuFutan);
}

void TMonthLine::ClearSums()
{
    Kensu = JituNiti = Tensu = YakuzaiFutan = ItibuFutan = 0;
}

// Reads through text so a padded " 12" parses too; "1.5" or a number beyond int range, such as
// 3000000000, gives 0.
int MonthInt(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < INT_MIN || n > INT_MAX)
        return 0;
    return int(n);
}

// Sums are read as 64-bit without a range check; a failed conversion gives 0.
static qint64 monthInt64(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

TMonthLine MonthSumsFromRow(const QList<QVariant> &row, int first)
{
    TMonthLine l;
    l.Kensu = monthInt64(row.value(first));
    l.JituNiti = monthInt64(row.value(first + 1));
    // Integer division truncates: a sum of 12345 gives 1234 points.
    l.Tensu = monthInt64(row.value(first + 2)) / 10;
    l.YakuzaiFutan = monthInt64(row.value(first + 3));
    l.ItibuFutan = monthInt64(row.value(first + 4));
    return l;
}

QString MonthSumColumns()
{
    return QStringLiteral("Count(T_月次診療.患者ID),Sum(T_月次診療.保険診療日数),Sum(T_月次診療.保険請求点),"
                          "Sum(T_月次診療.保険薬剤一部負担金額),Sum(T_月次診療.保険一部負担金額)");
}

// Copies the five values and reads them from 0, so there is a single reader for rows from queries
// and from lists.
TMonthLine MonthSumsFromQuery(const QSqlQuery &q, int first)
{
    QList<QVariant> sums;
    for (int i = first; i < first + 5; ++i)
        sums << q.value(i);
    return MonthSumsFromRow(sums, 0);
}

// error is written without a null check, so callers must pass one.
bool RunBoundQuery(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        *error = DatabaseErrorText(q.lastError());
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = DatabaseErrorText(q.lastError());
        return false;
    }
    return true;
}

bool RunMonthQuery(QSqlQuery &q, const QString &sql, int yearMonth, QString *error)
{
    return RunBoundQuery(q, sql, {yearMonth}, error);
}

QString MonthReportTitle(const QString &name, int yearMonth)
{
    return name + QStringLiteral("\n（") + StrConv(WarekiNengetuBun(yearMonth), scWide) + QStringLiteral("）");
}

QString MonthWideNumber(int n)
{
    return StrConv(QString::number(n), scWide);
}

// Class tables read code from column 0 and name from column 1, titled "NN:name"; insurer tables
// are the other way round. Any failure gives an empty table, and the error is set only if error is
// not null.
static TMonthNames loadNames(const QSqlDatabase &db, const QString &sql, bool classes, QString *error)
{
    TMonthNames names;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return names;
    }
    while (q.next()) {
        if (classes) {
            const int code = MonthInt(q.value(0));
            names.Add(code, ZeroPad(code, 2) + QLatin1Char(':') + q.value(1).toString());
        } else {
            names.Add(MonthInt(q.value(1)), q.value(0).toString());
        }
    }
    if (!RowsEnded(q, error))
        return {};
    return names;
}

TMonthNames TMonthNames::Insurers(const QSqlDatabase &db, QString *error)
{
    return loadNames(db, QStringLiteral("SELECT 保険者名,保険者番号 FROM T_保険者マスター ORDER BY 保険者番号"), false, error);
}

TMonthNames TMonthNames::Classes(const QSqlDatabase &db, QString *error)
{
    return loadNames(db, QStringLiteral("SELECT 診療ID,診療区分名 FROM T_診療区分 ORDER BY 診療ID"), true, error);
}

void TMonthNames::Add(int code, const QString &name)
{
    // The first entry of a code is the one found.
    if (!m_names.contains(code))
        m_names.insert(code, name);
}

QString TMonthNames::Name(int code, const QString &fallback) const
{
    return m_names.value(code, fallback);
}

// Zero numbers are skipped, so 12 and 0 give just the label of 12, and two zeros give an empty
// text.
QString MonthLawLabel(int law1, int law2)
{
    QStringList parts;
    for (int law : {law1, law2})
        if (law != 0)
            parts << HoubetuName(law) + QLatin1Char('[') + QString::number(law) + QLatin1Char(']');
    return parts.join(QStringLiteral(", "));
}

QString MonthKouhiTitle(int law1, int law2)
{
    return MonthLawLabel(law1, law2) + QStringLiteral("外来");
}

// Null when no panel has that kind; callers must test for it.
const TMonthSubPanel *TMonthLayout::Panel(int kind) const
{
    for (const TMonthSubPanel &p : Panels)
        if (p.Kind == kind)
            return &p;
    return nullptr;
}

QList<QList<int>> PaginateMonthLines(const QList<TMonthLine> &lines, const TMonthLayout &layout)
{
    QList<QList<int>> pages;
    const int count = int(lines.size());
    const int rows = layout.RowsPerPage;
    int next = 0;
    // Without ClosingRule the list counts as already closed, so no rule row is added.
    bool closed = !layout.ClosingRule;
    while (next < count) {
        QList<int> page;
        for (int row = 0; row < rows; ++row) {
            if (next == count) {
                if (!closed) {
                    page.append(MonthRuleRow);
                    closed = true;
                }
                break;
            }
            // Checked only after the first row, so a NewPage line already at the top of a page
            // does not leave an empty page.
            if (row > 0 && lines.at(next).NewPage)
                break;
            const bool lastRow = row == rows - 1;
            // True only when this page already holds a line and its last row is not a rule.
            const bool afterLine = !page.isEmpty() && page.last() != MonthRuleRow;
            // With 56 rows, lines fill rows 0 to 54 and row 55 is the rule, giving 55 lines a
            // page.
            if (layout.PageEndRule && lastRow && afterLine) {
                page.append(MonthRuleRow);
                break;
            }
            // With 56 rows this is row 54, the last row a heading could take before the page ends.
            if (layout.HeadingRule && row == rows - 2 && lines.at(next).Kind == 1 && afterLine) {
                // The heading moves to the next page; the rule closes this one.
                page.append(MonthRuleRow);
                break;
            }
            page.append(next++);
        }
        pages.append(page);
    }
    return pages;
}
