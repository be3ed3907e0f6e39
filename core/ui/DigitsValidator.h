#pragma once
#include <QString>
#include <QValidator>

class QLineEdit;

// What a numeric field takes, from typing, pasting (menu, middle click)
// and dropping alike: ASCII digits, at most maxDigits of them, and the
// characters of extra (the thousands separator of amounts, the point of a
// quantity). A text the program sets is shown whole: it is neither cut
// nor checked.
class TDigitsValidator : public QValidator {
public:
    TDigitsValidator(int maxDigits, const QString &extra, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;

private:
    int m_maxDigits;
    QString m_extra;
};

// Puts a TDigitsValidator on the field; the field's own length limit is
// lifted, so that what the program shows is never cut.
void InstallDigitsValidator(QLineEdit *field, int maxDigits, const QString &extra = QString());
