#include "testsupport/formcase/Forms.h"

#include "daily/ui/FormKanjaPrintSel.h"
#include "core/Printers.h"
#include "prints/ui/FormSinryoKarte.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoKarte.h"

#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <memory>
#include <QPushButton>
#include <QRadioButton>

using namespace FormCase;

namespace {

// The registered-patient list: its selection dialog's print button.
QString printPatientList(FormRun &run)
{
    TfrmKanjaPrintSel dlg;
    const QString order = run.option(QStringLiteral("order"), QStringLiteral("reading"));
    if (order == QLatin1String("number"))
        dlg.rbNo->click();
    else if (order == QLatin1String("reading"))
        dlg.rbFurigana->click();
    else
        return QStringLiteral("order \"%1\" is not reading or number").arg(order);
    if (run.hasOption(QStringLiteral("type"))) {
        bool ok = false;
        const int type = run.option(QStringLiteral("type")).toInt(&ok);
        if (!ok || type < 0 || type >= dlg.TypeComboBox->count())
            return QStringLiteral("type \"%1\" is not a receipt type code").arg(run.option(QStringLiteral("type")));
        dlg.rbType->click();
        dlg.TypeComboBox->setCurrentIndex(type);
    }
    PrintListReport(run.print, [&dlg] { dlg.btnPrint->click(); });
    return QString();
}

// The medical-record listing: its selection window's print button, then the
// treatment preview's print button with its dialog answered.
QString printRecord(FormRun &run)
{
    const std::unique_ptr<TfrmSinryoKarte> win(new TfrmSinryoKarte);
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString order = run.option(QStringLiteral("order"), QStringLiteral("reading"));
    if (order == QLatin1String("number"))
        win->rbNo->click();
    else if (order == QLatin1String("reading"))
        win->rbFurigana->click();
    else
        return QStringLiteral("order \"%1\" is not reading or number").arg(order);
    if (run.hasOption(QStringLiteral("type"))) {
        bool ok = false;
        const int type = run.option(QStringLiteral("type")).toInt(&ok);
        if (!ok || type < 0 || type >= win->cmbReceptType->count())
            return QStringLiteral("type \"%1\" is not a receipt type code").arg(run.option(QStringLiteral("type")));
        win->rbType->click();
        win->cmbReceptType->setCurrentIndex(type);
    }
    if (!run.month.isEmpty()) {
        const int index = win->cmbYYMM->findData(run.month.toInt());
        if (index < 0)
            return QStringLiteral("month %1 is not among the months of the monthly records").arg(run.month);
        win->cmbYYMM->setCurrentIndex(index);
    }
    win->btnPrintMeisai->click();
    if (!rptSinryoKarte || !rptPreviewSinryo)
        return QString();  // nothing to print: the message was recorded
    const PrintChoice choice = run.print;
    // The print dialog is modal: its answer is posted into its loop.
    QTimer::singleShot(0, qApp, [choice] {
        if (!frmPrintSetSinryo)
            return;
        frmPrintSetSinryo->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
        if (choice.firstPage > 0) {
            frmPrintSetSinryo->EditStartPage->setText(QString::number(choice.firstPage));
            frmPrintSetSinryo->EditEndPage->setText(QString::number(choice.lastPage));
            frmPrintSetSinryo->RadioPage->click();
        }
        frmPrintSetSinryo->btnPrint->click();
        if (frmPrintSetSinryo && frmPrintSetSinryo->isVisible())
            frmPrintSetSinryo->btnCancel->click();
    });
    WithPrintingCancel([] { rptPreviewSinryo->btnPrint->click(); });
    if (rptPreviewSinryo)
        rptPreviewSinryo->btnClose->click();
    return QString();
}

} // namespace

std::vector<FormEntry> FormTable()
{
    return {
        {QStringLiteral("patient-list"), {QStringLiteral("order"), QStringLiteral("type")}, printPatientList},
        {QStringLiteral("record"), {QStringLiteral("order"), QStringLiteral("type")}, printRecord},
    };
}
