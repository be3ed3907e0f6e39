#pragma once
#include "prints/ReceiptRules.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The section grids of the receipt: eleven blocks of fixed rows, 11 初診 to
// 80 その他, each row with its label from the rules' receipt-row table and
// the month's sums of its own receipt code.

struct TReceiptSection {
    int Section;                 // 11 .. 80
    QStringList Strip;           // the block's label strip, top down
    std::vector<int> Codes;      // the rows' receipt codes in grid order
    bool AnyCodeOfSection;       // the single row takes the section's first code (11, 13)
};

// The blocks in form order.
const std::array<TReceiptSection, 11> &ReceiptSections();

// One grid row as it prints.
struct TReceiptSectionRow {
    int Section = 0;
    int Code = 0;         // the row's receipt code
    QString Column;       // the column text ("21"), blanks when none
    QString Name;         // 再診
    QString Mark;         // "×" or empty
    QString Unit;         // the unit as the rules' table prints it
    QString UnitPrice;
    QString Count;
    QString Points;
    bool LastOfBlock = false;
};

// Every row of every block. Values are filled when withValues is set (the
// patient's first sheet, not in the up-to-the-disease-column mode); a row
// whose code has no sums stays empty.
std::vector<TReceiptSectionRow> ReceiptSectionRows(const TReceiptData &data, const TReceiptRules &rules,
                                                   bool withValues);
