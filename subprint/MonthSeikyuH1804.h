#pragma once
#include "core/report/ReportLayout.h"
#include "prints/MonthSeikyu.h"

#include <QHash>
#include <QRectF>
#include <QSqlDatabase>

#include <array>
#include <memory>

// The bill and payment receipt in the layout valid from April 2006: A4
// portrait, one patient a sheet, the bill above the receipt, with the
// month's points in ten treatment-section boxes.
namespace SeikyuH1804 {

// The first month printed in this layout; B5 is not offered from it on.
constexpr int FirstMonth = 200604;

constexpr int BoxCount = 10;
// Points of the ten section boxes.
using Tensu = std::array<qint64, BoxCount>;

// The box (0 to 9) that takes a section code (the receipt code div 100);
// -1 for a code no box takes (15 to 19, 24, 28, 29, ...).
int BoxOfSection(int section);
// "初・再診料" .. "その他".
QString BoxTitle(int box);

// The month's points of every patient, by box: the sum of 点数 of the
// points rows of each section. False with the error text when the query
// failed.
bool LoadTensu(const QSqlDatabase &iryo, int month, QHash<int, Tensu> *out, QString *error = nullptr);

// The month in full-width digits without a leading zero or blank: "４", "１２".
QString MonthText(int yearMonth);

// The texts of one half of the sheet: the bill (receipt false) or the
// receipt of the same patient.
struct Cell {
    QString TopTitle;   // "医 療 負 担 金 請 求 書" / "医 療 負 担 金 領 収 書"
    QString SeikyuTitle;// "請求金額" / "領収金額"
    bool Han = false;   // the receipt stamp box prints
    QString Month, Name;
    std::array<QString, BoxCount> Boxes; // "#,###": a box without points is empty
    QString Goukei;     // the month's points: 保険請求点 div 10
    QString Yakuzai, Itibu, Sum;
    QString KojoTitle, Kojo, KojoYen; // empty without a deduction
    QString Seikyu;     // Sum - deduction
};
Cell MakeCell(const TMonthSeikyuRow &row, const Tensu &tensu, bool receipt);

} // namespace SeikyuH1804

// The 2006 form designed into a report layout: A4 portrait, margins top 1,
// left 72, right 72, bottom 1. Each page prints the patient of Rows in
// turn; Points gives each patient's section boxes.
class TMonthSeikyuH1804Sheet {
public:
    // One half of the sheet (the bill or the receipt), in report units.
    static constexpr qreal HalfWidth = 648, HalfHeight = 559;
    // The receipt stamp box (ItemHan) in a half, and its corners' radius.
    static constexpr QRectF HanBox{576, 460, 49, 49};
    static constexpr qreal HanCornerRadius = 6;

    explicit TMonthSeikyuH1804Sheet(ReportLayout &rep);
    TMonthSeikyuH1804Sheet(const TMonthSeikyuH1804Sheet &) = delete;
    TMonthSeikyuH1804Sheet &operator=(const TMonthSeikyuH1804Sheet &) = delete;

    QList<TMonthSeikyuRow> Rows;
    QHash<int, SeikyuH1804::Tensu> Points;  // by 患者ID
    bool DatePrint = false;  // the issue-date box prints on both halves
    QString DateLine;        // TMonthSeikyu::DateLine, A4
    QString ClinicAddr, ClinicName, ClinicTel;

    // The clinic block from the clinic row (emptied without one).
    void LoadClinic(const QSqlDatabase &iryo);

    void Rewind() { m_next = 0; }
    bool HasMore() const { return m_next < Rows.size(); }

private:
    void fill(int row);

    int m_next = 0;
    struct Items;
    std::shared_ptr<Items> m_items;
};
