#pragma once
#include <QString>

class QComboBox;

// Fills a month choice of the month windows: the months that have monthly
// records, newest first, as era month texts with the month (YYYYMM) as
// item data, the newest chosen. Returns the query's error, empty when none;
// the window shows it when its cursor is back.
QString FillMonthCombo(QComboBox *combo);
