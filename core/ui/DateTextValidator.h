#pragma once
#include <QValidator>

class QLineEdit;

// What a date field takes while it is typed into, pasted into or dropped
// on: any text without control characters (the line break or tab of a
// paste is refused whole). No typed character is dropped on the way: a
// mistyped letter stays in the field, where reading the date refuses the
// text with a message when the field is left, instead of the rest being
// read as another date (K08.12.01 without its K is 2008/12/01). Which text
// is a date is for ReadTypedDate alone to say.
class TDateTextValidator : public QValidator {
public:
    explicit TDateTextValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};

// Makes a line edit a date field: the validator above, room for any form
// of a date with blanks, and no input method (the forms are ASCII).
void InstallDateTextValidator(QLineEdit *field);
