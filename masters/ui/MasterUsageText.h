#pragma once
#include "masters/MasterUsage.h"

#include <QString>

// What a question before a change of the master says when treatment rows
// use items the change takes out: how many (items names them: "ファイルに
// ない薬剤"), in how many patient-months, the first few items and
// patients, and what becomes of those rows. Empty when none is in use.
QString MasterUsageText(const TMasterUsage &usage, const QString &items);
