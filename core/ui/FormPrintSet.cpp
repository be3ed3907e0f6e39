/*
 * Builds and runs the print dialog: three range radios, two digit-only page fields, a panel with
 * the current page, a printer list and OK/Cancel. The range is resolved whenever a radio is
 * clicked, resolved again from the typed numbers when OK is pressed, and written to the report
 * given by SetPreviewed. Leaving a page field checks that field alone and writes it too. OK calls
 * OnPrint only after checkBeforePrint passes. Each showing resets Cancelled, centres the dialog
 * and selects "all" again, while the page fields are filled only at the first showing.
 */
#include "core/ui/FormPrintSet.h"
#include "core/ui/PrintFrameStyle.h"
#include "core/Messages.h"
#include "core/Printers.h"
#include "core/report/PageRange.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

// The single dialog EnsurePrintSet hands out; the destructor sets it back to null.
TfrmPrintSet *frmPrintSet = nullptr;

TfrmPrintSet::TfrmPrintSet(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("印刷"));
    auto *v = new QVBoxLayout(this);

    grpRange = new QGroupBox(QStringLiteral("印刷範囲"), this);
    auto *g = new QGridLayout(grpRange);
    RadioAll = new QRadioButton(QStringLiteral("すべて(&A)"), grpRange);
    RadioNow = new QRadioButton(QStringLiteral("現在のﾍﾟｰｼﾞ(&E)"), grpRange);
    RadioPage = new QRadioButton(QStringLiteral("ﾍﾟｰｼﾞ指定(&G)"), grpRange);
    pnlNowPage = new QLabel(grpRange);
    pnlNowPage->setFrameShape(QFrame::Panel);
    pnlNowPage->setFrameShadow(QFrame::Sunken);
    pnlNowPage->setAutoFillBackground(true);
    EditStartPage = new QLineEdit(grpRange);
    EditEndPage = new QLineEdit(grpRange);
    // Both page fields have the input method off and route Enter and focus loss through this
    // dialog's eventFilter.
    for (QLineEdit *e : {EditStartPage, EditEndPage}) {
        // Digits only; Backspace and editing keys pass as usual.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaximumWidth(60);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->installEventFilter(this);
    }
    lblMaxPage = new QLabel(grpRange);
    g->addWidget(RadioAll, 0, 0);
    g->addWidget(RadioNow, 1, 0);
    g->addWidget(pnlNowPage, 1, 1, 1, 2);
    g->addWidget(RadioPage, 2, 0);
    auto *pages = new QHBoxLayout;
    pages->addWidget(EditStartPage);
    pages->addWidget(new QLabel(QStringLiteral("から"), grpRange));
    pages->addWidget(EditEndPage);
    pages->addWidget(new QLabel(QStringLiteral("まで"), grpRange));
    pages->addWidget(lblMaxPage);
    g->addLayout(pages, 2, 1, 1, 2);
    v->addWidget(grpRange);

    auto *grpPrinter = new QGroupBox(QStringLiteral("ﾌﾟﾘﾝﾀ"), this);
    auto *h = new QHBoxLayout(grpPrinter);
    h->addWidget(new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀ名"), grpPrinter));
    ComboPrinter = new QComboBox(grpPrinter);
    ComboPrinter->setMinimumWidth(240);
    h->addWidget(ComboPrinter, 1);
    v->addWidget(grpPrinter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrint = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    // Neither button becomes the dialog's default when it takes the focus; Enter in the page
    // fields is handled by eventFilter instead.
    btnPrint->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    // Tab never lands on Cancel. Esc puts the focus there through keyPressEvent, and a click
    // presses it.
    btnCancel->setFocusPolicy(Qt::ClickFocus);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);

    // FormCreate: the installed printers, the default one selected.
    ComboPrinter->addItems(Printers::names());
    // findText gives -1 when the default printer is not in the list, and qMax turns that into the
    // first printer. The items are added before the signal is connected, so this selection does
    // not call ComboPrinterClick.
    ComboPrinter->setCurrentIndex(qMax(0, ComboPrinter->findText(Printers::defaultName())));
    FirstActivate = true;

    // All three radios share one handler, which reads which radio is checked rather than which one
    // was clicked.
    for (QRadioButton *r : {RadioAll, RadioNow, RadioPage})
        connect(r, &QRadioButton::clicked, this, [this] { RadioAllClick(); });
    connect(ComboPrinter, &QComboBox::currentTextChanged, this, [this] { ComboPrinterClick(); });
    // close() only hides the dialog, which is not deleted on close, so the typed page numbers
    // survive. Cancelled tells callers that the dialog was left through Cancel.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        close();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        if (checkBeforePrint() && OnPrint)
            OnPrint();
    });
}

TfrmPrintSet::~TfrmPrintSet()
{
    // Only the registered dialog clears the global, so freeing another instance leaves it alone.
    if (frmPrintSet == this)
        frmPrintSet = nullptr;
}

// Both pointers are stored as given and may be null; this class never frees them. A null m_pages
// makes pageCount and currentPage 0, and a null m_rep means the range is written nowhere.
void TfrmPrintSet::SetPreviewed(ReportLayout *report, const ReportPreview *pages)
{
    m_rep = report;
    m_pages = pages;
}

int TfrmPrintSet::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

int TfrmPrintSet::currentPage() const
{
    return m_pages ? m_pages->currentPage() : 0;
}

QString TfrmPrintSet::PrinterName() const { return ComboPrinter->currentText(); }

void TfrmPrintSet::ComboPrinterClick()
{
    // This applies only in a frame style that applies the printer at once; otherwise the name is
    // read through PrinterName when printing. An index of -1, as with an empty list, writes
    // nothing.
    if (PrintFrameStyle().PrinterAppliesAtOnce && m_rep && ComboPrinter->currentIndex() >= 0)
        m_rep->printerName = ComboPrinter->currentText();
}

void TfrmPrintSet::showEvent(QShowEvent *e)
{
    // Cleared on every showing, so it reports only a Cancel press since the last opening.
    Cancelled = false;
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
    // FormActivate runs after the base showEvent, so a range message appears over a dialog that is
    // already shown.
    FormActivate();
}

void TfrmPrintSet::FormActivate()
{
    const int count = pageCount();
    // The page fields and the maximum label are filled once, from the page count at the first
    // showing. For 12 pages they get 1, 12 and "/12". Later showings keep what was typed.
    if (FirstActivate) {
        FirstActivate = false;
        EditStartPage->setText(QStringLiteral("1"));
        EditEndPage->setText(QString::number(count));
        lblMaxPage->setText(QStringLiteral("/") + QString::number(count));
    }
    // Every showing starts at "all" and writes that range to the report through RadioAllClick.
    RadioAll->setChecked(true);
    RadioAllClick();
    pnlNowPage->setText(QString::number(currentPage()) + QStringLiteral(" ページ"));
}

void TfrmPrintSet::setPageEditEnabled(bool on)
{
    EditStartPage->setEnabled(on);
    EditEndPage->setEnabled(on);
}

void TfrmPrintSet::setNowPageEnabled(bool on)
{
    pnlNowPage->setEnabled(on);
    // The Base colour marks the current-page panel as active; the Button colour greys it.
    pnlNowPage->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
}

void TfrmPrintSet::RadioAllClick()
{
    ReportLayout *rep = m_rep;
    PageRangeKind kind = PageRangeKind::All;
    if (RadioNow->isChecked())
        kind = PageRangeKind::Current;
    else if (RadioPage->isChecked())
        kind = PageRangeKind::Pages;
    // Only the selected kind's input is enabled: the fields for Pages, the panel for Current.
    setPageEditEnabled(kind == PageRangeKind::Pages);
    setNowPageEnabled(kind == PageRangeKind::Current);
    const PageRangeResult r =
        ResolvePageRange(kind, pageCount(), currentPage(), EditStartPage->text(), EditEndPage->text());
    // A rejected range is reported, the start field gets the focus, and the report keeps its
    // previous range.
    if (!r.ok) {
        rangeMessage(r.message);
        EditStartPage->setFocus();
        return;
    }
    // Without a report the resolved range is simply dropped.
    if (rep) {
        rep->firstPage = r.first;
        rep->lastPage = r.last;
    }
}

void TfrmPrintSet::rangeMessage(const QString &text)
{
    Messages::info(text);
}

bool TfrmPrintSet::EditStartPageExit()
{
    ReportLayout *rep = m_rep;
    if (!rep)
        return true;
    // The result's text replaces the field's, and its value becomes firstPage even when a message
    // is shown.
    const PageFieldResult r = CheckStartPage(EditStartPage->text(), EditEndPage->text(), rep->firstPage, rep->lastPage);
    EditStartPage->setText(r.text);
    rep->firstPage = r.value;
    if (!r.message.isEmpty())
        Messages::info(r.message);
    if (r.keepFocus)
        EditStartPage->setFocus();
    // True when the focus may leave the field; false once the focus has been put back.
    return !r.keepFocus;
}

bool TfrmPrintSet::EditEndPageExit()
{
    ReportLayout *rep = m_rep;
    if (!rep)
        return true;
    // The end field is checked against the page count rather than against the start field's text.
    const PageFieldResult r = CheckEndPage(EditEndPage->text(), pageCount(), rep->firstPage, rep->lastPage);
    EditEndPage->setText(r.text);
    rep->lastPage = r.value;
    if (!r.message.isEmpty())
        Messages::info(r.message);
    if (r.keepFocus)
        EditEndPage->setFocus();
    return !r.keepFocus;
}

bool TfrmPrintSet::checkBeforePrint()
{
    // Only "pages" needs checking, because the other choices wrote their range when their radio
    // was clicked. The fields may have been edited since, so the range is resolved again from
    // their current texts.
    if (!RadioPage->isChecked())
        return true;
    const PageRangeResult r = ResolvePageRange(PageRangeKind::Pages, pageCount(), currentPage(),
                                               EditStartPage->text(), EditEndPage->text());
    if (!r.ok) {
        rangeMessage(r.message);
        EditStartPage->setFocus();
        return false;
    }
    if (ReportLayout *rep = m_rep) {
        rep->firstPage = r.first;
        rep->lastPage = r.last;
    }
    return true;
}

void TfrmPrintSet::keyPressEvent(QKeyEvent *e)
{
    // Esc does not close the dialog as QDialog would. It moves the focus to Cancel, so a page
    // field being left still runs its exit check.
    if (e->key() == Qt::Key_Escape) {
        btnCancel->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmPrintSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter walks from the start field to the end field and on to OK. It is consumed, so
        // QDialog never sees it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == EditStartPage)
                EditEndPage->setFocus();
            else if (watched == EditEndPage)
                btnPrint->setFocus();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && isVisible()) {
        // Only a move to another field of this dialog counts as leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        // A field disabled because another radio is chosen is not checked when it loses the focus.
        if (watched == EditStartPage && EditStartPage->isEnabled())
            EditStartPageExit();
        else if (watched == EditEndPage && EditEndPage->isEnabled())
            EditEndPageExit();
    }
    return QDialog::eventFilter(watched, event);
}

TfrmPrintSet *EnsurePrintSet(QWidget *owner)
{
    // Created on first use with that call's owner; owners passed later are ignored.
    if (!frmPrintSet)
        frmPrintSet = new TfrmPrintSet(owner);
    return frmPrintSet;
}
