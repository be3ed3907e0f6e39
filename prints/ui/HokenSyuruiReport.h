#pragma once
#include "prints/HokenSyuruiLines.h"
#include "prints/ui/MonthPageReport.h"

// 総括表: one page per month, national and social side by side.
class TrptSinryoHokenSyurui : public TrptMonthPage {
    Q_OBJECT
public:
    explicit TrptSinryoHokenSyurui(QObject *owner = nullptr);

protected:
    void ReadMonth(const QSqlDatabase &db, int yearMonth) override;

private:
    void Design();

    THokenSyuruiSide m_kokuho, m_syaho;
};
