#pragma once
#include "prints/HokenSyaLines.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariant>

// The print program's insurer report (保険者別報告書): the month's kinds of
// social insurance (types 0, 1, 3, 5, 6, 9) and national insurance (2, 4,
// 7, 8, 10) with the social copayments of the month and of the month
// before recomputed from the points, the patient-months paid in full on
// their own line, the claims and the previous month's claims.
namespace Sub::HokenSya2 {

// Rows of each block on the page, the last one the subtotal.
constexpr int BlockRows = 20;

// The copayment of a social patient-month recomputed from its 保険請求点
// (yen) and the insurer's share in tenths: the yen rounded half up to 10
// yen; 0 for a share that is 0, negative, NULL or not a number.
qint64 RecalcFutan(qint64 seikyuYen, const QVariant &rate);

// "00:社保本人": the receipt type's code and name; empty for an unknown type.
QString StyleLabel(int receptType);
// The label of a law number: the law name and the number in ｢｣ (生保｢12｣).
QString LawLabel(int law, const QString &name);
// "00:社保本人 70以上８割:生保｢12｣": type, a blank, the age text, then ":"
// and the law label when the law is registered.
QString SyahoLabel(int receptType, int ageType, const QString &lawLabel);
// "08:国保退職,家族,名｢54｣": type, the age text after a blank, the
// family of type 8 and the law label after commas.
QString KokuhoLabel(int receptType, int ageType, int honninKazoku, const QString &lawLabel);

// The page of the month; false with the error when a query failed.
bool Build(const QSqlDatabase &db, int yearMonth, THokenSyaSheet *sheet, QString *error);

// The page's texts and sizes.
THokenSyaStyle Style();

} // namespace Sub::HokenSya2
