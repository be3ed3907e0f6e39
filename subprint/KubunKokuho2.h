#pragma once
#include "prints/MonthLines.h"

#include <QStringList>

// The print program's national-insurance category summary (診療区分別総括
// （国保）): per insurer of the month's national patients (types 2, 4, 7, 8,
// 10) one line per public-expense law, age kind, share, type and treatment
// class; the late-stage elderly insurers (numbers beginning with 39)
// grouped by prefecture on pages of their own after them.
namespace Sub::KubunKokuho2 {

// Patient-months of the month's national patients that no line counts.
struct TLeftOut {
    int NoInsurer = 0;        // no insurer number
    int InsurerMissing = 0;   // insurer not registered (late-stage elderly aside)
    int ClassMissing = 0;     // treatment class not registered
    bool Any() const { return NoInsurer + InsurerMissing + ClassMissing > 0; }
    // The message naming them; empty when there are none.
    QString Message() const;
};

// The kind text of a line: 国 or 老 (type 4), for age kinds 1 and 2 then
// 70 (insurers) or 75 (prefectures) and the share paid by the insurer:
// 国708割, 老759割.
QString KindText(int receptType, int ageType, int rate, bool prefecture);
// The middle text: the law number of slot 1, or 単 with the patient's
// share when there is none: 単3割.
QString MidText(int law1, int rate);

// The month's lines: an insurer's or prefecture's heading (kind 1) and
// its detail lines (kind 3). False with the error when a query failed.
bool Build(const QSqlDatabase &db, int yearMonth, QList<TMonthLine> *lines, TLeftOut *leftOut, QString *error);

TMonthLayout Layout();

} // namespace Sub::KubunKokuho2
