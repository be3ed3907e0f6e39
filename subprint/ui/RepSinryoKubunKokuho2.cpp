/*
 * Builds the category summary's lines month by month through KubunKokuho2::Build. The build
 * callback and the report share one left-out record, so LeftOut() reads what the last build
 * collected.
 */
#include "subprint/ui/RepSinryoKubunKokuho2.h"

namespace Sub {

TrptSinryoKubunKokuho2::TrptSinryoKubunKokuho2(QObject *owner)
    : TrptSinryoKubunKokuho2(std::make_shared<KubunKokuho2::TLeftOut>(), owner)
{
}

TrptSinryoKubunKokuho2::TrptSinryoKubunKokuho2(std::shared_ptr<KubunKokuho2::TLeftOut> leftOut, QObject *owner)
    : TrptMonthLines(KubunKokuho2::Layout(),
                     [leftOut](const QSqlDatabase &db, int month, QList<TMonthLine> *lines, QStringList *warnings,
                               QString *error) {
                         if (!KubunKokuho2::Build(db, month, lines, leftOut.get(), error))
                             return false;
                         // A build that left patients out still succeeds; their names are passed
                         // on as a warning instead.
                         if (leftOut->Any())
                             warnings->append(leftOut->Message());
                         return true;
                     },
                     owner),
      m_leftOut(std::move(leftOut))
{
}

bool TrptSinryoKubunKokuho2::OpenData()
{
    // A month without lines previews no page, without a message.
    TrptMonthLines::OpenData();
    return true;
}

} // namespace Sub
