/*
 * Builds the always-on-top "printing" window: a sunken status label and a cancel button whose
 * click handler the printing report connects. The window deletes itself on close and the
 * destructor clears frmPrinting, so EnsurePrinting builds a fresh one for the next job.
 */
#include "core/ui/FormPrinting.h"
#include "core/ui/PrintFrameStyle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmPrinting *frmPrinting = nullptr;

TfrmPrinting::TfrmPrinting(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("印刷中"));
    auto *v = new QVBoxLayout(this);
    PanelPrinting = new QLabel(QStringLiteral("印刷中です"), this);
    PanelPrinting->setFrameShape(QFrame::Panel);
    PanelPrinting->setFrameShadow(QFrame::Sunken);
    PanelPrinting->setAlignment(Qt::AlignCenter);
    PanelPrinting->setMinimumSize(300, 32);
    v->addWidget(PanelPrinting);
    btnPrintCancel = new QPushButton(QStringLiteral("印刷キャンセル"), this);
    // Does not become the default button when focused.
    btnPrintCancel->setAutoDefault(false);
    v->addWidget(btnPrintCancel, 0, Qt::AlignHCenter);
}

TfrmPrinting::~TfrmPrinting()
{
    if (frmPrinting == this)
        frmPrinting = nullptr;
}

void TfrmPrinting::showEvent(QShowEvent *e)
{
    if (const QScreen *s = screen()) {
        // PrintingAtCorner puts the window at the available area's top-left; otherwise it is
        // centred.
        if (PrintFrameStyle().PrintingAtCorner)
            move(s->availableGeometry().topLeft());
        else
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(e);
}

void TfrmPrinting::keyPressEvent(QKeyEvent *e)
{
    // Esc is swallowed, so the keyboard cannot close the window.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

TfrmPrinting *EnsurePrinting(QWidget *owner)
{
    // A new window is made only after the previous one has closed and freed itself.
    if (!frmPrinting)
        frmPrinting = new TfrmPrinting(owner);
    return frmPrinting;
}
