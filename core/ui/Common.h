#pragma once
#include <QPoint>
#include <QSize>

class QWidget;

// What every window opened from the main menu uses to take the working
// area: the menu panels hide while it is open and show again when it
// closes, the keyboard back on the menu button that opened it.
void HideMenu();
void ShowMenu();
// Where a window of the given size goes in a working area: centred,
// (area - window) / 2 truncated toward zero, but never left of or above the
// area, so that its left and top sides can always be reached (the area
// scrolls to the rest of a window larger than it).
QPoint ChildWindowPos(const QSize &area, const QSize &window);
// Moves form to ChildWindowPos in panel's size.
void CenterForm(const QWidget *panel, QWidget *form);

// Opens form as a child window of the main window with that protocol: on
// show the menu hides and the form is centred in the working area (the
// whole window area once the menu column is hidden), on close
// the menu shows again and the form is freed. Without a main window the
// form is shown as a top-level window that frees itself on close.
void OpenChildWindow(QWidget *form);

// The keyboard back on the control that opened a window that has gone (a
// preview): its window activated and the control focused, when it still
// shows and takes input; nothing otherwise.
void ReturnFocusTo(QWidget *opener);

// Brings form to the front when it is open (true); false without one, for
// the caller to open a new one.
bool RaiseIfOpen(QWidget *form);
