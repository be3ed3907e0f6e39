/*
 * Builds the billing panel's widgets and ties them to Model, which holds the amounts and flags;
 * the widgets show Model's values and hand typed text back to it. Entering any watched field emits
 * billingAreaEntered, and leaving an amount field passes its text to the model's exit check, which
 * takes it (amountsChanged) or refuses it (the stored amount is shown again and the focus
 * returns). Enter moves from the drug copay to the copay and back, and in the welfare field
 * signals the window. ShowModel drives the panel from a treatment model, reloading the welfare
 * number and treatment class only on a patient change. CommitEdits must run before the month
 * summary is written, so that a field still holding the focus is taken.
 */
#include "daily/ui/SeikyuPanel.h"

#include "core/DataBase1.h"
#include "core/ui/DigitsValidator.h"
#include "core/ui/KeyFilters.h"
#include "core/ui/ReadOnlyLook.h"
#include "core/ui/AskStep.h"
#include "core/Messages.h"
#include "core/StrConv.h"
#include "daily/Futankin.h"
#include "daily/SinryoModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A right-aligned amount field with the numeric key filter and a digit validator of maxDigits;
// both amount fields use 6.
QLineEdit *amountEdit(int maxDigits, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InstallNumKeyFilter(e);
    // The limit is one of typing: an amount the program shows, such as
    // "120,440", is never cut to the field's length.
    InstallDigitsValidator(e, maxDigits, QStringLiteral(", "));
    return e;
}

// Enabled fields get a white ground, disabled ones the Button colour of the field's own palette,
// so the ground always matches the state set just after it.
void setFieldColour(QLineEdit *e, bool enabled)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : e->palette().color(QPalette::Button));
    e->setPalette(p);
    e->setEnabled(enabled);
}

} // namespace

TSeikyuPanel::TSeikyuPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlSeikyu"));
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0xFF, 0x00));
    setPalette(p);

    pnlIryoDate = new QLabel(this);
    pnlIryoDate->setObjectName(QStringLiteral("pnlIryoDate"));
    pnlIryoDate->setAlignment(Qt::AlignCenter);

    pnlSeikyugaku = new QFrame(this);
    pnlSeikyugaku->setObjectName(QStringLiteral("pnlSeikyugaku"));
    pnlSeikyugaku->setFrameShape(QFrame::StyledPanel);
    pnlSeikyugaku->setAutoFillBackground(true);
    // Needs only pnlSeikyugaku, so it can run before the amount fields exist; it gives the amount
    // panel this panel's Button colour.
    SetElderlyHighlight(false);

    LabelIryoHi = new QLabel(QStringLiteral("0"), pnlSeikyugaku);
    LabelIryoHi->setObjectName(QStringLiteral("LabelIryoHi"));
    LabelIryoHi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memoYakuzaiFutan = amountEdit(6, pnlSeikyugaku);
    memoYakuzaiFutan->setObjectName(QStringLiteral("memoYakuzaiFutan"));
    memoItibuFutan = amountEdit(6, pnlSeikyugaku);
    memoItibuFutan->setObjectName(QStringLiteral("memoItibuFutan"));

    auto *grid = new QGridLayout(pnlSeikyugaku);
    // Row i of the grid is caption, field, "円"; captions and fields are paired by index, so both
    // lists must keep the same order and three entries.
    const QStringList captions{QStringLiteral("医療費"), QStringLiteral("薬剤一部負担金"),
                               QStringLiteral("一部負担金")};
    const QList<QWidget *> fields{LabelIryoHi, memoYakuzaiFutan, memoItibuFutan};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(captions[i], pnlSeikyugaku), i, 0);
        grid->addWidget(fields[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("円"), pnlSeikyugaku), i, 2);
    }

    ckAutoItibuhutan = new QCheckBox(QStringLiteral("一部負担金の自動計算"), this);
    ckAutoItibuhutan->setObjectName(QStringLiteral("ckAutoItibuhutan"));
    // Checked means automatic copay, as SetManualCopay maps ManualCopay 0 to checked. This is set
    // before toggled is connected, so construction runs no handler.
    ckAutoItibuhutan->setChecked(true);
    ckAllPayKranke = new QCheckBox(QStringLiteral("全額負担"), this);
    ckAllPayKranke->setObjectName(QStringLiteral("ckAllPayKranke"));

    EditSeihoBango = new QLineEdit(this);
    EditSeihoBango->setObjectName(QStringLiteral("EditSeihoBango"));
    // The welfare number is limited by setMaxLength alone, unlike the amounts' validator.
    EditSeihoBango->setMaxLength(7);
    InstallNumKeyFilter(EditSeihoBango);

    cmbSinryoKubun = new QComboBox(this);
    cmbSinryoKubun->setObjectName(QStringLiteral("cmbSinryoKubun"));
    cmbSinryoKubun->addItems(TreatmentClasses.Captions());
    // Index -1 shows no selection. activated fires only on a user's choice, not on
    // setCurrentIndex, so ShowTreatmentClass never writes a class to the patient.
    cmbSinryoKubun->setCurrentIndex(-1);
    connect(cmbSinryoKubun, &QComboBox::activated, this, &TSeikyuPanel::cmbSinryoKubunClick);

    auto *header = new QGridLayout;
    header->addWidget(new QLabel(QStringLiteral("生保受給"), this), 0, 0);
    header->addWidget(EditSeihoBango, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("診療区分"), this), 1, 0);
    header->addWidget(cmbSinryoKubun, 1, 1);

    auto *box = new QVBoxLayout(this);
    box->addWidget(pnlIryoDate);
    box->addWidget(pnlSeikyugaku);
    box->addWidget(ckAutoItibuhutan);
    box->addWidget(ckAllPayKranke);
    box->addLayout(header);

    // Installed after the key filters, so that this one sees Enter first.
    for (QWidget *w : {static_cast<QWidget *>(memoYakuzaiFutan), static_cast<QWidget *>(memoItibuFutan),
                       static_cast<QWidget *>(ckAutoItibuhutan), static_cast<QWidget *>(ckAllPayKranke),
                       static_cast<QWidget *>(EditSeihoBango)})
        w->installEventFilter(this);

    // toggled also fires on setChecked from code, so SetManualCopay, SetFullSelfPay and Clear
    // reach these handlers and emit amountsChanged whenever a box actually changes.
    connect(ckAutoItibuhutan, &QCheckBox::toggled, this, [this] { ckAutoItibuhutanClick(); });
    connect(ckAllPayKranke, &QCheckBox::toggled, this, [this] { ckAllPayKrankeClick(); });
    // Shown read-only (the patient held elsewhere) the captions, the month,
    // the amounts, the welfare number and the treatment class read in the
    // captions' colour on the lime ground; the fields' grounds and the
    // boxes keep their disabled look.
    KeepTextsReadableWhenDisabled(this);
    ShowAmounts();
}

void TSeikyuPanel::ShowAmounts()
{
    // All three come from Model.Seikyu(); any typed text not yet passed to the model is
    // overwritten.
    LabelIryoHi->setText(Futankin::FormatYen(Model.Seikyu().MedicalCost));
    memoYakuzaiFutan->setText(Futankin::FormatYen(Model.Seikyu().DrugCopay));
    memoItibuFutan->setText(Futankin::FormatYen(Model.Seikyu().Copay));
}

bool TSeikyuPanel::CommitEdits()
{
    // Only the focused field is taken; the others were already taken when they lost the focus. No
    // amountsChanged is emitted here, unlike on focus out, and a welfare number never makes the
    // result false.
    if (memoYakuzaiFutan->hasFocus())
        return amountLeft(memoYakuzaiFutan, Model.DrugCopayExit(memoYakuzaiFutan->text()));
    if (memoItibuFutan->hasFocus())
        return amountLeft(memoItibuFutan, Model.CopayExit(memoItibuFutan->text()));
    if (EditSeihoBango->hasFocus())
        Model.WelfareExit(EditSeihoBango->text());
    return true;
}

bool TSeikyuPanel::amountLeft(QLineEdit *field, const StepResult &step)
{
    // A refused amount is said; the field shows the stored amount again
    // and keeps the focus.
    const bool refused = step.kind == StepResult::Kind::Refused;
    // Order matters: the refusal is said first, then the stored amounts replace the typed text,
    // then the field gets the focus back.
    if (refused)
        AskStep(step);
    ShowAmounts();
    if (refused)
        field->setFocus();
    return !refused;
}

// These setters write Model and show it but emit no amountsChanged.
void TSeikyuPanel::SetMedicalCost(int yen)
{
    Model.SetMedicalCost(yen);
    ShowAmounts();
}

void TSeikyuPanel::SetDrugCopay(int yen)
{
    Model.SetDrugCopay(yen);
    ShowAmounts();
}

void TSeikyuPanel::SetCopay(long double yen)
{
    Model.SetCopay(yen);
    ShowAmounts();
}

// The box follows the model's stored flag after the call, not the argument, so any nonzero flag
// the model keeps unchecks it. A box that already matches is left alone and no handler runs.
void TSeikyuPanel::SetManualCopay(int flag)
{
    Model.SetManualCopay(flag);
    const bool automatic = Model.Seikyu().ManualCopay == 0;
    if (ckAutoItibuhutan->isChecked() != automatic)
        ckAutoItibuhutan->setChecked(automatic); // runs the click handler
}

void TSeikyuPanel::SetFullSelfPay(int flag)
{
    Model.SetFullSelfPay(flag);
    // Only FullSelfPay == 1 checks the box; any other stored value leaves it unchecked.
    const bool on = Model.Seikyu().FullSelfPay == 1;
    if (ckAllPayKranke->isChecked() != on)
        ckAllPayKranke->setChecked(on);
}

void TSeikyuPanel::Clear()
{
    // Model is cleared first, so the box handlers that SetManualCopay and SetFullSelfPay may
    // trigger see the cleared model.
    Model.Clear();
    SetManualCopay(0);
    SetFullSelfPay(0);
    EditSeihoBango->clear();
    ShowAmounts();
}

void TSeikyuPanel::SetMonth(int year, int month)
{
    // The month has no leading zero (year 2024, month 1 gives 2024年1月分), and StrConv with scWide
    // turns the text wide.
    pnlIryoDate->setText(StrConv(QString::number(year) + QStringLiteral("年") + QString::number(month)
                                     + QStringLiteral("月分"),
                                 scWide));
}

void TSeikyuPanel::SetElderlyHighlight(bool on)
{
    QPalette p = pnlSeikyugaku->palette();
    // Off uses this panel's Button colour, which the lime Window colour set in the constructor
    // does not change.
    p.setColor(QPalette::Window, on ? QColor(Qt::cyan) : palette().color(QPalette::Button));
    pnlSeikyugaku->setPalette(p);
}

bool TSeikyuPanel::LoadWelfare(int law1, const QString &jukyu1, int law2, const QString &jukyu2)
{
    const auto f = Model.LoadWelfare(law1, jukyu1, law2, jukyu2);
    showWelfare(f);
    return f.Filled;
}

void TSeikyuPanel::RefreshWelfare(int law1, int law2)
{
    showWelfare(Model.WelfareAfterCalendar(law1, law2));
}

// Both the text and the enabled state come from the model's TWelfareField.
void TSeikyuPanel::showWelfare(const TSeikyuPanelModel::TWelfareField &field)
{
    EditSeihoBango->setText(field.Text);
    setFieldColour(EditSeihoBango, field.Enabled);
}

void TSeikyuPanel::ckAutoItibuhutanClick()
{
    const bool checked = ckAutoItibuhutan->isChecked();
    // An unset IsBillingArea counts as false through the && guard.
    Model.AutoCopayChanged(checked, IsBillingArea && IsBillingArea());
    if (checked)
        ShowAmounts(); // only a recomputed copay is shown; a typed one stays in its field
    // Emitted for checking and unchecking alike, whether by the user or by SetManualCopay.
    emit amountsChanged();
}

void TSeikyuPanel::ckAllPayKrankeClick()
{
    Model.FullSelfPayChanged(ckAllPayKranke->isChecked());
    emit amountsChanged();
}

bool TSeikyuPanel::eventFilter(QObject *watched, QEvent *event)
{
    // FocusIn from any of the five watched widgets, the boxes included, counts as entering the
    // billing area.
    if (event->type() == QEvent::FocusIn) {
        emit billingAreaEntered();
    } else if (event->type() == QEvent::FocusOut) {
        // Only the three line edits are checked on focus out; leaving a box does nothing, and a
        // welfare number emits no amountsChanged.
        if (watched == memoYakuzaiFutan) {
            if (amountLeft(memoYakuzaiFutan, Model.DrugCopayExit(memoYakuzaiFutan->text())))
                emit amountsChanged();
        } else if (watched == memoItibuFutan) {
            if (amountLeft(memoItibuFutan, Model.CopayExit(memoItibuFutan->text())))
                emit amountsChanged();
        } else if (watched == EditSeihoBango) {
            Model.WelfareExit(EditSeihoBango->text());
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the two boxes is not handled here and falls through to the base filter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == memoYakuzaiFutan) {
                memoItibuFutan->setFocus();
                return true;
            }
            if (watched == memoItibuFutan) {
                // A copay the model takes on Enter makes the copay manual, unchecking the
                // automatic box through SetManualCopay; moving the focus then triggers the copay
                // field's focus out and its exit check. Returning true keeps the key from the
                // later filters.
                if (Model.CopayReturn(memoItibuFutan->text()))
                    SetManualCopay(1);
                memoYakuzaiFutan->setFocus();
                return true;
            }
            if (watched == EditSeihoBango) {
                emit welfareReturnPressed();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TSeikyuPanel::LoadTreatmentClasses(const QSqlDatabase &iryo)
{
    // Kept for cmbSinryoKubunClick, which writes the chosen class with it.
    m_iryo = iryo;
    TreatmentClasses.Load(iryo);
    cmbSinryoKubun->clear();
    cmbSinryoKubun->addItems(TreatmentClasses.Captions());
    cmbSinryoKubun->setCurrentIndex(-1);
}

void TSeikyuPanel::ShowTreatmentClass(int code)
{
    cmbSinryoKubun->setCurrentIndex(TreatmentClasses.IndexOf(code));
}

void TSeikyuPanel::cmbSinryoKubunClick(int index)
{
    // An index without a class (code < 0), an unset CurrentPatientID or a patient ID of 0 or less
    // writes nothing and emits no signal.
    const int code = TreatmentClasses.CodeAt(index);
    const int patient = CurrentPatientID ? CurrentPatientID() : -1;
    if (code < 0 || patient <= 0)
        return;
    QString error;
    const bool written = TSinryoKubunList::WritePatientClass(m_iryo, patient, code, &error);
    // The write's error text follows on a new line only when there is one; the signal below is
    // emitted either way with the outcome.
    if (!written)
        Messages::error(QStringLiteral("診療区分を登録できませんでした。")
                        + (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
    emit treatmentClassChosen(code, written);
}

void TSeikyuPanel::SetAmountsEnabled(bool enabled)
{
    // Only the enabled state changes; the grounds stay as they are, unlike setFieldColour.
    memoYakuzaiFutan->setEnabled(enabled);
    memoItibuFutan->setEnabled(enabled);
}

bool TSeikyuPanel::ShowModel(const TSinryoModel &model)
{
    SetMonth(model.CalendarDate().year(), model.CalendarDate().month());
    // Without a patient the fields show "0" without touching Model, the boxes stay as they were,
    // and m_shownPatient is reset so that the next patient reloads its welfare number and class.
    if (!model.HasPatient()) {
        m_shownPatient = -1;
        LabelIryoHi->setText(QStringLiteral("0"));
        memoYakuzaiFutan->setText(QStringLiteral("0"));
        memoItibuFutan->setText(QStringLiteral("0"));
        return false;
    }
    // Only the two flags are copied from model into this panel's Model; ShowAmounts then shows the
    // amounts already in Model.
    SetManualCopay(model.Seikyu.ManualCopay);
    SetFullSelfPay(model.Seikyu.FullSelfPay);
    ShowAmounts();
    SetElderlyHighlight(model.Header.Elderly);
    bool filled = false;
    // A new patient reloads the welfare number and class; the same patient in another month
    // refreshes only the welfare number; the same patient and month touch neither.
    if (model.PatientID() != m_shownPatient) {
        filled = LoadWelfare(model.Header.Kouhi1Law, model.Header.Kouhi1Jukyu, model.Header.Kouhi2Law,
                             model.Header.Kouhi2Jukyu);
        ShowTreatmentClass(model.Header.SinryoKubun);
    } else if (model.CurrentYearMonth() != m_shownMonth) {
        RefreshWelfare(model.Header.Kouhi1Law, model.Header.Kouhi2Law);
    }
    m_shownPatient = model.PatientID();
    m_shownMonth = model.CurrentYearMonth();
    return filled;
}
