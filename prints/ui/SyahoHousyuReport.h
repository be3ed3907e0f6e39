#pragma once
#include "prints/ui/MonthLineReport.h"

// The social-insurance fee claim, before October 2002 and from it. Groups
// of the month that fit no row of the form are named in a message.
class TrptSinryoSyahoHousyu : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoSyahoHousyu(QObject *owner = nullptr);
};

class TrptSinryoSyahoHousyu2 : public TrptMonthLines {
    Q_OBJECT
public:
    explicit TrptSinryoSyahoHousyu2(QObject *owner = nullptr);
};
