/*
 * Builds the bill sheets of one month from SeikyuH1804::FirstMonth on, as a TListReport.
 * PreviewMonth calls BuildMonth, which stores the month, type and date choice and then calls the
 * base Build. OpenData reads those stored values, so they must be set before Build runs. StartPass
 * rewinds the sheet and HasMorePages asks it for more, and the global pointer names the latest
 * report.
 */
#include "subprint/ui/RepMonthSeikyuA4_H1804.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"

TrptMonthSeikyuA4_H1804 *rptMonthSeikyuA4_H1804 = nullptr;

// The sheet draws on this report's LightRep1 layout.
TrptMonthSeikyuA4_H1804::TrptMonthSeikyuA4_H1804(QObject *owner) : TListReport(owner), m_sheet(LightRep1)
{
    rptMonthSeikyuA4_H1804 = this;
    // The printer comes from the print dialog; a print run goes to its end.
    UseMenuPrinter = false;
    Cancellable = false;
    NoDataText = QStringLiteral("印刷するデータが見つかりませんでした。");
}

TrptMonthSeikyuA4_H1804::~TrptMonthSeikyuA4_H1804()
{
    if (rptMonthSeikyuA4_H1804 == this)
        rptMonthSeikyuA4_H1804 = nullptr;
}

bool TrptMonthSeikyuA4_H1804::PreviewMonth(int month, int receptType, bool datePrint)
{
    if (!BuildMonth(month, receptType, datePrint))
        return false;
    ShowPreview();
    return true;
}

bool TrptMonthSeikyuA4_H1804::BuildMonth(int month, int receptType, bool datePrint)
{
    m_month = month;
    m_type = receptType;
    m_sheet.DatePrint = datePrint;
    return Build();
}

bool TrptMonthSeikyuA4_H1804::OpenData()
{
    const QSqlDatabase db = TDM1::DBIryo();
    // The date box carries the era of the day it is printed.
    m_sheet.DateLine = TMonthSeikyu::DateLine(DateToInt(Clock::today()), TMonthSeikyuPaper::A4);
    m_sheet.LoadClinic(db);
    QString error;
    // Clinic, rows and points all go into the sheet; if either load fails, the rows are cleared so
    // no partial set is printed.
    if (!TMonthSeikyu::Load(db, m_month, m_type, false, &m_sheet.Rows, &error, TMonthSeikyuSelect::Every)
        || !SeikyuH1804::LoadTensu(db, m_month, &m_sheet.Points, &error)) {
        Messages::error(error);
        m_sheet.Rows.clear();
        return false;
    }
    // The progress moves one step per patient row.
    ProgressMaximum = int(m_sheet.Rows.size());
    ProgressStep = 1;
    // No rows returns false, so there is nothing to print.
    return !m_sheet.Rows.isEmpty();
}

void TrptMonthSeikyuA4_H1804::StartPass() { m_sheet.Rewind(); }

bool TrptMonthSeikyuA4_H1804::HasMorePages() { return m_sheet.HasMore(); }
