#include "daily/SinryoModel.h"

#include "core/StoredDate.h"
#include "daily/KanjaData.h"
#include "daily/SinryoCalc.h"

#include "core/Clock.h"
#include "core/CodeTables.h"
#include "core/Gengou.h"
#include "core/HoubetuBango.h"
#include "core/Messages.h"
#include "core/StrConv.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace SinryoCalc;

TSinryoModel::TSinryoModel(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, const TSinryoSections &sections)
    : m_iryo(iryo), m_store(iryo, yakuzai), m_sections(sections), m_date(Clock::today())
{
    Page.Rows.append(TSinryoRow{});
}

// ---- patient list ----

void TSinryoModel::OpenPatientList()
{
    m_list = TKanjaData::ReadingOrder(m_iryo);
    m_listOpen = true;
    m_listIndex = m_list.isEmpty() ? -1 : 0;
}

void TSinryoModel::ClosePatientList()
{
    m_listOpen = false;
    m_list.clear();
    m_listIndex = -1;
}

bool TSinryoModel::LocatePatient(int patientID)
{
    if (!m_listOpen)
        OpenPatientList();
    const int i = m_list.indexOf(patientID);
    if (i < 0)
        return false;
    m_listIndex = i;
    LoadPatient(patientID);
    return true;
}

bool TSinryoModel::NextPatient()
{
    if (!m_listOpen) {
        OpenPatientList();
        if (m_listIndex < 0)
            return false;
        LoadPatient(m_list[m_listIndex]);
        return true;
    }
    if (m_listIndex + 1 >= m_list.size())
        return false;
    ++m_listIndex;
    LoadPatient(m_list[m_listIndex]);
    return true;
}

bool TSinryoModel::PrevPatient()
{
    if (!m_listOpen || m_listIndex <= 0)
        return false;
    --m_listIndex;
    LoadPatient(m_list[m_listIndex]);
    return true;
}

// ---- patient and calendar ----

void TSinryoModel::LoadPatient(int patientID)
{
    // Taken before the old one is let go: the same patient stays held.
    m_hold = TPatientHold::take(m_iryo, patientID);
    m_patientID = patientID;
    readHeader();
    LoadedYearMonth = CurrentYearMonth();
    CopyMonthToWork();
    if (!LoadMonthSummary())
        SetFocusArea(AreaBilling); // the corrected summary is written at the next return to area 0
    LoadDiseases();
    LoadPage(true);
    RecalcPage();
    SumMonthBySection();
    MarkTreatmentDays();
}

void TSinryoModel::ClearPatient()
{
    m_hold.release();
    m_patientID = -1;
    Header = TKanjaHeader{};
    Seikyu = TSeikyu{};
    OutpatientShare = 0;
    Page = TSinryoPage{};
    Page.Rows.append(TSinryoRow{});
    Month = TMonthSum{};
    m_monthPoints.Clear();
    TreatmentDayList.clear();
    Diseases = {TSyobyoGridRow{}};
    m_pagePatient = -1;
}

void TSinryoModel::SetCalendarDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_date = date;
    if (!HasPatient())
        return;
    if (CurrentYearMonth() == LoadedYearMonth)
        RefillIfChanged();
    if (CurrentYearMonth() != LoadedYearMonth) {
        LoadMonthSummary();
        CopyMonthToWork();
        SumMonthBySection();
        MarkTreatmentDays();
    }
    LoadedYearMonth = CurrentYearMonth();
    LoadPage(false);
    RecalcPage();
}

void TSinryoModel::SetMonth(int yearMonth)
{
    const int y = yearMonth / 100, m = yearMonth % 100;
    const QDate first(y, m, 1);
    if (!first.isValid())
        return;
    SetCalendarDate(QDate(y, m, qMin(m_date.day(), first.daysInMonth())));
}

void TSinryoModel::ShowPatientMonth(int patientID, int yearMonth)
{
    OpenedFromPreview = 1;
    // A window already showing a patient writes what was edited first, as
    // a patient key does.
    if (HasPatient())
        SetFocusArea(AreaPatient);
    if (!m_listOpen)
        OpenPatientList();
    const QDate today = Clock::today();
    SetMonth(yearMonth == -1 ? today.year() * 100 + today.month() : yearMonth);
    if (!LocatePatient(patientID)) {
        ClosePatientList();
        ClearPatient();
    }
}

void TSinryoModel::SetFocusArea(int area)
{
    const bool enteringPatientArea = area != m_focusArea && area == AreaPatient && HasPatient();
    if (area != m_focusArea && HasPatient()) {
        if (m_focusArea == AreaDiseases) {
            if (OnLeaveDiseases)
                OnLeaveDiseases();
            SaveDiseases();
        }
        if (OnRemovePendingItemRow)
            OnRemovePendingItemRow();
        if (area == AreaPatient) {
            if (OnHideEditors)
                OnHideEditors();
            SaveMonthSummary();
            MarkTreatmentDays();
        }
    }
    m_focusArea = area;
    if (enteringPatientArea)
        RefillIfChanged();
}

// ---- month data ----

bool TSinryoModel::CopyMonthToWork()
{
    if (!HasPatient())
        return false;
    // Read first: a change committed while copying is then seen as one.
    const qint64 version = m_store.DataVersion();
    m_monthPoints.Clear();
    if (!m_store.CopyMonthToWork(m_patientID, CurrentYearMonth()))
        return false;
    m_dataVersion = version;
    return true;
}

bool TSinryoModel::RefillIfChanged()
{
    if (!HasPatient() || LoadedYearMonth != CurrentYearMonth())
        return false;
    const qint64 version = m_store.DataVersion();
    if (version == m_dataVersion)
        return false;
    const std::optional<TSeikyu> row = m_store.LoadMonthSummary(m_patientID, LoadedYearMonth, false);
    const int storedDays = row ? row->TreatmentDays : 0;
    if (storedDays == m_daysBase && m_store.WorkCopyCurrent(m_patientID, LoadedYearMonth)) {
        m_dataVersion = version;
        return false;
    }
    if (!m_daysTyped)
        SetTreatmentDays(storedDays + Seikyu.TreatmentDays - m_daysBase);
    m_daysBase = storedDays;
    CopyMonthToWork();
    LoadPage(true);
    RecalcPage();
    SumMonthBySection();
    MarkTreatmentDays();
    if (OnRefilled)
        OnRefilled();
    return true;
}

bool TSinryoModel::LoadMonthSummary(bool checkCopay)
{
    const std::optional<TSeikyu> row = m_store.LoadMonthSummary(m_patientID, CurrentYearMonth());
    Seikyu = row.value_or(TSeikyu{});
    Seikyu.PatientID = m_patientID;
    Seikyu.YearMonth = CurrentYearMonth();
    SetTreatmentDays(row ? row->TreatmentDays : 0);
    m_daysBase = row ? row->TreatmentDays : 0;
    m_daysTyped = false;
    m_daysPending = 0;
    if (!checkCopay || ExpectedCopay(Seikyu.MedicalCost, OutpatientShare) == Seikyu.Copay || Seikyu.ManualCopay == 1)
        return true;
    Seikyu.ManualCopay = 1;
    return false;
}

bool TSinryoModel::SaveMonthSummary()
{
    if (Seikyu.PatientID <= 0 || ReadOnly())
        return true;
    TSinryoStore::SummaryWrite written = TSinryoStore::SummaryWrite::Failed;
    // A write refused because the share or the days were changed elsewhere
    // is read again and then written as it now stands: the summary keeps
    // following the rows this program stored.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TSummaryFromRows from;
        from.Sections = &m_sections;
        from.OutpatientShare = OutpatientShare;
        from.CheckShare = true;
        from.DaysBase = m_daysBase;
        from.DaysTyped = m_daysTyped;
        from.MonthDays = GetMonthDays(Seikyu.YearMonth);
        written = m_store.SaveMonthSummary(Seikyu, from);
        if (written != TSinryoStore::SummaryWrite::Refused)
            break;
        const bool gone = m_store.LastRefusal() == TSinryoStore::Refusal::PatientGone;
        afterWrite(false);
        if (gone)
            return false;
    }
    if (written == TSinryoStore::SummaryWrite::Failed || written == TSinryoStore::SummaryWrite::Refused)
        return false;
    m_daysPending = 0;
    // What the row holds now: a month without a row has no days.
    m_daysBase = m_store.MonthSummaryStored() ? Seikyu.TreatmentDays : 0;
    m_daysTyped = false;
    return true;
}

void TSinryoModel::prepareDayWrite(int daysChange)
{
    TMonthFigureRules rules;
    rules.Sections = &m_sections;
    rules.OutpatientShare = OutpatientShare;
    rules.Seikyu = Seikyu;
    rules.Seikyu.PatientID = m_patientID;
    rules.Seikyu.YearMonth = CurrentYearMonth();
    rules.DaysChange = daysChange;
    // The days the window holds once the day is written: a typed count as
    // typed, else the stored days with this window's changes.
    rules.WindowDays = m_daysTyped ? Seikyu.TreatmentDays : m_daysBase + m_daysPending + daysChange;
    rules.MonthDays = GetMonthDays(CurrentYearMonth());
    m_store.SetMonthFigureRules(rules);
}

int TSinryoModel::pageDaysNow()
{
    // Counted once for the write and what follows it: the page does not
    // change in between.
    m_writeDays = CountTreatmentDays(Page.Rows);
    return m_writeDays;
}

void TSinryoModel::dayWritten(int daysChange)
{
    // The month record took the day's change of treatment days with the
    // rows; else it is still this window's to write.
    const TMonthDaysWritten days = m_store.MonthDaysWritten();
    if (!days.Written)
        m_daysPending += daysChange;
    else if (days.Made)
        m_daysBase = days.After;
    else
        m_daysBase += days.After - days.Before;
}

void TSinryoModel::MarkTreatmentDays()
{
    TreatmentDayList.clear();
    if (HasPatient())
        TreatmentDayList = m_store.TreatmentDayList(m_patientID, CurrentYearMonth());
}

int TSinryoModel::PrevTreatmentDay() const
{
    int best = 0;
    for (int d : TreatmentDayList)
        if (d < Day() && d > best)
            best = d;
    return best;
}

int TSinryoModel::NextTreatmentDay() const
{
    for (int d : TreatmentDayList)
        if (d > Day())
            return d;
    return 0;
}

// ---- diseases ----

QString TSinryoModel::ShortEraDate(const QDate &date)
{
    // Before the first era or past era year 99 the short form could not be
    // read back as the same day.
    const TWareki era = SeirekiToWareki(DateToInt(date));
    if (!date.isValid() || era.EraDate == 0 || era.EraDate / 10000 > 99)
        return QString();
    const TWarekiStr w = SeirekiToWarekiStr(DateToInt(date));
    return w.Letter + w.Year + QLatin1Char('.') + w.Month + QLatin1Char('.') + w.Day;
}

QString TSinryoModel::NormalizeDiseaseDate(const QString &text)
{
    return ShortEraDate(ReadTypedDate(text.trimmed()));
}

bool TSinryoModel::IsDiseaseDate(const QString &text)
{
    return text.trimmed().isEmpty() || !NormalizeDiseaseDate(text).isEmpty();
}

QString TSinryoModel::StoredDiseaseDate(const QString &text)
{
    const QDate d = ReadTypedDate(text.trimmed());
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TSinryoModel::LoadDiseases()
{
    Diseases.clear();
    if (HasPatient()) {
        for (const TSyobyoRow &r : m_store.LoadDiseases(m_patientID)) {
            TSyobyoGridRow g;
            g.Name = r.Name;
            g.StartDate = ShortEraDate(ReadStoredDate(r.StartDate));
            g.Tenki = QString::number(r.Tenki);
            g.TenkiDate = ShortEraDate(ReadStoredDate(r.TenkiDate));
            g.SyuSyobyo = r.SyuSyobyo;
            Diseases.append(g);
        }
    }
    Diseases.append(TSyobyoGridRow{});
}

bool TSinryoModel::SaveDiseases()
{
    if (!HasPatient() || ReadOnly())
        return true;
    QVector<TSyobyoRow> rows;
    for (const TSyobyoGridRow &g : Diseases) {
        TSyobyoRow r;
        r.Name = g.Name;
        r.StartDate = StoredDiseaseDate(g.StartDate);
        r.Tenki = CellInt(g.Tenki, 0);
        r.TenkiDate = StoredDiseaseDate(g.TenkiDate);
        r.SyuSyobyo = g.SyuSyobyo;
        rows.append(r);
    }
    if (m_store.SaveDiseases(m_patientID, rows))
        return true;
    // Refused over another program's change: the diseases are shown as
    // stored now, with the rest of the patient read again.
    if (m_store.LastRefusal() == TSinryoStore::Refusal::Changed)
        LoadDiseases();
    return afterWrite(false);
}

// ---- day page ----

void TSinryoModel::LoadPage(bool force)
{
    if (!HasPatient())
        return;
    if (!force && m_pagePatient == m_patientID && m_pageMonth == CurrentYearMonth() && m_pageDay == Day())
        return;
    m_pagePatient = m_patientID;
    m_pageMonth = CurrentYearMonth();
    m_pageDay = Day();
    Page.Rows = m_store.LoadPage(m_patientID, m_pageMonth, m_pageDay);
    Page.RowsToRewrite.clear();
    m_pageDays = CountTreatmentDays(Page.Rows);
}

void TSinryoModel::RecalcPage()
{
    Page.RecalcPage(m_sections);
    const bool rewrite = HasPatient() && !ReadOnly() && !Page.RowsToRewrite.isEmpty();
    const QList<int> rows = Page.RowsToRewrite;
    Page.RowsToRewrite.clear();
    // Points rows were written: the month's sums follow them.
    if (rewrite)
        prepareDayWrite(pageDaysNow() - m_pageDays);
    if (rewrite && afterWrite(m_store.SaveRows(m_patientID, CurrentYearMonth(), Day(), Page, rows, m_sections)))
        SumMonthAfterDayWrite();
}

bool TSinryoModel::afterWrite(bool ok)
{
    if (ok) {
        // The page's days as counted for the write (every successful write
        // of a day was prepared with them).
        const int days = m_writeDays;
        dayWritten(days - m_pageDays);
        m_pageDays = days;
        return true;
    }
    switch (m_store.LastRefusal()) {
    case TSinryoStore::Refusal::None:
        break;
    case TSinryoStore::Refusal::Changed:
        Reread();
        break;
    case TSinryoStore::Refusal::PatientGone:
        ClearPatient();
        if (OnPatientGone)
            OnPatientGone();
        break;
    }
    return false;
}

bool TSinryoModel::refuseReadOnly()
{
    Messages::warning(m_hold.refusalMessage());
    Reread();
    return false;
}

bool TSinryoModel::RetryHold()
{
    if (!ReadOnly())
        return false;
    m_hold = TPatientHold::take(m_iryo, m_patientID);
    if (!m_hold.held())
        return false;
    LoadDiseases();
    Reread();
    return true;
}

void TSinryoModel::Reread()
{
    if (!HasPatient())
        return;
    const int pending = m_daysPending;
    readHeader();
    // A copay stored as computed stays computed, with the share as it is
    // now: only a patient's first read takes a copay that does not match
    // its cost as typed by hand.
    LoadMonthSummary(false);
    SetTreatmentDays(m_daysBase + pending);
    m_daysPending = pending;
    CopyMonthToWork();
    LoadPage(true);
    Page.RecalcPage(m_sections);
    Page.RowsToRewrite.clear();
    SumMonthBySection();
    MarkTreatmentDays();
    if (OnRefilled)
        OnRefilled();
}

bool TSinryoModel::SavePage()
{
    if (!HasPatient())
        return false;
    if (ReadOnly())
        return refuseReadOnly();
    Page.RecalcPage(m_sections);
    Page.RowsToRewrite.clear();
    prepareDayWrite(pageDaysNow() - m_pageDays);
    if (!afterWrite(m_store.SavePage(m_patientID, CurrentYearMonth(), Day(), Page, m_sections)))
        return false;
    SumMonthAfterDayWrite();
    return true;
}

bool TSinryoModel::SaveEditedRow(int gridRow)
{
    if (!HasPatient())
        return false;
    if (ReadOnly())
        return refuseReadOnly();
    Page.RecalcPage(m_sections);
    QList<int> rows = Page.RowsToRewrite;
    if (!rows.contains(gridRow))
        rows.prepend(gridRow);
    Page.RowsToRewrite.clear();
    prepareDayWrite(pageDaysNow() - m_pageDays);
    if (!afterWrite(m_store.SaveRows(m_patientID, CurrentYearMonth(), Day(), Page, rows, m_sections)))
        return false;
    SumMonthAfterDayWrite();
    return true;
}

bool TSinryoModel::DeleteDay()
{
    if (!HasPatient())
        return false;
    if (ReadOnly())
        return refuseReadOnly();
    const int before = CountTreatmentDays(Page.Rows);
    prepareDayWrite(-m_pageDays);
    if (!m_store.DeleteDay(m_patientID, CurrentYearMonth(), Day()))
        return afterWrite(false);
    Page = TSinryoPage{};
    Page.Rows.append(TSinryoRow{});
    dayWritten(-m_pageDays);
    m_pageDays = 0;
    SumMonthAfterDayWrite();
    SetTreatmentDays(TreatmentDays() - before);
    return true;
}

void TSinryoModel::SumMonthBySection()
{
    m_monthPoints.Clear();
    QVector<TDayPointsRow> rows;
    if (HasPatient() && m_store.WorkPointsRows(m_patientID, CurrentYearMonth(), 0, &rows))
        m_monthPoints.SetMonth(m_patientID, CurrentYearMonth(), rows);
    showMonthSums();
}

void TSinryoModel::SumMonthAfterDayWrite()
{
    // The work copy is this connection's own: between the reads, only the
    // writes of this window change it, and each of them one day. Whether
    // the write succeeded or rolled back, that day's rows as they are now
    // replace those held.
    QVector<TDayPointsRow> rows;
    if (!HasPatient() || !m_monthPoints.Holds(m_patientID, CurrentYearMonth())
        || !m_store.WorkPointsRows(m_patientID, CurrentYearMonth(), Day(), &rows)) {
        SumMonthBySection();
        return;
    }
    QVector<TPointsSumRow> day;
    day.reserve(rows.size());
    for (const TDayPointsRow &r : rows)
        day.append(r.Row);
    m_monthPoints.SetDay(Day(), day);
    showMonthSums();
}

void TSinryoModel::showMonthSums()
{
    Month.Sum(m_monthPoints.Rows(), m_sections);
    SetMonthPoints(Month.MonthPoints);
}

void TSinryoModel::SetMonthPoints(qint64 points)
{
    if (Seikyu.ManualCopay != 1)
        Seikyu.Copay = AutoCopay(points, OutpatientShare);
    Seikyu.MedicalCost = TruncToInt(static_cast<long double>(points) * 10);
}

void TSinryoModel::SetTreatmentDays(int days)
{
    Seikyu.TreatmentDays = ClampTreatmentDays(days, GetMonthDays(CurrentYearMonth()));
}

void TSinryoModel::TypeTreatmentDays(int days)
{
    SetTreatmentDays(days);
    m_daysTyped = true;
}

// ---- closing ----

void TSinryoModel::SaveBeforeClose()
{
    SetFocusArea(AreaPatient);
}

void TSinryoModel::SaveForPreview()
{
    if (!HasPatient())
        return;
    if (m_focusArea == AreaDiseases) {
        if (OnLeaveDiseases)
            OnLeaveDiseases();
        SaveDiseases();
    }
    SaveMonthSummary();
}

// ---- header ----

bool TSinryoModel::ElderlyHighlight(int birth, int age)
{
    return birth > 0 && birth <= 19320930 && age >= 70 && age <= 74;
}

void TSinryoModel::readHeader()
{
    Header = TKanjaHeader{};
    OutpatientShare = 0;
    QSqlQuery q(m_iryo);
    q.prepare(QStringLiteral("SELECT * FROM T_患者 WHERE 患者ID=?"));
    q.addBindValue(m_patientID);
    if (!q.exec() || !q.next())
        return;
    auto text = [&q](const char *col) { return q.value(QString::fromUtf8(col)).toString(); };
    auto num = [&q](const char *col) {
        const QVariant v = q.value(QString::fromUtf8(col));
        return v.isNull() ? 0 : v.toInt();
    };
    OutpatientShare = num("保険者外来負担割合");
    Header.Name = text("氏名");
    Header.Furigana = text("フリカナ");
    Header.SexKind = num("性別") == 1 || num("性別") == 2 ? num("性別") : 0;
    Header.Sex = Header.SexKind == 1 ? QStringLiteral("男") : Header.SexKind == 2 ? QStringLiteral("女") : QString();
    const QDate birth = ReadStoredDate(text("生年月日"));
    if (birth.isValid()) {
        const int b = DateToInt(birth);
        const TWarekiStr w = SeirekiToWarekiStr(b);
        Header.BirthDay = w.Name + w.Year + QStringLiteral("年") + w.Month + QStringLiteral("月") + w.Day + QStringLiteral("日");
        const int lastDay = CurrentYearMonth() * 100 + GetMonthDays(CurrentYearMonth());
        const int age = GetAge(b, lastDay);
        Header.Nenrei = QString::number(age) + QStringLiteral("歳");
        Header.Elderly = ElderlyHighlight(b, age);
    }
    Header.ReceptType = ComboName(HokenTypeList, num("レセプト様式"));
    Header.KigoBango = text("保険者記号・番号");
    Header.Wariai = QString::number(OutpatientShare) + QStringLiteral("割");
    const int futan = num("本人家族区分");
    Header.FutanKubun = futan == 1 ? QStringLiteral("本人") : futan == 2 ? QStringLiteral("家族") : QString();
    Header.AgeType = GetAgeTypeText(num("年齢種別"));
    Header.HokenBango = text("保険者番号");
    Header.HokenHoubetu = HoubetuName(Header.HokenBango.size() == 4 ? 1 : num("保険者法別番号"));
    Header.Kouhi1Bango = text("公費①負担番号").left(8);
    Header.Kouhi1Law = num("公費①法別番号");
    Header.Kouhi1Houbetu = HoubetuName(Header.Kouhi1Law);
    Header.Kouhi1Jukyu = text("公費①受給番号");
    Header.Kouhi2Bango = text("公費②負担番号").left(8);
    Header.Kouhi2Law = num("公費②法別番号");
    Header.Kouhi2Houbetu = HoubetuName(Header.Kouhi2Law);
    Header.Kouhi2Jukyu = text("公費②受給番号");
    const QString t1 = GetTokkiJikoText(num("特記事項"));
    const QString t2 = GetTokkiJikoText(num("特記事項１"));
    Header.Tokki = t1.isEmpty() ? t2 : t2.isEmpty() ? t1 : t1 + QStringLiteral(" / ") + t2;
    Header.SinryoKubun = num("診療区分");
}
