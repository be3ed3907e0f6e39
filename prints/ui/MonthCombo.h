#pragma once
#include "core/Gengou.h"

#include <QString>

class QComboBox;

// Fills a month choice of the month windows: the months that have monthly
// records, newest first, as era month texts (by default "令和06年04月分")
// with the month (YYYYMM) as item data, the newest chosen. Returns the
// query's error, empty when none; the window shows it when its cursor is
// back.
QString FillMonthCombo(QComboBox *combo, QString (*text)(int) = WarekiNengetuBun);
