#pragma once
#include "core/SqliteStatement.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The sheets printed from a patient-month, each with the issued flags of
// T_月次診療 it stands for and what it prints. The one list of both: a
// sheet's state (whether it may still be marked issued) covers exactly
// what it prints, and a change of a column or a part it prints clears its
// flags, in the transaction of the change. The patient's columns clear
// none (the patient register writes no month record): a print job that
// read them lists the patient instead.

enum class TGetujiSheetKind {
    Receipt,     // the main program's receipt
    SubReceipt,  // the print program's receipt (2008 rules)
    Bill,        // the main program's bill and payment receipt
    SubBill,     // the print program's bill and payment receipt (from 2006-04)
};

// What a sheet prints besides the columns of the two rows.
enum TGetujiSheetPart {
    SheetDiseases = 1,  // the patient's diseases listed in the month (T_傷病名)
    SheetDetails = 2,   // the month's detail rows in their printed order (T_月次診療明細)
    SheetPoints = 4,    // the month's points rows summed by code (T_月次診療点数)
};

// One disease of T_傷病名 as a receipt reads it: its dates invalid when
// NULL or unreadable.
struct TSheetDisease {
    QString Name;
    QDate Start;
    int Outcome = 0;
    QDate OutcomeDate;
    bool operator==(const TSheetDisease &) const = default;
};

struct TGetujiSheet {
    TGetujiSheetKind Kind;
    QStringList Flags;           // the issued flags of T_月次診療 it stands for
    QStringList MonthColumns;    // the columns of T_月次診療 it prints
    QStringList PatientColumns;  // the columns of T_患者 it prints
    int Parts = 0;               // TGetujiSheetPart
    // With SheetDiseases: whether the sheet of month (YYYYMM) lists the
    // disease.
    bool (*ListsDisease)(const TSheetDisease &disease, int month) = nullptr;
};

const QList<TGetujiSheet> &GetujiSheets();
const TGetujiSheet &GetujiSheet(TGetujiSheetKind kind);

// The diseases each sheet of the month that prints diseases lists, in the
// stored order (by 行), one list per such sheet: two lists alike print
// alike.
QList<QList<TSheetDisease>> ListedDiseases(const QList<TSheetDisease> &diseases, int month);

// Every issued flag of T_月次診療.
const QStringList &GetujiIssuedFlags();
bool IsGetujiIssuedFlag(const QString &column);
// The issued flags that no longer hold once these columns of T_月次診療
// were written with other values: the flags of every sheet printing one
// of them, in the order of GetujiIssuedFlags.
QStringList GetujiFlagsClearedBy(const QStringList &changedColumns);
// The issued flags of every sheet printing one of these parts
// (TGetujiSheetPart), in the order of GetujiIssuedFlags.
QStringList GetujiFlagsClearedByParts(int changedParts);

// The state of a printed sheet as one 64-bit figure: the values it printed
// in their printed order. A single changed value always changes it; NULL,
// 0 and an empty text print alike and count alike.
class TSheetState {
public:
    void add(qint64 v) { mix(Integer, quint64(v)); }
    void add(int v) { add(qint64(v)); }
    void add(double v);
    void add(const QString &text);
    void add(const QVariant &v);
    // A count before the values of a list, so that values cannot move
    // from one list into the next.
    void count(qsizetype n) { mix(Count, quint64(n)); }
    quint64 value() const { return m_h; }

private:
    enum Tag : quint64 { Empty = 1, Integer, Real, Text, Count };
    void mix(quint64 tag, quint64 v)
    {
        // Each step is one-to-one in v for a given h, so one changed value
        // always gives another figure.
        m_h = (m_h ^ (tag << 56) ^ v) * 0x9E3779B97F4A7C15ull;
        m_h ^= m_h >> 29;
        m_h = (m_h ^ tag) * 0xBF58476D1CE4E5B9ull;
        m_h ^= m_h >> 32;
    }
    quint64 m_h = 0x243F6A8885A308D3ull;
};

// A mark of what this connection has seen of the file: it is the same at
// two moments only when nothing was committed to the file in between,
// by another connection (data_version) or by this one (total_changes).
struct TFileStamp {
    qint64 DataVersion = -1;
    qint64 Changes = -1;
    bool isValid() const { return DataVersion >= 0; }
    bool operator==(const TFileStamp &o) const = default;
};
// Read inside the transaction whose state it marks. False with the
// database's reason.
bool ReadFileStamp(SqliteStatement &q, TFileStamp *stamp, QString *error);
