#pragma once

class QWidget;

// The keyboard on buttons. Enter (or the Enter of the numeric pad) on a
// focused push button presses it, as Space does, in every window but those
// that give Enter a meaning of their own (KeepEnterKey). The focused
// control shows a dotted focus mark from the moment it has the focus: a
// button inside its face, a drop-down list inside its field, a radio button
// or a check box around its caption. A dialog that closes gives the
// keyboard back to the window it was opened over (or the main window),
// also where no window manager does. A program installs this once at start,
// after its application object (InstallWidgetBackends does).
void InstallButtonKeys();

// window keeps Enter for itself: on its buttons (and on those of the
// panels inside it, not of the dialogs it opens) Enter does what the
// window's own keys do, not a press.
void KeepEnterKey(QWidget *window);

// True when Enter on a focused button inside w goes to the window instead.
bool KeepsEnterKey(const QWidget *w);
