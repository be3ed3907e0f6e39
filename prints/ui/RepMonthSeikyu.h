#pragma once
#include "core/ui/ListReport.h"
#include "prints/MonthSeikyu.h"
#include "prints/MonthSeikyuSheet.h"

#include <optional>

// The bill and payment-receipt forms of a treatment month and receipt
// type. Previewing marks nothing; a print run that ended well marks the
// patients of the printed pages as issued, in one transaction.
class TrptMonthSeikyu : public TListReport {
    Q_OBJECT
public:
    TrptMonthSeikyu(TMonthSeikyuPaper paper, QObject *owner);

    // Builds the forms and previews them modally; false when nothing was
    // found (the message has been shown and the report closes). mode 1:
    // only the forms not issued yet, 2: all.
    bool PreviewMonth(int month, int mode, int receptType);
    // The build step alone, without showing the preview.
    bool BuildMonth(int month, int mode, int receptType);

    const TMonthSeikyuSheet &sheet() const { return m_sheet; }

    // What the print program changes: the patient months taken, whether a
    // print run marks them issued, and the date line's choice (unset: the
    // main program's setting).
    TMonthSeikyuSelect Select = TMonthSeikyuSelect::Claims;
    bool MarkIssued = true;
    std::optional<bool> DatePrint;

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;
    void PrintFinished(bool ok) override;

private:
    TMonthSeikyuSheet m_sheet;
    int m_month = 0;
    int m_mode = 1;
    int m_type = 0;
    QList<TGetujiPrinted> m_printed;  // patients of the pages sent to the printer
};

// A4 landscape, two patients a sheet.
class TrptMonthSeikyuA4 : public TrptMonthSeikyu {
    Q_OBJECT
public:
    explicit TrptMonthSeikyuA4(QObject *owner = nullptr);
    ~TrptMonthSeikyuA4() override;
};

// B5 portrait, one patient a sheet.
class TrptMonthSeikyuB5 : public TrptMonthSeikyu {
    Q_OBJECT
public:
    explicit TrptMonthSeikyuB5(QObject *owner = nullptr);
    ~TrptMonthSeikyuB5() override;
};

extern TrptMonthSeikyuA4 *rptMonthSeikyuA4;
extern TrptMonthSeikyuB5 *rptMonthSeikyuB5;
