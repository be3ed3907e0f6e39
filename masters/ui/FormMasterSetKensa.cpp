/*
 * Edits one set examination through m_editor, which holds the loaded fields, the category items
 * and the save rules; the widgets only display and collect text. PrepareNew or PrepareEdit starts
 * the editor, and showFields then copies its state into the widgets. The category code edit and
 * the combo follow each other in both directions, with m_comboChanging keeping one from echoing
 * back into the other. btnTorokuClick saves the record, reports the result through OnSaved, and
 * either closes the dialog or starts the next new record.
 */
#include "masters/ui/FormMasterSetKensa.h"

#include "core/ui/ButtonKeys.h"
#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/ui/AskStep.h"
#include "core/ui/DigitsValidator.h"
#include "masters/ui/MasterEditorParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMasterSetKensa::TfrmMasterSetKensa(QWidget *parent) : QDialog(parent)
{
    // Enter moves to the next control, from a button too.
    KeepEnterKey(this);
    setWindowTitle(QStringLiteral("セット検査登録"));
    setObjectName(QStringLiteral("frmMasterSetKensa"));

    const TEditorTop top = MakeEditorTop(this, QStringLiteral("セット検査"), 0x00FEB381, 8);
    lblMode = top.mode;
    edtCode = top.code;
    edtIjiKubun = new QLineEdit(this);
    InstallDigitsValidator(edtIjiKubun, 4);
    edtIjiKubun->setMaximumWidth(60);
    cmbIjiKubun = new QComboBox(this);
    cmbIjiKubun->setMinimumWidth(200);
    // Click-only focus removes the combo from the tab chain, so Enter, which moves to the next
    // child, goes from the category code straight to the name.
    cmbIjiKubun->setFocusPolicy(Qt::ClickFocus);
    edtSeiKensaName = new QLineEdit(this);
    edtSeiKensaName->setMaxLength(40);
    memTensu = new QLineEdit(this);
    memTensu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memTensu->setMaximumWidth(110);
    InstallDigitsValidator(memTensu, 8, QStringLiteral(","));
    lblEntryDate = new QLabel(this);
    lblUseDate = new QLabel(this);

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("コード"), this), row, 0);
    grid->addLayout(top.codeLine, row++, 1);
    auto *iji = new QHBoxLayout;
    iji->addWidget(edtIjiKubun);
    iji->addWidget(cmbIjiKubun, 1);
    grid->addWidget(new QLabel(QStringLiteral("医事区分"), this), row, 0);
    grid->addLayout(iji, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("セット検査名"), this), row, 0);
    grid->addWidget(edtSeiKensaName, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("点数"), this), row, 0);
    grid->addWidget(memTensu, row++, 1, Qt::AlignLeft);
    for (int i = 0; i < 4; ++i) {
        edtKensa[i] = new QLineEdit(this);
        edtKensa[i]->setMaxLength(40);
        edtKensa[i]->setObjectName(QStringLiteral("edtKensa%1").arg(i + 1));
        grid->addWidget(new QLabel(QStringLiteral("検査内容%1").arg(i + 1), this), row, 0);
        grid->addWidget(edtKensa[i], row++, 1);
    }
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("登録日"), this));
    dates->addWidget(lblEntryDate);
    dates->addWidget(new QLabel(QStringLiteral("最終利用日"), this));
    dates->addWidget(lblUseDate);
    dates->addStretch(1);

    btnToroku = new QPushButton(QStringLiteral("登録"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnAddNew = new QPushButton(QStringLiteral("新規追加"), this);
    // The button is never shown. After a save in new mode, btnTorokuClick clicks it to reset the
    // form and put focus on the code.
    btnAddNew->hide();
    for (QPushButton *b : {btnToroku, btnClose, btnAddNew})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnToroku);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top.header);
    layout->addLayout(grid);
    layout->addLayout(dates);
    layout->addLayout(buttons);

    connect(btnToroku, &QPushButton::clicked, this, &TfrmMasterSetKensa::btnTorokuClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnAddNew, &QPushButton::clicked, this, [this] {
        PrepareNew();
        edtCode->setFocus();
    });
    // activated fires only on a user's choice. The chosen item's code is written into the edit
    // with m_comboChanging set, so edtIjiKubunChange does not reselect the combo from that text.
    // Out-of-range indexes are ignored.
    connect(cmbIjiKubun, &QComboBox::activated, this, [this](int index) {
        const QList<TIjiKubunItem> &items = m_editor.IjiKubunItems();
        if (index < 0 || index >= items.size())
            return;
        m_comboChanging = true;
        edtIjiKubun->setText(QString::number(items.at(index).Code));
        m_comboChanging = false;
    });
    connect(edtIjiKubun, &QLineEdit::textChanged, this, &TfrmMasterSetKensa::edtIjiKubunChange);
    // Both edits are watched for focus-out: the category code is snapped to the combo's item and
    // the points are reformatted.
    edtIjiKubun->installEventFilter(this);
    memTensu->installEventFilter(this);
}

void TfrmMasterSetKensa::ShowNew()
{
    PrepareNew();
    exec();
}

// If the record cannot be loaded, the error is shown and the dialog never opens.
void TfrmMasterSetKensa::ShowEdit(qint64 id)
{
    if (!PrepareEdit(id)) {
        Messages::error(QStringLiteral("修正登録画面を開くことができませんでした。"), QStringLiteral("修正登録エラー"));
        return;
    }
    exec();
}

void TfrmMasterSetKensa::PrepareNew()
{
    m_editor.StartNew(TDM1::DBYakuzai());
    edtCode->setEnabled(true);
    showFields();
}

bool TfrmMasterSetKensa::PrepareEdit(qint64 id)
{
    if (!m_editor.StartEdit(TDM1::DBYakuzai(), id))
        return false;
    // In edit mode the code cannot be changed and the add-new button is disabled.
    edtCode->setEnabled(false);
    btnAddNew->setEnabled(false);
    showFields();
    return true;
}

void TfrmMasterSetKensa::showFields()
{
    // Copies the editor's state into the widgets: the mode label, the category items, the field
    // texts and the two dates.
    const bool edit = m_editor.IsEdit();
    ShowModeLabel(lblMode, edit);
    m_comboChanging = true;
    // The combo is rebuilt from the editor's category items each time a record starts.
    cmbIjiKubun->clear();
    for (const TIjiKubunItem &item : m_editor.IjiKubunItems())
        cmbIjiKubun->addItem(item.Text());
    m_comboChanging = false;
    const TSetKensaFields &f = m_editor.Fields();
    edtCode->setText(f.Code);
    edtIjiKubun->setText(f.IjiKubun);
    // setText emits textChanged only when the text actually changes, so the combo, just cleared to
    // no selection, is matched to the code by an explicit call.
    edtIjiKubunChange();
    edtSeiKensaName->setText(f.Name);
    memTensu->setText(f.Tensu);
    for (int i = 0; i < 4; ++i)
        edtKensa[i]->setText(f.Kensa[i]);
    lblEntryDate->setText(m_editor.EntryDate());
    lblUseDate->setText(m_editor.UseDate());
}

void TfrmMasterSetKensa::edtIjiKubunChange()
{
    if (m_comboChanging)
        return;
    // CompleteIndex picks the combo item for the code typed so far, and its result becomes the
    // current index as is.
    cmbIjiKubun->setCurrentIndex(TSetKensaEditor::CompleteIndex(m_editor.IjiKubunItems(), edtIjiKubun->text()));
}

TSetKensaFields TfrmMasterSetKensa::FieldTexts() const
{
    TSetKensaFields f;
    f.Code = edtCode->text();
    f.IjiKubun = edtIjiKubun->text();
    f.Name = edtSeiKensaName->text();
    f.Tensu = memTensu->text();
    for (int i = 0; i < 4; ++i)
        f.Kensa[i] = edtKensa[i]->text();
    return f;
}

void TfrmMasterSetKensa::btnTorokuClick()
{
    // The dialog is disabled during Save so that no input arrives while the database is being
    // written.
    setEnabled(false);
    qint64 saved = 0;
    // The editor receives the raw texts and the combo index, and saved receives the stored code.
    const StepResult step = m_editor.Save(TDM1::DBYakuzai(), FieldTexts(), cmbIjiKubun->currentIndex(), &saved);
    setEnabled(true);
    // A refusal is shown in one of three ways: texts starting with PresetSaveFailedText as an
    // error titled 確認, other error-icon results as an error titled セット検査登録エラー, and anything else
    // through AskStep. In every case the dialog stays open.
    if (step.kind == StepResult::Kind::Refused) {
        if (step.text.startsWith(PresetSaveFailedText()))
            Messages::error(step.text, QStringLiteral("確認"));
        else if (step.icon == Messages::Icon::Error)
            Messages::error(step.text, QStringLiteral("セット検査登録エラー"));
        else
            AskStep(step);
        return;
    }
    // The code field shows the saved number before the confirmation message, which quotes it.
    edtCode->setText(QString::number(saved));
    Messages::info(edtCode->text() + QStringLiteral(" | ") + edtSeiKensaName->text() + QStringLiteral(" を登録しました。"));
    if (OnSaved)
        OnSaved(saved);
    // Edit mode closes after the save, while new mode starts a fresh record in the same dialog.
    if (m_editor.IsEdit())
        close();
    else
        btnAddNew->click();
}

bool TfrmMasterSetKensa::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // On leaving the category edit, its text is replaced by the full code of the combo's
        // current item, so a partial entry that CompleteIndex matched is stored whole. With no
        // item chosen, the text stays as typed.
        if (watched == edtIjiKubun) {
            const int index = cmbIjiKubun->currentIndex();
            const QList<TIjiKubunItem> &items = m_editor.IjiKubunItems();
            if (index >= 0 && index < items.size()) {
                m_comboChanging = true;
                edtIjiKubun->setText(QString::number(items.at(index).Code));
                m_comboChanging = false;
            }
        } else if (watched == memTensu) {
            // On leaving, the points text is rewritten through FormatTensu.
            memTensu->setText(TSetKensaEditor::FormatTensu(memTensu->text()));
        }
    }
    // Focus-out is never consumed, so the widgets still receive it.
    return QDialog::eventFilter(watched, event);
}

void TfrmMasterSetKensa::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through btnClose so it closes exactly as the button does.
    if (event->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    // Enter moves focus to the next child instead of reaching a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
