/*
 * Forwards each item-grid host call to the treatment-entry model it was built on, so the grid
 * reads and writes the model's day page, month sums and treatment days through the host interface.
 * Questions about items and section names go on to the model's store.
 */
#include "daily/SinryoModelGridHost.h"

#include "daily/SinryoModel.h"

TSinryoPage &TSinryoModelGridHost::Page() { return m_model.Page; }

TLoadedPage TSinryoModelGridHost::LoadedPage() const
{
    // With no patient shown, the result is a default-constructed page key. Otherwise it is
    // patient, YYYYMM and day: patient 12 on 1 October 2002 gives {12, 200210, 1}.
    if (!m_model.HasPatient())
        return {};
    return {m_model.PatientID(), m_model.CurrentYearMonth(), m_model.Day()};
}

void TSinryoModelGridHost::LoadPage(bool force) { m_model.LoadPage(force); }
void TSinryoModelGridHost::RecalcPage() { m_model.RecalcPage(); }
bool TSinryoModelGridHost::SavePage() { return m_model.SavePage(); }
bool TSinryoModelGridHost::SaveEditedRow(int gridRow) { return m_model.SaveEditedRow(gridRow); }
bool TSinryoModelGridHost::DeleteDay() { return m_model.DeleteDay(); }
const TMonthSum &TSinryoModelGridHost::MonthSum() const { return m_model.Month; }
int TSinryoModelGridHost::TreatmentDays() const { return m_model.TreatmentDays(); }
void TSinryoModelGridHost::SetTreatmentDays(int days) { m_model.SetTreatmentDays(days); }
void TSinryoModelGridHost::TypeTreatmentDays(int days) { m_model.TypeTreatmentDays(days); }
int TSinryoModelGridHost::IsTreatmentDayItem(qint64 id) { return m_model.Store().IsTreatmentDayItem(id); }
QString TSinryoModelGridHost::SectionNameOf(int code) { return m_model.Store().SectionNameOf(code); }
const TSinryoSections &TSinryoModelGridHost::Sections() const { return m_model.Sections(); }
