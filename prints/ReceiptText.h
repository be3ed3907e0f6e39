#pragma once
#include "prints/ReceiptRules.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// The texts of the receipt's bands, each as it prints.

// A stored number without the closing "$" of the digit grids.
QString ReceiptNumberText(const QString &stored);
// One character per box, boxes beyond the text empty. In a row of 8 boxes
// a text longer than one character whose first two characters read as a
// number below 10 (leading blanks allowed) gets "0" in the first box.
QStringList SetDigitBoxes(const QString &text, int boxCount);
// The insurer number right-aligned in its 8 boxes.
QStringList InsurerDigitBoxes(const QString &stored);

// "昭和 7年 1月 5日": era, year, month and day with a blank for a leading 0;
// empty for an invalid date or one before the first era.
QString ReceiptBirthDayText(const QDate &birth);
QString ReceiptSexText(int sex);          // 男 / 女
QString ReceiptSyokumuText(int syokumu);  // 職務上 / 下船後３ヶ月以内 / 通勤災害
// The special-remark box: both short texts on two lines, or the one present.
QString ReceiptTokkiText(int tokki, int tokki1);
// The box of two remarks' texts: both on two lines, or the one present.
QString ReceiptTokkiLines(const QString &first, const QString &second);
// The clinic block: address lines, names and telephone, one per line.
QString ReceiptClinicText(const TIryoKikan &clinic);

// The main receipt's disease band.
TReceiptDiseaseSlots ReceiptDiseaseSlots(const TReceiptData &data);

TReceiptMarks ReceiptMarks(const TReceiptData &data);
// The 原爆 box: "１９" for a Rouken patient with a law-19 payer.
QString ReceiptGenbakuText(const TReceiptData &data);
