#pragma once
#include "prints/ui/MonthLineReport.h"

// The treatment-category summary of social insurance, before October 2002
// and from it.
class TrptSinryoKubunSyaho : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoKubunSyaho(QObject *owner = nullptr);
};

class TrptSinryoKubunSyaho2 : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoKubunSyaho2(QObject *owner = nullptr);
};
