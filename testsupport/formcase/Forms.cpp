#include "testsupport/formcase/Forms.h"

#include "daily/ui/FormKanjaPrintSel.h"

#include <QComboBox>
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

} // namespace

std::vector<FormEntry> FormTable()
{
    return {
        {QStringLiteral("patient-list"), {QStringLiteral("order"), QStringLiteral("type")}, printPatientList},
    };
}
