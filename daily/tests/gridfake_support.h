#pragma once
#include "daily/SinryoGridHost.h"
#include "daily/SinryoGridStore.h"
#include "daily/SinryoSections.h"

#include <QMap>
#include <QSqlDatabase>

// The receipt rows of the shared code table, as the grid's arithmetic reads them.
class CodeTableSections : public TSinryoSections {
public:
    int IndexOf(int code) const override;
    int CodeOf(int section) const override;
    bool Marked(int section) const override;
    QString Unit(int section) const override;
};

// Month summary stand-in: treatment days held in 0..31, the last month points.
class FakeGridHost : public TSinryoGridHost {
public:
    int days = 0;
    qint64 monthPoints = -1;
    int TreatmentDays() const override { return days; }
    void SetTreatmentDays(int d) override;
    void SetMonthPoints(qint64 points) override { monthPoints = points; }
};

// Keeps day pages in memory; master look-ups read the master database.
class MemoryGridStore : public TSinryoGridStore {
public:
    explicit MemoryGridStore(const QSqlDatabase &yakuzai) : m_yakuzai(yakuzai) {}

    QMap<int, QVector<TSinryoRow>> pages;         // by day: the saved rows
    QMap<int, QMap<int, int>> points;             // by day: points by section code
    QList<int> deletedDays;
    int pageSaves = 0;
    int rowSaves = 0;

    QVector<TSinryoRow> LoadPage(int patientID, int yearMonth, int day) override;
    bool SavePage(int patientID, int yearMonth, int day, const TSinryoPage &page,
                  const TSinryoSections &sections) override;
    bool SaveRows(int patientID, int yearMonth, int day, const TSinryoPage &page, const QList<int> &gridRows,
                  const TSinryoSections &sections) override;
    bool DeleteDay(int patientID, int yearMonth, int day) override;
    QVector<TPointsSumRow> MonthPointsRows(int patientID, int yearMonth) override;
    int IsTreatmentDayItem(int id) override;
    QString SectionNameOf(int code) override;

private:
    void keepPoints(int day, const TSinryoPage &page, const TSinryoSections &sections);
    QSqlDatabase m_yakuzai;
};
