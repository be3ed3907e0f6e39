#pragma once
#include "core/ui/ListReport.h"
#include "prints/SinryoFutankinList.h"

#include <array>
#include <functional>

// What the programs' copayment lists print differently.
struct TFutankinListStyle {
    std::function<QString(int yearMonth)> Title = SinryoFutankin::Title;
    std::function<QString(int hokenIndex)> HokenLine = SinryoFutankin::HokenLine;
    QString PageFormat = QStringLiteral("ﾍﾟｰｼﾞ ：%1");  // %1: the page number in three digits
    bool GroupedTotals = true;  // the total line with thousands separators
};

// The copayment list 診療負担金一覧表: A4 portrait, 35 lines a page, the
// page's subtotal on every page and the total on the last. It prints the
// lines it is given (the window's grid as shown, unsaved edits included),
// not the database.
class TrptSinryoFutankinList : public TListReport {
    Q_OBJECT
public:
    explicit TrptSinryoFutankinList(QObject *owner = nullptr);
    ~TrptSinryoFutankinList() override;

    static constexpr int LinesPerPage = 35;

    // Builds every page from the lines and shows the preview modally.
    // hokenIndex is the window's insurance choice (0 all kinds, i receipt
    // type i - 1); yearMonth the list's month. False when there was nothing
    // to print (the message has been shown, the report closed).
    bool PreviewGrid(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth);
    // The same without showing the preview (for the print paths of tests).
    bool BuildGrid(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth);

    // Totals of the lines: 医療費, 薬剤負担, 一部負担, 控除, 請求.
    using Sums = std::array<qint64, 5>;
    static Sums ComputeTotals(const QList<TFutankinRow> &rows);

    const TFutankinListStyle Style;

protected:
    TrptSinryoFutankinList(const TFutankinListStyle &style, QObject *owner);

    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;

private:
    void Design();
    void setData(const QList<TFutankinRow> &rows, int hokenIndex, int yearMonth);

    QList<TFutankinRow> m_rows;
    int m_hokenIndex = 0;
    int m_yearMonth = 0;
    int m_next = 0;
    Sums m_pageSums{};
    Sums m_grandSums{};
    QString m_clinic;
    QString m_today;
};

extern TrptSinryoFutankinList *rptSinryoFutankinList;
