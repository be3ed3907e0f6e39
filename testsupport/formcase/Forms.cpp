#include "testsupport/formcase/Forms.h"

#include "core/Messages.h"
#include "core/Printers.h"
#include "core/report/PrintJob.h"
#include "core/DataBase1.h"
#include "daily/ui/FormKanjaPrintSel.h"
#include "masters/ui/FormMasterListSel.h"
#include "masters/ui/Registrations.h"
#include "prints/ReceiptSheet.h"
#include "prints/ui/FormSinryoFutankinList.h"
#include "prints/ui/FormSinryoKarte.h"
#include "prints/ui/FormSinryoSeikyuPrint.h"
#include "prints/ui/MonthHokoku.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoKarte.h"
#include "prints/ui/RepSinryoNyuinGai.h"
#include "subprint/ui/FormSinryoFutankinList.h"
#include "subprint/ui/FormSinryoMeisaiPrint.h"
#include "subprint/ui/FormSinryoMonthHokoku.h"
#include "subprint/ui/FormSinryoSeikyuPrint.h"
#include "subprint/ui/RepSinryoFutankinList.h"
#include "subprint/ui/RepSinryoNyuinGai.h"
#include "subprint/ui/SubMenu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <memory>
#include <QPushButton>
#include <QRadioButton>

using namespace FormCase;

namespace {

// The case's month chosen in a window's month choice (item data YYYYMM);
// what is wrong when it is not there.
QString chooseMonth(const FormRun &run, QComboBox *combo)
{
    if (run.month.isEmpty())
        return QString();
    const int index = combo->findData(run.month.toInt());
    if (index < 0)
        return QStringLiteral("month %1 is not among the months of the monthly records").arg(run.month);
    combo->setCurrentIndex(index);
    return QString();
}

// Clicks the button the case's option key names (def when the case gives
// none); what is wrong when it names no button.
QString clickChoice(FormRun &run, const QString &key, const QString &def,
                    std::initializer_list<std::pair<const char *, QAbstractButton *>> choices)
{
    const QString value = run.option(key, def);
    QStringList names;
    for (const auto &[name, button] : choices) {
        if (value == QLatin1String(name)) {
            button->click();
            return QString();
        }
        names << QLatin1String(name);
    }
    const QString last = names.takeLast();
    return QStringLiteral("%1 \"%2\" is not %3 or %4").arg(key, value, names.join(QStringLiteral(", ")), last);
}

// The receipt type of the case's type option (def when the case gives
// none), one of count types from 0; what is wrong when it is not.
QString optionType(FormRun &run, int count, int *type, const QString &def = QString())
{
    const QString text = run.option(QStringLiteral("type"), def);
    bool ok = false;
    *type = text.toInt(&ok);
    if (!ok || *type < 0 || *type >= count)
        return QStringLiteral("type \"%1\" is not a receipt type code").arg(text);
    return QString();
}

// The registered-patient list: its selection dialog's print button.
QString printPatientList(FormRun &run)
{
    TfrmKanjaPrintSel dlg;
    if (const QString error = clickChoice(run, QStringLiteral("order"), QStringLiteral("reading"),
                                          {{"reading", dlg.rbFurigana}, {"number", dlg.rbNo}});
        !error.isEmpty())
        return error;
    if (run.hasOption(QStringLiteral("type"))) {
        int type = 0;
        if (const QString error = optionType(run, dlg.TypeComboBox->count(), &type); !error.isEmpty())
            return error;
        dlg.rbType->click();
        dlg.TypeComboBox->setCurrentIndex(type);
    }
    PrintListReport(run.print, [&dlg] { dlg.btnPrint->click(); });
    return QString();
}

// The treatment preview's print button, its print dialog answered with
// the case's range on the PDF printer, then the preview closed.
void printThroughPreview(const PrintChoice &choice)
{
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
}

// The outpatient receipt: every sheet of each patient-month of the choice,
// in order, drawn by the receipt sheet and printed on the PDF printer.
QString printReceipt(FormRun &run)
{
    TReceiptChoice choice;
    choice.Month = run.month.toInt();
    const QString type = run.option(QStringLiteral("type"));
    bool ok = false;
    if (type == QLatin1String("syaho")) {
        choice.Group = 1;
    } else if (type == QLatin1String("kokuho")) {
        choice.Group = 2;
    } else {
        choice.ReceiptType = type.toInt(&ok);
        if (!ok || choice.ReceiptType < 0 || choice.ReceiptType > 10)
            return QStringLiteral("type \"%1\" is not a receipt type, syaho or kokuho").arg(type);
    }
    const QString mode = run.option(QStringLiteral("mode"), QStringLiteral("0"));
    if (mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("2"))
        return QStringLiteral("mode \"%1\" is not 0, 1 or 2").arg(mode);
    choice.PrintMode = mode.toInt() + 1;
    if (run.hasOption(QStringLiteral("printmode"))) {
        const QString pm = run.option(QStringLiteral("printmode"));
        if (pm != QLatin1String("0") && pm != QLatin1String("3"))
            return QStringLiteral("printmode \"%1\" is not 0 or 3").arg(pm);
        choice.PrintMode = pm.toInt();
    }
    const QString paper = run.option(QStringLiteral("paper"), QStringLiteral("plain"));
    if (paper != QLatin1String("plain") && paper != QLatin1String("preprinted"))
        return QStringLiteral("paper \"%1\" is not plain or preprinted").arg(paper);

    auto *rep = new TrptSinryoNyuinGai;
    if (!rep->PreviewMonth(choice, paper == QLatin1String("plain")))
        return QString();  // nothing to print: the message was recorded
    printThroughPreview(run.print);
    return QString();
}

// The print program's receipt: its selection window with the case's month
// and type (type=N) or group (group=syaho|kokuho), its print button, then
// the treatment preview's print button with its dialog answered.
QString printSubReceipt(FormRun &run)
{
    const std::unique_ptr<Sub::TfrmSinryoMeisaiPrint> win(new Sub::TfrmSinryoMeisaiPrint);
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    if (const QString error = chooseMonth(run, win->cmbYYMM); !error.isEmpty())
        return error;
    if (run.hasOption(QStringLiteral("group"))) {
        if (const QString error = clickChoice(run, QStringLiteral("group"), QString(),
                                              {{"syaho", win->btnSyaho}, {"kokuho", win->btnKokuho}});
            !error.isEmpty())
            return error;
    } else {
        int type = 0;
        if (const QString error = optionType(run, win->cmbReceptType->count(), &type, QStringLiteral("0"));
            !error.isEmpty())
            return error;
        win->cmbReceptType->setCurrentIndex(type);
        win->SetGroup(0);
        win->LoadPatients();
    }
    win->btnPrint->click();
    if (!Sub::rptSinryoNyuinGai || !rptPreviewSinryo)
        return QString();  // nothing to print: the message was recorded
    printThroughPreview(run.print);
    return QString();
}

// The medical-record listing: its selection window's print button, then the
// treatment preview's print button with its dialog answered.
QString printRecord(FormRun &run)
{
    const std::unique_ptr<TfrmSinryoKarte> win(new TfrmSinryoKarte);
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    if (const QString error = clickChoice(run, QStringLiteral("order"), QStringLiteral("reading"),
                                          {{"reading", win->rbFurigana}, {"number", win->rbNo}});
        !error.isEmpty())
        return error;
    if (run.hasOption(QStringLiteral("type"))) {
        int type = 0;
        if (const QString error = optionType(run, win->cmbReceptType->count(), &type); !error.isEmpty())
            return error;
        win->rbType->click();
        win->cmbReceptType->setCurrentIndex(type);
    }
    if (const QString error = chooseMonth(run, win->cmbYYMM); !error.isEmpty())
        return error;
    win->btnPrintMeisai->click();
    if (!rptSinryoKarte || !rptPreviewSinryo)
        return QString();  // nothing to print: the message was recorded
    printThroughPreview(run.print);
    return QString();
}

// A monthly report: the month of case.ini chosen in the monthly report
// window (the main program's or the print program's), then the report's
// button; in the main program its version follows the month.
template <class Window>
QString printMonthReport(FormRun &run, QPushButton *TMonthHokokuFrame::*button)
{
    const std::unique_ptr<Window> win(new Window);
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    if (const QString error = chooseMonth(run, win->cmbYYMM); !error.isEmpty())
        return error;
    QPushButton *b = win.get()->*button;
    PrintListReport(run.print, [b] { b->click(); });
    return QString();
}

// Bills and payment receipts: the selection window's print button with
// the case's month, type, mode, paper and date option.
QString printBillWith(FormRun &run, TfrmSinryoSeikyuPrint *win, bool a4)
{
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    int type = 0;
    if (const QString error = optionType(run, win->cmbReceptType->count(), &type, QStringLiteral("0")); !error.isEmpty())
        return error;
    win->cmbReceptType->setCurrentIndex(type);
    if (const QString error = clickChoice(run, QStringLiteral("mode"), QStringLiteral("1"),
                                          {{"1", win->RadioButtonNew}, {"2", win->RadioButtonAll}});
        !error.isEmpty())
        return error;
    if (run.hasOption(QStringLiteral("date"))) {
        const QString date = run.option(QStringLiteral("date"));
        if (date != QLatin1String("0") && date != QLatin1String("1"))
            return QStringLiteral("date \"%1\" is not 0 or 1").arg(date);
        if (win->ckDatePrint->isChecked() != (date == QLatin1String("1")))
            win->ckDatePrint->click();
    }
    (a4 ? win->RadioButtonA4 : win->RadioButtonB5)->click();
    if (const QString error = chooseMonth(run, win->cmbYYMM); !error.isEmpty())
        return error;
    PrintListReport(run.print, [win] { win->btnPrint->click(); });
    return QString();
}

QString printBill(FormRun &run, bool a4)
{
    const std::unique_ptr<TfrmSinryoSeikyuPrint> win(new TfrmSinryoSeikyuPrint);
    return printBillWith(run, win.get(), a4);
}

// The print program's bills: its window, A4 unless paper=b5.
QString printBill2006(FormRun &run)
{
    const QString paper = run.option(QStringLiteral("paper"), QStringLiteral("a4"));
    if (paper != QLatin1String("a4") && paper != QLatin1String("b5"))
        return QStringLiteral("paper \"%1\" is not a4 or b5").arg(paper);
    const std::unique_ptr<Sub::TfrmSinryoSeikyuPrint> win(new Sub::TfrmSinryoSeikyuPrint);
    return printBillWith(run, win.get(), paper == QLatin1String("a4"));
}

// The copayment list: its window with the case's month, view and receipt
// type (the window's list as loaded).
QString chooseCopayList(FormRun &run, TfrmSinryoFutankinList *win)
{
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    if (const QString error = chooseMonth(run, win->cmbMonth); !error.isEmpty())
        return error;
    if (run.hasOption(QStringLiteral("type"))) {
        int type = 0;
        if (const QString error = optionType(run, win->cmbHoken->count() - 1, &type); !error.isEmpty())
            return error;
        win->cmbHoken->setCurrentIndex(type + 1);
    }
    const QString view = run.option(QStringLiteral("view"), QStringLiteral("0"));
    QRadioButton *const radios[] = {win->rbAll, win->rbIryoHi, win->rbHutankin, win->rbHutanZero};
    bool ok = false;
    const int v = view.toInt(&ok);
    if (!ok || v < 0 || v > 3)
        return QStringLiteral("view \"%1\" is not 0, 1, 2 or 3").arg(view);
    radios[v]->setChecked(true);
    win->ReloadView();
    return QString();
}

// The main program's list: its print button, the list preview.
QString printCopayList(FormRun &run)
{
    const std::unique_ptr<TfrmSinryoFutankinList> win(new TfrmSinryoFutankinList);
    const QString why = chooseCopayList(run, win.get());
    if (!why.isEmpty())
        return why;
    PrintListReport(run.print, [&win] { win->btnPrint->click(); });
    return QString();
}

// A registration list: its window's print button.
template <class Window>
QString printRegistrationList(FormRun &run)
{
    Window win;
    PrintListReport(run.print, [&win] { win.btnPrint->click(); });
    return QString();
}

// The print program's list: its print button, then the page preview's.
QString printSubCopayList(FormRun &run)
{
    const std::unique_ptr<Sub::TfrmSinryoFutankinList> win(new Sub::TfrmSinryoFutankinList);
    const QString why = chooseCopayList(run, win.get());
    if (!why.isEmpty())
        return why;
    win->btnPrint->click();
    if (Sub::rptSinryoFutankinList && rptPreviewSinryo)
        printThroughPreview(run.print);
    return QString();
}

// The master lists: the selection window with the list, the group of the
// points master (group=NN, 00 for all) or the order of presets and sets
// (order=name or order=code), then its print button.
QString printMasterList(FormRun &run, QRadioButton *TfrmMasterListSel::*list)
{
    const std::unique_ptr<TfrmMasterListSel> win(new TfrmMasterListSel);
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    (win.get()->*list)->click();
    if (run.hasOption(QStringLiteral("group"))) {
        const QString group = run.option(QStringLiteral("group"));
        bool ok = false;
        const int code = group.toInt(&ok);
        const int index = ok && group.size() == 2 ? win->JokenComboBox->findData(code) : -1;
        if (index < 0)
            return QStringLiteral("group \"%1\" is not 00 or a treatment group").arg(group);
        win->JokenComboBox->setCurrentIndex(index);
    }
    if (const QString error = clickChoice(run, QStringLiteral("order"), QStringLiteral("name"),
                                          {{"name", win->rbName}, {"code", win->rbCode}});
        !error.isEmpty())
        return error;
    PrintListReport(run.print, [&win] { win->PrintBtn->click(); });
    return QString();
}

// A form of the print program: it prints after that program's own start.
FormEntry subForm(const QString &name, const QStringList &options, FormPrinter print)
{
    return {name, options, std::move(print), SubMenuSetup().StartUp};
}

} // namespace

std::vector<FormEntry> FormTable()
{
    return {
        {QStringLiteral("patient-list"), {QStringLiteral("order"), QStringLiteral("type")}, printPatientList},
        {QStringLiteral("receipt"),
         {QStringLiteral("type"), QStringLiteral("mode"), QStringLiteral("printmode"), QStringLiteral("paper")},
         printReceipt},
        subForm(QStringLiteral("sub-receipt"), {QStringLiteral("type"), QStringLiteral("group")}, printSubReceipt),
        {QStringLiteral("record"), {QStringLiteral("order"), QStringLiteral("type")}, printRecord},
        // The municipality report and the national-insurance category
        // summary: no options of their own; the month comes from case.ini.
        {QStringLiteral("municipality"), {},
         [](FormRun &run) { return printMonthReport<TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::btnSichoSon); }},
        {QStringLiteral("fee-claim"), {},
         [](FormRun &run) { return printMonthReport<TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::btnSinryoHousyu); }},
        {QStringLiteral("category-syaho"), {},
         [](FormRun &run) { return printMonthReport<TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::BitBtn3); }},
        {QStringLiteral("category-kokuho"), {},
         [](FormRun &run) { return printMonthReport<TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::BitBtn4); }},
        {QStringLiteral("kind-summary"), {},
         [](FormRun &run) { return printMonthReport<TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::BitBtn1); }},
        {QStringLiteral("insurer"), {},
         [](FormRun &run) { return printMonthReport<TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::BitBtn2); }},
        // The print program's insurer report and category summary.
        subForm(QStringLiteral("sub-insurer"), {},
                [](FormRun &run) { return printMonthReport<Sub::TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::BitBtn2); }),
        subForm(QStringLiteral("sub-category-kokuho"), {},
                [](FormRun &run) { return printMonthReport<Sub::TfrmSinryoMonthHokoku>(run, &TMonthHokokuFrame::BitBtn4); }),
        {QStringLiteral("bill-a4"), {QStringLiteral("type"), QStringLiteral("mode"), QStringLiteral("date")},
         [](FormRun &run) { return printBill(run, true); }},
        {QStringLiteral("bill-b5"), {QStringLiteral("type"), QStringLiteral("mode"), QStringLiteral("date")},
         [](FormRun &run) { return printBill(run, false); }},
        subForm(QStringLiteral("bill-2006"), {QStringLiteral("type"), QStringLiteral("paper"), QStringLiteral("date")},
                printBill2006),
        {QStringLiteral("copay-list"), {QStringLiteral("view"), QStringLiteral("type")}, printCopayList},
        {QStringLiteral("law-list"), {}, printRegistrationList<TfrmHobetuBango>},
        {QStringLiteral("category-list"), {}, printRegistrationList<TfrmIjiToroku>},
        {QStringLiteral("class-list"), {}, printRegistrationList<TfrmSinryoKubun>},
        {QStringLiteral("insurer-list"), {}, printRegistrationList<TfrmMasterSichoson>},
        subForm(QStringLiteral("sub-copay-list"), {QStringLiteral("view"), QStringLiteral("type")}, printSubCopayList),
        {QStringLiteral("master-list"), {QStringLiteral("group")},
         [](FormRun &run) { return printMasterList(run, &TfrmMasterListSel::rbMaster); }},
        {QStringLiteral("preset-list"), {QStringLiteral("order")},
         [](FormRun &run) { return printMasterList(run, &TfrmMasterListSel::rbYakusoku); }},
        {QStringLiteral("set-list"), {QStringLiteral("order")},
         [](FormRun &run) { return printMasterList(run, &TfrmMasterListSel::rbSetKensa); }},
    };
}
