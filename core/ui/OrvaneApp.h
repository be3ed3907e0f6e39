#pragma once
#include <functional>

class TfrmMenu;

// The body of the main program: title, data modules, main window, message
// loop. registerWindows lets the program add the windows of the other
// folders to the menu before it shows.
int RunOrvane(int argc, char **argv, const std::function<void(TfrmMenu &)> &registerWindows = {});

// The program's fonts and locale: IPA Gothic for the windows, Japanese
// calendars and numbers.
void ApplyOrvaneLook();
