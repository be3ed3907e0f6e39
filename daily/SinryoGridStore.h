#pragma once
#include "daily/MonthSum.h"
#include "daily/SinryoPage.h"
#include "daily/SinryoRow.h"
#include "daily/SinryoSections.h"

#include <QList>
#include <QString>
#include <QVector>

// The reads and writes the day page's item grid needs of treatment entry's
// storage: the day page from the work copy, page and row saves with the
// day's points rows (tables and work copies), the whole-day delete, the
// month's points rows and two master look-ups.
class TSinryoGridStore {
public:
    virtual ~TSinryoGridStore() = default;

    // The day page as the grid shows it, ending in the empty typing row.
    virtual QVector<TSinryoRow> LoadPage(int patientID, int yearMonth, int day) = 0;
    // Rewrites the whole (recalculated) day, rows renumbered in page order.
    virtual bool SavePage(int patientID, int yearMonth, int day, const TSinryoPage &page,
                          const TSinryoSections &sections) = 0;
    // Rewrites the given grid rows and the day's points rows.
    virtual bool SaveRows(int patientID, int yearMonth, int day, const TSinryoPage &page,
                          const QList<int> &gridRows, const TSinryoSections &sections) = 0;
    // Deletes every row of the day from the tables and their work copies.
    virtual bool DeleteDay(int patientID, int yearMonth, int day) = 0;
    // The month's points per receipt code from the work copy.
    virtual QVector<TPointsSumRow> MonthPointsRows(int patientID, int yearMonth) = 0;
    // 1 when the master item counts treatment days, else 0.
    virtual int IsTreatmentDayItem(int id) = 0;
    // 医事名称 of a receipt code; empty when none.
    virtual QString SectionNameOf(int code) = 0;
};
