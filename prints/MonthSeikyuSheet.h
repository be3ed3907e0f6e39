#pragma once
#include "core/report/ReportLayout.h"
#include "prints/MonthSeikyu.h"

#include <functional>

// The bill and payment-receipt form designed into a report layout: A4
// landscape with two patients a sheet side by side (a blue dashed cut line
// between them), or B5 portrait with one patient a sheet; in each column
// the bill above the receipt of the same patient. The cells are filled
// from Rows in order; past the last patient a cell prints a blank form.
class TMonthSeikyuSheet {
public:
    TMonthSeikyuSheet(ReportLayout &rep, TMonthSeikyuPaper paper);
    TMonthSeikyuSheet(const TMonthSeikyuSheet &) = delete;
    TMonthSeikyuSheet &operator=(const TMonthSeikyuSheet &) = delete;

    TMonthSeikyuPaper paper() const { return m_paper; }

    // The row of the amount claimed (請求金額 / 領収金額) in a cell, A4: its
    // top and height, the amounts block's left and right edges. Its double
    // rules keep 1 mm from the label's full size and the amount's.
    static constexpr qreal SeikyuTop = 328, SeikyuHeight = 34, BlockLeft = 80, BlockRight = 385;
    // The month line and the amounts block's head row (A4; B5 lower).
    static constexpr qreal MonthTop = 150, HeadTop = 170;

    QList<TMonthSeikyuRow> Rows;
    bool DatePrint = true;   // the date line prints
    QString DateLine;        // TMonthSeikyu::DateLine
    QString Clinic;          // TMonthSeikyu::ClinicBlock
    // Called when the receipt cell of a patient has been filled (the
    // patient's bill and receipt are on the page being rendered).
    std::function<void(const TMonthSeikyuRow &)> OnReceipt;

    // Back to the first patient.
    void Rewind() { m_next = 0; }
    bool HasMore() const { return m_next < Rows.size(); }
    // Sheets the rows fill.
    int SheetCount() const;

private:
    void fill(int row);

    TMonthSeikyuPaper m_paper;
    int m_next = 0;
    struct Items;
    std::shared_ptr<Items> m_items;
};
