#pragma once
#include "core/Messages.h"

#include <QPointer>
#include <QWidget>

#include <stdexcept>

class QComboBox;
class QPushButton;

// The frame of a monthly report window: the month choice, the six report
// buttons (the window connects those it runs) and the close button with
// its "(ESC)" label.
class TMonthHokokuFrame : public QWidget {
    Q_OBJECT
public:
    QComboBox *cmbYYMM;  // item data: YYYYMM
    QPushButton *btnSichoSon, *BitBtn1, *BitBtn2, *btnSinryoHousyu, *BitBtn3, *BitBtn4;
    QPushButton *btnClose;

protected:
    explicit TMonthHokokuFrame(QWidget *parent = nullptr);
    // Fills the month choice with the months of the monthly records drawn
    // by text; a failed query is shown.
    void FillMonths(QString (*text)(int));

    // Builds and previews a fresh report of the month; a report whose build
    // failed is dropped with its error shown.
    template <class Report>
    static void RunReport(Report *report, int yearMonth)
    {
        const QPointer<Report> rep(report);
        try {
            report->PreviewMonth(yearMonth);
        } catch (const std::exception &e) {
            delete rep.data();
            Messages::error(QString::fromStdString(e.what()));
        }
    }
};
