#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Marks the receipts of the patients as issued for the month
// (T_月次診療.レセプト発行済), all in one transaction: either every flag is
// written or none. False with the database's reason on a failure.
bool MarkReceiptsIssued(const QSqlDatabase &db, int month, const QList<int> &kanjaIds, QString *error = nullptr);

// Sheets per print job: a long run is split into jobs of this many sheets.
constexpr int ReceiptSheetsPerJob = 300;

#include "prints/PreviewSinryoOwner.h"

// The patients of a receipt run as the patient jump offers them, in the
// run's order.
QList<TPreviewSinryoCandidate> ReceiptCandidates(const QSqlDatabase &db, const QList<int> &kanjaIds);

// A row of the receipt selection window's patient list.
struct TReceiptListRow {
    int KanjaID = 0;
    QString Simei;
    int Sex = 0;
    QString HokenNo;
    QString KigoBango;
    bool Issued = false;  // NULL counts as not issued
};

// Every patient of the month and receipt type (receiptType 0..10) or group
// (receiptType -1; group 1 social, 2 national), issued or not, by reading.
bool LoadReceiptList(const QSqlDatabase &db, int month, int receiptType, int group, QList<TReceiptListRow> *rows,
                     QString *error = nullptr);
// Sets or clears the issued flag of one patient-month; false (error set)
// when it was not written or there is no such patient-month.
bool SetReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool issued, QString *error = nullptr);
// The stored issued flag of one patient-month (NULL counts as not issued);
// false (error set) when it cannot be read or there is no such patient-month.
bool ReadReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool *issued, QString *error = nullptr);
