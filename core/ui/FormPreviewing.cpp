/*
 * Runs the single progress window shown while a report builds its pages. The constructor lays out
 * a label, a 0–100 bar and a scale, and may set a wait cursor; SetProgress and StepIt move the
 * bar. restoreCursor undoes the cursor once, whether closing or destruction comes first.
 * EnsurePreviewing creates the window on demand and keeps it in frmPreviewing, which the
 * destructor clears.
 */
#include "core/ui/FormPreviewing.h"
#include "core/ui/PrintFrameStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmPreviewing *frmPreviewing = nullptr;

TfrmPreviewing::TfrmPreviewing(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    // Taken before the dialog exists, so it is the control that had the keyboard when the build
    // began.
    Opener = QApplication::focusWidget();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("印刷の準備中です．．．"));
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("印刷の準備中です．．．しばらくお待ちください。"), this);
    v->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    v->addWidget(ProgressBar1);
    auto *scale = new QHBoxLayout;
    scale->addWidget(new QLabel(QStringLiteral("0"), this));
    scale->addStretch();
    scale->addWidget(new QLabel(QStringLiteral("50"), this));
    scale->addStretch();
    scale->addWidget(new QLabel(QStringLiteral("100%"), this));
    v->addLayout(scale);
    setFixedWidth(360);
    // m_cursorSet records that this window pushed the override cursor, so it is popped once
    // although closeEvent and the destructor both call restoreCursor.
    if (PrintFrameStyle().PreviewingWaitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
}

TfrmPreviewing::~TfrmPreviewing()
{
    restoreCursor();
    if (frmPreviewing == this)
        frmPreviewing = nullptr;
}

void TfrmPreviewing::SetProgress(int maximum, int step)
{
    // A negative maximum becomes 0.
    ProgressBar1->setRange(0, qMax(0, maximum));
    ProgressBar1->setValue(0);
    Step = step;
}

void TfrmPreviewing::StepIt()
{
    // Capped at the maximum: with maximum 10 and Step 3 the bar shows 3, 6, 9, then 10.
    ProgressBar1->setValue(qMin(ProgressBar1->maximum(), ProgressBar1->value() + Step));
}

void TfrmPreviewing::showEvent(QShowEvent *e)
{
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
}

void TfrmPreviewing::closeEvent(QCloseEvent *e)
{
    restoreCursor();
    QDialog::closeEvent(e);
}

void TfrmPreviewing::keyPressEvent(QKeyEvent *e)
{
    // Escape is swallowed, so the dialog is not rejected and hidden while the report builds.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TfrmPreviewing::restoreCursor()
{
    if (m_cursorSet) {
        m_cursorSet = false;
        QApplication::restoreOverrideCursor();
    }
}

TfrmPreviewing *EnsurePreviewing(QWidget *owner)
{
    // The owner is used only when the window is created; an existing window is returned as it is.
    if (!frmPreviewing)
        frmPreviewing = new TfrmPreviewing(owner);
    return frmPreviewing;
}
