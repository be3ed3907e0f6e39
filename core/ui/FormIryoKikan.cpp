/*
 * Edits the clinic record in a child window. The constructor loads the stored record into nine
 * line edits, which kFields describes and fieldOf maps to the record in the same order, and
 * closing writes them back. Enter moves from field to field instead of pressing buttons. Open
 * shows the window through OpenChildWindow and then centres its frame on the primary screen.
 */
#include "core/ui/FormIryoKikan.h"
#include "core/ui/ButtonKeys.h"
#include "core/ui/Common.h"
#include "core/DataBase1.h"
#include "core/ui/FormMenu.h"
#include "core/IryoKikan.h"
#include "core/Messages.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmIryoKikan *frmIryoKikan = nullptr;

namespace {
struct FieldDef {
    const char *label;
    int maxLength;
    bool inputMethod; // false: the input method stays off
};
const FieldDef kFields[9] = {
    {"表示名称", 40, true},   {"名　称　１", 40, true}, {"名　称　２", 40, true},
    {"郵便番号", 8, false},   {"住　所　１", 40, true}, {"住　所　２", 40, true},
    {"電話番号", 12, false},  {"県番号", 2, false},     {"機関ｺｰﾄﾞ", 20, false},
};

QString *fieldOf(TIryoKikan &r, int i)
{
    // The order here must match kFields: index i labels, limits and fills the same member; i must
    // lie in 0..8, the range both loops below use.
    QString *f[] = {&r.表示名称, &r.名称１, &r.名称２, &r.郵便番号, &r.住所１, &r.住所２, &r.電話番号, &r.県番号, &r.機関コード};
    return f[i];
}
} // namespace

TfrmIryoKikan::TfrmIryoKikan(QWidget *parent) : QWidget(parent)
{
    // Enter moves to the next field, from a button too.
    KeepEnterKey(this);
    frmIryoKikan = this;
    setWindowTitle(QStringLiteral("医療機間の登録"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    TIryoKikan record;
    LoadIryoKikan(TDM1::DBIryo(), &record);
    for (int i = 0; i < 9; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setMaxLength(kFields[i].maxLength);
        edit->setAttribute(Qt::WA_InputMethodEnabled, kFields[i].inputMethod);
        edit->setText(*fieldOf(record, i));
        // The 40-character fields get 360 pixels; the short ones (8, 12, 2 and 20 characters) get
        // 160.
        edit->setMinimumWidth(kFields[i].maxLength > 20 ? 360 : 160);
        form->addRow(QString::fromUtf8(kFields[i].label), edit);
        Fields[i] = edit;
    }
    layout->addLayout(form);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnClose);
    layout->addLayout(row);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmIryoKikan::~TfrmIryoKikan()
{
    // Cleared only while it still points here, so a window that registered itself later keeps its
    // pointer.
    if (frmIryoKikan == this)
        frmIryoKikan = nullptr;
}

TfrmIryoKikan *TfrmIryoKikan::Open(QWidget *)
{
    auto *w = new TfrmIryoKikan;
    OpenChildWindow(w);
    // Centred on the desktop rather than in the working area.
    if (QWidget *frame = w->parentWidget(); frame && frmMenu) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Worked in screen coordinates: on a 1920 × 1040 available area a 600 × 400 frame goes to
        // (660, 320) before being mapped into its parent's coordinates.
        const QPoint global((screen.width() - frame->width()) / 2, (screen.height() - frame->height()) / 2);
        frame->move(frame->parentWidget()->mapFromGlobal(global));
    }
    return w;
}

void TfrmIryoKikan::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Works from any child, a button included, because KeepEnterKey above keeps Enter from
        // pressing the focused button.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmIryoKikan::closeEvent(QCloseEvent *e)
{
    // m_saved makes the record be written only once, even when a close is asked for again.
    if (!m_saved) {
        m_saved = true;
        TIryoKikan record;
        for (int i = 0; i < 9; ++i)
            *fieldOf(record, i) = Fields[i]->text();
        QString error;
        // A failed write is shown and the menu keeps the stored name; the
        // window closes all the same.
        if (!SaveIryoKikan(TDM1::DBIryo(), record, &error))
            Messages::error(QStringLiteral("医療機関を登録できませんでした。\n") + error);
        else if (frmMenu)
            frmMenu->SetClinicCaption(ClinicMenuCaption(record));
    }
    e->accept();
}
