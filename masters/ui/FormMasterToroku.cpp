/*
 * Builds and runs the item editor dialog. The widgets mirror a TMasterItemFields record that
 * m_editor loads (PrepareNew or PrepareEdit, then setFields) and saves (FieldTexts, then Save).
 * Each of the five one-digit code fields carries a row of clickable option labels whose position
 * is the code. Typing or clicking sets the digit, and codeChanged then checks it against the
 * field's maximum, highlights the matching label and, for the first field, adapts the points row.
 * The category text box and combo box follow each other, and m_comboChanging stops each update
 * from echoing back; focus-out and key handling run through eventFilter.
 */
#include "masters/ui/FormMasterToroku.h"

#include "core/ui/ButtonKeys.h"
#include "core/DataBase1.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/ui/AskStep.h"
#include "core/ui/ClickPanel.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/KeyFilters.h"
#include "masters/MasterList.h"
#include "masters/ui/MasterEditorParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Limits what is typed or pasted to a number of characters; a text the
// program sets is shown whole.
class TTypedLength : public QValidator {
public:
    TTypedLength(int max, QObject *parent) : QValidator(parent), m_max(max) {}
    // Anything longer is Invalid, so the edit refuses the keystroke or paste instead of cutting
    // it; e.g. with a maximum of 40, a 41st character is not inserted.
    State validate(QString &input, int &) const override { return input.size() <= m_max ? Acceptable : Invalid; }

private:
    int m_max;
};

void limitTyping(QLineEdit *field, int max)
{
    // The validator is parented to the field, so it is deleted with it.
    field->setValidator(new TTypedLength(max, field));
}

// Row captions of the five code fields, in the same order as codeEdit and the CodeField index used
// for options and maxima.
const char *const CodeFieldCaptions[5] = {"計算区分", "使用区分", "明細区分", "点麻区分", "診療日数"};

} // namespace

TfrmMasterToroku::TfrmMasterToroku(QWidget *parent) : QDialog(parent)
{
    // Enter moves to the next control, from a button too.
    KeepEnterKey(this);
    setWindowTitle(QStringLiteral("点数マスタ登録"));
    setObjectName(QStringLiteral("frmMasterToroku"));

    lblIjiKubun = new QLabel(this);
    lblIjiKubun->setAlignment(Qt::AlignCenter);
    lblIjiKubun->setMinimumWidth(120);
    lblMode = new QLabel(this);
    lblMode->setAlignment(Qt::AlignCenter);
    lblMode->setMinimumWidth(100);
    auto *header = new QHBoxLayout;
    header->addWidget(lblIjiKubun);
    header->addStretch(1);
    header->addWidget(lblMode);

    edtIjiKubun = new QLineEdit(this);
    // Up to four digits; edtIjiKubunChange completes the combo box from this text.
    InstallDigitsValidator(edtIjiKubun, 4);
    edtIjiKubun->setMaximumWidth(60);
    cmbIjiKubun = new QComboBox(this);
    cmbIjiKubun->setMinimumWidth(200);
    edtCode = new QLineEdit(this);
    // Eight digits at most; when it is left empty, btnEntryClick writes back the code that the
    // save assigned.
    InstallDigitsValidator(edtCode, 8);
    edtCode->setMaximumWidth(90);
    auto *codeNote = new QLabel(QStringLiteral("コードに入力がない場合、自動で任意に割り当てます。"), this);
    codeNote->setStyleSheet(QStringLiteral("color: red"));
    edtName = new QLineEdit(this);
    limitTyping(edtName, 40);

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("医事区分"), this), row, 0);
    auto *iji = new QHBoxLayout;
    iji->addWidget(edtIjiKubun);
    iji->addWidget(cmbIjiKubun, 1);
    grid->addLayout(iji, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("コード"), this), row, 0);
    auto *code = new QHBoxLayout;
    code->addWidget(edtCode);
    code->addWidget(codeNote, 1);
    grid->addLayout(code, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("医事名称"), this), row, 0);
    grid->addWidget(edtName, row++, 1);

    // Each pass builds code field f: a one-digit edit plus one clickable label per option, where
    // the label at position c stands for code c.
    for (int f = 0; f < 5; ++f) {
        auto *edit = new QLineEdit(this);
        edit->setMaximumWidth(30);
        edit->setAlignment(Qt::AlignCenter);
        InstallDigitsValidator(edit, 1);
        // The filter makes a typed key replace the digit instead of adding to it (see
        // eventFilter).
        edit->installEventFilter(this);
        auto *line = new QHBoxLayout;
        line->addWidget(edit);
        const QStringList options = TMasterItemEditor::CodeFieldOptions(TMasterItemEditor::CodeField(f));
        for (int c = 0; c < options.size(); ++c) {
            auto *option = new TClickPanel(options.at(c), this);
            option->setAutoFillBackground(false);
            // Clicking option c writes c into the field; the resulting textChanged runs
            // codeChanged, so a click and a typed digit take the same path.
            connect(option, &TClickPanel::clicked, this, [edit, c] { edit->setText(QString::number(c)); });
            line->addWidget(option);
            // Options[f].at(c) is the label for code c, which codeChanged relies on when
            // highlighting.
            Options[f] << option;
        }
        line->addStretch(1);
        grid->addWidget(new QLabel(QString::fromUtf8(CodeFieldCaptions[f]), this), row, 0);
        grid->addLayout(line, row++, 1);
        connect(edit, &QLineEdit::textChanged, this, [this, f] { codeChanged(f); });
        (f == 0 ? edtKeisan : f == 1 ? edtSiyo : f == 2 ? edtMeisai : f == 3 ? edtTenma : edtSinryo) = edit;
    }

    lblTensu = new QLabel(QStringLiteral("点数"), this);
    memTensu = new QLineEdit(this);
    memTensu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memTensu->setMaximumWidth(110);
    // Digits plus '.' and ',' may be typed; on focus-out, FormatTensu reformats the text.
    InstallDigitsValidator(memTensu, 8, QStringLiteral(".,"));
    memTensu->installEventFilter(this);
    lblTensuNote = new QLabel(QStringLiteral("金額の場合はそのまま入力してください。"), this);
    lblTensuNote->setStyleSheet(QStringLiteral("color: blue"));
    // Shown only while the calculation code is 3 (see codeChanged).
    lblTensuNote->hide();
    auto *tensu = new QHBoxLayout;
    tensu->addWidget(memTensu);
    tensu->addWidget(lblTensuNote, 1);
    grid->addWidget(lblTensu, row, 0);
    grid->addLayout(tensu, row++, 1);

    edtTani = new QLineEdit(this);
    limitTyping(edtTani, 8);
    edtTani->setMaximumWidth(90);
    grid->addWidget(new QLabel(QStringLiteral("単位"), this), row, 0);
    grid->addWidget(edtTani, row++, 1, Qt::AlignLeft);
    edtInitSuryo = new QLineEdit(this);
    InstallDigitsValidator(edtInitSuryo, 2);
    edtInitSuryo->setMaximumWidth(40);
    grid->addWidget(new QLabel(QStringLiteral("初期数量"), this), row, 0);
    grid->addWidget(edtInitSuryo, row++, 1, Qt::AlignLeft);

    btnEntry = new QPushButton(QStringLiteral("登録"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    // No button is default or auto-default, so Enter never triggers a save; keyPressEvent turns
    // Enter into a move to the next control.
    for (QPushButton *b : {btnEntry, btnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnEntry);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btnEntry, &QPushButton::clicked, this, &TfrmMasterToroku::btnEntryClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmMasterToroku::btnCloseClick);
    // activated fires only on a user's choice, not on setCurrentIndex, so picking an entry writes
    // that item's full code into the text box. The flag keeps edtIjiKubunChange from completing
    // the combo again from that text.
    connect(cmbIjiKubun, &QComboBox::activated, this, [this](int index) {
        m_comboChanging = true;
        const QList<TIjiKubunItem> &items = m_editor.IjiKubunItems();
        if (index >= 0 && index < items.size())
            edtIjiKubun->setText(QString::number(items.at(index).Code));
        m_comboChanging = false;
    });
    connect(edtIjiKubun, &QLineEdit::textChanged, this, &TfrmMasterToroku::edtIjiKubunChange);
    edtIjiKubun->installEventFilter(this);
}

void TfrmMasterToroku::ShowNew(int kind)
{
    PrepareNew(kind);
    // exec blocks until the dialog closes; in new mode the dialog stays open across saves.
    exec();
}

void TfrmMasterToroku::ShowEdit(qint64 id, int kind)
{
    // When the row cannot be loaded, only the error message appears and the dialog is never shown.
    if (!PrepareEdit(id, kind)) {
        Messages::error(QStringLiteral("修正登録画面を開くことができませんでした。"), QStringLiteral("修正登録エラー"));
        return;
    }
    exec();
}

void TfrmMasterToroku::PrepareNew(int kind)
{
    // Loads the defaults for kind into m_editor; setFields then copies them into the widgets.
    m_editor.StartNew(TDM1::DBYakuzai(), kind);
    edtCode->setEnabled(true);
    setModeLabels();
    setFields(m_editor.Fields());
}

bool TfrmMasterToroku::PrepareEdit(qint64 id, int kind)
{
    if (!m_editor.StartEdit(TDM1::DBYakuzai(), id, kind))
        return false;
    // The code identifies the row, so it cannot be changed in edit mode.
    edtCode->setEnabled(false);
    setModeLabels();
    setFields(m_editor.Fields());
    return true;
}

void TfrmMasterToroku::setModeLabels()
{
    const int kind = m_editor.Kind();
    lblIjiKubun->setText(MasterKindName(kind));
    PaintLabel(lblIjiKubun, MasterKindColor(kind));
    ShowModeLabel(lblMode, m_editor.IsEdit());
    // The guard stays set while the list is rebuilt; index -1 leaves the combo blank until a
    // category is typed or chosen.
    m_comboChanging = true;
    cmbIjiKubun->clear();
    for (const TIjiKubunItem &item : m_editor.IjiKubunItems())
        cmbIjiKubun->addItem(item.Text());
    cmbIjiKubun->setCurrentIndex(-1);
    m_comboChanging = false;
}

void TfrmMasterToroku::setFields(const TMasterItemFields &f)
{
    // A stored code shows its own category or none: completing it here
    // would change the item without the user's doing.
    m_comboChanging = true;
    edtIjiKubun->setText(f.IjiKubun);
    // Only an exact code match selects an entry; a stored code with no item of the same number
    // leaves the combo blank.
    int exact = -1;
    const QList<TIjiKubunItem> &items = m_editor.IjiKubunItems();
    for (int i = 0; i < items.size() && exact < 0; ++i)
        if (QString::number(items.at(i).Code) == f.IjiKubun)
            exact = i;
    cmbIjiKubun->setCurrentIndex(exact);
    m_comboChanging = false;
    edtCode->setText(f.Code);
    edtName->setText(f.Name);
    // Setting the code fields fires codeChanged, which refreshes the option highlights and the
    // points row for the loaded values.
    edtKeisan->setText(f.Keisan);
    edtSiyo->setText(f.Siyo);
    edtMeisai->setText(f.Meisai);
    edtTenma->setText(f.Tenma);
    edtSinryo->setText(f.Sinryo);
    memTensu->setText(f.Tensu);
    edtTani->setText(f.Tani);
    edtInitSuryo->setText(f.InitSuryo);
}

TMasterItemFields TfrmMasterToroku::FieldTexts() const
{
    TMasterItemFields f;
    f.Code = edtCode->text();
    f.IjiKubun = edtIjiKubun->text();
    f.Name = edtName->text();
    f.Keisan = edtKeisan->text();
    f.Siyo = edtSiyo->text();
    f.Meisai = edtMeisai->text();
    f.Tenma = edtTenma->text();
    f.Sinryo = edtSinryo->text();
    f.Tensu = memTensu->text();
    f.Tani = edtTani->text();
    f.InitSuryo = edtInitSuryo->text();
    return f;
}

// Maps a field index to its edit in CodeFieldCaptions order; any index above 3 gives edtSinryo.
QLineEdit *TfrmMasterToroku::codeEdit(int field) const
{
    switch (field) {
    case 0: return edtKeisan;
    case 1: return edtSiyo;
    case 2: return edtMeisai;
    case 3: return edtTenma;
    default: return edtSinryo;
    }
}

void TfrmMasterToroku::codeChanged(int field)
{
    QLineEdit *edit = codeEdit(field);
    const int max = TMasterItemEditor::CodeFieldMax(TMasterItemEditor::CodeField(field));
    // Reads at most one digit; an empty or non-numeric text gives no value.
    const std::optional<qint64> v = DigitsValue(edit->text(), 1);
    // Out-of-range or non-numeric text is cleared. That setText re-enters codeChanged with an
    // empty text, which stops there because the text is already empty.
    if (!v || *v > max) {
        if (!edit->text().isEmpty())
            edit->setText(QString());
    } else {
        // Underlines the label whose position equals the code and colours it green; every other
        // label is reset to black.
        for (int c = 0; c < Options[field].size(); ++c) {
            TClickPanel *option = Options[field].at(c);
            QFont font = option->font();
            font.setUnderline(c == *v);
            option->setFont(font);
            option->setStyleSheet(c == *v ? QStringLiteral("color: #008000") : QStringLiteral("color: black"));
        }
    }
    // The calculation code (field 0) also drives the points row. Its caption comes from
    // TensuCaption, the amount note shows only for 3, and a value can be typed only for 1 or
    // higher; e.g. 0 or an invalid entry (taken as -1) disables memTensu.
    if (field == 0) {
        const int keisan = v && *v <= max ? int(*v) : -1;
        lblTensu->setText(TMasterItemEditor::TensuCaption(keisan));
        lblTensuNote->setVisible(keisan == 3);
        memTensu->setEnabled(keisan >= 1);
    }
}

void TfrmMasterToroku::edtIjiKubunChange()
{
    if (m_comboChanging)
        return;
    // A text with surrounding spaces is replaced by its trimmed form and the handler returns; that
    // setText fires textChanged again, and the second pass does the completion.
    const QString trimmed = edtIjiKubun->text().trimmed();
    if (trimmed != edtIjiKubun->text()) {
        edtIjiKubun->setText(trimmed);
        return;
    }
    m_comboChanging = true;
    // Selects the entry CompleteIndex finds for the text, with the guard set so that the combo
    // change does not feed back.
    cmbIjiKubun->setCurrentIndex(TMasterItemEditor::CompleteIndex(m_editor.IjiKubunItems(), trimmed));
    m_comboChanging = false;
}

// On leaving the text box, a selected combo entry rewrites the text as that item's full code, so
// the saved text matches the chosen item; with no selection, the text stays as typed.
void TfrmMasterToroku::edtIjiKubunExit()
{
    const int index = cmbIjiKubun->currentIndex();
    const QList<TIjiKubunItem> &items = m_editor.IjiKubunItems();
    if (index >= 0 && index < items.size()) {
        m_comboChanging = true;
        edtIjiKubun->setText(QString::number(items.at(index).Code));
        m_comboChanging = false;
    }
}

void TfrmMasterToroku::FormatTensu()
{
    // The format depends on the calculation code as well as on the typed value.
    memTensu->setText(TMasterItemEditor::FormatTensu(edtKeisan->text(), memTensu->text()));
}

void TfrmMasterToroku::btnEntryClick()
{
    // The whole dialog is disabled during the save, so no click or edit can interleave with the
    // questions and the write.
    setEnabled(false);
    qint64 id = 0;
    const TMasterItemFields fields = FieldTexts();
    // The first call passes false; when Save answers Confirm, the question is shown, and only a
    // Yes repeats the save with true.
    StepResult step = m_editor.Save(TDM1::DBYakuzai(), fields, false, &id);
    if (step.kind == StepResult::Kind::Confirm) {
        if (AskStep(step) != StepAnswer::Yes) {
            setEnabled(true);
            edtCode->setFocus();
            return;
        }
        step = m_editor.Save(TDM1::DBYakuzai(), fields, true, &id);
    }
    // A refusal is shown to the user. Only the missing-name refusal clears and focuses the name
    // field; other refusals leave all fields as typed.
    if (step.kind == StepResult::Kind::Refused) {
        AskStep(step);
        setEnabled(true);
        if (step.text == TMasterItemEditor::NameMissingText()) {
            edtName->clear();
            edtName->setFocus();
        }
        return;
    }
    // Shows the code actually saved, which is the assigned one when the field was blank.
    edtCode->setText(QString::number(id));
    Messages::info(cmbIjiKubun->currentText() + QStringLiteral(" | ") + edtName->text() + QStringLiteral(" を登録しました。"));
    // OnSaved is optional and receives the dialog's kind and the saved code.
    if (OnSaved)
        OnSaved(m_editor.Kind(), id);
    setEnabled(true);
    // Edit mode closes with Accepted; new mode resets the form for another item of the same kind.
    if (m_editor.IsEdit()) {
        accept();
        return;
    }
    PrepareNew(m_editor.Kind());
    edtIjiKubun->setFocus();
}

void TfrmMasterToroku::btnCloseClick()
{
    reject();
}

void TfrmMasterToroku::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base showEvent, so the category field has it whenever the dialog
    // appears.
    edtIjiKubun->setFocus();
}

void TfrmMasterToroku::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    case Qt::Key_Escape:
        // Escape goes through the close button, so it rejects the dialog the same way a click
        // does.
        btnClose->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfrmMasterToroku::eventFilter(QObject *watched, QEvent *event)
{
    // Focus-out is only observed: the base filter still runs, so the widget handles the event
    // normally.
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtIjiKubun)
            edtIjiKubunExit();
        else if (watched == memTensu)
            FormatTensu();
    } else if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // These keys are left to normal handling, so the dialog's Enter and Escape behaviour also
        // applies inside the fields.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Escape)
            return false;
        for (int f = 0; f < 5; ++f) {
            // Only keys that produce text on one of the five code fields are filtered; keys
            // without text, such as arrows, pass on.
            if (watched != codeEdit(f) || ke->text().isEmpty())
                continue;
            // A key that passes the numeric filter replaces the field.
            QChar ch = ke->text().at(0);
            // CheckNumKey may change ch: a null result swallows the key, and a Tab (9) is let
            // through unfiltered.
            CheckNumKey(ch);
            if (ch.isNull() || ch == QChar(9))
                return ch.isNull();
            // Any other key replaces the one-digit text: a digit becomes the new value, anything
            // else empties the field, and textChanged then runs codeChanged.
            codeEdit(f)->setText(ch.isDigit() ? QString(ch) : QString());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
