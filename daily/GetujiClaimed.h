#pragma once
#include <QString>

// Whether a patient-month's record has anything to claim: points, or the
// points rows they come from. A record left with 0 points and no rows (a day
// cut out to be pasted elsewhere, the work stopped before the patient area)
// is no treatment of the month: the receipts and the monthly reports pass it
// by, while the copayment list still shows it so the clerk can see its money.
//
// The condition for the WHERE of a query that reads T_月次診療 under the
// name `getuji` (the table's own name or its alias). NULL, '' and blanks in
// 保険請求点 count 0, as every number column of the record does.
QString GetujiClaimedSql(const QString &getuji = QStringLiteral("T_月次診療"));
