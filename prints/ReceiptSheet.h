#pragma once
#include "core/report/ReportLayout.h"
#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptRules.h"
#include "prints/ReceiptSections.h"

#include <QColor>
#include <QHash>

#include <array>
#include <map>
#include <vector>

// Paper of a receipt sheet: the preview (form in green, data in black),
// plain paper (everything black) or a pre-printed form (data only).
enum class TReceiptPaper { Preview, Plain, Preprinted };

struct TReceiptSheetOptions {
    TReceiptPaper Paper = TReceiptPaper::Preview;
    int PrintMode = 1;  // 3: up to the disease column, no values, days or totals
    int SheetNo = 1;    // 1: the patient's first sheet; later ones continue its remark column
};

// The outpatient receipt form (診療報酬明細書 医科入院外) as a report layout,
// filled sheet by sheet from a patient-month. A patient is split into its
// sheets once (TReceiptSplit); sheet k of the split is drawn by BuildSheet.
//
//   TReceiptSplit split(data, master, printMode);
//   for (int k = 1; k <= split.SheetCount(); ++k)
//       job.printPage(sheet.BuildSheet(split, paper, k));
class TReceiptSheet {
public:
    explicit TReceiptSheet(const TReceiptRules &rules);
    TReceiptSheet(const TReceiptSheet &) = delete;
    TReceiptSheet &operator=(const TReceiptSheet &) = delete;

    ReportLayout &layout() { return m_layout; }
    ReportPanel &remarkPanel() { return *m_remark; }

    // Sheet k (1 .. split.SheetCount()) of a patient.
    ReportPage BuildSheet(const TReceiptSplit &split, TReceiptPaper paper, int sheetNo);

    // The form's label and line colour in the preview.
    static QColor DesignColor() { return QColor(0, 128, 0); }

private:
    struct DesignCopy {
        ReportItem *item;
        QString text;
        QColor color, lineColor;
        std::array<LineStyle, 4> lines;
        bool enabled;
    };

    const TReceiptRules &m_rules;
    ReportLayout m_layout;
    ReportPanel *m_remark = nullptr;
    std::vector<DesignCopy> m_design;
    // The design as it prints on the paper of the last sheet.
    std::vector<DesignCopy> m_onPaper;
    TReceiptPaper m_onPaperKind = TReceiptPaper::Preview;
    QHash<QString, ReportItem *> m_items;  // by name, as looked up
    std::map<QString, std::vector<ReportItem *>> m_numbered;  // prefix1, prefix2 ... by prefix (kept in place)
    std::vector<TReceiptSectionRow> m_rows;
    size_t m_rowIndex = 0;
    TReceiptSheetOptions m_options;
    const std::vector<TReceiptRemarkRow> *m_remarkRows = nullptr;

    void buildForm();
    void buildRemarkColumn();
    void fill(const TReceiptData &data, const TReceiptSheetOptions &options);
    void applyPaper(TReceiptPaper paper);
    ReportItem &item(const QString &name);
    void set(const QString &name, const QString &text) { item(name).setText(text); }
    // The boxes prefix1 .. prefix<count>, in that order.
    const std::vector<ReportItem *> &numbered(const QString &prefix, qsizetype count);
};
