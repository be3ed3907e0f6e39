#pragma once
#include "daily/MonthSum.h"
#include "daily/Seikyu.h"
#include "daily/SinryoPage.h"
#include "daily/SinryoSections.h"
#include "daily/SinryoStore.h"

#include "core/PatientHold.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// The patient header of treatment entry as texts.
struct TKanjaHeader {
    QString Furigana, Name;
    QString Sex;          // 男, 女 or empty
    int SexKind = 0;      // 1 男 (blue), 2 女 (red), else 0
    QString BirthDay;     // 昭和32年11月15日
    QString Nenrei;       // 44歳
    bool Elderly = false; // the billing amounts are highlighted
    QString ReceptType, AgeType, FutanKubun, Wariai, KigoBango;
    QString HokenBango, HokenHoubetu;
    QString Kouhi1Bango, Kouhi1Houbetu, Kouhi2Bango, Kouhi2Houbetu;
    QString Tokki;
    int SinryoKubun = 0;
    int Kouhi1Law = 0, Kouhi2Law = 0;   // 公費①②法別番号
    QString Kouhi1Jukyu, Kouhi2Jukyu;   // 公費①②受給番号
};

// One row of the disease grid as shown: dates in the short era form
// (H14.10.01), the outcome as its code text.
struct TSyobyoGridRow {
    QString Name;
    QString StartDate;
    QString Tenki;
    QString TenkiDate;
    QVariant SyuSyobyo; // 主傷病, kept as loaded
};

// Treatment entry without its window: the shown patient and month, the
// focus areas and the saves that moving between them makes, the day page
// with its recalculation, the month sums and the month summary, and the
// diseases. The window shows what this holds.
class TSinryoModel {
public:
    TSinryoModel(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai,
                 const TSinryoSections &sections = DefaultSinryoSections());

    // Focus areas: 0 patient number and calendar, 1 item grid, 2 disease
    // grid, 3 billing.
    enum { AreaPatient = 0, AreaItems = 1, AreaDiseases = 2, AreaBilling = 3 };

    int OpenedFromPreview = 0;
    int LoadedYearMonth = 0;
    int OutpatientShare = 0;
    TSeikyu Seikyu;
    TSinryoPage Page;
    TMonthSum Month;
    QVector<int> TreatmentDayList; // days of the month with item rows
    QVector<TSyobyoGridRow> Diseases; // the last row is the empty row for typing
    TKanjaHeader Header;

    // Run after the shown patient-month was refilled because another
    // program changed it (the window shows everything again).
    std::function<void()> OnRefilled;
    // Run when entering area 0 or leaving area 1 (editors of the window).
    std::function<void()> OnHideEditors;
    // Run when leaving area 2, before the diseases are written: the
    // window takes what its open disease editor holds.
    std::function<void()> OnLeaveDiseases;
    std::function<void()> OnRemovePendingItemRow;
    // Run when a write found the shown patient deleted or renumbered by
    // another program: the model shows no patient any more.
    std::function<void()> OnPatientGone;

    int PatientID() const { return m_patientID; }
    bool HasPatient() const { return m_patientID != -1; }
    // The shown patient is edited in another program (or its hold file
    // cannot be opened): it is shown, nothing is written (a write is
    // refused with a message). Treatment entry holds the patient it shows
    // (core/PatientHold.h) while it can.
    bool ReadOnly() const { return HasPatient() && !m_hold.held(); }
    // Why the patient is read-only.
    QString ReadOnlyMessage() const { return m_hold.refusalMessage(); }
    // While read-only: takes the hold when the other program has let go,
    // and then reads the patient again. True when it did.
    bool RetryHold();
    int FocusArea() const { return m_focusArea; }
    QDate CalendarDate() const { return m_date; }
    int CurrentYearMonth() const { return m_date.year() * 100 + m_date.month(); }
    int CurrentDate() const { return m_date.year() * 10000 + m_date.month() * 100 + m_date.day(); }
    int Day() const { return m_date.day(); }

    // Patients in reading order, walked by F1 and F2.
    bool PatientListOpen() const { return m_listOpen; }
    void OpenPatientList();
    void ClosePatientList();
    // Moves the list to the patient and loads it; false when not found.
    bool LocatePatient(int patientID);
    // F1: the next patient (the first one when the list was closed).
    bool NextPatient();
    // F2: the previous patient, only while the list is open.
    bool PrevPatient();

    // Loads a patient for the calendar month (the patient list moved).
    void LoadPatient(int patientID);
    // Shows no patient.
    void ClearPatient();

    // The calendar moved (day, month or year).
    void SetCalendarDate(const QDate &date);
    // The calendar takes month YYYYMM, keeping the day where the month has it.
    void SetMonth(int yearMonth);
    // Opened from a preview: the month (-1 = this month) and the patient.
    void ShowPatientMonth(int patientID, int yearMonth);

    void SetFocusArea(int area);

    bool CopyMonthToWork();
    // Reads the summary row; false when the stored copay was not the
    // computed one (it then counts as typed by hand).
    // checkCopay: a stored copay that is not the one its cost gives counts
    // as typed by hand (on opening a patient-month).
    bool LoadMonthSummary(bool checkCopay = true);
    bool SaveMonthSummary();
    void MarkTreatmentDays();
    void LoadDiseases();
    // Writes the disease grid. Refused over another program's change, the
    // diseases and the rest of the patient are read again; for a patient
    // gone elsewhere, no patient is shown any more.
    bool SaveDiseases();

    // The day page of the calendar day; reloaded only when patient, month
    // or day changed, or when forced.
    void LoadPage(bool force);
    // Recalculates the page and writes the rows whose points changed,
    // with all of the day's points rows.
    void RecalcPage();
    // Writes the whole day page and sums the month again.
    bool SavePage();
    // After an edit of one row: recalculates, writes that row and the rows
    // whose points changed with all of the day's points, sums the month.
    bool SaveEditedRow(int gridRow);
    // Deletes every row of the calendar day.
    bool DeleteDay();
    // Sums the month again from all of its points rows in the work copy.
    void SumMonthBySection();
    void SetMonthPoints(qint64 points);

    int TreatmentDays() const { return Seikyu.TreatmentDays; }
    void SetTreatmentDays(int days);
    // The days typed in the field: written as they stand, not moved by
    // what other programs stored meanwhile.
    void TypeTreatmentDays(int days);

    // When another program changed the shown patient-month since it was
    // read (its rows or its summary's days), reads it again: work copy,
    // day page, month sums, treatment days (keeping what this program
    // changed and has not written yet) and calendar marks; then runs
    // OnRefilled. True when it refilled. Runs before a page is shown and
    // when the patient area is entered; the window also runs it when it
    // is activated.
    bool RefillIfChanged();
    // Reads the shown patient-month again after a write was refused because
    // another program changed it: header and share, month summary, work
    // copy, page, sums and marks; the treatment days are the stored ones
    // moved by the days this program has stored in rows since its last
    // summary. Runs OnRefilled.
    void Reread();

    // The nearest day with rows before or after the calendar day; 0 when none.
    int PrevTreatmentDay() const;
    int NextTreatmentDay() const;

    // Closing by any path: the saves of F12 (diseases, month summary).
    void SaveBeforeClose();
    // Before a preview re-reads the patient: the summary and, while they
    // are edited, the diseases.
    void SaveForPreview();

    // A date in the short era form H14.10.01; empty for an invalid date and
    // for one the form cannot hold (before the first era, era year past 99).
    static QString ShortEraDate(const QDate &date);
    // A typed disease date shown again in the short era form; empty when
    // it is no date.
    static QString NormalizeDiseaseDate(const QString &text);
    // Whether a typed disease date may be taken: empty (no date) or a date.
    static bool IsDiseaseDate(const QString &text);
    // A shown disease date as stored ('YYYY-MM-DD'), empty when none.
    static QString StoredDiseaseDate(const QString &text);
    // Highlight of the amounts: born on 30 September 1932 or earlier and
    // 70 to 74 years old.
    static bool ElderlyHighlight(int birth, int age);

    TSinryoStore &Store() { return m_store; }
    const TSinryoSections &Sections() const { return m_sections; }

private:
    void readHeader();
    // After a write of the store: keeps the days stored in rows, or reads
    // again (or lets the patient go) when the store refused the write.
    bool afterWrite(bool ok);
    // A write asked while read-only: refused with the message.
    bool refuseReadOnly();
    // Sums the month again after the calendar day was written: only that
    // day's points rows are read again when the month's rows are held.
    void SumMonthAfterDayWrite();
    void showMonthSums();
    // Before a write of the day: what the store needs to write the month
    // record's figures and days with it; daysChange is what the write adds
    // to or takes from the treatment days.
    void prepareDayWrite(int daysChange);
    // After a write of the day: the days it changed are in the record, or
    // still this window's to write.
    void dayWritten(int daysChange);
    // The treatment days of the page about to be written, kept for the
    // bookkeeping after the write.
    int pageDaysNow();

    QSqlDatabase m_iryo;
    TSinryoStore m_store;
    const TSinryoSections &m_sections;
    // The points rows of the work copy, as last read.
    TMonthPoints m_monthPoints;
    int m_patientID = -1;
    int m_focusArea = AreaBilling;
    QDate m_date;
    bool m_listOpen = false;
    QList<int> m_list;
    int m_listIndex = -1;
    int m_pagePatient = -1, m_pageMonth = 0, m_pageDay = 0;
    // The stored treatment days the shown count started from (moved by
    // the days this window's day writes stored), and whether the count was
    // typed since.
    int m_daysBase = 0;
    bool m_daysTyped = false;
    // The database's data version when the work copy was made.
    qint64 m_dataVersion = -1;
    TPatientHold m_hold;
    // Treatment days that this program's row writes added since the
    // summary was last read or written and that no month record took with
    // them (a month still without cost), and the days the shown page
    // counted when it was last read or written.
    int m_daysPending = 0;
    int m_pageDays = 0;
    int m_writeDays = 0;
};
