/*
 * Date fields take any text free of control characters while typing; the field is also limited to
 * 20 characters with the input method switched off.
 */
#include "core/ui/DateTextValidator.h"

#include <QLineEdit>

TDateTextValidator::TDateTextValidator(QObject *parent) : QValidator(parent) {}

QValidator::State TDateTextValidator::validate(QString &input, int &) const
{
    for (QChar ch : std::as_const(input))
        if (ch.category() == QChar::Other_Control)
            return Invalid;
    return Acceptable;
}

void InstallDateTextValidator(QLineEdit *field)
{
    field->setMaxLength(20);
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->setValidator(new TDateTextValidator(field));
}
