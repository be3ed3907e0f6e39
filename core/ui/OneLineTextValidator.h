#pragma once
#include <QValidator>

class QLineEdit;

// What a text cell of one line (a name) takes, typed, pasted, dropped or
// committed by the input method: the text without control characters,
// a tab or a line feed of a paste put as a blank (OneLineText). Nothing
// is refused: the rest of what was pasted stays.
class TOneLineTextValidator : public QValidator {
public:
    explicit TOneLineTextValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};

// Puts a TOneLineTextValidator on the field; a text edited stays modified
// when the validator put it right.
void InstallOneLineTextValidator(QLineEdit *field);
