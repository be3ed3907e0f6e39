#pragma once
#include "daily/SinryoRow.h"
#include "daily/SinryoSections.h"

#include <QMap>

// An item row: code, calculation kind, price, quantity, count, set line,
// treatment-day flag.
TSinryoRow makeRow(const QString &code, int kind, const QString &price, const QString &quantity,
                   const QString &count, int setLine = 0, int dayItem = 0, qint64 ijiId = 1);

class QSqlDatabase;
// A small clinic: patients 101 (share 3) and 102, a few master items and
// the stored day pages of October 2002. Returns false on a fixture error.
bool loadSinryoFixture(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai);
