#pragma once
#include "daily/SinryoRow.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// One receipt category of the master (table Ｐコード).
struct TPCodeItem {
    QString Code; // Ｐコード as text
    QString Name; // 医事名称
};

// What the treatment change dialog does to the selected item rows, without
// the window: the receipt categories to choose from, the copy of the
// selected rows, and typed points turned back into a price.
class TSinryoChange {
public:
    // Results of the dialog; any other result is the new receipt code.
    static constexpr int NoChange = -1;
    static constexpr int PointsChanged = -2;

    // The master's receipt categories in code order. Empty with an error
    // text when the query fails.
    static QVector<TPCodeItem> LoadCategories(const QSqlDatabase &yakuzai, QString *error = nullptr);
    // Row of the category whose code text equals the code; -1 when none.
    static int CategoryRowOf(const QVector<TPCodeItem> &categories, int code);
    // The result of choosing a category: its code, NoChange when it is not
    // an integer.
    static int ResultOfCategory(const QString &codeText);

    // Copies the selected item rows. Selection ends are grid rows of the
    // item grid (itemRows[i] is grid row i + 1), in either order. Rows then
    // holds the copies and one empty row after them.
    void LoadRows(const QVector<TSinryoRow> &itemRows, int selectionStart, int selectionEnd);
    QVector<TSinryoRow> Rows;
    int FirstItemRow = 0;
    int LastItemRow = 0;

    // Confirmed points change: the prices (column 8) of the copies go back
    // to the selected item rows, in order.
    void WritePrices(QVector<TSinryoRow> &itemRows) const;

    // Points typed into the points editor: digits only, blanks around them
    // allowed. Empty or any other text is no number (no change).
    static std::optional<int> TypedPoints(const QString &text);
    // The whole points the row's own value comes to: drug, amount and point
    // rows as a closed block (at least 1), other kinds truncated.
    static int ComputedPoints(const TSinryoRow &row);
    // The price that makes the row's points move from old to typed: kinds 1
    // and 2 in points, kinds 3 and 4 in yen per unit of quantity (quantity
    // x 10000), other kinds 0. Kinds 3 and 4 without a quantity have none.
    static std::optional<long double> PriceForPoints(int kind, int typed, int computed, int old,
                                                     qint64 quantity4);
    // A price rounded to 4 decimals (ties to even) as its shortest text.
    static QString PriceText(long double price);

    enum class PointsEdit {
        None,     // nothing changed
        Cleared,  // a row without an item: the points cell was emptied
        PriceSet, // column 8 holds the new price, column 10 the typed points
    };
    // Leaving the points editor of a row with the given text.
    static PointsEdit ApplyTypedPoints(TSinryoRow &row, const QString &text);
};
