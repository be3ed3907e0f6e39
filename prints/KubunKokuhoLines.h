#pragma once
#include "prints/MonthLines.h"

// The treatment-category summary of national insurance: per municipality
// one line per treatment class, insurance kind and public-expense pair.
// Grouped rows are merged in memory; two versions, before October 2002
// (Version2 false) and from it.
struct TKubunKokuhoRow {
    int CityNo = 0;
    int ReceptType = 0;
    int AgeKind = 0;
    int FutanRate = 0;
    int HonninKazoku = 0;
    int KubunCode = 0;
    int Kouhi1Law = 0;
    int Kouhi2Law = 0;
    TMonthLine Sums;
};

class TKubunKokuhoLines {
public:
    static bool Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                      QString *error);

    // Rows merged by municipality, class, type and law pair (from October
    // 2002 also by age kind, and for age kind 0 by family or share).
    static QList<TKubunKokuhoRow> Merge(const QList<TKubunKokuhoRow> &rows, bool version2);
    static QList<TMonthLine> BuildLines(const QList<TKubunKokuhoRow> &merged, const TMonthNames &insurers,
                                        const TMonthNames &classes, bool version2);

    static QString TopLabel(const TKubunKokuhoRow &row, bool version2);
    static QString MidLabel(const TKubunKokuhoRow &row);

    static TMonthLayout Layout(bool version2);
};
