#pragma once
#include "prints/MonthLines.h"

// The social-insurance fee claim (診療報酬請求書): one month's outpatient
// claims per insured category and insurer law number on fixed rows, the
// public-expense combinations listed by law name, and the totals. Two
// versions: before October 2002 (32 fixed rows) and from it (74 rows).

// One grouped row of the month with its classification.
struct TSyahoHousyu : TMonthLine {
    // Keys of the group.
    int ReceptType = 0;    // レセプト様式
    int Kouhi1Law = 0;
    int Kouhi2Law = 0;
    int InsurerLaw = 0;    // the two leading digits of the 8-digit insurer number
    int HonninKazoku = 0;
    int SyokumuJiyu = 0;
    int AgeKind = 0;       // 2 = 70 and over 90 %, 1 = 80 %, 3 = under three

    // Derived from the keys by DeriveFlags.
    bool Genbaku = false;
    bool LocalSubsidy = false;
    int InsuranceGroup = 1;

    // The classification: the fixed row, the public-expense list
    // (1 with insurance, 2 public with public, 3 public alone) and whether
    // the group counts in the line 43(原爆); -1 for none.
    int RowIndex = -1;
    int KouhiKind = -1;
    int GenbakuLine = -1;

    void DeriveFlags();
    void Classify(bool version2);

    // The law name and number of each public law number that is not 0,
    // joined by ", ".
    static QString LawLabel(int law1, int law2);
    // The keys as the message about unclassified groups names them.
    QString KeyText(bool version2) const;
};

class TSyahoHousyuLines {
public:
    // Reads and classifies the month's groups and builds the lines; groups
    // that fit no row and no list are returned in unfit. False with the
    // error text when the query failed. No groups: no lines.
    static bool Build(const QSqlDatabase &db, int yearMonth, bool version2, QList<TMonthLine> *lines,
                      QList<TSyahoHousyu> *unfit, QString *error);

    // The lines of groups already classified, in their order.
    static QList<TMonthLine> BuildLines(const QList<TSyahoHousyu> &groups, bool version2);

    // The fixed rows, titles and kinds, with zero sums.
    static QList<TMonthLine> RowTitles(bool version2);

    // The message about groups that fit no row; empty when there are none.
    static QString UnfitMessage(const QList<TSyahoHousyu> &unfit, bool version2);

    static TMonthLayout Layout();
};
