#pragma once
#include "masters/Registration.h"

#include <optional>

// The four registration tables.
const TRegTable &HobetuTable();      // T_法別番号: law numbers 1 to 99
const TRegTable &IjiTable();         // Ｐコード: medical-affairs categories
const TRegTable &SinryoKubunTable(); // T_診療区分: treatment classes 1 to 99
const TRegTable &SichosonTable();    // T_保険者マスター: insurers

// The category window's attribute choice for the text of its code field:
// 0 to 5 select that entry, -1 clears the choice (no number), nothing
// leaves the choice as it is (another digit).
std::optional<int> IjiAttributeChoice(const QString &codeText);

// Adds every insurer number of the patient register that has no insurer
// record, numbers compared by their eight-digit form; names stay empty.
// Returns how many were added, -1 on a database error (nothing added).
int AddMissingInsurers(const QSqlDatabase &db, QString *error = nullptr);
// The result line of the back-fill: "追加する保険者番号はありませんでした"
// or "２件追加しました".
QString AddedInsurersText(int count);
