#pragma once
#include "prints/MonthLines.h"

// The municipality report: per municipality (the insurer of a national
// insurance patient) its patient-months by kind of insured person, the
// elderly, and the part that public expense shares. Two versions: the
// rules before October 2002 (Version2 false) and from it.
struct TSichosonRow {
    int CityNo = 0;
    int KokuhoRoho = 1;   // 1 national, 2 elderly
    int ReceptType = 0;
    int HonninKazoku = 0;
    int FutanRate = 0;
    int AgeKind = 0;
    int Kouhi1Law = 0;
    int Kouhi2Law = 0;
    TMonthLine Sums;
};

class TSichosonLines {
public:
    // Reads the month and builds its lines; false with the error text when
    // a query failed. No lines: nothing to print.
    static bool Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                      QString *error);

    // The builds from rows already read: the main rows in the query's
    // order and the public-expense breakdown rows (payers with a law
    // number only) in theirs.
    static QList<TMonthLine> BuildLines(const QList<TSichosonRow> &rows, const QList<TSichosonRow> &breakdown,
                                        const TMonthNames &insurers, bool version2);

    // The category of a main row from October 2002: 0 .. 11, 14 for none.
    static int Category(const TSichosonRow &row);

    static TMonthLayout Layout();
};
