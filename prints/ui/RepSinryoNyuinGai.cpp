#include "prints/ui/RepSinryoNyuinGai.h"

#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/report/PrintJob.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/ListReport.h"
#include "daily/ui/FormSinryo.h"
#include "prints/ReceiptIssued.h"
#include "prints/ReceiptRunLog.h"
#include "prints/ui/PreviewSinryo.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/RepSinryoKarte.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QLabel>
#include <QTimer>

TrptSinryoNyuinGai *rptSinryoNyuinGai = nullptr;

TrptSinryoNyuinGai::TrptSinryoNyuinGai(QObject *owner) : TPreviewSinryoReport(owner)
{
    // One treatment preview at a time: the record listing gives way.
    if (rptSinryoKarte)
        rptSinryoKarte->Close();
    if (rptSinryoNyuinGai && rptSinryoNyuinGai != this)
        rptSinryoNyuinGai->Close();
    rptSinryoNyuinGai = this;
    SinryoPreview::SetReceiptLink(this);
}

TrptSinryoNyuinGai::~TrptSinryoNyuinGai()
{
    detach();
}

void TrptSinryoNyuinGai::detach()
{
    SinryoPreview::SetReceiptLink(nullptr);
    if (ownsPreview()) {
        rptPreviewSinryo->CloseFlag = 1;
        rptPreviewSinryo->close();
    }
    if (rptSinryoNyuinGai == this)
        rptSinryoNyuinGai = nullptr;
}

bool TrptSinryoNyuinGai::PreviewMonth(const TReceiptChoice &choice, bool plainPaper)
{
    m_choice = choice;
    m_plainPaper = plainPaper;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ReceiptPatients(TDM1::DBIryo(), m_choice, &m_ids, &error, &m_who);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Messages::error(error);
        Close();
        return false;
    }
    return start();
}

bool TrptSinryoNyuinGai::PreviewPatient(int kanjaID, int month, bool showButtons)
{
    // F6 shows the values whatever the last run's mode was.
    m_choice = TReceiptChoice();
    m_choice.Month = month;
    m_choice.PrintMode = 0;
    m_patientButtons = showButtons;
    m_ids = {kanjaID};
    m_who.clear();
    if (!start(true))
        return false;
    m_who = {{kanjaID, m_split->data().KanjaRow, m_split->data().kanjaText(QStringLiteral("氏名"))}};
    return true;
}

bool TrptSinryoNyuinGai::start(bool quiet)
{
    QString error;
    if (m_ids.isEmpty()) {
        Messages::warning(TListReport::NoDataMessage());
        Close();
        return false;
    }
    if (!LoadReceiptMaster(TDM1::DBYakuzai(), &m_master, &error) || !loadPatient(1, &error)) {
        // A query that failed is always shown.
        if (!error.isEmpty())
            Messages::error(error);
        else if (!quiet)
            Messages::error(TListReport::NoDataMessage());
        Close();
        return false;
    }
    m_sheetNo = 1;
    m_pageValid = false;
    TrptPreviewSinryo *preview = EnsurePreviewSinryo();
    preview->SetOwner(this);
    preview->ShowPage();
    preview->ShowMaximised();
    return true;
}

bool TrptSinryoNyuinGai::loadPatient(int index, QString *error)
{
    if (index < 1 || index > m_ids.size())
        return false;
    TReceiptData data;
    if (!TReceiptData::Load(TDM1::DBIryo(), m_ids.at(index - 1), m_choice.Month, m_choice.PrintMode, &data, error))
        return false;
    m_split = std::make_unique<TReceiptSplit>(data, m_master, m_choice.PrintMode);
    m_current = index;
    return true;
}

const ReportPage *TrptSinryoNyuinGai::ShownPage()
{
    if (!m_split)
        return nullptr;
    if (!m_pageValid) {
        m_page = m_sheet.BuildSheet(*m_split, TReceiptPaper::Preview, m_sheetNo);
        m_pageValid = true;
    }
    return &m_page;
}

void TrptSinryoNyuinGai::redraw()
{
    m_pageValid = false;
    if (ownsPreview())
        rptPreviewSinryo->ShowPage();
}

void TrptSinryoNyuinGai::showPatient(int index, int sheetNo)
{
    QString error;
    if (index != m_current || !m_split) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = loadPatient(index, &error);
        QApplication::restoreOverrideCursor();
        if (!ok) {
            if (!error.isEmpty())
                Messages::error(error);
            return;
        }
    }
    m_sheetNo = qBound(1, sheetNo, m_split->SheetCount());
    redraw();
}

int TrptSinryoNyuinGai::ShownPatient() const
{
    return m_current >= 1 && m_current <= m_ids.size() ? m_ids.at(m_current - 1) : 0;
}

void TrptSinryoNyuinGai::NextPage()
{
    if (m_printing || !m_split)
        return;
    // A continuation sheet of the same patient comes first.
    if (m_sheetNo < m_split->SheetCount())
        showPatient(m_current, m_sheetNo + 1);
    else if (m_current < m_ids.size())
        showPatient(m_current + 1, 1);
}

bool TrptSinryoNyuinGai::HasNextPage() const
{
    return m_split && (m_sheetNo < m_split->SheetCount() || m_current < m_ids.size());
}

bool TrptSinryoNyuinGai::HasPriorPage() const
{
    return m_split && (m_current > 1 || m_sheetNo > 1);
}

void TrptSinryoNyuinGai::PriorPage()
{
    if (m_printing || !m_split)
        return;
    // Back to the previous patient's first sheet, or this patient's first.
    showPatient(m_current > 1 ? m_current - 1 : m_current, 1);
}

QList<TPreviewSinryoCandidate> TrptSinryoNyuinGai::JumpCandidates() const
{
    QList<TPreviewSinryoCandidate> candidates;
    QString error;
    if (!ReceiptCandidates(TDM1::DBIryo(), m_ids, &candidates, &error))
        Messages::error(error);
    return candidates;
}

bool TrptSinryoNyuinGai::MoveToPatient(int kanjaID)
{
    if (m_printing)
        return false;
    const int index = int(m_ids.indexOf(kanjaID)) + 1;
    if (index == 0)
        return false;
    showPatient(index, 1);
    return m_current == index;
}

void TrptSinryoNyuinGai::OpenTreatmentEntry()
{
    if (m_printing)
        return;
    const int patient = ShownPatient();
    if (patient == 0)
        return;
    TfrmSinryo *entry = OpenSinryoWindow();
    entry->ShowPatientMonth(patient, ReportMonth());
    if (ownsPreview())
        rptPreviewSinryo->hide();
}

void TrptSinryoNyuinGai::RefreshPreview()
{
    // Several saves in a row redraw once, outside treatment entry's handler.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (m_closing || m_printing || m_current == 0)
            return;
        const int sheet = m_sheetNo;
        m_split.reset();
        showPatient(m_current, sheet);
        if (ownsPreview())
            rptPreviewSinryo->ShowMaximised();
    });
}

void TrptSinryoNyuinGai::PrintAll()
{
    if (m_printing)
        return;
    ReportLayout &rep = Layout();
    const QString printer = frmPrintSetSinryo ? frmPrintSetSinryo->PrinterName() : QString();
    // The range the dialog resolved on OK, in patients.
    const int first = qMax(1, rep.firstPage);
    const int last = qMin(rep.lastPage, int(m_ids.size()));
    if (rptPreviewSinryo)
        rptPreviewSinryo->HidePrintSet();
    m_printing = true;
    const int shown = m_current;
    const int shownSheet = m_sheetNo;
    printRange(first, last, printer);
    m_printing = false;
    // Back to the patient shown, in the preview's colours.
    m_split.reset();
    showPatient(shown, shownSheet);
    if (frmPrintSetSinryo)
        frmPrintSetSinryo->close();
}

bool TrptSinryoNyuinGai::printRange(int first, int last, const QString &printer)
{
    m_lastPdfs.clear();
    m_cancel = false;
    TfrmPrinting *printing = EnsurePrinting();
    printing->setWindowModality(Qt::ApplicationModal);
    QObject::disconnect(printing->btnPrintCancel, nullptr, nullptr, nullptr);
    QObject::connect(printing->btnPrintCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    printing->show();
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const bool markIssued = m_choice.PrintMode <= 2;
    const TReceiptPaper paper = m_plainPaper ? TReceiptPaper::Plain : TReceiptPaper::Preprinted;
    const QString title = m_sheet.layout().title;
    const PageSetup setup = m_sheet.layout().page;

    TReceiptJobReader reader(TDM1::DBIryo());
    PrintJob job;
    QList<TGetujiPrinted> finished;  // patients whose last sheet is in the open job
    QList<TGetujiChangedPatient> changed; // left unissued: their month changed meanwhile
    QList<TGetujiChangedPatient> missing; // not printed: gone from their number since the run chose them
    int printed = 0;
    bool ok = true;
    QString error;
    // What the run has done, for the message of a run stopped by an error.
    TReceiptRunLog log(m_ids.mid(first - 1, last - first + 1), markIssued);
    QString stopped;
    const auto stop = [&](const QString &text) {
        if (stopped.isEmpty())
            stopped = text;
        ok = false;
    };
    const auto abortJob = [&] {
        log.JobThrownAway();
        job.abort();
    };
    // Ends the open job; its patients are marked only when it ended well.
    auto endJob = [&]() -> bool {
        if (!job.end()) {
            log.JobThrownAway();
            stop(job.failureMessage(printer));
            return false;
        }
        m_lastPdfs << job.outputPath();
        log.JobEnded(job.outputPath().isEmpty() ? QStringLiteral("プリンタ「") + printer + QStringLiteral("」")
                                                : QDir::toNativeSeparators(job.outputPath()));
        const int changedBefore = int(changed.size());
        const bool marked = !markIssued || reader.MarkIssued(finished, &changed, &error);
        const int patients = int(finished.size());
        finished.clear();
        if (!marked) {
            // A commit that failed may yet be completed when the file is
            // next opened: the marks are then neither kept nor lost for sure.
            const bool uncertain = reader.MarkCommitFailed();
            log.JobMarkFailed(uncertain);
            // The clinic's words only: the first line of the reason, without
            // the database's own text under it.
            const QString words = error.section(QLatin1Char('\n'), 0, 0);
            stop((uncertain ? QStringLiteral("発行済みフラグの書き込みを確定できませんでした。\n")
                            : QStringLiteral("発行済みフラグを変更できませんでした。\n"))
                 + words);
            return false;
        }
        log.JobMarked(markIssued ? patients - (int(changed.size()) - changedBefore) : 0);
        return true;
    };

    // The progress and the cancel button are served a few times a second,
    // not on every sheet: a repaint of the printing window costs about as
    // much as painting a sheet.
    QElapsedTimer sinceEvents;
    // The progress counts sheets: the first patient's position, then one
    // more for every sheet printed, continuation sheets included.
    auto keepResponsive = [&](bool beforeSheet) {
        if (sinceEvents.isValid() && sinceEvents.elapsed() < 50)
            return;
        if (frmPrinting && beforeSheet)
            frmPrinting->PanelPrinting->setText(FullWidthNumber(printed + first)
                                                + QStringLiteral("ページ目を印刷中です．．．"));
        QCoreApplication::processEvents();
        sinceEvents.start();
    };

    for (int index = first; ok && index <= last; ++index) {
        TReceiptData data;
        TGetujiPrinted read;
        if (!reader.Read(m_ids.at(index - 1), m_choice.Month, m_choice.PrintMode, &data, markIssued ? &read : nullptr,
                         &error)) {
            if (!error.isEmpty()) {
                stop(error);
                continue;
            }
            // The patient-month is gone from the number the run chose
            // (renumbered or deleted since): named at the run's end.
            TGetujiChangedPatient named{m_ids.at(index - 1), QString()};
            if (index - 1 < m_who.size() && !NameMissingPatient(TDM1::DBIryo(), m_who.at(index - 1), &named, &error))
                stop(error);
            else
                missing << named;
            continue;
        }
        const TReceiptSplit split(data, m_master, m_choice.PrintMode);
        for (int k = 1; ok && k <= split.SheetCount(); ++k) {
            // A new job is begun only for a sheet that is to print.
            if (!job.isActive() && !job.begin(printer, title, setup)) {
                stop(job.startFailureMessage(printer));
                break;
            }
            keepResponsive(true);
            if (m_cancel) {
                abortJob();
                ok = false;
                break;
            }
            if (!job.printPage([&] { return m_sheet.BuildSheet(split, paper, k); })) {
                abortJob();
                stop(job.failureMessage(printer));
                break;
            }
            ++printed;
            log.SheetPrinted(m_ids.at(index - 1), k, split.SheetCount());
            if (k == split.SheetCount())
                finished << read;
            if (printed % ReceiptSheetsPerJob() == 0)
                ok = endJob();
        }
        keepResponsive(false);
        if (m_cancel && job.isActive()) {
            abortJob();
            ok = false;
        }
    }
    if (ok && job.isActive())
        ok = endJob();
    // A job left open by an error is thrown away: its patients stay unissued.
    if (!ok && job.isActive())
        abortJob();
    QApplication::restoreOverrideCursor();
    if (frmPrinting) {
        QObject::disconnect(frmPrinting->btnPrintCancel, nullptr, nullptr, nullptr);
        frmPrinting->close();
    }
    if (!stopped.isEmpty()) {
        const QString summary = log.StoppedText();
        Messages::error(summary.isEmpty() ? stopped : stopped + QStringLiteral("\n\n") + summary);
    }
    QStringList notes;
    if (!missing.isEmpty())
        notes << MissingDuringPrintMessage(missing);
    if (!changed.isEmpty())
        notes << ChangedDuringPrintMessage(changed);
    if (!notes.isEmpty())
        Messages::warning(notes.join(QStringLiteral("\n\n")));
    return ok;
}


void RegisterReceiptPreview()
{
    SinryoPreview::SetPreviewPatient([](QWidget *owner, int patientID, int yearMonth) {
        auto *rep = new TrptSinryoNyuinGai(owner);
        rep->PreviewPatient(patientID, yearMonth, false);
    });
}
