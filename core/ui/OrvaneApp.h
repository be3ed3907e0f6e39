#pragma once
#include <functional>

class QWidget;
class TDM1;
class TfrmMenu;
struct TMenuSetup;

// The body of a program with the menu window: title, data modules, main
// window, message loop. registerWindows lets the program add the windows
// of the other folders to the menu before it shows.
int RunOrvane(int argc, char **argv, const std::function<void(TfrmMenu &)> &registerWindows = {});
int RunOrvane(int argc, char **argv, const TMenuSetup &setup,
              const std::function<void(TfrmMenu &)> &registerWindows = {});

// The start after the application object: opens the files (dm1), runs the
// setup's own start step, creates the menu and registers its windows.
// nullptr when the program must end: the message has been shown and the
// files are closed again. The menu frees itself when it is closed.
TfrmMenu *StartMenu(TDM1 &dm1, const TMenuSetup &setup, const std::function<void(TfrmMenu &)> &registerWindows = {});

// The program's fonts and locale: IPA Gothic for the windows, Japanese
// calendars and numbers, Qt's own dialogs and buttons in Japanese.
void ApplyOrvaneLook();

// Makes a window maximised, shown or not yet: it first takes the whole
// available area of its screen, so that it fills the screen also where no
// window manager maximises it (a bare X server).
void MaximiseOnScreen(QWidget *window);

// Shows a program's main window maximised (MaximiseOnScreen) and gives it
// the keyboard.
void ShowMaximizedOnScreen(QWidget *window);

// Moves a top-level window to the centre of its screen's available area
// (by itself, not left to a window manager, which a bare X server lacks).
void CenterOnScreen(QWidget *window);
