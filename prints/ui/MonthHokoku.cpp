/*
 * Runs the monthly report window, one instance at a time, tracked by frmSinryoMonthHokoku. Each
 * report button reads the chosen month, stops if there is none, disables the main menu for the
 * duration of RunReport through MainWindowOff, and picks the first or the second report class by
 * bit 0 of GetKaiteiFlags for that month. The summary table button always uses a single class.
 */
#include "prints/ui/MonthHokoku.h"

#include "core/DataBase1.h"
#include "core/Gengou.h"
#include "core/Messages.h"
#include "core/ui/Common.h"
#include "core/ui/FormMenu.h"
#include "prints/SinryoKarte.h"
#include "prints/ui/HokenSyaReport.h"
#include "prints/ui/HokenSyuruiReport.h"
#include "prints/ui/KubunKokuhoReport.h"
#include "prints/ui/KubunSyahoReport.h"
#include "prints/ui/SichosonReport.h"
#include "prints/ui/SyahoHousyuReport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

TfrmSinryoMonthHokoku *frmSinryoMonthHokoku = nullptr;

namespace {

// The main window takes no input while a report builds and while its
// preview is open; it comes back when the preview closes or the build
// fails, the keyboard back on the button that asked for the report (the
// window taking no input, the keyboard could not stay there meanwhile, nor
// the preview give it back).
class MainWindowOff {
public:
    // The focus widget is taken before the menu is disabled, while it still holds the keyboard.
    MainWindowOff() : m_menu(frmMenu), m_opener(QApplication::focusWidget())
    {
        if (m_menu)
            m_menu->setEnabled(false);
    }
    // Runs when the click handler leaves its scope, also when it leaves by an exception, so the
    // menu is always enabled again.
    ~MainWindowOff()
    {
        if (m_menu)
            m_menu->setEnabled(true);
        ReturnFocusTo(m_opener);
    }
    // Not copyable, so the menu is re-enabled exactly once for each guard.
    MainWindowOff(const MainWindowOff &) = delete;
    MainWindowOff &operator=(const MainWindowOff &) = delete;

private:
    // QPointer turns a deleted widget into null, so a menu destroyed meanwhile is skipped.
    QPointer<QWidget> m_menu;
    QPointer<QWidget> m_opener;
};

} // namespace

TfrmSinryoMonthHokoku::TfrmSinryoMonthHokoku(QWidget *parent) : TMonthHokokuFrame(parent)
{
    frmSinryoMonthHokoku = this;
    FillMonths(WarekiNengetuBun);

    connect(btnSichoSon, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::btnSichoSonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn2Click);
    connect(btnSinryoHousyu, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::btnSinryoHousyuClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmSinryoMonthHokoku::BitBtn4Click);
}

TfrmSinryoMonthHokoku::~TfrmSinryoMonthHokoku()
{
    // Cleared only if the global still points here, so it never drops another instance.
    if (frmSinryoMonthHokoku == this)
        frmSinryoMonthHokoku = nullptr;
}

// An open window is shown and raised instead of a second one being made.
void TfrmSinryoMonthHokoku::Execute(QWidget *)
{
    if (frmSinryoMonthHokoku) {
        frmSinryoMonthHokoku->show();
        frmSinryoMonthHokoku->raise();
        frmSinryoMonthHokoku->activateWindow();
        return;
    }
    OpenChildWindow(new TfrmSinryoMonthHokoku);
}

bool TfrmSinryoMonthHokoku::IsVersion2(int yearMonth)
{
    // Only bit 0 of the flags decides the class.
    return (GetKaiteiFlags(yearMonth) & 1) != 0;
}

int TfrmSinryoMonthHokoku::ChosenMonth()
{
    // 0 means "no month": the warning is shown here and every caller returns on 0, which is never
    // a valid YYYYMM.
    if (cmbYYMM->currentIndex() < 0) {
        Messages::warning(QStringLiteral("処理年月を指定してください。"));
        return 0;
    }
    return cmbYYMM->currentData().toInt();
}

void TfrmSinryoMonthHokoku::btnSichoSonClick()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    // Made after the month check, so a missing month leaves the main window enabled.
    const MainWindowOff off;
    if (IsVersion2(month))
        RunReport(new TrptSinryoSichoson2(this), month);
    else
        RunReport(new TrptSinryoSichoson(this), month);
}

void TfrmSinryoMonthHokoku::btnSinryoHousyuClick()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    const MainWindowOff off;
    if (IsVersion2(month))
        RunReport(new TrptSinryoSyahoHousyu2(this), month);
    else
        RunReport(new TrptSinryoSyahoHousyu(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn3Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    const MainWindowOff off;
    if (IsVersion2(month))
        RunReport(new TrptSinryoKubunSyaho2(this), month);
    else
        RunReport(new TrptSinryoKubunSyaho(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn4Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    const MainWindowOff off;
    if (IsVersion2(month))
        RunReport(new TrptSinryoKubunKokuho2(this), month);
    else
        RunReport(new TrptSinryoKubunKokuho(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn1Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    const MainWindowOff off;
    RunReport(new TrptSinryoHokenSyurui(this), month);
}

void TfrmSinryoMonthHokoku::BitBtn2Click()
{
    const int month = ChosenMonth();
    if (month == 0)
        return;
    const MainWindowOff off;
    if (IsVersion2(month))
        RunReport(new TrptSinryoHokenSya2(this), month);
    else
        RunReport(new TrptSinryoHokenSya(this), month);
}

void TfrmSinryoMonthHokoku::keyPressEvent(QKeyEvent *e)
{
    // Escape goes through the close button, so closing takes the button's path.
    if (e->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    QWidget::keyPressEvent(e);
}
