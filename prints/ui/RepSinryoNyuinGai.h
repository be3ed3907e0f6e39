#pragma once
#include "daily/SinryoPreviewLink.h"
#include "prints/ReceiptData.h"
#include "prints/ReceiptRemarks.h"
#include "prints/ReceiptRules.h"
#include "prints/ReceiptSheet.h"
#include "prints/ui/PreviewSinryoReport.h"

#include <QObject>

#include <memory>

// The outpatient receipt in the treatment preview. A page of the preview
// is a patient: next walks sheet by sheet, a patient with a long remark
// column showing its continuation sheets (under the same page number)
// before the next patient; prior goes back to the previous patient's
// first sheet, on the first patient to its own first sheet. Only the
// shown patient's data is held. Printing sends every sheet of the patients
// in the chosen range, a new print job every 300 sheets, and marks a
// patient's receipt as issued once the job holding its last sheet has
// ended well. Frees itself when closed. One at a time, in rptSinryoNyuinGai.
class TrptSinryoNyuinGai : public TPreviewSinryoReport, public TSinryoPreviewLink {
    Q_OBJECT
public:
    explicit TrptSinryoNyuinGai(QObject *owner = nullptr);
    ~TrptSinryoNyuinGai() override;

    // The patients of the choice; false (after the message, the report
    // closed) when there is nothing to print. plainPaper: the print has the
    // whole form in black; otherwise the data only, for pre-printed forms.
    bool PreviewMonth(const TReceiptChoice &choice, bool plainPaper);
    // One patient-month with its values, as treatment entry's F6 opens it
    // (without the patient jump and treatment entry: showButtons false).
    // False, the report closed without a message, when the patient has no
    // record of the month.
    bool PreviewPatient(int kanjaID, int month, bool showButtons);

    // The PDF files of the last print run on the PDF printer, one per job.
    QStringList LastPdfPaths() const { return m_lastPdfs; }
    const QList<int> &Patients() const { return m_ids; }
    int ShownSheet() const { return m_sheetNo; }
    // 0 with values (treatment entry's F6), 1 new issues, 2 with reissues, 3 up to the disease column.
    int PrintMode() const { return m_choice.PrintMode; }

    // TPreviewSinryoOwner
    QString PreviewCaption() const override { return QStringLiteral("診療明細書の印刷"); }
    ReportLayout &Layout() override { return m_sheet.layout(); }
    int PageCount() const override { return int(m_ids.size()); }
    int CurrentPage() const override { return m_current; }
    const ReportPage *ShownPage() override;
    void NextPage() override;
    void PriorPage() override;
    bool HasNextPage() const override;
    bool HasPriorPage() const override;
    bool PatientButtons() const override { return m_patientButtons; }
    void PrintAll() override;
    void OpenTreatmentEntry() override;
    QList<TPreviewSinryoCandidate> JumpCandidates() const override;
    bool MoveToPatient(int kanjaID) override;
    int ShownPatient() const override;
    int ReportMonth() const override { return m_choice.Month; }

    // TSinryoPreviewLink: treatment entry saved; the shown patient is read again.
    void RefreshPreview() override;

private:
    // Shows the first patient; quiet: a missing patient-month closes the
    // report without a message.
    bool start(bool quiet = false);
    bool loadPatient(int index, QString *error);
    void showPatient(int index, int sheetNo);
    void redraw();
    void detach() override;
    // Prints the patients first..last (positions from 1); false on a
    // cancel or a failure (shown, except the cancel).
    bool printRange(int first, int last, const QString &printer);

    TReceiptChoice m_choice;
    bool m_plainPaper = true;
    bool m_patientButtons = true;
    QList<int> m_ids;
    QList<TReceiptRunPatient> m_who;  // m_ids as the run chose them, for naming one gone since
    TReceiptMaster m_master;
    TMainReceiptRules m_rules;
    TReceiptSheet m_sheet{m_rules};
    std::unique_ptr<TReceiptSplit> m_split;
    ReportPage m_page;
    bool m_pageValid = false;
    int m_current = 0;
    int m_sheetNo = 1;
    bool m_cancel = false;
    bool m_refreshQueued = false;
    QStringList m_lastPdfs;
};

extern TrptSinryoNyuinGai *rptSinryoNyuinGai;

// Registers F6 of treatment entry: it opens the receipt of the patient-month.
void RegisterReceiptPreview();
