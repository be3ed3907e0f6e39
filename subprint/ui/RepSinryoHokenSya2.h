#pragma once
#include "prints/ui/HokenSyaReport.h"

namespace Sub {

// The print program's insurer report: the main program's page with blocks
// of 20 rows, read by the print program's rules (the social copayments
// recomputed, the welfare amount kept outside the claims).
class TrptSinryoHokenSya2 : public TrptHokenSyaSheet {
    Q_OBJECT
public:
    explicit TrptSinryoHokenSya2(QObject *owner = nullptr);

protected:
    void ReadMonth(const QSqlDatabase &db, int yearMonth) override;
};

} // namespace Sub
