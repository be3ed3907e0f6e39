#pragma once
#include "core/SqliteStatement.h"
#include "daily/GetujiWriter.h"
#include "prints/ReceiptData.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The reads and the issued flags of a receipt print job. Each patient's
// receipt is read in one read transaction, and the state of what it
// prints is taken from what was read; a receipt is marked issued only
// while it would still print so: one whose patient, diseases, month
// record or rows changed in what it prints stays unissued, and is listed.
class TReceiptJobReader {
public:
    explicit TReceiptJobReader(const QSqlDatabase &db);

    // As TReceiptReader::Read; printed (unless null) receives the sheet's
    // patient-month, the state of what it prints and the file's stamp.
    bool Read(int kanjaId, int month, int printMode, TReceiptData *out, TGetujiPrinted *printed,
              QString *error = nullptr);

    // Marks the printed receipts as issued (T_月次診療.レセプト発行済), all
    // in one transaction; those that would print otherwise now are left
    // and added to changed. False with the database's reason on a failure:
    // nothing marked, or, when the commit failed (MarkCommitFailed), the
    // marks may yet be kept.
    bool MarkIssued(const QList<TGetujiPrinted> &printed, QList<TGetujiChangedPatient> *changed,
                    QString *error = nullptr);
    bool MarkCommitFailed() const { return m_writer.MarkCommitFailed(); }

private:
    QSqlDatabase m_db;
    TReceiptReader m_reader;
    TGetujiWriter m_writer;
    SqliteStatement m_begin, m_end, m_stamp;
    int m_printMode = 1;
};

// The state of what the main program's receipt prints from the data read:
// the patient's and the month record's printed columns, the diseases it
// lists, the sums and the detail rows in their printed order.
quint64 ReceiptState(const TReceiptData &d);

// A patient of the run whose patient-month was no longer there when his
// sheets were read (renumbered or deleted since the run chose him), named
// as the run's end names the patients changed during printing: under his
// number now when his row still holds his name, else under the number the
// run chose. False, with the database's reason, when the read fails.
bool NameMissingPatient(const QSqlDatabase &db, const TReceiptRunPatient &patient, TGetujiChangedPatient *named,
                        QString *error = nullptr);
// The note after a run: the patients it could not read and so did not
// print; empty when there are none.
QString MissingDuringPrintMessage(const QList<TGetujiChangedPatient> &missing);

// Sheets per print job: a long run is split into jobs of this many sheets
// (300; a test sets fewer, and a value below 1 sets 300 again).
int ReceiptSheetsPerJob();
void SetReceiptSheetsPerJob(int sheets);

#include "prints/PreviewSinryoOwner.h"

// The patients of a receipt run as the patient jump offers them, in the
// run's order (a patient deleted meanwhile left out). False, with the
// database's reason and no patients, when a read fails.
bool ReceiptCandidates(const QSqlDatabase &db, const QList<int> &kanjaIds, QList<TPreviewSinryoCandidate> *out,
                       QString *error = nullptr);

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
// The rows of those patients' months (a month deleted meanwhile left out).
// False, with no rows and the database's reason, when a read fails.
bool ReceiptListRows(const QSqlDatabase &db, int month, const QList<int> &ids, QList<TReceiptListRow> *rows,
                     QString *error = nullptr);
// Sets or clears the issued flag of one patient-month, when the stored
// flag is still the one shown (NULL counts as not issued). Written, or
// Changed / PatientGone (error: the message; read the flag again), or
// Failed (error: the database's reason).
TGetujiWriter::Outcome SetReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool shown, bool issued,
                                        QString *error = nullptr);
// The stored issued flag of one patient-month (NULL counts as not issued);
// false (error set) when it cannot be read or there is no such patient-month.
bool ReadReceiptIssued(const QSqlDatabase &db, int kanjaId, int month, bool *issued, QString *error = nullptr);
