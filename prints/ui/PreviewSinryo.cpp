/*
 * Runs the single treatment preview window and the page printing its reports use. The constructor
 * registers the window in rptPreviewSinryo and sends every toolbar button to the current owner's
 * handlers. SetOwner picks the report and zoom, and ShowPage draws the owner's current page. The
 * two sides close each other through CloseFlag, so each close calls back at most once.
 * PrintSinryoPages prints a page range with the printing window and its cancel button.
 */
#include "prints/ui/PreviewSinryo.h"

#include "core/Messages.h"
#include "core/report/PrintJob.h"
#include "core/report/ReportLayout.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/Common.h"
#include "core/ui/ListReport.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/PrintFrameStyle.h"
#include "core/ui/RepPreview.h"
#include "prints/PreviewSinryoOwner.h"
#include "prints/ui/PrintSetSinryo.h"
#include "prints/ui/SinryoKanjaMove.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

TrptPreviewSinryo *rptPreviewSinryo = nullptr;

TrptPreviewSinryo::TrptPreviewSinryo(QWidget *owner) : QWidget(owner, Qt::Window)
{
    // The constructor itself registers the window, which is how EnsurePreviewSinryo finds a new
    // one.
    rptPreviewSinryo = this;
    // The button that asked for the preview: the keyboard goes back to it
    // when the preview closes (taken before a preparing window took it).
    m_opener = frmPreviewing && frmPreviewing->Opener ? frmPreviewing->Opener.data() : QApplication::focusWidget();
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    btnPrint = new QPushButton(QStringLiteral("印刷"), this);
    Ed_Page = new QLineEdit(this);
    Ed_Page->setMaxLength(4);
    Ed_Page->setAlignment(Qt::AlignRight);
    Ed_Page->setMaximumWidth(50);
    Ed_Page->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Ed_Page));
    Ed_Page->installEventFilter(this);
    pnlMaxPage = new QLabel(this);
    pnlMaxPage->setMinimumWidth(40);
    btnPrior = new QPushButton(QStringLiteral("◀"), this);
    btnPrior->setToolTip(QStringLiteral("前ページへ移動します"));
    btnNext = new QPushButton(QStringLiteral("▶"), this);
    btnNext->setToolTip(QStringLiteral("次ページへ移動します"));
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnMovePage = new QPushButton(QStringLiteral("指定患者"), this);
    btnSinryoInput = new QPushButton(QStringLiteral("診療入力"), this);
    bar->addWidget(btnPrint);
    bar->addSpacing(8);
    bar->addWidget(Ed_Page);
    bar->addWidget(new QLabel(QStringLiteral("/"), this));
    bar->addWidget(pnlMaxPage);
    // btnPrint is skipped here because it is already placed before the page box. Each button gets
    // the event filter, so arrows pressed on it scroll the page.
    for (QPushButton *b : {btnPrint, btnPrior, btnNext, btnClose, btnMovePage, btnSinryoInput}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
        if (b != btnPrint)
            bar->addWidget(b);
    }
    bar->addStretch();
    v->addLayout(bar);
    ScrollBox1 = AddPageArea(this, v, &Image1);
    // A frame without treatment entry has no patient to jump to.
    btnMovePage->setVisible(PrintFrameStyle().PatientButtons);
    btnSinryoInput->setVisible(PrintFrameStyle().PatientButtons);

    CloseFlag = 0;
    // The print dialog is created now so SetOwner can pass it the owner.
    EnsurePrintSetSinryo(this);

    // The buttons run the owning report's handlers.
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->NextPage();
    });
    connect(btnPrior, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->PriorPage();
    });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->ClosePreview();
        else
            close();
    });
    connect(btnSinryoInput, &QPushButton::clicked, this, [this] {
        // btnMovePage->click() from the page box arrives even when a button is hidden, so
        // visibility is checked again.
        if (m_owner && btnSinryoInput->isVisibleTo(this))
            m_owner->OpenTreatmentEntry();
    });
    connect(btnMovePage, &QPushButton::clicked, this, [this] {
        if (!m_owner || !btnMovePage->isVisibleTo(this))
            return;
        // None: the list could not be read (its owner said why).
        const QList<TPreviewSinryoCandidate> candidates = m_owner->JumpCandidates();
        if (candidates.isEmpty())
            return;
        const int id = TfrmSinryoKanjaMove::Execute(candidates, this);
        // m_owner is checked again because the preview may have closed while the choice dialog
        // ran.
        if (id > 0 && m_owner)
            m_owner->MoveToPatient(id);
    });
}

TrptPreviewSinryo::~TrptPreviewSinryo()
{
    if (rptPreviewSinryo == this)
        rptPreviewSinryo = nullptr;
}

void TrptPreviewSinryo::SetOwner(TPreviewSinryoOwner *owner)
{
    m_owner = owner;
    if (frmPrintSetSinryo)
        frmPrintSetSinryo->SetOwner(owner);
    // The previous owner's page is cleared until ShowPage draws the new one.
    Image1->clear();
    // A frame without treatment entry has no patient to jump to; a report
    // may leave them out too.
    const bool patientButtons = PrintFrameStyle().PatientButtons && (!owner || owner->PatientButtons());
    btnMovePage->setVisible(patientButtons);
    btnSinryoInput->setVisible(patientButtons);
    if (!owner)
        return;
    setWindowTitle(owner->PreviewCaption());
    if (!PrintFrameStyle().FitPageToScreen) {
        Zoom = 1.0;
        return;
    }
    const qreal width = owner->Layout().page.pageSize().width();
    const QScreen *s = screen() ? screen() : QApplication::primaryScreen();
    const qreal desktop = s ? s->availableGeometry().width() : 1024;
    // A 1000-wide page on an 800-wide screen gives 790 / 1000 = 0.79. A page narrower than the
    // screen minus 10, or a width of 0 or less, keeps 1.0. Without a screen, 1024 is assumed.
    Zoom = width < desktop - 10 || width <= 0 ? 1.0 : (desktop - 10) / width;
}

void TrptPreviewSinryo::ShowMaximised()
{
    ShowMaximizedOnScreen(this);
    raise();
    if (frmPreviewing && frmPreviewing->isVisible())
        frmPreviewing->close();
}

void TrptPreviewSinryo::ShowPage()
{
    if (!m_owner)
        return;
    const int count = m_owner->PageCount();
    const int now = m_owner->CurrentPage();
    Ed_Page->setText(QString::number(now));
    pnlMaxPage->setText(QString::asprintf("%4d", count));
    btnPrior->setEnabled(m_owner->HasPriorPage());
    btnNext->setEnabled(m_owner->HasNextPage());
    // Every page at the zoom chosen for the report.
    if (const ReportPage *page = m_owner->ShownPage()) {
        // The zoom is rounded up to hundredths: 0.7825 draws at 0.79.
        const QImage image = page->toImage(std::ceil(Zoom * 100) / 100);
        Image1->setPixmap(QPixmap::fromImage(image));
        Image1->resize(image.size());
    } else {
        Image1->clear();
    }
}

int TrptPreviewSinryo::GetMaxPage() const
{
    bool ok = false;
    const int n = pnlMaxPage->text().trimmed().toInt(&ok);
    // pnlMaxPage holds "%4d", so 12 reads as "  12" and is trimmed first; text that is not a
    // number gives 1.
    return ok ? n : 1;
}

int TrptPreviewSinryo::GetNowPage() const
{
    bool ok = false;
    const int n = Ed_Page->text().trimmed().toInt(&ok);
    return ok ? n : 1;
}

void TrptPreviewSinryo::HidePrintSet()
{
    if (frmPrintSetSinryo) {
        frmPrintSetSinryo->hide();
        // Lets the hide reach the screen before the caller goes on to print.
        QCoreApplication::processEvents();
    }
}

void TrptPreviewSinryo::btnPrintClick()
{
    if (!m_owner || m_owner->PageCount() == 0)
        return;
    TfrmPrintSetSinryo *dlg = EnsurePrintSetSinryo(this);
    dlg->SetOwner(m_owner);
    // The page box shows the page the report shows (typed digits do not count).
    Ed_Page->setText(QString::number(m_owner->CurrentPage()));
    dlg->exec();
}

void TrptPreviewSinryo::closeEvent(QCloseEvent *e)
{
    TPreviewSinryoOwner *owner = m_owner;
    // The owner is dropped first, so a call back from ClosePreview finds PreviewSinryoShows false.
    m_owner = nullptr;
    // CloseFlag is 0 only when the close started here. ClosePreviewSinryoOf sets it to 1 first, so
    // the owner is not called back.
    if (CloseFlag == 0) {
        CloseFlag = 1;
        // The report goes with its preview.
        if (owner)
            owner->ClosePreview();
    }
    if (frmPrintSetSinryo) {
        frmPrintSetSinryo->close();
        delete frmPrintSetSinryo;
    }
    QWidget::closeEvent(e);
    // Once the preview has gone from the screen.
    if (e->isAccepted())
        QTimer::singleShot(0, qApp, [opener = m_opener] { ReturnFocusTo(opener); });
}

void TrptPreviewSinryo::keyPressEvent(QKeyEvent *e)
{
    // Keys the scroll area does not use go to the base class.
    if (!ScrollPageByKey(ScrollBox1, e->key()))
        QWidget::keyPressEvent(e);
}

bool TrptPreviewSinryo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == Ed_Page && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter in the page box opens the report's patient jump.
            btnMovePage->click();
            return true;
        }
        // Arrows scroll the page, also from the buttons; left and right still edit the page box.
        const bool editKey = watched == Ed_Page && (key == Qt::Key_Left || key == Qt::Key_Right);
        // Left and right in the page box move the caret; every other scroll key scrolls the page.
        if (!editKey && ScrollPageByKey(ScrollBox1, key))
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == Ed_Page && m_owner) {
        // Digits typed but not used go back to the page shown.
        Ed_Page->setText(QString::number(m_owner->CurrentPage()));
    }
    return QWidget::eventFilter(watched, event);
}

void TrptPreviewSinryo::changeEvent(QEvent *e)
{
    // Each window-state change goes through KeepMaximised first.
    KeepMaximised(this, e);
    QWidget::changeEvent(e);
}

TrptPreviewSinryo *EnsurePreviewSinryo()
{
    if (!rptPreviewSinryo)
        new TrptPreviewSinryo;
    return rptPreviewSinryo;
}

bool PrintSinryoPages(const QString &printerName, const QString &title, const PageSetup &setup, int first, int last,
                      const std::function<const ReportPage *(int)> &pageAt, QString *pdfPath)
{
    if (pdfPath)
        pdfPath->clear();
    bool cancelled = false;
    TfrmPrinting *printing = EnsurePrinting();
    // While printing nothing else of the program runs: the window is modal.
    printing->setWindowModality(Qt::ApplicationModal);
    // Any earlier cancel handler is removed, so a click sets only this run's flag; it is removed
    // again before cancelled leaves scope.
    QObject::disconnect(printing->btnPrintCancel, nullptr, nullptr, nullptr);
    QObject::connect(printing->btnPrintCancel, &QPushButton::clicked, printing, [&cancelled] { cancelled = true; });
    printing->show();
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    bool ok = true;
    PrintJob job;
    if (!job.begin(printerName, title, setup)) {
        ok = false;
        Messages::error(job.startFailureMessage(printerName));
    }
    // A first of 0 or less starts at page 1, and a null page from pageAt ends the loop early.
    for (int n = qMax(1, first); ok && n <= last; ++n) {
        const ReportPage *page = pageAt(n);
        if (!page)
            break;
        if (frmPrinting)
            frmPrinting->PanelPrinting->setText(FullWidthNumber(n) + QStringLiteral("ページ目を印刷中です．．．"));
        // Lets the cancel click be seen between pages.
        QCoreApplication::processEvents();
        if (cancelled) {
            job.abort();
            ok = false;
            break;
        }
        if (!job.printPage(*page)) {
            job.abort();
            ok = false;
            Messages::error(job.failureMessage(printerName));
        }
    }
    if (ok) {
        if (job.pagesPrinted() == 0) {
            // A job that printed no page is aborted, not ended, and still counts as success.
            job.abort();
        } else if (!job.end()) {
            ok = false;
            Messages::error(job.failureMessage(printerName));
        } else if (pdfPath) {
            *pdfPath = job.outputPath();
        }
    }
    QApplication::restoreOverrideCursor();
    if (frmPrinting) {
        QObject::disconnect(frmPrinting->btnPrintCancel, nullptr, nullptr, nullptr);
        frmPrinting->close();
    }
    return ok;
}

void ShowPreviewSinryoOf(TPreviewSinryoOwner *owner)
{
    TrptPreviewSinryo *preview = EnsurePreviewSinryo();
    // SetOwner must come first: ShowPage reads the owner and the zoom it sets.
    preview->SetOwner(owner);
    preview->ShowPage();
    preview->ShowMaximised();
}

bool PreviewSinryoShows(const TPreviewSinryoOwner *owner)
{
    return owner && rptPreviewSinryo && rptPreviewSinryo->Owner() == owner;
}

void ClosePreviewSinryoOf(const TPreviewSinryoOwner *owner)
{
    if (!PreviewSinryoShows(owner))
        return;
    // Marking the close as started keeps closeEvent from calling the owner's ClosePreview.
    rptPreviewSinryo->CloseFlag = 1;
    rptPreviewSinryo->SetOwner(nullptr);
    rptPreviewSinryo->close();
}
