#pragma once
#include "prints/MonthLines.h"

// The treatment-category summary of social insurance: one month's claims
// by section, treatment class and public-expense law numbers, with the
// section subtotals. Two versions: before October 2002 and from it.
struct TSinryoSyaho {
    int KubunCode = 0;
    int Kouhi1Law = 0;
    int Kouhi2Law = 0;
    int HonninKazoku = 0;
    TMonthLine Sums;

    // The law names and numbers joined by ", "; no law number gives an
    // empty text before October 2002 and "単独" from it.
    static QString LawLabel(int law1, int law2, bool version2);
};

class TKubunSyahoLines {
public:
    static bool Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                      QString *error);

    // The lines of the sub-queries' rows, each list in its query's order.
    // Before October 2002: elderly, insured and family, social insurance
    // with public expense, public expense only. From it: 70 and over 90 %,
    // 80 %, insured, family, under three, elderly 90 %, 80 %, public only.
    static QList<TMonthLine> BuildLines(const QList<QList<TSinryoSyaho>> &queries, const TMonthNames &classes,
                                        bool version2);

    static TMonthLayout Layout(bool version2);
};
