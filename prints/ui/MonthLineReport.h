#pragma once
#include "core/ui/ListReport.h"
#include "prints/MonthLines.h"

#include <functional>

// A line-list monthly report: the lines of its builder laid out by its
// layout on a 56-row grid under the page header and column headings.
class TrptMonthLines : public TListReport {
    Q_OBJECT
public:
    // Builds the lines of a month, adding the warnings to show after the
    // build; false with the error when a query failed.
    using Builder = std::function<bool(const QSqlDatabase &, int, QList<TMonthLine> *, QStringList *, QString *)>;

    TrptMonthLines(const TMonthLayout &layout, Builder builder, QObject *owner = nullptr);

    // Builds the month and shows the preview modally; false when there was
    // nothing to print (the report has closed). A failed query throws
    // std::runtime_error with its text; the report is then left to the caller.
    bool PreviewMonth(int yearMonth);
    bool BuildMonth(int yearMonth);

    const QList<TMonthLine> &Lines() const { return m_lines; }

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;
    void PageDone() override;

private:
    void Design();

    TMonthLayout m_layout;
    Builder m_builder;
    int m_month = 0;
    QList<TMonthLine> m_lines;
    QList<QList<int>> m_pages;
    int m_page = 0;
    QString m_clinic;
};
