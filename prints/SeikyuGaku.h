#pragma once
#include <QString>
#include <QVariant>

// The amount to claim of a patient-month (T_月次診療): drug copay plus copay
// less the deduction, an empty (or non-numeric) amount counting 0. The bills
// (the rows they take and the figure they print) and the copayment list
// read it through here, so that both always agree on who is to pay what.
namespace SeikyuGaku {

// The amount as an SQL expression over the monthly row of the given alias
// ("m" gives "(COALESCE(m.保険薬剤一部負担金額, 0) + ...)").
QString Sql(const QString &alias);

// One stored amount as the rule counts it: 0 when empty.
qint64 Amount(const QVariant &stored);

// The amount to claim of the three amounts.
qint64 Yen(qint64 yakuzai, qint64 itibu, qint64 kojo);
// The same of the three stored values as read.
qint64 Yen(const QVariant &yakuzai, const QVariant &itibu, const QVariant &kojo);

} // namespace SeikyuGaku
