/*
 * Adds one item per month returned by TSinryoKarte::Months, texted by the given function with the
 * month as data; it selects the first item only when there is one.
 */
#include "prints/ui/MonthCombo.h"

#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "prints/SinryoKarte.h"

#include <QComboBox>

QString FillMonthCombo(QComboBox *combo, QString (*text)(int))
{
    QString error;
    for (int month : TSinryoKarte::Months(TDM1::DBIryo(), &error))
        combo->addItem(text(month), month);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    return error;
}
