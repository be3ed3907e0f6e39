#pragma once
#include <QDate>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <vector>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QMdiArea;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class TClickPanel;
class TfrmEnd;

// The menu entries: group 1..4, button 1..8, caption, window class.
struct TMenuEntry {
    int group;
    int button;
    const char *caption;
    const char *className;
};
// The main program's entries.
const std::vector<TMenuEntry> &MenuEntries();

// What tells one program's menu window from another's. The defaults are the
// main program's menu.
struct TMenuSetup {
    QString AppTitle = QStringLiteral("Orvane");              // caption of the message boxes
    QString Caption = QStringLiteral("Orvane事務システム");    // the window's caption
    QString Title = QStringLiteral("Orvane 事 務 シ ス テ ム\n\rfor Windows");
    const std::vector<TMenuEntry> *Entries = &MenuEntries();
    std::vector<int> Groups{1, 2, 3, 4};   // the group panels shown; the first is selected at start
    // The printer combo (every report lays out for its printer; no printer
    // ends the start) and the version line.
    bool PrinterChoice = true;
    // Closing asks with the end dialog, which may start the general menu;
    // else the window just closes.
    bool EndDialog = true;
    // The date panel's text; the era month by default.
    std::function<QString(const QDate &)> DateText;
    // The date and calendar follow the clock every second (else they are
    // set once at start).
    bool DateTimer = false;
    // An icon in the desktop's notification area, where there is one.
    bool TrayIcon = false;
    QString TrayTip;
    // A step after the data modules have opened the files; false ends the
    // start (it has shown its message).
    std::function<bool()> StartUp;
};

// The main window: four menu groups of up to eight buttons, the clinic's
// name, clock, calendar, era month and the printer every report lays out for.
class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    // Opens the window of one menu entry; owner is the main window.
    using WindowFactory = std::function<void(QWidget *owner)>;

    explicit TfrmMenu(QWidget *parent = nullptr);
    explicit TfrmMenu(TMenuSetup setup, QWidget *parent = nullptr);
    ~TfrmMenu() override;

    // Printers, version, date; false when no printer is installed (the
    // message has been shown and the program must end).
    bool FormCreate();

    // Makes the window class behind menu entries available; entries whose
    // class is not registered stay disabled.
    void RegisterWindow(const QString &className, WindowFactory factory);

    void MenuSetUp(int group);
    void SelectGroup(int group); // the group panel's click
    void pnlEndClick();
    void AppExec(int n);
    // The keyboard back on the button of the last task opened, when the
    // menu shows again (the first enabled button when that one is gone).
    void FocusTaskButton();

    // What other windows read: the chosen printer and the working area.
    QString PrinterName() const;
    int PrinterIndex() const;
    QWidget *SubMenuPanel() const { return pnlSubMenu; }
    QMdiArea *MdiArea() const { return mdiArea; }
    // The clinic name shown (and printed on lists).
    QString ClinicCaption() const;
    void SetClinicCaption(const QString &caption);

    // Replaces how the end dialog is run (tests); returns its result.
    void SetEndDialogRunner(std::function<int(TfrmEnd &)> runner) { m_endRunner = std::move(runner); }

    int CurrentGroup = 0;
    int EndMode = 0;

    QWidget *pnlMenu = nullptr;
    QWidget *pnlSubMenu = nullptr;
    std::array<TClickPanel *, 4> MenuPanels{};
    std::array<QPushButton *, 8> MenuButtons{};
    TClickPanel *pnlEnd = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *stIryoKikan = nullptr;
    QLabel *pnlDate = nullptr;
    QLabel *lblVersion = nullptr;
    QCalendarWidget *CalendarEx1 = nullptr;
    QComboBox *cmbPrinter = nullptr;
    QTimer *tmDate = nullptr;                 // set only with DateTimer
    QSystemTrayIcon *TrayIcon1 = nullptr;     // set only where an icon is shown

    const TMenuSetup &Setup() const { return m_setup; }
    // The date and calendar set to today (the timer's handler).
    void tmDateTimer();
    // Closes the window (the tray menu's "終了(&X)").
    void Close1Click();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void createTrayIcon();
    void stepGroup(int delta);
    void cmbPrinterEnter();
    void cmbPrinterExit();
    void LoadVersion();
    bool SetUpPrinterChoice();
    bool FormCloseQuery();

    TMenuSetup m_setup;
    QMdiArea *mdiArea = nullptr;
    QWidget *grpMenu = nullptr;
    QWidget *printerLabel = nullptr;
    std::array<QString, 8> MenuClasses;
    std::map<QString, WindowFactory> m_factories;
    std::function<int(TfrmEnd &)> m_endRunner;
    bool m_shown = false;
    bool m_closing = false;
    const QEvent *m_arrowSeen = nullptr;  // the key press the focused control has just been given
    int m_taskButton = 0;   // the button of the last task opened, 1..8; 0 before any
};

// The program's main window while it exists.
extern TfrmMenu *frmMenu;

