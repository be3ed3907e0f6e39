#pragma once
class QWidget;

// What every window opened from the main menu uses to take the working
// area: the menu panels hide while it is open and show again when it closes.
void HideMenu();
void ShowMenu();
// Centres form in panel's size: (panel - form) / 2, truncated toward zero,
// so a form larger than the panel gets a negative offset.
void CenterForm(const QWidget *panel, QWidget *form);

// Opens form as a child window of the main window with that protocol: on
// show the menu hides and the form is centred in the working area, on close
// the menu shows again and the form is freed. Without a main window the
// form is shown as a top-level window that frees itself on close.
void OpenChildWindow(QWidget *form);
