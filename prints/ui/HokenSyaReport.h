#pragma once
#include "prints/HokenSyaLines.h"
#include "prints/ui/MonthPageReport.h"

// 保険者別報告書: one page per month on fixed grids. The two classes differ
// only in the rules of the month (before October 2002 and from it), which
// the builder takes from the month itself.
class TrptSinryoHokenSya : public TrptMonthPage {
    Q_OBJECT
public:
    explicit TrptSinryoHokenSya(QObject *owner = nullptr);

    const THokenSyaReport &Data() const { return m_data; }

protected:
    void ReadMonth(const QSqlDatabase &db, int yearMonth) override;
    // Kinds beyond the printed rows are named in a warning.
    void BeforePreview() override;

private:
    void Design();

    THokenSyaReport m_data;
};

class TrptSinryoHokenSya2 : public TrptSinryoHokenSya {
    Q_OBJECT
public:
    using TrptSinryoHokenSya::TrptSinryoHokenSya;
};
