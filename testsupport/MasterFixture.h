#pragma once
#include <QSqlDatabase>

// A small points/drug master for the treatment-entry tests: single items
// of several groups (half-width katakana names, one with an apostrophe,
// one with a percent sign), two set examinations and two presets.
namespace MasterFixture {

// Item IDs of the fixture.
enum : int {
    Syosin = 1,      // 1110 初診料, kind 1, counts treatment days
    Saisin = 2,      // 1210 再診料, kind 1, counts treatment days
    Gaster = 3,      // 2100 12.3 yen, preset quantity 3
    Calonal = 4,     // 2100 5.0 yen
    NyouKensa = 5,   // 6000
    KetuEki = 6,     // 6020
    KensaKasan = 7,  // 6999
    Gazou = 8,       // 7000
    Keikan = 9,      // 5999
    Cream = 10,      // 2300 name with an apostrophe
    Eki100 = 11,     // 2300 "100%ｴｷ"
    Eki1000 = 12,    // 2300 "1000ｴｷ"
    Mucosta = 13,    // 2100 10 yen
};

// Fills the master database (YakuzaiData) with the fixture; false on error.
bool Load(const QSqlDatabase &yakuzai);

} // namespace MasterFixture
