#pragma once
#include "core/Step.h"

#include <QColor>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The kinds of the points/drug master window, one per tab.
enum TMasterKind : int {
    mkNone = 0,
    mkNaifuku = 1,  // 内服薬剤, Ｐコード 2100
    mkTonpuku = 2,  // 頓服薬剤, Ｐコード 2200
    mkGaiyo = 3,    // 外用薬剤, Ｐコード 2300
    mkIji = 4,      // その他医事, every other Ｐコード
    mkYakusoku = 5, // 約束処方
    mkSetKensa = 6, // セット検査
};

// True for the four kinds of single items (T_薬剤).
bool IsYakuzaiKind(int kind);
// The tab caption of a kind ("内服薬剤"); empty outside 1 to 6.
QString MasterKindName(int kind);
// The colour of a kind's tab and of the editor's kind label.
QColor MasterKindColor(int kind);
// The fixed Ｐコード of kinds 1 to 3; 0 for any other kind.
int MasterKindPCode(int kind);

// A column of a list: width in pixels, header, drawn right-aligned, and
// the longest value it is expected to hold (the window widens a column
// too narrow for it in its font; empty: the width stands).
struct TMasterColumn {
    int Width;
    QString Header;
    bool Right = false;
    QString Sample;
};

// An amount with digit grouping and the given decimals ("1,234.50").
QString GroupedAmount(double value, int decimals);
// A stored number read strictly: a number or a text that reads wholly as
// one; nothing for NULL, blanks or other text.
std::optional<double> StrictNumber(const QVariant &value);
// A stored whole number read strictly (a number with a fraction is none).
std::optional<qint64> StrictInteger(const QVariant &value);
// The highest code of a master item, preset or set examination: the
// editors' code fields hold 8 digits. Codes run from 1 to this.
constexpr qint64 MasterIdMax = 99999999;
// The code a new record of table gets: the highest code plus 1, or, when
// that would pass MasterIdMax, the lowest free code; 1 for an empty table,
// nothing when every code is taken. Codes outside 1 to MasterIdMax (of an
// older file) take no part. table is one of this program's table names.
std::optional<qint64> NextMasterId(const QSqlDatabase &db, const QString &table);
// A stored date as the lists show it ("2026/01/05"); a text that is no
// date as it stands, NULL as empty.
QString MasterDateText(const QVariant &stored);

// One list of the master window as the grid shows it: rows of cells,
// column 0 the row number, column 1 the ID. An empty list holds one blank
// row, as the grid keeps one.
class TMasterList {
public:
    explicit TMasterList(int kind = mkNaifuku) : m_kind(kind) {}

    static QList<TMasterColumn> Columns(int kind);

    int Kind() const { return m_kind; }
    // Reads the list again; false with the reason on a database error (the
    // list is then the blank row).
    bool Load(const QSqlDatabase &db, QString *error = nullptr);

    const QList<QStringList> &Rows() const { return m_rows; }
    int RowCount() const { return int(m_rows.size()); }
    QString Cell(int row, int col) const;
    // The ID of a row; nothing for the blank row or a row without one.
    std::optional<qint64> RowId(int row) const;
    // The row whose ID is id; -1 when none.
    int FindId(qint64 id) const;

    // The column searched by name: 2 for presets, else 3.
    int SearchColumn() const;
    // The next row after current whose name contains text, width, case and
    // kana kind folded; the search goes on from the top and ends with the
    // current row itself. -1 when no row matches (an empty text never does).
    int FindRow(int current, const QString &text) const;

    // The IDs of rows first to last (either order) that have one.
    QList<qint64> IdsOf(int first, int last) const;
    // The question before deleting the rows first to last: nothing to ask
    // (done) when none of them holds an ID.
    StepResult AskDelete(int first, int last) const;
    // For single items used in presets, the second question: the preset
    // lines that use them go with them. Done when no preset uses them.
    StepResult AskDeletePresetLines(const QSqlDatabase &db, int first, int last) const;
    // Deletes the records of the rows (for single items with the preset
    // lines that use them) in one transaction: all or none. False with the
    // reason on failure.
    bool Delete(const QSqlDatabase &db, int first, int last, QString *error = nullptr) const;
    // The text shown when Delete fails.
    QString DeleteFailedText() const;

private:
    int m_kind;
    QList<QStringList> m_rows;
};
