#pragma once
#include "daily/SinryoSections.h"

#include <QVector>
#include <array>

// One row of the month's points per receipt code, as summed from the day
// points rows of a patient-month.
struct TPointsSumRow {
    int Code = 0;
    qint64 Points = 0;
    qint64 Count = 0;
    qint64 Added = 0;
};

// The month's sums per receipt section: what the section summary shows.
struct TMonthSection {
    bool HasUnitPrice = false; // only the "×" sections show one
    qint64 UnitPrice = 0;
    qint64 Count = 0;
    qint64 Total = 0;
};

class TMonthSum {
public:
    std::array<TMonthSection, TSinryoSections::Count> Sections{};
    qint64 MonthPoints = 0;

    // Sums the rows (ordered by code); codes without a section are left out.
    void Sum(const QVector<TPointsSumRow> &rows, const TSinryoSections &sections);
};
