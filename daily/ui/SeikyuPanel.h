#pragma once
#include "daily/SeikyuPanelModel.h"
#include "daily/SinryoKubunList.h"

#include <QFrame>
#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TSinryoModel;

// The billing panel of treatment entry (pnlSeikyu): the month, the
// medical cost, the drug copay and the copay with their automatic and
// full self-pay boxes. It also owns the welfare number field and the
// treatment class list of the patient header, which the treatment window
// may move into its header. The values live in
// Model; the window copies them to and from its month summary.
class TSeikyuPanel : public QFrame {
    Q_OBJECT
public:
    explicit TSeikyuPanel(QWidget *parent = nullptr);

    // The drug copay and copay fields take input (not while the item
    // picker covers treatment entry).
    void SetAmountsEnabled(bool enabled);
    // Shows the model's patient and month: amounts, boxes, month text,
    // highlight; the welfare number and the class on a patient or month
    // change. Returns true when the welfare number was taken from the
    // public expenses (the billing area must then be set).
    bool ShowModel(const TSinryoModel &model);

    TSeikyuPanelModel Model;

    // Set by the treatment window: whether its billing area (3) has the
    // focus; the automatic box recomputes the copay only then.
    std::function<bool()> IsBillingArea;

    // Shows the medical cost, the drug copay and the copay ("#,##0").
    void ShowAmounts();
    // Takes the text of the amount or welfare field that still has the
    // focus, as leaving it would, before the month summary is written.
    // False when a typed amount was refused (the stored one stays).
    bool CommitEdits();
    void SetMedicalCost(int yen);
    void SetDrugCopay(int yen);
    // Stores the copay rounded to 10 yen and shows it.
    void SetCopay(long double yen);
    // 1 unchecks the automatic box, 0 checks it.
    void SetManualCopay(int flag);
    void SetFullSelfPay(int flag);
    // No patient: every amount 0, both boxes as for automatic copay.
    void Clear();

    // The month text above the amounts ("２０２４年１月分").
    void SetMonth(int year, int month);
    // The aqua highlight of the amount panel for the elderly.
    void SetElderlyHighlight(bool on);

    // The welfare number field on a patient load; true when the number was
    // taken from a public expense (the month summary must then be written).
    bool LoadWelfare(int law1, const QString &jukyu1, int law2, const QString &jukyu2);
    // The welfare number field after a month change.
    void RefreshWelfare(int law1, int law2);

    QFrame *pnlSeikyugaku = nullptr;
    QLabel *pnlIryoDate = nullptr;
    QLabel *LabelIryoHi = nullptr;
    QLineEdit *memoYakuzaiFutan = nullptr;
    QLineEdit *memoItibuFutan = nullptr;
    QCheckBox *ckAutoItibuhutan = nullptr;
    QCheckBox *ckAllPayKranke = nullptr;
    QLineEdit *EditSeihoBango = nullptr;
    QComboBox *cmbSinryoKubun = nullptr;

    // The patient whose class the list writes; -1 when none. Set by the
    // treatment window.
    std::function<int()> CurrentPatientID;
    TSinryoKubunList TreatmentClasses;
    // Fills the list: "00:未登録" and the registered classes.
    void LoadTreatmentClasses(const QSqlDatabase &iryo);
    int IndexOfTreatmentClass(int code) const { return TreatmentClasses.IndexOf(code); }
    // Shows the patient's class (nothing selected for an unknown code).
    void ShowTreatmentClass(int code);
    // The user chose a class: written to the patient at once.
    void cmbSinryoKubunClick(int index);

signals:
    // A field of the billing area took the focus (focus area 3).
    void billingAreaEntered();
    // Enter in the welfare number field: the window focuses its patient number.
    void welfareReturnPressed();
    // The user changed an amount or a flag.
    void amountsChanged();
    // A class was chosen; written tells whether it reached the patient.
    // The window focuses its patient number either way.
    void treatmentClassChosen(int code, bool written);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows a refusal of a left amount field and the stored amounts; true
    // when the typed amount was taken.
    bool amountLeft(QLineEdit *field, const StepResult &step);
    void ckAutoItibuhutanClick();
    void ckAllPayKrankeClick();
    void showWelfare(const TSeikyuPanelModel::TWelfareField &field);
    QSqlDatabase m_iryo;
    int m_shownPatient = -1;
    int m_shownMonth = 0;
};
