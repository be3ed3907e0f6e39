#pragma once
#include <QtGlobal>

// What the item grid moves in treatment entry's month summary.
class TSinryoGridHost {
public:
    virtual ~TSinryoGridHost() = default;
    // The month's treatment days (保険診療日数).
    virtual int TreatmentDays() const = 0;
    // Sets them, held between 0 and the days of the month.
    virtual void SetTreatmentDays(int days) = 0;
    // The month's points changed: medical cost and automatic copay follow.
    virtual void SetMonthPoints(qint64 points) = 0;
};
