#pragma once
#include "masters/MasterPreset.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The set examination editor ("セット検査登録"): name, category, points and
// up to four lines of content. New mode stays open for the next set; edit
// mode closes after a save.
class TfrmMasterSetKensa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMasterSetKensa(QWidget *parent = nullptr);

    void ShowNew();
    void ShowEdit(qint64 id);
    void PrepareNew();
    bool PrepareEdit(qint64 id);
    void btnTorokuClick();

    // Called after every save with the saved code.
    std::function<void(qint64 id)> OnSaved;

    TSetKensaFields FieldTexts() const;

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtIjiKubun = nullptr;
    QComboBox *cmbIjiKubun = nullptr;
    QLineEdit *edtSeiKensaName = nullptr;
    QLineEdit *memTensu = nullptr;
    QLineEdit *edtKensa[4] = {};
    QLabel *lblEntryDate = nullptr;
    QLabel *lblUseDate = nullptr;
    QLabel *lblMode = nullptr;
    QPushButton *btnToroku = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnAddNew = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showFields();
    void edtIjiKubunChange();

    TSetKensaEditor m_editor;
    bool m_comboChanging = false;
};
