#include "subprint/ui/RepSinryoKubunKokuho2.h"

#include "core/Messages.h"

namespace Sub {

TrptSinryoKubunKokuho2::TrptSinryoKubunKokuho2(QObject *owner)
    : TrptSinryoKubunKokuho2(std::make_shared<KubunKokuho2::TLeftOut>(), owner)
{
}

TrptSinryoKubunKokuho2::TrptSinryoKubunKokuho2(std::shared_ptr<KubunKokuho2::TLeftOut> leftOut, QObject *owner)
    : TrptMonthLines(KubunKokuho2::Layout(),
                     [leftOut](const QSqlDatabase &db, int month, QList<TMonthLine> *lines, QString *error) {
                         return KubunKokuho2::Build(db, month, lines, leftOut.get(), error);
                     },
                     owner),
      m_leftOut(std::move(leftOut))
{
}

bool TrptSinryoKubunKokuho2::OpenData()
{
    const bool any = TrptMonthLines::OpenData();
    if (m_leftOut->Any())
        Messages::warning(m_leftOut->Message());
    return any;
}

} // namespace Sub
