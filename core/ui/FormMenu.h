#pragma once
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <map>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QMdiArea;
class QPushButton;
class TClickPanel;
class TfrmEnd;

// The main window: four menu groups of up to eight buttons, the clinic's
// name, clock, calendar, era month and the printer every report lays out for.
class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    // Opens the window of one menu entry; owner is the main window.
    using WindowFactory = std::function<void(QWidget *owner)>;

    explicit TfrmMenu(QWidget *parent = nullptr);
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

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void tmDateTimer();
    void cmbPrinterEnter();
    void cmbPrinterExit();
    void LoadVersion();
    bool FormCloseQuery();

    QMdiArea *mdiArea = nullptr;
    QWidget *grpMenu = nullptr;
    std::array<QString, 8> MenuClasses;
    std::map<QString, WindowFactory> m_factories;
    std::function<int(TfrmEnd &)> m_endRunner;
    bool m_shown = false;
    bool m_closing = false;
};

// The program's main window while it exists.
extern TfrmMenu *frmMenu;

// The menu entries: group 1..4, button 1..8, caption, window class.
struct TMenuEntry {
    int group;
    int button;
    const char *caption;
    const char *className;
};
const std::vector<TMenuEntry> &MenuEntries();
