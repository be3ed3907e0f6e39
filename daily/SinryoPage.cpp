#include "daily/SinryoPage.h"
#include "daily/SinryoCalc.h"

using namespace SinryoCalc;

namespace {

bool isAmountKind(int kind) { return kind == 3 || kind == 4; }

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
    int lastSection = -2;
    int prevPrefix = -1;
    PageTotal = 0;
    RowsToRewrite.clear();
    SectionTotals.fill(TSectionTotal{});

    for (int i = 0; i < Rows.size(); ++i) {
        TSinryoRow &row = Rows[i];
        // The row before had a code without a section: its block ends.
        if (prevSection != -1 && prevSection != lastSection)
            block = 0.0;

        bool codeOk = false;
        const int code = CellInt(row[ColPCode], 0, &codeOk);
        if (!codeOk)
            continue;
        const int s = sections.IndexOf(code);
        lastSection = s;
        if (s < 0 || s >= TSinryoSections::Count)
            continue;

        const int prevKind = i == 0 ? 0 : CellInt(Rows[i - 1][ColKeisan], 0);
        const int kind = CellInt(row[ColKeisan], 0);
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
            n = kaisu;
            const int whole = TruncToInt(value);
            if (qint64(CellInt(row[ColTensu], 0)) != qint64(whole) * n) {
                row[ColTensu] = QString::number(whole);
                RowsToRewrite.append(GridRowOf(i));
            }
            block = 0.0;
        }

        TSectionTotal &total = SectionTotals[s];
        const int points = TruncToInt(static_cast<long double>(TruncToInt(value)) * n);
        if (kind == 2)
            total.AddedPoints += points;
        else
            total.Count += n;
        total.Points += points;
        PageTotal += points;

        prevSection = s;
        prevPrefix = codePrefix(row[ColPCode]);
    }
}
