#pragma once
#include "masters/MasterItem.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TClickPanel;

// The item editor ("点数マスタ登録"): creates and changes one row of the
// points/drug master. New mode stays open for the next item; edit mode
// closes after a save.
class TfrmMasterToroku : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterToroku(QWidget *parent = nullptr);

    // Prepare and show modally.
    void ShowNew(int kind);
    void ShowEdit(qint64 id, int kind);
    // Fill the dialog for a new item of kind, or for the row id (false
    // when there is none).
    void PrepareNew(int kind);
    bool PrepareEdit(qint64 id, int kind);

    // Saves the fields; asks before overwriting another item's code.
    void btnEntryClick();
    void btnCloseClick();

    // Called after every save with the kind the dialog was opened for and
    // the saved code.
    std::function<void(int kind, qint64 id)> OnSaved;

    // The fields as the model reads them.
    TMasterItemFields FieldTexts() const;

    QLabel *lblIjiKubun = nullptr;
    QLabel *lblMode = nullptr;
    QLineEdit *edtIjiKubun = nullptr;
    QComboBox *cmbIjiKubun = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtKeisan = nullptr;
    QLineEdit *edtSiyo = nullptr;
    QLineEdit *edtMeisai = nullptr;
    QLineEdit *edtTenma = nullptr;
    QLineEdit *edtSinryo = nullptr;
    QLabel *lblTensu = nullptr;
    QLineEdit *memTensu = nullptr;
    QLabel *lblTensuNote = nullptr;
    QLineEdit *edtTani = nullptr;
    QLineEdit *edtInitSuryo = nullptr;
    QPushButton *btnEntry = nullptr;
    QPushButton *btnClose = nullptr;
    // The option labels of each code field, by code.
    QList<TClickPanel *> Options[5];

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setFields(const TMasterItemFields &fields);
    void setModeLabels();
    QLineEdit *codeEdit(int field) const;
    void codeChanged(int field);
    void edtIjiKubunChange();
    void edtIjiKubunExit();
    void FormatTensu();

    TMasterItemEditor m_editor;
    bool m_comboChanging = false;
};
