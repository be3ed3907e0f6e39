#pragma once
#include "prints/ui/MonthLineReport.h"

// The municipality report, before October 2002 and from it.
class TrptSinryoSichoson : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoSichoson(QObject *owner = nullptr);
};

class TrptSinryoSichoson2 : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoSichoson2(QObject *owner = nullptr);
};
