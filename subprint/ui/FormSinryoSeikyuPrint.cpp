/*
 * Sets up the print program's bill window on the main program's window class, using the rules from
 * SubRules. btnPrintClick checks the month and chooses the report: from SeikyuH1804::FirstMonth
 * on, only the A4 form of that period is offered; earlier months use the main program's A4 or B5
 * report set to list every patient month and mark none as issued. Any previous report of the kind
 * about to print is deleted before a new one is made.
 */
#include "subprint/ui/FormSinryoSeikyuPrint.h"

#include "core/Messages.h"
#include "core/ui/Common.h"
#include "prints/ui/RepMonthSeikyu.h"
#include "subprint/MonthSeikyuH1804.h"
#include "subprint/ui/RepMonthSeikyuA4_H1804.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>

namespace Sub {

TfrmSinryoSeikyuPrint *frmSinryoSeikyuPrint = nullptr;

// Every lists all patient months; the keys name the settings that hold the paper and the date
// choice.
TSeikyuPrintRules TfrmSinryoSeikyuPrint::SubRules()
{
    TSeikyuPrintRules r;
    r.Select = TMonthSeikyuSelect::Every;
    // Nothing here reads or writes the issued marks: no new/reissue choice.
    r.ShowMode = false;
    r.PaperKey = QStringLiteral("SeikyuPaperSize");
    r.DateKey = QStringLiteral("SeikyuDatePrint");
    r.DateInverted = false;
    r.DateOnClick = false;
    return r;
}

TfrmSinryoSeikyuPrint::TfrmSinryoSeikyuPrint(QWidget *parent) : ::TfrmSinryoSeikyuPrint(SubRules(), parent)
{
    frmSinryoSeikyuPrint = this;
}

TfrmSinryoSeikyuPrint::~TfrmSinryoSeikyuPrint()
{
    if (frmSinryoSeikyuPrint == this)
        frmSinryoSeikyuPrint = nullptr;
}

void TfrmSinryoSeikyuPrint::Execute(QWidget *)
{
    if (!RaiseIfOpen(frmSinryoSeikyuPrint))
        OpenChildWindow(new TfrmSinryoSeikyuPrint);
}

void TfrmSinryoSeikyuPrint::btnPrintClick()
{
    bool ok = cmbYYMM->currentIndex() >= 0;
    // ok ends up false either when no month is chosen or when the month's data is not a number.
    const int month = ok ? cmbYYMM->currentData().toInt(&ok) : 0;
    if (!ok) {
        Messages::error(QStringLiteral("処理年月は正しくありません。"));
        return;
    }
    // A missing or negative type becomes 0.
    const int type = qMax(0, cmbReceptType->currentData().toInt());
    const bool datePrint = ckDatePrint->isChecked();
    const bool a4 = RadioButtonA4->isChecked();
    // Example: a month at or after FirstMonth with B5 chosen shows the notice and prints nothing.
    if (month >= SeikyuH1804::FirstMonth) {
        if (!a4) {
            Messages::info(QStringLiteral("平成18年4月以降の帳票はＡ４対応となります。"));
            return;
        }
        // A closed report frees itself later: every print starts a fresh one.
        delete rptMonthSeikyuA4_H1804;
        (new TrptMonthSeikyuA4_H1804(this))->PreviewMonth(month, type, datePrint);
        return;
    }
    // Earlier months: the main program's forms, with this window's list,
    // its date choice and no issued marks.
    delete rptMonthSeikyuA4;
    delete rptMonthSeikyuB5;
    // The A4 and B5 reports share the TrptMonthSeikyu base, so one pointer configures either.
    TrptMonthSeikyu *rep = a4 ? static_cast<TrptMonthSeikyu *>(new TrptMonthSeikyuA4(this))
                              : new TrptMonthSeikyuB5(this);
    rep->Select = TMonthSeikyuSelect::Every;
    rep->MarkIssued = false;
    rep->DatePrint = datePrint;
    rep->PreviewMonth(month, 2, type);
}

} // namespace Sub
