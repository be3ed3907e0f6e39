#pragma once
#include "core/ui/ListReport.h"
#include "subprint/MonthSeikyuH1804.h"

// The print program's bill and payment receipt of a month from April 2006:
// every patient month of the receipt type, zero bills included, one A4
// sheet each. Printing marks nothing as issued and cannot be cancelled.
class TrptMonthSeikyuA4_H1804 : public TListReport {
    Q_OBJECT
public:
    explicit TrptMonthSeikyuA4_H1804(QObject *owner = nullptr);
    ~TrptMonthSeikyuA4_H1804() override;

    // Builds the sheets and previews them modally; false when there was
    // nothing to print (the message has been shown, the report closes).
    bool PreviewMonth(int month, int receptType, bool datePrint);
    // The build step alone, without showing the preview.
    bool BuildMonth(int month, int receptType, bool datePrint);

    const TMonthSeikyuH1804Sheet &sheet() const { return m_sheet; }

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;

private:
    TMonthSeikyuH1804Sheet m_sheet;
    int m_month = 0;
    int m_type = 0;
};

extern TrptMonthSeikyuA4_H1804 *rptMonthSeikyuA4_H1804;
