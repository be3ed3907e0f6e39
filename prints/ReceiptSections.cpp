/*
 * Defines the eleven section blocks of the receipt grid and flattens them into printable rows.
 * Each row gets the labels of its code from the rules' RowLabel and, when values are asked for,
 * the count, points and unit price of the matching sums row. ReceiptSectionRows emits rows in the
 * table's order, and TReceiptSheet finds a block's rows by adding up the earlier blocks' code
 * counts, so the two must walk the same table.
 */
#include "prints/ReceiptSections.h"

const std::array<TReceiptSection, 11> &ReceiptSections()
{
    // The table is built once on first call, and the order of each Codes list is the grid's row
    // order.
    static const std::array<TReceiptSection, 11> sections = {{
        {11, {QStringLiteral("11")}, {1110}, true},
        {12, {QStringLiteral("12"), QStringLiteral("再"), QStringLiteral("診")}, {1210, 1280, 1232, 1233, 1234}, false},
        {13, {QStringLiteral("13")}, {1311}, true},
        {14, {QStringLiteral("14"), QStringLiteral("在"), QStringLiteral("宅")}, {1400, 1410, 1420, 1430, 1440, 1450}, false},
        {20, {QStringLiteral("20"), QStringLiteral("投"), QStringLiteral("薬")},
         {2100, 2120, 2200, 2300, 2320, 2520, 2600, 2720}, false},
        {30, {QStringLiteral("30"), QStringLiteral("注"), QStringLiteral("射")}, {3110, 3210, 3310}, false},
        {40, {QStringLiteral("40"), QStringLiteral("処")}, {4020, 4000}, false},
        {50, {QStringLiteral("50"), QStringLiteral("手")}, {5020, 5000}, false},
        {60, {QStringLiteral("60"), QStringLiteral("検")}, {6020, 6000}, false},
        {70, {QStringLiteral("70"), QStringLiteral("画")}, {7010, 7000}, false},
        {80, {QStringLiteral("80"), QStringLiteral("他")}, {8020, 8030, 8000}, false},
    }};
    return sections;
}

std::vector<TReceiptSectionRow> ReceiptSectionRows(const TReceiptData &data, const TReceiptRules &rules,
                                                   bool withValues)
{
    std::vector<TReceiptSectionRow> rows;
    // The vector is reserved for every row of every block: 35 with this table.
    size_t count = 0;
    for (const TReceiptSection &sec : ReceiptSections())
        count += sec.Codes.size();
    rows.reserve(count);
    for (const TReceiptSection &sec : ReceiptSections()) {
        for (size_t r = 0; r < sec.Codes.size(); ++r) {
            TReceiptSectionRow row;
            row.Section = sec.Section;
            row.Code = sec.Codes[r];
            const TReceiptRowLabel label = rules.RowLabel(row.Code);
            row.Column = label.Column;
            row.Name = label.Name;
            row.Mark = label.Mark;
            row.Unit = label.Unit;
            // The block's last row gets the flag, and the sheet draws the block's closing rule
            // under it.
            row.LastOfBlock = r + 1 == sec.Codes.size();
            if (withValues) {
                // Each row finds its own code; under the rules that say so,
                // 11 and 13 take the first sums row of their section.
                const TReceiptSum *sum = nullptr;
                // For 11 and 13 under such rules, the first sums row whose code divided by 100 is
                // the section is used, in data.Sums order: 1112 fills section 11's single row.
                if (sec.AnyCodeOfSection && rules.SectionRowsTakeAnyCode()) {
                    for (const TReceiptSum &s : data.Sums)
                        if (s.Code / 100 == sec.Section) {
                            sum = &s;
                            break;
                        }
                } else {
                    // Otherwise only an exact match of the code is used. No match leaves the row's
                    // values empty.
                    sum = data.sum(row.Code);
                }
                if (sum) {
                    row.Count = sum->Count.toString();
                    row.Points = sum->Points.toString();
                    // The unit price is worked out by the rules from the same sums row that gave
                    // the count and points.
                    row.UnitPrice = rules.UnitPrice(data, *sum);
                }
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}
