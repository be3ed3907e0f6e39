#pragma once
#include "daily/SinryoPreviewLink.h"
#include "prints/ui/PreviewSinryoReport.h"
#include "prints/SinryoKarte.h"

#include <QObject>

// The medical-record listing in the treatment preview: renders every page
// of the month, shows them one at a time with prior/next, the patient jump
// and the jump into treatment entry, and prints the pages that were
// previewed. When treatment entry saves, the listing is built again from
// the new data (queued, once for several saves) and shows the same patient.
// Frees itself when closed, closing its preview first. One at a time, in
// rptSinryoKarte.
class TrptSinryoKarte : public TPreviewSinryoReport, public TSinryoPreviewLink {
    Q_OBJECT
public:
    explicit TrptSinryoKarte(QObject *owner = nullptr);
    ~TrptSinryoKarte() override;

    // Builds and shows the month's listing; false (after the message, the
    // report closed) when there is nothing to print. order 1 by patient
    // number, 2 by reading; receiptType -1 for every type.
    bool PreviewMonth(int month, int order, int patient, int receiptType);

    // The PDF file of the last print run on the PDF printer.
    QString LastPdfPath() const { return m_lastPdf; }
    const TSinryoKarteListing &Listing() const { return m_listing; }

    // TPreviewSinryoOwner
    QString PreviewCaption() const override { return QStringLiteral("診療記録の印刷"); }
    ReportLayout &Layout() override { return m_listing.Form.LightRep1; }
    int PageCount() const override { return m_listing.PageCount(); }
    int CurrentPage() const override { return m_current; }
    const ReportPage *ShownPage() override;
    void NextPage() override;
    void PriorPage() override;
    void PrintAll() override;
    void OpenTreatmentEntry() override;
    QList<TPreviewSinryoCandidate> JumpCandidates() const override { return m_listing.Candidates(); }
    bool MoveToPatient(int kanjaID) override;
    int ShownPatient() const override { return m_listing.PatientOfPage(m_current); }
    int ReportMonth() const override { return m_listing.Options.Month; }

    // TSinryoPreviewLink: treatment entry saved; the listing is built again.
    void RefreshPreview() override;

private:
    bool build(bool withProgress, QString *error);
    void showPage(int n);
    void refreshNow();
    // Off the treatment-entry link, the preview closed, the global cleared.
    void detach() override;

    TSinryoKarteListing m_listing;
    int m_current = 0;
    bool m_refreshQueued = false;
    bool m_refreshAfterPrint = false;
    QString m_lastPdf;
};

extern TrptSinryoKarte *rptSinryoKarte;
