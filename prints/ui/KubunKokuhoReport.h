#pragma once
#include "prints/ui/MonthLineReport.h"

// The treatment-category summary of national insurance, before October
// 2002 and from it.
class TrptSinryoKubunKokuho : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoKubunKokuho(QObject *owner = nullptr);
};

class TrptSinryoKubunKokuho2 : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoKubunKokuho2(QObject *owner = nullptr);
};
