#pragma once
#include "masters/ui/FormRegistration.h"

class QComboBox;

// The four registration windows of the menu group 各種登録.

// 法別番号登録: law numbers; closing it (by any way) reads the law-name
// cache again.
class TfrmHobetuBango : public TfrmRegistration {
    Q_OBJECT
public:
    explicit TfrmHobetuBango(QWidget *parent = nullptr);

    QTableWidget *GridHobetu = nullptr;
    QLineEdit *EditHobetuNo = nullptr;
    QLineEdit *EditHobetuName = nullptr;

protected:
    TListReport *CreateReport() override;
    void closeEvent(QCloseEvent *event) override;
};

// 医事区分の登録: the categories of YakuzaiData's Ｐコード table; the code
// field and the attribute list stay in step.
class TfrmIjiToroku : public TfrmRegistration {
    Q_OBJECT
public:
    explicit TfrmIjiToroku(QWidget *parent = nullptr);

    void SyncAttributeCombo();

    QTableWidget *GridList = nullptr;
    QLineEdit *EditIjiName = nullptr;
    QLineEdit *EditIjiZokusei = nullptr;
    QComboBox *cmbIjiZokusei = nullptr;
    QLineEdit *EditIjiPCode = nullptr;

protected:
    TListReport *CreateReport() override;
    void ModeChanged(bool input) override;
};

// 診療区分の登録: the patients' treatment classes, kept in number order.
class TfrmSinryoKubun : public TfrmRegistration {
    Q_OBJECT
public:
    explicit TfrmSinryoKubun(QWidget *parent = nullptr);

    QTableWidget *GridSinryoKubun = nullptr;
    QLineEdit *MemoNo = nullptr;
    QLineEdit *EditSinryoKubun = nullptr;
    QPushButton *btnIns = nullptr;

protected:
    TListReport *CreateReport() override;
};

// 保険者の登録: insurers, with the back-fill from the patient register.
class TfrmMasterSichoson : public TfrmRegistration {
    Q_OBJECT
public:
    explicit TfrmMasterSichoson(QWidget *parent = nullptr);

    void btnRetryClick();

    QTableWidget *GridList = nullptr;
    QLineEdit *EditHokensyaNo = nullptr;
    QLineEdit *EditHokensyaName = nullptr;
    QPushButton *btnRetry = nullptr;
    QLabel *lblAddCount = nullptr;

protected:
    TListReport *CreateReport() override;
    void ModeChanged(bool input) override;
};
