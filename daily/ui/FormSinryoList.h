#pragma once
#include "daily/SinryoDayList.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QWidget;
class TSinryoModel;

// The day copy dialog ("日付ＤＯ", F7 of treatment entry): lists the
// patient's earlier treatment days as date buttons, shows the rows of the
// day clicked, and returns the day to copy. The copy itself is
// TSinryoDayCopy's.
class TfrmSinryoList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSinryoList(const QSqlDatabase &iryo, QWidget *owner = nullptr);

    // F7 of treatment entry: lets the user choose an earlier day of the
    // model's patient and copies it onto the calendar day (TSinryoDayCopy).
    // True when rows were copied: the item grid then shows the page again.
    static bool RunDayCopy(TSinryoModel &model, const QString &name, QWidget *owner);

    // Lists the days before date (YYYYMMDD), shows the dialog modally and
    // returns the chosen day (YYYYMMDD) or -1.
    int ChooseDay(int patientId, const QString &name, int date);
    // The listing part of ChooseDay, without the modal loop.
    void ListDays(int patientId, const QString &name, int date);

    // Shows the rows of the day of button i in GridList.
    void ShowDay(int index);
    void btnBeforeClick();
    void btnCopyClick();
    void btnCancelClick();

    int ListPatient = -1;
    int ChosenDate = 0;
    QVector<int> DayList; // newest first; button i stands for entry i

    QLabel *pnlName = nullptr;
    QTableWidget *GridList = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QVector<QPushButton *> DateButtons; // btnSinryo1, btnSinryo2, ...
    QPushButton *btnBefore = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnCancel = nullptr;

    // Esc and the close box: -1.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *addDateButton(int index);

    TSinryoDayList m_list;
    QWidget *m_buttonBox = nullptr;
    QButtonGroup *m_group = nullptr;
};
