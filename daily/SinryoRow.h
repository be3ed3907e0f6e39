#pragma once
#include <QString>
#include <array>

// One item row of a day page as the item grid holds it: thirteen text
// cells. Rows are written from these texts, so a cell that is not a number
// reads as the default the reader states.
enum SinryoCol {
    ColNo = 0,        // row number (drawn)
    ColKubun = 1,     // section name on the first row of a run of equal codes
    ColName = 2,      // 診療行為名
    ColSuryo = 3,     // quantity "###0.00", "-" or empty
    ColTani = 4,      // unit of the master item
    ColKaisu = 5,     // count, "-" when the row takes none
    ColPCode = 6,     // Ｐコード
    ColIjiID = 7,     // 医事ID
    ColTensuYakka = 8, // 点数・薬価
    ColKeisan = 9,    // 計算区分
    ColTensu = 10,    // 点数 of the row
    ColSetKensa = 11, // line within a set examination, 0 otherwise
    ColNissu = 12,    // 1 when the item counts treatment days
    SinryoColCount = 13,
    // Not a grid column: the quantity the row holds while its quantity cell
    // shows "-" (the item takes none), so that saving the row again keeps
    // what was stored, pasted or copied with it.
    ColHeldSuryo = 13,
    SinryoCellCount = 14
};

using TSinryoRow = std::array<QString, SinryoCellCount>;

// The quantity a row is stored with, x 10000: the quantity cell, or while
// it shows "-" the quantity the row holds.
qint64 StoredQuantity(const TSinryoRow &row);

// The longest text a shown column of an item row holds (a grid column is
// at least as wide): row numbers and counts of two digits, the longest
// section name, names of 34 half-width characters, quantities to 9999.99,
// units of four characters, points to 9,999,999. Empty for the columns no
// grid shows.
QString SinryoColumnSample(int col);
