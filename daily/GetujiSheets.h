#pragma once
#include "core/SqliteStatement.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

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

// What the receipts (both kinds) print of a detail row of T_月次診療明細:
// every stored column but its place (ページ日, 行) and its price (点数・薬価).
// The place counts only through the order the rows print in. The store's
// comparison, the receipts' reads and the print job's state all take a
// row as this record, so that they cannot disagree on what prints.
struct TPrintedDetail {
    bool NoCode = false;  // no Ｐコード stored
    int Code = 0;         // Ｐコード
    qint64 IjiID = 0;     // 医事ID: the master item's code (64-bit, as stored)
    int Keisan = 0;       // 計算区分
    QString Name;         // 診療行為名
    double Quantity = 0;  // 数量
    int Count = 0;        // 回数
    int Points = 0;       // 点数
    int SetKensa = 0;     // セット検査
    bool operator==(const TPrintedDetail &) const = default;
};

// Whether the receipts print the row at all: a row whose code counts in
// no section of the receipt (a self-paid document fee, say) is not
// claimed and is left off both of them, so that a change of it changes
// nothing printed.
bool DetailPrints(const TPrintedDetail &detail);

// A printed row with what orders it: the first two characters of its
// code's text (PrintedDetailGroup), its day and its row.
struct TPlacedDetail {
    qint64 Group = -1;
    int PageDay = 0;
    int Row = 0;
    TPrintedDetail Detail;
};

// The columns of T_月次診療明細 to select, in this order, for
// PrintedDetailOf: the printed ones, then ページ日 and 行.
const QString &PrintedDetailColumns();
// The row of a statement whose first columns are PrintedDetailColumns.
TPlacedDetail PrintedDetailOf(const SqliteStatement &q);
// The order key of a code given as its stored text: its first two
// characters, ordered as their texts are (by UTF-16 unit, a shorter text
// before a longer one it begins); -1 (before all) for no code.
qint64 PrintedDetailGroup(const QString &codeText, bool noCode = false);
// A patient-month's rows (or a day's) in the order the receipts print
// them: by the group of their code, then by day, row and code; rows alike
// in all four keep the order they came in.
void SortAsPrinted(std::vector<TPlacedDetail> *rows);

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

// The printed rows, in the order given, into a sheet's state; the rows
// the receipts leave off (DetailPrints) count for nothing.
void AddPrintedDetails(TSheetState *state, const std::vector<TPrintedDetail> &rows);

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
