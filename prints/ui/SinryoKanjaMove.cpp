/*
 * A modal patient-jump dialog. The typed reading is converted to half-width kana and used to
 * filter the given candidates. One match returns at once; several fill a list chosen by the Move
 * button, Enter or a double-click; Cancel or Esc gives -1. Each list item holds id, reading and
 * name separated by tabs, and the delegate draws only the last two. Execute builds the dialog on
 * the stack and returns Result after exec.
 */
#include "prints/ui/SinryoKanjaMove.h"
#include "core/ui/ButtonKeys.h"
#include "core/ui/KeyFilters.h"
#include "prints/ui/PreviewSinryo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QVBoxLayout>

// The constructor sets this pointer, and the destructor clears it only while it still points at
// the dialog being destroyed.
TfrmSinryoKanjaMove *frmSinryoKanjaMove = nullptr;

namespace {

// A patient of the list, drawn as the jump shows it: the reading at the
// left, a bar just before the middle and the name from the middle; the
// id the item carries first is not drawn.
class KanjaItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The item text is "id, tab, reading, tab, name". QStringList::value gives an empty string
        // for a missing part, so a short text draws blanks rather than failing.
        const QStringList parts = index.data().toString().split(QLatin1Char('\t'));
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        const QRect r = option.rect;
        // The reading is clipped to the left half minus 8 pixels, the bar fills those 8 pixels and
        // the name takes the right half. For a 200-pixel row at x 0: reading 2..92, bar 92..100,
        // name from 100.
        const int middle = r.left() + r.width() / 2;
        const auto draw = [&](int left, int right, const QString &text) {
            painter->drawText(QRect(left, r.top(), qMax(0, right - left), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              text);
        };
        draw(r.left() + 2, middle - 8, parts.value(1));
        draw(middle - 8, middle, QStringLiteral("|"));
        draw(middle, r.right(), parts.value(2));
        painter->restore();
    }
};

} // namespace

TfrmSinryoKanjaMove::TfrmSinryoKanjaMove(const QList<TPreviewSinryoCandidate> &candidates, QWidget *owner)
    : QDialog(owner), m_candidates(candidates)
{
    // Enter searches in the reading field and jumps elsewhere.
    KeepEnterKey(this);
    frmSinryoKanjaMove = this;
    setWindowTitle(QStringLiteral("指定患者移動"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setStyleSheet(QStringLiteral("TfrmSinryoKanjaMove { background: #0000c0; }"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);

    auto *pnlTop = new QFrame(this);
    pnlTop->setStyleSheet(QStringLiteral("QFrame { background: #ccffcc; }"));
    auto *h = new QHBoxLayout(pnlTop);
    h->addWidget(new QLabel(QStringLiteral("ﾌﾘｶﾞﾅ"), pnlTop));
    edtFurigana = new QLineEdit(pnlTop);
    edtFurigana->setMaxLength(16);
    InstallHankakuKana(edtFurigana);
    h->addWidget(edtFurigana, 1);
    btnSearch = new QPushButton(QStringLiteral("検索"), pnlTop);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), pnlTop);
    // With autoDefault off, no focused button becomes the dialog default, so Enter is left to
    // keyPressEvent.
    for (QPushButton *b : {btnSearch, btnCancel}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addWidget(pnlTop);

    pnlList = new QFrame(this);
    auto *lh = new QHBoxLayout(pnlList);
    lstKanja = new QListWidget(pnlList);
    lstKanja->setStyleSheet(QStringLiteral("QListWidget { background: #ccffcc; }"));
    lstKanja->setItemDelegate(new KanjaItemDelegate(lstKanja));
    lh->addWidget(lstKanja, 1);
    btnOk = new QPushButton(QStringLiteral("移動"), pnlList);
    btnOk->setAutoDefault(false);
    lh->addWidget(btnOk, 0, Qt::AlignTop);
    v->addWidget(pnlList, 1);
    // The list stays hidden until a search finds more than one match, and showEvent hides it again
    // on every show.
    pnlList->hide();

    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // A double-click goes through btnOk, so the same row check and Result assignment apply.
    connect(lstKanja, &QListWidget::itemDoubleClicked, this, [this] {
        if (lstKanja->currentRow() >= 0)
            btnOk->click();
    });
}

TfrmSinryoKanjaMove::~TfrmSinryoKanjaMove()
{
    if (frmSinryoKanjaMove == this)
        frmSinryoKanjaMove = nullptr;
}

int TfrmSinryoKanjaMove::Execute(const QList<TPreviewSinryoCandidate> &candidates, QWidget *owner)
{
    // The global pointer set by the constructor is cleared by the destructor when Execute returns.
    TfrmSinryoKanjaMove dlg(candidates, owner);
    dlg.exec();
    return dlg.Result;
}

void TfrmSinryoKanjaMove::showEvent(QShowEvent *e)
{
    // Every show starts afresh: empty reading, no list and a compact size.
    edtFurigana->clear();
    pnlList->hide();
    adjustSize();
    // Over the preview: the top at its page area, the left at its jump button.
    if (rptPreviewSinryo && rptPreviewSinryo->isVisible())
        move(rptPreviewSinryo->btnMovePage->mapToGlobal(QPoint(0, 0)).x(),
             rptPreviewSinryo->ScrollBox1->mapToGlobal(QPoint(0, 0)).y());
    QDialog::showEvent(e);
    edtFurigana->setFocus();
}

void TfrmSinryoKanjaMove::btnSearchClick()
{
    // Readings are stored in half-width katakana.
    ApplyHankakuKana(edtFurigana);
    // m_listed keeps the rows in list order, so a row index maps straight back to its candidate
    // id.
    m_listed = FilterCandidates(m_candidates, edtFurigana->text());
    lstKanja->clear();
    for (const TPreviewSinryoCandidate &c : m_listed)
        lstKanja->addItem(QString::number(c.KanjaID) + QLatin1Char('\t') + c.Furigana + QLatin1Char('\t') + c.Simei);
    // One match closes at once; no match leaves the dialog as it is, open for another search.
    if (m_listed.size() == 1) {
        Result = m_listed.first().KanjaID;
        accept();
    } else if (m_listed.size() > 1) {
        pnlList->show();
        resize(width(), 223);
        lstKanja->setFocus();
        lstKanja->setCurrentRow(0);
    }
}

void TfrmSinryoKanjaMove::btnOkClick()
{
    // Enter outside the reading field clicks btnOk even when nothing is listed; an empty list only
    // beeps.
    if (lstKanja->count() == 0) {
        QApplication::beep();
        return;
    }
    const int row = lstKanja->currentRow();
    if (row < 0 || row >= m_listed.size())
        return;
    Result = m_listed.at(row).KanjaID;
    accept();
}

void TfrmSinryoKanjaMove::btnCancelClick()
{
    // Cancel reports -1, the same value Execute returns when the dialog is closed without a
    // choice.
    Result = -1;
    reject();
}

void TfrmSinryoKanjaMove::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        btnCancel->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (edtFurigana->hasFocus())
            btnSearch->click();
        else
            btnOk->click();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
