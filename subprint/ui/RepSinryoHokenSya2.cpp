/*
 * Fills the inherited sheet from one month's records through HokenSya2::Build, turns a build
 * failure into a runtime_error, then warns about left-out kinds.
 */
#include "subprint/ui/RepSinryoHokenSya2.h"

#include "subprint/HokenSya2.h"

namespace Sub {

TrptSinryoHokenSya2::TrptSinryoHokenSya2(QObject *owner) : TrptHokenSyaSheet(HokenSya2::Style(), owner) {}

void TrptSinryoHokenSya2::ReadMonth(const QSqlDatabase &db, int yearMonth)
{
    QString error;
    if (!HokenSya2::Build(db, yearMonth, &m_sheet, &error))
        throw std::runtime_error(error.toStdString());
    WarnLeftOutKinds();
}

} // namespace Sub
