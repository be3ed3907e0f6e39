#pragma once
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The common build of the line-list monthly reports: each report's builder
// turns its grouped rows into an ordered list of lines (a kind that picks
// the printed sub-panel, a title and the five sums); one painter lays the
// lines out on a 56-row grid by the report's layout below.

struct TMonthLine {
    int Kind = 0;          // the sub-panel, 1 = A, 2 = B, ...
    QString Title;
    int CityNo = 0;        // the municipality number of a heading line
    QString TopLabel;      // insurance kind and public-expense labels of
    QString MidLabel;      // the category summaries
    QString Code;          // the code printed beside a heading (empty: none)
    bool NewPage = false;  // the line starts a new page
    bool BottomLine = false; // the line closes the list with a rule below it
    qint64 Kensu = 0;      // patient-months
    qint64 JituNiti = 0;   // treatment days
    qint64 Tensu = 0;      // points: per group row the yen sum divided by 10
    qint64 YakuzaiFutan = 0;
    qint64 ItibuFutan = 0;

    void AddSums(const TMonthLine &other);
    void ClearSums();
    bool operator==(const TMonthLine &) const = default;
};

// The five sums of a grouped row, read in the query's column order from
// column first on: count, days, points (yen, divided by 10 here), drug
// copayment, copayment. NULL reads as 0.
TMonthLine MonthSumsFromRow(const QList<QVariant> &row, int first);

// The five sums of a grouped month query as SQL select items, in the
// order MonthSumsFromQuery reads them.
QString MonthSumColumns();

// A value of a grouped row as a whole number: NULL, and text that is not
// a number, read as 0.
int MonthInt(const QVariant &v);

class QSqlQuery;
// Prepares sql on q (forward only), binds the values to its '?' in order
// and runs it; false with the error text.
bool RunBoundQuery(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error);
// The same with the month as the one value.
bool RunMonthQuery(QSqlQuery &q, const QString &sql, int yearMonth, QString *error);
// The five sums of the query's current row from column first on.
TMonthLine MonthSumsFromQuery(const QSqlQuery &q, int first);

// 市 町 村 別 報告書 and the like: the name, a line break and the month in
// full width, "（令和０６年０４月分）".
QString MonthReportTitle(const QString &name, int yearMonth);

// Digits of n in full width: 12 -> １２.
QString MonthWideNumber(int n);

// Names of a code table: the name of the first entry of the code, or the
// fallback.
class TMonthNames {
public:
    // Insurer names: T_保険者マスター, code 保険者番号.
    static TMonthNames Insurers(const QSqlDatabase &db, QString *error = nullptr);
    // Treatment-class names "01:name": T_診療区分, code 診療ID.
    static TMonthNames Classes(const QSqlDatabase &db, QString *error = nullptr);

    void Add(int code, const QString &name);
    QString Name(int code, const QString &fallback = QString()) const;

private:
    QHash<int, QString> m_names;
};

// The law name of each public law number that is not 0 with the number
// in brackets, joined by ", ": 生活保護[12], 精神通院[21].
QString MonthLawLabel(int law1, int law2);

// The public-expense title of a breakdown line: the law name of each
// number that is not 0 with the number in brackets, joined by ", ", then
// 外来: 生活保護[12]外来, or just 外来.
QString MonthKouhiTitle(int law1, int law2);

// The layout of a line-list report: what the painter needs besides lines.
struct TMonthTextItem {
    enum class Source { Literal, Title, BracketTitle, CityNo, TopLabel, MidLabel, Code };
    Source source = Source::Literal;
    qreal x = 0;
    qreal width = 0;
    QString text;  // of a literal
};

struct TMonthSubPanel {
    int Kind = 0;
    QList<TMonthTextItem> Items;
    bool Values = false;   // the five sums under the column headings
    bool SolidTop = false; // a full top rule instead of the half-tone one
    bool Shaded = false;   // its text items on a light grey ground
};

// Rows of the list grid of a page unless a layout says otherwise.
constexpr int MonthRowsPerPage = 56;

struct TMonthLayout {
    QString Name;              // report name of the title
    QString Caption;           // the preview's caption
    QList<qreal> ColumnX;      // left edges of the five value columns
    qreal ColumnWidth = 100;
    qreal BlankHeadingX = -1;  // an empty heading cell from here to the first column
    QString Mask;              // "#,##0" or "#,###"
    QString ValueFont;         // empty: the report's body font
    bool PageEndRule = false;  // every full page ends with a rule, 55 lines
    bool HeadingRule = false;  // no heading line (kind 1) on row 55
    bool PageNumber = true;    // the page number in the page header
    QString PagePrefix = QStringLiteral("ﾍﾟｰｼﾞ ：");
    int PageDigits = 3;        // the page number zero-padded to this many digits
    QString DateLabel = QStringLiteral("印刷日 ");
    QString NoClinicName;      // printed for the clinic when there is no clinic row
    int RowsPerPage = MonthRowsPerPage;
    bool ClosingRule = true;   // a rule row after the last line
    QList<TMonthSubPanel> Panels;
    const TMonthSubPanel *Panel(int kind) const;
};

// Paging of the lines: per page its rows, each the index of a line or
// MonthRuleRow (the closing rule); rows after the last entry are empty. A
// line marked NewPage begins a page.
constexpr int MonthRuleRow = -1;
QList<QList<int>> PaginateMonthLines(const QList<TMonthLine> &lines, const TMonthLayout &layout);
