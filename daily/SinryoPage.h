#pragma once
#include "daily/SinryoRow.h"
#include "daily/SinryoSections.h"

#include <QList>
#include <QVector>
#include <array>

// Count, points and surcharge points of one receipt section on a day page.
struct TSectionTotal {
    int Count = 0;
    int Points = 0;
    int AddedPoints = 0; // points of surcharge rows (計算区分 2), inside Points
};

// The item rows of one day page and their recalculation. Rows[i] is grid
// row i + 1 (row 0 of the grid is its header); the last row is usually the
// empty row for typing.
class TSinryoPage {
public:
    QVector<TSinryoRow> Rows;
    std::array<TSectionTotal, TSinryoSections::Count> SectionTotals{};
    QList<int> RowsToRewrite; // grid rows whose 点数 changed in the last recalculation
    int PageTotal = 0;
    // The largest points, as an amount, of any row, section or the page in
    // the last recalculation, summed in 64 bits; the totals above are held
    // to the int range, so a page is only stored while this fits the
    // receipt (FitsReceipt).
    qint64 LargestPoints = 0;

    // Recomputes 点数 of every row, the section totals and the page total.
    // Drug and amount rows form blocks that are rounded together and closed
    // by a row with a count.
    void RecalcPage(const TSinryoSections &sections);
    // True when every row, section and the page total of the last
    // recalculation fit the receipt's points boxes.
    bool FitsReceipt() const;

    static int GridRowOf(int index) { return index + 1; }
    static int IndexOf(int gridRow) { return gridRow - 1; }
};
