/*
 * The shared list-report preview window has a toolbar (print, prior, next, close, page display)
 * above a scroll area. The scroll area shows one rendered page of a ReportPreview as a pixmap. A
 * single instance is kept in rptPreview: EnsurePreview creates it and the destructor clears it.
 * SetReport hands the window the layout and pages and passes them on to the shared print dialog.
 * Closing runs the report's OnClose first, guarded by CloseFlag, and then closes the print dialog.
 */
#include "core/ui/RepPreview.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/FormPrintSet.h"
#include "core/ui/OrvaneApp.h"
#include "core/ui/PrintFrameStyle.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

// Null whenever no preview window exists.
TrptPreview *rptPreview = nullptr;

// Qt::Window gives the dialog a top-level frame. WA_DeleteOnClose frees it when it closes, and the
// destructor then clears rptPreview.
TrptPreview::TrptPreview(QWidget *owner) : QDialog(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    btnPrint = new QPushButton(QStringLiteral("印刷"), this);
    btnPrior = new QPushButton(QStringLiteral("◀"), this);
    btnPrior->setToolTip(QStringLiteral("前ページへ移動します"));
    btnNext = new QPushButton(QStringLiteral("▶"), this);
    btnNext->setToolTip(QStringLiteral("次ページへ移動します"));
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    PanelPage = new QLabel(this);
    PanelPage->setFrameShape(QFrame::Panel);
    PanelPage->setFrameShadow(QFrame::Sunken);
    PanelPage->setMinimumWidth(90);
    PanelPage->setAlignment(Qt::AlignCenter);
    edtPage = new QLineEdit(this);
    edtPage->setReadOnly(true);
    // Display only: the field shows the current page and never takes input.
    edtPage->setFocusPolicy(Qt::NoFocus);
    edtPage->setAlignment(Qt::AlignRight);
    edtPage->setMaximumWidth(50);
    lblMaxPage = new QLabel(this);
    for (QPushButton *b : {btnPrint, btnPrior, btnNext, btnClose}) {
        // With autoDefault off, Enter clicks no button. The filter lets arrow keys scroll even
        // while a button has focus.
        b->setAutoDefault(false);
        b->installEventFilter(this);
    }
    bar->addWidget(btnPrint);
    bar->addWidget(btnPrior);
    bar->addWidget(btnNext);
    bar->addWidget(btnClose);
    bar->addSpacing(12);
    bar->addWidget(PanelPage);
    bar->addWidget(edtPage);
    bar->addWidget(lblMaxPage);
    bar->addStretch();
    v->addLayout(bar);
    ScrollBox1 = AddPageArea(this, v, &Image1);

    // FormCreate
    CloseFlag = 0;
    // The print dialog is created up front, owned by the preview or standing alone, as the frame
    // style says.
    EnsurePrintSet(PrintFrameStyle().PrintDialogOwnedByPreview ? this : nullptr);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { btnPriorClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    // When a report has set OnClose, it closes its data before the window goes.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (OnClose)
            OnClose();
        else
            close();
    });
}

TrptPreview::~TrptPreview()
{
    // Only the registered instance detaches the print dialog, so the dialog keeps no pointers to a
    // freed layout.
    if (rptPreview == this) {
        rptPreview = nullptr;
        if (frmPrintSet)
            frmPrintSet->SetPreviewed(nullptr, nullptr);
    }
}

void TrptPreview::SetReport(ReportLayout *report, ReportPreview *preview)
{
    Rep = report;
    Preview = preview;
    if (frmPrintSet && rptPreview == this)
        frmPrintSet->SetPreviewed(report, preview);
    // Zoom resets to 1, and the label takes the page size before anything is drawn; a 800×1100
    // page gives an 800×1100 label.
    Zoom = 1.0;
    if (report) {
        const QSizeF s = report->page.pageSize();
        Image1->resize(int(s.width() * Zoom), int(s.height() * Zoom));
    }
    // Drops any pixmap left over from the previous report.
    Image1->clear();
    MaximiseOnScreen(this);
}

void TrptPreview::HidePrintSet()
{
    if (frmPrintSet) {
        frmPrintSet->hide();
        // Lets the hide take effect on screen before control returns to the caller.
        QCoreApplication::processEvents();
    }
}

void TrptPreview::ShowCurrentPage()
{
    const int count = Preview ? Preview->pageCount() : 0;
    const int cur = Preview ? Preview->currentPage() : 0;
    // With no preview or page 0 nothing is drawn, and both arrows disable; on page 3 of 3 only
    // prior stays enabled.
    if (Preview && cur > 0) {
        const QImage img = Preview->renderCurrent(Zoom);
        Image1->setPixmap(QPixmap::fromImage(img));
        Image1->resize(img.size());
    }
    PanelPage->setText(QString::number(cur) + QStringLiteral("ﾍﾟｰｼﾞ"));
    edtPage->setText(QString::number(cur));
    lblMaxPage->setText(QStringLiteral("/") + QString::number(count));
    btnNext->setEnabled(cur < count);
    btnPrior->setEnabled(cur > 1);
}

void TrptPreview::btnNextClick()
{
    if (Preview)
        Preview->next();
    ShowCurrentPage();
}

void TrptPreview::btnPriorClick()
{
    if (Preview)
        Preview->prior();
    ShowCurrentPage();
}

void TrptPreview::btnPrintClick()
{
    TfrmPrintSet *dialog = EnsurePrintSet(this);
    // Sets the target on every click, so the dialog prints this window's report even after being
    // detached.
    dialog->SetPreviewed(Rep, Preview);
    dialog->exec();
}

void TrptPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The preparing window goes once the preview is on screen.
    if (frmPreviewing && frmPreviewing->isVisible())
        frmPreviewing->close();
    ShowCurrentPage();
}

void TrptPreview::closeEvent(QCloseEvent *e)
{
    if (CloseFlag == 0) {
        // Closed from the window itself: let the report close first; its
        // closing sets CloseFlag, so it does not call back here.
        CloseFlag = 1;
        btnClose->click();
    }
    // The print dialog closes with the preview and is freed later, outside its own event handling.
    if (frmPrintSet) {
        frmPrintSet->close();
        frmPrintSet->deleteLater();
    }
    QDialog::closeEvent(e);
}

void TrptPreview::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        return;  // the preview closes by its close button or the window's close box only
    // Arrow keys scroll the page; every other key goes to the dialog's default handling.
    if (!ScrollPageByKey(ScrollBox1, e->key()))
        QDialog::keyPressEvent(e);
}

bool TrptPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The window previews the keys: arrows scroll the page even when a button has the focus.
    if (event->type() == QEvent::KeyPress && ScrollPageByKey(ScrollBox1, static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TrptPreview::changeEvent(QEvent *e)
{
    // Checked before the default handling, so a restore or minimise is undone on the next
    // event-loop turn.
    KeepMaximised(this, e);
    QDialog::changeEvent(e);
}

QScrollArea *AddPageArea(QWidget *parent, QBoxLayout *layout, QLabel **image)
{
    auto *area = new QScrollArea(parent);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area->setFocusPolicy(Qt::NoFocus);
    area->setBackgroundRole(QPalette::Dark);
    *image = new QLabel;
    (*image)->setScaledContents(false);
    area->setWidget(*image);
    // Stretch 1 gives the page area all the height the toolbar leaves.
    layout->addWidget(area, 1);
    return area;
}

bool ScrollPageByKey(QScrollArea *area, int key)
{
    QScrollBar *bar = nullptr;
    int delta = 0;
    switch (key) {
    case Qt::Key_Left: bar = area->horizontalScrollBar(); delta = -1; break;
    case Qt::Key_Right: bar = area->horizontalScrollBar(); delta = 1; break;
    case Qt::Key_Up: bar = area->verticalScrollBar(); delta = -1; break;
    case Qt::Key_Down: bar = area->verticalScrollBar(); delta = 1; break;
    default: return false;
    }
    // One step per key, clamped to the range; Up at value 0 stays at 0.
    bar->setValue(qBound(bar->minimum(), bar->value() + delta * bar->singleStep(), bar->maximum()));
    return true;
}

void KeepMaximised(QWidget *window, const QEvent *e)
{
    // Reacts only while the window is visible and has just left the maximised state.
    if (e->type() == QEvent::WindowStateChange && window->isVisible() && !(window->windowState() & Qt::WindowMaximized)) {
        // The guard skips the deferred call if the window has been deleted before the timer fires.
        const QPointer<QWidget> w(window);
        QTimer::singleShot(0, window, [w] {
            if (w)
                w->setWindowState(Qt::WindowMaximized);
        });
    }
}

TrptPreview *EnsurePreview(QWidget *owner)
{
    // The owner matters only on first creation; later calls return the existing window.
    if (!rptPreview)
        rptPreview = new TrptPreview(owner);
    return rptPreview;
}
