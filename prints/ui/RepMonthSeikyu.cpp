/*
 * Drives the monthly bill and receipt forms through the list report's build cycle. BuildMonth
 * stores the month, mode and type, then calls Build. OpenData loads the rows into the sheet and
 * sets the progress, StartPass rewinds the sheet and empties the printed list, and HasMorePages
 * asks the sheet. As each form is drawn, the OnReceipt hook collects that row's printed record,
 * and PrintFinished writes those marks after a successful job. The A4 and B5 subclasses choose the
 * paper and register themselves in their globals.
 */
#include "prints/ui/RepMonthSeikyu.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/UnitShare.h"

TrptMonthSeikyuA4 *rptMonthSeikyuA4 = nullptr;
TrptMonthSeikyuB5 *rptMonthSeikyuB5 = nullptr;

TrptMonthSeikyu::TrptMonthSeikyu(TMonthSeikyuPaper paper, QObject *owner)
    : TListReport(owner), m_sheet(LightRep1, paper)
{
    // The printer comes from the print dialog only.
    UseMenuPrinter = false;
    NoDataIcon = Messages::Icon::None;
    LightRep1.title = QStringLiteral("請求・領収書の印刷");
    // Records are kept only for pages inside the print range, so printing pages 2 to 3 marks only
    // the patients on those pages.
    m_sheet.OnReceipt = [this](const TMonthSeikyuRow &row) {
        if (MarkIssued && PageInPrintRange())
            m_printed.append(row.Printed);
    };
}

bool TrptMonthSeikyu::PreviewMonth(int month, int mode, int receptType)
{
    if (!BuildMonth(month, mode, receptType))
        return false;
    ShowPreview();
    return true;
}

bool TrptMonthSeikyu::BuildMonth(int month, int mode, int receptType)
{
    m_month = month;
    m_mode = mode;
    m_type = receptType;
    return Build();
}

bool TrptMonthSeikyu::OpenData()
{
    // 1 in the machine-wide setting means the forms go without their date line.
    m_sheet.DatePrint = DatePrint ? *DatePrint : RegReadInteger(QStringLiteral("SinryoSeikyuPrintDateView"), 0) == 0;
    m_sheet.DateLine = TMonthSeikyu::DateLine(DateToInt(Clock::today()), m_sheet.paper());
    const QSqlDatabase db = TDM1::DBIryo();
    m_sheet.Clinic = TMonthSeikyu::ClinicBlock(db);
    QString error;
    // A run that marks what it printed reads each month's state with it.
    const bool read = MarkIssued ? TMonthSeikyu::LoadForPrint(db, m_month, m_type, m_mode == 1, &m_sheet.Rows, &error, Select)
                                 : TMonthSeikyu::Load(db, m_month, m_type, m_mode == 1, &m_sheet.Rows, &error, Select);
    if (!read) {
        Messages::error(error);
        return false;
    }
    ProgressMaximum = int(m_sheet.Rows.size());
    // The progress advances one sheet at a time, and a sheet holds as many patients as the paper
    // takes.
    ProgressStep = TMonthSeikyu::PerSheet(m_sheet.paper());
    // An empty month gives false even though the load itself succeeded.
    return !m_sheet.Rows.isEmpty();
}

void TrptMonthSeikyu::StartPass()
{
    m_sheet.Rewind();
    m_printed.clear();
}

bool TrptMonthSeikyu::HasMorePages() { return m_sheet.HasMore(); }

void TrptMonthSeikyu::PrintFinished(bool ok)
{
    // Only a job that ended well marks its patients; a cancelled or failed
    // one marks nobody.
    const QList<TGetujiPrinted> printed = std::exchange(m_printed, {});
    if (!ok || printed.isEmpty())
        return;
    QString error;
    QList<TGetujiChangedPatient> changed;
    if (!TMonthSeikyu::MarkIssued(TDM1::DBIryo(), printed, &changed, &error))
        Messages::error(QStringLiteral("請求書・領収書の発行済を記録できませんでした。\n") + error);
    else if (!changed.isEmpty())
        Messages::warning(ChangedDuringPrintMessage(changed));
}

TrptMonthSeikyuA4::TrptMonthSeikyuA4(QObject *owner) : TrptMonthSeikyu(TMonthSeikyuPaper::A4, owner)
{
    rptMonthSeikyuA4 = this;
}

TrptMonthSeikyuA4::~TrptMonthSeikyuA4()
{
    // The global is cleared only if it still points at this instance.
    if (rptMonthSeikyuA4 == this)
        rptMonthSeikyuA4 = nullptr;
}

TrptMonthSeikyuB5::TrptMonthSeikyuB5(QObject *owner) : TrptMonthSeikyu(TMonthSeikyuPaper::B5, owner)
{
    rptMonthSeikyuB5 = this;
}

TrptMonthSeikyuB5::~TrptMonthSeikyuB5()
{
    if (rptMonthSeikyuB5 == this)
        rptMonthSeikyuB5 = nullptr;
}
