/*
 * Adapts TSinryoModel to the TSinryoGridHost interface that the item grid calls, forwarding every
 * call to the model.
 */
#pragma once
#include "daily/SinryoGridHost.h"

class TSinryoModel;

// Treatment entry's model as the item grid's host.
class TSinryoModelGridHost : public TSinryoGridHost {
public:
    explicit TSinryoModelGridHost(TSinryoModel &model) : m_model(model) {}

    TSinryoPage &Page() override;
    TLoadedPage LoadedPage() const override;
    void LoadPage(bool force) override;
    void RecalcPage() override;
    bool SavePage() override;
    bool SaveEditedRow(int gridRow) override;
    bool DeleteDay() override;
    const TMonthSum &MonthSum() const override;
    int TreatmentDays() const override;
    void SetTreatmentDays(int days) override;
    void TypeTreatmentDays(int days) override;
    int IsTreatmentDayItem(qint64 id) override;
    QString SectionNameOf(int code) override;
    const TSinryoSections &Sections() const override;

private:
    // Held by reference and not owned: the model must outlive this host.
    TSinryoModel &m_model;
};
