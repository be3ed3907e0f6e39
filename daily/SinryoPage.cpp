/*
 * Recalculates a day page by walking its rows in order. Drug and amount rows gather into blocks
 * whose values are summed and rounded once, by the row that closes the block. The resulting 点数 is
 * written back into each row, and changed rows are listed for rewriting. Section and page sums are
 * kept in 64 bits, held at the ends of the range, then clamped to int. LargestPoints keeps the
 * unclamped magnitudes, so FitsReceipt can refuse a page whose clamped totals would be wrong.
 */
#include "daily/SinryoPage.h"
#include "daily/SinryoCalc.h"

#include <limits>

using namespace SinryoCalc;

namespace {

// Kinds 3 and 4 count as amounts: a row of one following a row of the other continues the same
// block.
bool isAmountKind(int kind) { return kind == 3 || kind == 4; }

// Sums that cannot wrap: they stop at the ends of the 64-bit range.
qint64 addHeld(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return r;
}

// qAbs of the minimum would overflow, so it is held at the maximum.
qint64 magnitude(qint64 v) { return v == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : qAbs(v); }

int heldToInt(qint64 v)
{
    return int(qBound(qint64(std::numeric_limits<int>::min()), v, qint64(std::numeric_limits<int>::max())));
}

// The first two characters of the code as a number, -1 when they are none.
int codePrefix(const QString &code)
{
    return CellInt(code.trimmed().left(2), -1);
}

} // namespace

void TSinryoPage::RecalcPage(const TSinryoSections &sections)
{
    double block = 0.0;
    int prevSection = -1;
    // Starts different from prevSection; prevSection -1 means no row has been counted yet, so the
    // block-end check is skipped for the first row.
    int lastSection = -2;
    int prevPrefix = -1;
    PageTotal = 0;
    LargestPoints = 0;
    RowsToRewrite.clear();
    SectionTotals.fill(TSectionTotal{});
    struct Sum {
        qint64 Count = 0, Points = 0, Added = 0;
    };
    std::array<Sum, TSinryoSections::Count> sums{};
    qint64 pageTotal = 0;

    for (int i = 0; i < Rows.size(); ++i) {
        TSinryoRow &row = Rows[i];
        // The row before had a code without a section: its block ends.
        if (prevSection != -1 && prevSection != lastSection)
            block = 0.0;

        bool codeOk = false;
        const int code = CellInt(row[ColPCode], 0, &codeOk);
        // Rows whose code is no number, such as the empty typing row, are skipped and leave
        // lastSection as it was.
        if (!codeOk)
            continue;
        const int s = sections.IndexOf(code);
        lastSection = s;
        if (s < 0 || s >= TSinryoSections::Count)
            continue;

        // The row directly above is compared even when it was skipped; the first row compares with
        // kind 0.
        const int prevKind = i == 0 ? 0 : CellInt(Rows[i - 1][ColKeisan], 0);
        const int kind = CellInt(row[ColKeisan], 0);
        // The same kind continues the block, except for a drug row (kind 1) whose two-digit code
        // prefix differs from the last counted row's, or a row with a set examination mark.
        if (prevKind == kind) {
            if (kind == 1 && codePrefix(row[ColPCode]) != prevPrefix)
                block = 0.0;
            else if (CellInt(row[ColSetKensa], 0) != 0)
                block = 0.0;
        } else if (!(isAmountKind(prevKind) && isAmountKind(kind))) {
            block = 0.0;
        }

        const std::optional<qint64> price = CellDecimal(row[ColTensuYakka]);
        if (!price)
            continue;
        const std::optional<qint64> quantity = CellDecimal(row[ColSuryo]);
        double value = RowValue(kind, quantity.value_or(0), *price);
        block += value;

        int n = 0;
        const int kaisu = CellInt(row[ColKaisu], 0);
        if (kind == 1 || isAmountKind(kind)) {
            const int count = CellInt(row[ColKaisu], 1);
            // A drug row closes its block only with a nonzero 回数; an amount row closes it with any
            // 回数 text. An open row gets 点数 0 and n 0, so the whole block lands on the closing row,
            // multiplied by its count.
            const bool closes = kind == 1 ? kaisu != 0 : !row[ColKaisu].trimmed().isEmpty();
            int points = 0;
            if (closes) {
                points = BlockPoints(block);
                value = points;
                n = count;
                block = 0.0;
            }
            if (!(kaisu == n && CellInt(row[ColTensu], 0) == points)) {
                row[ColTensu] = QString::number(points);
                RowsToRewrite.append(GridRowOf(i));
            }
        } else {
            // Other kinds stand alone: their value is truncated, multiplied by 回数, and the block
            // restarts after them.
            n = kaisu;
            const int whole = TruncToInt(value);
            if (qint64(CellInt(row[ColTensu], 0)) != qint64(whole) * n) {
                row[ColTensu] = QString::number(whole);
                RowsToRewrite.append(GridRowOf(i));
            }
            block = 0.0;
        }

        // Both factors are ints: their product is exact in 64 bits.
        const qint64 points = qint64(TruncToInt(value)) * n;
        LargestPoints = qMax(LargestPoints, magnitude(points));
        Sum &total = sums[std::size_t(s)];
        // Surcharge rows (kind 2) add their points to Added instead of their count to Count;
        // Points includes them either way.
        if (kind == 2)
            total.Added = addHeld(total.Added, points);
        else
            total.Count = addHeld(total.Count, n);
        total.Points = addHeld(total.Points, points);
        pageTotal = addHeld(pageTotal, points);

        prevSection = s;
        // The prefix is kept only from counted rows; it decides the drug-block break on the next
        // row.
        prevPrefix = codePrefix(row[ColPCode]);
    }

    for (int s = 0; s < TSinryoSections::Count; ++s) {
        const Sum &sum = sums[std::size_t(s)];
        TSectionTotal &total = SectionTotals[std::size_t(s)];
        // Clamped to int for display and storage; the magnitudes added to LargestPoints below are
        // the unclamped ones.
        total.Count = heldToInt(sum.Count);
        total.Points = heldToInt(sum.Points);
        total.AddedPoints = heldToInt(sum.Added);
        LargestPoints = qMax(LargestPoints, qMax(magnitude(sum.Points), magnitude(sum.Added)));
    }
    PageTotal = heldToInt(pageTotal);
    LargestPoints = qMax(LargestPoints, magnitude(pageTotal));
}

bool TSinryoPage::FitsReceipt() const
{
    return LargestPoints <= MaxPoints;
}
