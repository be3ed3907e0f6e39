#pragma once
#include "daily/SinryoSections.h"

#include <QVector>
#include <array>
#include <map>

// One row of the month's points per receipt code, as summed from the day
// points rows of a patient-month.
struct TPointsSumRow {
    int Code = 0;
    qint64 Points = 0;
    qint64 Count = 0;
    qint64 Added = 0;
};

// One points row of a day as stored.
struct TDayPointsRow {
    int Day = 0;
    TPointsSumRow Row;
};

// The points rows of one patient-month, kept per day with their sums per
// receipt code, so that after a day was written only that day's rows need
// to be read again. Rows() gives what summing the stored rows per code
// gives.
class TMonthPoints {
public:
    bool Holds(int patientID, int yearMonth) const
    {
        return m_loaded && m_patientID == patientID && m_yearMonth == yearMonth;
    }
    void Clear();
    // Every points row of the month.
    void SetMonth(int patientID, int yearMonth, const QVector<TDayPointsRow> &rows);
    // The rows of one day now, in place of those held for it.
    void SetDay(int day, const QVector<TPointsSumRow> &rows);
    // Per receipt code, ascending; only codes that have rows.
    QVector<TPointsSumRow> Rows() const;

private:
    struct CodeSum {
        TPointsSumRow Sum;
        int Rows = 0;
    };
    void add(const TPointsSumRow &r, int sign);

    bool m_loaded = false;
    int m_patientID = 0;
    int m_yearMonth = 0;
    std::map<int, QVector<TPointsSumRow>> m_days;
    std::map<int, CodeSum> m_codes;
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
