/*
 * Forms the common frame of the one-page monthly reports. A subclass calls AddPageHeader while it
 * designs, to add the title, clinic and date panel. BuildMonth stores the month and runs Build;
 * OpenData then reads the clinic name and lets the subclass's ReadMonth load the month.
 * PreviewMonth gives the subclass BeforePreview after the build and before the preview shows.
 */
#include "prints/ui/MonthPageReport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/IryoKikan.h"
#include "prints/MonthLines.h"

void TrptMonthPage::AddPageHeader(const QString &name, qreal width, qreal titleHeight)
{
    const ReportFont body(QStringLiteral("ＭＳ ゴシック"), 10);
    m_name = name;
    // The panel is the title height plus one 17-point row for the clinic and the date.
    ReportPanel &head = LightRep1.addPanel(QStringLiteral("LRLayoutPanel1"), ReportPanel::Align::Top,
                                           titleHeight + 17);
    ReportItem &title = head.addItem(QStringLiteral("ItemTitle"), 0, 0, width, titleHeight);
    title.setFont(ReportFont(QStringLiteral("ＭＳ 明朝"), 12, true))
        .setAlignment(ReportItem::HAlign::Center, ReportItem::VAlign::Bottom)
        .setWordWrap(true);
    ReportItem &clinic = head.addItem(QStringLiteral("itemIryoKikan"), 0, titleHeight, 252, 17);
    clinic.setFont(body);
    ReportItem &date = head.addItem(QStringLiteral("itemDate"), width - 252, titleHeight, 252, 17);
    date.setFont(body).setAlignment(ReportItem::HAlign::Right);
    // Filled before each print, from the name, month and clinic stored on the report.
    head.beforePrint = [this, &title, &clinic, &date](const PrintEvent &) {
        title.setText(MonthReportTitle(m_name, m_month));
        clinic.setText(m_clinic);
        date.setText(DateLabel + Clock::today().toString(QStringLiteral("yyyy/MM/dd")));
    };
}

bool TrptMonthPage::PreviewMonth(int yearMonth)
{
    if (!BuildMonth(yearMonth))
        return false;
    BeforePreview();
    ShowPreview();
    return true;
}

bool TrptMonthPage::BuildMonth(int yearMonth)
{
    m_month = yearMonth;
    return Build();
}

bool TrptMonthPage::OpenData()
{
    m_clinic = CurrentClinicName(TDM1::DBIryo(), NoClinicName);
    // An exception from ReadMonth leaves OpenData and Build unhandled and reaches PreviewMonth's
    // caller.
    ReadMonth(TDM1::DBIryo(), m_month);
    // There is a single page, so progress has one step.
    ProgressMaximum = 1;
    // Always true, so even a month without data prints its page.
    return true;
}
