#pragma once
#include "daily/MonthSum.h"
#include "daily/SinryoPage.h"

#include <QString>

// Patient, month and day of the page in the grid.
struct TLoadedPage {
    int PatientID = -1;
    int YearMonth = 0;
    int Day = 0;
};

// What the day page's item grid needs of treatment entry: the page it
// edits, its recalculation and writes (tables and work copies), the
// month's sums and treatment days, and two master look-ups.
class TSinryoGridHost {
public:
    virtual ~TSinryoGridHost() = default;

    // The day page; grid row r is Rows[r - 1].
    virtual TSinryoPage &Page() = 0;
    virtual TLoadedPage LoadedPage() const = 0;
    // Loads the calendar day's page (only when it changed, unless forced).
    virtual void LoadPage(bool force) = 0;
    // Recalculates and writes the rows whose points changed.
    virtual void RecalcPage() = 0;
    // Recalculates and writes the whole day, then sums the month.
    virtual bool SavePage() = 0;
    // After an edit of one row: recalculates, writes it, sums the month.
    virtual bool SaveEditedRow(int gridRow) = 0;
    // Deletes the day from the tables, empties the page, sums the month
    // and takes the page's treatment days off the month.
    virtual bool DeleteDay() = 0;
    // The month's sums per section.
    virtual const TMonthSum &MonthSum() const = 0;

    // The month's treatment days (保険診療日数), held to the month.
    virtual int TreatmentDays() const = 0;
    virtual void SetTreatmentDays(int days) = 0;
    // The days typed in their field.
    virtual void TypeTreatmentDays(int days) { SetTreatmentDays(days); }

    // 1 when the master item counts treatment days, else 0.
    virtual int IsTreatmentDayItem(qint64 id) = 0;
    // 医事名称 of a receipt code; empty when none.
    virtual QString SectionNameOf(int code) = 0;
    // The receipt rows the page is recalculated with.
    virtual const TSinryoSections &Sections() const { return DefaultSinryoSections(); }
};
