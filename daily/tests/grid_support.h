#pragma once
#include "daily/SinryoGrid.h"
#include "daily/SinryoModel.h"
#include "daily/SinryoModelGridHost.h"

#include <QVariant>


// Treatment entry's model on patient 101, October 2026, day 5, with the
// master fixture loaded, and the item grid over it. Stored beforehand:
// patient 101 day 6 and patient 102 day 5 (one 再診料 row each) and, on
// day 7 of patient 101, a row whose item is not in the master.
struct GridFixture {
    GridFixture();
    TSinryoModel model;
    TSinryoModelGridHost host;
    TSinryoGrid grid;
};

// Loads the master fixture and the patients with their stored rows.
bool LoadGridFixture();

// Rows of a day page in a detail table (T_月次診療明細 or TEMP_月次診療明細).
int StoredRowCount(int patient, int day, const QString &table = QStringLiteral("T_月次診療明細"));
// 行 of a day's rows in order.
QList<int> StoredLines(int patient, int day, const QString &table);
// 点数 of a day's points row for a code; invalid when there is none.
QVariant StoredPoints(int patient, int day, int code, const QString &table = QStringLiteral("T_月次診療点数"));
int StoredPointsRows(int patient, int day, const QString &table = QStringLiteral("T_月次診療点数"));
