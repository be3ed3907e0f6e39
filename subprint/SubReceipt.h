#pragma once
#include "core/Step.h"
#include "daily/GetujiWriter.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The print program's receipt run: which patient-months it prints, the
// selection list with the month's recipient numbers, and the clinic's bed
// count. Every patient-month of the month with something to claim
// (GetujiClaimedSql) is printed, whatever its issued flag; the run writes
// nothing but the bed count.

// The receipt types of a run: the one type chosen (0..10), or with
// receiptType -1 the group's: 1 social {0, 1, 3, 5, 6, 9}, 2 national
// {2, 4, 7, 8, 10}.
QList<int> SubReceiptTypes(int receiptType, int group);

// The patient IDs of the month and types, by reading. False on a query error.
bool SubReceiptPatients(const QSqlDatabase &db, int month, int receiptType, int group, QList<int> *ids,
                        QString *error = nullptr);

// One row of the selection grid.
struct TSubReceiptRow {
    int KanjaID = 0;
    QString Simei;
    int Sex = 0;
    QString HokenNo;
    QString KigoBango;
    bool Issued = false;
    bool Corrected = false;  // 修正
    QString KouhiLaw;        // 公費①法別番号 when a number other than 0
    QString Futan;           // 公費①負担番号 before its "$"
    QString Jukyu;           // the month's 生保受給者番号, else 公費①受給番号, before a "$"
    QVariant StoredJukyu;    // the month's 生保受給者番号 as stored
};
bool LoadSubReceiptList(const QSqlDatabase &db, int month, int receiptType, int group, QList<TSubReceiptRow> *rows,
                        QString *error = nullptr);

// The longest recipient number, in digits.
inline constexpr int RecipientDigits = 7;
// A recipient number as typed: digits (blanks around them allowed), at
// most RecipientDigits of them; empty clears the month's number.
StepResult CheckRecipientNumber(const QString &text);
// Stores the typed number as the month's 生保受給者番号 of the patient,
// when the stored number is still the one read (stored); a number that
// changes clears the receipt's issued mark. Written; Changed
// or PatientGone (error: the message; read the number again); Failed
// (error: why) when the number was refused or not written.
TGetujiWriter::Outcome SaveRecipientNumber(const QSqlDatabase &db, int month, int kanjaId, const QString &text,
                                           const QVariant &stored, QString *error = nullptr);
// The month's 生保受給者番号 as stored, and the number the grid shows for it
// (as TSubReceiptRow::Jukyu). False (error set) without the patient-month.
bool ReadRecipientNumber(const QSqlDatabase &db, int month, int kanjaId, QVariant *stored, QString *shown,
                         QString *error = nullptr);

// From month 200804 on, sets the clinic's 病床数: 110 when its 名称２
// holds the clinic's marker text, else 0. Earlier months leave it.
bool UpdateBedCount(const QSqlDatabase &db, int month, QString *error = nullptr);
// The clinic's 病床数; 0 when there is none or the column is missing.
int ReadBedCount(const QSqlDatabase &db);
