#pragma once
class QBoxLayout;
class QComboBox;
class QKeyEvent;
class QPushButton;
class QGroupBox;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// The two choice groups of the patient print selections: the order
// (reading or patient number) and the receipt types (all, or the one
// chosen in the combo of the eleven types), added to a window's layout.
struct TPrintSelGroups {
    QRadioButton *rbFurigana, *rbNo, *rbAll, *rbType;
    QComboBox *cmbType;
    QVBoxLayout *typeLayout;  // the type group's layout, for a label or more
};
TPrintSelGroups AddPrintSelGroups(QWidget *parent, QBoxLayout *layout);

// The print and close buttons of a selection window, at the right of a
// row added to layout, with their keys as tool tips.
void AddPrintCloseButtons(QWidget *parent, QBoxLayout *layout, QPushButton **print, QPushButton **close);

// The selection windows' keys: Esc clicks close, Enter clicks print.
// False for any other key.
bool PrintSelKey(const QKeyEvent *e, QPushButton *print, QPushButton *close);
