#pragma once
#include "core/ui/ListReport.h"

class QSqlDatabase;

// A one-page monthly report on fixed grids: the month read by the
// subclass, one page with the page header (title, clinic, print date).
class TrptMonthPage : public TListReport {
    Q_OBJECT
public:
    explicit TrptMonthPage(QObject *owner = nullptr) : TListReport(owner) {}

    // Reads the month and shows the preview modally (always one page). A
    // failed query throws std::runtime_error with its text.
    bool PreviewMonth(int yearMonth);
    bool BuildMonth(int yearMonth);

protected:
    // Reads the month's data; throws std::runtime_error on a failed query.
    virtual void ReadMonth(const QSqlDatabase &db, int yearMonth) = 0;
    // After the build, before the preview shows.
    virtual void BeforePreview() {}
    // The page header: the report name over the month, clinic and date.
    void AddPageHeader(const QString &name, qreal width, qreal titleHeight);

    bool OpenData() override;
    void StartPass() override { m_done = false; }
    bool HasMorePages() override { return !m_done; }
    void PageDone() override { m_done = true; }

    int m_month = 0;
    QString DateLabel = QStringLiteral("印刷日 ");  // before the print date
    QString NoClinicName;  // printed for the clinic when there is no clinic row

private:
    bool m_done = false;
    QString m_clinic;
    QString m_name;
};
