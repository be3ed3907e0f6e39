#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// One item row of a treatment day as the day copy dialog previews it.
struct TDayListRow {
    QString Name;   // 診療行為名
    QString Suryo;  // quantity, empty when it rounds to 0 or less
    QString Kaisu;  // count, empty when 0 or less
};

// The earlier treatment days of a patient that the day copy offers, and
// the rows of one of them.
class TSinryoDayList {
public:
    explicit TSinryoDayList(const QSqlDatabase &db) : m_db(db) {}

    // YYYYMM of the month before (December of the year before for January).
    static int PreviousYearMonth(int yearMonth);

    // Days (YYYYMMDD) with rows of the patient before date (YYYYMMDD): those
    // of date's month before its day and every day of the month before,
    // newest first.
    QVector<int> EarlierDays(int patientId, int date);
    // The rows of one day (YYYYMMDD) in row order.
    QVector<TDayListRow> DayRows(int patientId, int date);

    // Caption of a date button: month and day, each right-aligned in two
    // characters (" 1月 9日").
    static QString DateButtonText(int date);
    // Quantity and count as the preview shows them.
    static QString SuryoText(double suryo);
    static QString KaisuText(int kaisu);

    // Text of the last database error; empty when the last call succeeded.
    QString LastError() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_error;
};
