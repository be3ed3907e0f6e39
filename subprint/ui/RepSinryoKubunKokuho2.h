#pragma once
#include "prints/ui/MonthLineReport.h"
#include "subprint/KubunKokuho2.h"

#include <memory>

namespace Sub {

// The print program's national-insurance category summary on the main
// program's line painter, 40 lines a page. Patients that no line counts
// are named in a message after the build; a month without lines shows an
// empty preview.
class TrptSinryoKubunKokuho2 : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoKubunKokuho2(QObject *owner = nullptr);

    const KubunKokuho2::TLeftOut &LeftOut() const { return *m_leftOut; }

protected:
    bool OpenData() override;

private:
    TrptSinryoKubunKokuho2(std::shared_ptr<KubunKokuho2::TLeftOut> leftOut, QObject *owner);

    std::shared_ptr<KubunKokuho2::TLeftOut> m_leftOut;
};

} // namespace Sub
