/*
 * Builds and runs the program's main window. A column of group panels and an end panel is laid
 * over an MDI area, beside a grid of eight task buttons and a side column with the clock, date,
 * calendar and printer box. A group panel's click runs SelectGroup, which fills the buttons from
 * the setup's entry table and enables only those whose window class has a factory given through
 * RegisterWindow. A button's click runs AppExec, which calls that factory. FormCreate fills
 * printers, version and date, the first show selects the first offered group and loads the clinic
 * name, and closing asks through the end dialog before closing task windows and the database. One
 * application-wide event filter handles the arrow keys and the printer box's focus changes.
 */
#include "core/ui/FormMenu.h"
#include "core/AppPaths.h"
#include "core/ui/ClickPanel.h"
#include "core/Clock.h"
#include "core/ui/ClockWidget.h"
#include "core/DataBase1.h"
#include "core/ui/FormEnd.h"
#include "core/Gengou.h"
#include "core/Holidays.h"
#include "core/HoubetuBango.h"
#include "core/IryoKikan.h"
#include "core/Launcher.h"
#include "core/Messages.h"
#include "core/Printers.h"
#include "core/report/MenuPrinter.h"
#include "core/UnitShare.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

// Set by the constructor; the destructor clears it only while it still points at that window, so
// destroying an older window leaves a newer one in place.
TfrmMenu *frmMenu = nullptr;

namespace {

// The settings key for the chosen printer name: read in SetUpPrinterChoice, written there and when
// the focus leaves the printer box.
const QString kUsedPrinter = QStringLiteral("Used Printer");

// Sets one colour pair for the plain, input and button roles alike, so the same call colours a
// panel, label, combo or button; auto-fill makes a plain QWidget actually paint its background.
void setColors(QWidget *w, const QColor &background, const QColor &text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Button, background);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A colour written as 0xBBGGRR: red in the low byte, blue in the high one.
QColor bgr(unsigned v)
{
    // For example 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives QColor(0, 0, 255).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

const QColor CalendarBackground(Qt::white);

// The menu's calendar shows the month alone, on white so that its day
// colours read: weekdays black, Sunday red, Saturday blue, holidays teal
// (set with the date). The calendar is disabled, and the days of the
// neighbouring months are drawn in the disabled text colour: the
// background's, so that they do not show.
void setUpMenuCalendar(QCalendarWidget *calendar)
{
    QPalette pal = calendar->palette();
    // All three colour groups get the same colours, but FormCreate disables the calendar, so the
    // Disabled group is the one actually drawn.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, CalendarBackground);
        pal.setColor(g, QPalette::Window, CalendarBackground);
        pal.setColor(g, QPalette::AlternateBase, QColor(0xE0, 0xE0, 0xE0)); // the weekday names
        pal.setColor(g, QPalette::Text, g == QPalette::Disabled ? CalendarBackground : QColor(Qt::black));
    }
    calendar->setPalette(pal);
    calendar->setAutoFillBackground(true);
    // Qt::Monday is 1 and Qt::Sunday is 7, so each weekday is set once.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        QTextCharFormat f;
        f.setForeground(day == Qt::Sunday ? QColor(Qt::red) : day == Qt::Saturday ? QColor(Qt::blue) : QColor(Qt::black));
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), f);
    }
    QTextCharFormat header;
    header.setForeground(Qt::black);
    calendar->setHeaderTextFormat(header);
}

} // namespace

// Built on first call and kept for the program's life, so the default TMenuSetup can hold its
// address. Buttons fill the grid column-first, four per column, so button 5 is the top of the
// second column.
const std::vector<TMenuEntry> &MenuEntries()
{
    static const std::vector<TMenuEntry> entries = {
        {1, 1, "患者登録・修正", "TfrmKanja"},
        {1, 2, "登録患者印刷", "TfrmKanjaPrintSel"},
        {1, 5, "診療入力", "TfrmSinryo"},
        {1, 6, "診療記録印刷", "TfrmSinryoKarte"},
        {2, 1, "診療報酬印刷", "TfrmSinryoMeisaiPrint"},
        {2, 2, "月次報告書", "TfrmSinryoMonthHokoku"},
        {2, 5, "請求・領収書印刷", "TfrmSinryoSeikyuPrint"},
        {2, 6, "診療負担金一覧", "TfrmSinryoFutankinList"},
        {3, 1, "点数マスタ登録", "TfrmMaster"},
        {3, 2, "点数マスタ取込み", "TfrmMasterTensuInport"},
        {3, 5, "マスタ登録印刷", "TfrmMasterListSel"},
        {4, 1, "法別番号登録", "TfrmHobetuBango"},
        {4, 2, "医事区分登録", "TfrmIjiToroku"},
        {4, 4, "保険者登録", "TfrmMasterSichoson"},
        {4, 5, "診療区分登録", "TfrmSinryoKubun"},
        {4, 8, "医療機関登録", "TfrmIryoKikan"},
    };
    return entries;
}

// Delegates with the default setup, which is the main program's menu.
TfrmMenu::TfrmMenu(QWidget *parent) : TfrmMenu(TMenuSetup{}, parent) {}

TfrmMenu::TfrmMenu(TMenuSetup setup, QWidget *parent) : QMainWindow(parent), m_setup(std::move(setup))
{
    frmMenu = this;
    setWindowTitle(m_setup.Caption);
    // An empty group list becomes {1}, so Groups.front() in FormShow and the modulo in stepGroup
    // never meet an empty vector.
    if (m_setup.Groups.empty())
        m_setup.Groups = {1};

    // The working area: the MDI area for the task windows, with the menu
    // panels laid over it while no task is open.
    auto *central = new QWidget(this);
    // The MDI area and the menu layer share cell (0,0), so they overlap; the layer, created later,
    // is drawn above.
    auto *stack = new QGridLayout(central);
    stack->setContentsMargins(0, 0, 0, 0);
    mdiArea = new QMdiArea(central);
    // A task window larger than the area is reached by scrolling.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack->addWidget(mdiArea, 0, 0);
    auto *menuLayer = new QWidget(central);
    auto *menuRow = new QHBoxLayout(menuLayer);
    menuRow->setContentsMargins(0, 0, 0, 0);
    menuRow->setSpacing(0);
    stack->addWidget(menuLayer, 0, 0);
    setCentralWidget(central);
    // The layer keeps its mouse events, so clicks on it do not fall through to the MDI area
    // beneath.
    menuLayer->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    pnlMenu = new QWidget(menuLayer);
    pnlMenu->setFixedWidth(161);
    setColors(pnlMenu, QColor(0xC0, 0xC0, 0xC0), Qt::black);
    auto *menuCol = new QVBoxLayout(pnlMenu);
    menuCol->setContentsMargins(8, 16, 8, 16);
    menuCol->setSpacing(12);
    const char *groups[] = {"日常業務", "月次処理", "マスター管理", "各種登録"};
    // Panel i stands for group i+1; the Tag property and the lambda both carry that number.
    for (int i = 0; i < 4; ++i) {
        auto *p = new TClickPanel(QString::fromUtf8(groups[i]), pnlMenu);
        p->setFixedSize(145, 65);
        p->setFrameStyle(QFrame::Panel | QFrame::Raised);
        p->setLineWidth(3);
        p->setToolTip(QStringLiteral("処理内容をクリックしてください"));
        p->setProperty("Tag", i + 1);
        connect(p, &TClickPanel::clicked, this, [this, i] { SelectGroup(i + 1); });
        MenuPanels[i] = p;
        menuCol->addWidget(p);
        // A group this program does not offer is neither shown nor reached.
        const bool offered = std::find(m_setup.Groups.begin(), m_setup.Groups.end(), i + 1) != m_setup.Groups.end();
        p->setVisible(offered);
        p->setEnabled(offered);
    }
    menuCol->addStretch();
    // The end panel goes through pnlEndClick and then close, so it is subject to the same end
    // dialog as any other close.
    pnlEnd = new TClickPanel(QStringLiteral("ｼｽﾃﾑ終了"), pnlMenu);
    pnlEnd->setFixedSize(145, 41);
    pnlEnd->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlEnd->setToolTip(QStringLiteral("システムを終了します"));
    setColors(pnlEnd, bgr(0x808040), Qt::white);
    connect(pnlEnd, &TClickPanel::clicked, this, &TfrmMenu::pnlEndClick);
    menuCol->addWidget(pnlEnd);
    menuRow->addWidget(pnlMenu);

    pnlSubMenu = new QWidget(menuLayer);
    setColors(pnlSubMenu, bgr(0x804000), Qt::white);
    menuRow->addWidget(pnlSubMenu, 1);
    auto *subCol = new QVBoxLayout(pnlSubMenu);

    lblTitle = new QLabel(pnlSubMenu);
    lblTitle->setAlignment(Qt::AlignCenter);
    setColors(lblTitle, Qt::darkGreen, bgr(0xB5FFFF));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setFixedWidth(665);
    subCol->addStretch(1);
    subCol->addWidget(lblTitle, 0, Qt::AlignHCenter);
    subCol->addStretch(1);

    grpMenu = new QWidget(pnlSubMenu);
    grpMenu->setFixedSize(665, 449);
    setColors(grpMenu, bgr(0x400000), Qt::white);
    subCol->addWidget(grpMenu, 0, Qt::AlignHCenter);
    subCol->addStretch(2);

    auto *grid = new QGridLayout(grpMenu);
    stIryoKikan = new QLabel(QStringLiteral("医療機関名の表示"), grpMenu);
    stIryoKikan->setAlignment(Qt::AlignCenter);
    setColors(stIryoKikan, bgr(0x400000), QColor(0, 255, 0));
    QFont clinicFont = stIryoKikan->font();
    clinicFont.setPointSize(14);
    stIryoKikan->setFont(clinicFont);
    grid->addWidget(stIryoKikan, 0, 0, 1, 3);

    auto *caption = new QLabel(QStringLiteral("処　理　内　容"), grpMenu);
    caption->setAlignment(Qt::AlignCenter);
    setColors(caption, Qt::darkCyan, Qt::yellow);
    caption->setFixedHeight(24);
    grid->addWidget(caption, 1, 0, 1, 2);
    // Button i is numbered i+1 and placed at row 2 + i%4, column i/4: i=5 (button 6) lands at row
    // 3, column 1. Disabled captions are grey, so a button without a window reads as unavailable.
    for (int i = 0; i < 8; ++i) {
        auto *b = new QPushButton(grpMenu);
        b->setFixedSize(161, 41);
        b->setProperty("Tag", i + 1);
        QPalette bp = b->palette();
        bp.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
        b->setPalette(bp);
        // AppExec receives the 1-based number and looks up the class SelectGroup last stored for
        // it, so a click always follows the group shown at that moment.
        connect(b, &QPushButton::clicked, this, [this, i] { AppExec(i + 1); });
        MenuButtons[i] = b;
        grid->addWidget(b, 2 + i % 4, i / 4);
    }

    auto *side = new QVBoxLayout;
    auto *clock = new TClockWidget(grpMenu);
    clock->setFixedSize(120, 120);
    side->addWidget(clock, 0, Qt::AlignHCenter);
    pnlDate = new QLabel(grpMenu);
    pnlDate->setAlignment(Qt::AlignCenter);
    setColors(pnlDate, QColor(0xC0, 0xC0, 0xC0), Qt::darkGreen);
    side->addWidget(pnlDate);
    // No navigation bar or week numbers: the month shown follows the date tmDateTimer selects,
    // with weeks starting on Sunday.
    CalendarEx1 = new QCalendarWidget(grpMenu);
    CalendarEx1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    CalendarEx1->setNavigationBarVisible(false);
    CalendarEx1->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    CalendarEx1->setFirstDayOfWeek(Qt::Sunday);
    setUpMenuCalendar(CalendarEx1);
    side->addWidget(CalendarEx1);
    printerLabel = new QLabel(QStringLiteral("使用可能プリンタ"), grpMenu);
    setColors(printerLabel, bgr(0x400000), Qt::white);
    side->addWidget(printerLabel);
    cmbPrinter = new QComboBox(grpMenu);
    setColors(cmbPrinter, bgr(0x400000), Qt::yellow);
    // Every report lays its pages out for the printer chosen here.
    connect(cmbPrinter, &QComboBox::currentTextChanged, this, [](const QString &name) { SetMenuPrinterName(name); });
    side->addWidget(cmbPrinter);
    // The side column spans rows 1 to 5 of the third grid column, beside the caption row and the
    // four button rows.
    grid->addLayout(side, 1, 2, 5, 1);

    lblVersion = new QLabel(grpMenu);
    setColors(lblVersion, bgr(0x400000), Qt::white);
    grid->addWidget(lblVersion, 6, 0, 1, 3);
    // The version line is hidden with the printer box, as LoadVersion only runs from
    // SetUpPrinterChoice.
    if (!m_setup.PrinterChoice) {
        printerLabel->hide();
        cmbPrinter->hide();
        lblVersion->hide();
    }
    // Without DateTimer tmDate stays null, and the date is set only once, by FormCreate.
    if (m_setup.DateTimer) {
        tmDate = new QTimer(this);
        tmDate->setInterval(1000);
        connect(tmDate, &QTimer::timeout, this, &TfrmMenu::tmDateTimer);
    }
    if (m_setup.TrayIcon)
        createTrayIcon();

    // One application-wide filter serves the key preview and the printer
    // combo's enter and exit.
    qApp->installEventFilter(this);
}

TfrmMenu::~TfrmMenu()
{
    qApp->removeEventFilter(this);
    // Cleared only while it still refers to this window.
    if (frmMenu == this)
        frmMenu = nullptr;
}

void TfrmMenu::createTrayIcon()
{
    // Only a desktop with a notification area shows the icon; without one
    // the program is ended from its menu.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    TrayIcon1 = new QSystemTrayIcon(this);
    // Falls back to a standard style icon when the window has none, so the tray icon always has an
    // image.
    const QIcon icon = windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon();
    TrayIcon1->setIcon(icon);
    TrayIcon1->setToolTip(m_setup.TrayTip);
    auto *popup = new QMenu(this);
    popup->addAction(QStringLiteral("常駐解除"));
    popup->addSeparator();
    // The exit item calls close, which goes through closeEvent and therefore the end dialog.
    connect(popup->addAction(QStringLiteral("終了(&X)")), &QAction::triggered, this, &TfrmMenu::Close1Click);
    TrayIcon1->setContextMenu(popup);
    TrayIcon1->show();
}

void TfrmMenu::Close1Click() { close(); }

bool TfrmMenu::FormCreate()
{
    lblTitle->setText(m_setup.Title);
    CalendarEx1->setEnabled(false);
    lblVersion->clear();
    // The only failure is from SetUpPrinterChoice, and it returns before the timer starts or
    // CreateHoubetuBango runs, so a failed start leaves neither running.
    if (m_setup.PrinterChoice && !SetUpPrinterChoice())
        return false;
    // Called once at once, so date and calendar are filled even when there is no timer.
    tmDateTimer();
    if (tmDate)
        tmDate->start();
    CreateHoubetuBango(this);
    return true;
}

// Picks the stored printer while it is still installed, else the system default, else the first.
// With names {A, B} and stored "C", indexOf gives -1 and the default's index is used; if the
// default is not listed either, max(0, -1) picks 0.
bool TfrmMenu::SetUpPrinterChoice()
{
    LoadVersion();
    const QStringList names = Printers::names();
    if (names.isEmpty()) {
        Messages::error(QStringLiteral("アプリケーションで使用できるプリンタが見つかりません。プリンタの追加を行ってください。"));
        return false;
    }
    cmbPrinter->clear();
    // Filling the emptied box makes item 0 current and emits currentTextChanged, so the reports'
    // printer name follows here as well.
    cmbPrinter->addItems(names);
    bool ok = false;
    const QString used = RegReadString(kUsedPrinter, QString(), &ok);
    int index = ok ? names.indexOf(used) : -1;
    if (index < 0)
        index = std::max<int>(0, int(names.indexOf(Printers::defaultName())));
    cmbPrinter->setCurrentIndex(index);
    // Written back at once, so after start the stored name is one of the installed printers.
    RegWriteString(kUsedPrinter, cmbPrinter->currentText());
    return true;
}

// Asks the library beside the program for three version numbers of the program file; when the
// library or its GetVersion function is missing, the version line stays empty.
void TfrmMenu::LoadVersion()
{
    // The optional version library beside the program.
    QLibrary lib(AppPaths::programFile(QStringLiteral("Vantal")));
    if (!lib.load())
        return;
    using GetVersionFn = void (*)(const char **, qint32 *, qint32 *, qint32 *);
    auto fn = reinterpret_cast<GetVersionFn>(lib.resolve("GetVersion"));
    if (fn) {
        const QByteArray path = QCoreApplication::applicationFilePath().toLocal8Bit();
        const char *p = path.constData();
        qint32 a = 0, b = 0, c = 0;
        // The function gets the address of the path pointer and fills a, b and c, which start at
        // 0.
        fn(&p, &a, &b, &c);
        lblVersion->setText(QStringLiteral("Version %1.%2.%3  Orvane事務システム").arg(a).arg(b).arg(c));
    }
    // Unloaded straight away, since only the three numbers are kept.
    lib.unload();
}

void TfrmMenu::tmDateTimer()
{
    const QDate today = Clock::today();
    pnlDate->setText(m_setup.DateText ? m_setup.DateText(today) : EraMonthPanelText(today));
    CalendarEx1->setSelectedDate(today);
    // Holidays of the month shown, in the calendar's holiday colour.
    const QDate first(today.year(), today.month(), 1);
    // Walks from a week before the 1st to two weeks past the month's end, so the days of the
    // neighbouring months around the month also get their holiday colour; for March it walks 22
    // February to 14 April.
    for (QDate d = first.addDays(-7); d < first.addMonths(1).addDays(14); d = d.addDays(1)) {
        if (!IsHoliday(d))
            continue;
        QTextCharFormat f;
        f.setForeground(CalendarDayColor(d));
        CalendarEx1->setDateTextFormat(d, f);
    }
}

// A second registration of the same class replaces its factory. Once a group is selected, the
// buttons are refilled at once, so a window registered after the first show becomes clickable.
void TfrmMenu::RegisterWindow(const QString &className, WindowFactory factory)
{
    m_factories[className] = std::move(factory);
    if (CurrentGroup > 0)
        SelectGroup(CurrentGroup);
}

void TfrmMenu::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // FormShow runs on the first show only; showing again after a hide does not reselect the group
    // or reload the clinic.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMenu::FormShow()
{
    SelectGroup(m_setup.Groups.front());
    TIryoKikan record;
    // When the record cannot be loaded, the label keeps its placeholder text and IryoKikan is left
    // as it was.
    if (LoadIryoKikan(TDM1::DBIryo(), &record)) {
        stIryoKikan->setText(record.MenuName());
        IryoKikan = record;
    }
}

// Only records the group and marks its panel sunken, the others raised; SelectGroup calls this
// first and then fills the buttons.
void TfrmMenu::MenuSetUp(int group)
{
    CurrentGroup = group;
    for (int i = 0; i < 4; ++i) {
        TClickPanel *p = MenuPanels[i];
        if (i + 1 == group) {
            setColors(p, bgr(0x004000), Qt::white);
            p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        } else {
            setColors(p, bgr(0xC0C0C0), Qt::black);
            p->setFrameStyle(QFrame::Panel | QFrame::Raised);
        }
    }
}

void TfrmMenu::SelectGroup(int group)
{
    MenuSetUp(group);
    std::array<bool, 8> enabled{};
    // For each button number the last matching entry in the table wins; with no entry, caption and
    // class stay empty, which blanks and disables the button.
    for (int n = 1; n <= 8; ++n) {
        QString caption;
        QString cls;
        for (const TMenuEntry &e : *m_setup.Entries) {
            if (e.group == group && e.button == n) {
                caption = QString::fromUtf8(e.caption);
                cls = QString::fromUtf8(e.className);
            }
        }
        // An entry whose window is not part of this build cannot open anything.
        if (!cls.isEmpty() && !m_factories.count(cls))
            cls.clear();
        QPushButton *b = MenuButtons[n - 1];
        b->setText(caption);
        enabled[std::size_t(n - 1)] = !cls.isEmpty();
        MenuClasses[n - 1] = cls;
    }
    // A focused button that goes empty hands the keyboard to the nearest
    // button of the group, never (as Qt would) on along the tab order into
    // the printer box; with no button left the keyboard stays with the window.
    const auto focused = std::find(MenuButtons.begin(), MenuButtons.end(), QApplication::focusWidget());
    if (focused != MenuButtons.end() && !enabled[std::size_t(focused - MenuButtons.begin())]) {
        const int at = int(focused - MenuButtons.begin());
        int nearest = -1;
        // Ties go to the lower button, since only a strictly nearer one replaces the choice: with
        // the focus on button 4 (index 3) and buttons 3 and 5 enabled, index 2 is kept over index
        // 4.
        for (int i = 0; i < 8; ++i)
            if (enabled[std::size_t(i)] && (nearest < 0 || std::abs(i - at) < std::abs(nearest - at)))
                nearest = i;
        if (nearest >= 0) {
            // Enabled before setFocus, because it may still be disabled from the previous group
            // and a disabled widget cannot take the focus.
            MenuButtons[std::size_t(nearest)]->setEnabled(true);
            MenuButtons[std::size_t(nearest)]->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
    // Disabling comes last, after the focus has moved, so Qt does not move the focus on its own
    // when the focused button is disabled.
    for (std::size_t i = 0; i < 8; ++i)
        MenuButtons[i]->setEnabled(enabled[i]);
}

void TfrmMenu::AppExec(int n)
{
    // Numbers outside 1..8, empty classes and classes without a factory are ignored.
    if (n < 1 || n > 8)
        return;
    const auto it = m_factories.find(MenuClasses[n - 1]);
    if (MenuClasses[n - 1].isEmpty() || it == m_factories.end())
        return;
    // Recorded before the factory runs, so FocusTaskButton can bring the keyboard back to this
    // button.
    m_taskButton = n;
    it->second(this);
}

void TfrmMenu::FocusTaskButton()
{
    // Does nothing before any task has been opened, or while the window is closing.
    if (m_taskButton < 1 || m_closing)
        return;
    QPushButton *button = MenuButtons[std::size_t(m_taskButton - 1)];
    if (!button->isEnabled()) {
        const auto first = std::find_if(MenuButtons.begin(), MenuButtons.end(),
                                        [](const QPushButton *b) { return b->isEnabled(); });
        if (first == MenuButtons.end())
            return;
        button = *first;
    }
    button->setFocus(Qt::OtherFocusReason);
}

void TfrmMenu::pnlEndClick()
{
    // Clears the highlight and the captions before close; if the end dialog is refused,
    // FormCloseQuery reselects the group, which restores them.
    for (TClickPanel *p : MenuPanels)
        setColors(p, bgr(0xC0C0C0), Qt::black);
    for (QPushButton *b : MenuButtons)
        b->setText(QString());
    close();
}

bool TfrmMenu::FormCloseQuery()
{
    if (!m_setup.EndDialog)
        return true;
    TfrmEnd dlg(this);
    // Reset before the dialog and read back after it, whichever way the dialog ended.
    EndMode = 0;
    const int result = m_endRunner ? m_endRunner(dlg) : dlg.exec();
    EndMode = dlg.EndMode();
    if (result == TfrmEnd::mrYes) {
        // With Yes and EndMode 0 the program file is started before this window goes; any other
        // answer reselects the group (1 when none was chosen) and cancels the close.
        if (EndMode == 0)
            ExecProgram(AppPaths::programFile(QStringLiteral("OrvaneMain")));
        return true;
    }
    SelectGroup(CurrentGroup > 0 ? CurrentGroup : 1);
    return false;
}

void TfrmMenu::closeEvent(QCloseEvent *e)
{
    // A close that comes while already closing is left accepted by default and does not ask again;
    // a refused close is ignored.
    if (m_closing || !FormCloseQuery()) {
        if (!m_closing)
            e->ignore();
        return;
    }
    // Set before the shutdown steps, so FocusTaskButton and the end dialog do not run while the
    // task windows close.
    m_closing = true;
    if (tmDate)
        tmDate->stop();
    if (TrayIcon1)
        TrayIcon1->hide();
    // Task windows close first so that they save what they hold.
    mdiArea->closeAllSubWindows();
    // The data module is closed last, after the task windows have written, and only when DM1
    // exists.
    FreeHoubetuBango();
    if (DM1)
        DM1->Close();
    e->accept();
}

QString TfrmMenu::PrinterName() const { return cmbPrinter->currentText(); }
// Both read the box directly, so the index is -1 after cmbPrinterEnter has refilled the list and
// nothing has been chosen yet.
int TfrmMenu::PrinterIndex() const { return cmbPrinter->currentIndex(); }
QString TfrmMenu::ClinicCaption() const { return stIryoKikan->text(); }
void TfrmMenu::SetClinicCaption(const QString &caption) { stIryoKikan->setText(caption); }

void TfrmMenu::cmbPrinterEnter()
{
    const QStringList names = Printers::names();
    // Only the number of installed printers is compared; the list is refilled only when that
    // number differs.
    if (names.size() == cmbPrinter->count())
        return;
    cmbPrinter->clear();
    cmbPrinter->addItems(names);
    // After a refill nothing is selected, so the clerk has to choose again; this also passes an
    // empty name on to SetMenuPrinterName.
    cmbPrinter->setCurrentIndex(-1);
}

void TfrmMenu::cmbPrinterExit()
{
    // With no selection an empty name is stored, so the next SetUpPrinterChoice finds no match and
    // falls back to the default printer.
    RegWriteString(kUsedPrinter, cmbPrinter->currentIndex() < 0 ? QString() : cmbPrinter->currentText());
}

void TfrmMenu::stepGroup(int delta)
{
    // Round the groups offered, from the last to the first and back.
    const std::vector<int> &groups = m_setup.Groups;
    const auto it = std::find(groups.begin(), groups.end(), CurrentGroup);
    const int at = it == groups.end() ? 0 : int(it - groups.begin());
    // The double modulo keeps the index non-negative: with groups {1,2,3,4}, index 0 and delta -1
    // give ((0-1)%4+4)%4 = 3, so Up from the first group reaches group 4. A current group not in
    // the list counts as index 0.
    const int n = int(groups.size());
    // Goes through the panel's click rather than calling SelectGroup directly.
    MenuPanels[std::size_t(groups[std::size_t(((at + delta) % n + n) % n)] - 1)]->click();
}

bool TfrmMenu::eventFilter(QObject *watched, QEvent *event)
{
    // The printer box's own focus changes drive the refill on entry and the saving of the choice
    // on exit.
    if (watched == cmbPrinter) {
        if (event->type() == QEvent::FocusIn)
            cmbPrinterEnter();
        else if (event->type() == QEvent::FocusOut)
            cmbPrinterExit();
    }
    // Any key release ends the tracking, so the address of a finished key press is never matched
    // by a later event.
    if (event->type() == QEvent::KeyRelease)
        m_arrowSeen = nullptr;
    if (event->type() == QEvent::KeyPress) {
        // Key preview: the arrows change the group whichever control of the
        // menu has the focus. A key the printer box leaves passes on to
        // this window: once is enough.
        auto *w = qobject_cast<QWidget *>(watched);
        // A key press counts when it is aimed at this window, or at this window's focused widget
        // outside the MDI area, so task windows keep their arrow keys.
        const bool target = w && (w == this || (w == QApplication::focusWidget() && w->window() == this
                                                && !mdiArea->isAncestorOf(w)));
        // A key the focused widget does not accept is delivered again up its parent chain to this
        // window as the same event object; m_arrowSeen keeps that second delivery from stepping
        // the group a second time.
        const bool passedOn = w == this && event == m_arrowSeen;
        if (target)
            m_arrowSeen = w != this ? event : nullptr;
        if (target && !passedOn && pnlMenu->isVisible()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                stepGroup(key == Qt::Key_Up ? -1 : 1);
                // Up and Down choose the group and move no focus: only the
                // printer box, once the clerk has clicked or tabbed into
                // it, also takes them (its printer changes). Anywhere else
                // they go no further, so that they never walk the focus
                // into the printer box and change every report's printer
                // unseen.
                if (w != cmbPrinter) {
                    m_arrowSeen = nullptr;
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
