#pragma once
#include "core/report/ReportFont.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptRules.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

// The receipt's remark column (摘要欄) and the split of a patient into
// sheets. The column lists the diseases beyond the five of the disease
// band, a dotted line, then the month's treatment details grouped as the
// receipt wants them; what does not fit goes on continuation sheets.

// What the remark column needs of a master item (T_薬剤).
struct TReceiptMasterItem {
    QString Unit;   // 単位, trimmed
    int Shown = 1;  // 明細区分; 0 or less: 未表示
};
// The master items by ID, the first row of each ID.
using TReceiptMaster = QHash<qint64, TReceiptMasterItem>;

// Reads the master items once for a whole run. False on a query error.
bool LoadReceiptMaster(const QSqlDatabase &yakuzai, TReceiptMaster *out, QString *error = nullptr);

// One entry of the column: items given together (a drug block, the rows of
// a set examination) or a row of its own, with the month's count.
struct TReceiptRemarkGroup {
    int Section = 0;    // the receipt code div 100
    QStringList Items;  // the lines of the entry, first to last
    int Points = 0;
    int Count = 0;
};

// The groups of a patient's detail rows, in their order. Equal entries of
// one section merge into one with their counts added, but only when their
// points agree too. A row whose code the receipt counts in no section (a
// self-paid document fee, say) is not claimed and is left off.
std::vector<TReceiptRemarkGroup> BuildRemarkGroups(const std::vector<TReceiptDetail> &details,
                                                   const TReceiptMaster &master);
// The index of the first group with these items, section and points, or -1.
int FindRemarkGroup(const std::vector<TReceiptRemarkGroup> &groups, const QStringList &items, int section,
                    int points);

// "###0.##": 2 is "2", 0.5 is "0.5".
QString RemarkQuantityText(double quantity);

// The font of the remark column's lines.
ReportFont ReceiptRemarkFont();
// The room of an entry line's text: from 1 mm right of the code column's
// rule to the points at the right.
qreal ReceiptRemarkTextRoom();
// An entry line too wide for its room prints condensed sideways down to
// this percent of its width; a line wider still goes on over the next row.
inline constexpr int RemarkLeastStretch = 50;
// The part of an entry line that prints on its row: the whole line when
// it fits its room condensed down to RemarkLeastStretch, else the most of
// it that does; what is left goes into rest (empty when nothing is), to be
// printed on the next row after a blank. The line's last word (an item's
// quantity and unit) is never parted.
QString RemarkRowText(const QString &line, QString *rest);

// One row of the remark column as it prints.
struct TReceiptRemarkRow {
    enum class Kind { Empty, Disease, Line, Entry };
    Kind kind = Kind::Empty;
    QString Code;     // the section number of an entry's first line: "(21)"
    QString Text;     // the disease or item line
    QString Date;     // disease: its start date
    QString Outcome;  // disease: its outcome
    QString Total;    // an entry's last line: points "×" count
    bool Wide = false;  // a long disease name over the date column too
};

// A patient's receipt split into sheets, done once, so that the number of
// sheets is known before printing and each sheet depends only on the
// patient's data, the print mode and its number. The paper mode is given
// when a sheet is drawn (TReceiptSheet::BuildSheet).
class TReceiptSplit {
public:
    // rules: whose disease band the column continues (the main receipt's when null).
    TReceiptSplit(const TReceiptData &data, const TReceiptMaster &master, int printMode,
                  const TReceiptRules *rules = nullptr);

    const TReceiptData &data() const { return m_data; }
    int PrintMode() const { return m_printMode; }
    // Sheets of the patient: 1, or more when the remark column does not fit.
    int SheetCount() const { return int(m_sheets.size()); }
    // The 35 rows of the remark column of sheet k (1 .. SheetCount); none
    // for another k.
    const std::vector<TReceiptRemarkRow> &RemarkRows(int sheetNo) const;

private:
    TReceiptData m_data;
    int m_printMode;
    std::vector<std::vector<TReceiptRemarkRow>> m_sheets;
};
